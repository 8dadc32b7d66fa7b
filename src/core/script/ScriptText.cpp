#include "script/ScriptText.h"

namespace quarvane {

bool isScriptSpace(std::uint8_t b) {
    return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20) || b == 0x85 || b == 0xA0;
}

bool isWordByte(std::uint8_t b) {
    if (isDigitByte(b) || isAsciiLetter(b) || b == '_') return true;
    switch (b) {
        case 0xAA: case 0xB2: case 0xB3: case 0xB5: case 0xB9: case 0xBA: case 0xBC: case 0xBD: case 0xBE:
            return true;
        default:
            return b >= 0xC0 && b != 0xD7 && b != 0xF7;
    }
}

namespace {

void appendUtf8(std::string& out, std::uint32_t scalar) {
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

// Walks the scalars of the two-byte Latin-1 range and passes everything else through byte by byte.
template <typename Map>
std::string mapLatin1(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b < 0x80) {
            map(out, b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < text.size() &&
                   (static_cast<std::uint8_t>(text[i + 1]) & 0xC0) == 0x80) {
            map(out, static_cast<std::uint32_t>(((b & 0x1F) << 6) | (static_cast<std::uint8_t>(text[i + 1]) & 0x3F)));
            ++i;
        } else if (b == 0xC5 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) == 0xB8) {
            map(out, 0x178);  // Ÿ, the capital of ÿ
            ++i;
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return out;
}

}  // namespace

std::string scriptUpper(std::string_view utf8) {
    return mapLatin1(utf8, [](std::string& out, std::uint32_t c) {
        if (c >= 'a' && c <= 'z') c -= 0x20;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c -= 0x20;
        else if (c == 0xFF) c = 0x178;
        else if (c == 0xB5) c = 0x39C;
        else if (c == 0xDF) { out += "SS"; return; }
        appendUtf8(out, c);
    });
}

std::string scriptLower(std::string_view utf8) {
    return mapLatin1(utf8, [](std::string& out, std::uint32_t c) {
        if (c >= 'A' && c <= 'Z') c += 0x20;
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c += 0x20;
        else if (c == 0x178) c = 0xFF;
        appendUtf8(out, c);
    });
}

}  // namespace quarvane
