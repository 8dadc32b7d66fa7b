#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "formats/Bytes.h"

namespace quarvane::testing {

// The table bytes as the game's executable would plausibly hold them: entry q is
// round(256 * cos(q quarter degrees)), with entry 0 (256, which a byte cannot hold) stored as 255.
std::array<std::uint8_t, 361> plausibleCosineBytes();

// An executable of exactly the length the cosine table needs, zero everywhere except the table.
Bytes executableWithCosineTable(const std::array<std::uint8_t, 361>& table);
Bytes executableWithCosineTable();

// An executable that also names kernel classes: the signature text and a zero byte at 0x107298,
// and each name (zero-terminated) at the class-name data segment 0xFD800 plus its pointer offset,
// over the plausible cosine table. The file ends after the signature's zero byte or the last name's,
// whichever lies further.
Bytes executableWithClassNames(const std::map<std::uint16_t, std::string>& namesByPointer,
                               std::string_view signature = "StdIntHandler");

}  // namespace quarvane::testing
