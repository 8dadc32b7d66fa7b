/*
 * Reads the two definition files a ScriptDefs is built from: DEFINES.DEF gives integer constants
 * and VARS.DEF gives variables with their initial values. Both split the file at LF bytes and use
 * only lines that begin with a '_' name, which is stored lower-cased; other lines are ignored. The
 * constructor reads the defines first because a variable's value may name a constant.
 */
#include "script/ScriptDefs.h"

#include <limits>
#include <vector>

#include "script/ScriptText.h"

namespace quarvane {

namespace {

// Digits to a signed 64-bit value without overflow; nothing when it does not fit. Accumulates
// toward the sign so that the most negative value is representable.
std::optional<std::int64_t> signedDigits(std::string_view digits, bool negative) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (char c : digits) {
        const int d = c - '0';
        if (negative) {
            // Example: for the digits 9223372036854775808, the last step has value
            // -922337203685477580 and d 8, and (kMin + 8) / 10 equals that value, so the result is
            // exactly the lowest int64; when positive, (kMax - 8) / 10 is 922337203685477579 and
            // the same digits give nothing. Only digit characters may be passed, and empty digits
            // give 0.
            if (value < (kMin + d) / 10) return std::nullopt;
            value = value * 10 - d;
        } else {
            if (value > (kMax - d) / 10) return std::nullopt;
            value = value * 10 + d;
        }
    }
    return value;
}

// Every LF ends a line and the text after the last one is a line too, so "a\nb\n" gives "a", "b"
// and an empty line; the views point into bytes, which must outlive them.
std::vector<ByteView> splitAtLF(ByteView bytes) {
    std::vector<ByteView> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\n') {
            lines.push_back(bytes.subspan(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

// The '_' name at the start of a line (after white space), lower-cased, and where the line goes on.
std::optional<std::pair<std::string, std::size_t>> takeName(ByteView line) {
    std::size_t i = 0;
    while (i < line.size() && isScriptSpace(line[i])) ++i;
    // A lone '_', or a '_' followed by a non-word byte, is not a name.
    if (i + 1 >= line.size() || line[i] != '_' || !isWordByte(line[i + 1])) return std::nullopt;
    std::size_t end = i + 1;
    while (end < line.size() && isWordByte(line[end])) ++end;
    // For "  _Max 5" this gives "_max" and 6, the index just past the name.
    return std::pair{scriptLower(latin1String(line.subspan(i, end - i))), end};
}

}  // namespace

std::optional<std::int64_t> pyInt(std::string_view text) {
    // Accepts only an optional '-' followed by at least one digit: a '+', a space or a lone '-'
    // gives nothing.
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    return signedDigits(digits, negative);
}

void ScriptDefs::readDefines(ByteView file) {
    for (ByteView line : splitAtLF(file)) {
        const auto name = takeName(line);
        if (!name) continue;
        std::size_t i = name->second;
        // The name must be followed directly by white space, so "_A=5" is not a define.
        if (i >= line.size() || !isScriptSpace(line[i])) continue;
        while (i < line.size() && isScriptSpace(line[i])) ++i;
        const bool negative = i < line.size() && line[i] == '-';
        if (negative) ++i;
        const std::size_t start = i;
        while (i < line.size() && isDigitByte(line[i])) ++i;
        // Whatever follows the digits is ignored, so "_A 12abc" defines 12, and a '-' without
        // digits defines nothing; a later line replaces an earlier one of the same name.
        if (i == start) continue;
        const std::string digits(line.begin() + static_cast<std::ptrdiff_t>(start), line.begin() + static_cast<std::ptrdiff_t>(i));
        if (const auto value = signedDigits(digits, negative)) {
            consts.insert_or_assign(name->first, *value);
        } else {
            consts.erase(name->first);  // too large for the game's integers: the name is dropped
        }
    }
}

void ScriptDefs::readVars(ByteView file) {
    for (ByteView line : splitAtLF(file)) {
        const auto name = takeName(line);
        if (!name) continue;
        std::size_t i = name->second;
        while (i < line.size() && isScriptSpace(line[i])) ++i;
        // Spaces around '=' are optional: "_x=3" and "_x = 3" are read alike.
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        while (i < line.size() && isScriptSpace(line[i])) ++i;
        if (i >= line.size()) continue;
        const std::size_t start = i;
        while (i < line.size() && !isScriptSpace(line[i])) ++i;
        const std::string text = latin1String(line.subspan(start, i - start));
        std::int64_t value = 0;
        // The value is an integer or a define looked up lower-cased; anything else gives 0, so
        // "_speed = _MAX" takes _max's value and "_speed = fast" takes 0.
        if (const auto n = pyInt(text)) {
            value = *n;
        } else if (const auto it = consts.find(scriptLower(text)); it != consts.end()) {
            value = it->second;
        }
        vars.insert_or_assign(name->first, value);
    }
}

ScriptDefs::ScriptDefs(const GameFolder& game) {
    // Defines must be read first, because readVars looks values up in consts.
    readDefines(game.read("SCRIPT/DEFINES.DEF"));
    readVars(game.read("SCRIPT/VARS.DEF"));
}

}  // namespace quarvane
