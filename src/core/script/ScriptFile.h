#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "script/ScriptCompact.h"
#include "script/ScriptDetokenizer.h"
#include "script/ScriptExpr.h"
#include "script/ScriptTable.h"

namespace quarvane {

class ScriptFile;
struct ScriptStmt;
using ScriptStmtList = std::vector<std::shared_ptr<ScriptStmt>>;

// One statement of a routine or timeline. Its identity matters: compiled code and saves point at it.
struct ScriptStmt {
    ScriptStmt(std::string op, std::vector<ScriptExpr> args, std::int64_t line, std::optional<std::int64_t> ts,
               std::optional<std::int64_t> col)
        : op(std::move(op)), args(std::move(args)), ts(ts), line(lineNumber(line)), col(col) {}
    ScriptStmt(ScriptName op, ScriptExprs args, std::int64_t line, OptInt ts, OptInt col)
        : op(std::move(op)), args(std::move(args)), ts(ts), line(lineNumber(line)), col(col) {}
    ScriptStmt(const ScriptStmt&) = default;
    ScriptStmt& operator=(const ScriptStmt&) = default;
    // Releases nested statements without recursion: ELSE IF chains may be arbitrarily long.
    ~ScriptStmt();

    // Ordered for size: a file holds one per statement.
    ScriptName op;                       // upper-case statement word, or BLOCK, LABEL, ASSIGN, EXPR
    ScriptExprs args;
    OptInt ts;                           // timeline tick
    ScriptName aop;                      // ASSIGN: the operator as written
    Boxed<ScriptStmtList> then;          // IF: then part; SWITCH, BLOCK: enclosed statements
    Boxed<ScriptStmtList> els;           // IF: else part, when an ELSE followed
    OptInt defid;                        // LABEL, CASE, DEFAULT: claimed definition number
    Boxed<ScriptExpr> initial;           // LOCALVAR with "="
    std::int32_t line;                   // logical line number (past 2^31 - 1, 2^31 - 1)
    OptInt32 idx;                        // SWITCH: number within the file
    OptInt32 col;                        // decoded column of the first token (none past 2^31 - 1)
    bool braced = false;                 // IF: the then part was a braced list

private:
    static std::int32_t lineNumber(std::int64_t line) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(line, std::numeric_limits<std::int32_t>::min(),
                                                                    std::numeric_limits<std::int32_t>::max()));
    }
};

// A routine ("{") or timeline ("[") of a script file, or a synthetic block of the VM ("native").
//
// Ownership: a file owns its blocks; a block links back to its file without owning it. Whoever
// keeps a block beyond the life of the code that parsed it holds the handle from `retain()`, which
// shares ownership of the whole file, so the block keeps its file alive and no reference cycle exists.
class ScriptBlock : public std::enable_shared_from_this<ScriptBlock> {
public:
    ScriptBlock(std::string name, std::string kind, std::int64_t line, std::optional<std::int64_t> defid)
        : name(std::move(name)), kind(std::move(kind)), line(line), defid(defid) {}
    ScriptBlock(const ScriptBlock&) = delete;
    ScriptBlock& operator=(const ScriptBlock&) = delete;

    std::string name;  // as written in the header
    std::string kind;  // "routine", "timeline" or "native"
    std::int64_t line;
    std::optional<std::int64_t> defid;
    ScriptStmtList body;
    std::vector<ScriptTable> tables;

    // The file holding the block; null for synthetic blocks. Valid while any handle of the block lives.
    ScriptFile* file() const { return file_; }
    // A handle that keeps this block (and the file it belongs to) alive. The file must be held by a
    // std::shared_ptr, and a synthetic block must itself have been made with std::make_shared.
    std::shared_ptr<ScriptBlock> retain();

private:
    friend class ScriptFile;
    ScriptFile* file_ = nullptr;
};

// One parsed script file.
//
// The statements the parser makes are kept by the file (makeStmt), like its blocks: the handles in
// its statement lists do not own them, and they live as long as the file. Whoever keeps a
// statement or a statement list beyond the code that parsed it holds the file, or a block's
// `retain()` handle. Statements made elsewhere (std::make_shared) own their lists as before.
class ScriptFile : public std::enable_shared_from_this<ScriptFile> {
public:
    struct Failure {
        std::int64_t line = 0;
        std::string text;
        std::string message;
        bool operator==(const Failure&) const = default;
    };
    struct Position {
        std::int64_t offset = 0;
        std::shared_ptr<ScriptStmt> stmt;
        ScriptBlock* block = nullptr;  // owned by this file
    };

    explicit ScriptFile(std::string name) : name_(std::move(name)) {}
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<ScriptBlock>>& blocks() const { return blocks_; }
    // Takes ownership of a block, links it to this file and returns it.
    ScriptBlock& addBlock(std::unique_ptr<ScriptBlock> block);
    // Memory for the expressions of the file's statements; lives as long as the file.
    ScriptArena& arena() { return arena_; }
    // A statement kept by this file, with a handle valid while the file lives.
    template <class... Args>
    std::shared_ptr<ScriptStmt> makeStmt(Args&&... args) {
        ScriptStmt& made = stmts_.emplace_back(std::forward<Args>(args)...);
        return std::shared_ptr<ScriptStmt>(std::shared_ptr<ScriptStmt>(), &made);
    }

    std::vector<ScriptTable> tables;
    std::map<std::int64_t, ScriptBlock*> defs;  // definition number to the block that claimed it
    std::vector<Failure> failures;
    // The block the file ends inside (no closing line before the end of the file): a sign of a
    // file cut short. None when the last block is closed or there is none.
    std::optional<std::string> endsInside;
    std::int64_t defCount = 0;
    std::int64_t defClaimed = 0;
    std::shared_ptr<const DecodedScript> source;

    // The statements of a body and of everything it encloses, in source order (pre-order).
    static ScriptStmtList walk(const ScriptStmtList& body);
    // Every statement with a column and a source line, with its byte offset in the tokenised file,
    // sorted by offset. Computed on the first call and kept.
    const std::vector<Position>& positions() const;
    // The (statement, block) pairs at or after a byte offset, in offset order.
    std::vector<std::pair<std::shared_ptr<ScriptStmt>, ScriptBlock*>> statements(std::int64_t from) const;

private:
    std::string name_;
    ScriptArena arena_;  // before the statements, whose expressions it holds
    std::deque<ScriptStmt> stmts_;
    std::vector<std::unique_ptr<ScriptBlock>> blocks_;
    mutable std::optional<std::vector<Position>> cached_;
};

}  // namespace quarvane
