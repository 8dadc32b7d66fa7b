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

// The code point of the UTF-8 sequence at utf8[i] (i below the text's size); moves i past it. A
// malformed, overlong, surrogate or truncated sequence gives none and moves i on by one byte.
std::optional<char32_t> nextWellFormedUtf8(std::string_view utf8, std::size_t& i);
// The same, with U+FFFD for a malformed sequence.
char32_t nextUtf8Scalar(std::string_view utf8, std::size_t& i);
// True when the text is well-formed UTF-8 (no overlong forms, surrogates or stray bytes).
bool isValidUtf8(std::string_view text);

// The code points of UTF-8 text; each byte of a malformed sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

// The first `count` characters of UTF-8 text (all of a shorter one), never cutting a character's
// bytes apart; a malformed byte counts as one character.
std::string firstCharacters(std::string_view utf8, std::size_t count);

}  // namespace quarvane
