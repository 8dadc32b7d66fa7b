// Art pack files from disk: any bytes must decode to a frame or to none without a large
// allocation (the run's malloc limit reports one), a decoded frame must encode and decode back,
// and the completion marker test must answer for any bytes.
#include <cstdint>
#include <cstdlib>

#include "hires/HiResPack.h"
#include "hires/PixelPackBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const quarvane::ByteView bytes(data, size);
    (void)quarvane::PixelPackBuilder::isCompleteMarker(bytes);
    const auto frame = quarvane::HiResPack::decode(bytes);
    if (!frame) return 0;
    const std::size_t area = std::size_t(frame->width) * std::size_t(frame->height);
    if (frame->pixels.size() != area || frame->mask.size() != area || frame->hotX != 0 || frame->hotY != 0) std::abort();
    const auto again = quarvane::HiResPack::decode(
        quarvane::PixelPackBuilder::encode(frame->width, frame->height, frame->pixels, frame->mask));
    if (again != frame) std::abort();
    return 0;
}
