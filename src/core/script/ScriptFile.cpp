/*
 * Implements how statements are destroyed, how blocks are kept alive and how statements map to
 * byte offsets in the tokenised source. A statement's destructor moves nested then/else lists onto
 * a work list instead of recursing. `retain()` hands out handles that share ownership with the
 * owning file. `walk` flattens a body in pre-order. `positions` feeds that order through the
 * source's column table to byte offsets, sorts them and caches the result, which `statements` then
 * slices by offset.
 */
#include "script/ScriptFile.h"

#include <algorithm>

namespace quarvane {

// Each handle popped from `pending` is released at the end of its loop turn. If it was the last
// owner, its child lists are moved out first, so its own destructor runs with both lists empty.
// Handles from `makeStmt` share no control block and report a use count of 0, so their lists are
// left with the file-owned statement.
ScriptStmt::~ScriptStmt() {
    ScriptStmtList pending;
    auto take = [&pending](Boxed<ScriptStmtList>& list) {
        if (!list) return;
        for (auto& s : *list) pending.push_back(std::move(s));
        list.reset();
    };
    take(then);
    take(els);
    while (!pending.empty()) {
        std::shared_ptr<ScriptStmt> s = std::move(pending.back());
        pending.pop_back();
        // Only statements held by nobody else die here; their lists are emptied first so that their
        // own destructors find nothing to release.
        if (s.use_count() == 1) {
            take(s->then);
            take(s->els);
        }
    }
}

std::shared_ptr<ScriptBlock> ScriptBlock::retain() {
    // Aliasing constructor: the handle counts against the file's control block but points at this
    // block. `shared_from_this` here needs the file to be owned by a std::shared_ptr.
    if (file_) return std::shared_ptr<ScriptBlock>(file_->shared_from_this(), this);
    return shared_from_this();
}

ScriptBlock& ScriptFile::addBlock(std::unique_ptr<ScriptBlock> block) {
    // The link is set before the move, so the returned reference already knows its file.
    block->file_ = this;
    blocks_.push_back(std::move(block));
    return *blocks_.back();
}

ScriptStmtList ScriptFile::walk(const ScriptStmtList& body) {
    // Iterative, so that deeply nested statements cannot exhaust the stack.
    ScriptStmtList out;
    // Each entry is a list being walked and the index of its next statement.
    std::vector<std::pair<const ScriptStmtList*, std::size_t>> stack{{&body, 0}};
    while (!stack.empty()) {
        auto& [list, index] = stack.back();
        if (index == list->size()) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before anything is pushed. The pushes may reallocate `stack`,
        // which invalidates the `list` and `index` bindings.
        const std::shared_ptr<ScriptStmt>& stmt = (*list)[index++];
        out.push_back(stmt);
        // Pushed in reverse: the then-branch is walked before the else-branch.
        const ScriptStmtList* then = stmt->then && !stmt->then->empty() ? &*stmt->then : nullptr;
        if (stmt->els && !stmt->els->empty()) stack.emplace_back(&*stmt->els, 0);
        if (then) stack.emplace_back(then, 0);
    }
    return out;
}

const std::vector<ScriptFile::Position>& ScriptFile::positions() const {
    // Blocks or statements added after the first call are not reflected in the cache.
    if (cached_) return *cached_;
    std::vector<Position> result;
    // Without source text the cached result stays empty.
    if (source) {
        for (const auto& block : blocks_) {
            for (const auto& stmt : walk(block->body)) {
                if (!stmt->col) continue;
                // Lines are 1-based. A line outside the column or line-start tables is skipped.
                const std::int64_t k = stmt->line - 1;
                if (k < 0 || k >= static_cast<std::int64_t>(source->columns.size()) ||
                    k >= static_cast<std::int64_t>(source->lineStarts.size()))
                    continue;
                const auto& pairs = source->columns[static_cast<std::size_t>(k)];
                if (pairs.empty()) continue;
                const std::int64_t c = *stmt->col;
                ColumnPair chosen{c, c};
                // Column pairs relate decoded columns to raw byte columns. With no exact match,
                // the pair with the largest raw column among those whose decoded column is at or
                // before `c` is chosen. For pairs {0,0},{5,3} and c=4 this picks {5,3}, giving
                // lineStart + 5 + 1. If no pair qualifies, {c,c} gives lineStart + c.
                const auto exact = std::find_if(pairs.begin(), pairs.end(), [c](const ColumnPair& p) { return p.decoded == c; });
                if (exact != pairs.end()) {
                    chosen = *exact;
                } else {
                    bool found = false;
                    for (const auto& p : pairs) {
                        if (p.decoded > c) continue;
                        if (!found || p.raw > chosen.raw || (p.raw == chosen.raw && p.decoded > chosen.decoded)) chosen = p;
                        found = true;
                    }
                }
                const std::int64_t offset = source->lineStarts[static_cast<std::size_t>(k)] + chosen.raw + (c - chosen.decoded);
                result.push_back({offset, stmt, block.get()});
            }
        }
        // The stable sort keeps walk order for statements at the same offset.
        std::stable_sort(result.begin(), result.end(), [](const Position& a, const Position& b) { return a.offset < b.offset; });
    }
    cached_ = std::move(result);
    return *cached_;
}

std::vector<std::pair<std::shared_ptr<ScriptStmt>, ScriptBlock*>> ScriptFile::statements(std::int64_t from) const {
    const auto& all = positions();
    // The list is sorted, so everything from the first match onward is at or after `from`.
    const auto first = std::find_if(all.begin(), all.end(), [from](const Position& p) { return p.offset >= from; });
    std::vector<std::pair<std::shared_ptr<ScriptStmt>, ScriptBlock*>> out;
    for (auto it = first; it != all.end(); ++it) out.emplace_back(it->stmt, it->block);
    return out;
}

}  // namespace quarvane
