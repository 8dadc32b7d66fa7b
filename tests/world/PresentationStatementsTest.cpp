// FADE, the palette of each drawn frame, and the statements CHANGEPALETTE, RUMBLE and CAPTION on a
// real session.
#include <gtest/gtest.h>

#include "TestPaths.h"

#include <filesystem>

#include "game/Settings.h"
#include "hires/HiResFrame.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "render/Presentation.h"
#include "script/ScriptVM.h"
#include "support/GoldenPicture.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::SessionGame;

const std::filesystem::path goldens = std::filesystem::path(QUARVANE_SOURCE_DIR) / "tests" / "render" / "golden";

// A session with a process to call the statements from.
struct Stage {
    SessionGame h;
    World& w = h.world();
    std::shared_ptr<ScriptProcess> process;

    Stage() {
        h.addScript("{ IDLE\n\tWAIT 1000\n}\n");
        process = h.run("IDLE");
    }
    std::int64_t fade(const std::vector<ScriptValue>& args) { return w.cmdFade(*process, args); }
    std::int64_t fade(const std::string& word, std::optional<std::int64_t> ticks = std::nullopt) {
        std::vector<ScriptValue> args{ScriptValue::ofStr(word)};
        if (ticks) args.push_back(ScriptValue::ofInt(*ticks));
        return fade(args);
    }
    void stmt(const std::string& name, const std::vector<ScriptValue>& args) { w.cmdPresentation(name, args, *process); }
    // The fade's scale (-1 for none, -2 for black).
    std::int64_t scale() const {
        const auto& f = w.presentation.fade;
        return !f ? -1 : f->kind == PaletteFade::Kind::black ? -2 : f->n;
    }
};

std::vector<ScriptValue> ints(std::initializer_list<std::int64_t> values) {
    std::vector<ScriptValue> out;
    for (const std::int64_t v : values) out.push_back(ScriptValue::ofInt(v));
    return out;
}

TEST(PresentationStatements, FadeDownAndUpStepOnceATickFromTheNextTick) {
    Stage s;
    const std::int64_t down = s.fade("DOWN");
    ASSERT_GT(down, 0);
    EXPECT_EQ(s.w.presentation.palState, 1);
    EXPECT_EQ(s.w.presentation.fadeHandle, down);
    // Called before the walk of tick T, it steps on ticks T + 1 to T + 20.
    s.h.tick();
    EXPECT_EQ(s.scale(), -1);
    std::vector<std::int64_t> seen;
    for (int i = 0; i < 20; ++i) {
        s.h.tick();
        seen.push_back(s.scale());
    }
    std::vector<std::int64_t> expected;
    for (std::int64_t k = 1; k <= 20; ++k) expected.push_back((20 - k) * 256 / 20);
    EXPECT_EQ(seen.front(), 243);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(s.w.presentation.palState, 2);
    EXPECT_EQ(s.h.vm().process(down), nullptr);

    // Already hidden: another DOWN answers 0 and starts nothing; UP comes back.
    const std::size_t live = s.h.vm().processes().size();
    EXPECT_EQ(s.fade("down"), 0);
    EXPECT_EQ(s.h.vm().processes().size(), live);
    ASSERT_GT(s.fade("Up", 0), 0);  // 0 means 20
    EXPECT_EQ(s.w.presentation.palState, 3);
    s.h.tick();
    seen.clear();
    for (int i = 0; i < 20; ++i) {
        s.h.tick();
        seen.push_back(s.scale());
    }
    expected.clear();
    for (std::int64_t k = 1; k < 20; ++k) expected.push_back(k * 256 / 20);
    expected.push_back(-1);
    EXPECT_EQ(seen[0], 12);
    EXPECT_EQ(seen[18], 243);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(s.w.presentation.palState, 0);
    EXPECT_EQ(s.fade("UP"), 0);  // shown already
    // The tick count is 16-bit unsigned: 65536 + 2 lasts 2 ticks.
    EXPECT_GT(s.fade("DOWN", 65538), 0);
    s.h.tick(2);
    EXPECT_EQ(s.w.presentation.palState, 1);
    s.h.tick();
    EXPECT_EQ(s.w.presentation.palState, 2);
    EXPECT_TRUE(s.w.warnings().empty());
}

TEST(PresentationStatements, ScriptsWaitOnTheFadeAndLaterFadesTakeItOver) {
    Stage s;
    s.h.addScript("{ FADER\n\t~0 = FADE \"DOWN\" 3\n\tSUSPENDWHILE ~0\n\t_SCORE = 1\n}\n", "FADER.scr");
    s.h.setGlobal("_SCORE", ScriptValue::ofInt(0));
    const auto fader = s.h.run("FADER");
    EXPECT_EQ(s.w.presentation.palState, 1);
    s.h.tick(3);
    EXPECT_FALSE(fader->done);
    s.h.tick();
    EXPECT_EQ(s.w.presentation.palState, 2);
    s.h.tick(2);
    EXPECT_TRUE(fader->done);

    // A DOWN of 10 (steps on ticks 1 to 10); an UP of 4 (ticks 5 to 8) takes `fade` over, and the
    // DOWN still hides the picture when it ends.
    s.fade("SHOW");
    const std::int64_t first = s.fade("DOWN", 10);
    s.h.tick(4);
    EXPECT_EQ(s.scale(), 7 * 256 / 10);
    const std::int64_t second = s.fade("UP", 4);
    EXPECT_EQ(s.w.presentation.fadeHandle, second);
    s.h.tick(2);
    EXPECT_EQ(s.scale(), 64);
    s.h.tick(3);
    EXPECT_EQ(s.scale(), -1);
    EXPECT_EQ(s.w.presentation.palState, 0);
    s.h.tick();
    EXPECT_EQ(s.w.presentation.palState, 0);
    s.h.tick();
    EXPECT_EQ(s.h.vm().process(first), nullptr);
    EXPECT_EQ(s.w.presentation.palState, 2);
    EXPECT_EQ(s.scale(), -1);

    // HIDE during an UP holds black until the UP ends.
    s.fade("HIDE");
    EXPECT_EQ(s.scale(), -2);
    EXPECT_GT(s.fade("UP", 5), 0);
    s.h.tick(3);
    EXPECT_EQ(s.scale(), 102);
    s.fade("HIDE");
    s.h.tick(2);
    EXPECT_EQ(s.scale(), -2);
    EXPECT_EQ(s.w.presentation.palState, 2);
    s.h.tick();
    EXPECT_EQ(s.scale(), -1);
    EXPECT_EQ(s.w.presentation.palState, 0);
}

TEST(PresentationStatements, FadeWarnsForOtherWordsAndNeedsAVm) {
    Stage s;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.fade("SIDEWAYS"), 0);
        EXPECT_EQ(s.fade(ints({5})), 0);
    }
    EXPECT_EQ(s.w.warnings(), (std::vector<std::string>{"FADE SIDEWAYS: needs HIDE, SHOW, UP or DOWN (error 0x69)",
                                                        "FADE (no word): needs HIDE, SHOW, UP or DOWN (error 0x69)"}));
    EXPECT_EQ(s.w.presentation.palState, 0);

    testing::WorldGame bare;  // no VM attached
    EXPECT_EQ(bare.world->cmdFade(*s.process, {ScriptValue::ofStr("DOWN")}), 0);
    EXPECT_EQ(bare.world->presentation.palState, 0);
    bare.world->cmdFade(*s.process, {ScriptValue::ofStr("HIDE")});
    EXPECT_EQ(bare.world->presentation.palState, 2);
}

TEST(PresentationStatements, WordsAndNumbersFlattenOneLevel) {
    const auto split = World::wordsAndNumbers(
        {ScriptValue::ofStr("A"), ScriptValue::ofInt(1),
         ScriptValue::ofList({ScriptValue::ofStr("B"), ScriptValue::ofInt(2), ScriptValue::ofList({ScriptValue::ofInt(3)})}),
         ScriptValue::ofInt(4)});
    EXPECT_EQ(split.words, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(split.nums, (std::vector<std::int64_t>{1, 2, 4}));
}

TEST(PresentationStatements, ChangePaletteLastsItsTicksAndPausesWhileFrozen) {
    Stage s;
    const std::vector<std::int64_t> none{0, 0, 0}, red{10, 0, 0};
    // Set during a tick (after a WAIT), the offsets are seen for 5 ticks and gone on the sixth.
    s.h.addScript("{ TINT\n\tWAIT 1\n\tCHANGEPALETTE 10 0 0 5\n}\n", "TINT.scr");
    s.h.run("TINT");
    s.h.tick();
    EXPECT_EQ(s.w.presentation.cp, none);
    for (int i = 0; i < 5; ++i) {
        s.h.tick();
        EXPECT_EQ(s.w.presentation.cp, red) << "tick " << i;
        // The ageing stands still while a show is frozen.
        s.w.show.frozen = true;
        s.h.tick(3);
        s.w.show.frozen = false;
    }
    s.h.tick();
    EXPECT_EQ(s.w.presentation.cp, none);

    s.stmt("CHANGEPALETTE", ints({10, 0, 0}));
    s.h.tick(100);
    EXPECT_EQ(s.w.presentation.cp, red);
    s.stmt("CHANGEPALETTE", ints({65535, 0x1FFFE}));
    EXPECT_EQ(s.w.presentation.cp, (std::vector<std::int64_t>{-1, -2, 0}));
    EXPECT_EQ(s.w.presentation.cpTicks, 0);
}

TEST(PresentationStatements, TheFramePaletteCutsOnceOnAnAbruptChange) {
    Stage s;
    Bytes base(768, 0);
    for (std::size_t i = 0; i < base.size(); ++i) base[i] = static_cast<std::uint8_t>((i * 7) % 256);
    // The 8-bit value of a 6-bit one, which rounds back to it.
    const auto sixBit = [](std::int64_t v) { return static_cast<std::uint8_t>(v * 255 / 63); };
    base[30] = sixBit(20);
    base[31] = sixBit(20);
    base[32] = sixBit(20);
    EXPECT_FALSE(s.w.paletteCut(base));  // the first palette installs
    EXPECT_FALSE(s.w.paletteCut(base));

    Bytes moved = base;  // colour 10 moved by 12 six-bit steps in all: no cut
    moved[30] = sixBit(25);
    moved[31] = sixBit(16);
    moved[32] = sixBit(23);
    EXPECT_FALSE(s.w.paletteCut(moved));
    moved[32] = sixBit(24);  // one step from what is installed now
    EXPECT_FALSE(s.w.paletteCut(moved));
    moved[30] = sixBit(38);  // 13 steps from the installed palette: black for exactly one frame
    EXPECT_TRUE(s.w.paletteCut(moved));
    EXPECT_FALSE(s.w.paletteCut(moved));

    Bytes last = moved;  // only colour 255 changes: never a cut
    last[765] = 255 - last[765];
    last[766] = 255 - last[766];
    EXPECT_FALSE(s.w.paletteCut(last));

    // Outside state 0 nothing is tested or installed; a short palette skips the test.
    s.w.presentation.palState = 1;
    EXPECT_FALSE(s.w.paletteCut(base));
    s.w.presentation.palState = 0;
    EXPECT_FALSE(s.w.paletteCut(Bytes(767, 255)));
    EXPECT_TRUE(s.w.paletteCut(base));

    // applyPresentation: the cut frame is black, then the output palette follows.
    Framebuffer fb;
    fb.palette = moved;
    s.w.applyPresentation(fb);
    EXPECT_EQ(fb.palette, Bytes(768, 0));
    fb.palette = moved;
    s.w.gamma = 63;
    s.w.applyPresentation(fb);
    EXPECT_EQ(fb.palette, Presentation::palette(moved, 63, s.w.presentation.cp, std::nullopt));
}

TEST(PresentationStatements, RumbleSetsStrengthAndMoveHoldsThePicture) {
    Stage s;
    PresentationState& st = s.w.presentation;
    st.rumbleX = 3;
    st.rumbleVX = 2;
    s.stmt("RUMBLE", ints({5}));
    EXPECT_EQ(st.rumbleAmp, 5);
    EXPECT_EQ(st.rumbleX, 3);
    s.stmt("RUMBLE", ints({261}));
    EXPECT_EQ(st.rumbleAmp, 5);
    s.stmt("RUMBLE", ints({256}));  // strength 0, offsets kept
    EXPECT_EQ(st.rumbleAmp, 0);
    EXPECT_EQ(st.rumbleX, 3);
    EXPECT_EQ(st.rumbleVX, 2);
    s.stmt("RUMBLE", ints({0x100000000}));  // low 32 bits 0: stops and centres
    EXPECT_EQ(st.rumbleX, 0);
    EXPECT_EQ(st.rumbleVX, 0);

    s.stmt("RUMBLE", {ScriptValue::ofStr("move"), ScriptValue::ofInt(3), ScriptValue::ofInt(-2), ScriptValue::ofInt(0),
                      ScriptValue::ofInt(0x1FF)});
    EXPECT_EQ(st.rumbleAmp, -1);
    EXPECT_EQ(st.rumbleY, -2);
    EXPECT_EQ(st.rumbleYP, -1);

    // The held picture: 3 right and 2 up, rows of odd source not moved sideways, the bottom two
    // rows in the darkest colour; a fixed offset does not step, so every frame is the same.
    // Blocks of eight colours (their edges turn jagged), on a grey palette whose last colour is black.
    Framebuffer fb;
    for (std::size_t i = 0; i < fb.pixels.size(); ++i)
        fb.pixels[i] = static_cast<std::uint8_t>(1 + ((i % 320) / 20 + (i / 320) / 25) % 8);
    for (std::size_t i = 0; i < fb.palette.size(); ++i) fb.palette[i] = static_cast<std::uint8_t>(255 - i / 3);
    const std::uint8_t hues[8][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {220, 220, 40},
                                     {40, 220, 220}, {220, 40, 220}, {250, 250, 250}, {120, 80, 40}};
    for (std::size_t k = 0; k < 8; ++k)
        for (std::size_t c = 0; c < 3; ++c) fb.palette[3 * (k + 1) + c] = hues[k][c];
    s.stmt("CHANGEPALETTE", ints({10, 0, -5}));
    const Framebuffer source = fb;
    for (int frame = 0; frame < 2; ++frame) {
        fb = source;
        s.w.applyPresentation(fb);
        EXPECT_EQ(fb.pixels, Presentation::shiftFrame(source.pixels, 320, 200, 3, -2, 0, 255));
    }
    EXPECT_EQ(fb.pixels[3], source.pixels[2 * 320]);  // source row 2: by 3
    EXPECT_EQ(fb.pixels[320], source.pixels[3 * 320]);  // source row 3: by xp, 0
    EXPECT_EQ(fb.pixels[199 * 320], 255);
    EXPECT_EQ(testing::goldenMismatch(fb, goldens / "presentation_move.png"), "");

    s.stmt("RUMBLE", {ScriptValue::ofStr("MOVE"), ScriptValue::ofInt(0), ScriptValue::ofInt(0), ScriptValue::ofInt(0),
                      ScriptValue::ofInt(0)});
    EXPECT_EQ(st.rumbleAmp, 0);
    fb = source;
    s.w.applyPresentation(fb);
    EXPECT_EQ(fb.pixels, source.pixels);
}

TEST(PresentationStatements, TheShakeWalksFromSeedZeroAndKeepsItsSeed) {
    Stage s;
    PresentationState& st = s.w.presentation;
    s.stmt("RUMBLE", ints({5}));
    struct Step {
        std::int64_t x, y, vx, vy;
        std::uint32_t seed;
    };
    // Worked out by hand from x -> 65539 x + 1 (mod 2^32), bit 16 of each draw kicking by one.
    const Step steps[] = {{-1, 1, -1, 1, 65540u},        {-1, 1, 0, 0, 2228264u},      {-2, 2, -1, 1, 35848556u},
                          {-1, 1, 1, -1, 465833168u},    {-1, 1, 0, 0, 1187345236u},   {-2, 0, -1, -1, 820645368u},
                          {-3, 0, -1, 0, 202079676u},    {-4, -1, -1, -1, 1590717344u}};
    Framebuffer fb;
    for (const Step& step : steps) {
        const std::int64_t x = st.rumbleX, y = st.rumbleY;
        s.w.applyPresentation(fb);
        EXPECT_EQ(st.rumbleXP, x);
        EXPECT_EQ(st.rumbleYP, y);
        EXPECT_EQ((std::vector<std::int64_t>{st.rumbleX, st.rumbleY, st.rumbleVX, st.rumbleVY}),
                  (std::vector<std::int64_t>{step.x, step.y, step.vx, step.vy}));
        EXPECT_EQ(static_cast<std::uint32_t>(st.rumbleSeed), step.seed);
    }
    // Stopping and starting again keeps the seed.
    s.stmt("RUMBLE", {});
    s.stmt("RUMBLE", ints({5}));
    EXPECT_EQ(static_cast<std::uint32_t>(st.rumbleSeed), 1590717344u);
    EXPECT_EQ(st.rumbleX, 0);

    // Strength 1 never moves more than a pixel a step.
    s.stmt("RUMBLE", ints({1}));
    for (int i = 0; i < 2000; ++i) {
        s.w.rumbleStep();
        ASSERT_LE(std::abs(st.rumbleX - st.rumbleXP), 1);
        ASSERT_LE(std::abs(st.rumbleY - st.rumbleYP), 1);
    }
}

TEST(PresentationStatements, NoShakeWhileTheMenuHoldsTheGameOrTheShowIsFrozen) {
    Stage s;
    PresentationState& st = s.w.presentation;
    s.stmt("RUMBLE", {ScriptValue::ofStr("MOVE"), ScriptValue::ofInt(2), ScriptValue::ofInt(1), ScriptValue::ofInt(0),
                      ScriptValue::ofInt(0)});
    Framebuffer source;
    for (std::size_t i = 0; i < source.pixels.size(); ++i) source.pixels[i] = static_cast<std::uint8_t>(i * 13);
    const auto shaken = [&] {
        Framebuffer fb = source;
        HiResFrame hi(source, 2);
        s.w.applyPresentation(fb, &hi);
        EXPECT_TRUE(hi == HiResFrame(fb, 2));  // the high-resolution frame moves alike
        return fb.pixels != source.pixels;
    };
    EXPECT_TRUE(shaken());
    s.w.show.frozen = true;
    EXPECT_FALSE(shaken());
    s.w.show.frozen = false;

    s.w.openOptions(Options::defaultFlag);
    const std::shared_ptr<Options> menu = s.w.options();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->closed);
    EXPECT_FALSE(shaken());
    menu->resumed = true;
    EXPECT_TRUE(shaken());
    menu->resumed = false;
    menu->closed = true;
    EXPECT_TRUE(shaken());

    // An automatic shake steps only on shaken frames.
    s.stmt("RUMBLE", ints({4}));
    menu->closed = false;
    const std::int64_t seed = st.rumbleSeed;
    shaken();
    EXPECT_EQ(st.rumbleSeed, seed);
}

TEST(PresentationStatements, PointerStatementsTuneARunningMonitorOnly) {
    Stage s;
    s.stmt("SET_PTR_MOVEMENT", ints({100, 3}));  // no monitor screen: nothing
    EXPECT_EQ(s.w.monitor(), nullptr);
    s.w.cmdMonitor("MON_START", {ScriptValue::ofStr("test")}, *s.process);
    ASSERT_NE(s.w.monitor(), nullptr);
    MonitorScreen& screen = *s.w.monitor();
    s.stmt("SET_PTR_MOVEMENT", ints({-1, 3}));
    EXPECT_EQ(screen.pointerMovement, (MonitorScreen::PointerMovement{65535, 3}));
    s.stmt("SET_PTR_PRESS_TIME", ints({7, 0x10002}));
    EXPECT_EQ(screen.pointerPressTime, (MonitorScreen::PressTime{7, 2, 0}));
    EXPECT_TRUE(s.w.warnings().empty());
}

TEST(PresentationStatements, CaptionShowsTheFormattedTextInTheLanguage) {
    Stage s;
    s.w.settings->subtitles = false;
    s.w.settings->language = "G";
    s.stmt("CAPTION", {ScriptValue::ofStr("/EScore %d/GPunkte %d"), ScriptValue::ofInt(42 + (42 << 16))});
    ASSERT_EQ(s.w.subtitleLog.size(), 1u);
    const SubtitleEvent& shown = s.w.subtitleLog.back();
    EXPECT_EQ(shown.text, "Punkte 42");
    EXPECT_EQ(shown.colour, 117);
    EXPECT_EQ(shown.end - shown.tick, (7 * 9 + 1) / 2);
    EXPECT_TRUE(s.w.captionHandles.contains(shown.handle));
    EXPECT_TRUE(s.w.soundLog.empty());  // no speech

    // 350 scalars are shown, 351 are not (and a PAUSE then does not wait).
    std::string long350;
    for (int i = 0; i < 350; ++i) long350 += "\xC3\xA9";
    s.stmt("CAPTION", {ScriptValue::ofStr(long350)});
    EXPECT_EQ(s.w.subtitleLog.size(), 2u);
    EXPECT_EQ(s.w.captionHandles.size(), 2u);
    s.stmt("CAPTION", {ScriptValue::ofStr(long350 + "x"), ScriptValue::ofStr("PAUSE")});
    EXPECT_EQ(s.w.subtitleLog.size(), 2u);
    EXPECT_FALSE(s.process->waitPred);

    // Warnings, each once: no string; an unexpected word after the caption started.
    for (int i = 0; i < 2; ++i) {
        s.stmt("CAPTION", ints({1}));
        s.stmt("CAPTION", {ScriptValue::ofStr(""), ScriptValue::ofStr("PAUSE")});
    }
    s.stmt("CAPTION", {ScriptValue::ofStr("Halt"), ScriptValue::ofStr("Stop")});
    EXPECT_EQ(s.w.subtitleLog.back().text, "Halt");
    EXPECT_EQ(s.w.warnings(), (std::vector<std::string>{"CAPTION: needs a string (error 0x2e)",
                                                        "CAPTION: unexpected word Stop (error 0x127)"}));
    EXPECT_FALSE(s.process->waitPred);

    testing::WorldGame bare;  // no VM: no caption
    bare.world->cmdPresentation("CAPTION", {ScriptValue::ofStr("Hi")}, *s.process);
    EXPECT_TRUE(bare.world->subtitleLog.empty());
}

TEST(PresentationStatements, CaptionPauseWaitsUntilTheCaptionEnds) {
    Stage s;
    s.h.addScript("{ TELL\n\tCAPTION \"Hello\" \"pause\"\n\t_SCORE = 1\n}\n", "TELL.scr");
    s.h.setGlobal("_SCORE", ScriptValue::ofInt(0));
    const auto teller = s.h.run("TELL");
    ASSERT_EQ(s.w.subtitleLog.size(), 1u);
    const std::int64_t ticks = (7 * 5 + 1) / 2;  // 18
    s.h.tick(ticks);
    EXPECT_FALSE(teller->done);
    s.h.tick(2);
    EXPECT_TRUE(teller->done);
    EXPECT_TRUE(s.w.warnings().empty());
}

}  // namespace
}  // namespace quarvane
