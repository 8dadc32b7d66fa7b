#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvane {

// The plain-text tables of the game's files (definition files, lists, the sound names, the music
// table): their lines and their decimal numbers. The options file, the figure property tables and
// the settings write numbers the same way (with "+" allowed); a GO statement's start frame takes no "+".

// The pieces of the text between line feeds, as views into it. Empty lines stay, so a final line
// feed adds an empty last line; a carriage return stays at the end of its line.
inline std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    out.push_back(text.substr(start));
    return out;
}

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

// The same texts as parseDecimal(text, true) takes, but a magnitude beyond the 64-bit range sticks
// at the largest one instead of giving none (with a "-" before it, -(2^63 - 1)).
inline std::optional<std::int64_t> parseDecimalSaturating(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    if (i >= text.size()) return std::nullopt;
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        const int digit = text[i] - '0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

}  // namespace quarvane
