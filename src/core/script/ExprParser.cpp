/*
 * Parses a token list into expression trees by recursive descent, with precedence from OR through
 * AND, comparisons and IN/NOTIN, + and -, * / %, unary signs, down to atoms. Items of
 * parenthesized groups, IN lists and call arguments are pushed on the shared scratch vector from a
 * remembered mark and then moved into arena storage, so nested parses push above the mark and each
 * level takes only its own tail. One depth counter bounds both recursion (counted in unary) and
 * left-folded operator chains (counted through Folds), throwing ScriptParseError past kMaxDepth. A
 * nonzero sym means parsing inside a group or argument sequence, where the sp flags around + and -
 * decide whether it is binary or starts a new item.
 */
#include "script/ExprParser.h"

#include <limits>

#include "script/ScriptText.h"
#include "script/ScriptTokens.h"
#include "script/ScriptValue.h"

namespace quarvane {

namespace {

// The index of a local in an identifier: an optionally signed decimal number, 0 when the text is
// no number or does not fit 64 bits.
std::int64_t localIndex(const std::string& text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    // A lone sign or empty text has no digits and gives 0.
    if (i == text.size()) return 0;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return 0;
        const int d = c - '0';
        // Checks before multiplying so the result never overflows, e.g. "9223372036854775808"
        // returns 0.
        if (negative ? value < (std::numeric_limits<std::int64_t>::min() + d) / 10
                     : value > (std::numeric_limits<std::int64_t>::max() - d) / 10)
            return 0;
        // Negative values accumulate downward, so "-9223372036854775808" still fits although its
        // magnitude exceeds the largest positive value.
        value = negative ? value * 10 - d : value * 10 + d;
    }
    return value;
}

bool isEnd(const Tok* tok) { return !tok || tok->kind == Tok::Kind::end; }

// ScriptSyntax::reserved().count(scriptUpper(text)), without making the upper-cased text.
bool isReserved(const std::string& text) {
    // The reserved words are ASCII capitals without "SS".
    for (const std::string& word : ScriptSyntax::reserved())
        if (isUpperWord(text, word)) return true;
    return false;
}

// Every operator folded into a left operand makes the tree one level deeper, so each counts as one
// level of nesting until its loop ends: a long chain such as 1+1+...+1 fails like deep parentheses
// instead of building a tree too deep to walk or destroy.
class Folds {
public:
    explicit Folds(int& depth) : depth_(depth) {}
    // Gives back every level this loop added once the parsing function returns, so only operators
    // still being folded count against the limit.
    ~Folds() { depth_ -= count_; }
    Folds(const Folds&) = delete;
    Folds& operator=(const Folds&) = delete;
    void add() {
        ++depth_;
        ++count_;
    }

private:
    int& depth_;
    int count_ = 0;
};

}  // namespace

ScriptName ExprParser::name(std::string_view text) { return defs.names(text); }

ScriptExprs ExprParser::collect(std::size_t mark) {
    // Takes the items pushed since `mark` and then drops them from scratch, restoring it to the
    // size the caller saw.
    ScriptExprs out = ScriptExprs::moved(std::span<ScriptExpr>(shared_.scratch).subspan(mark), shared_.arena);
    shared_.scratch.erase(shared_.scratch.begin() + static_cast<std::ptrdiff_t>(mark), shared_.scratch.end());
    return out;
}

const Tok* ExprParser::current() const { return p < t.size() ? &t[p] : nullptr; }

bool ExprParser::isOp(const char* text) const {
    const Tok* tok = current();
    return tok && tok->kind == Tok::Kind::op && tok->s == text;
}

bool ExprParser::isWord(const char* upper) const {
    const Tok* tok = current();
    return tok && tok->kind == Tok::Kind::ident && isUpperWord(tok->s, upper);
}

ScriptExpr ExprParser::full() {
    ScriptExpr operand = and_();
    Folds folds(depth_);
    // Folds leftward: "a OR b OR c" becomes OR(OR(a, b), c).
    while (isWord("OR") || isOp("||")) {
        ++p;
        folds.add();
        operand = ScriptExpr::binary(name("OR"), std::move(operand), and_(), shared_.arena);
    }
    return operand;
}

ScriptExpr ExprParser::and_() {
    ScriptExpr operand = cmp();
    Folds folds(depth_);
    while (isWord("AND") || isOp("&&")) {
        ++p;
        folds.add();
        operand = ScriptExpr::binary(name("AND"), std::move(operand), cmp(), shared_.arena);
    }
    return operand;
}

ScriptExpr ExprParser::cmp() {
    ScriptExpr operand = add();
    Folds folds(depth_);
    while (true) {
        const Tok* tok = current();
        if (tok && tok->kind == Tok::Kind::op && ScriptSyntax::comparisons().count(tok->s)) {
            std::string op = tok->s;
            ++p;
            folds.add();
            // Spellings are normalized, so "a = b" and "a == b" build the same node.
            if (op == "=") op = "==";
            else if (op == "=<") op = "<=";
            else if (op == "=>") op = ">=";
            operand = ScriptExpr::binary(name(std::move(op)), std::move(operand), add(), shared_.arena);
        } else if (isWord("IN") || isWord("NOTIN")) {
            const bool negated = isWord("NOTIN");
            ++p;
            folds.add();
            ScriptExpr first = add();
            ScriptExpr list;
            // "x IN (1, 2)" already gives a list from the group; "x IN (1)" gives a bare 1, which
            // lands here and becomes a one-item list, as does "x IN 1, 2".
            if (first.kind == ScriptExpr::Kind::list) {
                list = std::move(first);
            } else {
                const std::size_t mark = shared_.scratch.size();
                shared_.scratch.push_back(std::move(first));
                while (isOp(",")) {
                    ++p;
                    ScriptExpr item = add();
                    shared_.scratch.push_back(std::move(item));
                }
                list = ScriptExpr::list(collect(mark));
            }
            operand = ScriptExpr::within(negated, std::move(operand), std::move(list), shared_.arena);
        } else {
            return operand;
        }
    }
}

ScriptExpr ExprParser::add() {
    ScriptExpr operand = mul();
    Folds folds(depth_);
    // Inside a group or argument sequence, "f a -1" does not subtract: the sp flags of "-" and of
    // "1" differ, so "-1" is left to start the next item.
    while ((isOp("+") || isOp("-")) && binaryOK()) {
        folds.add();
        ScriptName op = name(t[p++].s);
        operand = ScriptExpr::binary(std::move(op), std::move(operand), mul(), shared_.arena);
    }
    return operand;
}

ScriptExpr ExprParser::mul() {
    ScriptExpr operand = unary();
    Folds folds(depth_);
    while (isOp("*") || isOp("/") || isOp("%")) {
        folds.add();
        ScriptName op = name(t[p++].s);
        operand = ScriptExpr::binary(std::move(op), std::move(operand), unary(), shared_.arena);
    }
    return operand;
}

ScriptExpr ExprParser::unary() {
    // Every recursion of the grammar passes through here, so this bounds the parser's stack use.
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(depth_);
    // Counted here after Folds' levels, so both deep parentheses and long operator chains hit the
    // same limit.
    if (depth_ > kMaxDepth) throw ScriptParseError("expression nested too deeply");
    if (isOp("-") || isOp("+")) {
        const bool minus = isOp("-");
        ++p;
        ScriptExpr operand = unary();
        if (!minus) return operand;
        // The smallest 64-bit value cannot be negated, so it stays a unary minus node; other
        // literals fold, e.g. "-5" gives num -5.
        if (operand.kind == ScriptExpr::Kind::num && operand.n != std::numeric_limits<std::int64_t>::min())
            return ScriptExpr::num(-operand.n);
        return ScriptExpr::unary(name("-"), std::move(operand), shared_.arena);
    }
    return atom();
}

ScriptExpr ExprParser::atom() {
    const Tok* tok = current();
    if (isEnd(tok)) throw ScriptParseError("unexpected end of expression");
    // Advanced before the switch; the "(" branch steps back so groupItems consumes it itself.
    ++p;
    switch (tok->kind) {
        case Tok::Kind::num: return ScriptExpr::num(tok->n);
        case Tok::Kind::str: return ScriptExpr::named(ScriptExpr::Kind::str, name(tok->s));
        case Tok::Kind::ident: return ident(tok->s);
        default: break;
    }
    if (tok->s == "(") {
        --p;
        ScriptExprs items = groupItems();
        // One item means the parentheses only grouped it; zero or several items make a list, so
        // "()" is an empty list.
        if (items.size() == 1) return std::move(items[0]);
        return ScriptExpr::list(std::move(items));
    }
    throw ScriptParseError("unexpected " + pyRepr(std::string_view(tok->s)));
}

ScriptExprs ExprParser::groupItems() {
    ++p;  // the "("
    ++sym;
    const std::size_t mark = shared_.scratch.size();
    while (!isEnd(current()) && !isOp(")")) {
        // Commas are skipped, so "(1,,2)" gives the same two items as "(1, 2)".
        if (isOp(",")) {
            ++p;
        } else {
            ScriptExpr item = full();
            shared_.scratch.push_back(std::move(item));
        }
    }
    --sym;
    if (isOp(")")) ++p;  // a missing ")" is tolerated
    return collect(mark);
}

ScriptExprs ExprParser::argSeq() {
    ++sym;
    const std::size_t mark = shared_.scratch.size();
    while (true) {
        // A comma is taken only after at least one item and when another token follows it; a
        // trailing comma is left in place.
        if (shared_.scratch.size() > mark && isOp(",") && p + 1 < t.size()) ++p;
        if (!startable()) {
            --sym;
            return collect(mark);
        }
        // Parsed at additive level, so a comparison, AND or OR ends the arguments rather than
        // joining one.
        ScriptExpr item = add();
        shared_.scratch.push_back(std::move(item));
    }
}

bool ExprParser::startable() const {
    const Tok* tok = current();
    if (!tok) return false;
    switch (tok->kind) {
        case Tok::Kind::num:
        case Tok::Kind::str: return true;
        // Reserved words such as keywords end an argument sequence.
        case Tok::Kind::ident: return !isReserved(tok->s);
        case Tok::Kind::end: return false;
        case Tok::Kind::op: break;
    }
    if (tok->s == "(") return true;
    if (tok->s == "+" || tok->s == "-") {
        // A sign starts a new item only when it has sp set and the number, identifier or "(" right
        // after it does not.
        if (!tok->sp || p + 1 >= t.size()) return false;
        const Tok& next = t[p + 1];
        return !next.sp && (next.kind == Tok::Kind::num || next.kind == Tok::Kind::ident ||
                            (next.kind == Tok::Kind::op && next.s == "("));
    }
    return false;
}

bool ExprParser::binaryOK() const {
    // At top level every + and - is binary regardless of spacing.
    if (sym == 0) return true;
    const Tok* tok = current();
    const bool here = tok && tok->sp;
    const bool next = p + 1 < t.size() && t[p + 1].sp;
    return here == next;
}

ScriptExpr ExprParser::ident(const std::string& text) {
    if (const auto member = text.find(".~"); member != std::string::npos)
        return ScriptExpr::named(ScriptExpr::Kind::mlocal, name(scriptUpper(text.substr(0, member))), localIndex(text.substr(member + 2)));
    if (!text.empty() && text[0] == '~') return ScriptExpr::local(localIndex(text.substr(1)));
    std::string upper = scriptUpper(text);
    if (calls && ScriptSyntax::functions().count(upper)) {
        // The id is taken before the arguments are parsed, so an outer call always gets a lower id
        // than calls nested in its arguments.
        const std::int64_t id = ++defs.nextCallID;
        ScriptExprs args = isOp("(") ? groupItems() : argSeq();
        return ScriptExpr::call(name(std::move(upper)), std::move(args), id);
    }
    // Underscore names are looked up lower-cased, constants first, so a name in both maps becomes
    // the constant.
    if (!text.empty() && text[0] == '_') {
        std::string lower = scriptLower(text);
        if (const auto it = defs.consts.find(lower); it != defs.consts.end()) return ScriptExpr::constant(it->second);
        if (defs.vars.count(lower)) return ScriptExpr::named(ScriptExpr::Kind::variable, name(std::move(lower)));
    }
    // Anything else keeps the case it was written in.
    return ScriptExpr::named(ScriptExpr::Kind::name, name(text));
}

}  // namespace quarvane
