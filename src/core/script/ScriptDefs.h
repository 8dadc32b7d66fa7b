#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "formats/GameFolder.h"
#include "script/ScriptCompact.h"

namespace quarvane {

// The values behind the game's named constants (DEFINES.DEF) and the initial values of its global
// variables (VARS.DEF), keyed by lower-cased name; only names beginning with '_' are kept. One
// instance is shared (std::shared_ptr) by everything built for one game session.
class ScriptDefs {
public:
    ScriptDefs() = default;
    // Reads SCRIPT/DEFINES.DEF, then SCRIPT/VARS.DEF; a missing file throws FormatError
    // "<path> not found in <folder>", an unreadable one FileReadError.
    explicit ScriptDefs(const GameFolder& game);

    // The definition files' grammar, applied to file bytes (for tests and tools).
    void readDefines(ByteView file);
    void readVars(ByteView file);

    std::map<std::string, std::int64_t> consts;
    std::map<std::string, std::int64_t> vars;
    // Advanced by the expression parser to give every parsed call its own number.
    std::int64_t nextCallID = 0;
    // The names and statement words of every script parsed with these definitions, each text once.
    ScriptNamePool names;
};

// An optional '-' and one or more ASCII digits, nothing else, fitting a signed 64-bit integer.
std::optional<std::int64_t> pyInt(std::string_view text);

}  // namespace quarvane
