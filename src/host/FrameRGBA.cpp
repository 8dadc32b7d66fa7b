#include "host/FrameRGBA.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "formats/Framebuffer.h"

namespace quarvane {

void FrameRGBA::convert(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> palette, Bytes& into) {
    if (palette.size() < 768)
        throw std::invalid_argument("RGBA conversion needs a 768-byte palette, got " +
                                    std::to_string(palette.size()) + " bytes");
    const std::size_t length = pixels.size() * 4;
    if (into.size() != length) into.assign(length, 0);

    // One 32-bit word per colour, laid out in memory as red, green, blue, alpha on any byte order,
    // so each pixel is one look-up and one store.
    std::array<std::uint32_t, 256> table;
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint8_t rgba[4] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 255};
        std::memcpy(&table[i], rgba, 4);
    }
    const std::uint8_t* in = pixels.data();
    std::uint8_t* out = into.data();
    const std::size_t n = pixels.size();
    for (std::size_t i = 0; i < n; ++i) std::memcpy(out + 4 * i, &table[in[i]], 4);
}

void FrameRGBA::convert(const Framebuffer& frame, Bytes& into) { convert(frame.pixels, frame.palette, into); }

}  // namespace quarvane
