#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "script/ScriptDefs.h"
#include "script/ScriptExpr.h"
#include "script/ScriptLexer.h"

namespace quarvane {

// What the expression parsers of one file share: the items of the lists being read gather in one
// buffer, and the arrays of the expressions made are taken from the file's arena.
struct ExprShared {
    std::vector<ScriptExpr> scratch;
    ScriptArena* arena = nullptr;
};

// Precedence climbing over one token list, into a ScriptExpr. Argument lists need no commas, so
// inside arguments and parentheses a '+' or '-' is binary only when spaced the same on both sides.
// Every operation fails with ScriptParseError and leaves `p` where the failure happened.
class ExprParser {
public:
    // Deeper nesting than this fails with "expression nested too deeply" instead of exhausting the stack.
    static constexpr int kMaxDepth = 200;

    // Names are made through `defs.names`. With `shared`, the parsers of one file share their buffer.
    ExprParser(std::vector<Tok> t, ScriptDefs& defs, bool calls, ExprShared* shared = nullptr)
        : t(std::move(t)), defs(defs), calls(calls), shared_(shared ? *shared : own_), base_(shared_.scratch.size()) {}
    ~ExprParser() {
        if (shared_.scratch.size() > base_) shared_.scratch.resize(base_);
    }
    ExprParser(const ExprParser&) = delete;
    ExprParser& operator=(const ExprParser&) = delete;

    ScriptExpr full();
    ScriptExpr and_();
    ScriptExpr cmp();
    ScriptExpr add();
    ScriptExpr mul();
    ScriptExpr unary();
    ScriptExpr atom();
    ScriptExprs groupItems();
    ScriptExprs argSeq();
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
    ScriptName name(std::string_view text);
    // The items pushed on `scratch_` since `mark`, moved into an array of their own.
    ScriptExprs collect(std::size_t mark);

    ExprShared own_;
    ExprShared& shared_;
    std::size_t base_;  // the scratch items there were before this parser, left as they were
    int depth_ = 0;
};

}  // namespace quarvane
