/*
 * Splits a decoded script into logical lines and walks them with the index i, which every method
 * shares and advances as it consumes lines. parse() handles the top level: block headers go to
 * parseBlock, and '<' lines become tables. stmts gathers a block's statements until a closing
 * bracket or the next header. stmt takes tick prefixes, and statementForm dispatches on the first
 * token to labels, braces, IF, SWITCH, CASE, keywords, calls or assignments, some of which read
 * further lines. A ScriptParseError raised for one statement is caught in stmts and stored as a
 * failure, and parsing goes on.
 */
#include "script/ScriptParser.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "script/ScriptText.h"
#include "script/ScriptTokens.h"
#include "script/ScriptValue.h"

namespace quarvane {

namespace {

bool isExactly(ByteView text, char c) { return text.size() == 1 && text[0] == static_cast<std::uint8_t>(c); }
bool isBracket(std::uint8_t b) { return b == '{' || b == '['; }

// A decimal digit run as a 64-bit integer, or nothing when it does not fit.
std::optional<std::int64_t> digitValue(ByteView digits) {
    std::int64_t value = 0;
    for (std::uint8_t d : digits) {
        // Rejects the digit when value * 10 + d would pass the maximum, tested without
        // overflowing. Callers pass only digit bytes.
        if (value > (std::numeric_limits<std::int64_t>::max() - (d - '0')) / 10) return std::nullopt;
        value = value * 10 + (d - '0');
    }
    return value;
}

struct TickPrefix {
    std::size_t statementStart;  // first byte of the statement text (the text's length when none)
    // In ticks at 30 per second: seconds * 30 + frames. Frames are not capped at 29, so "1:45"
    // gives 75.
    std::int64_t ts;
};

// "12:30 WAIT 5": digits, ':', digits, then white space or the end of the text.
std::optional<TickPrefix> tickPrefix(ByteView text) {
    std::size_t a = 0;
    while (a < text.size() && isDigitByte(text[a])) ++a;
    if (a == 0 || a >= text.size() || text[a] != ':') return std::nullopt;
    std::size_t b = a + 1;
    while (b < text.size() && isDigitByte(text[b])) ++b;
    if (b == a + 1 || (b < text.size() && !isScriptSpace(text[b]))) return std::nullopt;
    // A run too long for 64 bits counts as 0 in the seconds and is left out in the frames.
    const std::int64_t seconds = digitValue(text.first(a)).value_or(0);
    const std::int64_t frames = digitValue(text.subspan(a + 1, b - a - 1)).value_or(0);
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // For "12:30 WAIT 5", seconds is 12 and frames is 30, giving ts 390 and statementStart 6.
    if (seconds > (max - frames) / 30) throw ScriptParseError("tick out of range");
    std::size_t start = b;
    while (start < text.size() && isScriptSpace(text[start])) ++start;
    return TickPrefix{start, seconds * 30 + frames};
}

bool isOp(const Tok& tok, std::string_view text) { return tok.kind == Tok::Kind::op && tok.s == text; }

// Counts one level of statement nesting for as long as it lives.
class Nesting {
public:
    explicit Nesting(int& depth) : depth_(depth) {
        // The count is undone before throwing, because a constructor that throws never runs its
        // destructor.
        if (++depth_ > ScriptParser::kMaxNesting) {
            --depth_;
            throw ScriptParseError("statements nested too deeply");
        }
    }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& depth_;
};

}  // namespace

std::shared_ptr<ScriptFile> ScriptParser::parse(std::shared_ptr<const DecodedScript> script, ScriptDefs& defs) {
    if (!script) throw std::invalid_argument("ScriptParser::parse: no script");
    LogicalLines logical = logicalLines(script->text);
    ScriptParser parser(defs, std::make_shared<ScriptFile>(script->name), std::move(logical.lines));
    // The arena is set before parsing so that every expression parser built from shared_ allocates
    // into this file.
    parser.shared_.arena = &parser.file->arena();
    parser.parse();
    parser.file->source = std::move(script);
    parser.file->defCount = logical.defs;
    // defClaimed counts the defids that claim() met. defCount is the number the line splitter
    // reported.
    parser.file->defClaimed = parser.claimed;
    return std::move(parser.file);
}

std::shared_ptr<ScriptFile> ScriptParser::parse(const DecodedScript& script, ScriptDefs& defs) {
    // The script is copied into a new shared object that the file then keeps as its source.
    return parse(std::make_shared<const DecodedScript>(script), defs);
}

void ScriptParser::parse() {
    while (i < lines.size()) {
        const Line& line = lines[i];
        const auto head = header(line.text);
        // A header whose name is just a bracket ("{{", "[ [") is not a block. Such a line ends up
        // as an outside_block failure.
        if (head && !isExactly(head->name, '{') && !isExactly(head->name, '[')) {
            parseBlock(line, head->bracket, head->name);
        } else if (line.text.front() == '<') {
            ++i;
            table(line, file->tables);
        } else {
            ++i;
            // Every branch advances i, so the loop always ends.
            file->failures.push_back({line.no, latin1String(line.text), "outside_block"});
        }
    }
}

std::optional<ScriptParser::Header> ScriptParser::header(ByteView text) {
    if (text.size() < 2 || !isBracket(text[0])) return std::nullopt;
    std::size_t k = 1;
    while (k < text.size() && isScriptSpace(text[k])) ++k;
    if (k >= text.size()) return std::nullopt;
    const ByteView rest = text.subspan(k);
    // A logical line that spans several physical lines is never a header.
    if (std::find(rest.begin(), rest.end(), std::uint8_t{'\n'}) != rest.end()) return std::nullopt;
    return Header{text[0], rest};
}

void ScriptParser::parseBlock(const Line& line, std::uint8_t bracket, ByteView name) {
    const auto space = std::find_if(name.begin(), name.end(), isScriptSpace);
    // The name runs only to the first white space: "{MAIN extra" gives "MAIN".
    const ByteView blockName = name.first(static_cast<std::size_t>(space - name.begin()));
    auto made = std::make_unique<ScriptBlock>(latin1String(blockName), bracket == '[' ? "timeline" : "routine", line.no, line.defid);
    // block is set first, so the header's defid and any table lines in the body attach to this
    // block.
    block = &file->addBlock(std::move(made));
    claim(line);
    ++i;
    block->body = stmts(true);
    // Cleared so that claims made at the top level erase their defids instead of pointing at this
    // block.
    block = nullptr;
}

// Each defid seen is counted. Inside a block it maps to that block; outside one, any earlier
// mapping is removed. The defid is returned so that labels can keep it.
std::optional<std::int64_t> ScriptParser::claim(const Line& line) {
    if (line.defid) {
        ++claimed;
        if (block) {
            file->defs[*line.defid] = block;
        } else {
            file->defs.erase(*line.defid);
        }
    }
    return line.defid;
}

ScriptStmtList ScriptParser::stmts(bool top) {
    ScriptStmtList list;
    while (i < lines.size()) {
        const Line& line = lines[i];
        const ByteView t = line.text;
        const std::size_t s = i;
        // Either closer ends any list, whatever bracket opened it.
        if (isExactly(t, '}') || isExactly(t, ']')) {
            ++i;
            list.shrink_to_fit();
            return list;
        }
        // "{NAME" ends the top-level list, while "{ {" (a bracket after the spaces) stays a
        // statement line.
        if (top && startsBlock(t, false) && !startsBlock(t, true)) {  // the next block's header
            list.shrink_to_fit();
            return list;
        }
        if (t.front() == '<') {
            ++i;
            table(line, block ? block->tables : file->tables);
            continue;
        }
        try {
            list.push_back(stmt());
        } catch (const ScriptParseError& e) {
            file->failures.push_back({line.no, latin1String(t), e.message()});
            // If the failing statement read nothing, its line is skipped. If it had already read
            // further lines, they stay consumed.
            i = std::max(i, s + 1);
        }
    }
    // Running out of lines at a block's top level records that block as left unclosed. Nested
    // lists do not record it.
    if (top && block) file->endsInside = block->name;
    list.shrink_to_fit();
    return list;
}

bool ScriptParser::startsBlock(ByteView text, bool strict) {
    if (text.size() < 2 || !isBracket(text[0])) return false;
    std::size_t k = 1;
    while (k < text.size() && isScriptSpace(text[k])) ++k;
    if (k >= text.size()) return false;
    return !strict || isBracket(text[k]);
}

std::shared_ptr<ScriptStmt> ScriptParser::stmt() {
    // Lines holding only a tick prefix hand their tick to the statement that follows; read in a loop,
    // since any number of them may stand in a row. The nearest one counts.
    std::optional<std::int64_t> pending;
    while (true) {
        // This is also reached when the file ends right after tick-only lines.
        if (i >= lines.size()) throw ScriptParseError("tick without statement");
        const Line& line = lines[i++];
        const auto prefix = tickPrefix(line.text);
        if (prefix && prefix->statementStart >= line.text.size()) {
            pending = prefix->ts;
            continue;
        }
        std::shared_ptr<ScriptStmt> s;
        if (prefix) {
            const std::size_t start = prefix->statementStart;
            // The column offset keeps token positions relative to the whole line.
            s = stmtToks(tokenise(ByteView(line.text).subspan(start), static_cast<std::int64_t>(start)), line, prefix->ts);
        } else {
            s = stmtToks(tokenise(line.text, 0), line, std::nullopt);
        }
        // A statement's own tick wins, and a pending tick fills in only when the statement has
        // none.
        if (!s->ts) s->ts = pending;
        return s;
    }
}

std::shared_ptr<ScriptStmt> ScriptParser::stmtToks(std::vector<Tok> toks, const Line& line, std::optional<std::int64_t> ts) {
    // Every statement parsed through here counts one nesting level, until it returns or throws.
    const Nesting nesting(depth_);
    return statementForm(std::move(toks), line, ts);
}

std::shared_ptr<ScriptStmt> ScriptParser::statementForm(std::vector<Tok> toks, const Line& line, std::optional<std::int64_t> ts) {
    if (toks.empty()) throw ScriptParseError("empty statement");
    // col is the column of the statement's first token on its line.
    const std::int64_t col = line.col0 + toks.front().pos;
    auto make = [&](std::string_view op, ScriptExprs args) { return newStmt(op, std::move(args), line, ts, col); };
    if (isOp(toks[0], ":")) {
        if (toks.size() != 2 || toks[1].kind != Tok::Kind::ident) throw ScriptParseError("bad label");
        // ": NAME" makes a label. Its defid is claimed for the current block.
        auto label = make("LABEL", {ScriptExpr::named(ScriptExpr::Kind::name, defs.names(toks[1].s))});
        label->defid = claim(line);
        return label;
    }
    if (toks.size() == 1 && isOp(toks[0], "{")) {
        auto braced = make("BLOCK", {});
        // A lone "{" opens a BLOCK whose body runs to the next closer.
        braced->then = stmts(false);
        return braced;
    }
    // Runs before the first token is read as a keyword, so a left-over token byte counts as its
    // keyword.
    fixElse(toks);
    if (toks[0].kind != Tok::Kind::ident) throw ScriptParseError("unrecognised statement");
    const std::string kw = scriptUpper(toks[0].s);
    if (kw == "IF") return ifStmt(std::move(toks), line, ts);
    // ELSE lines that follow an IF are consumed by ifStmt, so an ELSE arriving here has no IF.
    if (kw == "ELSE") throw ScriptParseError("ELSE without IF");
    if (kw == "SWITCH") {
        ExprParser value(std::vector<Tok>(toks.begin() + 1, toks.end()), defs, true, &shared_);
        auto sw = make("SWITCH", {value.full()});
        // Switches are numbered in file order, and nswitch is never reset within one file.
        sw->idx = nswitch++;
        if (i >= lines.size() || !isExactly(lines[i].text, '{')) throw ScriptParseError("SWITCH without {");
        ++i;
        sw->then = stmts(false);
        return sw;
    }
    if (kw == "CASE" || kw == "DEFAULT") {
        // DEFAULT never calls full(), so its parser stays at token 0, where the ':' check below
        // sees the colon first.
        ExprParser p(std::vector<Tok>(toks.begin() + 1, toks.end()), defs, true, &shared_);
        ScriptExprs args;
        if (kw == "CASE") args = ScriptExprs{p.full()};
        auto label = make(kw, std::move(args));
        // The line's defid is claimed only when some ':' appears among its tokens.
        if (std::any_of(toks.begin(), toks.end(), [](const Tok& t) { return isOp(t, ":"); })) label->defid = claim(line);
        if (p.p < p.t.size() && isOp(p.t[p.p], ":")) ++p.p;
        if (p.p >= p.t.size()) return label;
        // A statement on the same line as its CASE: both go into one BLOCK.
        std::vector<Tok> rest = std::move(p.t);
        rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(p.p));
        // For "CASE 3: WAIT 5", the arguments are {3}, the ':' is skipped and "WAIT 5" becomes the
        // second statement.
        auto after = stmtToks(std::move(rest), line, std::nullopt);
        auto both = make("BLOCK", {});
        both->then = ScriptStmtList{std::move(label), std::move(after)};
        return both;
    }
    if (ScriptSyntax::statements().count(kw)) return keywordStatement(kw, std::move(toks), line, ts);
    if (ScriptSyntax::functions().count(kw)) {
        ExprParser p(std::move(toks), defs, true, &shared_);
        ScriptExpr call = p.atom();
        // The call must use up every token, apart from one trailing ")".
        if (leftover(p)) throw unexpected(p, "after call");
        return make("EXPR", ScriptExprs::moved(std::span<ScriptExpr>(&call, 1), shared_.arena));
    }
    return assignment(std::move(toks), line, ts);
}

std::shared_ptr<ScriptStmt> ScriptParser::keywordStatement(const std::string& kw, std::vector<Tok> toks, const Line& line,
                                                           std::optional<std::int64_t> ts) {
    const std::int64_t col = line.col0 + toks.front().pos;
    auto make = [&](ScriptExprs args) { return newStmt(kw, std::move(args), line, ts, col); };
    const bool calls = !ScriptSyntax::namesOnly().count(kw);
    // "JUMP #12" targets defid 12 directly instead of a name.
    if (kw == "JUMP" && toks.size() > 1 && isOp(toks[1], "#")) {
        if (toks.size() < 3 || toks[2].kind != Tok::Kind::num) throw ScriptParseError("bad JUMP #id");
        return make({ScriptExpr::defid(toks[2].n)});
    }
    // Requires a value after "=". "LOCALVAR x =" alone takes the general path below.
    if (kw == "LOCALVAR" && toks.size() > 3 && isOp(toks[2], "=")) {
        if (toks[1].kind == Tok::Kind::num) throw ScriptParseError("bad LOCALVAR");
        ExprParser p(std::vector<Tok>(toks.begin() + 1, toks.end()), defs, calls, &shared_);
        auto local = make({p.ident(toks[1].s)});
        ExprParser initial(std::vector<Tok>(toks.begin() + 3, toks.end()), defs, true, &shared_);
        local->initial = initial.full();
        return local;
    }
    // The arguments follow the keyword, which the parser starts after.
    ExprParser p(std::move(toks), defs, calls, &shared_);
    p.p = 1;
    ScriptExprs args = p.argSeq();
    // A single list argument is replaced by its items.
    if (args.size() == 1 && args[0].kind == ScriptExpr::Kind::list) args = std::move(args[0].items);
    // "SETFLAG a = v" adds v as the last argument.
    if (kw == "SETFLAG" && p.p < p.t.size() && isOp(p.t[p.p], "=")) {
        ++p.p;
        std::vector<ScriptExpr> all(std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
        all.push_back(p.full());
        args = ScriptExprs(std::move(all));
    }
    if (leftover(p)) throw unexpected(p, "in arguments");
    return make(std::move(args));
}

std::shared_ptr<ScriptStmt> ScriptParser::assignment(std::vector<Tok> tokens, const Line& line, std::optional<std::int64_t> ts) {
    {
        const std::string& text = tokens[0].s;
        // Only targets starting with "~" or "_", or containing ".~", are tried as assignments.
        // Anything else is an unknown statement.
        if (!(text.starts_with("~") || text.find(".~") != std::string::npos || text.starts_with("_")))
            throw ScriptParseError("unrecognised statement");
    }
    ExprParser p(std::move(tokens), defs, true, &shared_);
    const std::vector<Tok>& toks = p.t;
    const std::string& text = toks[0].s;
    ScriptExpr target = p.ident(text);
    p.p = 1;
    using K = ScriptExpr::Kind;
    const bool assignable = target.kind == K::name || target.kind == K::variable || target.kind == K::local || target.kind == K::mlocal;
    // The target must be a name, variable, local or mlocal, and the second token must be one of
    // the assignment operators.
    if (!assignable || toks.size() < 2 || toks[1].kind != Tok::Kind::op || !ScriptSyntax::assignOps().count(toks[1].s))
        throw ScriptParseError("unrecognised statement");
    const std::string aop = toks[1].s;
    p.p = 2;
    ExprParser* rest = &p;
    // Keeps the next line's parser alive while rest points to it, so the leftover check below
    // looks at whichever parser read the value.
    std::optional<ExprParser> nextLine;
    ScriptExpr value;
    if (aop == "++" || aop == "--") {
        // "x ++" adds 1. Tokens that follow it fail as unexpected.
        value = ScriptExpr::num(1);
    } else if (p.p < p.t.size()) {
        value = p.full();
    } else {
        // The value stands on the next line on its own.
        if (i >= lines.size()) throw ScriptParseError("missing value");
        const Line& next = lines[i++];
        rest = &nextLine.emplace(tokenise(next.text, 0), defs, true, &shared_);
        value = rest->full();
    }
    if (rest->p < rest->t.size()) throw unexpected(*rest, "after assignment");
    ScriptExpr both[] = {std::move(target), std::move(value)};
    auto s = newStmt("ASSIGN", ScriptExprs::moved(both, shared_.arena), line, ts, line.col0 + toks.front().pos);
    s->aop = defs.names(aop);
    return s;
}

std::shared_ptr<ScriptStmt> ScriptParser::ifHead(std::vector<Tok> toks, const Line& line, std::optional<std::int64_t> ts) {
    std::size_t then = 1;
    while (then < toks.size() && !(toks[then].kind == Tok::Kind::ident && isUpperWord(toks[then].s, "THEN"))) ++then;
    ExprParser c(std::vector<Tok>(toks.begin() + 1, toks.begin() + static_cast<std::ptrdiff_t>(then)), defs, true, &shared_);
    ScriptExpr cond = c.full();
    // Surplus closing parentheses after the condition are tolerated.
    for (std::size_t q = c.p; q < c.t.size(); ++q)
        if (!isOp(c.t[q], ")")) throw unexpected(c, "in condition");

    const std::int64_t col = line.col0 + toks.front().pos;
    // The statement after THEN keeps the rest of the tokens (moved, not copied: IF chains on one line
    // would otherwise copy the line once per IF).
    std::vector<Tok> rest = std::move(toks);
    // The min guards the no-THEN case, where the whole vector is erased.
    rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(then + 1, rest.size())));
    auto count = [&rest](const char* op) { return std::count_if(rest.begin(), rest.end(), [op](const Tok& t) { return isOp(t, op); }); };
    // Drops unmatched trailing ")": with rest "X ( ) )" the surplus is 1, and the last token goes.
    for (auto surplus = count(")") - count("("); surplus > 0 && !rest.empty() && isOp(rest.back(), ")"); --surplus) rest.pop_back();

    auto s = newStmt("IF", ScriptExprs::moved(std::span<ScriptExpr>(&cond, 1), shared_.arena), line, ts, col);
    if (rest.size() == 1 && isOp(rest[0], "{")) {
        s->then = stmts(false);
        s->braced = true;
    } else if (!rest.empty()) {
        s->then = ScriptStmtList{stmtToks(std::move(rest), line, std::nullopt)};
    } else if (i < lines.size() && isElse(lines[i])) {
        s->then = ScriptStmtList{};
    } else {
        // braced records whether the body on the following lines starts with "{".
        s->braced = i < lines.size() && isExactly(lines[i].text, '{');
        s->then = body();
    }
    return s;
}

std::shared_ptr<ScriptStmt> ScriptParser::ifStmt(std::vector<Tok> toks, const Line& line, std::optional<std::int64_t> ts) {
    // An ELSE line whose statement is another IF makes that IF the else part, which may take the next
    // ELSE line in turn. Such chains are followed in a loop rather than by recursion, so that they may
    // be of any length; everything else about each IF is as for the first.
    std::shared_ptr<ScriptStmt> first = ifHead(std::move(toks), line, ts);
    ScriptStmt* current = first.get();
    while (i < lines.size() && isElse(lines[i])) {
        const Line& elseLine = lines[i++];
        std::vector<Tok> rest = tokenise(elseLine.text, 0);
        // isElse has matched ELSE as a whole word, so the first token is the ELSE itself.
        rest.erase(rest.begin());
        fixElse(rest);
        if (rest.empty()) {
            // A bare ELSE takes its body from the following lines and ends the chain.
            current->els = body();
            break;
        }
        const bool chained = rest[0].kind == Tok::Kind::ident && isUpperWord(rest[0].s, "IF");
        if (!chained) {
            current->els = ScriptStmtList{stmtToks(std::move(rest), elseLine, std::nullopt)};
            break;
        }
        auto next = ifHead(std::move(rest), elseLine, std::nullopt);
        current->els = ScriptStmtList{next};
        current = next.get();
    }
    return first;
}

ScriptStmtList ScriptParser::body() {
    if (i < lines.size() && isExactly(lines[i].text, '{')) {
        ++i;
        return stmts(false);
    }
    if (i < lines.size() && !isExactly(lines[i].text, '}') && !isExactly(lines[i].text, ']')) return ScriptStmtList{stmt()};
    // Also thrown at the end of the lines, or when the next line is a closer.
    throw ScriptParseError("missing body");
}

bool ScriptParser::isElse(const Line& line) {
    const ByteView t = line.text;
    if (t.size() < 4) return false;
    for (std::size_t k = 0; k < 4; ++k)
        if ((t[k] >= 'a' && t[k] <= 'z' ? t[k] - 0x20 : t[k]) != "ELSE"[k]) return false;
    return t.size() == 4 || !isWordByte(t[4]);
}

void ScriptParser::fixElse(std::vector<Tok>& toks) {
    // A keyword whose token byte the detokenizer left in place (it only decodes one at the start of
    // a statement or after THEN, not after ELSE) is read as that keyword.
    if (toks.size() < 2) return;
    Tok& first = toks[0];
    if (first.s.size() > 2) return;  // a token byte is one Latin-1 character, at most two bytes of UTF-8
    if (first.kind != Tok::Kind::ident && first.kind != Tok::Kind::op) return;
    const auto& tokenByte = ScriptSyntax::tokenByte();
    const auto it = tokenByte.find(first.s);
    if (it == tokenByte.end()) return;
    // Control bytes below 0x20 are read as token bytes even when lexed as operators. Among
    // printable operators, only "!" is.
    const bool control = !first.s.empty() && static_cast<std::uint8_t>(first.s[0]) < 0x20;
    if (first.kind != Tok::Kind::ident && first.s != "!" && !control) return;
    first.kind = Tok::Kind::ident;
    first.s = it->second;
    first.n = 0;
}

std::shared_ptr<ScriptStmt> ScriptParser::newStmt(std::string_view op, ScriptExprs args, const Line& line, OptInt ts, OptInt col) {
    return file->makeStmt(defs.names(op), std::move(args), line.no, ts, col);
}

ScriptParseError ScriptParser::unexpected(const ExprParser& parser, std::string_view context) {
    // Past the last token, the message reads "unexpected '' …".
    std::string token = "''";
    if (parser.p < parser.t.size()) {
        const Tok& t = parser.t[parser.p];
        token = t.kind == Tok::Kind::num ? std::to_string(t.n) : pyRepr(std::string_view(t.s));
    }
    return ScriptParseError("unexpected " + token + " " + std::string(context));
}

bool ScriptParser::leftover(const ExprParser& parser) {
    const std::size_t n = parser.t.size();
    if (parser.p >= n) return false;
    // Exactly one trailing ")" is tolerated as not left over.
    return !(parser.p + 1 == n && isOp(parser.t.back(), ")"));
}

}  // namespace quarvane
