#pragma once

#include <array>
#include <cstdint>

#include "formats/Bytes.h"

namespace quarvane::testing {

// The table bytes as the game's executable would plausibly hold them: entry q is
// round(256 * cos(q quarter degrees)), with entry 0 (256, which a byte cannot hold) stored as 255.
std::array<std::uint8_t, 361> plausibleCosineBytes();

// An executable of exactly the length the cosine table needs, zero everywhere except the table.
Bytes executableWithCosineTable(const std::array<std::uint8_t, 361>& table);
Bytes executableWithCosineTable();

}  // namespace quarvane::testing
