#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "save/DefFile.h"
#include "save/LevelIff.h"
#include "save/Lists.h"
#include "save/Misc.h"
#include "save/ScriptDat.h"

namespace quarvane {

// A save in the game's own format, all of it parsed: five fixed files and one level file per level
// with kept state. File names are matched without regard to case.
struct SaveState {
    static constexpr std::array<std::string_view, 5> fixedFiles{"MISC.DAT", "SCRIPT.DAT", "LISTS.FLX", "VARS.DEF",
                                                                "SOUNDS.DEF"};

    Misc misc;
    ScriptDat script;
    Lists lists;
    DefFile vars;
    DefFile sounds;
    // Level files by the file name without its last four characters (".IFF"), in the folder's case.
    std::map<std::string, LevelIff> levels;

    // Reads the folder's level files and fixed files and parses them as `fromFiles` does. Other
    // files are not read. Throws FormatError or std::filesystem::filesystem_error (a folder that
    // cannot be listed, a file that cannot be read).
    static SaveState load(const std::filesystem::path& directory, const std::optional<ClassNames>& classNames);

    // Parses a save folder given as file name to bytes. Level files (names ending in ".IFF" in any
    // case) first, in name order, then MISC.DAT, SCRIPT.DAT, LISTS.FLX, VARS.DEF and SOUNDS.DEF, each
    // the first name in order that matches ignoring case; the first failure ends it. A missing
    // fixed file fails with "<name> not found in <shownFolder>".
    static SaveState fromFiles(const std::map<std::string, Bytes>& files, std::string_view shownFolder,
                               const std::optional<ClassNames>& classNames);

    // File name to bytes for the whole save; throws what ScriptDat::encode throws.
    std::map<std::string, Bytes> files() const;
    // Writes `files()` into the folder (created with its parents), replacing files of those names and
    // leaving others. A name that is not a plain file name (a level key from a hostile file map)
    // fails with FormatError before anything is written.
    void write(const std::filesystem::path& to) const;

    // The level MISC.DAT names: upper-cased, with every ".IFF" taken out (left to right).
    std::string levelName() const;
    // The objects of the current level's file: `levelName()`, looked up ignoring case (a key of
    // exactly that spelling first); empty when no level file matches.
    std::vector<LevelIff::Object> levelObjects() const;
    // "-" for 0; the tag, a blank and the name of object 1 to n of the current level; else the
    // number in decimal.
    std::string describeObj(std::int64_t number) const;
};

}  // namespace quarvane
