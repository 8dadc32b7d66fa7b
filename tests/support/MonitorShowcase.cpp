/*
 * Builds the GOLD showcase from a palette, a screen CAM, a pointer CAM and a font: writeTo puts
 * the files in a game folder, and stage sets states on a MonitorScreen loaded from them. Stage
 * looks elements up by name without checking the result, so the screen must come from screenFile.
 * cameraPicture supplies the frame behind the viewport callback that stage installs.
 */
#include "support/MonitorShowcase.h"

#include "support/FNTWriter.h"
#include "support/MonitorScreenWriter.h"

namespace quarvane::testing {

Bytes MonitorShowcase::palette() {
    Bytes p;
    for (int i = 0; i < 256; ++i) {
        // Levels run from 1 to 63 in steps of 2; for example, i = 40 falls in block 1 (green) at
        // level 17.
        const auto level = static_cast<std::uint8_t>(i % 32 * 2 + 1);
        std::uint8_t r = 0, g = 0, b = 0;
        switch (i / 32) {
            case 0: r = level; break;
            case 1: g = level; break;
            case 2: b = level; break;
            case 3: r = g = level; break;
            case 4: r = g = b = level; break;
            case 5: g = b = level; break;
            case 6: r = b = level; break;
            // Entries 224 to 255 are mixed colours: i = 224 gives red 32, green 31 and blue 32,
            // because 672 mod 64 is 32.
            default:
                r = static_cast<std::uint8_t>(i % 64);
                g = static_cast<std::uint8_t>(63 - i % 64);
                b = static_cast<std::uint8_t>(i * 3 % 64);
        }
        p.insert(p.end(), {r, g, b});
    }
    return p;
}

Bytes MonitorShowcase::screenFile() {
    using Style = std::pair<std::array<std::uint8_t, 5>, std::uint8_t>;
    // Style byte 2 is the font number, which matches the DATA/2.FNT that writeTo writes.
    const Style text{{28, 60, 124, 190, 220}, 2};
    // Each label takes its button's box, and the background value 140 lies in the grey ramp from
    // 128 to 159.
    return monitorScreenFile(screen, palette(), 140,
                             {
                                 {.name = "CAMV", .x = 216, .y = 16, .width = 96, .height = 60, .fill = 9},
                                 {.name = "OKAB", .x = 16, .y = 20, .width = 48, .height = 14, .fill = 40, .frames = 6, .step = 3},
                                 {.name = "OKAL", .x = 16, .y = 20, .width = 48, .height = 14, .fill = 6, .style = text},
                                 {.name = "NOPB", .x = 16, .y = 40, .width = 48, .height = 14, .fill = 64, .frames = 3, .step = 4},
                                 {.name = "NOPL", .x = 16, .y = 40, .width = 48, .height = 14, .fill = 6, .style = text},
                                 {.name = "HLPB", .x = 16, .y = 60, .width = 48, .height = 14, .fill = 96, .frames = 3, .step = 8},
                                 {.name = "HLPL", .x = 16, .y = 60, .width = 48, .height = 14, .fill = 6, .style = text},
                                 {.name = "TTLL", .x = 100, .y = 4, .width = 40, .height = 10, .fill = 6, .style = text},
                                 {.name = "INVT", .x = 100, .y = 100, .width = 100, .height = 50, .fill = 7, .style = text},
                                 {.name = "LVLG", .x = 16, .y = 90, .width = 20, .height = 30, .fill = 160, .frames = 4, .step = 8},
                                 {.name = "VOLS", .x = 16, .y = 130, .width = 80, .height = 6, .fill = 192, .frames = 3, .step = 6},
                                 {.name = "GLSX", .x = 60, .y = 150, .width = 120, .height = 30, .fill = 40},
                                 {.name = "LOGP", .x = 230, .y = 100, .width = 40, .height = 40, .fill = 200, .frames = 2, .step = 5},
                             });
}

Bytes MonitorShowcase::fontFile() {
    std::vector<Bytes> glyphs;
    for (int code = 0; code < 128; ++code) {
        CaptionFont::Glyph glyph;
        // Codes up to and including the space are 3 pixels wide and blank; every higher code is 5
        // wide.
        glyph.width = code > ' ' ? 5 : 3;
        glyph.height = 7;
        glyph.baseline = 6;
        glyph.rows.assign(7, Bytes(static_cast<std::size_t>(glyph.width), 0));
        if (code > ' ') {
            // Only columns 0 to 3 are set, so column 4 stays empty as spacing. A pixel is lit in
            // the left column, in the bottom row, or where bit (r + k) mod 7 of the code is 1; for
            // 'A' (65, bits 0 and 6), row 0 lights columns 0 and 1.
            for (int r = 0; r < 7; ++r)
                for (int k = 0; k < 4; ++k)
                    if (k == 0 || r == 6 || (code >> ((r + k) % 7) & 1)) glyph.rows[r][k] = 15;
        }
        glyphs.push_back(fntGlyph(glyph));
    }
    return fntFile(9, 5, glyphs);
}

void MonitorShowcase::writeTo(TempGameFolder& folder) {
    folder.write(std::string("MONITORS/") + screen + ".CAM", screenFile());
    folder.write("MONITORS/POINTER.CAM", monitorPointerFile("ARROW", 4));
    folder.write("DATA/2.FNT", fontFile());
}

Framebuffer MonitorShowcase::cameraPicture() {
    Framebuffer picture;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) picture.palette[static_cast<std::size_t>(i * 3 + k)] = static_cast<std::uint8_t>(i);
    for (int y = 0; y < Framebuffer::height; ++y)
        for (int x = 0; x < Framebuffer::width; ++x)
            picture.pixels[static_cast<std::size_t>(y * Framebuffer::width + x)] = static_cast<std::uint8_t>((x + y) / 2 % 256 / 32 * 32 + 16);
    return picture;
}

void MonitorShowcase::stage(MonitorScreen& screen) {
    using State = MonitorScreen::State;
    // The lookup is dereferenced without a check, so the name must exist on the screen. Leaving
    // out the text clears it to empty.
    const auto show = [&](const char* name, State state, const char* text = "") -> MonitorScreen::Element& {
        MonitorScreen::Element& e = *screen.element(name);
        e.active = true;
        e.state = state;
        e.text = text;
        return e;
    };
    show("OKAB", State::selected);
    show("OKAL", State::selected, "OK");
    show("NOPB", State::disabled);
    show("NOPL", State::disabled, "No");
    show("HLPB", State::highlight);
    show("HLPL", State::highlight, "Help me");
    show("TTLL", State::normal, "A title wider than its box");
    MonitorScreen::Element& list = show("INVT", State::normal);
    list.entries = {{"", "Lamp"}, {"", "Rope"}, {"KEY", "Iron key"}, {"", ""}, {"", "A letter too long for one row of the list"},
                    {"", "Bread"}, {"", "Coin"}};
    // entryTimes must stay as long as entries, with one empty slot per entry, so it has to be
    // resized whenever the list changes.
    list.entryTimes.assign(list.entries.size(), std::nullopt);
    list.selectable = true;
    // Both indices count from zero: selected 2 marks the third entry, "Iron key", and top 1 hides
    // "Lamp".
    list.selected = 2;
    list.top = 1;
    show("LVLG", State::normal).gauge = true;
    // The gauge frame is set through a second lookup, because the reference returned by show was
    // only used to set gauge.
    screen.element("LVLG")->frame = 3;
    MonitorScreen::Element& bars = show("VOLS", State::normal);
    bars.scale = {{1, 75}, {2, 40}};
    show("GLSX", State::normal).frame = 1;
    show("LOGP", State::normal).frame = 2;
    show("CAMV", State::normal);
    screen.viewport = std::make_pair(std::string("CAMV"), std::string("YARD"));
    // Any camera other than YARD yields no frame.
    screen.viewportFrame = [](const std::string& camera) -> std::optional<Framebuffer> {
        if (camera != "YARD") return std::nullopt;
        return cameraPicture();
    };
    // The kind is the fourth character of the name, so 'X' makes GLSX, and only GLSX, translucent.
    screen.translucentKinds = {'X'};
    screen.pointer = {300, 170};
    screen.pointerFrame = 2;
}

}  // namespace quarvane::testing
