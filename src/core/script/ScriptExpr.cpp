#include "script/ScriptExpr.h"

#include "script/ScriptValue.h"

namespace quarvane {

ScriptExpr ScriptExpr::unary(std::string op, ScriptExpr operand) {
    ScriptExpr e = make(Kind::unary, 0, std::move(op));
    e.items.push_back(std::move(operand));
    return e;
}

ScriptExpr ScriptExpr::binary(std::string op, ScriptExpr left, ScriptExpr right) {
    ScriptExpr e = make(Kind::binary, 0, std::move(op));
    e.op = opOf(e.s);
    e.items.push_back(std::move(left));
    e.items.push_back(std::move(right));
    return e;
}

ScriptExpr::Op ScriptExpr::opOf(std::string_view text) {
    static constexpr std::pair<std::string_view, Op> kOps[] = {
        {"OR", Op::or_}, {"AND", Op::and_}, {"==", Op::eq}, {"!=", Op::ne}, {"<", Op::lt}, {">", Op::gt},
        {"<=", Op::le},  {">=", Op::ge},    {"+", Op::add}, {"-", Op::sub}, {"*", Op::mul}, {"/", Op::div},
    };
    for (const auto& [name, op] : kOps)
        if (name == text) return op;
    return Op::rem;
}

ScriptExpr ScriptExpr::within(bool negated, ScriptExpr value, ScriptExpr list) {
    ScriptExpr e = make(Kind::within, 0, {});
    e.negated = negated;
    e.items.push_back(std::move(value));
    e.items.push_back(std::move(list));
    return e;
}

ScriptExpr ScriptExpr::call(std::string function, std::vector<ScriptExpr> args, std::int64_t id) {
    ScriptExpr e = make(Kind::call, 0, std::move(function));
    e.items = std::move(args);
    e.id = id;
    return e;
}

ScriptExpr ScriptExpr::list(std::vector<ScriptExpr> items) {
    ScriptExpr e = make(Kind::list, 0, {});
    e.items = std::move(items);
    return e;
}

namespace {

std::string quoted(const std::string& s) { return pyRepr(std::string_view(s)); }

std::string reprList(const std::vector<ScriptExpr>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += pyRepr(items[i]);
    }
    return out + "]";
}

}  // namespace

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
    return {};
}

}  // namespace quarvane
