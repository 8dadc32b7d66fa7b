#pragma once

#include <cstdint>
#include <vector>

#include "formats/Bytes.h"
#include "formats/CaptionFont.h"
#include "formats/Framebuffer.h"
#include "render/MonitorScreen.h"
#include "support/TempGameFolder.h"

namespace quarvane::testing {

// A monitor screen with one of everything a screen draws, for the drawing's golden pictures and
// its benchmark: the screen GOLD (monitorScreenFile) over a background of grey 140, the pointer
// POINTER (the image ARROW of 4 frames) and the font DATA/2.FNT.
//
// Palette (6-bit): red, green, blue and yellow ramps of 32 entries (levels 1 to 63) from 0, 32, 64
// and 96, the greys 128 to 159 (the screen's grey ramp), cyan and magenta ramps from 160 and 192,
// mixed colours above.
// Elements: the viewport CAMV (96 x 60 at (216, 16)); the buttons OKAB (6 frames from 40),
// NOPB (3 frames from 64) and HLPB (3 frames from 96) with their labels OKAL, NOPL and HLPL;
// the label TTLL, narrower than its text; the list INVT (100 x 50 at (100, 100)); the gauge LVLG
// (4 frames from 160); the scale bars VOLS (3 frames from 192); the picture GLSX, drawn
// translucently; the picture LOGP (2 frames from 200).
struct MonitorShowcase {
    static constexpr const char* screen = "GOLD";
    static Bytes palette();
    static Bytes screenFile();
    // Line height 9; glyphs 33 to 127 of 5 x 7 (baseline 6) in a pattern of their code, the space
    // 3 pixels wide.
    static Bytes fontFile();
    // GOLD, POINTER and DATA/2.FNT.
    static void writeTo(TempGameFolder& folder);
    // What the viewport's camera shows: diagonal grey steps through a grey palette.
    static Framebuffer cameraPicture();
    // Every element active in the states of the golden pictures: OKAB selected, NOPB disabled,
    // HLPB highlighted; a list of seven entries, the third selected, scrolled by one row; the gauge at 3; the bars
    // at 75 and 40 percent; GLSX translucent; the pointer's frame 2 at (300, 170); the viewport
    // showing the camera "YARD" from cameraPicture().
    static void stage(MonitorScreen& screen);
};

}  // namespace quarvane::testing
