// The upscaled image pipeline: one game picture to one high-resolution cel of the art pack.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "formats/FormatError.h"
#include "formats/Framebuffer.h"
#include "hires/PixelFilter.h"
#include "hires/PixelPackBuilder.h"

namespace quarvane {

namespace {

// The indexed screen's sides: a finished room picture must hold exactly 320 x 200 bytes, and
// upscalerSide falls back to these sides when rounding up would reach its limit.
constexpr int screenWidth = 320;
constexpr int screenHeight = 200;

std::size_t areaOf(int width, int height) {
    if (width < 0 || height < 0) throw std::invalid_argument("a picture has no negative side");
    return std::size_t(width) * std::size_t(height);
}

void requireSize(std::size_t actual, std::size_t expected, const char* what) {
    if (actual != expected) throw std::invalid_argument(std::string(what) + " does not match its picture's size");
}

// A frame is usable only when its pixels and its mask each hold one byte per pixel; either
// mismatch throws before any indexing.
void requireFrame(const CAMFrame& frame) {
    const std::size_t area = areaOf(frame.width, frame.height);
    requireSize(frame.pixels.size(), area, "a frame's pixels");
    requireSize(frame.mask.size(), area, "a frame's mask");
}

// The upscaler's side for a picture side: a multiple of 32 while that stays below `below`, else the
// screen's side; never less than the picture's own. (A height of 193 to 200 thus becomes 200.)
int upscalerSide(int side, int below, int screen) {
    // For example, width 100 with below 352 gives 131 < 352, so 131 / 32 * 32 = 128; width 321
    // gives 352, which is not below 352, so 320, and the max restores 321.
    const int padded = side + 31 < below ? (side + 31) / 32 * 32 : screen;
    return std::max(padded, side);
}

// One upscaled value as a guide integer. The upscaler promises 0 to 255; anything else (NaN
// included) is held to that range so that the conversion is defined.
std::int32_t guideValue(float v) {
    // The negated test sends NaN, zero and negatives to 0; values in between are truncated, so
    // 12.9 gives 12.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::int32_t>(v);
}

// Each index is read as three bytes at 3 x index, so index 255 reads bytes 765 to 767 and 768
// bytes cover every index; the result is row-ordered RGB with three bytes per pixel.
Bytes rgbOf(ByteView pixels, ByteView palette) {
    if (palette.size() < 768) throw std::invalid_argument("a palette holds 768 bytes");
    Bytes rgb(3 * pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) std::copy_n(palette.data() + 3 * pixels[i], 3, rgb.data() + 3 * i);
    return rgb;
}

Bytes zeroOrOne(ByteView flags) {
    Bytes out(flags.size());
    std::transform(flags.begin(), flags.end(), out.begin(), [](std::uint8_t v) { return v != 0; });
    return out;
}

}  // namespace

// Nearest-neighbour enlargement turns each byte into a factor x factor block. With factor 2 and
// width 3, source row y is written into output row 2y, six bytes wide, and output row 2y + 1 is
// then copied from it.
Bytes PixelPackBuilder::enlarge(ByteView picture, int width, int height) const {
    requireSize(picture.size(), areaOf(width, height), "a picture");
    const std::size_t f = std::size_t(factor), bigWidth = std::size_t(width) * f;
    Bytes out(picture.size() * f * f);
    for (std::size_t y = 0; y < std::size_t(height); ++y) {
        std::uint8_t* first = out.data() + y * f * bigWidth;
        for (std::size_t x = 0; x < std::size_t(width); ++x)
            std::fill_n(first + x * f, f, picture[y * std::size_t(width) + x]);
        for (std::size_t r = 1; r < f; ++r) std::copy_n(first, bigWidth, first + r * bigWidth);
    }
    return out;
}

// Gives factor x width by factor x height RGB ints from the upscaler's 4x output. Sizes that are
// not fed directly are first padded by edge repetition to upscalerSide's sides, then upscaled,
// then cropped back.
std::vector<std::int32_t> PixelPackBuilder::guide(ByteView rgb, int width, int height) const {
    const std::size_t area = areaOf(width, height);
    requireSize(rgb.size(), 3 * area, "an RGB picture");
    const std::size_t f = std::size_t(factor);
    // Returning early keeps an empty picture from reaching the padding, which reads row height - 1
    // and column width - 1.
    if (area == 0) return {};
    const int pw = upscalerSide(width, 352, screenWidth), ph = upscalerSide(height, 224, screenHeight);
    if (pw > width || ph > height) {
        Bytes padded(3 * std::size_t(pw) * std::size_t(ph));
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                // Positions past the picture repeat its last row and column: with width 100 padded
                // to 128, columns 100 to 127 all copy column 99.
                const std::size_t from = std::size_t(std::min(y, height - 1)) * std::size_t(width) + std::size_t(std::min(x, width - 1));
                std::copy_n(rgb.data() + 3 * from, 3, padded.data() + 3 * (std::size_t(y) * std::size_t(pw) + std::size_t(x)));
            }
        }
        // The padded sides are fixed points of upscalerSide (128 stays 128, 320 stays 320, 200
        // stays 200), so the recursive call upscales directly and the recursion stops after one
        // level.
        const std::vector<std::int32_t> big = guide(padded, pw, ph);
        std::vector<std::int32_t> out(3 * area * f * f);
        const std::size_t row = 3 * std::size_t(width) * f;
        // Each of the height x factor output rows takes the first 3 x width x factor values of the
        // matching padded row, which is 3 x pw x factor values long.
        for (std::size_t y = 0; y < std::size_t(height) * f; ++y)
            std::copy_n(big.begin() + static_cast<std::ptrdiff_t>(3 * y * std::size_t(pw) * f), row,
                        out.begin() + static_cast<std::ptrdiff_t>(y * row));
        return out;
    }

    const std::vector<float> up = upscaler->upscale(rgb, width, height);
    // The upscaler returns 48 values per source pixel: 4 x 4 output pixels with three channels
    // each. Any other count throws before the values are indexed.
    if (up.size() != 48 * area)
        throw FormatError("the upscaler gave " + std::to_string(up.size()) + " values for " + std::to_string(width) +
                          "x" + std::to_string(height) + ", not " + std::to_string(48 * area));
    if (factor == 4) {
        std::vector<std::int32_t> out(up.size());
        std::transform(up.begin(), up.end(), out.begin(), guideValue);
        return out;
    }
    // Any other factor (2): the mean of each 2 x 2 block of the 4x picture.
    const std::size_t upWidth = 4 * std::size_t(width), outWidth = 2 * std::size_t(width);
    std::vector<std::int32_t> out(3 * area * 4);
    for (std::size_t y = 0; y < 2 * std::size_t(height); ++y) {
        for (std::size_t x = 0; x < outWidth; ++x) {
            // Output pixel (x, y) averages the 4x pixels at columns 2x and 2x + 1 of rows 2y (a)
            // and 2y + 1 (b); channel values 10, 20, 30 and 41 have the mean 25.25, which becomes
            // 25.
            const float* a = up.data() + 3 * ((2 * y) * upWidth + 2 * x);
            const float* b = a + 3 * upWidth;
            for (std::size_t c = 0; c < 3; ++c) {
                const float sum = a[c] + a[3 + c] + b[c] + b[3 + c];
                out[3 * (y * outWidth + x) + c] = guideValue(sum * 0.25f);
            }
        }
    }
    return out;
}

// Applies the Scale2x rule, turning each pixel p into a 2 x 2 block. For example, the top-left
// quarter takes u when u equals l, u differs from r and l differs from d; otherwise it keeps p.
// Neighbours past an edge are clamped to the edge, so border pixels compare with themselves. The
// function does not use factor, which is why the same call can double twice at factor 4.
Bytes PixelPackBuilder::scale2x(ByteView picture, int width, int height) {
    requireSize(picture.size(), areaOf(width, height), "a picture");
    const std::size_t w = std::size_t(width), outWidth = 2 * w;
    Bytes out(4 * picture.size());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = picture.data() + std::size_t(y) * w;
        const std::uint8_t* above = picture.data() + std::size_t(std::max(y - 1, 0)) * w;
        const std::uint8_t* below = picture.data() + std::size_t(std::min(y + 1, height - 1)) * w;
        std::uint8_t* top = out.data() + 2 * std::size_t(y) * outWidth;
        std::uint8_t* bottom = top + outWidth;
        for (int x = 0; x < width; ++x) {
            const std::size_t left = std::size_t(std::max(x - 1, 0)), right = std::size_t(std::min(x + 1, width - 1));
            const std::uint8_t p = row[x], u = above[x], d = below[x], l = row[left], r = row[right];
            top[2 * x] = u == l && u != r && l != d ? u : p;
            top[2 * x + 1] = u == r && u != l && r != d ? r : p;
            bottom[2 * x] = d == l && u != l && d != r ? l : p;
            bottom[2 * x + 1] = d == r && d != l && u != r ? d : p;
        }
    }
    return out;
}

// The low-resolution mask is block-enlarged (filled) and also Scale2x-doubled, once or twice at
// factor 4, to give the returned mask. Each position the doubled mask adds beyond the block mask
// gets a colour in passes, copied from its first filled neighbour above, below, left or right.
// Sources come from the block mask, so a corner that Scale2x cuts away can still lend its colour.
PixelPackBuilder::Smoothed PixelPackBuilder::smoothed(ByteView pixels, ByteView mask, int width, int height) const {
    const std::size_t area = areaOf(width, height);
    requireSize(mask.size(), area, "a mask");
    const std::size_t f = std::size_t(factor);
    // pixels must already be factor times larger each way than mask, as enlarge produces.
    requireSize(pixels.size(), area * f * f, "a high-resolution picture");
    const int bigWidth = width * factor, bigHeight = height * factor;

    const Bytes s = zeroOrOne(mask);
    Bytes filled = enlarge(s, width, height);
    Bytes shape = scale2x(s, width, height);
    if (factor == 4) shape = scale2x(shape, 2 * width, 2 * height);

    std::vector<std::size_t> added;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] != 0 && filled[i] == 0) added.push_back(i);

    Smoothed result{Bytes(pixels.begin(), pixels.end()), std::move(shape)};
    std::vector<std::size_t> open = added;
    std::vector<std::size_t> reached;
    while (!open.empty()) {
        // Colours and fills of this pass land after it, so nothing filled now feeds another position.
        std::vector<std::size_t> still;
        reached.clear();
        for (const std::size_t p : open) {
            const int x = static_cast<int>(p % std::size_t(bigWidth)), y = static_cast<int>(p / std::size_t(bigWidth));
            std::optional<std::size_t> from;
            // The bounds tests keep the search on the grid, so a position in the top row never
            // looks above and one in the last column never looks right.
            if (y > 0 && filled[p - std::size_t(bigWidth)]) from = p - std::size_t(bigWidth);
            else if (y + 1 < bigHeight && filled[p + std::size_t(bigWidth)]) from = p + std::size_t(bigWidth);
            else if (x > 0 && filled[p - 1]) from = p - 1;
            else if (x + 1 < bigWidth && filled[p + 1]) from = p + 1;
            if (from) {
                result.pixels[p] = result.pixels[*from];
                reached.push_back(p);
            } else {
                still.push_back(p);
            }
        }
        if (reached.empty()) break;  // cannot happen for a Scale2x outline; never loop forever
        for (const std::size_t p : reached) filled[p] = 1;
        open = std::move(still);
    }
    return result;
}

// Fills every non-solid pixel with the colour of a solid pixel the fewest 4-neighbour steps away,
// on a grid that wraps at its edges; pass k colours the pixels at distance k. The copy comes back
// unchanged when solid is empty, has no solid pixel, or is entirely solid.
Bytes PixelPackBuilder::dilate(ByteView rgb, ByteView solid, int width, int height) {
    const std::size_t area = areaOf(width, height);
    requireSize(rgb.size(), 3 * area, "an RGB picture");
    Bytes out(rgb.begin(), rgb.end());
    if (solid.empty()) return out;
    requireSize(solid.size(), area, "a solid map");
    Bytes map = zeroOrOne(solid);
    const auto solidCount = static_cast<std::size_t>(std::count(map.begin(), map.end(), 1));
    if (solidCount == 0 || solidCount == area) return out;

    // A pass colours exactly the pixels next to one that was solid before it, each from the first of
    // above, below, left, right (wrapping) that was: so only the neighbours of the pixels coloured
    // last pass need a look.
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    // With w 4 and h 3, above(1) is 9, in the last row, and left(4) is 7, at the end of the same
    // row.
    auto above = [&](std::size_t p) { return (p / w + h - 1) % h * w + p % w; };
    auto below = [&](std::size_t p) { return (p / w + 1) % h * w + p % w; };
    auto left = [&](std::size_t p) { return p / w * w + (p % w + w - 1) % w; };
    auto right = [&](std::size_t p) { return p / w * w + (p % w + 1) % w; };

    std::vector<std::size_t> frontier;
    for (std::size_t p = 0; p < area; ++p)
        if (map[p]) frontier.push_back(p);
    // queued keeps a pixel that borders several frontier pixels from being listed twice in one
    // pass.
    Bytes queued(area);
    std::vector<std::size_t> next;
    while (!frontier.empty()) {
        next.clear();
        for (const std::size_t p : frontier) {
            for (const std::size_t q : {above(p), below(p), left(p), right(p)}) {
                if (map[q] || queued[q]) continue;
                queued[q] = 1;
                next.push_back(q);
            }
        }
        for (const std::size_t q : next) {
            // q was queued beside a solid pixel, and the wrapped neighbour relation is mutual, so
            // if above, below and left are not solid then right is.
            std::size_t from = above(q);
            if (!map[from]) from = below(q);
            if (!map[from]) from = left(q);
            if (!map[from]) from = right(q);
            std::copy_n(out.data() + 3 * from, 3, out.data() + 3 * q);
        }
        // Marking happens only after all copies, so pixels coloured in this pass never serve as
        // sources within it.
        for (const std::size_t q : next) map[q] = 1;
        frontier.swap(next);
    }
    return out;
}

// Widens [lo, hi) to the next multiple of 32, capped at limit, extending right as far as limit
// allows and putting the rest on the left. With 0 <= lo <= hi <= limit the result stays in [0,
// limit]. For limit 320, (10, 50) needs 24 and gives (10, 74); (290, 320) needs 2, none of which
// fits on the right, and gives (288, 320).
std::pair<int, int> PixelPackBuilder::grow(int lo, int hi, int limit) {
    const int size = hi - lo;
    const int target = std::min(limit, (size + 31) / 32 * 32);
    const int need = target - size;
    const int right = std::min(limit - hi, need);
    return {lo - (need - right), hi + right};
}

// The frame is block-enlarged, and its masked pixels are painted over the finished room picture. A
// region around the frame's visible part, widened by pad and grown to multiples of 32, is upscaled
// as a guide and constrained to the palette. The constrained pixels replace only the visible part
// of the enlarged frame, while the rest stays blocky. The result is then smoothed by the frame's
// mask and written as prefix/name.frame.
void PixelPackBuilder::buildRoomFrame(std::string_view prefix, ByteView palette, const std::vector<RoomEntry>& entries,
                                      ByteView finished, int entry, int frame) const {
    const RoomEntry& item = entries.at(static_cast<std::size_t>(entry));
    const CAMFrame& cel = item.frames.at(static_cast<std::size_t>(frame));
    requireFrame(cel);
    requireSize(finished.size(), std::size_t(screenWidth) * screenHeight, "a finished room picture");
    const int f = factor, w = cel.width, h = cel.height;
    Bytes up = enlarge(cel.pixels, w, h);

    // The frame's top-left sits at minus its hot spot; cx0 to cx1 and cy0 to cy1 clip that
    // rectangle to the screen.
    const int x0 = -cel.hotX, y0 = -cel.hotY;
    const int cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
    const int cx1 = std::min(x0 + w, screenWidth), cy1 = std::min(y0 + h, screenHeight);
    // A frame wholly off screen skips the upscaler and is written block-enlarged.
    if (cx0 < cx1 && cy0 < cy1) {
        Bytes drawn(finished.begin(), finished.end());
        for (int sy = cy0; sy < cy1; ++sy) {
            for (int sx = cx0; sx < cx1; ++sx) {
                const std::size_t at = std::size_t(sy - y0) * std::size_t(w) + std::size_t(sx - x0);
                if (cel.mask[at] != 0) drawn[std::size_t(sy) * screenWidth + std::size_t(sx)] = cel.pixels[at];
            }
        }
        const auto [gx0, gx1] = grow(std::max(cx0 - pad, 0), std::min(cx1 + pad, screenWidth), screenWidth);
        const auto [gy0, gy1] = grow(std::max(cy0 - pad, 0), std::min(cy1 + pad, screenHeight), screenHeight);
        const int regionWidth = gx1 - gx0, regionHeight = gy1 - gy0;
        std::vector<int> indices;
        Bytes region;
        indices.reserve(areaOf(regionWidth, regionHeight));
        for (int y = gy0; y < gy1; ++y) {
            for (int x = gx0; x < gx1; ++x) {
                indices.push_back(drawn[std::size_t(y) * screenWidth + std::size_t(x)]);
                region.push_back(drawn[std::size_t(y) * screenWidth + std::size_t(x)]);
            }
        }
        const std::vector<std::int32_t> g = guide(rgbOf(region, palette), regionWidth, regionHeight);
        const std::vector<int> constrained =
            PixelFilter::constrain(indices, regionWidth, regionHeight, g, palette, std::nullopt, f);
        const std::size_t constrainedWidth = std::size_t(regionWidth) * std::size_t(f);
        for (int sy = cy0 * f; sy < cy1 * f; ++sy) {
            for (int sx = cx0 * f; sx < cx1 * f; ++sx) {
                // At factor resolution, screen column sx lies sx - x0 x factor into the cel and sx
                // - gx0 x factor into the region: with factor 2, x0 10 and gx0 0, sx 30 is cel
                // column 10 and region column 30.
                const std::size_t at = std::size_t(sy - y0 * f) * std::size_t(w * f) + std::size_t(sx - x0 * f);
                up[at] = static_cast<std::uint8_t>(
                    constrained[std::size_t(sy - gy0 * f) * constrainedWidth + std::size_t(sx - gx0 * f)]);
            }
        }
    }
    const Smoothed cel2 = smoothed(up, cel.mask, w, h);
    writeCel(std::string(prefix) + "/" + item.name + "." + std::to_string(frame), w * f, h * f, cel2.pixels, cel2.mask);
}

// The RGB is dilated so that non-solid pixels carry nearby solid colours into the upscaler, and
// the guide is constrained with the solid map. The result is then cut back to the block-enlarged
// solid map, smoothed, and written at picture.rel, with 255 outside the smoothed mask.
void PixelPackBuilder::buildStandalone(const Texture& picture, ByteView solid, ByteView palette) const {
    const int w = picture.width, h = picture.height, f = factor;
    requireSize(picture.pixels.size(), areaOf(w, h), "a picture's pixels");
    requireSize(solid.size(), picture.pixels.size(), "a solid map");
    const Bytes rgb = dilate(rgbOf(picture.pixels, palette), solid, w, h);
    const std::vector<std::int32_t> g = guide(rgb, w, h);
    const std::vector<int> c = PixelFilter::constrain(std::vector<int>(picture.pixels.begin(), picture.pixels.end()), w,
                                                      h, g, palette, solid, f);
    const Bytes s = zeroOrOne(solid);
    const Bytes big = enlarge(s, w, h);
    Bytes u(big.size());
    // 255 marks positions outside the enlarged solid map; smoothed colours any of these that the
    // smoothed mask adds.
    for (std::size_t i = 0; i < u.size(); ++i) u[i] = big[i] != 0 ? static_cast<std::uint8_t>(c[i]) : 255;
    Smoothed result = smoothed(u, s, w, h);
    for (std::size_t i = 0; i < result.pixels.size(); ++i)
        if (result.mask[i] == 0) result.pixels[i] = 255;
    writeCel(picture.rel, w * f, h * f, result.pixels, result.mask);
}

void PixelPackBuilder::buildTexture(const Texture& texture, ByteView palette) const {
    Bytes solid(texture.pixels.size());
    std::transform(texture.pixels.begin(), texture.pixels.end(), solid.begin(), [](std::uint8_t v) { return v != 255; });
    buildStandalone(texture, solid, palette);
}

void PixelPackBuilder::buildMonitorFrame(std::string_view name, ByteView palette, std::string_view rel,
                                         const MonitorWork& work) const {
    const CAMFrame& frame = work.frame;
    requireFrame(frame);
    // An element is built as a standalone picture whose solid map is its frame mask.
    if (work.kind == MonitorWork::Kind::element) {
        buildStandalone(Texture{std::string(rel), frame.width, frame.height, frame.pixels}, zeroOrOne(frame.mask), palette);
        return;
    }
    // The background is built like a room sprite over an empty screen; its key is
    // "monitors/" + name + "/" + name + ".0", which is the work's own.
    Framebuffer screen;
    screen.blit(frame, 0, 0);
    const std::string screenName(name);
    // A one-entry layer list naming the screen, where entry 0 and frame 0 select that frame.
    buildRoomFrame("monitors/" + screenName, palette, {RoomEntry{screenName, {frame}}}, screen.pixels, 0, 0);
}

}  // namespace quarvane
