#pragma once

// The two ways the world reads a script argument as a word. They differ for a non-text value:
// `upper` writes an integer out (as the scripts print it), `argWord` takes only texts.

#include <cstddef>
#include <string>
#include <vector>

#include "formats/Latin1Case.h"
#include "script/ScriptValue.h"

namespace quarvane {

// The value as the scripts print it (pyStr), upper-cased.
inline std::string upper(const ScriptValue& value) { return latin1UpperCased(pyStr(value)); }

// The argument at `index` upper-cased when it is a text; "" for any other value and past the end.
inline std::string argWord(const std::vector<ScriptValue>& args, std::size_t index) {
    if (index >= args.size() || !args[index].isStr()) return {};
    return latin1UpperCased(args[index].asStr());
}

}  // namespace quarvane
