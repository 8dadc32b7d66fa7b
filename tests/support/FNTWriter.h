#pragma once

#include <vector>

#include "formats/Bytes.h"
#include "formats/CaptionFont.h"

namespace quarvane::testing {

// A glyph's bytes: the 10-byte header, zeroed row offsets and the rows written as items
// (transparent 0 pixels skipped where a skip byte can hold them).
Bytes fntGlyph(const CaptionFont::Glyph& glyph);

// A glyph with hand-written row bytes after the header and row offsets.
Bytes fntRawGlyph(int width, int height, int xAnchor, int baseline, const Bytes& rowBytes);

// A FNT file: the header, a table entry per glyph, then the glyphs back to back in order.
Bytes fntFile(int height, int maxWidth, const std::vector<Bytes>& glyphs);

}  // namespace quarvane::testing
