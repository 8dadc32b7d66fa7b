/*
 * Puts a small tokenised script library into a temporary game folder: the DEF files first, then
 * scripts encoded against the names those DEF files declare, then the level lists.
 */
#include "support/ScriptLibraryBuilder.h"

namespace quarvane::testing {

ScriptLibraryBuilder ScriptLibraryBuilder::small() {
    ScriptLibraryBuilder b;
    b.defs.defines = {{"_MAXHP", "100"}, {"_SPEED", "4"}};
    b.defs.variables = {{"_HEALTH", "_MAXHP"}, {"_SCORE", "0"}};
    b.defs.sounds = {"BOOM"};
    b.scripts = {
        {"GAME.SCP",
         "{ GAME\n"
         "\tIF _HEALTH < _MAXHP THEN SETFLAG CURFIG.~1 1\n"
         "\tWAIT 30\n"
         "}\n"},
        {"FIGURES.SCP",
         "< GUARD = 10 20 \"a guard\" >\n"
         "< SPEED = _SPEED >\n"},
    };
    // The level line is written exactly as given, its comment and lower-case name included.
    b.levels = {{"TITLE", {"GAME.SCR  // the game", "FIGURES.scr"}}};
    return b;
}

void ScriptLibraryBuilder::writeTo(TempGameFolder& folder) const {
    defs.writeTo(folder);
    // The names come from the same defs just written, so marker indices follow the DEF files' line
    // order.
    const ScriptNames names = defs.names();
    for (const auto& [file, text] : scripts) folder.write("SCRIPT/" + file, encodeScript(text, names));
    for (const auto& [level, lines] : levels) {
        std::string list;
        // Every line ends in CR LF, the last one included.
        for (const auto& line : lines) list += line + "\r\n";
        folder.write("SCRIPT/" + level + ".LVL", list);
    }
}

}  // namespace quarvane::testing
