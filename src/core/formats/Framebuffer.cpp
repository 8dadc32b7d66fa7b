/*
 * Draws game frames into the 320 x 200 picture, either copied as they are or shaded over what is
 * already there. Both blit methods first call clip, which checks the buffer sizes and works out
 * which frame rows and columns land inside the picture once the hot spot is placed at (x, y), and
 * then walk only those rows. The shade table is built on the first call to translucent() and
 * shared by every later call.
 */
#include "formats/Framebuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quarvane {

namespace {

Framebuffer::ShadeTable makeShadeTable() {
    Framebuffer::ShadeTable t{};
    for (int s = 0; s < 32; ++s) {
        for (int d = 0; d < 32; ++d) {
            // The result is s plus about d/31 of the distance left to 31, rounded to the nearest
            // whole number. For example, s = 10 and d = 15 give 100*15/31 = 48, then (48*21 +
            // 50)/100 = 10, so the entry is 20.
            t[s][d] = static_cast<std::uint8_t>(std::min(31, s + ((100 * d / 31) * (31 - s) + 50) / 100));
        }
    }
    return t;
}

// The part of a frame that lands on the picture: frame columns c0 ..< c1 and rows r0 ..< r1, whose
// top-left frame pixel goes to picture (left, top).
struct Clip {
    std::int64_t left, top, c0, c1, r0, r1;
    bool empty() const { return c0 >= c1 || r0 >= r1; }
};

Clip clip(const Framebuffer& fb, const CAMFrame& frame, int x, int y) {
    const std::int64_t w = std::max(frame.width, 0);
    const std::int64_t h = std::max(frame.height, 0);
    // The buffers are the frame's own; a frame built by hand with short buffers is a caller fault
    // that would otherwise read out of bounds.
    if (static_cast<std::int64_t>(frame.pixels.size()) < w * h || static_cast<std::int64_t>(frame.mask.size()) < w * h)
        throw std::invalid_argument("CAMFrame buffers are smaller than its width x height");
    if (fb.pixels.size() != static_cast<std::size_t>(Framebuffer::width * Framebuffer::height))
        throw std::invalid_argument("Framebuffer pixels are not 320 x 200");
    Clip c{};
    c.left = std::int64_t{x} - frame.hotX;
    c.top = std::int64_t{y} - frame.hotY;
    // For example, x = 5 and hotX = 10 give left = -5 and c0 = 5, so frame column 5 lands on
    // picture column 0. c1 stops at whichever comes first: the frame's width or picture column
    // 320.
    c.c0 = std::max<std::int64_t>(0, -c.left);
    c.c1 = std::min<std::int64_t>(w, Framebuffer::width - c.left);
    c.r0 = std::max<std::int64_t>(0, -c.top);
    c.r1 = std::min<std::int64_t>(h, Framebuffer::height - c.top);
    return c;
}

}  // namespace

const Framebuffer::ShadeTable& Framebuffer::translucent() {
    // This is a function-local static, so the table is built once, on first use, and that first
    // initialisation is thread-safe.
    static const ShadeTable table = makeShadeTable();
    return table;
}

void Framebuffer::clear(std::uint8_t index) { std::fill(pixels.begin(), pixels.end(), index); }

void Framebuffer::blit(const CAMFrame& frame, int x, int y) {
    const Clip c = clip(*this, frame, x, y);
    // The clip is empty for a frame of zero size, or one lying wholly outside the picture.
    if (c.empty()) return;
    for (std::int64_t r = c.r0; r < c.r1; ++r) {
        const std::uint8_t* src = frame.pixels.data() + r * frame.width;
        const std::uint8_t* m = frame.mask.data() + r * frame.width;
        // dst points at the place where frame column 0 would land, so indexing it with any col in
        // c0 ..< c1 stays inside the row.
        std::uint8_t* dst = pixels.data() + (c.top + r) * width + c.left;
        const auto count = static_cast<std::size_t>(c.c1 - c.c0);
        // Opaque rows (whole backgrounds) are copied in one go.
        if (std::memchr(m + c.c0, 0, count) == nullptr) {
            std::memcpy(dst + c.c0, src + c.c0, count);
            continue;
        }
        for (std::int64_t col = c.c0; col < c.c1; ++col) {
            if (m[col]) dst[col] = src[col];
        }
    }
}

void Framebuffer::blitTranslucent(const CAMFrame& frame, int x, int y) {
    const Clip c = clip(*this, frame, x, y);
    if (c.empty()) return;
    const ShadeTable& t = translucent();
    for (std::int64_t r = c.r0; r < c.r1; ++r) {
        const std::uint8_t* src = frame.pixels.data() + r * frame.width;
        const std::uint8_t* m = frame.mask.data() + r * frame.width;
        std::uint8_t* dst = pixels.data() + (c.top + r) * width + c.left;
        for (std::int64_t col = c.c0; col < c.c1; ++col) {
            if (!m[col]) continue;
            const std::uint8_t s = src[col];
            if (s == 0xFF) continue;
            const std::uint8_t d = dst[col];
            if (d >= 128 && d <= 159 && s >= 1 && s <= 223) {
                // The top three bits of s (its 32-colour ramp) are kept, and the table shades its
                // low five bits by the target's position in 128 ... 159. Because s is at most 223,
                // the ramp is at most 192, and adding at most 31 keeps the sum within a byte.
                dst[col] = static_cast<std::uint8_t>((s & 0xE0) + t[s & 31][d - 128]);
            } else {
                dst[col] = s;
            }
        }
    }
}

}  // namespace quarvane
