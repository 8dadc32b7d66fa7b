#include "formats/Bed.h"

#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Unicode white space.
bool isSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Letters and numbers as Unicode classes them, within Latin-1. Beyond Latin-1 (only reachable
// through UTF-8 text, never from a file) every character that is not white space counts as a
// letter, so words of other scripts stay whole.
bool isKeyCharacter(char32_t c) {
    if (c == U'_' || (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
    if (c < 0xA0) return false;
    if (c <= 0xFF) {
        return c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 || c == 0xBA ||
               (c >= 0xBC && c <= 0xBE) || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    }
    return !isSpace(c);
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) appendUtf8(out, c);
    return out;
}

void parseLine(std::u32string_view line, std::map<std::string, std::vector<std::string>>& entries) {
    std::size_t p = 0;
    auto skipSpace = [&] {
        while (p < line.size() && isSpace(line[p])) ++p;
    };
    skipSpace();
    const std::size_t keyStart = p;
    while (p < line.size() && isKeyCharacter(line[p])) ++p;
    if (p == keyStart) return;  // comments (";") and lines without a key
    const std::u32string_view key = line.substr(keyStart, p - keyStart);
    skipSpace();
    if (p >= line.size() || line[p] != U'=') return;
    ++p;
    skipSpace();
    const std::size_t valueStart = p;
    while (p < line.size() && !isSpace(line[p]) && line[p] != U';') ++p;
    if (p == valueStart) return;
    const std::u32string_view value = line.substr(valueStart, p - valueStart);

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t plus = value.find(U'+', start);
        if (plus == std::u32string_view::npos) plus = value.size();
        if (plus > start) parts.push_back(utf8(value.substr(start, plus - start)));
        start = plus + 1;
    }
    entries[latin1UpperCased(utf8(key))] = std::move(parts);
}

std::u32string latin1Characters(ByteView data) { return std::u32string(data.begin(), data.end()); }

}  // namespace

Bed::Bed(const std::u32string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isLineBreak(text[end])) ++end;
        if (end > start) parseLine(std::u32string_view(text).substr(start, end - start), entries);
        // Carriage return plus line feed is one break; any other break ends a line on its own.
        start = end + ((end + 1 < text.size() && text[end] == U'\r' && text[end + 1] == U'\n') ? 2 : 1);
    }
}

Bed::Bed(std::string_view text) : Bed(decodeUtf8(text)) {}

Bed::Bed(ByteView data) : Bed(latin1Characters(data)) {}

const std::vector<std::string>* Bed::find(std::string_view key) const {
    const auto it = entries.find(std::string(key));
    return it == entries.end() ? nullptr : &it->second;
}

}  // namespace quarvane
