// The save writer's layout of a level file: which records the saved file holds, in which order,
// and the object numbers by which records refer to each other.
#include <algorithm>

#include "formats/GameFolder.h"
#include "formats/Latin1Case.h"
#include "save/SaveFiles.h"
#include "save/SaveWrite.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// Only ITEM records of exactly this size count as items; others pass through as ordinary records.
constexpr std::size_t itemSize = 191;

// PLAY records count as figures too, both for item holders and for the names already present.
bool isFigure(const std::string& id) { return id == "FIGR" || id == "PLAY"; }
bool isItem(const SaveWrite::LevelRecord& record) { return record.id == "ITEM" && record.data.size() == itemSize; }

// The folder's file names in text order. The level files are only ever opened by names taken from
// this listing, so no name from a save can reach outside the folder.
std::vector<std::string> folderNames(const fs::path& folder) { return GameFolder(folder).list(""); }

// A damaged level file fails the save with an error that names the file.
LevelIff parseLevelFile(const fs::path& file) {
    // A read failure is not caught here; only a parse error gets the file's path put in front of
    // it.
    const Bytes bytes = readWholeFile(file);
    try {
        return LevelIff::parse(bytes);
    } catch (const FormatError& error) {
        throw FormatError(displayPath(file) + ": " + error.description());
    }
}

// The first listed name that equals level plus ".IFF" in any case is opened; throws when none
// matches.
LevelIff readLevelFile(const fs::path& levelDir, std::string_view level) {
    const std::string wanted = std::string(level) + ".IFF";
    for (const std::string& name : folderNames(levelDir))
        if (namesEqualIgnoringCase(name, wanted)) return parseLevelFile(levelDir / name);
    throw FormatError(wanted + " not found in " + displayPath(levelDir));
}

// The record renamed: `kind` as its type (bytes 0 to 8) and `name` as its own name (bytes 33 to 57).
Bytes named(std::string_view kind, std::string_view name, ByteView record) {
    // Bytes 9 to 32 of the record are kept as they are; the two text fields are upper-cased and
    // zero-padded.
    Bytes out = padded(latin1Bytes(latin1UpperCased(kind)), 9);
    const Bytes middle = slice(record, 9, 33);
    out.insert(out.end(), middle.begin(), middle.end());
    const Bytes inst = padded(latin1Bytes(latin1UpperCased(name)), 25);
    out.insert(out.end(), inst.begin(), inst.end());
    const Bytes rest = slice(record, 58, static_cast<std::int64_t>(record.size()));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

template <typename Value>
std::vector<std::string> orderOf(const std::vector<std::string>& given, const std::map<std::string, Value>& states) {
    // A given order is used as it is, even with names the states lack; callers skip those.
    if (!given.empty()) return given;
    std::vector<std::string> keys;
    for (const auto& [key, state] : states) keys.push_back(key);
    return keys;  // a std::map's keys come in text order
}

// Compares ids and data only, not pad bytes; lists of different lengths are never equal.
bool sameRecords(const std::vector<SaveWrite::LevelRecord>& a, const std::vector<SaveWrite::LevelRecord>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.id == y.id && x.data == y.data; });
}

// Re-orders, makes and drops the level's 191-byte item records to match the world's items.
void layOutItems(SaveWrite::LevelLayout& layout, const fs::path& levelDir, const std::optional<std::string>& player,
                 const std::map<std::string, SaveWrite::ItemState>& itemStates,
                 const std::vector<std::string>& itemOrder,
                 const std::map<std::string, SaveWrite::ItemExtra>& itemExtra, bool dropItems) {
    using LevelRecord = SaveWrite::LevelRecord;
    std::vector<LevelRecord>& objects = layout.objects;

    // Item records by upper-case name; if a name repeats, the later record's bytes win here.
    std::map<std::string, Bytes> records;
    std::optional<std::string> firstName;
    std::set<std::string> holders;
    for (const LevelRecord& record : objects) {
        const std::string name = SaveWrite::recName(record.id, record.data);
        if (isItem(record)) {
            records[name] = record.data;
            if (!firstName) firstName = name;
        }
        if (isFigure(record.id)) holders.insert(name);
    }
    // An owner named "PLAYER" counts as held when a player is given.
    if (player) holders.insert("PLAYER");

    std::optional<Bytes> itemTemplate;
    if (firstName) {
        itemTemplate = records.at(*firstName);
    } else {
        // The level's first item serves as the template, else the folder's first 191-byte item;
        // with neither, no new item can be made.
        itemTemplate = SaveWrite::itemTemplate(levelDir);
    }

    std::vector<LevelRecord> moved;
    std::vector<std::string> movedNames;
    // A file record is reused with its bytes unchanged, for encodeLevel to patch. A new one needs
    // extra data and an owner that is a holder or a position.
    for (const std::string& key : orderOf(itemOrder, itemStates)) {
        const auto state = itemStates.find(key);
        if (state == itemStates.end()) continue;
        const std::string name = latin1UpperCased(key);
        if (const auto file = records.find(name); file != records.end()) {
            moved.push_back({"ITEM", file->second, std::nullopt});
        } else if (const auto extra = itemExtra.find(name); extra != itemExtra.end() && itemTemplate) {
            const SaveWrite::ItemState& item = state->second;
            if (!item.owner && !item.pos) continue;
            if (item.owner && !holders.contains(latin1UpperCased(*item.owner))) continue;
            moved.push_back({"ITEM",
                             SaveWrite::newItemRecord(*itemTemplate, name, extra->second.type, extra->second.locals),
                             std::nullopt});
        } else {
            continue;
        }
        movedNames.push_back(name);
    }

    // expected lists the file's kept items in file order, then the new ones in world order.
    const std::set<std::string> names(movedNames.begin(), movedNames.end());
    std::vector<std::string> expected;  // the file's items the world keeps, then the fresh ones
    for (const LevelRecord& record : objects) {
        if (!isItem(record)) continue;
        std::string name = SaveWrite::recName(record.id, record.data);
        if (names.contains(name)) expected.push_back(std::move(name));
    }
    const std::size_t fileItems = expected.size();
    for (const std::string& name : movedNames)
        if (!records.contains(name)) expected.push_back(name);

    std::vector<LevelRecord> laidOut;
    std::size_t firstAppended = 0;
    // File items A, B, C with world order A, C, D give expected A, C, D, so A and C stay in place,
    // B goes when dropItems, and D is appended (firstAppended 2). World order C, A differs from A,
    // C, so the file's kept items are taken out and C, A appended at the end.
    if (movedNames == expected) {
        // The world keeps the file's order and only adds items: file items stay in place.
        for (const LevelRecord& record : objects)
            if (!isItem(record) || !dropItems || names.contains(SaveWrite::recName(record.id, record.data)))
                laidOut.push_back(record);
        firstAppended = fileItems;
    } else {
        for (const LevelRecord& record : objects)
            if (!isItem(record) || (!dropItems && !names.contains(SaveWrite::recName(record.id, record.data))))
                laidOut.push_back(record);
    }
    laidOut.insert(laidOut.end(), moved.begin() + static_cast<std::ptrdiff_t>(firstAppended), moved.end());

    // changed is only ever set here, never cleared, so earlier changes stand.
    if (!sameRecords(laidOut, objects)) layout.changed = true;
    objects = std::move(laidOut);
}

}  // namespace

std::string SaveWrite::recName(std::string_view tag, ByteView data) {
    std::string name;
    // The own-name field counts only for the three object tags and at least 58 bytes; otherwise,
    // or when empty, the type field is used.
    if ((tag == "FIGR" || tag == "PLAY" || tag == "ITEM") && data.size() >= 58) name = cString(data, 33, 58);
    if (name.empty()) name = cString(data, 0, 9);
    return latin1UpperCased(name);
}

std::vector<std::pair<std::string, LevelIff>> SaveWrite::levelFiles(const fs::path& levelDir) {
    std::vector<std::pair<std::string, LevelIff>> files;
    for (const std::string& name : folderNames(levelDir))
        if (latin1UpperCased(name).ends_with(".IFF")) files.emplace_back(name, parseLevelFile(levelDir / name));
    return files;
}

SaveWrite::LevelLayout SaveWrite::levelLayout(const fs::path& levelDir, std::string_view level,
                                              const std::set<std::string>& killed,
                                              const std::optional<std::string>& player,
                                              const std::map<std::string, FigureState>& figureStates,
                                              const std::vector<std::string>& figureOrder,
                                              const std::optional<Bytes>& playerTemplate,
                                              const std::optional<std::map<std::string, ItemState>>& itemStates,
                                              const std::vector<std::string>& itemOrder,
                                              const std::map<std::string, ItemExtra>& itemExtra, bool dropItems) {
    LevelLayout layout;
    layout.iff = readLevelFile(levelDir, level);

    std::set<std::string> gone;
    for (const std::string& name : killed) gone.insert(latin1UpperCased(name));
    const auto before = layout.iff.chunks.size();
    // Only FIGR records are removed for killed names; the name test matches recName's, without its
    // size check.
    std::erase_if(layout.iff.chunks, [&](const LevelIff::Chunk& chunk) {
        if (chunk.id != "FIGR") return false;
        std::string name = cString(chunk.data, 33, 58);
        if (name.empty()) name = cString(chunk.data, 0, 9);
        return gone.contains(latin1UpperCased(name));
    });
    layout.changed = layout.iff.chunks.size() != before;

    for (const LevelIff::Chunk& chunk : layout.iff.chunks) {
        // VERS chunks are left out of the objects; encodeLevel writes the first of them itself.
        if (chunk.id == "VERS") continue;
        layout.objects.push_back({chunk.id, chunk.data, chunk.pad});
        // The IMAG count is the trigger count that new PLAY and FIGR records are sized to.
        if (chunk.id == "IMAG") ++layout.triggers;
    }

    const std::optional<std::string> playerName = player ? std::optional(latin1UpperCased(*player)) : std::nullopt;
    if (playerName && playerTemplate) {
        const auto state = figureStates.find(*playerName);
        const bool havePlay = std::any_of(layout.objects.begin(), layout.objects.end(),
                                          [](const LevelRecord& record) { return record.id == "PLAY"; });
        // A PLAY record is added only when the player has a figure state and the level has none;
        // its type comes from that state.
        if (state != figureStates.end() && !havePlay) {
            layout.objects.push_back(
                {"PLAY", named(state->second.type, *player, playerRecord(*playerTemplate, layout.triggers)), std::nullopt});
            layout.changed = true;
        }
    }

    // Each figure state without a record, other than the player, gets a FIGR made from the
    // folder's first FIGR of its type, else the first FIGR of any type; with no FIGR in the folder
    // it is skipped.
    if (!figureStates.empty()) {
        std::set<std::string> have;
        for (const LevelRecord& record : layout.objects)
            if (isFigure(record.id)) have.insert(recName(record.id, record.data));
        for (const std::string& name : orderOf(figureOrder, figureStates)) {
            const auto state = figureStates.find(name);
            if (state == figureStates.end()) continue;
            const std::string upper = latin1UpperCased(name);
            if (have.contains(upper) || upper == playerName) continue;
            const std::optional<Bytes> figure = figureTemplate(levelDir, state->second.type);
            if (!figure) continue;
            layout.objects.push_back(
                {"FIGR", named(state->second.type, name, resizeInTrig(*figure, "FIGR", layout.triggers)), std::nullopt});
            // A name the world lists twice still gets one record.
            have.insert(upper);
            layout.changed = true;
        }
    }

    if (itemStates) layOutItems(layout, levelDir, player, *itemStates, itemOrder, itemExtra, dropItems);

    // Object numbers are 1-based positions in the objects, and emplace keeps the first number of a
    // repeated name. For example, IMAG, FIGR "GUARD", PLAY typed "HERO" and named "P1" give GUARD
    // 2, P1 3, and HERO 3 as well.
    for (std::size_t i = 0; i < layout.objects.size(); ++i) {
        const LevelRecord& record = layout.objects[i];
        const auto number = static_cast<std::int64_t>(i + 1);
        layout.oids.emplace(recName(record.id, record.data), number);
        if (record.id == "PLAY") layout.oids.emplace(latin1UpperCased(cString(record.data, 0, 9)), number);
    }
    if (playerName) {
        const auto found = layout.oids.find(*playerName);
        // "PLAYER" always gets the player's number, or 0 when the player has no record, overriding
        // any record of that name.
        layout.oids["PLAYER"] = found == layout.oids.end() ? 0 : found->second;
    }
    return layout;
}

}  // namespace quarvane
