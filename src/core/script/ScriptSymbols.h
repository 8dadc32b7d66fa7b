#pragma once

#include <map>
#include <vector>

#include "formats/Bytes.h"
#include "formats/GameFolder.h"

namespace quarvane {

// The five name tables that tokenised scripts refer to by number. Names are raw Latin-1 bytes.
struct ScriptSymbols {
    std::vector<Bytes> variables;  // SCRIPT/VARS.DEF, numbered from 0 in file order
    std::vector<Bytes> defines;    // SCRIPT/DEFINES.DEF
    std::vector<Bytes> sounds;     // SCRIPT/SOUNDS.DEF followed by SCRIPT/SOUNDS2.DEF
    std::map<int, Bytes> functions;   // function number (1 to 80) to name
    std::map<int, Bytes> statements;  // token byte to keyword

    // Reads VARS.DEF, DEFINES.DEF, SOUNDS.DEF and SOUNDS2.DEF from SCRIPT/; a missing file throws
    // FormatError "<path> not found in <folder>", an unreadable one FileReadError.
    explicit ScriptSymbols(const GameFolder& game);
    // The given name lists with the fixed statement and function tables.
    ScriptSymbols(std::vector<Bytes> variables = {}, std::vector<Bytes> defines = {}, std::vector<Bytes> sounds = {});

    // The names of one definition file's bytes: one per line that starts (after white space) with an
    // ASCII letter or '_', taken as the longest run of word bytes.
    static std::vector<Bytes> definitionNames(ByteView file);
};

// Splits at LF, CR, CR LF, VT, FF, 0x1C-0x1E and 0x85; a final line is kept only when not empty.
std::vector<Bytes> pySplitLines(ByteView bytes);

}  // namespace quarvane
