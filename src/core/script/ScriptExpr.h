#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quarvane {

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
    // num, constant: the value; local, mlocal: the local's index; defid: the definition number.
    std::int64_t n = 0;
    // call: the call number, unique within one ScriptDefs.
    std::int64_t id = 0;
    // str: the text; name, variable: the name; mlocal: the object; unary, binary: the operator;
    // call: the function name.
    std::string s;
    // unary: {operand}; binary: {left, right}; within: {value, list}; call: arguments; list: items.
    std::vector<ScriptExpr> items;

    static ScriptExpr num(std::int64_t v) { return make(Kind::num, v, {}); }
    static ScriptExpr str(std::string v) { return make(Kind::str, 0, std::move(v)); }
    static ScriptExpr name(std::string v) { return make(Kind::name, 0, std::move(v)); }
    static ScriptExpr variable(std::string v) { return make(Kind::variable, 0, std::move(v)); }
    static ScriptExpr constant(std::int64_t v) { return make(Kind::constant, v, {}); }
    static ScriptExpr local(std::int64_t index) { return make(Kind::local, index, {}); }
    static ScriptExpr mlocal(std::string object, std::int64_t index) { return make(Kind::mlocal, index, std::move(object)); }
    static ScriptExpr unary(std::string op, ScriptExpr operand);
    static ScriptExpr binary(std::string op, ScriptExpr left, ScriptExpr right);
    static ScriptExpr within(bool negated, ScriptExpr value, ScriptExpr list);
    static ScriptExpr call(std::string function, std::vector<ScriptExpr> args, std::int64_t id);
    static ScriptExpr list(std::vector<ScriptExpr> items);
    static ScriptExpr defid(std::int64_t number) { return make(Kind::defid, number, {}); }

    bool operator==(const ScriptExpr&) const = default;

    // The operator a binary expression's text names.
    static Op opOf(std::string_view text);

private:
    static ScriptExpr make(Kind kind, std::int64_t n, std::string s) {
        ScriptExpr e;
        e.kind = kind;
        e.n = n;
        e.s = std::move(s);
        return e;
    }
};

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
