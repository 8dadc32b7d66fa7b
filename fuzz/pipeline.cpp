// Tokenised script bytes through the whole front end: detokenizer, statement parser and code
// generation of every block. Nothing may throw (the parser records failures instead), and the
// compiled code must be well formed: every jump and switch target inside the instruction list,
// the last instruction `end`, and every statement position inside the file.
#include <cstdint>
#include <cstdlib>

#include "script/ScriptCode.h"
#include "script/ScriptDetokenizer.h"
#include "script/ScriptParser.h"

using namespace quarvane;

namespace {

const ScriptDetokenizer& detokenizer() {
    static const ScriptDetokenizer d(ScriptSymbols({Bytes{'_', 'H', 'P'}, Bytes{'S', 'C', 'O', 'R', 'E'}},
                                                   {Bytes{'_', 'M', 'A', 'X'}}, {Bytes{'B', 'O', 'O', 'M'}}));
    return d;
}

void check(bool ok) {
    if (!ok) std::abort();
}

void checkCode(const ScriptCode& code) {
    const auto size = static_cast<std::int64_t>(code.ins().size());
    check(size > 0 && code.ins().back().op == Ins::Op::end);
    auto inside = [size](std::int64_t target) { return target >= 0 && target < size; };
    for (const Ins& ins : code.ins()) {
        check(inside(ins.target));
        check((ins.op == Ins::Op::end || ins.op == Ins::Op::jmp) == !ins.stmt);
        if (ins.op == Ins::Op::switch_ || ins.op == Ins::Op::break_) {
            check(ins.sw != nullptr);
            check(inside(ins.sw->end) && ins.sw->defaultTarget && inside(*ins.sw->defaultTarget));
            for (const auto& [value, target] : ins.sw->cases) check(inside(target));
        }
        if (ins.op == Ins::Op::break_) check(ins.target == ins.sw->end);
    }
    for (const auto& [name, index] : code.labels()) check(inside(index));
    for (const auto& [defid, index] : code.defidx()) check(inside(index));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto decoded = std::make_shared<const DecodedScript>(detokenizer().decode(ByteView(data, size), "FUZZ.scr"));
    ScriptDefs defs;
    defs.consts["_max"] = 100;
    defs.vars["_hp"] = 5;
    const auto file = ScriptParser::parse(decoded, defs);
    for (const auto& block : file->blocks()) checkCode(ScriptCode(block->retain()));
    for (const auto& position : file->positions()) check(position.offset >= 0);
    return 0;
}
