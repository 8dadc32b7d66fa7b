// The machine's own loop, process control, flag and watch statements.
#include "formats/IntMath.h"
#include "script/ScriptCode.h"
#include "script/ScriptText.h"
#include "script/ScriptVM.h"

namespace quarvane {

namespace {

// The bit a flag statement works on: bits 0 to 63 by number, none outside that range, and bit 0
// when the bit is given as a text or list.
std::int64_t flagMask(const ScriptValue& bit) {
    if (!bit.isInt()) return 1;
    const std::int64_t n = bit.asInt();
    return n >= 0 && n <= 63 ? shl(1, n) : 0;
}

}  // namespace

ScriptVM::Step ScriptVM::builtin(ScriptProcess& p, const Ins& ins, const ScriptStmt& s) {
    const auto& args = s.args;
    switch (ins.code) {
        case Ins::Code::loop: {
            if (args.empty()) return Step::next();
            if (args.size() > 1) {
                // The body runs `count` times in all; the counter is dropped when the loop completes,
                // so the loop starts afresh when it is entered again.
                const std::int64_t count = intValue(eval(p, args[1]));
                const auto at = p.loops.try_emplace(&ins, 0).first;
                const std::int64_t c = wrapAdd(at->second, 1);
                if (c >= count) {
                    p.loops.erase(at);
                    return Step::next();
                }
                at->second = c;
            }
            return jumpStep(p, ins);
        }
        case Ins::Code::localVar:
            if (!args.empty() && s.initial) assign(p, args[0], eval(p, *s.initial));
            return Step::next();
        case Ins::Code::killProcess:
        case Ins::Code::suspendProcess:
        case Ins::Code::resumeProcess: {
            if (args.empty()) return Step::next();
            const ScriptValue handle = eval(p, args[0]);
            if (!handle.isInt()) return Step::next();
            const std::shared_ptr<ScriptProcess> q = procs.get(handle.asInt());
            if (!q || q->done) return Step::next();
            if (ins.code == Ins::Code::killProcess) finish(*q);  // a process that kills itself ends after this statement
            else q->suspended = ins.code == Ins::Code::suspendProcess;
            return Step::next();
        }
        case Ins::Code::jumpOn: {
            // The world sees the statement before the watch is armed.
            const std::vector<ScriptValue> values = evalArgs(p, args);
            engine_->call(CallKind::stmt, s.op, values, p);
            jumpOn(p, values);
            return Step::next();
        }
        case Ins::Code::resetRealTime: p.timelineStart.reset(); return Step::next();
        case Ins::Code::setFlag:
        case Ins::Code::clearFlag:
        case Ins::Code::toggleFlag: {
            if (args.size() < 2) return Step::next();
            const std::int64_t v = intValue(eval(p, args[0]));
            const std::int64_t mask = flagMask(eval(p, args[1]));
            const std::int64_t result = ins.code == Ins::Code::setFlag     ? (v | mask)
                                        : ins.code == Ins::Code::clearFlag ? (v & ~mask)
                                                                           : (v ^ mask);
            assign(p, args[0], ScriptValue::ofInt(result));
            return Step::next();
        }
        default: return Step::next();  // the statements stmt runs itself never come here
    }
}

void ScriptVM::jumpOn(ScriptProcess& p, const std::vector<ScriptValue>& values) {
    // Only texts count: a variable written with its underscore passes its value, which is skipped.
    std::string variable, label;
    int texts = 0;
    for (const ScriptValue& v : values) {
        if (!v.isStr()) continue;
        if (texts == 0) variable = v.asStr();
        else if (texts == 1) label = v.asStr();
        if (++texts == 2) break;
    }
    p.jumpOn.reset();
    if (label.empty()) {
        warn("JUMPON: needs a label (error 0x29)");
        return;
    }
    if (variable.empty()) {
        warn("JUMPON: needs a variable (error 6)");
        return;
    }
    std::string key = "_" + scriptLower(variable);
    if (!globals.contains(key)) {
        warn("JUMPON " + variable + ": unknown variable (error 0x17)");
        return;
    }
    std::optional<std::int64_t> index;
    if (p.code) {
        const auto at = p.code->labels().find(scriptUpper(label));
        if (at != p.code->labels().end()) index = at->second;
    }
    if (!index) {
        warn("JUMPON " + variable + " " + label + ": unknown label (error 0x11)");
        return;
    }
    p.jumpOn = ScriptProcess::JumpOn{std::move(key), p.code, *index};
}

}  // namespace quarvane
