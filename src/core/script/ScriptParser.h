#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "script/ExprParser.h"
#include "script/ScriptDefs.h"
#include "script/ScriptDetokenizer.h"
#include "script/ScriptFile.h"
#include "script/ScriptLexer.h"
#include "script/ScriptTable.h"

namespace quarvane {

// Reads decoded scripts into ScriptFiles: block headers open routines ("{NAME") and timelines
// ("[NAME"), every logical line inside a block is a statement, a nested list or a table line.
// Never gives up on a file: each line or statement it cannot read becomes an entry of the file's
// `failures` (line number, line text, message) and parsing goes on with the next unread line.
class ScriptParser {
public:
    // Statements nested deeper than this (braces, unbraced IF bodies, statements after THEN) fail
    // with "statements nested too deeply" instead of exhausting the stack. ELSE IF chains do not
    // nest here and may be of any length.
    static constexpr int kMaxNesting = 200;

    // Parses one script. The file is shared so that blocks can be retained (ScriptBlock::retain);
    // `defs` resolves names and numbers calls (its nextCallID advances). `script` must not be null.
    static std::shared_ptr<ScriptFile> parse(std::shared_ptr<const DecodedScript> script, ScriptDefs& defs);
    static std::shared_ptr<ScriptFile> parse(const DecodedScript& script, ScriptDefs& defs);

    // Reads a table line (one that begins with '<') and appends its ScriptTable; never fails.
    static void table(const Line& line, std::vector<ScriptTable>& tables);

private:
    struct Header {
        std::uint8_t bracket;
        ByteView name;
    };

    ScriptParser(ScriptDefs& defs, std::shared_ptr<ScriptFile> file, std::vector<Line> lines)
        : defs(defs), file(std::move(file)), lines(std::move(lines)) {}

    void parse();
    static std::optional<Header> header(ByteView text);
    void parseBlock(const Line& line, std::uint8_t bracket, ByteView name);
    std::optional<std::int64_t> claim(const Line& line);
    ScriptStmtList stmts(bool top);
    static bool startsBlock(ByteView text, bool strict);
    std::shared_ptr<ScriptStmt> stmt();
    std::shared_ptr<ScriptStmt> stmtToks(std::vector<Tok> toks, const Line& line, std::optional<std::int64_t> ts);
    ScriptStmtList body();
    std::shared_ptr<ScriptStmt> ifStmt(std::vector<Tok> toks, const Line& line, std::optional<std::int64_t> ts);
    static bool isElse(const Line& line);
    static void fixElse(std::vector<Tok>& toks);
    static ScriptParseError unexpected(const ExprParser& parser, std::string_view context);
    static bool leftover(const ExprParser& parser);

    // The parts of one IF (its condition and then part) from the IF's tokens.
    std::shared_ptr<ScriptStmt> ifHead(std::vector<Tok> toks, const Line& line, std::optional<std::int64_t> ts);
    std::shared_ptr<ScriptStmt> statementForm(std::vector<Tok> toks, const Line& line, std::optional<std::int64_t> ts);
    std::shared_ptr<ScriptStmt> assignment(std::vector<Tok> toks, const Line& line, std::optional<std::int64_t> ts);
    std::shared_ptr<ScriptStmt> keywordStatement(const std::string& kw, std::vector<Tok> toks, const Line& line,
                                                 std::optional<std::int64_t> ts);

    // A statement of the file, its word shared through `defs.names`.
    std::shared_ptr<ScriptStmt> newStmt(std::string_view op, ScriptExprs args, const Line& line, OptInt ts, OptInt col);

    ScriptDefs& defs;
    std::shared_ptr<ScriptFile> file;
    ExprShared shared_;
    std::vector<Line> lines;
    std::size_t i = 0;
    ScriptBlock* block = nullptr;
    std::int64_t nswitch = 0;
    std::int64_t claimed = 0;
    int depth_ = 0;
};

}  // namespace quarvane
