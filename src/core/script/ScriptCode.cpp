/*
 * Compiles a block's nested statement tree into the flat Ins list that ScriptCode holds. The
 * constructor runs gen, which walks the statement lists with an explicit stack. It emits jz and
 * jmp for IF parts, switch_ and break_ for SWITCH, and one stmt instruction for each other
 * statement it does not handle itself, while recording where labels, CASEs and DEFAULTs fall. Jump
 * targets are patched as their lists close. Only after the whole block is emitted are JUMP and
 * LOOP names resolved against the labels, since a jump may come before its label.
 */
#include "script/ScriptCode.h"

#include <stdexcept>
#include <unordered_map>

#include "script/ScriptText.h"

namespace quarvane {

namespace {

// Read by listOf when a statement has no boxed list, so an absent IF, BLOCK or SWITCH part
// compiles as an empty list.
const ScriptStmtList kNoStatements;

const ScriptStmtList& listOf(const Boxed<ScriptStmtList>& list) { return list ? *list : kNoStatements; }

// The condition or value of IF and SWITCH and the optional operand of BREAK; null when the
// statement has no arguments.
const ScriptExpr* firstArg(const ScriptStmt& s) { return s.args.empty() ? nullptr : &s.args.front(); }

// A linear scan over the 17 words the machine runs itself; any other word gives world.
Ins::Code codeOf(std::string_view op) {
    using C = Ins::Code;
    static constexpr std::pair<std::string_view, C> kCodes[] = {
        {"ASSIGN", C::assign},
        {"EXPR", C::expr},
        {"WAIT", C::wait},
        {"SUSPEND", C::suspend},
        {"SUSPENDWHILE", C::suspendWhile},
        {"RETURN", C::return_},
        {"JUMP", C::jump},
        {"LOOP", C::loop},
        {"LOCALVAR", C::localVar},
        {"KILLPROCESS", C::killProcess},
        {"SUSPENDPROCESS", C::suspendProcess},
        {"RESUMEPROCESS", C::resumeProcess},
        {"JUMPON", C::jumpOn},
        {"RESETREALTIME", C::resetRealTime},
        {"SETFLAG", C::setFlag},
        {"CLEARFLAG", C::clearFlag},
        {"TOGGLEFLAG", C::toggleFlag},
    };
    for (const auto& [name, code] : kCodes)
        if (name == op) return code;
    return C::world;
}

Ins::Assign assignOf(std::string_view aop) {
    using A = Ins::Assign;
    if (aop == "+=" || aop == "++") return A::add;
    if (aop == "-=" || aop == "--") return A::sub;
    if (aop == "*=") return A::mul;
    return aop == "=" ? A::set : A::div;  // any other operator divides
}

}  // namespace

Ins::Ins(Op op, const ScriptExpr* expr, ScriptStmt* stmt)
    : op(op), expr(expr), stmt(stmt), ts(stmt ? stmt->ts : OptInt()), line(stmt ? stmt->line : 0) {
    // Only stmt instructions get a code: a jz, switch_ or break_ keeps world and set even though
    // it carries its statement.
    if (op == Op::stmt && stmt) {
        code = codeOf(stmt->op.str());
        if (code == Code::assign) assign = assignOf(stmt->aop.str());
    }
}

ScriptCode::ScriptCode(std::shared_ptr<ScriptBlock> block) : block_(std::move(block)) {
    if (!block_) throw std::invalid_argument("ScriptCode: no block");
    // Built in a buffer kept from one compilation to the next, then copied at its exact size.
    thread_local std::vector<Ins> buffer;
    buffer.clear();
    // The swap hands the buffer's grown storage to ins_ while gen appends, and the swap back
    // returns that storage to this thread's buffer, so later compilations seldom reallocate.
    ins_.swap(buffer);
    gen(block_->body);
    // Appended last so that a process running past the block's final statement reaches end.
    append(Ins::Op::end, nullptr, nullptr);
    buffer.swap(ins_);
    ins_.assign(buffer.begin(), buffer.end());
    // A jump to a label of its own code, the commonest, is found here once.
    for (Ins& ins : ins_) {
        // This runs after gen because a JUMP may precede its label; a non-name argument, or a name
        // no label carries, leaves labelHere false and target 0.
        if (ins.code != Ins::Code::jump && ins.code != Ins::Code::loop) continue;
        if (ins.stmt->args.empty() || ins.stmt->args.front().kind != ScriptExpr::Kind::name) continue;
        // Labels are keyed upper-cased, so JUMP foo finds LABEL FOO.
        const auto found = labels_.find(scriptUpper(ins.stmt->args.front().s));
        if (found == labels_.end()) continue;
        ins.labelHere = true;
        ins.target = found->second;
    }
}

// The returned index lets IF, SWITCH and BREAK patch the new instruction's target once the
// position it jumps to is known.
std::int64_t ScriptCode::append(Ins::Op op, const ScriptExpr* expr, ScriptStmt* stmt) {
    ins_.emplace_back(op, expr, stmt);
    return static_cast<std::int64_t>(ins_.size()) - 1;
}

void ScriptCode::gen(const ScriptStmtList& body) {
    // Statement lists nest (IF parts, SWITCH and BLOCK bodies, long ELSE IF chains): walked with an
    // explicit stack of open lists, each remembering what to finish once its statements are done.
    enum class Then { nothing, ifThen, ifElse, switchBody };
    struct Open {
        const ScriptStmtList* list;
        std::size_t next = 0;
        Then then = Then::nothing;
        ScriptStmt* stmt;  // the IF or SWITCH the list belongs to
        std::int64_t j = 0;                 // the IF's jz
        std::int64_t m = 0;                 // the IF's jmp
    };
    std::vector<Open> open{{&body, 0, Then::nothing, nullptr}};
    // The switches whose bodies are still open, innermost last: CASE, DEFAULT and BREAK attach to
    // the innermost one even from an IF or BLOCK nested inside its body.
    std::vector<SwitchCtx*> switches;
    // Where each IF's else part starts, kept so that an enclosing unbraced IF can jump there too.
    std::unordered_map<const ScriptStmt*, std::int64_t> elseStart;
    auto here = [this] { return static_cast<std::int64_t>(ins_.size()); };

    while (!open.empty()) {
        // top refers into open, so it is not used after a push_back; every branch below ends in
        // continue, which fetches it again.
        Open& top = open.back();
        if (top.next < top.list->size()) {
            // next advances before any push, so when a nested list finishes, its parent resumes at
            // the following statement.
            ScriptStmt* s = (*top.list)[top.next++].get();
            const std::int64_t n = here();
            const std::string& op = s->op;
            if (op == "LABEL") {
                const bool named = !s->args.empty() && s->args.front().kind == ScriptExpr::Kind::name;
                // Labels emit no instruction, so a label names the index of the next instruction
                // emitted; try_emplace keeps the first label of a name.
                labels_.try_emplace(named ? scriptUpper(s->args.front().s) : std::string(), n);
                if (s->defid) defidx_[*s->defid] = n;
            } else if (op == "BLOCK") {
                open.push_back({&listOf(s->then), 0, Then::nothing, nullptr});
            } else if (op == "IF") {
                const std::int64_t j = append(Ins::Op::jz, firstArg(*s), s);
                open.push_back({&listOf(s->then), 0, Then::ifThen, s, j, 0});
            } else if (op == "SWITCH") {
                // switches_ owns each SwitchCtx through unique_ptr, so the raw pointers held by
                // instructions and by the switches stack stay valid as switches_ grows.
                SwitchCtx* ctx = switches_.emplace_back(std::make_unique<SwitchCtx>(s->idx.value_or(0))).get();
                const std::int64_t k = append(Ins::Op::switch_, firstArg(*s), s);
                ins_[static_cast<std::size_t>(k)].sw = ctx;
                switches.push_back(ctx);
                open.push_back({&listOf(s->then), 0, Then::switchBody, s, 0, 0});
            } else if (op == "CASE") {
                // A CASE without a value (never made by the parser) has nothing to match.
                if (!switches.empty()) {
                    // n is the index of the next instruction, where the case's statements start.
                    if (!s->args.empty()) switches.back()->cases.emplace_back(&s->args.front(), n);
                    if (s->defid) defidx_[*s->defid] = n;
                }
            } else if (op == "DEFAULT") {
                if (!switches.empty()) {
                    // A second DEFAULT in the same switch replaces the first.
                    switches.back()->defaultTarget = n;
                    if (s->defid) defidx_[*s->defid] = n;
                }
            } else if (op == "BREAK") {
                if (!switches.empty()) {
                    // The target is patched to the switch's end when its body closes; a BREAK
                    // outside any switch emits nothing.
                    const std::int64_t k = append(Ins::Op::break_, firstArg(*s), s);
                    ins_[static_cast<std::size_t>(k)].sw = switches.back();
                    switches.back()->breaks.push_back(k);
                }
            } else {
                append(Ins::Op::stmt, nullptr, s);
            }
            continue;
        }

        // Copied out before pop_back, because the ifThen case pushes the else list and the
        // reference would no longer hold.
        const Open done = std::move(top);
        open.pop_back();
        switch (done.then) {
            case Then::nothing: break;
            case Then::ifThen: {
                const ScriptStmt& s = *done.stmt;
                Ins& jz = ins_[static_cast<std::size_t>(done.j)];
                if (s.els) {
                    // Example: jz at 4, then part at 5..7, this jmp at 8 and the else part from 9;
                    // jz goes to 9, and when the else list closes the jmp goes past the else part.
                    const std::int64_t m = append(Ins::Op::jmp, nullptr, nullptr);
                    ins_[static_cast<std::size_t>(done.j)].target = m + 1;
                    elseStart[&s] = m + 1;
                    open.push_back({&*s.els, 0, Then::ifElse, done.stmt, done.j, m});
                    break;
                }
                // An unbraced IF whose only statement is an IF with an else part: a false outer
                // condition goes to that else part too.
                const ScriptStmtList& then = listOf(s.then);
                // The inner IF closed before the outer one, so its else start is already in
                // elseStart; recording it for this IF too carries the jump up a chain of unbraced
                // IFs.
                if (then.size() == 1 && then[0]->op == "IF" && !s.braced) {
                    if (const auto inner = elseStart.find(then[0].get()); inner != elseStart.end()) {
                        jz.target = inner->second;
                        elseStart[&s] = inner->second;
                        break;
                    }
                }
                // Without an else part, a false condition goes to just after the then part.
                jz.target = here();
                break;
            }
            case Then::ifElse: ins_[static_cast<std::size_t>(done.m)].target = here(); break;
            case Then::switchBody: {
                SwitchCtx& ctx = *switches.back();
                ctx.end = here();
                // A switch with no DEFAULT and no matching case continues after its body.
                if (!ctx.defaultTarget) ctx.defaultTarget = ctx.end;
                for (const std::int64_t k : ctx.breaks) ins_[static_cast<std::size_t>(k)].target = ctx.end;
                switches.pop_back();
                break;
            }
        }
    }
}

}  // namespace quarvane
