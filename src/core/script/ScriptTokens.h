#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quarvane {

// The vocabulary of the tokenised script files. Byte codes and function numbers are part of the file
// format and must never change.
struct ScriptTokens {
    struct Statement {
        int byte;
        std::string_view name;
    };
    struct Function {
        int id;
        std::string_view name;
    };
    // 145 rows in ascending byte order.
    static std::span<const Statement> statements();
    // 80 rows, numbers 1 to 80 in order.
    static std::span<const Function> functions();
};

// Keyword sets of the script parser, derived from ScriptTokens plus a few literal sets.
struct ScriptSyntax {
    using Set = std::unordered_set<std::string>;
    static const Set& statements();
    static const Set& functions();
    // Key: the UTF-8 text of the one character whose code point is the token byte (0x82 gives U+0082).
    static const std::unordered_map<std::string, std::string>& tokenByte();
    static const Set& reserved();
    static const Set& comparisons();
    static const Set& assignOps();
    static const Set& namesOnly();
};

}  // namespace quarvane
