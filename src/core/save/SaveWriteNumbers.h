#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "formats/IntMath.h"

namespace quarvane {

// A double of the world as a record's Int32: the nearest integer, ties to even; beyond the Int32
// range it sticks at the range's ends, and NaN gives 0. The world gives no such values, but a plain
// conversion of one would be undefined.
inline std::int64_t savedInt32(double value) {
    return std::clamp<std::int64_t>(roundHalfEven(value), std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

}  // namespace quarvane
