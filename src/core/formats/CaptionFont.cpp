/*
 * Parses an FNT file into full-width glyph rows and measures text with them. The constructor
 * checks the 6-byte header and the 6-byte-per-glyph table, then decodes each glyph's (skip, count,
 * pixels) items into rows, charging every row against one font-wide byte limit. glyph maps a
 * scalar straight to a table index, advance adds one spacing column, and textWidth sums advances
 * over UTF-8 scalars.
 */
#include "formats/CaptionFont.h"

#include <algorithm>
#include <string>

#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

FormatError glyphError(std::int64_t index, const char* fault) {
    return FormatError("FNT glyph " + std::to_string(index) + " " + fault);
}

}  // namespace

CaptionFont::CaptionFont(ByteView data) {
    const auto length = static_cast<std::int64_t>(data.size());
    if (length < 6) throw FormatError("FNT header is truncated");
    height = static_cast<int>(u16(data, 0));
    maxWidth = static_cast<int>(u16(data, 2));
    const std::int64_t count = u16(data, 4);
    // With 3 glyphs the table ends at byte 6 + 18 = 24, so a 20-byte file fails here.
    if (length < 6 + 6 * count) throw FormatError("FNT glyph table is truncated");

    std::int64_t spent = 0;
    glyphs.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t off = u32(data, 6 + 6 * i);
        const std::int64_t end = off + u16(data, 10 + 6 * i);
        if (off > length || end > length) throw glyphError(i, "is outside the file");
        if (end - off < 10) throw glyphError(i, "header is truncated");

        Glyph g;
        g.width = static_cast<int>(u16(data, off + 2));
        g.height = static_cast<int>(u16(data, off + 4));
        g.xAnchor = static_cast<int>(s16(data, off + 6));
        g.baseline = static_cast<int>(u16(data, off + 8));
        const std::int64_t width = g.width;
        std::int64_t p = off + 10 + 2 * std::int64_t{g.height};
        if (p > end) throw glyphError(i, "row offsets are truncated");

        // Charged before the rows are built, so an oversized glyph fails before any allocation; a
        // 10 x 12 glyph adds 12 x (10 + 32) = 504.
        spent += std::int64_t{g.height} * (width + rowOverhead);
        if (spent > maxGlyphBytes) throw glyphError(i, "exceeds the font size limit");

        g.rows.reserve(static_cast<std::size_t>(g.height));
        for (int r = 0; r < g.height; ++r) {
            Bytes row(static_cast<std::size_t>(width), 0);
            std::int64_t x = 0;
            while (x < width) {
                if (p >= end) throw glyphError(i, "row is truncated");
                x += data[static_cast<std::size_t>(p)];
                // A skip reaching the row's end closes the row with no count byte; the rest of the
                // row stays 0, transparent.
                if (x >= width) {
                    p += 1;
                    break;
                }
                if (p + 1 >= end) throw glyphError(i, "run count is truncated");
                const std::int64_t n = data[static_cast<std::size_t>(p + 1)];
                if (n == 0 || x + n > width || p + 2 + n > end) throw glyphError(i, "has an invalid run");
                std::copy_n(data.begin() + p + 2, n, row.begin() + x);
                p += 2 + n;
                x += n;
            }
            g.rows.push_back(std::move(row));
        }
        // The glyph's span must be consumed exactly by its rows; spare or missing bytes both fail.
        if (p != end) throw glyphError(i, "size does not match its rows");
        glyphs.push_back(std::move(g));
    }
}

const CaptionFont::Glyph* CaptionFont::glyph(char32_t scalar) const {
    // Codes 0 to 31 never get a glyph, even when the table has entries for them.
    if (scalar < 32 || scalar >= glyphs.size()) return nullptr;
    return &glyphs[scalar];
}

int CaptionFont::advance(char32_t scalar) const {
    const Glyph* g = glyph(scalar);
    return g ? g->width + 1 : 1;
}

std::int64_t CaptionFont::textWidth(std::string_view text) const {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < text.size();) sum += advance(nextUtf8Scalar(text, i));
    return sum;
}

}  // namespace quarvane
