// The options menu's pages: main, slots, the question, audio, gamma, difficulty and the credits,
// with their golden pictures.
#include <gtest/gtest.h>

#include "TestPaths.h"

#include <filesystem>

#include "render/OptionsFixture.h"
#include "support/GoldenPicture.h"
#include "support/MonitorShowcase.h"

namespace quarvane {
namespace {

using testing::OptionsFixture;

const std::filesystem::path goldens = std::filesystem::path(QUARVANE_SOURCE_DIR) / "tests" / "render" / "golden";

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Options::CreditsLine line(std::string_view text, bool heading = false) { return {bytesOf(text), heading}; }

// Glyphs of `count` codes, each 3 wide and 5 high on baseline 4, all ink.
CaptionFont boxFont(int count) {
    CaptionFont font;
    font.height = 6;
    font.maxWidth = 3;
    for (int i = 0; i < count; ++i) {
        CaptionFont::Glyph g;
        g.width = 3;
        g.height = 5;
        g.baseline = 4;
        g.rows.assign(5, Bytes(3, 1));
        font.glyphs.push_back(g);
    }
    return font;
}

TEST(OptionsPages, MainPageDisablesSaveAndReturnByFlags) {
    OptionsFixture f;
    Options& menu = *f.menu;
    const struct {
        std::int64_t flags;
        std::int64_t save, back;
    } cases[] = {{1, 1, 1}, {1 | 2, 5, 5}, {1 | 2048, 5, 1}};
    for (const auto& c : cases) {
        menu.open(c.flags);
        EXPECT_EQ(f.frame("SAVX"), c.save) << c.flags;
        EXPECT_EQ(f.frame("RETX"), c.back) << c.flags;
        EXPECT_EQ(f.frame("FRMA"), 1);
        EXPECT_EQ(menu.activate("SAVX"), std::nullopt);
        EXPECT_EQ(menu.screen, c.save == 1 ? "save" : "main") << c.flags;
        menu.open(c.flags);
        EXPECT_EQ(menu.activate("RETX"), c.back == 1 ? std::optional<std::string>("return") : std::nullopt);
        EXPECT_EQ(menu.closed, c.back == 1);
    }
    menu.open(Options::defaultFlag);
    EXPECT_EQ(f.element("SAVL").text, "Save");
    EXPECT_EQ(f.element("RETL").text, "Game");
    EXPECT_FALSE(f.element("LOKX").active);  // other pages' elements stay hidden
    const std::pair<const char*, const char*> moves[] = {
        {"CREDITS", "credits"}, {"AUDIO", "audio"}, {"EXIT", "confirm"}, {"LOAD", "load"}, {"GAMMA", "gamma"}};
    for (const auto& [control, page] : moves) {
        menu.open(Options::defaultFlag);
        EXPECT_EQ(menu.activate(control), std::nullopt);
        EXPECT_EQ(menu.screen, page) << control;
    }
}

TEST(OptionsPages, SlotPagesAndTheirQuestions) {
    OptionsFixture f;
    Options& menu = *f.menu;
    menu.open(Options::load);
    EXPECT_EQ(f.element("LOKL").text, "Load");
    EXPECT_TRUE(f.element("LNWX").active);
    EXPECT_EQ(f.frame("SE9X"), 1);
    EXPECT_EQ(f.frame("SELG"), 1);
    EXPECT_EQ(menu.controls.size(), 14u);
    for (int i = 0; i < 3; ++i) menu.activate("LLFX");
    EXPECT_EQ(menu.slot, 1);
    for (int i = 0; i < 12; ++i) menu.activate("LRTX");
    EXPECT_EQ(menu.slot, 9);
    EXPECT_EQ(f.frame("SELG"), 9);

    // Load NEW, then YES: a new game, which the menu leaves to the world.
    menu.activate("LNWX");
    EXPECT_EQ(f.element("QSTL").text, "Start a new game?");
    EXPECT_EQ(menu.activate("YESX"), "unsupported:new");
    EXPECT_TRUE(menu.closed);

    // NO on a load question goes back to the load page with the same slot.
    menu.open(Options::load);
    menu.activate("SE4X");
    menu.activate("LOKX");
    EXPECT_EQ(menu.screen, "confirm");
    EXPECT_EQ(f.frame("SELG"), 15);
    EXPECT_EQ(f.element("QSTL").text, "Load this game?");
    EXPECT_EQ(menu.activate("NOOX"), std::nullopt);
    EXPECT_EQ(menu.screen, "load");
    EXPECT_EQ(menu.slot, 4);
    EXPECT_EQ(f.frame("SELG"), 4);
    menu.activate("LOKX");
    EXPECT_EQ(menu.activate("YES"), "load:4");
    EXPECT_TRUE(menu.closed);

    // Saving over the used slot 3 asks the overwrite question; a free slot the plain one.
    menu.open(Options::save);
    EXPECT_FALSE(f.element("LNWX").active);
    EXPECT_EQ(menu.activate("NEW"), std::nullopt);  // no new game from the save page
    EXPECT_EQ(menu.screen, "save");
    menu.activate("SE3X");
    menu.activate("OK");
    EXPECT_EQ(f.element("QSTL").text, "Overwrite this save?");
    EXPECT_EQ(f.frame("SELG"), 15);
    EXPECT_EQ(menu.activate("YESX"), "save:3");
    EXPECT_TRUE(menu.closed);
    menu.open(Options::save);
    menu.activate("SE4X");
    menu.activate("OK");
    EXPECT_EQ(f.element("QSTL").text, "Save here?");

    // CANCEL leaves by the flags; Escape closes at once.
    const struct {
        std::int64_t flags;
        bool escape;
        const char* page;
        bool closed;
    } cancels[] = {{Options::load, false, "load", true},
                   {Options::load | Options::defaultFlag, false, "main", false},
                   {Options::load | Options::defaultFlag, true, "load", true},
                   {Options::save | Options::mustReload, false, "confirm", false}};
    for (const auto& c : cancels) {
        menu.open(c.flags);
        if (c.flags & Options::defaultFlag) {
            menu.activate("LOAD");
        } else {
            ASSERT_NE(menu.screen, "main");
        }
        EXPECT_EQ(c.escape ? menu.rightClick() : menu.activate("LCAX"), "cancel");
        EXPECT_EQ(menu.screen, c.page) << c.flags;
        EXPECT_EQ(menu.closed, c.closed) << c.flags;
    }
}

TEST(OptionsPages, ExitQuestion) {
    OptionsFixture f;
    Options& menu = *f.menu;
    menu.open(Options::exit);
    EXPECT_EQ(menu.monitor.focus, "YESX");
    EXPECT_EQ(menu.key("ESCAPE"), "cancel");
    EXPECT_TRUE(menu.closed);
    menu.open(Options::exit);
    EXPECT_EQ(menu.activate("YESX"), "exit");
    EXPECT_TRUE(menu.closed);
    // From the main page NO leads back there.
    menu.open(Options::defaultFlag);
    menu.activate("EXTX");
    EXPECT_EQ(menu.activate("NOOX"), "cancel");
    EXPECT_EQ(menu.screen, "main");
    EXPECT_FALSE(menu.closed);
}

TEST(OptionsPages, AudioLevelsSubtitlesOkAndCancel) {
    OptionsFixture f;
    Options& menu = *f.menu;
    f.settings->sound = 10;
    menu.open(Options::audio);
    EXPECT_EQ(f.frame("SFXQ"), 2);
    EXPECT_EQ(f.frame("MSCQ"), 7);
    EXPECT_TRUE(f.element("SFXQ").gauge);
    EXPECT_EQ(menu.activate("SFMX"), "audio:0,60");
    EXPECT_EQ(menu.sfx, 0);
    EXPECT_TRUE(menu.subtitles);  // no sound effects: subtitles on
    EXPECT_EQ(f.frame("SFXQ"), 1);
    EXPECT_EQ(f.frame("SFXX"), 1);
    EXPECT_EQ(menu.screen, "audio");
    EXPECT_FALSE(menu.closed);
    EXPECT_EQ(menu.activate("SFXX"), "audio:100,60");
    EXPECT_EQ(f.frame("SFXQ"), 11);
    EXPECT_EQ(menu.activate("MSCX"), "audio:100,0");
    EXPECT_EQ(menu.activate("MSPX"), "audio:100,10");
    EXPECT_EQ(f.audio, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 60}, {100, 60}, {100, 0}, {100, 10}}));

    // CANCEL restores the levels the page opened with, and leaves the settings alone.
    EXPECT_EQ(menu.activate("ACAX"), "cancel");
    EXPECT_TRUE(menu.closed);
    EXPECT_EQ(f.audio.back(), (std::pair<std::int64_t, std::int64_t>{10, 60}));
    EXPECT_EQ((std::array<std::int64_t, 2>{f.settings->sound, f.settings->music}), (std::array<std::int64_t, 2>{10, 60}));
    EXPECT_EQ(f.changes, 0);

    // OK stores them and tells the settings.
    menu.open(Options::audio);
    menu.activate("SBTX");
    menu.activate("SFPX");
    EXPECT_EQ(menu.activate("AOKX"), "audio:20,60");
    EXPECT_EQ((std::array<std::int64_t, 2>{f.settings->sound, f.settings->music}), (std::array<std::int64_t, 2>{20, 60}));
    EXPECT_TRUE(f.settings->subtitles);
    EXPECT_EQ(menu.saved, (std::pair<std::int64_t, std::int64_t>{20, 60}));
    EXPECT_EQ(f.changes, 1);
    EXPECT_TRUE(menu.closed);

    // Levels from an edited settings file step without overflowing and stay within 0...100.
    f.settings->sound = std::numeric_limits<std::int64_t>::max();
    f.settings->music = std::numeric_limits<std::int64_t>::min();
    menu.open(Options::defaultFlag);
    menu.activate("AUDX");
    EXPECT_EQ(f.frame("SFXQ"), 11);
    EXPECT_EQ(f.frame("MSCQ"), 1);
    EXPECT_EQ(menu.activate("SFX+"), "audio:100," + std::to_string(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(menu.activate("MUSIC-"), "audio:100,0");
    EXPECT_EQ(menu.activate("OK"), "audio:100,0");
    EXPECT_EQ(menu.screen, "main");
}

TEST(OptionsPages, GammaStepsInTens) {
    OptionsFixture f;
    Options& menu = *f.menu;
    f.settings->gamma = 95;
    menu.open(Options::defaultFlag);
    menu.activate("GMAX");
    EXPECT_EQ(menu.screen, "gamma");
    EXPECT_EQ(f.frame("GMAQ"), 10);
    EXPECT_EQ(menu.activate("GMPX"), "gamma:95");
    EXPECT_EQ(menu.activate("GMMX"), "gamma:85");
    EXPECT_EQ(f.frame("GMAQ"), 9);
    EXPECT_EQ(f.gammas, (std::vector<std::int64_t>{95, 85}));
    EXPECT_EQ(menu.activate("CANCEL"), "cancel");
    EXPECT_EQ(menu.gamma, 95);
    EXPECT_EQ(f.gammas.back(), 95);
    EXPECT_EQ(menu.screen, "main");

    menu.activate("GAMMA");
    for (int i = 0; i < 11; ++i) menu.activate("GAMMA-");
    EXPECT_EQ(menu.gamma, 5);
    EXPECT_EQ(menu.activate("OK"), "gamma:5");
    EXPECT_EQ(f.settings->gamma, 5);
    EXPECT_EQ(f.changes, 1);

    // From exactly 90 a step up still reaches 100.
    f.settings->gamma = 90;
    menu.activate("GAMMA");
    EXPECT_EQ(menu.activate("GAMMA+"), "gamma:100");
    EXPECT_EQ(f.frame("GMAQ"), 11);
}

TEST(OptionsPages, DifficultyIsLeftOnlyByAChoice) {
    OptionsFixture f;
    Options& menu = *f.menu;
    menu.open(Options::level);
    EXPECT_EQ(f.element("MEDL").text, "Medium");
    EXPECT_EQ(f.frame("EZYX"), 1);  // no initial focus look here
    EXPECT_EQ(menu.key("ESCAPE"), std::nullopt);
    EXPECT_EQ(menu.rightClick(), std::nullopt);
    EXPECT_EQ(menu.activate("RETURN"), std::nullopt);
    EXPECT_FALSE(menu.closed);
    EXPECT_EQ(menu.activate("EZYX"), "difficulty:0");
    EXPECT_EQ(menu.difficultyChoice, 0);
    EXPECT_TRUE(menu.closed);
    menu.open(Options::difficulty | Options::defaultFlag);  // the main page wins
    EXPECT_EQ(menu.screen, "main");
    menu.open(Options::test);
    EXPECT_EQ(menu.activate("hard"), "difficulty:2");
}

TEST(OptionsPages, CreditsRollAndLockout) {
    OptionsFixture f;
    Options& menu = *f.menu;
    menu.creditsLines.assign(40, line("A"));
    menu.open(Options::credits);
    EXPECT_TRUE(menu.creditsLockout);
    EXPECT_TRUE(menu.controls.empty());
    EXPECT_EQ(menu.key("ESCAPE"), std::nullopt);
    EXPECT_EQ(menu.rightClick(), std::nullopt);
    EXPECT_EQ(menu.activate("RETURN"), std::nullopt);
    EXPECT_FALSE(menu.closed);
    for (int tick = 1; tick <= 252; ++tick) {
        menu.update();
        ASSERT_EQ(menu.creditsState, 1) << tick;
    }
    EXPECT_EQ(menu.creditsPos, 252);
    EXPECT_FALSE(menu.creditsLockout);
    menu.update();
    EXPECT_EQ(menu.creditsState, 2);
    EXPECT_EQ(menu.creditsPos, 252);
    EXPECT_EQ(menu.key("ESCAPE"), "return");
    EXPECT_TRUE(menu.closed);
    EXPECT_TRUE(menu.creditsMode);  // the world clears it
    menu.update();
    EXPECT_EQ(menu.creditsState, 2);

    // Short credits end at the first step and can still be left.
    menu.creditsLines.assign(10, line("A"));
    menu.open(Options::defaultFlag);
    menu.activate("CRDX");
    EXPECT_EQ(menu.screen, "credits");
    EXPECT_EQ(menu.creditsState, 0);
    menu.update();
    EXPECT_EQ(menu.creditsState, 2);
    EXPECT_EQ(menu.creditsPos, 0);
    EXPECT_EQ(menu.activate("CANCEL"), "return");  // back to the main page
    EXPECT_EQ(menu.screen, "main");
    EXPECT_FALSE(menu.closed);
}

TEST(OptionsPages, CreditsLinesFromBytes) {
    using L = std::vector<Options::CreditsLine>;
    const std::pair<std::string_view, L> cases[] = {
        {"", {}},
        {"A", {line("A")}},
        {"A\r\nB\r\n", {line("A"), line("B")}},
        {"A\r\n\r\nB", {line("A"), line("B")}},          // one blank line is absorbed
        {"A\r\n\r\n\r\nB", {line("A"), line(""), line("B")}},
        {"A\nB\n\nC", {line("A"), line("B"), line("C")}},
        {"A\rxB", {line("A"), line("B")}},                 // CR takes the next byte along
        {"A\n\rB", {line("A"), line("B")}},
        {"\x02Head\x02ing\r\nx", {line("Heading", true), line("x")}},
        {"a\tb\x01" "c\xe1\xe2" "d\x1f", {line("a\tb"), line("c\xe1"), line("d")}},
        {"\r\n", {line("")}},
        {"\r", {line("")}},
        {"\n\n", {line("")}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(Options::creditsLinesFrom(bytesOf(text)), lines) << ::testing::PrintToString(std::string(text));
}

TEST(OptionsPages, CreditsDrawing) {
    OptionsFixture f;
    Options& menu = *f.menu;
    menu.creditsFont = boxFont(128);
    const auto draw = [&](std::vector<Options::CreditsLine> lines, std::optional<std::int64_t> at = 0) {
        menu.creditsLines = std::move(lines);
        Framebuffer picture;
        picture.clear(77);
        menu.drawCredits(picture, at);
        return picture;
    };
    const auto px = [](const Framebuffer& p, int x, int y) { return p.pixels[static_cast<std::size_t>(y * 320 + x)]; };

    // "AB": 4 + 4 + 4 (the line feed measured as glyph 65) - 1 = 11 wide, from x 155.
    Framebuffer p = draw({line("AB")});
    EXPECT_EQ(px(p, 154, 4), 77);
    EXPECT_EQ(px(p, 155, 4), 249);
    EXPECT_EQ(px(p, 157, 8), 249);
    EXPECT_EQ(px(p, 158, 4), 77);  // the column between the letters
    EXPECT_EQ(px(p, 158, 9), 0);   // the shadow, one down and right
    EXPECT_EQ(px(p, 155, 9), 77);
    EXPECT_EQ(px(p, 162, 9), 0);
    EXPECT_EQ(px(p, 163, 9), 77);

    // A heading is drawn in 200; a tab goes to the next stop past the pen, plus one.
    p = draw({line("\tA", true)});  // 61 + 4 + 4 - 1 = 68 wide, from x 126: the tab leads to 181
    EXPECT_EQ(px(p, 181, 4), 200);
    EXPECT_EQ(px(p, 180, 4), 77);
    EXPECT_EQ(px(p, 181, 9), 0);  // the shadow's tab lands on the same stop
    // A line of 322 pixels or more starts at x 0; its first tab stop is 60.
    p = draw({line("\t" + std::string(70, 'A'))});
    EXPECT_EQ(px(p, 60, 4), 77);
    EXPECT_EQ(px(p, 61, 4), 249);
    p = draw({line(std::string(80, 'A'))});  // 80 x 4 + 4 - 1 = 323
    EXPECT_EQ(px(p, 0, 4), 249);
    p = draw({line(std::string(79, 'A'))});  // 319: centred, from x 1
    EXPECT_EQ(px(p, 0, 4), 77);
    EXPECT_EQ(px(p, 1, 4), 249);
    // Past the last stop a tab moves the pen by one.
    p = draw({line(std::string(60, 'A') + "\tA")});  // 240 + 61 + 4 + 4 - 1 = 308, from x 6
    EXPECT_EQ(px(p, 6 + 240 + 1, 4), 249);
    EXPECT_EQ(px(p, 6 + 240, 4), 77);

    // Scrolling: lines 12 apart from baseline 8 - position mod 12; "A" lies in columns 157...159.
    std::vector<Options::CreditsLine> many(40, line("A"));
    p = draw(many);
    EXPECT_EQ(px(p, 158, 199), 249);  // line 16 from baseline 200, the last one drawn
    EXPECT_EQ(px(p, 158, 196), 249);
    p = draw(many, 5);
    EXPECT_EQ(px(p, 158, 0), 249);   // line 0 from baseline 3: rows -1...3
    EXPECT_EQ(px(p, 158, 4), 0);     // its shadow
    EXPECT_EQ(px(p, 158, 195), 249);  // line 16 at baseline 195
    EXPECT_EQ(px(p, 158, 196), 0);
    p = draw(many, 13);
    EXPECT_EQ(px(p, 158, 3), 249);  // line 1 at baseline 7
    EXPECT_EQ(draw(many, 480), draw({}));  // past the last line: nothing
    EXPECT_EQ(draw(many, -30), draw({}));
    menu.creditsPos = 13;
    EXPECT_EQ(draw(many, std::nullopt), draw(many, 13));

    // Bytes without glyphs, and a font too small for the stand-in glyph, draw nothing for them.
    p = draw({line("A\x01" "A")});  // 4 + 4 + 4 + 4 - 1 = 15, from x 153: the second A at 161
    EXPECT_EQ(px(p, 161, 4), 249);
    EXPECT_EQ(px(p, 157, 4), 77);
    menu.creditsFont = boxFont(40);
    // Letters, 0xFF and the measured line feed move the pen by 1: 5 + 4 + 4 + 1 + 61 + 4 + 1 - 1
    // = 79 wide, from x 121; '!' at 126, the space at 130, the tab to 181.
    p = draw({line("HELLO! \xff\t!")});
    EXPECT_EQ(px(p, 125, 4), 77);
    EXPECT_EQ(px(p, 126, 4), 249);
    EXPECT_EQ(px(p, 130, 4), 249);
    EXPECT_EQ(px(p, 180, 4), 77);
    EXPECT_EQ(px(p, 181, 4), 249);
    menu.creditsFont.reset();
    EXPECT_EQ(draw(many), draw({}));
}

TEST(OptionsPages, GoldenPictures) {
    OptionsFixture f;
    Options& menu = *f.menu;
    menu.monitor.setPointer("POINTER");
    Framebuffer underlay;
    underlay.palette = testing::MonitorShowcase::palette();
    for (std::size_t i = 0; i < underlay.pixels.size(); ++i) underlay.pixels[i] = static_cast<std::uint8_t>(i % 320 / 10);

    menu.open(Options::defaultFlag);
    f.pointAt("LODX");
    Framebuffer picture;
    menu.render(picture, &underlay);
    EXPECT_EQ(testing::goldenMismatch(picture, goldens / "options_main.png"), "");

    menu.open(Options::audio);
    f.pointAt("SFPX");
    menu.render(picture, nullptr);
    EXPECT_EQ(testing::goldenMismatch(picture, goldens / "options_audio.png"), "");

    menu.open(Options::credits);
    for (int i = 0; i < 30; ++i) menu.update();
    Framebuffer credits = underlay;
    menu.drawCredits(credits, std::nullopt);
    EXPECT_EQ(testing::goldenMismatch(credits, goldens / "options_credits.png"), "");
}

}  // namespace
}  // namespace quarvane
