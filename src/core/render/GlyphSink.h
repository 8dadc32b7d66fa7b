#pragma once

#include <cstdint>

#include "formats/CaptionFont.h"
#include "formats/Framebuffer.h"
#include "hires/HiResFrame.h"

namespace quarvane {

// A glyph placed on a monitor screen: its top-left pixel in 320 x 200 coordinates and its colour.
// The glyph belongs to a font the screen keeps loaded.
struct PlacedGlyph {
    const CaptionFont::Glyph* glyph = nullptr;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::uint8_t colour = 0;
};

// Where a monitor screen's text goes. The screen lays out its glyphs once and hands them to the sink
// of its target, so the 320 x 200 picture and a high-resolution frame show the same letters.
class GlyphSink {
public:
    virtual ~GlyphSink() = default;
    // Draws every ink pixel (non-zero in the glyph's rows) of the glyph in `colour`, the glyph's
    // top-left at (x, y) in 320 x 200 coordinates, clipped to the target.
    virtual void put(const CaptionFont::Glyph& glyph, std::int64_t x, std::int64_t y, std::uint8_t colour) = 0;
};

// Glyphs into the 320 x 200 picture.
class PictureGlyphSink final : public GlyphSink {
public:
    explicit PictureGlyphSink(Framebuffer& target) : target_(target) {}
    void put(const CaptionFont::Glyph& glyph, std::int64_t x, std::int64_t y, std::uint8_t colour) override;

private:
    Framebuffer& target_;
};

// Glyphs into a high-resolution frame, each ink pixel a scale x scale block.
class HiResGlyphSink final : public GlyphSink {
public:
    explicit HiResGlyphSink(HiResFrame& target) : target_(target) {}
    void put(const CaptionFont::Glyph& glyph, std::int64_t x, std::int64_t y, std::uint8_t colour) override;

private:
    HiResFrame& target_;
};

}  // namespace quarvane
