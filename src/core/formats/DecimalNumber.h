#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvane {

// A whole text read as a decimal integer: an optional '+' or '-', then one or more ASCII digits
// and nothing else, within the signed 64-bit range. The game's options file and the figure
// property tables write numbers this way. (Script words use pyInt, which takes no '+'.)
std::optional<std::int64_t> decimalNumber(std::string_view text);

}  // namespace quarvane
