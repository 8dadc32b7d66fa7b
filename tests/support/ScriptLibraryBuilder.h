#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/ScriptWriter.h"
#include "support/TempGameFolder.h"

namespace quarvane::testing {

// Puts a small script library into a synthetic game folder: the DEF files, tokenised scripts
// written from plain text (see encodeScript for what plain text can hold) and level lists.
struct ScriptLibraryBuilder {
    ScriptDefFiles defs;
    std::vector<std::pair<std::string, std::string>> scripts;                // file name in SCRIPT/, text
    std::vector<std::pair<std::string, std::vector<std::string>>> levels;    // level name, its list lines

    // GAME, FIGURES and a TITLE level whose list names both, with a few defines and variables.
    static ScriptLibraryBuilder small();
    // Writes everything under SCRIPT/ (level lists as SCRIPT/<LEVEL>.LVL with CR LF line ends).
    void writeTo(TempGameFolder& folder) const;
};

}  // namespace quarvane::testing
