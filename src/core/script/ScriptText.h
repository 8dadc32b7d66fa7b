#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/Bytes.h"
#include "formats/Latin1Case.h"

namespace quarvane {

// Byte classes and text conversions shared by every reader of script files. Script files are
// Latin-1, one character per byte; texts handed on to the rest of the system are UTF-8.

// 0x09-0x0D, 0x1C-0x20, 0x85 and 0xA0: the white space of every script reader.
bool isScriptSpace(std::uint8_t byte);
// 0-9, A-Z, a-z, '_' and the Latin-1 letters and digits (0xAA, 0xB2, 0xB3, 0xB5, 0xB9, 0xBA,
// 0xBC-0xBE, 0xC0-0xFF except 0xD7 and 0xF7).
bool isWordByte(std::uint8_t byte);
inline bool isDigitByte(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
inline bool isAsciiLetter(std::uint8_t byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }

// Bytes as text, one character per byte (ISO 8859-1).
inline std::string latin1String(ByteView bytes) { return latin1ToUtf8(bytes); }
inline std::string latin1String(std::string_view bytes) { return latin1ToUtf8(bytes); }

// Upper- and lower-casing of script names: the full case mapping of the Latin-1 letters applied to
// UTF-8 text ('ß' upper-cases to "SS", 'ÿ' to U+0178, 'µ' to U+039C); other characters stay.
inline std::string scriptUpper(std::string_view utf8) { return latin1UpperCased(utf8); }
inline std::string scriptLower(std::string_view utf8) { return latin1LowerCased(utf8); }

}  // namespace quarvane
