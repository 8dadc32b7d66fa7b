#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvane {

// Upper-casing of names from the game's files: the full case mapping of the Latin-1 letters,
// applied to UTF-8 text ('ß' becomes "SS", 'ÿ' U+0178, 'µ' U+039C); every other character stays.
std::string latin1UpperCased(std::string_view utf8);
// The matching lower-casing (U+0178 becomes 'ÿ').
std::string latin1LowerCased(std::string_view utf8);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// The whole decoding rule of nextWellFormedUtf8, which calls it for lead bytes of 0x80 and above.
std::optional<char32_t> nextMultiByteUtf8(std::string_view utf8, std::size_t& i);

// The code point of the UTF-8 sequence at utf8[i] (i below the text's size); moves i past it. A
// malformed, overlong, surrogate or truncated sequence gives none and moves i on by one byte.
// ASCII, nearly every byte of the game's texts, is decoded inline: script values and names are
// walked through here every tick.
inline std::optional<char32_t> nextWellFormedUtf8(std::string_view utf8, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    return nextMultiByteUtf8(utf8, i);
}
// The same, with U+FFFD for a malformed sequence.
inline char32_t nextUtf8Scalar(std::string_view utf8, std::size_t& i) {
    return nextWellFormedUtf8(utf8, i).value_or(U'\uFFFD');
}
// True when the text is well-formed UTF-8 (no overlong forms, surrogates or stray bytes).
bool isValidUtf8(std::string_view text);

// The code points of UTF-8 text; each byte of a malformed sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

// The first `count` characters of UTF-8 text (all of a shorter one), never cutting a character's
// bytes apart; a malformed byte counts as one character.
std::string firstCharacters(std::string_view utf8, std::size_t count);

}  // namespace quarvane
