#pragma once

#include <vector>

#include "script/ScriptLexer.h"
#include "script/ScriptTable.h"

namespace quarvane {

// Reads decoded scripts into ScriptFiles.
class ScriptParser {
public:
    // Reads a table line (one that begins with '<') and appends its ScriptTable; never fails.
    static void table(const Line& line, std::vector<ScriptTable>& tables);
};

}  // namespace quarvane
