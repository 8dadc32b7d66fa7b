#include "support/ExecutableWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quarvane::testing {

namespace {
constexpr std::size_t tableOffset = 0x106774;
}

std::array<std::uint8_t, 361> plausibleCosineBytes() {
    std::array<std::uint8_t, 361> table{};
    for (int q = 0; q < 361; ++q) {
        const double value = std::round(256.0 * std::cos(q * std::numbers::pi / 720.0));
        table[q] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
    }
    return table;
}

Bytes executableWithCosineTable(const std::array<std::uint8_t, 361>& table) {
    Bytes exe(tableOffset + table.size(), 0);
    std::copy(table.begin(), table.end(), exe.begin() + tableOffset);
    return exe;
}

Bytes executableWithCosineTable() { return executableWithCosineTable(plausibleCosineBytes()); }

}  // namespace quarvane::testing
