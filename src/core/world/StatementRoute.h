#pragma once

#include <string_view>
#include <vector>

#include "script/ScriptValue.h"

namespace quarvane {

// Where a statement left to the current figure goes: the routine (its name, as in World.h) and the
// values it is given, decoded from the statement's arguments (a flag as 0 or 1).
struct StatementRoute {
    std::string_view routine;
    std::vector<ScriptValue> passed;
    bool operator==(const StatementRoute&) const = default;
};

}  // namespace quarvane
