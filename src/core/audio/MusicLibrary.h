#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/Sequence.h"
#include "formats/Bytes.h"
#include "formats/GameFolder.h"
#include "game/MusicArrangement.h"

namespace quarvane {

// One row of the song table.
struct Song {
    std::string file;              // names the song in transition rows
    std::int64_t measures = 0;     // kept; the sequencer does not use it
    std::int64_t loopMeasure = 0;  // above 0: the song restarts when it ends

    bool operator==(const Song&) const = default;
};

// A change from one song to another, by song numbers.
struct TransitionKey {
    std::int64_t from = 0;
    std::int64_t to = 0;

    auto operator<=>(const TransitionKey&) const = default;
};

// The game's music archive MUSIC/MUSIC.FLX for one arrangement: the 49 songs, the table of
// transitions between them and the transition sequences. The song table and the archive layout
// are checked when the library is built; each song and transition is decoded on its first request
// and then shared. Used from the music thread only: the caches take no lock.
class MusicLibrary {
public:
    static constexpr std::int64_t songCount = 49;
    // Entries the archive must have: the song table is the last.
    static constexpr std::int64_t minimumEntries = 262;

    // Reads "MUSIC/MUSIC.FLX" from the game folder; a missing file fails with the folder's
    // "not found in" FormatError.
    MusicLibrary(const GameFolder& game, MusicArrangement arrangement);
    // Builds the library from the archive's bytes. Throws FormatError on a short archive, a bad
    // song table, or a song entry without an XMIDI sequence.
    MusicLibrary(Bytes data, MusicArrangement arrangement);

    // The decoded song `id` (0 to 48), the same object on every call. Throws FormatError for an
    // id outside the table or a damaged sequence (nothing is cached then).
    std::shared_ptr<const Sequence> song(std::int64_t id);
    // The decoded transition sequence `number`, counted from 1. Throws FormatError when there is
    // no such sequence or it is damaged.
    std::shared_ptr<const Sequence> transition(std::int64_t number);

    // Always 49 songs, index = song number.
    const std::vector<Song>& songs() const { return songs_; }
    // The transition values of each row of the table, by the songs it leads from and to. The
    // sequencer uses the first: 0 switches at the next bar, n > 0 plays transition n instead of the
    // old song, n < 0 plays transition -n while the old song goes on.
    const std::map<TransitionKey, std::vector<std::int64_t>>& table() const { return table_; }

private:
    std::vector<Song> songs_;
    std::map<TransitionKey, std::vector<std::int64_t>> table_;
    std::vector<Bytes> songData_;
    std::vector<Bytes> transitions_;
    std::map<std::int64_t, std::shared_ptr<const Sequence>> songCache_;
    std::map<std::int64_t, std::shared_ptr<const Sequence>> transitionCache_;
};

}  // namespace quarvane
