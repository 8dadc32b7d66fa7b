/*
 * Loads the game's music archive and checks its entry count. It parses the text song table: 49
 * fixed rows of file, measures and loop measure, then transition rows naming two .xmi files
 * followed by signed values. For the chosen arrangement it keeps the first XMIDI sequence of each
 * song's entry and every sequence of the transition entry. song and transition decode a stored
 * sequence on first request and return the cached shared object afterwards.
 */
#include "audio/MusicLibrary.h"

#include <optional>
#include <string_view>

#include "audio/XMIDI.h"
#include "formats/Flex.h"
#include "formats/IntMath.h"
#include "formats/PlainText.h"

namespace quarvane {

namespace {

// Archive entries: the General MIDI and AdLib transition sequences, the song table, and the offset
// added to a song number for its AdLib version.
constexpr std::int64_t generalMIDITransitionEntry = 258;
constexpr std::int64_t adlibTransitionEntry = 260;
constexpr std::int64_t tableEntry = 261;
constexpr std::int64_t adlibSongBase = 128;

// White space as Unicode defines it, over the Latin-1 bytes of the table: tab to carriage return,
// space, next line (0x85) and no-break space (0xA0).
bool isSpace(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x09 && b <= 0x0D) || b == 0x20 || b == 0x85 || b == 0xA0;
}

// Splits on runs of white space. Leading, trailing or repeated spaces produce no empty fields, and
// a blank line gives an empty list, which fails the four-field song check and is skipped as a
// transition row.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Case-sensitive, so a row naming SONG.XMI is not taken as a transition row.
bool endsWithXmi(std::string_view name) { return name.ends_with(".xmi"); }

// A row as the messages show it: the carriage return of a CR LF table is no part of it.
std::string rowText(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return latin1ToUtf8(line);
}

std::vector<Bytes> eventChunks(const Flex& archive, std::int64_t entry) {
    return XMIDI::sequences(archive.bytes(archive.entries[static_cast<std::size_t>(entry)]));
}

}  // namespace

MusicLibrary::MusicLibrary(const GameFolder& game, MusicArrangement arrangement)
    : MusicLibrary(game.parse("MUSIC/MUSIC.FLX",
                              [arrangement](Bytes bytes) { return MusicLibrary(std::move(bytes), arrangement); })) {}

MusicLibrary::MusicLibrary(Bytes data, MusicArrangement arrangement) {
    const Flex archive(std::move(data));
    // With 262 entries, the table at 261, both transition entries and the AdLib song entries 128
    // to 176 are all addressable.
    if (static_cast<std::int64_t>(archive.entries.size()) < minimumEntries)
        throw FormatError("MUSIC.FLX is missing its music table");

    const Bytes tableBytes = archive.bytes(archive.entries[tableEntry]);
    const std::string_view text(reinterpret_cast<const char*>(tableBytes.data()), tableBytes.size());
    const std::vector<std::string_view> rows = splitLines(text);
    if (static_cast<std::int64_t>(rows.size()) < songCount)
        throw FormatError("MUSIC.FLX song table has " + std::to_string(rows.size()) + " rows");

    // Songs by file name; of two rows with the same file the later wins.
    std::map<std::string, std::int64_t> byName;
    // Rows 0 to 48 must each have exactly four fields, with decimals in fields 2 and 3; field 0 is
    // the file name that transition rows refer to.
    for (std::int64_t i = 0; i < songCount; ++i) {
        const auto row = fields(rows[static_cast<std::size_t>(i)]);
        const auto measures = row.size() == 4 ? parseDecimal(row[2], true) : std::nullopt;
        const auto loopMeasure = row.size() == 4 ? parseDecimal(row[3], true) : std::nullopt;
        if (!measures || !loopMeasure)
            throw FormatError("bad MUSIC.FLX song row: " + rowText(rows[static_cast<std::size_t>(i)]));
        songs_.push_back(Song{latin1ToUtf8(row[0]), *measures, *loopMeasure});
        byName[songs_.back().file] = i;
    }

    // Rows after the songs are transitions. A row with fewer than three fields, a name without the
    // .xmi ending, or a file missing from the song table is skipped without error, but a bad value
    // throws.
    for (std::size_t r = songCount; r < rows.size(); ++r) {
        const auto row = fields(rows[r]);
        if (row.size() < 3 || !endsWithXmi(row[0]) || !endsWithXmi(row[1])) continue;
        const auto from = byName.find(latin1ToUtf8(row[0]));
        const auto to = byName.find(latin1ToUtf8(row[1]));
        if (from == byName.end() || to == byName.end()) continue;
        std::vector<std::int64_t> values;
        for (std::size_t f = 2; f < row.size(); ++f) {
            std::string_view field = row[f];
            // "!" negates the rest of the field, so "!3" stores -3.
            const bool negated = field.starts_with('!');
            if (negated) field.remove_prefix(1);
            auto value = parseDecimal(field, true);
            // "!" before the smallest integer would need one more bit.
            if (value && negated && *value == kInt64Min) value.reset();
            if (!value) throw FormatError("bad MUSIC transition value: " + latin1ToUtf8(row[f]));
            values.push_back(negated ? -*value : *value);
        }
        // A later row for the same pair of songs replaces the earlier one.
        table_[TransitionKey{from->second, to->second}] = std::move(values);
    }

    for (std::int64_t i = 0; i < songCount; ++i) {
        std::int64_t entry = i;
        // The AdLib arrangement uses entry i + 128 when it is non-empty and otherwise falls back
        // to entry i; for example, song 5 reads entry 133 or entry 5.
        if (arrangement == MusicArrangement::adlib &&
            archive.entries[static_cast<std::size_t>(i + adlibSongBase)].size != 0)
            entry = i + adlibSongBase;
        std::vector<Bytes> chunks = eventChunks(archive, entry);
        if (chunks.empty()) throw FormatError("MUSIC.FLX song " + std::to_string(i) + " has no XMIDI sequence");
        // Only the first sequence of a song's entry is kept.
        songData_.push_back(std::move(chunks.front()));
    }

    // transition(n) reads this list at index n - 1.
    transitions_ = eventChunks(
        archive, arrangement == MusicArrangement::adlib ? adlibTransitionEntry : generalMIDITransitionEntry);
}

std::shared_ptr<const Sequence> MusicLibrary::song(std::int64_t id) {
    const auto count = static_cast<std::int64_t>(songs_.size());
    if (id < 0 || id >= count)
        throw FormatError("MUSIC song id " + std::to_string(id) + " is outside 0..." + std::to_string(count - 1));
    if (const auto found = songCache_.find(id); found != songCache_.end()) return found->second;
    // The cache entry is added only after decoding succeeds, so a throw leaves nothing behind and
    // the next call decodes again.
    auto decoded = std::make_shared<const Sequence>(songData_[static_cast<std::size_t>(id)]);
    songCache_.emplace(id, decoded);
    return decoded;
}

std::shared_ptr<const Sequence> MusicLibrary::transition(std::int64_t number) {
    if (number < 1 || number > static_cast<std::int64_t>(transitions_.size()))
        throw FormatError("MUSIC transition " + std::to_string(number) + " is missing");
    if (const auto found = transitionCache_.find(number); found != transitionCache_.end()) return found->second;
    auto decoded = std::make_shared<const Sequence>(transitions_[static_cast<std::size_t>(number - 1)]);
    transitionCache_.emplace(number, decoded);
    return decoded;
}

}  // namespace quarvane
