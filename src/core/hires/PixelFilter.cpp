/*
 * Scales an indexed picture up by a factor while keeping it in palette indices, steered by an RGB
 * guide picture at the large size. constrain checks its inputs and uses canon to tell which
 * indices share a colour. Then, for each source pixel, it picks for each of the factor x factor
 * sub-pixels the neighbouring index nearest the guide. The sub-pixels where that choice gains
 * least keep the source index.
 */
#include "hires/PixelFilter.h"

#include <algorithm>
#include <stdexcept>

namespace quarvane {

namespace {

constexpr std::size_t paletteSize = 768;

std::int32_t squaredDistance(const std::uint8_t* colour, const std::int32_t* guide) {
    // Channels are 0 to 255 on both sides, so the sum is at most 3 x 255 x 255 = 195075, which
    // fits in 32 bits.
    const std::int32_t dr = colour[0] - guide[0], dg = colour[1] - guide[1], db = colour[2] - guide[2];
    return dr * dr + dg * dg + db * db;
}

}  // namespace

std::array<int, 256> PixelFilter::canon(ByteView palette) {
    if (palette.size() < paletteSize) throw std::invalid_argument("a palette holds 768 bytes");
    std::array<int, 256> result{};
    // Each index maps to the lowest index with the same three bytes, or to itself when there is
    // none: with entries 4 and 9 both black, 9 maps to 4. Only the first 768 bytes are read.
    for (int i = 0; i < 256; ++i) {
        result[i] = i;
        for (int j = 0; j < i; ++j) {
            if (std::equal(palette.begin() + 3 * j, palette.begin() + 3 * j + 3, palette.begin() + 3 * i)) {
                result[i] = j;
                break;
            }
        }
    }
    return result;
}

std::vector<int> PixelFilter::constrain(std::span<const int> src, int width, int height,
                                        std::span<const std::int32_t> guide, ByteView palette,
                                        std::optional<ByteView> solid, int factor) {
    if (width < 0 || height < 0 || factor < 1 || factor > 16) throw std::invalid_argument("constrain: bad size or factor");
    const std::size_t area = std::size_t(width) * std::size_t(height);
    const int bigWidth = width * factor;
    const std::size_t bigArea = area * std::size_t(factor) * std::size_t(factor);
    if (src.size() != area || guide.size() != 3 * bigArea || (solid && solid->size() != area))
        throw std::invalid_argument("constrain: picture, guide and solid map differ in size");
    // This is checked before any palette lookup, because 3 x index must stay inside the 768 bytes.
    if (std::any_of(src.begin(), src.end(), [](int v) { return v < 0 || v > 255; }))
        throw std::invalid_argument("constrain: an index outside the palette");
    if (std::any_of(guide.begin(), guide.end(), [](std::int32_t v) { return v < 0 || v > 255; }))
        throw std::invalid_argument("constrain: a guide value outside 0 to 255");
    const auto same = canon(palette);

    const int n = factor * factor;
    std::vector<int> result(bigArea);
    std::vector<int> chosen(static_cast<std::size_t>(n));
    std::vector<std::int32_t> excess(static_cast<std::size_t>(n));
    std::vector<int> order(static_cast<std::size_t>(n));
    // With width or height 0, the loops never run and the result is empty.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // b is the source index, which half of the sub-pixels keep.
            const int b = src[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            std::array<int, 9> candidates{};
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                // Edges are clamped, so a border pixel counts its own row or column again; the
                // centre is always b, so b is always a candidate.
                const int cy = std::clamp(y + dy, 0, height - 1);
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::size_t at = std::size_t(cy) * std::size_t(width) + std::size_t(std::clamp(x + dx, 0, width - 1));
                    // A neighbour whose solid entry is 0 offers b instead, so its own index can
                    // never be chosen.
                    candidates[count++] = solid && (*solid)[at] == 0 ? b : src[at];
                }
            }
            std::sort(candidates.begin(), candidates.end());
            // Equal candidates have equal distances, and the first of the smallest wins: one is enough.
            count = static_cast<int>(std::unique(candidates.begin(), candidates.end()) - candidates.begin());

            const std::uint8_t* own = palette.data() + 3 * b;
            for (int m = 0; m < n; ++m) {
                const std::size_t gx = std::size_t(x) * factor + std::size_t(m % factor);
                const std::size_t gy = std::size_t(y) * factor + std::size_t(m / factor);
                const std::int32_t* g = guide.data() + 3 * (gy * std::size_t(bigWidth) + gx);
                // Candidates are sorted, so among equally near ones the lowest index wins.
                int pick = candidates[0];
                std::int32_t best = squaredDistance(palette.data() + 3 * pick, g);
                for (int c = 1; c < count; ++c) {
                    const std::int32_t d = squaredDistance(palette.data() + 3 * candidates[c], g);
                    if (d < best) {
                        best = d;
                        pick = candidates[c];
                    }
                }
                chosen[m] = pick;
                // -1 marks a choice with b's colour and ranks it first; otherwise the value is b's
                // distance minus the best, at least 0 because b is a candidate, and measures how
                // much worse keeping b would look.
                excess[m] = same[pick] == same[b] ? -1 : squaredDistance(own, g) - best;
            }
            // A sub-pixel's rank (how many have a smaller excess, or an equal one and come first) is
            // its place in a stable sort by excess; the first half keeps B.
            for (int m = 0; m < n; ++m) {
                int at = m;
                // Insertion sort with a strict > keeps equal excesses in sub-pixel order; each
                // pixel rewrites order[0..n-1] completely, so nothing carries over from the
                // previous pixel.
                for (; at > 0 && excess[order[at - 1]] > excess[m]; --at) order[at] = order[at - 1];
                order[at] = m;
            }
            for (int rank = 0; rank < n; ++rank) {
                const int m = order[rank];
                const std::size_t gx = std::size_t(x) * factor + std::size_t(m % factor);
                const std::size_t gy = std::size_t(y) * factor + std::size_t(m / factor);
                // Example at factor 2: n is 4, so the two lowest-ranked sub-pixels keep b and the
                // other two take their chosen index; at factor 1, n / 2 is 0, so the single pixel
                // takes its choice.
                result[gy * std::size_t(bigWidth) + gx] = rank < n / 2 ? b : chosen[m];
            }
        }
    }
    return result;
}

}  // namespace quarvane
