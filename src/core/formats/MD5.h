#pragma once

#include <string>

#include "formats/Bytes.h"

namespace quarvane {

// MD5 (RFC 1321). Used only to recognise files, never for security.
struct MD5 {
    // The digest as 32 lower-case hexadecimal digits, in digest byte order.
    static std::string hex(ByteView bytes);
};

}  // namespace quarvane
