#pragma once

#include "formats/Bytes.h"
#include "formats/CaptionFont.h"

namespace quarvane::testing {

// Fonts for the settings overlay's drawing (FNT files through FNTWriter). Line height `height`;
// glyphs from the space (2 pixels wide, no ink) up: each other glyph is 3 + code % 3 pixels wide
// and height - 1 rows tall with its baseline on its last row (height - 2), a frame of ink
// (index 15) around a pattern of the code's bits, so glyphs differ from each other. With
// `withCedilla` the font has 256 glyphs, code page 437's accented letters among them (0x87 is
// ç); without, 128 glyphs and none at 0x87.
Bytes settingsFontFile(int height, bool withCedilla);
CaptionFont settingsFont(int height, bool withCedilla);

}  // namespace quarvane::testing
