// Reads any bytes both as a CAM file and as a bare image entry. Every frame that decodes must come
// back unchanged through the encoder, in both row codings.
#include <cstddef>
#include <cstdint>

#include "formats/CAMFile.h"
#include "formats/CAMImage.h"

namespace {

using namespace quarvane;

void roundTrip(const CAMFrame& f, bool rle) {
    Bytes encoded;
    try {
        encoded = CAMImage::encodeFrame(f.width, f.height, f.pixels, f.hotX, f.hotY, rle, ByteView(f.mask), 4);
    } catch (const FormatError&) {
        return;  // rows too long for 16-bit row offsets
    }
    // Outside any handler: a failure to read our own output is a crash.
    if (CAMImage::decodeFrame(encoded, 0) != f) __builtin_trap();
}

void check(const std::vector<CAMFrame>& frames) {
    for (const CAMFrame& f : frames) {
        const auto n = static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height);
        if (f.pixels.size() != n || f.mask.size() != n) __builtin_trap();
        if (n <= 65536) {
            roundTrip(f, true);
            roundTrip(f, false);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);
    try {
        check(CAMImage::frames(input));
    } catch (const FormatError&) {
    }
    try {
        const CAMFile cam(Bytes(data, data + size));
        if (cam.palette.size() > 768) __builtin_trap();
        (void)cam.background("BACK");
        for (const FlexEntry& e : cam.images) {
            try {
                check(cam.frames(e));
            } catch (const FormatError&) {
            }
        }
    } catch (const FormatError&) {
    }
    return 0;
}
