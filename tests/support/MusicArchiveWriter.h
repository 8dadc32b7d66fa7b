#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane::testing {

// One row of the song table: file, an unused field, measures, loop measure.
struct MusicSongRow {
    std::string file;
    std::int64_t measures = 1;
    std::int64_t loopMeasure = 0;
};

// One row of the AdLib timbre library: the timbre's patch and bank and its record.
struct AdLibTimbreRow {
    int patch = 0;
    int bank = 0;
    Bytes record;
    // Where the row says the record lies; by default the writer's own place for it.
    std::optional<std::int64_t> offset;
};

// Writes the AdLib timbre library (MUSIC.FLX entry 259): the 6-byte rows (patch, bank, 32-bit
// offset), the 0xFF 0xFF end row when `endRow` is set, then every row's record in row order.
struct AdLibTimbreLibrary {
    std::vector<AdLibTimbreRow> rows;
    bool endRow = true;

    // A timbre record: the length word (14 + extra bytes), byte 2 (transpose, or the note of a
    // percussion timbre), the modulator's five register bytes (0x20, 0x40, 0x60, 0x80, 0xE0),
    // feedback and connection, the carrier's five, then the extra bytes.
    static Bytes record(int transposeOrNote, const std::array<int, 5>& modulator, int feedback,
                        const std::array<int, 5>& carrier, const Bytes& extra = {});
    // A record of distinct recognisable bytes: byte i (from 2) is seed + i.
    static Bytes record(int seed);

    // Appends a row.
    AdLibTimbreLibrary& add(int patch, int bank, Bytes record, std::optional<std::int64_t> offset = std::nullopt);

    Bytes write() const;
};

// Writes the music archive MUSIC/MUSIC.FLX: General MIDI songs in entries 0 to 48, AdLib songs in
// 128 to 176 (an empty one is written with size 0, so the General MIDI song stands in), the
// transition files in 258 (General MIDI) and 260 (AdLib), the timbre library in 259 as given
// (AdLibTimbreLibrary), and the song table in 261. Song and transition files are whole XMIDI
// files (xmidiFile, whose TIMB chunks name the timbres an AdLib song uses).
struct MusicArchiveWriter {
    static constexpr int songCount = 49;

    std::array<Bytes, songCount> generalMIDI;
    std::array<Bytes, songCount> adlib;
    Bytes generalMIDITransitions;
    Bytes adlibTransitions;
    Bytes timbres;
    std::array<MusicSongRow, songCount> songs;
    // Whole lines after the song rows, as written.
    std::vector<std::string> transitionRows;
    std::string lineEnd = "\n";
    // Replaces the table made from `songs` and `transitionRows` when set.
    std::optional<std::string> tableText;
    // Entries written; fewer than 262 drops the table and what comes before it.
    int entryCount = 262;

    // Every song a short tune of its own ("song<nn>.xmi", one note of key 40 + n), no AdLib
    // versions and no transitions.
    static MusicArchiveWriter simple();

    // "<from> <to> <values...>"
    static std::string transitionRow(const std::string& from, const std::string& to,
                                     const std::vector<std::string>& values);

    // The song rows and the transition rows, each ended by `lineEnd`.
    std::string table() const;
    Bytes write() const;
};

}  // namespace quarvane::testing
