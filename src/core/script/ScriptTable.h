#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/ScriptValue.h"

namespace quarvane {

// A literal data line of a script ("<SPEED = 4 -2>"): never executed, read as properties.
struct ScriptTable {
    std::optional<std::string> name;
    std::vector<ScriptValue> values;  // int and str values only
    std::int64_t line = 0;
    bool operator==(const ScriptTable&) const = default;
};

}  // namespace quarvane
