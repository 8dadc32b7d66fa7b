/*
 * Draws a CAMFrame onto a canvas, enlarging each source pixel to an e by e block. The drawing is
 * clipped to the canvas and to `columns` target columns, and only pixels with a non-zero mask byte
 * are drawn. Opaque mode copies source indices, while translucent mode skips index 0xFF and blends
 * some colours through the shared shade table. Since e is used as a divisor, it must be at least
 * 1.
 */
#include "formats/FramePaint.h"

#include <algorithm>
#include <cstring>

#include "formats/Framebuffer.h"

namespace quarvane {

void paintFrame(PaintCanvas c, const CAMFrame& f, std::int64_t left, std::int64_t top, std::int64_t e,
                std::int64_t columns, bool translucent) {
    const std::int64_t fw = std::max(f.width, 0), fh = std::max(f.height, 0);
    if (fw == 0 || fh == 0) return;
    // A frame whose buffers do not hold its size (only one built by hand) draws nothing.
    if (static_cast<std::int64_t>(f.pixels.size()) < fw * fh || static_cast<std::int64_t>(f.mask.size()) < fw * fh) return;
    // `columns` caps the width in target pixels: with fw = 10, e = 3 and columns = 20, drawing
    // ends at left + 20.
    const std::int64_t right = left + std::min(fw * e, columns);
    const std::int64_t x0 = std::max<std::int64_t>(left, 0), x1 = std::min(right, c.width);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0), y1 = std::min(top + fh * e, c.height);
    if (x0 >= x1 || y0 >= y1) return;
    const Framebuffer::ShadeTable& shades = Framebuffer::translucent();
    // These are the visible source columns: left = -5, e = 3, x0 = 0 and x1 = 10 give firstCol 1
    // and endCol 5.
    const std::int64_t firstCol = (x0 - left) / e, endCol = (x1 - 1 - left) / e + 1;
    std::int64_t lastRow = -1;
    bool lastOpaque = false;
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::int64_t row = (y - top) / e;
        const std::uint8_t* src = f.pixels.data() + row * fw;
        const std::uint8_t* mask = f.mask.data() + row * fw;
        std::uint8_t* dst = c.pixels + y * c.width;
        // The further target rows of an opaque source row are copies of its first one.
        if (row == lastRow && lastOpaque) {
            std::memcpy(dst + x0, dst - c.width + x0, static_cast<std::size_t>(x1 - x0));
            continue;
        }
        lastRow = row;
        // A row counts as opaque only when none of its visible columns is masked out. Translucent
        // rows never count as opaque, because their result depends on what is already on the
        // canvas.
        lastOpaque = !translucent && std::memchr(mask + firstCol, 0, static_cast<std::size_t>(endCol - firstCol)) == nullptr;
        if (e == 1 && !translucent) {
            // Unenlarged art (pack pictures, the indexed picture): opaque runs are copied whole.
            const std::int64_t c0 = x0 - left;
            if (lastOpaque) {
                std::memcpy(dst + x0, src + c0, static_cast<std::size_t>(x1 - x0));
            } else {
                for (std::int64_t x = x0; x < x1; ++x)
                    if (mask[x - left]) dst[x] = src[x - left];
            }
            continue;
        }
        std::int64_t col = (x0 - left) / e;
        std::int64_t edge = left + (col + 1) * e;  // where the next source column begins
        for (std::int64_t x = x0; x < x1; ++col, edge += e) {
            const std::int64_t end = std::min(edge, x1);
            if (mask[col]) {
                const std::uint8_t s = src[col];
                if (!translucent) {
                    std::fill(dst + x, dst + end, s);
                } else if (s != 0xFF) {
                    for (std::int64_t k = x; k < end; ++k) {
                        const std::uint8_t d = dst[k];
                        // Blending applies only when the destination is in 128..159 and the source
                        // is in 1..223. The result is the source's top three bits plus the table
                        // entry picked by the source's low five bits and the destination's place
                        // in that range; otherwise the source index is written unchanged.
                        dst[k] = d >= 128 && d <= 159 && s >= 1 && s <= 223
                                     ? static_cast<std::uint8_t>((s & 0xE0) + shades[s & 31][d - 128])
                                     : s;
                    }
                }
            }
            x = end;
        }
    }
}

}  // namespace quarvane
