/*
 * Builds zero-filled executable images for tests. Each image holds a cosine table at one fixed
 * offset. `executableWithClassNames` starts from the shared table image, then writes a signature
 * string and zero-terminated class names at other fixed offsets, growing the buffer as each string
 * needs.
 */
#include "support/ExecutableWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quarvane::testing {

namespace {
constexpr std::size_t tableOffset = 0x106774;
constexpr std::size_t signatureOffset = 0x107298;
constexpr std::size_t classNameSegment = 0xFD800;
}

std::array<std::uint8_t, 361> plausibleCosineBytes() {
    std::array<std::uint8_t, 361> table{};
    for (int q = 0; q < 361; ++q) {
        // Entry q is cos(q/4 degrees) times 256, rounded: q=240 gives 128 and q=360 gives 0. The
        // clamp turns entry 0's 256 into 255.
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

Bytes executableWithCosineTable() {
    // Built once per process: the game folders of the tests all carry the same executable.
    static const Bytes built = executableWithCosineTable(plausibleCosineBytes());
    // Returned by value, so each caller gets its own copy of the cached image to change.
    return built;
}

Bytes executableWithClassNames(const std::map<std::uint16_t, std::string>& namesByPointer, std::string_view signature) {
    Bytes exe = executableWithCosineTable();
    exe.resize(signatureOffset + signature.size() + 1, 0);
    std::copy(signature.begin(), signature.end(), exe.begin() + signatureOffset);
    for (const auto& [pointer, name] : namesByPointer) {
        const std::size_t at = classNameSegment + pointer;
        if (exe.size() < at + name.size() + 1) exe.resize(at + name.size() + 1, 0);
        // Names are written after the signature, so where the two overlap, the name's bytes are
        // the ones that remain.
        std::copy(name.begin(), name.end(), exe.begin() + static_cast<std::ptrdiff_t>(at));
        exe[at + name.size()] = 0;
    }
    return exe;
}

}  // namespace quarvane::testing
