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

// Writes the music archive MUSIC/MUSIC.FLX: General MIDI songs in entries 0 to 48, AdLib songs in
// 128 to 176 (an empty one is written with size 0, so the General MIDI song stands in), the
// transition files in 258 (General MIDI) and 260 (AdLib), the timbre bank in 259 as given, and the
// song table in 261. Song and transition files are whole XMIDI files (xmidiFile).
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
