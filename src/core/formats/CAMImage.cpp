#include "formats/CAMImage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quarvane {

namespace {

// What one decoding call may spend, shared by all frames of an image. Rows of different frames, or
// of one frame, may point at the same bytes, so neither memory nor time follows from the input's
// size without these limits.
struct DecodeBudget {
    std::int64_t cost = 0;       // (width + 1) x height of the frames decoded so far
    std::int64_t idleItems = 0;  // items that neither skip nor write (skip 0, no pixels)
    std::int64_t idleLimit = 0;  // as many as the image's bytes could hold without sharing
};

// One byte of the image; past its end, the bounds guard's error.
inline std::int64_t byteAt(ByteView image, std::int64_t p) {
    return static_cast<std::uint64_t>(p) < image.size() ? image[static_cast<std::size_t>(p)] : u8(image, p);
}

// Items are mostly a few bytes long: short ones are cheaper as plain loops than as library calls.
inline void fill(std::uint8_t* to, std::uint8_t value, std::int64_t n) {
    if (n > 16) {
        std::memset(to, value, static_cast<std::size_t>(n));
    } else {
        for (std::int64_t i = 0; i < n; ++i) to[i] = value;
    }
}

inline void copy(std::uint8_t* to, const std::uint8_t* from, std::int64_t n) {
    if (n > 16) {
        std::memcpy(to, from, static_cast<std::size_t>(n));
    } else {
        for (std::int64_t i = 0; i < n; ++i) to[i] = from[i];
    }
}

CAMFrame decode(ByteView image, std::int64_t o, DecodeBudget& budget) {
    const bool rle = u16(image, o) != 0;
    const std::int64_t width = u16(image, o + 2);
    const std::int64_t height = u16(image, o + 4);
    CAMFrame frame;
    frame.width = static_cast<int>(width);
    frame.height = static_cast<int>(height);
    frame.hotX = static_cast<int>(s16(image, o + 6));
    frame.hotY = static_cast<int>(s16(image, o + 8));

    const std::int64_t total = width * height;
    if (total > CAMImage::maxFramePixels)
        throw FormatError("CAM frame of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels exceeds the size limit");
    budget.cost += (width + 1) * height;
    if (budget.cost > CAMImage::maxImageCost) throw FormatError("CAM image frames exceed the size limit");

    frame.pixels.assign(static_cast<std::size_t>(total), 0);
    frame.mask.assign(static_cast<std::size_t>(total), 0);
    std::uint8_t* pixels = frame.pixels.data();
    std::uint8_t* mask = frame.mask.data();
    const std::int64_t length = static_cast<std::int64_t>(image.size());

    for (std::int64_t r = 0; r < height; ++r) {
        const std::int64_t slot = o + 10 + 2 * r;
        std::int64_t p = slot + u16(image, slot);
        std::int64_t x = 0;
        while (x < width) {
            const std::int64_t skip = byteAt(image, p);
            if (x + skip >= width) break;
            const std::int64_t count = byteAt(image, p + 1);
            p += 2;
            x += skip;
            // A span is not cut at the end of its row: it runs on into the next row.
            const std::int64_t pos = r * width + x;
            std::int64_t n;
            if (rle && (count & 1)) {
                n = count >> 1;
                const auto value = static_cast<std::uint8_t>(byteAt(image, p));
                p += 1;
                if (pos + n > total) throw FormatError("span past end of frame");
                fill(pixels + pos, value, n);
            } else {
                n = rle ? count >> 1 : count;
                const std::int64_t available = length - p;
                const std::int64_t room = total - pos;
                if (n > available || n > room) {
                    // Byte by byte, the read of a byte comes before its write: when the image ends
                    // first, it is that read that fails.
                    if (available <= room) failAsSequentialReaderWould([&] { u8(image, p + available); });
                    throw FormatError("span past end of frame");
                }
                copy(pixels + pos, image.data() + p, n);
                p += n;
            }
            fill(mask + pos, 1, n);
            x += n;
            if (skip == 0 && n == 0 && ++budget.idleItems > budget.idleLimit)
                throw FormatError("CAM frame has too many empty items");
        }
    }
    return frame;
}

DecodeBudget budgetFor(ByteView image) {
    DecodeBudget budget;
    budget.idleLimit = static_cast<std::int64_t>(image.size()) / 2;
    return budget;
}

void put16(Bytes& out, std::int64_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Encodes one row into `out`. `runs[c]` is scratch: the length of the run of equal bytes from c
// to the end of the current span.
void encodeRow(Bytes& out, const std::uint8_t* b, const std::uint8_t* opaque, std::int64_t width, bool rle,
               std::int64_t minRun, std::vector<std::int32_t>& runs) {
    const std::int64_t longestLiteral = rle ? 127 : 255;  // with rle the count 2n must fit a byte
    auto isOpaque = [&](std::int64_t c) { return opaque == nullptr || opaque[c] != 0; };
    std::int64_t x = 0;
    while (x < width) {
        std::int64_t s = x;
        while (s < width && !isOpaque(s)) ++s;
        while (s - x > 255) {
            out.push_back(255);
            out.push_back(0);
            x += 255;
        }
        out.push_back(static_cast<std::uint8_t>(s - x));
        if (s == width) break;  // the row ends in transparent pixels: a lone skip byte

        std::int64_t e = s + 1;
        while (e < width && isOpaque(e)) ++e;
        runs[e - 1] = 1;
        for (std::int64_t c = e - 2; c >= s; --c) runs[c] = b[c] == b[c + 1] ? runs[c + 1] + 1 : 1;

        for (std::int64_t i = s; i < e;) {
            if (i != s) out.push_back(0);
            if (rle && runs[i] >= minRun) {
                const std::int64_t n = std::min<std::int64_t>(runs[i], 127);
                out.push_back(static_cast<std::uint8_t>(2 * n + 1));
                out.push_back(b[i]);
                i += n;
                continue;
            }
            // A literal stops where a run worth its own item begins.
            const std::int64_t limit = std::min(e, i + longestLiteral);
            std::int64_t k = i + 1;
            if (rle) {
                while (k < limit && runs[k] < minRun) ++k;
            } else {
                k = limit;
            }
            const std::int64_t n = k - i;
            out.push_back(static_cast<std::uint8_t>(rle ? 2 * n : n));
            out.insert(out.end(), b + i, b + k);
            i = k;
        }
        x = e;
    }
}

}  // namespace

Bytes CAMImage::palette(ByteView bytes) {
    const std::size_t count = std::min<std::size_t>(768, bytes.size());
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(std::min(255, bytes[i] * 255 / 63));
    return out;
}

std::vector<std::int64_t> CAMImage::frameOffsets(ByteView image) {
    const std::int64_t count = u16(image, 4);
    std::vector<std::int64_t> offsets;
    offsets.reserve(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) offsets.push_back(u32(image, 6 + 6 * k));
    return offsets;
}

CAMFrame CAMImage::decodeFrame(ByteView image, std::int64_t at) {
    DecodeBudget budget = budgetFor(image);
    return decode(image, at, budget);
}

std::vector<CAMFrame> CAMImage::frames(ByteView image) {
    DecodeBudget budget = budgetFor(image);
    std::vector<CAMFrame> out;
    for (std::int64_t o : frameOffsets(image)) out.push_back(decode(image, o, budget));
    return out;
}

Bytes CAMImage::encodeFrame(int width, int height, ByteView pixels, int hotX, int hotY, bool rle,
                            std::optional<ByteView> mask, int minRun) {
    // The header holds 16-bit sizes; larger ones, or buffers too short for them, are caller faults.
    if (width < 0 || width > 0xFFFF || height < 0 || height > 0xFFFF)
        throw std::invalid_argument("CAM frame size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is outside 0 ... 65535");
    const std::int64_t w = width;
    const std::int64_t h = height;
    if (static_cast<std::int64_t>(pixels.size()) < w * h || (mask && static_cast<std::int64_t>(mask->size()) < w * h))
        throw std::invalid_argument("CAM frame pixels or mask are shorter than width x height");

    Bytes rows;
    std::vector<std::int64_t> rowStart(static_cast<std::size_t>(h));
    std::vector<std::int32_t> runs(static_cast<std::size_t>(h > 0 ? w : 0));
    for (std::int64_t r = 0; r < h; ++r) {
        rowStart[static_cast<std::size_t>(r)] = static_cast<std::int64_t>(rows.size());
        encodeRow(rows, pixels.data() + r * w, mask ? mask->data() + r * w : nullptr, w, rle, minRun, runs);
    }

    Bytes out;
    out.reserve(static_cast<std::size_t>(10 + 2 * h) + rows.size());
    put16(out, rle ? 1 : 0);
    put16(out, w);
    put16(out, h);
    put16(out, hotX);
    put16(out, hotY);
    for (std::int64_t r = 0; r < h; ++r) {
        // Counted from the offset's own position to the row's data.
        const std::int64_t value = (2 * h - 2 * r) + rowStart[static_cast<std::size_t>(r)];
        if (value > 0xFFFF) throw FormatError("row offset " + std::to_string(value) + " does not fit a u16");
        put16(out, value);
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace quarvane
