#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "script/ScriptDefs.h"
#include "script/ScriptExpr.h"
#include "script/ScriptLexer.h"

namespace quarvane {

// Precedence climbing over one token list, into a ScriptExpr. Argument lists need no commas, so
// inside arguments and parentheses a '+' or '-' is binary only when spaced the same on both sides.
// Every operation fails with ScriptParseError and leaves `p` where the failure happened.
class ExprParser {
public:
    // Deeper nesting than this fails with "expression nested too deeply" instead of exhausting the stack.
    static constexpr int kMaxDepth = 200;

    ExprParser(std::vector<Tok> t, ScriptDefs& defs, bool calls) : t(std::move(t)), defs(defs), calls(calls) {}

    ScriptExpr full();
    ScriptExpr and_();
    ScriptExpr cmp();
    ScriptExpr add();
    ScriptExpr mul();
    ScriptExpr unary();
    ScriptExpr atom();
    std::vector<ScriptExpr> groupItems();
    std::vector<ScriptExpr> argSeq();
    ScriptExpr ident(const std::string& text);
    bool startable() const;
    bool binaryOK() const;

    std::vector<Tok> t;
    ScriptDefs& defs;
    bool calls;
    std::size_t p = 0;
    int sym = 0;

private:
    const Tok* current() const;
    bool isOp(const char* text) const;
    bool isWord(const char* upper) const;
    int depth_ = 0;
};

}  // namespace quarvane
