// Monitor screen drawing: the whole screen into the 320 x 200 picture or a high-resolution frame,
// labels, lists, glyphs and the camera viewport.
#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "formats/FramePaint.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "render/MonitorScreen.h"

namespace quarvane {

namespace {

constexpr std::int64_t screenWidth = Framebuffer::width;
constexpr std::int64_t screenHeight = Framebuffer::height;

// Positions far off the screen draw nothing either way; keeping them in this range keeps the
// placement arithmetic of hand-set pointer positions from overflowing.
constexpr std::int64_t farOff = std::int64_t{1} << 24;

// Clamps to plus or minus 2^24, so pointer arithmetic and the later scaling by at most 4 stay far
// from overflow.
std::int64_t onScreenRange(std::int64_t v) { return std::clamp(v, -farOff, farOff); }

// Marks a frame drawn at full width. frame() passes it on unscaled.
constexpr std::int64_t allColumns = kInt64Max;

// The grey of every palette index: the brightest channel in the game's 6-bit scale, rounded up,
// on the 18 greys from index 128.
std::array<std::uint8_t, 256> underlayGreys(const Bytes& palette) {
    // Takes the brightest channel of each index, with missing palette bytes counting 0. That is
    // scaled to 0...63, rounding up, then mapped onto 128...145. Channel 255 gives v 63 and grey
    // 128 + 567 / 32 = 145; channel 1 gives v 1 and grey 128.
    std::array<std::uint8_t, 256> greys{};
    for (std::size_t i = 0; i < greys.size(); ++i) {
        std::int64_t brightest = 0;
        for (std::size_t k = 0; k < 3; ++k)
            if (i * 3 + k < palette.size()) brightest = std::max<std::int64_t>(brightest, palette[i * 3 + k]);
        const std::int64_t v = (63 * brightest + 254) / 255;
        greys[i] = static_cast<std::uint8_t>(128 + 9 * v / 32);
    }
    return greys;
}

// Converts only the overlapping prefix; the target's size is not changed.
void greyInto(const Bytes& from, const std::array<std::uint8_t, 256>& greys, Bytes& into) {
    const std::size_t count = std::min(from.size(), into.size());
    for (std::size_t i = 0; i < count; ++i) into[i] = greys[from[i]];
}

// The glyphs of a text from the pen position on one baseline; every scalar, drawn or not, moves
// the pen on by the spacing.
void place(const std::string& text, const CaptionFont& font, std::int64_t pen, std::int64_t baseline,
           std::int64_t spacing, std::uint8_t colour, std::vector<PlacedGlyph>& out) {
    // nextUtf8Scalar moves i past one scalar. A glyph's top-left is the pen minus its anchor and
    // the baseline minus its own baseline. With pen 10, glyph width 5 and spacing 1, the next pen
    // is 16.
    for (std::size_t i = 0; i < text.size();) {
        if (const CaptionFont::Glyph* g = font.glyph(nextUtf8Scalar(text, i))) {
            out.push_back(PlacedGlyph{g, pen - g->xAnchor, baseline - g->baseline, colour});
            pen += g->width;
        }
        pen += spacing;
    }
}

}  // namespace

void PictureGlyphSink::put(const CaptionFont::Glyph& glyph, std::int64_t x, std::int64_t y, std::uint8_t colour) {
    // Rows are limited to what the pixel buffer holds, at most 200, and each pixel is clipped
    // before it is written.
    const std::int64_t rows = std::min<std::int64_t>(screenHeight, static_cast<std::int64_t>(target_.pixels.size()) / screenWidth);
    for (std::size_t r = 0; r < glyph.rows.size(); ++r) {
        const std::int64_t py = y + static_cast<std::int64_t>(r);
        if (py < 0 || py >= rows) continue;
        const Bytes& ink = glyph.rows[r];
        for (std::size_t k = 0; k < ink.size(); ++k) {
            const std::int64_t px = x + static_cast<std::int64_t>(k);
            if (ink[k] != 0 && px >= 0 && px < screenWidth) target_.pixels[static_cast<std::size_t>(py * screenWidth + px)] = colour;
        }
    }
}

void HiResGlyphSink::put(const CaptionFont::Glyph& glyph, std::int64_t x, std::int64_t y, std::uint8_t colour) {
    // Off the screen entirely: nothing to draw, and the frame takes int positions.
    if (x >= screenWidth || y >= screenHeight || x + glyph.width <= 0 || y + static_cast<std::int64_t>(glyph.rows.size()) <= 0)
        return;
    target_.drawGlyph(glyph.rows, static_cast<int>(x), static_cast<int>(y), colour);
}

// Needs the camera callback and a grey ramp. The box is clipped to the screen, the camera picture
// is rendered at 320 x 200, and it is scaled nearest-neighbour into the box through greyIndex. It
// returns whether anything was drawn, which the high-resolution render uses.
bool MonitorScreen::drawViewport(const std::string& camera, const Element& in, Framebuffer& into) {
    if (!viewportFrame || greyRamp_.empty()) return false;
    if (into.pixels.size() != static_cast<std::size_t>(screenWidth * screenHeight))
        throw std::invalid_argument("Framebuffer pixels are not 320 x 200");
    const std::int64_t x0 = std::max<std::int64_t>(in.x, 0), x1 = std::min(in.x + in.width, screenWidth);
    const std::int64_t y0 = std::max<std::int64_t>(in.y, 0), y1 = std::min(in.y + in.height, screenHeight);
    // An empty box is settled before the camera is rendered; the answer is the same.
    if (x0 >= x1 || y0 >= y1) return false;
    const std::optional<Framebuffer> picture = viewportFrame(camera);
    // A missing or wrongly sized camera picture draws nothing.
    if (!picture || picture->pixels.size() != static_cast<std::size_t>(screenWidth * screenHeight)) return false;
    std::array<std::uint8_t, 256> greys{};
    for (std::size_t i = 0; i < greys.size(); ++i) greys[i] = greyIndex(*picture, static_cast<std::uint8_t>(i));
    std::array<std::int64_t, screenWidth> sourceColumn{};
    // Source columns are computed once per box. For a box at x 80 of width 160, screen column 100
    // reads column (100 - 80) * 320 / 160 = 40.
    for (std::int64_t x = x0; x < x1; ++x) sourceColumn[x] = std::min<std::int64_t>((x - in.x) * screenWidth / in.width, screenWidth - 1);
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::int64_t row = std::min<std::int64_t>((y - in.y) * screenHeight / in.height, screenHeight - 1);
        const std::uint8_t* src = picture->pixels.data() + row * screenWidth;
        std::uint8_t* dst = into.pixels.data() + y * screenWidth;
        for (std::int64_t x = x0; x < x1; ++x) dst[x] = greys[src[sourceColumn[x]]];
    }
    return true;
}

void MonitorScreen::draw(const std::string& text, const Element& in, GlyphSink& put) {
    if (!in.style) return;
    const CaptionFont* f = font(in.style->font);
    if (!f) return;
    const auto state = static_cast<std::int64_t>(in.state);
    // States 0 and 1 take colour 0, state 2 takes colour 1, and states 5 and up take colour 4.
    const std::uint8_t colour = in.style->colours[static_cast<std::size_t>(std::min<std::int64_t>(std::max<std::int64_t>(state, 1) - 1, 4))];
    // Readable spacing is used only when the text still fits the box with it.
    const std::int64_t spacing = readableText && width(text, *f, 1) <= in.width ? 1 : 0;
    // Centres the text; floorDiv puts the odd pixel of an overhang on the left.
    const std::int64_t left = in.x + floorDiv(in.width - width(text, *f, spacing), 2);
    // Centres the font vertically and raises even heights by one. For y 10, height 20 and font
    // height 8: 10 + 14 - 1 = 23.
    const std::int64_t baseline = in.y + (in.height + f->height) / 2 - (f->height % 2 == 0 ? 1 : 0);
    std::vector<PlacedGlyph> glyphs;
    place(text, *f, left, baseline, spacing, colour, glyphs);
    emit(glyphs, put);
}

void MonitorScreen::drawList(const Element& element, GlyphSink& put) {
    if (!element.style) return;
    const CaptionFont* f = font(element.style->font);
    if (!f) return;
    // Rows are one pixel further apart than the font height. The ascent is the tallest glyph
    // baseline, so the first row's letters start inside the box.
    const std::int64_t lineHeight = std::int64_t{f->height} + 1;
    std::int64_t ascent = f->height;
    if (!f->glyphs.empty()) {
        ascent = f->glyphs.front().baseline;
        for (const CaptionFont::Glyph& g : f->glyphs) ascent = std::max<std::int64_t>(ascent, g.baseline);
    }
    const auto overflows = [&](const std::vector<Row>& rows) {
        // A list overflows when its last row would start at or below the box height.
        return (static_cast<std::int64_t>(rows.size()) - 1) * lineHeight >= element.height;
    };
    std::int64_t spacing = readableText ? 1 : 0;
    std::vector<Row> rows = wrappedRows(element, *f, spacing);
    if (readableText && overflows(rows)) {
        // Readable spacing costs width; a list that no longer fits falls back to the plain layout
        // when that one fits.
        std::vector<Row> plain = wrappedRows(element, *f, 0);
        if (!overflows(plain)) {
            rows = std::move(plain);
            spacing = 0;
        }
    }
    const auto count = static_cast<std::int64_t>(rows.size());
    std::vector<PlacedGlyph> glyphs;
    // Starts at the scrolled row, clamped to the row count. It stops once a row would start at or
    // past the height, so a partly visible last row is still drawn. For height 30 and line height
    // 9, rows k 0...3 are drawn.
    for (std::int64_t i = std::clamp<std::int64_t>(element.top, 0, count), k = 0; i < count && k * lineHeight < element.height;
         ++i, ++k) {
        const Row& row = rows[static_cast<std::size_t>(i)];
        // Highlighted rows take colour 1, all others colour 0.
        const std::uint8_t colour = element.style->colours[row.state == State::highlight ? 1 : 0];
        place(row.text, *f, element.x, element.y + k * lineHeight + ascent, spacing, colour, glyphs);
    }
    emit(glyphs, put);
}

// Plain text draws the glyphs as placed. Readable text draws a shadow one pixel down and right,
// then the letters in a brighter colour. That colour is worked out from palette_ once per colour
// and cached in brighterColours.
void MonitorScreen::emit(const std::vector<PlacedGlyph>& glyphs, GlyphSink& put) {
    if (!readableText) {
        for (const PlacedGlyph& g : glyphs) put.put(*g.glyph, g.x, g.y, g.colour);
        return;
    }
    // Every shadow first, so no letter's shadow falls over a neighbouring letter.
    const std::uint8_t shadow = shadowColour();
    for (const PlacedGlyph& g : glyphs) put.put(*g.glyph, g.x + 1, g.y + 1, shadow);
    for (const PlacedGlyph& g : glyphs) {
        auto found = brighterColours.find(g.colour);
        if (found == brighterColours.end()) found = brighterColours.emplace(g.colour, brighterIndex(g.colour, palette_)).first;
        put.put(*g.glyph, g.x, g.y, found->second);
    }
}

namespace {

// What the two renders share after the background: pictures, labels and lists.
struct ScreenPasses {
    // Shared by both renders. scale is 1 for the indexed picture or the frame's factor, and hiRes
    // decides where translucency applies.
    MonitorScreen& screen;
    PaintCanvas canvas;
    std::int64_t scale;
    bool hiRes;

    // The frame's hot spot goes on the canvas origin; the frame's own offsets place it. A column
    // limit other than allColumns is scaled like the frame.
    void frame(const CAMFrame& f, std::int64_t columns, bool translucent) const {
        paintFrame(canvas, f, -std::int64_t{f.hotX} * scale, -std::int64_t{f.hotY} * scale, scale,
              columns == allColumns ? allColumns : columns * scale, translucent);
    }

    // Draws in screen order. Viewports are skipped because render has already drawn them.
    void pictures() const {
        using State = MonitorScreen::State;
        for (const std::string& name : screen.order()) {
            const MonitorScreen::Element& e = *screen.element(name);
            if (!e.active || e.kind == 'V') continue;
            const auto count = static_cast<std::int64_t>(e.frames.size());
            // The indexed picture shades only plain pictures; the high-resolution one every frame
            // of a translucent kind.
            const bool glass = screen.translucentKinds.contains(e.kind);
            const auto at = [&](std::int64_t i) -> const CAMFrame& { return e.frames[static_cast<std::size_t>(i)]; };
            if (e.kind == 'B') {
                if (e.state == State::invisible) continue;
                // Invisible buttons are skipped. A disabled button with fewer than 6 frames shows
                // frame 1; otherwise the state number is capped at the last frame. State 3 with 3
                // frames gives frame 2, and frame 0 is never drawn.
                const std::int64_t f = e.state == State::disabled && count < 6
                                           ? 1
                                           : std::min(static_cast<std::int64_t>(e.state), count - 1);
                if (f >= 1 && f < count) frame(at(f), allColumns, hiRes && glass);
            } else if (e.kind == 'S') {
                for (const auto& [i, percent] : e.scale) {
                    if (i < 0 || i >= count) continue;
                    // A bar draws that percent of its frame's columns. Width 50 at 40 percent
                    // gives 20 columns, and 0 columns draws nothing.
                    const std::int64_t columns = at(i).width * std::clamp<std::int64_t>(percent, 0, 100) / 100;
                    if (columns > 0) frame(at(i), columns, hiRes && glass);
                }
            } else if (!e.gauge) {
                // Label elements show text, not pictures, and frame 0 draws nothing.
                if (e.kind != 'L' && e.frame >= 1 && e.frame < count) frame(at(e.frame), allColumns, glass);
            } else {
                // A gauge shows its level by stacking its frames.
                for (std::int64_t f = 1; f <= std::min(e.frame, count - 1); ++f) frame(at(f), allColumns, hiRes && glass);
            }
        }
    }

    // Labels go first and lists after, so list text lies over any label text.
    void texts(GlyphSink& put) const {
        for (const std::string& name : screen.order()) {
            const MonitorScreen::Element& e = *screen.element(name);
            if (e.active && e.kind == 'L' && !e.text.empty() && e.state != MonitorScreen::State::invisible)
                screen.draw(e.text, e, put);
        }
        for (const std::string& name : screen.order()) {
            const MonitorScreen::Element& e = *screen.element(name);
            if (e.active && e.kind == 'T' && !e.entries.empty()) screen.drawList(e, put);
        }
    }
};

}  // namespace

// Order of layers: palette padded to 768 bytes, black pixels, the greyed underlay, background,
// viewport, pictures, texts and pointer. Later layers cover earlier ones.
void MonitorScreen::render(Framebuffer& into, const Framebuffer* underlay) {
    into.palette = palette_;
    into.palette.resize(768, 0);
    into.pixels.assign(static_cast<std::size_t>(screenWidth * screenHeight), 0);
    if (underlay) greyInto(underlay->pixels, underlayGreys(underlay->palette), into.pixels);
    const PaintCanvas canvas{into.pixels.data(), screenWidth, screenHeight};
    if (background_) paintFrame(canvas, *background_, -std::int64_t{background_->hotX}, -std::int64_t{background_->hotY}, 1, allColumns, false);
    if (viewport) {
        for (const std::string& name : order_) {
            const Element& e = *elements_.at(name);
            if (e.active && e.kind == 'V' && e.name == viewport->first) drawViewport(viewport->second, e, into);
        }
    }
    const ScreenPasses passes{*this, canvas, 1, false};
    passes.pictures();
    PictureGlyphSink sink(into);
    passes.texts(sink);
    // Pointer frame 0, or a frame past the loaded ones, shows no pointer.
    if (pointerFrame >= 1 && pointerFrame < static_cast<std::int64_t>(pointerFrames_.size())) {
        const CAMFrame& f = pointerFrames_[static_cast<std::size_t>(pointerFrame)];
        // The pointer position is clamped first, then moved by fixed offsets and by the frame's
        // hot spot.
        paintFrame(canvas, f, onScreenRange(pointer.x) - 122 - f.hotX, onScreenRange(pointer.y) - 13 - f.hotY, 1, allColumns, false);
    }
}

// Takes the layers of the indexed render at scale 2 or 4; any other scale throws. Pack art
// replaces an indexed frame only when it is exactly scale times its size; otherwise the indexed
// frame is scaled up.
void MonitorScreen::render(HiResFrame& into, HiResPack& pack, const Framebuffer* underlay, const HiResFrame* underlayHi) {
    if (into.scale != 2 && into.scale != 4) throw std::invalid_argument("a high-resolution frame has scale 2 or 4");
    const std::int64_t s = into.scale;
    const std::int64_t w = screenWidth * s, h = screenHeight * s;
    into.pixels.assign(static_cast<std::size_t>(w * h), 0);
    if (underlay) {
        const std::array<std::uint8_t, 256> greys = underlayGreys(underlay->palette);
        // A high-resolution underlay is used only at this scale and size. Otherwise the indexed
        // underlay is greyed and then enlarged.
        if (underlayHi && underlayHi->scale == s && underlayHi->pixels.size() == into.pixels.size()) {
            greyInto(underlayHi->pixels, greys, into.pixels);
        } else {
            Framebuffer grey;
            greyInto(underlay->pixels, greys, grey.pixels);
            into.pixels = HiResFrame(grey, into.scale).pixels;
        }
    }
    const PaintCanvas canvas{into.pixels.data(), w, h};
    // A pack picture counts only at exactly this scale of the indexed one.
    const auto packFrame = [&](const std::string& key, const CAMFrame& indexed) -> std::optional<CAMFrame> {
        std::optional<CAMFrame> art = pack.frame(key);
        if (art && art->width == std::int64_t{indexed.width} * s && art->height == std::int64_t{indexed.height} * s) return art;
        return std::nullopt;
    };
    if (background_) {
        const std::int64_t left = -std::int64_t{background_->hotX} * s, top = -std::int64_t{background_->hotY} * s;
        // The background's pack key uses the screen name twice, with entry 0.
        if (const std::optional<CAMFrame> art = packFrame("monitors/" + name_ + "/" + name_ + ".0", *background_))
            paintFrame(canvas, *art, left, top, 1, allColumns, false);
        else
            paintFrame(canvas, *background_, left, top, s, allColumns, false);
    }
    if (viewport) {
        for (const std::string& name : order_) {
            const Element& e = *elements_.at(name);
            if (!e.active || e.kind != 'V' || e.name != viewport->first) continue;
            // The camera is drawn at 320 x 200 into scratch. Each pixel of the clipped box then
            // becomes an s x s block.
            Framebuffer scratch;
            if (!drawViewport(viewport->second, e, scratch)) continue;
            const std::int64_t x0 = std::max<std::int64_t>(e.x, 0), x1 = std::min(e.x + e.width, screenWidth);
            const std::int64_t y0 = std::max<std::int64_t>(e.y, 0), y1 = std::min(e.y + e.height, screenHeight);
            for (std::int64_t y = y0 * s; y < y1 * s; ++y) {
                // Each of the s output rows of one screen row reads the same scratch row, y / s.
                const std::uint8_t* src = scratch.pixels.data() + (y / s) * screenWidth;
                std::uint8_t* dst = into.pixels.data() + y * w;
                for (std::int64_t x = x0; x < x1; ++x) std::fill_n(dst + x * s, s, src[x]);
            }
        }
    }
    const ScreenPasses passes{*this, canvas, s, true};
    passes.pictures();
    HiResGlyphSink sink(into);
    passes.texts(sink);
    if (pointerFrame >= 1 && pointerFrame < static_cast<std::int64_t>(pointerFrames_.size())) {
        const CAMFrame& f = pointerFrames_[static_cast<std::size_t>(pointerFrame)];
        const std::int64_t left = (onScreenRange(pointer.x) - 122 - f.hotX) * s;
        const std::int64_t top = (onScreenRange(pointer.y) - 13 - f.hotY) * s;
        // The pack key is built from the pointer's CAM name, its first image's name and the frame
        // number, as set by setPointer.
        const std::string key = "monitors/" + pointerCAM_ + "/" + pointerEntry_ + "." + std::to_string(pointerFrame);
        if (const std::optional<CAMFrame> art = packFrame(key, f))
            paintFrame(canvas, *art, left, top, 1, allColumns, false);
        else
            paintFrame(canvas, f, left, top, s, allColumns, false);
    }
}

}  // namespace quarvane
