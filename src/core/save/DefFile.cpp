/*
 * Reads and writes saved DEF files and lists the default variables of the game's VARS.DEF. parse
 * tries each "{ " in turn, and the first one whose following bytes form a complete body reaching
 * exactly to the end of the file wins. Every byte before that brace is kept as the head. encode
 * writes the head back, then rebuilds the body in the same strict layout. values folds the items
 * into a map, while defaultVars reads the game's own file with a looser line scanner.
 */
#include "save/DefFile.h"

#include <optional>
#include <string_view>

#include "formats/PlainText.h"

namespace quarvane {

namespace {

// ASCII letters, digits and underscore: the bytes of a body's kind word and of a VARS.DEF variable
// name.
bool isKindByte(std::uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_';
}

// Space, TAB, LF, VT, FF and CR.
bool isBlank(std::uint8_t b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }

// Views the bytes [from, to) as text; callers keep from <= to <= size.
std::string_view textOf(ByteView bytes, std::size_t from, std::size_t to) {
    return {reinterpret_cast<const char*>(bytes.data()) + from, to - from};
}

// The body that starts at `p` (just after "{ "), when it is one.
std::optional<DefFile> body(ByteView b, std::size_t p) {
    const std::size_t n = b.size();
    // Checks the bounds before reading, so a CR as the very last byte is not a line end.
    auto crlf = [&](std::size_t at) { return at + 1 < n && b[at] == '\r' && b[at + 1] == '\n'; };
    DefFile def;
    std::size_t at = p;
    while (at < n && isKindByte(b[at])) ++at;
    // The kind must be one or more kind bytes followed directly by CR LF; "{ VARS\r\n" gives kind
    // "VARS", while "{ \r\n" or "{ VARS \r\n" fails.
    if (at == p || !crlf(at)) return std::nullopt;
    def.kind = latin1ToUtf8(b.subspan(p, at - p));
    at += 2;
    // Each item line starts with a TAB; the first line that does not leaves the loop and must be
    // the closing brace.
    while (at < n && b[at] == '\t') {
        // The name runs up to the first blank, so it may hold any non-blank byte, '=' included.
        const std::size_t nameAt = ++at;
        while (at < n && !isBlank(b[at])) ++at;
        // The name must be non-empty and followed by exactly one space, "=" and one space.
        if (at == nameAt || at + 3 > n || textOf(b, at, at + 3) != " = ") return std::nullopt;
        const std::size_t nameEnd = at;
        at += 3;
        const std::size_t valueAt = at;
        // The value is an optional minus and then digits; parseDecimal refuses an empty or lone
        // "-" and anything outside int64, so "\tX = -12\r\n" gives {"X", -12}.
        if (at < n && b[at] == '-') ++at;
        while (at < n && b[at] >= '0' && b[at] <= '9') ++at;
        const auto value = parseDecimal(textOf(b, valueAt, at), false);
        // CR LF must follow the digits directly, so "12 " or "12a" makes the whole candidate fail.
        if (!value || !crlf(at)) return std::nullopt;
        def.items.push_back({latin1ToUtf8(b.subspan(nameAt, nameEnd - nameAt)), *value});
        at += 2;
    }
    // "}\r\n" must be the last three bytes of the input; any trailing byte makes this "{ " fail,
    // and parse moves on to the next one.
    if (at + 3 != n || b[at] != '}' || !crlf(at + 1)) return std::nullopt;
    return def;
}

}  // namespace

DefFile DefFile::parse(ByteView bytes) {
    // A failing candidate does not end the search, so a "{ " inside the head bytes is simply
    // passed over.
    for (std::size_t p = 0; p + 1 < bytes.size(); ++p) {
        if (bytes[p] != '{' || bytes[p + 1] != ' ') continue;
        if (auto def = body(bytes, p + 2)) {
            // The head excludes the "{ " itself, which encode writes again.
            def->head.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(p));
            return std::move(*def);
        }
    }
    // Reached when no candidate forms a body, including for input shorter than two bytes.
    throw FormatError("not a saved .DEF file");
}

Bytes DefFile::encode() const {
    Bytes out = head;
    auto append = [&](std::string_view utf8) {
        const Bytes bytes = latin1Bytes(utf8);
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    append("{ ");
    append(kind);
    append("\r\n");
    for (const Item& item : items) {
        append("\t");
        append(item.name);
        append(" = ");
        append(std::to_string(item.value));
        append("\r\n");
    }
    append("}\r\n");
    return out;
}

std::map<std::string, std::int64_t> DefFile::values() const {
    std::map<std::string, std::int64_t> table;
    // A later repeat overwrites an earlier one: items A=1 then A=2 give A -> 2.
    for (const Item& item : items) table[item.name] = item.value;
    return table;
}

std::vector<DefFile::Item> defaultVars(const GameFolder& game) {
    const Bytes file = game.read("SCRIPT/VARS.DEF");
    // Lines end at LF, VT, FF, CR, bytes 0x1C to 0x1E and 0x85, so after this split only space and
    // TAB remain as blanks inside a line.
    auto isBreak = [](std::uint8_t b) {
        return (b >= 0x0A && b <= 0x0D) || (b >= 0x1C && b <= 0x1E) || b == 0x85;
    };
    std::vector<DefFile::Item> vars;
    const std::size_t n = file.size();
    std::size_t lineAt = 0;
    while (lineAt < n) {
        std::size_t end = lineAt;
        while (end < n && !isBreak(file[end])) ++end;
        // The line is [lineAt, end); blanks inside it are only space and TAB now.
        std::size_t at = lineAt;
        while (at < end && isBlank(file[at])) ++at;
        // A line whose first non-blank byte is not '_' is skipped without error.
        if (at < end && file[at] == '_') {
            const std::size_t nameAt = at;
            while (at < end && isKindByte(file[at])) ++at;
            // The name is the run of kind bytes starting at the underscore; "_KEY=5" stops at '='.
            std::string name(reinterpret_cast<const char*>(file.data()) + nameAt, at - nameAt);
            // Only ASCII letters are upper-cased; "_key" becomes "_KEY".
            for (char& c : name)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            std::int64_t value = 0;
            while (at < end && isBlank(file[at])) ++at;
            // The "=" is optional. Without it, or when no number parses after it, the value stays
            // 0: "_DOOR = x" gives {"_DOOR", 0} and "_key=5;" gives {"_KEY", 5}.
            if (at < end && file[at] == '=') {
                ++at;
                while (at < end && isBlank(file[at])) ++at;
                const std::size_t numberAt = at;
                if (at < end && file[at] == '-') ++at;
                while (at < end && file[at] >= '0' && file[at] <= '9') ++at;
                value = parseDecimal(textOf(file, numberAt, at), false).value_or(0);
            }
            // Repeated names are all kept, in file order.
            vars.push_back({std::move(name), value});
        }
        // A CR LF pair is one break.
        lineAt = end + (end + 1 < n && file[end] == '\r' && file[end + 1] == '\n' ? 2 : 1);
    }
    return vars;
}

}  // namespace quarvane
