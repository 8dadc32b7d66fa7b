/*
 * Serialises FNT fonts for tests, with every field a little-endian 16-bit word. `fntGlyph` encodes
 * each row as skip-and-run items and passes them to `fntRawGlyph`, which adds the 10-byte header
 * and a zeroed row-offset table. `fntFile` then lays the glyphs out after a table of their offsets
 * and sizes.
 */
#include "support/FNTWriter.h"

#include <algorithm>

namespace quarvane::testing {

namespace {
// Only the low 16 bits of v are kept.
void put16(Bytes& out, std::int64_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void putRow(Bytes& out, const Bytes& row) {
    const auto width = static_cast<std::int64_t>(row.size());
    std::int64_t x = 0;
    while (x < width) {
        std::int64_t zeros = 0;
        while (x + zeros < width && row[static_cast<std::size_t>(x + zeros)] == 0) ++zeros;
        // Trailing transparent pixels end the row with a lone skip byte. A row ending in an opaque
        // pixel gets no closing byte, and an empty row writes nothing. Example: {0,0,5,6,0}
        // becomes 2 2 5 6 1.
        if (x + zeros == width && zeros <= 255) {
            out.push_back(static_cast<std::uint8_t>(zeros));  // closing skip
            return;
        }
        const std::int64_t skip = std::min<std::int64_t>(zeros, 255);
        const std::int64_t start = x + skip;
        // A pixel run stops at the next transparent pixel, unless a skip could not reach past it.
        std::int64_t end = start + 1;
        while (end < width && end - start < 255 && row[static_cast<std::size_t>(end)] != 0) ++end;
        out.push_back(static_cast<std::uint8_t>(skip));
        out.push_back(static_cast<std::uint8_t>(end - start));
        out.insert(out.end(), row.begin() + start, row.begin() + end);
        x = end;
    }
}
}  // namespace

Bytes fntRawGlyph(int width, int height, int xAnchor, int baseline, const Bytes& rowBytes) {
    Bytes out;
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    put16(out, xAnchor);
    put16(out, baseline);
    out.resize(out.size() + 2 * static_cast<std::size_t>(height), 0);
    out.insert(out.end(), rowBytes.begin(), rowBytes.end());
    return out;
}

Bytes fntGlyph(const CaptionFont::Glyph& glyph) {
    Bytes rows;
    for (const Bytes& row : glyph.rows) putRow(rows, row);
    return fntRawGlyph(glyph.width, glyph.height, glyph.xAnchor, glyph.baseline, rows);
}

Bytes fntFile(int height, int maxWidth, const std::vector<Bytes>& glyphs) {
    Bytes out;
    put16(out, height);
    put16(out, maxWidth);
    put16(out, static_cast<std::int64_t>(glyphs.size()));
    // Glyph data starts after the 6-byte header and the 6-byte entries: two glyphs of 20 and 30
    // bytes get offsets 18 and 38.
    std::int64_t offset = 6 + 6 * static_cast<std::int64_t>(glyphs.size());
    for (const Bytes& g : glyphs) {
        put16(out, offset & 0xFFFF);
        put16(out, offset >> 16);
        put16(out, static_cast<std::int64_t>(g.size()));
        offset += static_cast<std::int64_t>(g.size());
    }
    for (const Bytes& g : glyphs) out.insert(out.end(), g.begin(), g.end());
    return out;
}

}  // namespace quarvane::testing
