/*
 * Lays out a caption and draws it over either the 320 x 200 indexed picture or a scaled
 * high-resolution frame. layout splits the text at "~" and centres each line. render then darkens
 * the box through a LazyRemap and uses drawLines to paint shadow and text through a glyph sink.
 * The two render overloads share layout and drawLines and differ only in the box scaling and the
 * sink. remap exposes the same darkening as a full table.
 */
#include "render/SubtitleRenderer.h"

#include <limits>

#include "formats/Latin1Case.h"
#include "formats/IntMath.h"
#include "render/GlyphSink.h"
#include "render/MonitorScreen.h"

namespace quarvane {

namespace {

// Indexed by line count minus one.
constexpr std::array<int, 3> boxTop{185, 175, 165};   // by number of lines
// Line i of n takes entry n-1-i. With three lines, the first line sits on 174 and the last on 194.
constexpr std::array<int, 3> baselines{194, 184, 174};  // from the bottom line up
constexpr int textLeft = 10;
constexpr int textWidth = 300;

// The palette colour nearest to (r, g, b), the lowest index on ties. `palette` holds 768 bytes.
std::uint8_t nearest(ByteView palette, int r, int g, int b) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    // The search stops at an exact match; any later colour at distance 0 would lose the tie
    // anyway.
    for (int i = 0; i < 256 && bestDistance > 0; ++i) {
        const int dr = palette[static_cast<std::size_t>(3 * i)] - r;
        const int dg = palette[static_cast<std::size_t>(3 * i + 1)] - g;
        const int db = palette[static_cast<std::size_t>(3 * i + 2)] - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// The darkening map filled only for the colours the box holds: a caption box shows few colours,
// and a full map costs 65536 distance tests a frame. Entries are those of `remap`.
class LazyRemap {
public:
    // An identity map avoids reading past a short palette and dividing by a divisor below 1.
    LazyRemap(ByteView palette, int divisor) : palette_(palette), divisor_(divisor), identity_(palette.size() < 768 || divisor < 1) {}

    std::uint8_t operator()(std::uint8_t c) {
        if (identity_) return c;
        // The cache lives only as long as this object, and each render builds a new one, so
        // palette changes take effect on the next frame.
        if (!known_[c]) {
            const std::size_t at = std::size_t{c} * 3;
            // For example, colour (200, 100, 40) with divisor 2 maps to the palette entry nearest
            // (100, 50, 20).
            map_[c] = nearest(palette_, palette_[at] / divisor_, palette_[at + 1] / divisor_, palette_[at + 2] / divisor_);
            known_[c] = true;
        }
        return map_[c];
    }

private:
    ByteView palette_;
    int divisor_;
    bool identity_;
    std::array<std::uint8_t, 256> map_{};
    std::array<bool, 256> known_{};
};

// Readable captions sit on a darker box: a quarter of each channel instead of a half.
int divisorFor(bool readable) { return readable ? 4 : 2; }

std::uint8_t colourFor(const SubtitleEvent& caption, const Bytes& palette, bool readable) {
    const auto colour = static_cast<std::uint8_t>(caption.colour & 0xFF);
    return readable ? MonitorScreen::brighterIndex(colour, palette) : colour;
}

// Shadow first, one pixel right and down in index 0, then the text in the caption's colour.
void drawLines(const SubtitleRenderer::Layout& layout, const CaptionFont& font, std::uint8_t colour, GlyphSink& sink) {
    // Each shadow is drawn before its text, so the text overwrites the shadow wherever they
    // overlap.
    for (const SubtitleRenderer::Line& line : layout.lines) {
        SubtitleRenderer::draw(line.text, line.x + 1, line.baseline + 1, font,
                               [&](const CaptionFont::Glyph& glyph, int left, int top) { sink.put(glyph, left, top, 0); });
        SubtitleRenderer::draw(line.text, line.x, line.baseline, font,
                               [&](const CaptionFont::Glyph& glyph, int left, int top) { sink.put(glyph, left, top, colour); });
    }
}

}  // namespace

std::optional<SubtitleRenderer::Layout> SubtitleRenderer::layout(const SubtitleEvent& caption, const CaptionFont& font) {
    std::vector<std::string> pieces;
    std::string_view rest = caption.text;
    // At most two cuts are made, so "a~b~c~d" gives "a", "b" and "c~d", and text without "~" gives
    // one piece.
    while (pieces.size() < 2) {
        const std::size_t cut = rest.find('~');
        if (cut == std::string_view::npos) break;
        pieces.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    pieces.emplace_back(rest);

    const std::size_t n = pieces.size();
    Layout out;
    out.top = boxTop[n - 1];
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t width = font.textWidth(pieces[i]);
        const std::int64_t x = floorDiv(textWidth - width, 2) + textLeft;
        // The width is 64-bit. The lower bound keeps the value in int range, with room left for
        // the later x - anchor and x + 1 arithmetic.
        const auto clampedX = static_cast<int>(std::max<std::int64_t>(x, std::numeric_limits<int>::min() / 2));
        out.lines.push_back(Line{std::move(pieces[i]), clampedX, baselines[n - 1 - i]});
    }
    return out;
}

std::array<std::uint8_t, 256> SubtitleRenderer::remap(ByteView palette, int divisor) {
    LazyRemap lazy(palette, divisor);
    std::array<std::uint8_t, 256> map{};
    // Every entry is computed. The lazy wrapper only supplies the nearest-colour search and its
    // guards.
    for (int c = 0; c < 256; ++c) map[static_cast<std::size_t>(c)] = lazy(static_cast<std::uint8_t>(c));
    return map;
}

int SubtitleRenderer::draw(std::string_view text, int x, int baseline, const CaptionFont& font, const Put& put) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t scalar = nextUtf8Scalar(text, i);
        if (const CaptionFont::Glyph* glyph = font.glyph(scalar)) {
            put(*glyph, x - glyph->xAnchor, baseline - glyph->baseline);
            x += glyph->width + 1;
        } else {
            x += 1;
        }
    }
    return x;
}

void SubtitleRenderer::render(const SubtitleEvent& caption, const CaptionFont& font, bool readable, Framebuffer& into) {
    const std::optional<Layout> lines = layout(caption, font);
    // After this size check, box rows and columns are written without further bounds checks.
    if (!lines || into.pixels.size() < std::size_t{Framebuffer::width} * Framebuffer::height) return;
    LazyRemap darker(into.palette, divisorFor(readable));
    // Both bounds are inclusive, so one line darkens rows 185 to 198, which is 14 rows.
    for (int y = lines->top; y <= boxBottom; ++y) {
        std::uint8_t* row = into.pixels.data() + static_cast<std::size_t>(y) * Framebuffer::width;
        for (int x = boxLeft; x <= boxRight; ++x) row[x] = darker(row[x]);
    }
    PictureGlyphSink sink(into);
    drawLines(*lines, font, colourFor(caption, into.palette, readable), sink);
}

void SubtitleRenderer::render(const SubtitleEvent& caption, const CaptionFont& font, ByteView palette, bool readable,
                              HiResFrame& into) {
    const std::optional<Layout> lines = layout(caption, font);
    const int s = into.scale;
    if (!lines || into.pixels.size() < static_cast<std::size_t>(into.width()) * static_cast<std::size_t>(into.height()))
        return;
    LazyRemap darker(palette, divisorFor(readable));
    // At scale 2 with one line, this covers rows 370 to 397 and columns 10 to 631.
    for (int y = s * lines->top; y < s * (boxBottom + 1); ++y) {
        std::uint8_t* row = into.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(into.width());
        for (int x = s * boxLeft; x < s * (boxRight + 1); ++x) row[x] = darker(row[x]);
    }
    HiResGlyphSink sink(into);
    // colourFor takes a Bytes, so the palette view is copied here.
    drawLines(*lines, font, colourFor(caption, Bytes(palette.begin(), palette.end()), readable), sink);
}

}  // namespace quarvane
