// Feeds arbitrary text to the expression parser: the first byte chooses whether function names
// start calls and whether a whole expression or an argument sequence is read; the rest is the text.
#include <cstdint>
#include <cstdlib>

#include "script/ExprParser.h"

using namespace quarvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    ScriptDefs defs;
    defs.consts["_max"] = 100;
    defs.vars["_hp"] = 5;
    ExprParser parser(tokenise(ByteView(data + 1, size - 1), 0), defs, (mode & 1) != 0);
    try {
        if (mode & 2) {
            for (const auto& e : parser.argSeq()) (void)pyRepr(e);
        } else {
            (void)pyRepr(parser.full());
        }
        if (parser.sym != 0) std::abort();
    } catch (const ScriptParseError&) {
    }
    return 0;
}
