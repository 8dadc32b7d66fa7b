// Expression evaluation, assignment and the object records of the script machine.
#include "formats/IntMath.h"
#include "script/ScriptCode.h"
#include "script/ScriptText.h"
#include "script/ScriptVM.h"

namespace quarvane {

namespace {

using K = ScriptExpr::Kind;

// Builds the record an object gets when it has none yet: kLocals slots, each the integer 0.
std::vector<ScriptValue> zeroRecord() { return std::vector<ScriptValue>(ScriptProcess::kLocals, ScriptValue::ofInt(0)); }

// The sign test comes first so that a negative index such as -1 is rejected before the cast would
// turn it into a huge unsigned value.
bool inRecord(const std::vector<ScriptValue>& record, std::int64_t index) {
    return index >= 0 && static_cast<std::uint64_t>(index) < record.size();
}

ScriptValue flag(bool b) { return ScriptValue::ofInt(b ? 1 : 0); }

}  // namespace

namespace {

// Expressions whose value is always an integer.
bool yieldsInt(const ScriptExpr& e) {
    // Lets logicOf compare both sides as plain integers without building values; variables, calls
    // and lists are left out because they may hold a text or a list.
    return e.kind == K::num || e.kind == K::constant || e.kind == K::unary || e.kind == K::binary || e.kind == K::within;
}

bool isLogic(ScriptExpr::Op op) {
    using Op = ScriptExpr::Op;
    // These four operators give a truth value through logicOf; every other binary operator goes
    // through arithmeticOf.
    return op == Op::or_ || op == Op::and_ || op == Op::eq || op == Op::ne;
}

}  // namespace

// Each expression level that can hold a call is counted once, by whichever of eval, evalInt and
// evalTruth takes it (numbers and locals hold none, so counting them would change nothing);
// evalInt and evalTruth answer what intValue(eval) and truth(eval) would without making values.

ScriptValue ScriptVM::eval(ScriptProcess& p, const ScriptExpr& e) {
    // The commonest cases are kept here, in a function with a small frame; the rest go out of line.
    switch (e.kind) {
        case K::num:
        case K::constant: return ScriptValue::ofInt(e.n);
        // A local index outside 0 to kLocals-1 reads as 0 instead of indexing past the array.
        case K::local:
            return e.n >= 0 && e.n < static_cast<std::int64_t>(ScriptProcess::kLocals) ? p.locals[static_cast<std::size_t>(e.n)]
                                                                                     : ScriptValue::ofInt(0);
        default: break;
    }
    // Numbers, constants and locals have already returned above, so only levels that might hold a
    // call raise evalDepth_, which mayNest checks against kMaxEvalDepth.
    const Nesting open(evalDepth_);  // counted for CALL, whose nested runs stack up expressions
    if (e.kind == K::binary) return ScriptValue::ofInt(isLogic(e.op) ? (logicOf(p, e) ? 1 : 0) : arithmeticOf(p, e));
    return evalOther(p, e);
}

// Gives what intValue(eval) would give, but numbers, locals and binary expressions never build a
// ScriptValue; other kinds fall back on eval, which counts their level itself.
std::int64_t ScriptVM::evalInt(ScriptProcess& p, const ScriptExpr& e) {
    switch (e.kind) {
        case K::num:
        case K::constant: return e.n;
        case K::local:
            return e.n >= 0 && e.n < static_cast<std::int64_t>(ScriptProcess::kLocals)
                       ? intValue(p.locals[static_cast<std::size_t>(e.n)])
                       : 0;
        case K::binary: {
            // A binary expression does not pass through eval here, so this level is counted in its
            // place.
            const Nesting open(evalDepth_);
            return isLogic(e.op) ? (logicOf(p, e) ? 1 : 0) : arithmeticOf(p, e);
        }
        default: return intValue(eval(p, e));
    }
}

// Locals are not special-cased here; they go through eval and then truth.
bool ScriptVM::evalTruth(ScriptProcess& p, const ScriptExpr& e) {
    switch (e.kind) {
        case K::num:
        case K::constant: return e.n != 0;
        case K::binary: {
            const Nesting open(evalDepth_);
            return isLogic(e.op) ? logicOf(p, e) : arithmeticOf(p, e) != 0;
        }
        default: return truth(eval(p, e));
    }
}

// Both operands are evaluated, left before right, before the operator is looked at; comparisons
// return their bool as 1 or 0, so 3 < 5 gives 1.
std::int64_t ScriptVM::arithmeticOf(ScriptProcess& p, const ScriptExpr& e) {
    using Op = ScriptExpr::Op;
    const std::int64_t x = evalInt(p, e.items.at(0));
    const std::int64_t y = evalInt(p, e.items.at(1));
    switch (e.op) {
        case Op::lt: return x < y;
        case Op::gt: return x > y;
        case Op::le: return x <= y;
        case Op::ge: return x >= y;
        case Op::add: return wrapAdd(x, y);
        case Op::sub: return wrapSub(x, y);
        case Op::mul: return wrapMul(x, y);
        case Op::div: return truncDiv(x, y);
        // Every operator not listed above, remainder included, ends here.
        default: return truncRem(x, y);
    }
}

bool ScriptVM::logicOf(ScriptProcess& p, const ScriptExpr& e) {
    using Op = ScriptExpr::Op;
    const ScriptExpr& left = e.items.at(0);
    const ScriptExpr& right = e.items.at(1);
    // Short-circuits: when the left side decides, the right side, and any call inside it, is never
    // evaluated.
    if (e.op == Op::or_) return evalTruth(p, left) || evalTruth(p, right);
    if (e.op == Op::and_) return evalTruth(p, left) && evalTruth(p, right);
    bool same;
    // Only when both sides are integer kinds is the cheap path taken; otherwise full values are
    // compared, so texts and lists compare by value equality.
    if (yieldsInt(left) && yieldsInt(right)) {
        const std::int64_t x = evalInt(p, left);
        same = x == evalInt(p, right);
    } else {
        const ScriptValue a = eval(p, left);
        same = a == eval(p, right);
    }
    // For ne the answer is the opposite of same: sides 2 and 3 give same false, so ne gives 1.
    return same == (e.op == Op::eq);
}

ScriptValue ScriptVM::evalOther(ScriptProcess& p, const ScriptExpr& e) {
    switch (e.kind) {
        case K::str:
        case K::name: return ScriptValue::ofStr(e.s);
        case K::variable: {
            // An unknown global reads as 0 and is not added to globals.
            const auto found = globals.find(e.s);
            return found != globals.end() ? found->second : ScriptValue::ofInt(0);
        }
        case K::mlocal: {
            const std::string key = objectName(p, e.s);
            auto found = objects.find(key);
            // Unlike objectRecord, reading a field of an unknown object stores a zero record for
            // it.
            if (found == objects.end()) found = objects.emplace(key, zeroRecord()).first;
            return inRecord(found->second, e.n) ? found->second[static_cast<std::size_t>(e.n)] : ScriptValue::ofInt(0);
        }
        case K::unary: return ScriptValue::ofInt(wrapNeg(intValue(eval(p, e.items.at(0)))));
        case K::within: {
            const ScriptValue value = eval(p, e.items.at(0));
            const ScriptValue listed = eval(p, e.items.at(1));
            const ScriptValue::List single{listed};
            const ScriptValue::List& list = listed.isList() ? listed.asList() : single;
            bool found = false;
            // A list of exactly two integers is taken as an inclusive range, not as members: 5
            // within [3, 7] is 1 though 5 is not in the list.
            if (list.size() == 2 && list[0].isInt() && list[1].isInt()) {
                const std::int64_t v = intValue(value);
                found = list[0].asInt() <= v && v <= list[1].asInt();
            } else {
                for (const ScriptValue& item : list)
                    if (item == value) {
                        found = true;
                        break;
                    }
            }
            // Comparing with negated flips the answer for the negated form.
            return flag(found != e.negated);
        }
        // The expression id goes with the call so startBlock can find a callee it started earlier
        // for this same call site in p.pending.
        case K::call: return call(p, e.s, e.items, e.id);
        case K::list: {
            ScriptValue list = ScriptValue::ofList(evalArgs(p, e.items));
            // An oversized list is replaced by 0 with a warning rather than kept.
            if (list.depth() <= kMaxListDepth && list.count() <= kMaxListCount) return list;
            warn(where(p) + ": list nested deeper than " + std::to_string(kMaxListDepth) + " levels or holding more than " +
                 std::to_string(kMaxListCount) + " values; 0 used");
            return ScriptValue::ofInt(0);
        }
        case K::defid: return ScriptValue::ofInt(0);  // a label reference has no value
        // Reached only when evalOther is called directly; these kinds are handed back to eval.
        case K::num:
        case K::constant:
        case K::local:
        case K::binary: return eval(p, e);
    }
    return ScriptValue::ofInt(0);
}

std::string ScriptVM::where(const ScriptProcess& p) const {
    // The line is 0 when the process has no code or its pc lies outside the instructions.
    const bool inCode = p.code && p.pc >= 0 && static_cast<std::uint64_t>(p.pc) < p.code->ins().size();
    return p.block->name + ":" + std::to_string(inCode ? p.code->ins()[static_cast<std::size_t>(p.pc)].line : 0);
}

std::vector<ScriptValue> ScriptVM::evalArgs(ScriptProcess& p, std::span<const ScriptExpr> args) {
    std::vector<ScriptValue> values;
    values.reserve(args.size());
    // Arguments are evaluated in order, left to right, so side effects of calls happen in that
    // order.
    for (const ScriptExpr& arg : args) values.push_back(eval(p, arg));
    return values;
}

void ScriptVM::assign(ScriptProcess& p, const ScriptExpr& target, const ScriptValue& value) {
    switch (target.kind) {
        case K::name:
        // A bare name and a variable both write a global.
        case K::variable: setGlobal(target.s, value); return;
        case K::mlocal: {
            const std::string key = objectName(p, target.s);
            // The record is copied, changed and stored back through godGuarded; an index outside
            // the record changes nothing and creates no record.
            std::vector<ScriptValue> record = objectRecord(key);
            if (!inRecord(record, target.n)) return;  // records hold ten values; other indices have no place
            record[static_cast<std::size_t>(target.n)] = value;
            objects[key] = godGuarded(key, std::move(record));
            return;
        }
        case K::local:
            // Out-of-range locals are ignored without a warning.
            if (target.n >= 0 && target.n < static_cast<std::int64_t>(ScriptProcess::kLocals))
                p.locals[static_cast<std::size_t>(target.n)] = value;
            return;
        default: warn(p.block->name + ": cannot assign to " + pyRepr(target)); return;
    }
}

void ScriptVM::setGlobal(const std::string& name, const ScriptValue& value) {
    const std::string key = scriptLower(name);
    // A new global starts as 0, so assigning 0 to an unknown name creates it but records no
    // change.
    auto [at, added] = globals.try_emplace(key, ScriptValue::ofInt(0));
    ScriptValue old = at->second;
    at->second = value;
    // Only real changes are logged, with the tick, lower-cased key, old and new value.
    if (!(old == value)) changes.push_back(Change{tick, key, std::move(old), value});
    (void)added;
}

std::string ScriptVM::objectName(const ScriptProcess& p, const std::string& name) {
    std::string resolved = name;
    // CURFIG and CURITEM stand for the process's current figure or item when one is set and not
    // empty; otherwise the literal name is passed on to the engine for its key.
    if (name == "CURFIG" && p.curFig && !p.curFig->empty()) resolved = *p.curFig;
    else if (name == "CURITEM" && p.curItem && !p.curItem->empty()) resolved = *p.curItem;
    return engine_->objectKey(resolved);
}

// Returns a copy and never inserts, so looking up an unknown key leaves objects unchanged.
std::vector<ScriptValue> ScriptVM::objectRecord(const std::string& key) const {
    const auto found = objects.find(key);
    return found != objects.end() ? found->second : zeroRecord();
}

void ScriptVM::addToObject(const std::string& key, std::int64_t index, std::int64_t delta) {
    std::vector<ScriptValue> record = objectRecord(key);
    if (!inRecord(record, index)) return;
    ScriptValue& slot = record[static_cast<std::size_t>(index)];
    // The slot is read as an integer and the delta added: slot 3 with delta -1 becomes 2.
    slot = ScriptValue::ofInt(wrapAdd(intValue(slot), delta));
    objects[key] = godGuarded(key, std::move(record));
}

void ScriptVM::renameObject(const std::string& from, const std::string& to) {
    const auto found = objects.find(from);
    // With nothing under from, any record under to is removed, so to reads as zeros afterwards.
    if (found == objects.end()) {
        objects.erase(to);
        return;
    }
    std::vector<ScriptValue> record = std::move(found->second);
    objects.erase(found);
    // An existing record under to is overwritten.
    objects[to] = std::move(record);
}

// For the object named by godKey, slot 0 may only rise: stored 100 and new 40 keeps 100, new 150
// is taken; it applies only when both values are integers.
std::vector<ScriptValue> ScriptVM::godGuarded(const std::string& key, std::vector<ScriptValue> record) const {
    if (!godKey || *godKey != key || record.empty() || !record[0].isInt()) return record;
    const auto found = objects.find(key);
    if (found == objects.end() || found->second.empty() || !found->second[0].isInt()) return record;
    if (record[0].asInt() < found->second[0].asInt()) record[0] = found->second[0];
    return record;
}

}  // namespace quarvane
