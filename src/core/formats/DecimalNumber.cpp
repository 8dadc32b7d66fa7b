/*
 * Reads a whole text as a signed decimal integer, also taking a leading '+', which from_chars
 * would reject.
 */
#include "formats/DecimalNumber.h"

#include <charconv>

namespace quarvane {

std::optional<std::int64_t> decimalNumber(std::string_view text) {
    // from_chars reads '-' itself but not '+'; everything after the sign must be digits.
    const bool plus = !text.empty() && text.front() == '+';
    const std::string_view number = plus ? text.substr(1) : text;
    // A '-' stays in number for from_chars but is dropped here so only digits are checked; "+-5"
    // keeps its '-' in digits and fails.
    const std::string_view digits = !plus && !number.empty() && number.front() == '-' ? number.substr(1) : number;
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

}  // namespace quarvane
