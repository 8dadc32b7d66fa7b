#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptCompact.h"

namespace quarvane {

struct ScriptExpr;

// The sub-expressions of an expression, or the arguments of a statement: a fixed array in one
// pointer (its length is kept in front of the items, and an empty array needs no heap). Copies
// copy the items. Reads like a const std::vector<ScriptExpr>.
class ScriptExprs {
public:
    ScriptExprs() = default;
    ScriptExprs(std::vector<ScriptExpr>&& items);
    ScriptExprs(const std::vector<ScriptExpr>& items);
    ScriptExprs(std::initializer_list<ScriptExpr> items);
    ScriptExprs(const ScriptExprs& other);
    ScriptExprs(ScriptExprs&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
    ScriptExprs& operator=(const ScriptExprs& other);
    ScriptExprs& operator=(ScriptExprs&& other) noexcept;
    ~ScriptExprs() { release(); }

    std::size_t size() const { return rep_ ? rep_->size : 0; }
    bool empty() const { return !rep_; }
    ScriptExpr* data();
    const ScriptExpr* data() const;
    ScriptExpr* begin() { return data(); }
    ScriptExpr* end();
    const ScriptExpr* begin() const { return data(); }
    const ScriptExpr* end() const;
    ScriptExpr& operator[](std::size_t i);
    const ScriptExpr& operator[](std::size_t i) const;
    const ScriptExpr& at(std::size_t i) const;
    const ScriptExpr& front() const;
    const ScriptExpr& back() const;
    operator std::span<const ScriptExpr>() const;

    bool operator==(const ScriptExprs& other) const;

    // An array holding the items, moved out of the span. Made in the arena when one is given: the
    // array must then not outlive the arena (its copies are made on the heap as usual).
    static ScriptExprs moved(std::span<ScriptExpr> items, ScriptArena* arena = nullptr);

private:
    struct Rep {
        std::uint32_t size;
        bool inArena;
    };
    static ScriptExpr* items(Rep* rep) { return reinterpret_cast<ScriptExpr*>(rep + 1); }
    static const ScriptExpr* items(const Rep* rep) { return reinterpret_cast<const ScriptExpr*>(rep + 1); }

    [[noreturn, gnu::cold]] static void outOfRange();
    // Room for n items, none made yet.
    static Rep* allocate(std::size_t n, ScriptArena* arena = nullptr);
    void release() noexcept;

    Rep* rep_ = nullptr;
};

// An expression tree of the script language; a plain recursive value.
struct ScriptExpr {
    enum class Kind : std::uint8_t { num, str, name, variable, constant, local, mlocal, unary, binary, within, call, list, defid };
    // A binary operator, read from its text once when the expression is made. An operator text
    // that names none of these (never made by the parser) counts as rem.
    enum class Op : std::uint8_t { rem, or_, and_, eq, ne, lt, gt, le, ge, add, sub, mul, div };

    Kind kind = Kind::num;
    // binary: the operator of `s`.
    Op op = Op::rem;
    // within: IN (false) or NOTIN (true).
    bool negated = false;
    // call: the call number, from ScriptDefs::nextCallID (kept in 32 bits: unique among any 2^32
    // calls parsed one after the other).
    std::int32_t id = 0;
    // num, constant: the value; local, mlocal: the local's index; defid: the definition number.
    std::int64_t n = 0;
    // str: the text; name, variable: the name; mlocal: the object; unary, binary: the operator;
    // call: the function name.
    ScriptName s;
    // unary: {operand}; binary: {left, right}; within: {value, list}; call: arguments; list: items.
    ScriptExprs items;

    static ScriptExpr num(std::int64_t v) { return make(Kind::num, v, {}); }
    static ScriptExpr str(std::string v) { return make(Kind::str, 0, ScriptName(std::move(v))); }
    static ScriptExpr name(std::string v) { return make(Kind::name, 0, ScriptName(std::move(v))); }
    static ScriptExpr variable(std::string v) { return make(Kind::variable, 0, ScriptName(std::move(v))); }
    static ScriptExpr constant(std::int64_t v) { return make(Kind::constant, v, {}); }
    static ScriptExpr local(std::int64_t index) { return make(Kind::local, index, {}); }
    static ScriptExpr mlocal(std::string object, std::int64_t index) { return make(Kind::mlocal, index, ScriptName(std::move(object))); }
    static ScriptExpr unary(std::string op, ScriptExpr operand);
    static ScriptExpr binary(std::string op, ScriptExpr left, ScriptExpr right);
    static ScriptExpr within(bool negated, ScriptExpr value, ScriptExpr list);
    static ScriptExpr call(std::string function, std::vector<ScriptExpr> args, std::int64_t id);
    static ScriptExpr list(ScriptExprs items);
    static ScriptExpr defid(std::int64_t number) { return make(Kind::defid, number, {}); }
    // The same, with a name already made (shared with other expressions).
    static ScriptExpr named(Kind kind, ScriptName text, std::int64_t n = 0) { return make(kind, n, std::move(text)); }
    static ScriptExpr unary(ScriptName op, ScriptExpr operand, ScriptArena* arena = nullptr);
    static ScriptExpr binary(ScriptName op, ScriptExpr left, ScriptExpr right, ScriptArena* arena = nullptr);
    static ScriptExpr within(bool negated, ScriptExpr value, ScriptExpr list, ScriptArena* arena);
    static ScriptExpr call(ScriptName function, ScriptExprs args, std::int64_t id);

    bool operator==(const ScriptExpr&) const = default;

    // The operator a binary expression's text names.
    static Op opOf(std::string_view text);

private:
    static ScriptExpr make(Kind kind, std::int64_t n, ScriptName s) {
        ScriptExpr e;
        e.kind = kind;
        e.n = n;
        e.s = std::move(s);
        return e;
    }
};

inline ScriptExpr* ScriptExprs::data() { return rep_ ? items(rep_) : nullptr; }
inline const ScriptExpr* ScriptExprs::data() const { return rep_ ? items(rep_) : nullptr; }
inline ScriptExpr* ScriptExprs::end() { return data() + size(); }
inline const ScriptExpr* ScriptExprs::end() const { return data() + size(); }
inline ScriptExpr& ScriptExprs::operator[](std::size_t i) { return data()[i]; }
inline const ScriptExpr& ScriptExprs::operator[](std::size_t i) const { return data()[i]; }
inline const ScriptExpr& ScriptExprs::front() const { return data()[0]; }
inline const ScriptExpr& ScriptExprs::back() const { return data()[size() - 1]; }
inline ScriptExprs::operator std::span<const ScriptExpr>() const { return {data(), size()}; }

inline const ScriptExpr& ScriptExprs::at(std::size_t i) const {
    if (!rep_ || i >= rep_->size) [[unlikely]] outOfRange();
    return items(rep_)[i];
}

// The tuple text of an expression, as script warnings show it: ('bin', '+', ('var', 'x'), ('num', 1)).
std::string pyRepr(const ScriptExpr& expr);

// A rejected line or statement; the message is what the parser records.
class ScriptParseError : public std::runtime_error {
public:
    explicit ScriptParseError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// Thrown inside the VM when a step has made its process wait on another process; never leaves the VM.
struct Blocked {};

}  // namespace quarvane
