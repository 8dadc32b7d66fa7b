#include "hires/HiResFrame.h"

#include <algorithm>
#include <stdexcept>

#include "formats/PictureShift.h"

namespace quarvane {

HiResFrame::HiResFrame(const Framebuffer& enlarging, int scale) : scale(scale) {
    if (scale != 2 && scale != 4) throw std::invalid_argument("a high-resolution frame has scale 2 or 4");
    if (enlarging.pixels.size() != static_cast<std::size_t>(Framebuffer::width * Framebuffer::height))
        throw std::invalid_argument("Framebuffer pixels are not 320 x 200");
    const auto w = static_cast<std::size_t>(width());
    pixels.resize(w * static_cast<std::size_t>(height()));
    for (int y = 0; y < Framebuffer::height; ++y) {
        const std::uint8_t* src = enlarging.pixels.data() + y * Framebuffer::width;
        std::uint8_t* first = pixels.data() + static_cast<std::size_t>(y * scale) * w;
        for (int x = 0; x < Framebuffer::width; ++x) std::fill_n(first + x * scale, scale, src[x]);
        for (int r = 1; r < scale; ++r) std::copy_n(first, w, first + r * w);
    }
}

void HiResFrame::drawGlyph(std::span<const Bytes> rows, int left, int top, std::uint8_t colour) {
    const std::int64_t w = width(), h = height(), s = scale;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int64_t y0 = (std::int64_t{top} + static_cast<std::int64_t>(i)) * s;
        if (y0 + s <= 0 || y0 >= h) continue;
        const Bytes& row = rows[i];
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (row[j] == 0) continue;
            const std::int64_t x0 = (std::int64_t{left} + static_cast<std::int64_t>(j)) * s;
            const std::int64_t xa = std::max<std::int64_t>(x0, 0), xb = std::min(x0 + s, w);
            if (xa >= xb) continue;
            for (std::int64_t y = std::max<std::int64_t>(y0, 0); y < std::min(y0 + s, h); ++y)
                std::fill(pixels.begin() + y * w + xa, pixels.begin() + y * w + xb, colour);
        }
    }
}

void HiResFrame::shift(std::int64_t x, std::int64_t y, std::int64_t xp, std::uint8_t fill) {
    shiftPicture(pixels, Framebuffer::width, Framebuffer::height, scale, x, y, xp, fill);
}

}  // namespace quarvane
