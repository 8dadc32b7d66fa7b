#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Bytes.h"
#include "support/TempGameFolder.h"

namespace quarvane::testing {

// The names a tokenised script refers to by number (VARS.DEF, DEFINES.DEF, SOUNDS.DEF + SOUNDS2.DEF).
struct ScriptNames {
    std::vector<std::string> variables;
    std::vector<std::string> defines;
    std::vector<std::string> sounds;
};

// Plain script text to the game's tokenised bytes, as the game's own tool stored them:
// - lines are split at LF and written with CR LF;
// - a statement keyword at a statement start (after blanks and a tick prefix such as "12:30 ", or
//   after "THEN ") becomes its token byte; "BREAK n" stores n as two index bytes;
// - outside strings and comments, a word naming a variable, define or sound becomes its marker and
//   index, an upper-case function name becomes '@' and its number, "~3" a local, "CURFIG.~3" (and
//   CURITEM, PLAYER, ENEMY) a member local, and "#NAME" a reference to the label NAME.
// A tokenised file cannot hold every text: a statement that begins with a one-letter word followed
// by a blank (or a line of one letter) reads back as the keyword of that token byte ("A = 1" would
// decode as "AI = 1"). encodeScript throws std::invalid_argument on such lines; parser tests that
// need them build a DecodedScript directly instead.
Bytes encodeScript(std::string_view text, const ScriptNames& names = {});

// Two high bytes carrying index n (0-8191), and the forms built from them.
Bytes indexBytes(int n);
Bytes markerBytes(char marker, int n);
Bytes memberBytes(int owner, int local);  // '.', owner (1 CURITEM .. 4 ENEMY), local index

// The definition files of a game's SCRIPT folder, written with CR LF line ends.
struct ScriptDefFiles {
    std::vector<std::pair<std::string, std::string>> defines;    // "NAME value"
    std::vector<std::pair<std::string, std::string>> variables;  // "NAME = value"
    std::vector<std::string> sounds;                             // SOUNDS.DEF, one name a line
    std::vector<std::string> sounds2;                            // SOUNDS2.DEF

    // The names in the numbering the detokenizer uses.
    ScriptNames names() const;
    static Bytes definesDef(const std::vector<std::pair<std::string, std::string>>& entries);
    static Bytes varsDef(const std::vector<std::pair<std::string, std::string>>& entries);
    static Bytes soundsDef(const std::vector<std::string>& names);
    // Writes SCRIPT/DEFINES.DEF, VARS.DEF, SOUNDS.DEF and SOUNDS2.DEF.
    void writeTo(TempGameFolder& folder) const;
};

}  // namespace quarvane::testing
