#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "formats/Sha256.h"
#include "host/SettingsScreen.h"
#include "support/FNTWriter.h"
#include "support/FakeSettingsHost.h"
#include "support/MiniGame.h"
#include "support/SettingsFonts.h"

namespace quarvane {
namespace {

using testing::FakeSettingsHost;
using testing::settingsFont;
using Action = SettingsScreen::Action;
using Colour = SettingsScreen::Colour;

constexpr std::size_t pictureBytes = 320 * 200 * 4;

Colour at(const Bytes& rgba, int x, int y) {
    const auto p = static_cast<std::size_t>((y * 320 + x) * 4);
    return {rgba[p], rgba[p + 1], rgba[p + 2]};
}

// The greatest y holding the colour in rows from `fromY` down, or -1.
int lowest(const Bytes& rgba, Colour colour, int fromY = 0) {
    int found = -1;
    for (int y = fromY; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (at(rgba, x, y) == colour) found = y;
    return found;
}

struct Overlay {
    explicit Overlay(bool hasArt = false) {
        auto owned = std::make_unique<FakeSettingsHost>();
        owned->hasArt = hasArt;
        host = owned.get();
        screen = std::make_unique<SettingsScreen>(std::move(owned), std::set<std::uint16_t>{58, 68});
        screen->open();
    }
    // The overlay drawn over a black picture (opaque).
    Bytes drawn(const CaptionFont& font) {
        Bytes rgba(pictureBytes, 0);
        for (std::size_t p = 3; p < rgba.size(); p += 4) rgba[p] = 255;
        screen->render(rgba, font);
        return rgba;
    }
    FakeSettingsHost* host = nullptr;
    std::unique_ptr<SettingsScreen> screen;
};

TEST(SettingsScreenDraw, TargetOfAnotherLengthIsLeftAlone) {
    Overlay o;
    o.screen->capacity = 5;
    for (std::size_t size : {pictureBytes - 4, pictureBytes + 4, std::size_t{0}}) {
        Bytes rgba(size, 0x77);
        o.screen->render(rgba, settingsFont(8, true));
        EXPECT_EQ(rgba, Bytes(size, 0x77));
        EXPECT_EQ(o.screen->capacity, 5);
    }
}

TEST(SettingsScreenDraw, DarkensColoursAndKeepsAlpha) {
    Overlay o;
    Bytes rgba(pictureBytes);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 + i / 4096);
    const Bytes before = rgba;
    o.screen->render(rgba, settingsFont(8, true));
    for (std::size_t p = 3; p < rgba.size(); p += 4) ASSERT_EQ(rgba[p], before[p]) << p;
    // The corners carry no text or band.
    for (std::size_t p : {std::size_t{0}, pictureBytes - 4}) {
        EXPECT_EQ(rgba[p], before[p] >> 2);
        EXPECT_EQ(rgba[p + 1], before[p + 1] >> 2);
        EXPECT_EQ(rgba[p + 2], before[p + 2] >> 2);
    }
}

TEST(SettingsScreenDraw, LayoutOfAnEightPixelFont) {
    Overlay o;
    const Bytes rgba = o.drawn(settingsFont(8, true));
    EXPECT_EQ(o.screen->capacity, 14);
    // The cursor band of the first row: x 8 to 311, y 20 to 30.
    EXPECT_EQ(at(rgba, 311, 20), SettingsScreen::band);
    EXPECT_EQ(at(rgba, 8, 30), SettingsScreen::band);
    EXPECT_EQ(at(rgba, 311, 31), Colour{});
    EXPECT_EQ(at(rgba, 311, 19), Colour{});
    EXPECT_EQ(at(rgba, 7, 25), Colour{});
    EXPECT_EQ(at(rgba, 312, 25), Colour{});
    // Glyphs are 7 rows with the baseline on the last: the title "Settings" spans y 6 to 12 from
    // x 12; the first row's label "Full Screen" (white, the cursor row) y 20 to 26 from x 24; the
    // second row's label in the row colour, 11 rows lower.
    EXPECT_EQ(at(rgba, 12, 6), SettingsScreen::white);
    EXPECT_EQ(at(rgba, 12, 12), SettingsScreen::white);
    EXPECT_EQ(at(rgba, 12, 5), Colour{});
    EXPECT_EQ(at(rgba, 12, 13), Colour{});
    EXPECT_EQ(at(rgba, 24, 20), SettingsScreen::white);
    EXPECT_EQ(at(rgba, 24, 26), SettingsScreen::white);
    EXPECT_EQ(at(rgba, 24, 31), SettingsScreen::dim);
    EXPECT_EQ(at(rgba, 24, 37), SettingsScreen::dim);
    EXPECT_EQ(at(rgba, 24, 38), Colour{});
}

TEST(SettingsScreenDraw, TallFontShowsOnlyTheCursorRow) {
    Overlay o;
    o.screen->handle(Action::down);
    const Bytes rgba = o.drawn(settingsFont(50, false));
    EXPECT_EQ(o.screen->capacity, 1);
    EXPECT_EQ(o.screen->top, 1);
    // One row: top 62, band to 114; its label from x 24; nothing of a second row.
    EXPECT_EQ(at(rgba, 311, 62), SettingsScreen::band);
    EXPECT_EQ(at(rgba, 311, 114), SettingsScreen::band);
    EXPECT_EQ(at(rgba, 311, 115), Colour{});
    EXPECT_EQ(at(rgba, 24, 62), SettingsScreen::white);
    EXPECT_EQ(lowest(rgba, SettingsScreen::dim, 0), 197) << "only the hint line is in the row colour";
    for (int y = 115; y < 145; ++y) EXPECT_EQ(at(rgba, 24, y), Colour{}) << y;
}

TEST(SettingsScreenDraw, PromptAndHintBaselinesDoNotDependOnTheFont) {
    for (int h : {8, 50}) {
        Overlay o;
        o.screen->lastInputWasPad = true;  // the short hint, so the prompt reaches beyond it
        o.screen->message = "That key can\u2019t be used. That key can\u2019t be used.";
        const Bytes rgba = o.drawn(settingsFont(h, true));
        EXPECT_EQ(lowest(rgba, SettingsScreen::white, 175), 193) << h;
        EXPECT_EQ(lowest(rgba, SettingsScreen::dim), 197) << h;
    }
}

TEST(SettingsScreenDraw, PreparedTexts) {
    const CaptionFont with = settingsFont(8, true), without = settingsFont(8, false);
    EXPECT_EQ(SettingsScreen::prepared("Keyboard Controls\u2026", without), U"Keyboard Controls...");
    EXPECT_EQ(SettingsScreen::prepared("Fran\u00e7ais", with), U"Fran\u0087ais");
    EXPECT_EQ(SettingsScreen::prepared("Fran\u00e7ais", without), U"Francais");
    EXPECT_EQ(SettingsScreen::prepared("\u00c4\u00d6\u00dc\u00df\u00e9", with), std::u32string({0x8E, 0x99, 0x9A, 0xE1, 0x82}));
    EXPECT_EQ(SettingsScreen::prepared("\u00c4\u00d6\u00dc\u00df\u00e9", without), U"AOUse");
    EXPECT_EQ(SettingsScreen::prepared("\u00f1\u2019", with), U"\u00f1\u2019") << "other letters stay as they are";
    EXPECT_EQ(SettingsScreen::width("a\u2026", without), without.advance('a') + 3 * without.advance('.'));

    // Drawn: the ellipsis as three full stops, the cedilla as the font's glyph or a plain c.
    const auto drawn = [](const CaptionFont& font, std::string_view s) {
        Bytes rgba(pictureBytes, 0);
        SettingsScreen::text(rgba, font, s, 12, 50, SettingsScreen::white);
        return rgba;
    };
    EXPECT_EQ(drawn(without, "Keyboard Controls\u2026"), drawn(without, "Keyboard Controls..."));
    EXPECT_EQ(drawn(with, "Fran\u00e7ais"), drawn(with, "Fran\u0087ais"));
    EXPECT_NE(drawn(with, "Fran\u00e7ais"), drawn(with, "Francais"));
    EXPECT_EQ(drawn(without, "Fran\u00e7ais"), drawn(without, "Francais"));
}

TEST(SettingsScreenDraw, FitCutsWithoutAnEllipsis) {
    const CaptionFont font = settingsFont(8, true);
    const std::string title(KeyBindings::control("kick")->title);
    ASSERT_GT(SettingsScreen::width(title, font), 160);
    const std::string cut = SettingsScreen::fit(title, 160, font);
    EXPECT_EQ(cut, title.substr(0, cut.size()));
    EXPECT_LE(SettingsScreen::width(cut, font), 160);
    EXPECT_GT(SettingsScreen::width(title.substr(0, cut.size() + 1), font), 160) << "the last character that fits";
    EXPECT_EQ(SettingsScreen::fit("Fran\u00e7ais", 1000, font), "Fran\u00e7ais");
    // Characters go whole: an accented letter's two bytes, an ellipsis's three full stops.
    EXPECT_EQ(SettingsScreen::fit("\u00e7\u00e7", SettingsScreen::width("\u00e7", font), font), "\u00e7");
    EXPECT_EQ(SettingsScreen::fit("a\u2026", SettingsScreen::width("a..", font), font), "a");
    EXPECT_EQ(SettingsScreen::fit("abc", 0, font), "");
    EXPECT_EQ(SettingsScreen::fit("", -5, font), "");
}

TEST(SettingsScreenDraw, GlyphsAreClippedAtEveryEdge) {
    const CaptionFont font = settingsFont(8, true);
    Bytes rgba(pictureBytes, 0);
    SettingsScreen::text(rgba, font, "MMMMMMMM", 310, 100, SettingsScreen::white);
    SettingsScreen::text(rgba, font, "MMM", -3, 3, SettingsScreen::white);
    SettingsScreen::text(rgba, font, "MMM", 100, 203, SettingsScreen::white);
    EXPECT_EQ(at(rgba, 319, 94), SettingsScreen::white);
    for (int x = 0; x < 300; ++x) EXPECT_EQ(at(rgba, x, 94), Colour{}) << "not wrapped, x " << x;
    EXPECT_EQ(at(rgba, 0, 0), SettingsScreen::white);
    EXPECT_EQ(at(rgba, 100, 199), SettingsScreen::white);
    for (std::size_t p = 3; p < rgba.size(); p += 4) ASSERT_EQ(rgba[p], 0);

    // A glyph's horizontal offset moves it left of the pen, its baseline up from the line.
    CaptionFont::Glyph g{2, 2, 3, 1, {Bytes{9, 9}, Bytes{9, 9}}};
    std::vector<Bytes> glyphs(32, testing::fntGlyph({}));
    glyphs.push_back(testing::fntGlyph(g));  // the space
    const CaptionFont offset(testing::fntFile(2, 2, glyphs));
    Bytes one(pictureBytes, 0);
    SettingsScreen::right(one, offset, "  ", 100, 50, SettingsScreen::white);  // two advances of 3: pens 94, 97
    EXPECT_EQ(at(one, 91, 49), SettingsScreen::white);
    EXPECT_EQ(at(one, 95, 50), SettingsScreen::white);
    EXPECT_EQ(at(one, 90, 49), Colour{});
    EXPECT_EQ(at(one, 96, 50), Colour{});
    EXPECT_EQ(at(one, 91, 51), Colour{});
}

TEST(SettingsScreenDraw, MiniGameHoldsTheOverlayFont) {
    const testing::MiniGameFolder folder;
    const CaptionFont font(folder.game().read(std::string(SettingsScreen::fontFile)));
    EXPECT_EQ(font.height, 8);
    EXPECT_NE(font.glyph(0x87), nullptr);
}

// One page of each kind over a fixed picture, against the SHA-256 of its RGBA bytes.
TEST(SettingsScreenDraw, PagesMatchTheirDigests) {
    const CaptionFont font = settingsFont(8, true);
    const auto picture = [] {
        Bytes rgba(pictureBytes);
        for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 7 + i / 1280);
        return rgba;
    };
    const auto digest = [&](SettingsScreen& screen, const char* name) {
        Bytes rgba = picture();
        screen.render(rgba, font);
        // To look at a page after a change: QUARVANE_SETTINGS_DUMP=<folder> writes its raw RGBA.
        if (const char* dir = std::getenv("QUARVANE_SETTINGS_DUMP"))
            std::ofstream(std::string(dir) + "/" + name + ".rgba", std::ios::binary)
                .write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
        return Sha256::hex(rgba);
    };

    // Main: art building at 2x with its note under the cursor, French, FM music.
    Overlay main(true);
    main.host->languageValue = "F";
    main.host->musicValue = MusicArrangement::adlib;
    main.host->artScaleValue = 2;
    main.host->artBuildingValue = true;
    main.host->artNoteValue = "Building art \u2026 12 of 40 rooms";
    for (int i = 0; i < 6; ++i) main.screen->handle(Action::down);
    EXPECT_EQ(digest(*main.screen, "main"), "99e05bebac1016a7ca1389da71673d2494a97382302d17c25b035e07c7bab69f");

    // Keyboard: the cursor on "use", its second slot waiting for a key, a slot emptied above it.
    Overlay keys;
    keys.screen->handle(Action::up);
    keys.screen->handle(Action::up);
    keys.screen->handle(Action::up);
    keys.screen->handle(Action::activate);
    for (int i = 0; i < 13; ++i) keys.screen->handle(Action::down);
    keys.screen->handle(Action::right);
    keys.screen->handle(Action::activate);
    keys.host->keys.bind(std::nullopt, "shoot", 0);
    ASSERT_EQ(keys.screen->capturing, SettingsScreen::Capture::key("use", 1));
    EXPECT_EQ(digest(*keys.screen, "keys"), "ee8a4371f3928ea58b3482d1317e1d2367c1ecb185721565f60603d42d53dcb8");

    // Controller, scrolled to its end, a button capture waiting, the pad's hint.
    Overlay pad;
    pad.screen->handle(Action::up);
    pad.screen->handle(Action::up);
    pad.screen->handle(Action::activate);
    for (int i = 0; i < 17; ++i) pad.screen->handle(Action::down);
    pad.screen->handle(Action::activate);
    pad.screen->lastInputWasPad = true;
    ASSERT_EQ(pad.screen->page, SettingsScreen::Page::pad);
    EXPECT_EQ(digest(*pad.screen, "pad"), "d23a9ccb3e2364bfb2b4c67c29d4d7bab9128d7d261ad176237664541e850c0c");
}

}  // namespace
}  // namespace quarvane
