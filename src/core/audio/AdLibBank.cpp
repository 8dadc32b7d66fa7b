#include "audio/AdLibBank.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/Flex.h"
#include "formats/IFF.h"

namespace quarvane {

namespace {

constexpr std::int64_t minimumEntries = 262;
constexpr std::int64_t libraryEntry = 259;
constexpr std::int64_t firstSongEntry = 128;
constexpr std::int64_t lastSongEntry = 176;
constexpr std::int64_t transitionEntry = 260;
constexpr std::int64_t rowSize = 6;
constexpr std::int64_t minimumRecord = 14;

// Where a library row's record lies inside the library.
struct RecordRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

// The library's rows, checked, first row per key; the records are copied only once the keys in
// use are known, so that a library of many rows over one large record stays small in memory.
std::map<std::int64_t, RecordRange> libraryRows(ByteView library) {
    std::map<std::int64_t, RecordRange> rows;
    const auto size = static_cast<std::int64_t>(library.size());
    for (std::int64_t row = 0; row + rowSize <= size; row += rowSize) {
        const std::int64_t patch = u8(library, row);
        const std::int64_t bank = u8(library, row + 1);
        if (patch == 0xFF && bank == 0xFF) break;
        const std::int64_t offset = u32(library, row + 2);
        if (offset + 2 > size) throw FormatError("bad AdLib timbre offset " + std::to_string(offset));
        const std::int64_t length = u16(library, offset);
        if (length < minimumRecord || offset + length > size)
            throw FormatError("bad AdLib timbre length " + std::to_string(length));
        rows.try_emplace(patch | bank << 8, RecordRange{offset, length});
    }
    return rows;
}

// Adds the keys of every TIMB chunk under the nodes. A chunk whose count runs past the entry gives
// the keys that lie inside the entry; the keys may run on past the chunk itself.
void collectKeys(const std::vector<IFFNode>& nodes, ByteView entry, std::set<std::int64_t>& keys) {
    const auto size = static_cast<std::int64_t>(entry.size());
    for (const IFFNode& node : nodes) {
        if (node.id == "TIMB") {
            if (node.offset + 2 > size) continue;
            const std::int64_t count = u16(entry, node.offset);
            for (std::int64_t i = 0, at = node.offset + 2; i < count && at + 2 <= size; ++i, at += 2)
                keys.insert(u16(entry, at));
        } else if (node.children) {
            collectKeys(*node.children, entry, keys);
        }
    }
}

}  // namespace

AdLibBank::AdLibBank(const GameFolder& game)
    : AdLibBank(game.parse("MUSIC/MUSIC.FLX", [](Bytes bytes) { return AdLibBank(std::move(bytes)); })) {}

AdLibBank::AdLibBank(Bytes data) {
    const Flex archive(std::move(data));
    if (static_cast<std::int64_t>(archive.entries.size()) < minimumEntries)
        throw FormatError("MUSIC.FLX is missing its AdLib timbres");

    const Bytes library = archive.bytes(archive.entries[libraryEntry]);
    const std::map<std::int64_t, RecordRange> rows = libraryRows(library);

    // The keys named by the AdLib songs and the AdLib transitions. An empty AdLib song entry plays
    // the General MIDI song and names nothing.
    std::set<std::int64_t> used;
    std::vector<std::int64_t> entries;
    for (std::int64_t i = firstSongEntry; i <= lastSongEntry; ++i) entries.push_back(i);
    entries.push_back(transitionEntry);
    for (const std::int64_t index : entries) {
        const FlexEntry& entry = archive.entries[static_cast<std::size_t>(index)];
        if (entry.size < 1) continue;
        const Bytes bytes = archive.bytes(entry);
        collectKeys(IFF::parse(bytes), bytes, used);
    }

    for (const auto& [key, range] : rows)
        if (used.contains(key)) timbres.emplace(key, slice(library, range.offset, range.offset + range.length));
}

}  // namespace quarvane
