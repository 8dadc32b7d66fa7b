#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/Bytes.h"
#include "formats/Latin1Case.h"

namespace quarvane {

// Byte classes and text conversions shared by every reader of script files. Script files are
// Latin-1, one character per byte; texts handed on to the rest of the system are UTF-8.

inline bool isDigitByte(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
inline bool isAsciiLetter(std::uint8_t byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }

namespace scriptbytes {

inline constexpr std::uint8_t kSpace = 1;
inline constexpr std::uint8_t kWord = 2;

constexpr std::array<std::uint8_t, 256> classes() {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const bool space = (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20) || b == 0x85 || b == 0xA0;
        const bool latin1 = b == 0xAA || b == 0xB2 || b == 0xB3 || b == 0xB5 || b == 0xB9 || b == 0xBA ||
                            (b >= 0xBC && b <= 0xBE) || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
        const bool ascii = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
        table[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>((space ? kSpace : 0) | (ascii || latin1 ? kWord : 0));
    }
    return table;
}

inline constexpr std::array<std::uint8_t, 256> kClasses = classes();

}  // namespace scriptbytes

// 0x09-0x0D, 0x1C-0x20, 0x85 and 0xA0: the white space of every script reader.
constexpr bool isScriptSpace(std::uint8_t byte) { return scriptbytes::kClasses[byte] & scriptbytes::kSpace; }
// 0-9, A-Z, a-z, '_' and the Latin-1 letters and digits (0xAA, 0xB2, 0xB3, 0xB5, 0xB9, 0xBA,
// 0xBC-0xBE, 0xC0-0xFF except 0xD7 and 0xF7).
constexpr bool isWordByte(std::uint8_t byte) { return scriptbytes::kClasses[byte] & scriptbytes::kWord; }

inline bool isAsciiText(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Bytes as text, one character per byte (ISO 8859-1). ASCII, the common case, is copied as it is.
inline std::string latin1String(std::string_view bytes) {
    return isAsciiText(bytes) ? std::string(bytes) : latin1ToUtf8(bytes);
}
inline std::string latin1String(ByteView bytes) {
    return latin1String(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Upper- and lower-casing of script names: the full case mapping of the Latin-1 letters applied to
// UTF-8 text ('ß' upper-cases to "SS", 'ÿ' to U+0178, 'µ' to U+039C); other characters stay. In
// ASCII text that is the mapping of a-z and A-Z alone.
inline std::string scriptUpper(std::string_view utf8) {
    if (!isAsciiText(utf8)) return latin1UpperCased(utf8);
    std::string out(utf8);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return out;
}
inline std::string scriptLower(std::string_view utf8) {
    if (!isAsciiText(utf8)) return latin1LowerCased(utf8);
    std::string out(utf8);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return out;
}

// scriptUpper(utf8) == upper, without making the upper-cased text, for an `upper` of ASCII
// capitals and digits without "SS" (only 'ß' upper-cases to ASCII, and only to "SS").
inline bool isUpperWord(std::string_view utf8, std::string_view upper) {
    if (utf8.size() != upper.size()) return false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c) != upper[i]) return false;
    }
    return true;
}

}  // namespace quarvane
