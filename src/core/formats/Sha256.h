#pragma once

#include <string>

#include "formats/Bytes.h"

namespace quarvane::Sha256 {

// SHA-256 (FIPS 180-4) as 64 lower-case hexadecimal digits: the eight result words in order,
// most significant digit first. Takes any contiguous bytes (Bytes converts implicitly).
std::string hex(ByteView bytes);

}  // namespace quarvane::Sha256
