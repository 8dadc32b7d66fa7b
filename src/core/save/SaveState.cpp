/*
 * Reads a save folder into parsed parts and writes it back. `load` lists the folder, reads only
 * the level files and the fixed files, and hands the name-to-bytes map to `fromFiles`, which
 * parses each part. `files` encodes every part again, and `write` puts those files on disk.
 * `levelName`, `levelObjects` and `describeObj` turn an object number into a readable name, using
 * the level that MISC.DAT names.
 */
#include "save/SaveState.h"

#include "formats/GameFolder.h"
#include "formats/Latin1Case.h"
#include "save/SaveFiles.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view levelExtension = ".IFF";

// Upper-casing first makes "town.iff" count as a level file too.
bool isLevelFile(std::string_view name) { return latin1UpperCased(name).ends_with(levelExtension); }

bool isWanted(std::string_view name) {
    if (isLevelFile(name)) return true;
    for (std::string_view fixed : SaveState::fixedFiles)
        if (namesEqualIgnoringCase(name, fixed)) return true;
    return false;
}

// The first file in name order whose name matches ignoring case.
const Bytes& fileNamed(const std::map<std::string, Bytes>& files, std::string_view wanted,
                       std::string_view shownFolder) {
    // Names iterate in byte order, so if both "MISC.DAT" and "misc.dat" exist, "MISC.DAT" wins,
    // because upper-case letters sort first.
    for (const auto& [name, bytes] : files)
        if (namesEqualIgnoringCase(name, wanted)) return bytes;
    throw FormatError(std::string(wanted) + " not found in " + std::string(shownFolder));
}

// The text with every occurrence of ".IFF" taken out, scanning left to right.
std::string withoutLevelExtension(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // Each match is skipped whole, so "A.IFF.IFF" gives "A" and "FOO.IFFX" gives "FOOX". A
        // lone ".IF" is kept.
        if (text.substr(i).starts_with(levelExtension)) {
            i += levelExtension.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace

SaveState SaveState::load(const fs::path& directory, const std::optional<ClassNames>& classNames) {
    std::map<std::string, Bytes> files;
    for (const fs::directory_entry& item : fs::directory_iterator(directory)) {
        std::string name = item.path().filename().string();
        // The cheap name test comes first, so unwanted entries never need a file-status query.
        if (!isWanted(name) || !item.is_regular_file()) continue;
        files.emplace(std::move(name), readWholeFile(item.path()));
    }
    return fromFiles(files, displayPath(directory), classNames);
}

SaveState SaveState::fromFiles(const std::map<std::string, Bytes>& files, std::string_view shownFolder,
                               const std::optional<ClassNames>& classNames) {
    std::map<std::string, LevelIff> levels;
    for (const auto& [name, bytes] : files)
        if (isLevelFile(name)) levels[name.substr(0, name.size() - levelExtension.size())] = LevelIff::parse(bytes);

    Misc misc(fileNamed(files, "MISC.DAT", shownFolder));
    ScriptDat script = ScriptDat::parse(fileNamed(files, "SCRIPT.DAT", shownFolder), classNames);
    Lists lists = Lists::parse(fileNamed(files, "LISTS.FLX", shownFolder));
    DefFile vars = DefFile::parse(fileNamed(files, "VARS.DEF", shownFolder));
    DefFile sounds = DefFile::parse(fileNamed(files, "SOUNDS.DEF", shownFolder));
    return SaveState{std::move(misc), std::move(script), std::move(lists), std::move(vars), std::move(sounds),
                     std::move(levels)};
}

std::map<std::string, Bytes> SaveState::files() const {
    std::map<std::string, Bytes> out{
        {"MISC.DAT", misc.encode()},  {"SCRIPT.DAT", script.encode()}, {"LISTS.FLX", lists.encode()},
        {"VARS.DEF", vars.encode()},  {"SOUNDS.DEF", sounds.encode()},
    };
    // Level files are always written with an upper-case extension, so a key of "Town" becomes
    // "Town.IFF".
    for (const auto& [key, level] : levels) out[key + std::string(levelExtension)] = level.encode();
    return out;
}

void SaveState::write(const fs::path& to) const {
    const std::map<std::string, Bytes> all = files();
    // Every name is checked before the folder is created, so one bad level key leaves the disk
    // untouched.
    for (const auto& [name, bytes] : all)
        if (!isPlainFileName(name)) throw FormatError("save file \"" + name + "\" is not a plain file name");
    fs::create_directories(to);
    for (const auto& [name, bytes] : all) writeWholeFile(to / name, bytes);
}

std::string SaveState::levelName() const { return withoutLevelExtension(latin1UpperCased(misc.level)); }

std::vector<LevelIff::Object> SaveState::levelObjects() const {
    const std::string wanted = levelName();
    auto found = levels.find(wanted);
    // Upper-casing only the key works because `wanted` is already upper case and has no ".IFF"
    // left in it.
    if (found == levels.end()) {
        for (found = levels.begin(); found != levels.end(); ++found)
            if (latin1UpperCased(found->first) == wanted) break;
    }
    return found == levels.end() ? std::vector<LevelIff::Object>{} : found->second.objects();
}

std::string SaveState::describeObj(std::int64_t number) const {
    if (number == 0) return "-";
    // Each call repeats the level lookup and copies its whole object list.
    const std::vector<LevelIff::Object> objects = levelObjects();
    // Numbers are 1-based. With two objects, 2 names the second object, while 3 or -1 come back as
    // "3" or "-1".
    if (number >= 1 && number <= static_cast<std::int64_t>(objects.size())) {
        const LevelIff::Object& object = objects[static_cast<std::size_t>(number - 1)];
        return object.tag + " " + object.name;
    }
    return std::to_string(number);
}

}  // namespace quarvane
