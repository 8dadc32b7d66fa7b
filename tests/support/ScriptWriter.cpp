/*
 * Turns plain script text into the tokenised form and writes the DEF files whose names the tokens
 * index. Encoder works line by line: it copies a leading label prefix, turns a statement keyword
 * into one byte, and passes the rest to body(). body() copies strings and comments and turns owner
 * members, variables, defines, sounds, functions and ~ markers into a marker byte with a two-byte
 * index. Label references get placeholder indices during encoding and are patched once the whole
 * output exists, because a label's index is its position in the finished file's label list.
 */
#include "support/ScriptWriter.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "script/ScriptDetokenizer.h"
#include "script/ScriptTokens.h"

namespace quarvane::testing {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifier(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Returns -1 when absent, otherwise the first match, so a repeated name keeps its first index.
int find(const std::vector<std::string>& list, std::string_view name) {
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

std::optional<int> statementByte(std::string_view word) {
    for (const auto& row : ScriptTokens::statements())
        if (row.name == word) return row.byte;
    return std::nullopt;
}

std::optional<int> functionNumber(std::string_view word) {
    for (const auto& row : ScriptTokens::functions())
        if (row.name == word) return row.id;
    return std::nullopt;
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void append(Bytes& out, std::string_view more) { out.insert(out.end(), more.begin(), more.end()); }

struct LabelReference {
    std::size_t at;
    std::string name;
};

class Encoder {
public:
    // The encoder keeps a reference to the names, so they must outlive it; encode() moves the
    // output out, so each encoder serves one text.
    Encoder(const ScriptNames& names) : names_(names) {}

    Bytes encode(std::string_view text) {
        std::size_t start = 0;
        while (true) {
            const std::size_t lf = text.find('\n', start);
            // CR LF goes only between lines, so a text ending in LF yields an empty last line
            // after a final CR LF.
            line(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
            if (lf == std::string_view::npos) break;
            append(out_, "\r\n");
            start = lf + 1;
        }
        // Labels are read from the finished output, so references before and after their label
        // both resolve; each reference's two placeholder bytes at ref.at are overwritten with its
        // label's position.
        const std::vector<Bytes> labels = ScriptDetokenizer::labelList(out_);
        for (const auto& ref : refs_) {
            const auto it = std::find(labels.begin(), labels.end(), Bytes(ref.name.begin(), ref.name.end()));
            if (it == labels.end()) throw std::invalid_argument("no label " + ref.name);
            const Bytes index = indexBytes(static_cast<int>(it - labels.begin()));
            std::copy(index.begin(), index.end(), out_.begin() + static_cast<std::ptrdiff_t>(ref.at));
        }
        return std::move(out_);
    }

private:
    void line(std::string_view s) {
        line_ = s;
        std::size_t i = 0;
        while (i < s.size() && isBlank(s[i])) out_.push_back(static_cast<std::uint8_t>(s[i++]));
        std::size_t j = i;
        while (j < s.size() && isDigit(s[j])) ++j;
        // A prefix such as "12:3 " (digits, a colon, digits, then blanks) is copied verbatim with
        // its blanks; without a blank after the second number it is not taken as a prefix, and
        // statement() starts at the first digit.
        if (j > i && j < s.size() && s[j] == ':') {
            std::size_t k = j + 1;
            while (k < s.size() && isDigit(s[k])) ++k;
            if (k > j + 1 && k < s.size() && isBlank(s[k])) {
                while (k < s.size() && isBlank(s[k])) ++k;
                append(out_, s.substr(i, k - i));
                i = k;
            }
        }
        i = statement(i);
        body(i);
    }

    std::size_t statement(std::size_t p) {
        const std::string_view s = line_;
        std::size_t end = p;
        while (end < s.size() && isIdentifier(s[end])) ++end;
        // A keyword counts only when a space or the line's end follows it, so a keyword directly
        // followed by '(' stays text.
        const bool spaced = end == s.size() || s[end] == ' ';
        const auto byte = statementByte(s.substr(p, end - p));
        if (byte && spaced) {
            out_.push_back(static_cast<std::uint8_t>(*byte));
            if (end == s.size()) return end;
            // The spaces after the keyword collapse to one.
            out_.push_back(' ');
            std::size_t q = end;
            while (q < s.size() && s[q] == ' ') ++q;
            if (*byte == 0x58) {  // BREAK keeps its count as two index bytes
                std::size_t d = q;
                while (d < s.size() && isDigit(s[d])) ++d;
                // Only a count of one to four digits is encoded; none or a longer run is left to
                // body() as text.
                if (d > q && d - q < 5) {
                    append(out_, indexBytes(std::stoi(std::string(s.substr(q, d - q)))));
                    return d;
                }
            }
            return q;
        }
        // When no keyword was taken and a single character stands alone, it would decode as the
        // statement with that byte value, so such a line is refused.
        if (p < s.size() && (p + 1 == s.size() || s[p + 1] == ' ')) {
            for (const auto& row : ScriptTokens::statements())
                if (row.byte == static_cast<std::uint8_t>(s[p]))
                    throw std::invalid_argument("a tokenised file cannot hold this line, it reads as " +
                                                std::string(row.name) + ": " + std::string(s));
        }
        return p;
    }

    void body(std::size_t i) {
        const std::string_view s = line_;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '"') {
                // Quoted text is copied up to and including the closing quote, or to the line's
                // end if there is none, so names inside strings are not tokenised.
                const std::size_t close = s.find('"', i + 1);
                const std::size_t end = close == std::string_view::npos ? s.size() : close + 1;
                append(out_, s.substr(i, end - i));
                i = end;
            } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
                append(out_, s.substr(i));
                i = s.size();
            } else if (c == '~' && i + 1 < s.size() && isDigit(s[i + 1])) {
                // For example, ~1 becomes '~', 0x80, 0x81.
                append(out_, markerBytes('~', s[i + 1] - '0'));
                i += 2;
            } else if (c == '#' && i + 1 < s.size() && isIdentifier(s[i + 1])) {
                std::size_t end = i + 1;
                while (end < s.size() && isIdentifier(s[end])) ++end;
                out_.push_back('#');
                // ref.at points just past the '#', at the two placeholder bytes.
                refs_.push_back({out_.size(), std::string(s.substr(i + 1, end - i - 1))});
                append(out_, indexBytes(0));
                i = end;
            } else if (isIdentifier(c)) {
                i = word(i);
            } else {
                out_.push_back(static_cast<std::uint8_t>(c));
                ++i;
                // Here i is already past the space, so i - 5 to i - 2 are the four characters
                // before it; a statement after THEN is then tokenised like one at the line start.
                if (c == ' ' && i >= 5 && s.substr(i - 5, 4) == "THEN") {
                    while (i < s.size() && s[i] == ' ') out_.push_back(static_cast<std::uint8_t>(s[i++]));
                    i = statement(i);
                }
            }
        }
    }

    std::size_t word(std::size_t i) {
        const std::string_view s = line_;
        std::size_t end = i;
        while (end < s.size() && isIdentifier(s[end])) ++end;
        const std::string_view w = s.substr(i, end - i);
        static constexpr std::string_view kOwners[] = {"CURITEM", "CURFIG", "PLAYER", "ENEMY"};
        for (int owner = 1; owner <= 4; ++owner) {
            // For example, CURFIG.~1 becomes '.', then owner 2 and local 1 as index bytes: 0x80
            // 0x82 0x80 0x81.
            if (w == kOwners[owner - 1] && end + 2 < s.size() && s[end] == '.' && s[end + 1] == '~' && isDigit(s[end + 2])) {
                append(out_, memberBytes(owner, s[end + 2] - '0'));
                return end + 3;
            }
        }
        // The lookup goes through variables, defines, sounds, then functions; a name in several
        // tables takes the first match, and an unknown word is copied.
        if (const int n = find(names_.variables, w); n >= 0) {
            append(out_, markerBytes('^', n));
        } else if (const int d = find(names_.defines, w); d >= 0) {
            append(out_, markerBytes('$', d));
        } else if (const int k = find(names_.sounds, w); k >= 0) {
            append(out_, markerBytes('`', k));
        } else if (const auto f = functionNumber(w)) {
            append(out_, markerBytes('@', *f));
        } else {
            append(out_, w);
        }
        return end;
    }

    const ScriptNames& names_;
    std::string_view line_;
    Bytes out_;
    std::vector<LabelReference> refs_;
};

Bytes defLines(const std::vector<std::string>& lines) {
    Bytes out;
    for (const auto& line : lines) {
        append(out, line);
        append(out, "\r\n");
    }
    return out;
}

}  // namespace

Bytes indexBytes(int n) {
    // Gives a 13-bit index in two bytes, each with its high bit set: the top seven bits, then the
    // low six. For example, 100 gives 0x81 0xA4.
    if (n < 0 || n > 8191) throw std::invalid_argument("index out of range");
    return {static_cast<std::uint8_t>(0x80 | (n >> 6)), static_cast<std::uint8_t>(0x80 | (n & 0x3F))};
}

Bytes markerBytes(char marker, int n) {
    Bytes out{static_cast<std::uint8_t>(marker)};
    append(out, indexBytes(n));
    return out;
}

Bytes memberBytes(int owner, int local) {
    Bytes out{'.'};
    append(out, indexBytes(owner));
    append(out, indexBytes(local));
    return out;
}

Bytes encodeScript(std::string_view text, const ScriptNames& names) { return Encoder(names).encode(text); }

ScriptNames ScriptDefFiles::names() const {
    ScriptNames n;
    for (const auto& [name, value] : defines) n.defines.push_back(name);
    for (const auto& [name, value] : variables) n.variables.push_back(name);
    n.sounds = sounds;
    // SOUNDS2 names are numbered after the SOUNDS names, so the first SOUNDS2 entry gets index
    // sounds.size().
    n.sounds.insert(n.sounds.end(), sounds2.begin(), sounds2.end());
    return n;
}

// A comment line comes first, then one "NAME VALUE" line per define; defLines ends each line with
// CR LF.
Bytes ScriptDefFiles::definesDef(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> lines{"// defines"};
    for (const auto& [name, value] : entries) lines.push_back(name + " " + value);
    return defLines(lines);
}

Bytes ScriptDefFiles::varsDef(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> lines{"// variables"};
    // Variables use the form "NAME = VALUE".
    for (const auto& [name, value] : entries) lines.push_back(name + " = " + value);
    return defLines(lines);
}

Bytes ScriptDefFiles::soundsDef(const std::vector<std::string>& names) { return defLines(names); }

void ScriptDefFiles::writeTo(TempGameFolder& folder) const {
    folder.write("SCRIPT/DEFINES.DEF", definesDef(defines));
    folder.write("SCRIPT/VARS.DEF", varsDef(variables));
    folder.write("SCRIPT/SOUNDS.DEF", soundsDef(sounds));
    folder.write("SCRIPT/SOUNDS2.DEF", soundsDef(sounds2));
}

}  // namespace quarvane::testing
