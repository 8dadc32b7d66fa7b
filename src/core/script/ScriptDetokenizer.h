#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "script/ScriptSymbols.h"

namespace quarvane {

// A raw byte column of a tokenised line and the decoded column where the same element begins.
struct ColumnPair {
    std::int64_t raw = 0;
    std::int64_t decoded = 0;
    bool operator==(const ColumnPair&) const = default;
};

// The column pairs of every line of a script, kept in one flat array: each pair is stored as the
// differences from the pair before it on its line, in a few bytes, each line after its length.
// Where every 16th line begins is kept; a line's pairs are decoded when asked for.
class ColumnTable {
public:
    ColumnTable() = default;
    ColumnTable(std::initializer_list<std::vector<ColumnPair>> rows);

    // The number of lines.
    std::size_t size() const { return lines_; }
    bool empty() const { return lines_ == 0; }
    // The pairs of a line; at throws std::out_of_range for a line it does not hold.
    std::vector<ColumnPair> operator[](std::size_t line) const;
    std::vector<ColumnPair> at(std::size_t line) const;
    void push_back(const std::vector<ColumnPair>& row);
    // Gives back the room kept for more lines.
    void shrinkToFit();

private:
    static constexpr std::size_t kStride = 16;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> starts_;  // where lines 0, 16, 32 ... begin in bytes_
    std::size_t lines_ = 0;
};

// One script file turned back into text. Immutable once built.
struct DecodedScript {
    std::string name;                               // the file's base name and ".scr"
    Bytes text;                                     // decoded lines (Latin-1) joined with LF
    std::vector<std::int64_t> lineStarts;           // byte offset of each raw line in the file
    ColumnTable columns;                            // per line, in scan order
    std::vector<std::string> unresolved;            // e.g. "^ GAME.scr:12 5e81c3"
};

// Turns tokenised script bytes back into script text. Never fails: whatever it cannot decode is
// copied through raw and listed in `unresolved`.
class ScriptDetokenizer {
public:
    explicit ScriptDetokenizer(ScriptSymbols symbols) : symbols_(std::move(symbols)) {}

    const ScriptSymbols& symbols() const { return symbols_; }
    DecodedScript decode(ByteView bytes, const std::string& name) const;

    // The index carried by two high bytes: seven bits from the first, six from the second (0-8191).
    static int index(std::uint8_t b1, std::uint8_t b2) { return ((b1 & 0x7F) << 6) | (b2 & 0x3F); }
    // The labels that '#' references count through: block heads, timeline heads and labels in file order.
    static std::vector<Bytes> labelList(ByteView bytes);

private:
    ScriptSymbols symbols_;
};

}  // namespace quarvane
