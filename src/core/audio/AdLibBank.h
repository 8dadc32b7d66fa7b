#pragma once

#include <cstdint>
#include <map>

#include "formats/Bytes.h"
#include "formats/GameFolder.h"

namespace quarvane {

// The FM timbres of the AdLib music: the timbre library of MUSIC/MUSIC.FLX (entry 259), cut down
// to the timbres that the AdLib songs and transitions name in their XMIDI TIMB chunks. The AdLib
// driver looks a melodic timbre up by program | timbre bank << 8 and a percussion timbre by
// key | 127 << 8.
//
// A timbre record is kept whole, its 16-bit length word included (at least 14 bytes):
//   2      transpose in semitones (signed); for percussion (bank 127) the note to sound
//   3..7   modulator: 0x20 bits (tremolo, vibrato, sustain, KSR, multiple), 0x40 (KSL, level),
//          0x60 (attack, decay), 0x80 (sustain level, release), 0xE0 (waveform)
//   8      feedback and connection (0xC0; bit 0 = additive)
//   9..13  carrier: the same five bytes as 3..7
// Later bytes are kept but not used.
struct AdLibBank {
    // Reads "MUSIC/MUSIC.FLX" from the game folder; a missing file fails with the folder's
    // "not found in" FormatError.
    explicit AdLibBank(const GameFolder& game);
    // Builds the bank from the archive's bytes. Throws FormatError for an archive of fewer than
    // 262 entries ("MUSIC.FLX is missing its AdLib timbres"), a library row whose record lies
    // outside the library ("bad AdLib timbre offset <offset>", "bad AdLib timbre length <length>"),
    // or a damaged IFF file among the AdLib songs and transitions.
    explicit AdLibBank(Bytes data);

    // The number of kept timbres.
    std::int64_t count() const { return static_cast<std::int64_t>(timbres.size()); }

    // Timbre key (patch | bank << 8) -> the timbre record.
    std::map<std::int64_t, Bytes> timbres;
};

}  // namespace quarvane
