/*
 * Turns decoded script bytes into logical lines and then into tokens. `logicalLines` reads
 * physical lines, joins them while a double-quoted string is open, and cuts `//` comments found
 * outside strings. It also trims trailing semicolons and white space and numbers definitions with
 * a running count. `tokenise` splits one line's bytes into number, string, identifier and operator
 * tokens whose positions are offset by `base`. `pyStrip` is the shared trimming helper.
 */
#include "script/ScriptLexer.h"

#include <algorithm>
#include <cstring>

#include "script/ScriptText.h"

namespace quarvane {

// All white space gives an empty slice.
ByteView pyStrip(ByteView bytes) {
    std::size_t start = 0;
    std::size_t end = bytes.size();
    while (start < end && isScriptSpace(bytes[start])) ++start;
    while (end > start && isScriptSpace(bytes[end - 1])) --end;
    return bytes.subspan(start, end - start);
}

namespace {

ByteView stripEnd(ByteView bytes) {
    std::size_t end = bytes.size();
    while (end > 0 && isScriptSpace(bytes[end - 1])) --end;
    return bytes.first(end);
}

// Definitions on one line, string literals not counted.
std::int64_t countDefinitions(ByteView line) {
    const std::size_t n = line.size();
    std::int64_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = line[i];
        if (b == '"') {
            // A closed string is skipped whole; what follows it is read as following a quote.
            const auto close = std::find(line.begin() + static_cast<std::ptrdiff_t>(i) + 1, line.end(), std::uint8_t{'"'});
            // An unclosed quote is passed over as a single byte, and scanning continues after it.
            if (close != line.end()) i = static_cast<std::size_t>(close - line.begin());
        } else if (b == ':') {
            // A colon counts unless a digit follows it. "a:" counts, ":5" does not.
            if (!(i + 1 < n && isDigitByte(line[i + 1]))) ++count;
        } else if (b == '{') {
            // A brace counts only when its next non-space byte is a letter or underscore. "{ x"
            // counts, "{ 1" does not.
            std::size_t j = i + 1;
            while (j < n && isScriptSpace(line[j])) ++j;
            if (j < n && (isAsciiLetter(line[j]) || line[j] == '_')) ++count;
        } else if (b == '[') {
            ++count;
        }
    }
    return count;
}

}  // namespace

LogicalLines logicalLines(ByteView text) {
    LogicalLines result;
    // The newline count plus one is the most physical lines there can be.
    result.lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), std::uint8_t{'\n'})) + 1);
    Bytes current;
    std::int64_t number = 0;
    bool open = false;       // the current line holds a string that has not been closed yet
    std::size_t scanned = 0;  // bytes of `current` already scanned (the scan resumes inside the string)
    std::size_t start = 0;
    // `start <= size` also processes the text after the last newline. For "a\n" the second, empty
    // segment is read and then dropped as blank.
    for (std::int64_t k = 1; start <= text.size(); ++k) {
        const auto lf = std::find(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), std::uint8_t{'\n'});
        const std::size_t end = static_cast<std::size_t>(lf - text.begin());
        const ByteView physical = text.subspan(start, end - start);
        start = end + 1;
        // A continued string keeps its newline and keeps the number of the line it began on.
        if (open) {
            current.push_back('\n');
        } else {
            current.clear();
            scanned = 0;
            number = k;
        }
        current.insert(current.end(), physical.begin(), physical.end());
        bool inString = open;
        std::size_t cut = current.size();
        // Scanning resumes at the joined newline, with the quote state carried over.
        for (std::size_t i = scanned; i < current.size(); ++i) {
            if (current[i] == '"') {
                inString = !inString;
            } else if (!inString && current[i] == '/' && i + 1 < current.size() && current[i + 1] == '/') {
                cut = i;
                break;
            }
        }
        open = inString;
        // Text still inside an open string when the input ends yields no line.
        if (open) {
            scanned = current.size();
            continue;
        }
        ByteView line = stripEnd(ByteView(current).first(cut));
        std::size_t end2 = line.size();
        while (end2 > 0 && line[end2 - 1] == ';') --end2;
        // Only a run of semicolons at the very end is dropped. "x = 1 ; ;" becomes "x = 1 ;".
        line = stripEnd(line.first(end2));
        const ByteView stripped = pyStrip(line);
        if (stripped.empty()) continue;
        const std::int64_t count = countDefinitions(line);
        Line out;
        out.no = number;
        out.text.assign(stripped.begin(), stripped.end());
        // The first definition is numbered by the total before this line. The first defining line
        // gets 0, and a line with two definitions moves the total up by 2.
        if (count > 0) out.defid = result.defs;
        // The offset of the text within the line is the count of leading white-space bytes.
        out.col0 = static_cast<std::int64_t>(stripped.data() - line.data());
        result.defs += count;
        result.lines.push_back(std::move(out));
    }
    return result;
}

namespace {

constexpr const char* kTwoByteOps[] = {"++", "--", "+=", "-=", "*=", "/=", "==", "!=", "<=", ">=", "=<", "=>", "&&", "||"};

// Digits of a word to its value; a number too large for 64 bits reads as 0.
std::int64_t wordNumber(ByteView digits) {
    std::int64_t value = 0;
    for (std::uint8_t d : digits) {
        // Checked before multiplying, so a value past INT64_MAX returns 0 instead of overflowing.
        if (value > (INT64_MAX - (d - '0')) / 10) return 0;
        value = value * 10 + (d - '0');
    }
    return value;
}

}  // namespace

std::vector<Tok> tokenise(ByteView text, std::int64_t base) {
    std::vector<Tok> tokens;
    const std::size_t n = text.size();
    tokens.reserve(n < 64 ? n / 2 + 1 : 32);
    std::size_t k = 0;
    // Once a quote finds no partner, no quote follows it. That quote and any after it become
    // operator tokens without another search.
    std::size_t noPartnerFrom = n;  // no double quote at or after this offset has a partner
    while (true) {
        bool sp = false;
        while (k < n && isScriptSpace(text[k])) {
            ++k;
            sp = true;
        }
        if (k >= n) break;
        Tok t;
        t.sp = sp;
        t.pos = base + static_cast<std::int64_t>(k);
        const std::uint8_t b = text[k];
        // A quote as the last byte is never a string. There are no escapes: the string ends at the
        // next quote.
        if (b == '"' && k + 1 < n && k < noPartnerFrom) {
            const auto close = std::find(text.begin() + static_cast<std::ptrdiff_t>(k) + 1, text.end(), std::uint8_t{'"'});
            if (close != text.end()) {
                const std::size_t c = static_cast<std::size_t>(close - text.begin());
                t.kind = Tok::Kind::str;
                t.s = latin1String(text.subspan(k + 1, c - k - 1));
                tokens.push_back(std::move(t));
                k = c + 1;
                continue;
            }
            noPartnerFrom = k;
        }
        if (isWordByte(b)) {
            std::size_t end = k;
            while (end < n && isWordByte(text[end])) ++end;
            const ByteView word = text.subspan(k, end - k);
            // A word followed by ".~" and a digit is one identifier, such as "obj.~3".
            if (end + 2 < n && text[end] == '.' && text[end + 1] == '~' && isDigitByte(text[end + 2])) {
                t.kind = Tok::Kind::ident;
                t.s = latin1String(text.subspan(k, end + 3 - k));
                k = end + 3;
            } else if (std::all_of(word.begin(), word.end(), isDigitByte)) {
                t.kind = Tok::Kind::num;
                t.s = latin1String(word);
                t.n = wordNumber(word);
                k = end;
            } else {
                t.kind = Tok::Kind::ident;
                t.s = latin1String(word);
                k = end;
            }
        } else if (b == '~' && k + 1 < n && isDigitByte(text[k + 1])) {
            t.kind = Tok::Kind::ident;
            t.s = latin1String(text.subspan(k, 2));
            k += 2;
        } else if (b == '!' && k + 2 < n && text[k + 1] == 'I' && text[k + 2] == 'N' && !(k + 3 < n && isWordByte(text[k + 3]))) {
            t.kind = Tok::Kind::ident;
            t.s = "NOTIN";
            k += 3;
        } else {
            t.kind = Tok::Kind::op;
            std::size_t length = 1;
            if (k + 1 < n) {
                // Any listed pair gives a two-byte operator. Every other byte, including a lone
                // quote, is a one-byte operator.
                for (const char* op : kTwoByteOps)
                    if (text[k] == static_cast<std::uint8_t>(op[0]) && text[k + 1] == static_cast<std::uint8_t>(op[1])) length = 2;
            }
            t.s = latin1String(text.subspan(k, length));
            k += length;
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

}  // namespace quarvane
