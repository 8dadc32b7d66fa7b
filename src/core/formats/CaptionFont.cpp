#include "formats/CaptionFont.h"

#include <algorithm>
#include <string>

namespace quarvane {

namespace {

FormatError glyphError(std::int64_t index, const char* fault) {
    return FormatError("FNT glyph " + std::to_string(index) + " " + fault);
}

// The next scalar of a UTF-8 text; an invalid, overlong or truncated sequence yields U+FFFD and
// moves on by one byte.
char32_t nextScalar(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

CaptionFont::CaptionFont(ByteView data) {
    const auto length = static_cast<std::int64_t>(data.size());
    if (length < 6) throw FormatError("FNT header is truncated");
    height = static_cast<int>(u16(data, 0));
    maxWidth = static_cast<int>(u16(data, 2));
    const std::int64_t count = u16(data, 4);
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

        spent += std::int64_t{g.height} * (width + rowOverhead);
        if (spent > maxGlyphBytes) throw glyphError(i, "exceeds the font size limit");

        g.rows.reserve(static_cast<std::size_t>(g.height));
        for (int r = 0; r < g.height; ++r) {
            Bytes row(static_cast<std::size_t>(width), 0);
            std::int64_t x = 0;
            while (x < width) {
                if (p >= end) throw glyphError(i, "row is truncated");
                x += data[static_cast<std::size_t>(p)];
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
        if (p != end) throw glyphError(i, "size does not match its rows");
        glyphs.push_back(std::move(g));
    }
}

const CaptionFont::Glyph* CaptionFont::glyph(char32_t scalar) const {
    if (scalar < 32 || scalar >= glyphs.size()) return nullptr;
    return &glyphs[scalar];
}

int CaptionFont::advance(char32_t scalar) const {
    const Glyph* g = glyph(scalar);
    return g ? g->width + 1 : 1;
}

std::int64_t CaptionFont::textWidth(std::string_view text) const {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < text.size();) sum += advance(nextScalar(text, i));
    return sum;
}

}  // namespace quarvane
