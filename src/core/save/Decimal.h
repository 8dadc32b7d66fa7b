#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvane {

// The whole text as a decimal integer: an optional "-" (and "+" when allowed) then one or more
// digits 0-9. None for any other text, or a value that does not fit a signed 64-bit integer.
inline std::optional<std::int64_t> parseDecimal(std::string_view text, bool allowPlus) {
    std::size_t digitsAt = 0;
    if (allowPlus && !text.empty() && text.front() == '+')
        text.remove_prefix(1);  // from_chars takes no "+"
    else if (!text.empty() && text.front() == '-')
        digitsAt = 1;
    if (text.size() == digitsAt) return std::nullopt;
    for (std::size_t i = digitsAt; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace quarvane
