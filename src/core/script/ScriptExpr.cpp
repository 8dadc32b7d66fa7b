/*
 * Holds the nodes of parsed script expressions. ScriptExprs keeps its count and items in one
 * block: a Rep header followed by the ScriptExpr items. The block comes from a ScriptArena or from
 * the heap. release destroys the items either way but frees only heap blocks. The ScriptExpr
 * factories put a node's children in items: one for unary, left and right for binary, value and
 * list for within, and arguments for a call or list. pyRepr prints a tree as tuple text.
 */
#include "script/ScriptExpr.h"

#include <limits>

#include "script/ScriptValue.h"

namespace quarvane {

// Only reserves room and sets the count to 0. Callers construct items in place and count each one
// as it is made.
ScriptExprs::Rep* ScriptExprs::allocate(std::size_t n, ScriptArena* arena) {
    if (n > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("ScriptExprs: too many items");
    const std::size_t bytes = sizeof(Rep) + n * sizeof(ScriptExpr);
    // Whether the block came from the arena is remembered in the block itself, because only a heap
    // block may be freed here.
    Rep* rep = static_cast<Rep*>(arena ? arena->allocate(bytes) : ::operator new(bytes));
    rep->size = 0;
    rep->inArena = arena != nullptr;
    return rep;
}

void ScriptExprs::outOfRange() { throw std::out_of_range("ScriptExprs::at"); }

// Items are destroyed last to first. Resetting rep_ makes a second call do nothing.
void ScriptExprs::release() noexcept {
    if (!rep_) return;
    ScriptExpr* first = items(rep_);
    for (std::size_t i = rep_->size; i > 0; --i) first[i - 1].~ScriptExpr();
    if (!rep_->inArena) ::operator delete(rep_);
    rep_ = nullptr;
}

// An empty list gives an array without a block, of size 0. The elements are moved, so the source
// is left holding moved-from nodes.
ScriptExprs ScriptExprs::moved(std::span<ScriptExpr> list, ScriptArena* arena) {
    ScriptExprs out;
    if (list.empty()) return out;
    out.rep_ = allocate(list.size(), arena);
    ScriptExpr* first = items(out.rep_);
    for (ScriptExpr& e : list) {
        new (first + out.rep_->size) ScriptExpr(std::move(e));
        ++out.rep_->size;
    }
    return out;
}

ScriptExprs::ScriptExprs(std::vector<ScriptExpr>&& list) : ScriptExprs(moved(list)) {}
ScriptExprs::ScriptExprs(const std::vector<ScriptExpr>& list) : ScriptExprs(std::vector<ScriptExpr>(list)) {}
ScriptExprs::ScriptExprs(std::initializer_list<ScriptExpr> list) : ScriptExprs(std::vector<ScriptExpr>(list)) {}

// Counting each item only after it is built lets release on a throw destroy exactly the items that
// exist.
ScriptExprs::ScriptExprs(const ScriptExprs& other) {
    if (!other.rep_) return;
    rep_ = allocate(other.size());
    try {
        ScriptExpr* first = items(rep_);
        for (const ScriptExpr& e : other) {
            new (first + rep_->size) ScriptExpr(e);  // counted once made, for the release on failure
            ++rep_->size;
        }
    } catch (...) {
        release();
        throw;
    }
}

ScriptExprs& ScriptExprs::operator=(const ScriptExprs& other) {
    // The copy is made before anything here changes, so a throwing copy leaves this array as it
    // was.
    if (this != &other) *this = ScriptExprs(other);
    return *this;
}

ScriptExprs& ScriptExprs::operator=(ScriptExprs&& other) noexcept {
    // Taken before the release: `other` may be held inside one of this array's items.
    Rep* taken = std::exchange(other.rep_, nullptr);
    release();
    rep_ = taken;
    return *this;
}

bool ScriptExprs::operator==(const ScriptExprs& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (!((*this)[i] == other[i])) return false;
    return true;
}

ScriptExpr ScriptExpr::unary(std::string op, ScriptExpr operand) { return unary(ScriptName(std::move(op)), std::move(operand)); }

ScriptExpr ScriptExpr::unary(ScriptName op, ScriptExpr operand, ScriptArena* arena) {
    ScriptExpr e = make(Kind::unary, 0, std::move(op));
    e.items = ScriptExprs::moved(std::span<ScriptExpr>(&operand, 1), arena);
    return e;
}

ScriptExpr ScriptExpr::binary(std::string op, ScriptExpr left, ScriptExpr right) {
    return binary(ScriptName(std::move(op)), std::move(left), std::move(right));
}

// The operator text is kept in s, and op is looked up from it once here.
ScriptExpr ScriptExpr::binary(ScriptName op, ScriptExpr left, ScriptExpr right, ScriptArena* arena) {
    ScriptExpr e = make(Kind::binary, 0, std::move(op));
    e.op = opOf(e.s.str());
    ScriptExpr both[] = {std::move(left), std::move(right)};
    e.items = ScriptExprs::moved(both, arena);
    return e;
}

ScriptExpr::Op ScriptExpr::opOf(std::string_view text) {
    static constexpr std::pair<std::string_view, Op> kOps[] = {
        {"OR", Op::or_}, {"AND", Op::and_}, {"==", Op::eq}, {"!=", Op::ne}, {"<", Op::lt}, {">", Op::gt},
        {"<=", Op::le},  {">=", Op::ge},    {"+", Op::add}, {"-", Op::sub}, {"*", Op::mul}, {"/", Op::div},
    };
    for (const auto& [name, op] : kOps)
        if (name == text) return op;
    // Any text not in the table, whatever it is, yields Op::rem.
    return Op::rem;
}

ScriptExpr ScriptExpr::within(bool negated, ScriptExpr value, ScriptExpr list) {
    return within(negated, std::move(value), std::move(list), nullptr);
}

ScriptExpr ScriptExpr::within(bool negated, ScriptExpr value, ScriptExpr list, ScriptArena* arena) {
    ScriptExpr e = make(Kind::within, 0, {});
    e.negated = negated;
    ScriptExpr both[] = {std::move(value), std::move(list)};
    e.items = ScriptExprs::moved(both, arena);
    return e;
}

ScriptExpr ScriptExpr::call(std::string function, std::vector<ScriptExpr> args, std::int64_t id) {
    return call(ScriptName(std::move(function)), ScriptExprs(std::move(args)), id);
}

ScriptExpr ScriptExpr::call(ScriptName function, ScriptExprs args, std::int64_t id) {
    ScriptExpr e = make(Kind::call, 0, std::move(function));
    e.items = std::move(args);
    // The id is narrowed to 32 bits.
    e.id = static_cast<std::int32_t>(id);
    return e;
}

ScriptExpr ScriptExpr::list(ScriptExprs items) {
    ScriptExpr e = make(Kind::list, 0, {});
    e.items = std::move(items);
    return e;
}

namespace {

std::string quoted(const ScriptName& s) { return pyRepr(std::string_view(s.str())); }

std::string reprList(const ScriptExprs& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += pyRepr(items[i]);
    }
    return out + "]";
}

}  // namespace

// Each kind prints as a tuple headed by its tag, with children printed recursively in item order.
// For example, a binary node prints as ('bin', op, left, right).
std::string pyRepr(const ScriptExpr& e) {
    using K = ScriptExpr::Kind;
    const std::string n = std::to_string(e.n);
    switch (e.kind) {
        case K::num: return "('num', " + n + ")";
        case K::str: return "('str', " + quoted(e.s) + ")";
        case K::name: return "('name', " + quoted(e.s) + ")";
        case K::variable: return "('var', " + quoted(e.s) + ")";
        case K::constant: return "('const', " + n + ")";
        case K::local: return "('local', " + n + ")";
        case K::mlocal: return "('mlocal', " + quoted(e.s) + ", " + n + ")";
        case K::unary: return "('un', " + quoted(e.s) + ", " + pyRepr(e.items.at(0)) + ")";
        case K::binary: return "('bin', " + quoted(e.s) + ", " + pyRepr(e.items.at(0)) + ", " + pyRepr(e.items.at(1)) + ")";
        case K::within:
            return std::string("('in', ") + (e.negated ? "True" : "False") + ", " + pyRepr(e.items.at(0)) + ", " +
                   pyRepr(e.items.at(1)) + ")";
        case K::call: return "('call', " + quoted(e.s) + ", " + reprList(e.items) + ")";
        case K::list: return "('list', " + reprList(e.items) + ")";
        case K::defid: return "('defid', " + n + ")";
    }
    // Reached only for a kind value outside the listed cases, which gives an empty string.
    return {};
}

}  // namespace quarvane
