// Feeds arbitrary bytes to the detokenizer, which must decode anything without failing, and checks
// the shape of what it returns.
#include <cstdint>
#include <cstdlib>

#include "script/ScriptDetokenizer.h"

using namespace quarvane;

namespace {
// The detokenizer is built once, in a function-local static with a small fixed symbol table, and
// every run shares it.
const ScriptDetokenizer& detokenizer() {
    static const ScriptDetokenizer d(ScriptSymbols({Bytes{'H', 'P'}, Bytes{'S', 'C', 'O', 'R', 'E'}},
                                                   {Bytes{'_', 'M', 'A', 'X'}}, {Bytes{'B', 'O', 'O', 'M'}}));
    return d;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DecodedScript d = detokenizer().decode(ByteView(data, size), "FUZZ.scr");
    // The expected line count is one more than the newline bytes: "a\nb" gives 2, and an empty
    // text gives 1.
    std::size_t lineCount = 1;
    for (auto b : d.text) lineCount += b == '\n';
    if (d.lineStarts.size() != lineCount || d.columns.size() != lineCount) std::abort();
    for (std::size_t k = 0; k < lineCount; ++k) {
        // Each line start must be an offset from 0 up to the input size, inclusive.
        if (d.lineStarts[k] < 0 || static_cast<std::size_t>(d.lineStarts[k]) > size) std::abort();
        // Each line needs at least one column entry, and raw values must never decrease along a
        // line.
        if (d.columns[k].empty()) std::abort();
        for (std::size_t i = 1; i < d.columns[k].size(); ++i)
            if (d.columns[k][i].raw < d.columns[k][i - 1].raw) std::abort();
    }
    return 0;
}
