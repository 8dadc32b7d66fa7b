// Raw deflate streams from outside (art packs on disk): inflating any bytes into any room must
// either fill at most that room or report failure, and what inflates must deflate and inflate back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/RawDeflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the room, so both "fits" and "does not fit" are reached.
    const size_t capacity = (size_t(data[0]) << 8 | data[1]) * 4;
    std::vector<std::uint8_t> out(capacity);
    const size_t written = qv_inflate_raw(data + 2, size - 2, out.data(), out.size());
    if (written == SIZE_MAX) return 0;
    if (written > capacity) std::abort();

    size_t packedLength = 0;
    void* packed = qv_deflate_raw(out.data(), written, &packedLength);
    if (packed == nullptr) std::abort();
    std::vector<std::uint8_t> again(written);
    const size_t back = qv_inflate_raw(packed, packedLength, again.data(), again.size());
    qv_free(packed);
    if (back != written || (written != 0 && std::memcmp(again.data(), out.data(), written) != 0)) std::abort();
    return 0;
}
