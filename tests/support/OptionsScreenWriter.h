#pragma once

#include <string>

#include "formats/Bytes.h"

namespace quarvane::testing {

// The game files of the options menu: its screen MONITORS/OPTS.CAM, its strings SCRIPT/PIMM.SCP
// and the text record CREDITS of the monitor texts.
struct OptionsScreenWriter {
    // OPTS (monitorScreenFile over a background of 130, the MonitorShowcase palette): the panel
    // FRMA (240 x 170 at (40, 20), grey 140); buttons of five frames (fill 36, step 4) with a
    // label each (the button's first three letters and "L", the same box, colours 228...232, font
    // 0): the main page EXTX, CRDX, LODX, AUDX, GMAX, SAVX, RETX (100 x 14 at x 110, from y 34
    // every 20); the slot page LOKX, LCAX, LNWX (50 x 14 at y 150, from x 70 every 65); the
    // question YESX, NOOX (60 x 14 at (90, 110) and (170, 110)); the audio page SFXX, MSCX (60 x 14
    // at (60, 40) and (60, 62)), AOKX, ACAX (60 x 14 at (90, 150) and (170, 150)); the difficulty
    // page EZYX, MEDX, HRDX (100 x 14 at x 110, from y 50 every 25). Buttons without a label, of
    // five frames too: SFMX, SFPX, MSMX, MSPX (14 x 14 at x 128 and 230, y 40 and 62), SBTX
    // (14 x 14 at (60, 84)), GMMX, GMPX (14 x 14 at (128, 100) and (230, 100)). The arrows LLFX,
    // LRTX (16 x 12 at (60, 120) and (244, 120)); the slots SE1X...SE9X (40 x 20 at x 90 + 50 c,
    // y 40 + 26 r for the slot 3 r + c + 1, fill 70); the slot marker SELG (8 x 8 at (60, 40), 15
    // frames from 160, step 2); the question's picture QSTY and its label QSTL (200 x 50 at
    // (60, 40)); the gauges SFXQ, MSCQ and GMAQ (80 x 14 at x 146, y 40, 62 and 100; 11 frames
    // from 192, step 2).
    static Bytes screenFile();
    // Every string the menu shows, as `< KEY = "/E... /G... /F..." >` lines; OKSTR ("OK") has no
    // language parts, and the German and French parts are missing from a few keys.
    static std::string pimmText();
    // The CREDITS record: a heading line (byte 2), two tabbed columns, blank lines between
    // sections and CR LF line ends; 24 lines in all.
    static std::string creditsText();
};

}  // namespace quarvane::testing
