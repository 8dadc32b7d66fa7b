#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// The game's music format: IFF files whose FORM XMID chunks each hold one sequence, its events in
// an EVNT chunk. Events are timed by delay bytes in ticks of 1/120 s; a note-on carries its own
// duration, so the decoder generates the matching note-off.
namespace XMIDI {

// Data bytes after a channel status, by its high nibble. 0xF0 (system messages) is not a channel
// status and has no entry.
inline const std::map<std::uint8_t, int> channelLengths{
    {0x80, 2}, {0x90, 2}, {0xA0, 2}, {0xB0, 2}, {0xC0, 1}, {0xD0, 1}, {0xE0, 2},
};

// Variable-length numbers take at most this many bytes (28 bits), as in MIDI.
inline constexpr int maxVarlenBytes = 4;

// One decoded event. Events stay in decoding order; a generated note-off directly follows its
// note-on.
struct Event {
    std::int64_t tick = 0;    // XMIDI ticks from the start of the sequence
    // 2 a note-on, 0 the generated note-off of a note with a duration, 3 that of a note of duration
    // 0, 1 anything else.
    int order = 1;
    std::int64_t serial = 0;  // running number in decoding order, from 0
    Bytes bytes;              // the whole MIDI message, status first

    bool operator==(const Event&) const = default;
};

// The payloads of the EVNT chunks of every FORM XMID in an IFF file, in file order. Other
// containers are walked into; the IFF reader's FormatError passes through.
std::vector<Bytes> sequences(ByteView file);

// Decodes the bytes of one EVNT chunk. Stops after an end-of-track meta event. Throws FormatError
// on a truncated event ("truncated XMIDI ..."), an unknown status ("bad XMIDI status <b> at <p>")
// or a variable-length number longer than four bytes ("bad XMIDI varlen at <p>").
std::vector<Event> decode(ByteView evnt);

// The MIDI variable-length encoding: 7-bit groups, most significant first, bit 7 set on every
// byte but the last. 0 gives 0x00, 200 gives 0x81 0x48.
Bytes putVarlen(std::uint64_t n);

}  // namespace XMIDI

}  // namespace quarvane
