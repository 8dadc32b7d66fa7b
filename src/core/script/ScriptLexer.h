#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// One logical line of decoded script text: comment, trailing semicolons and surrounding white
// space removed; physical lines joined where a string literal runs on.
struct Line {
    std::int64_t no = 0;                // 1-based number of the physical line it starts on
    Bytes text;                         // never empty
    std::optional<std::int64_t> defid;  // number of the line's first definition, counted through the file
    std::int64_t col0 = 0;              // leading white-space bytes before the text
    bool operator==(const Line&) const = default;
};

struct LogicalLines {
    std::vector<Line> lines;
    std::int64_t defs = 0;  // definitions counted in the whole file
};

// One token of a line for the expression parser.
struct Tok {
    enum class Kind { num, str, ident, op, end };
    Kind kind = Kind::end;
    std::string s;        // the text (UTF-8); for str the contents without the quotes
    std::int64_t n = 0;   // num: the value (0 when it does not fit 64 bits)
    bool sp = false;      // white space came before it
    std::int64_t pos = 0;  // base + byte offset in the text
    bool operator==(const Tok&) const = default;
};

LogicalLines logicalLines(ByteView text);
// Never produces Kind::end; callers treat the end of the list as the end of input.
std::vector<Tok> tokenise(ByteView text, std::int64_t base);
// The slice without white space at either end.
ByteView pyStrip(ByteView bytes);

}  // namespace quarvane
