// The monitor screen from the keyboard: key codes, Escape and keyboard presses, the focus moved by
// Tab and by direction, and the pointer's glide to the focused button.
#include <gtest/gtest.h>

#include "MonitorInputFixture.h"

namespace quarvane {
namespace {

using State = MonitorScreen::State;
using testing::inputFolder;
using testing::showOnly;

// Updates until the glide has reached its target (at most 100), answering the count.
int glideHome(MonitorScreen& screen) {
    int updates = 0;
    while (screen.glide && screen.pointer != screen.glide->target && updates < 100) {
        screen.update();
        ++updates;
    }
    return updates;
}

TEST(MonitorKeys, ScanCodesBecomeScreenKeyCodes) {
    const std::vector<std::tuple<std::int64_t, bool, std::optional<std::int64_t>>> cases{
        {15, true, 143}, {15, false, 9}, {1, false, 27},   {28, true, 13},   {57, false, 32},
        {16, false, 113}, {16, true, 113}, {2, false, '1'}, {11, false, '0'}, {38, false, 'l'},
        {50, false, 'm'}, {72, false, 200}, {76, false, 204}, {71, false, 199}, {81, false, 209},
        {59, false, std::nullopt}, {12, false, std::nullopt}, {75, false, 203}, {74, false, std::nullopt},
    };
    for (const auto& [scan, shift, code] : cases) EXPECT_EQ(MonitorScreen::keyCode(scan, shift), code) << scan;
}

TEST(MonitorKeys, TabStepsThroughTheButtonsInScreenOrder) {
    MonitorScreen screen("PADS", inputFolder().game());
    showOnly(screen, {"UP1B", "UP2B", "ULFB"});  // A, B and C in screen order
    EXPECT_TRUE(screen.keyEvent(MonitorScreen::keyTab, 15, false));
    EXPECT_EQ(screen.focus, "UP2B");  // no focus: the repaired focus A, then one step on
    screen.focus = "ULFB";
    screen.mouseMoved = true;
    screen.keyEvent(MonitorScreen::keyTab, 15, false);
    EXPECT_EQ(screen.focus, "UP1B");
    EXPECT_FALSE(screen.mouseMoved);
    screen.keyEvent(MonitorScreen::keyBackTab, 15, false);
    EXPECT_EQ(screen.focus, "ULFB");
    // The pointer glides to the new focus.
    ASSERT_TRUE(screen.glide.has_value());
    EXPECT_EQ(screen.glide->target, (ScreenPoint{120, 70}));

    // A focus that is no longer shown is repaired first; disabled buttons are skipped.
    screen.defineButton("UP2B", "", 6, 0);
    screen.focus = "FOCB";
    screen.keyEvent(MonitorScreen::keyTab, 15, false);
    EXPECT_EQ(screen.focus, "ULFB");
    // A provider replaces the computed buttons.
    screen.buttonsProvider = [] { return std::vector<std::string>{"DN1B", "DN2B"}; };
    screen.keyEvent(MonitorScreen::keyBackTab, 15, false);
    EXPECT_EQ(screen.focus, "DN2B");

    // With no buttons Tab is taken and changes nothing; while input is disabled keys are not taken
    // unless forced.
    MonitorScreen empty("PADS", inputFolder().game());
    EXPECT_TRUE(empty.keyEvent(MonitorScreen::keyTab, std::nullopt, false));
    EXPECT_EQ(empty.focus, std::nullopt);
    EXPECT_FALSE(empty.glide.has_value());
    showOnly(empty, {"UP1B", "UP2B"});
    empty.inputEnabled = false;
    EXPECT_FALSE(empty.keyEvent(MonitorScreen::keyTab, 15, false));
    EXPECT_EQ(empty.focus, std::nullopt);
    EXPECT_TRUE(empty.keysDown.contains(15));  // the key is held all the same
    EXPECT_TRUE(empty.keyEvent(MonitorScreen::keyTab, std::nullopt, true));
    EXPECT_EQ(empty.focus, "UP2B");
}

TEST(MonitorKeys, DirectionKeysTakeTheNearestButtonThatWay) {
    struct Case {
        const char* what;
        std::vector<std::string> shown;
        std::int64_t code;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"up: the nearest spanning the focus column", {"FOCB", "UP1B", "UP2B", "ULFB"}, 200, "UP2B"},
        {"up: else up-left", {"FOCB", "ULFB", "URTB"}, 200, "ULFB"},
        {"up: else up-right", {"FOCB", "URTB", "DN1B"}, 200, "URTB"},
        {"up: else the previous button", {"FOCB", "DN1B", "DN2B"}, 200, "DN2B"},
        {"a box edge on the focus column does not span it", {"FOCB", "ULFB", "EDGB"}, 200, "ULFB"},
        {"down: the nearest below", {"FOCB", "DN1B", "DN2B"}, 208, "DN1B"},
        {"down: else the next button", {"FOCB", "UP1B", "UP2B"}, 208, "UP1B"},
        {"right: the nearest up-right when none shares the row", {"FOCB", "URTB", "ULFB"}, 205, "URTB"},
        {"keypad 5: the nearest diagonal", {"FOCB", "UP2B", "URTB", "ULFB"}, 204, "URTB"},
        {"L works like keypad 5", {"FOCB", "UP2B", "URTB", "ULFB"}, 'L', "URTB"},
        {"l too", {"FOCB", "UP2B", "URTB", "ULFB"}, 'l', "URTB"},
    };
    for (const Case& c : cases) {
        MonitorScreen screen("PADS", inputFolder().game());
        showOnly(screen, c.shown);
        screen.focus = "FOCB";
        EXPECT_TRUE(screen.keyEvent(c.code, std::nullopt, false)) << c.what;
        EXPECT_EQ(screen.focus, c.expected) << c.what;
    }
}

TEST(MonitorKeys, OtherKeysAreNotTaken) {
    MonitorScreen screen("PADS", inputFolder().game());
    showOnly(screen, {"FOCB", "UP1B"});
    screen.focus = "FOCB";
    for (const std::int64_t code : {std::int64_t{'x'}, std::int64_t{'5'}, std::int64_t{150}, std::int64_t{210}})
        EXPECT_FALSE(screen.keyEvent(code, std::nullopt, false)) << code;
    EXPECT_EQ(screen.focus, "FOCB");
    EXPECT_FALSE(screen.glide.has_value());
}

TEST(MonitorKeys, EscapeIsPressedUntilItsKeyGoesUp) {
    MonitorScreen screen("PADS", inputFolder().game());
    EXPECT_FALSE(screen.keyEvent(MonitorScreen::keyEscape, 1, false));
    EXPECT_EQ(screen.poll(), (ScreenPoll{"ESCAPE_BUTTON", 1}));
    screen.keyEvent('x', 45, false);  // another key meanwhile does not end it
    screen.keyRelease(45);
    EXPECT_EQ(screen.poll(), (ScreenPoll{std::nullopt, 10}));
    screen.keyRelease(1);
    EXPECT_EQ(screen.poll(), (ScreenPoll{"ESCAPE_RELEASED", 0}));
    EXPECT_EQ(screen.heldKey, 0);
    EXPECT_TRUE(screen.keysDown.empty());
}

TEST(MonitorKeys, AReturnPressEndsAtItsKeyUpOnceThePointerAnimates) {
    MonitorScreen screen("DESK", inputFolder().game());
    screen.defineButton("OKAB", "OK", 0, 0);
    screen.pointerMove(30, 35);
    screen.poll();
    ASSERT_EQ(screen.pointerFrames().size(), 4u);

    // The key goes up after the second frame shows: the release waits for the press animation.
    EXPECT_TRUE(screen.keyEvent(MonitorScreen::keyReturn, 28, false));
    EXPECT_EQ(screen.pointerState, 1);
    screen.update();
    screen.update();
    EXPECT_EQ(screen.pointerFrame, 2);
    screen.keyRelease(28);
    EXPECT_EQ(screen.heldKey, 0);
    EXPECT_TRUE(screen.releasePending);
    for (int i = 0; i < 4; ++i) screen.update();
    EXPECT_EQ(screen.pointerState, -1);
    EXPECT_EQ(screen.poll(), (ScreenPoll{"OKAB_BUTTON", 1}));
    EXPECT_EQ(screen.poll(), (ScreenPoll{"OKAB_RELEASED", 0}));
    for (int i = 0; i < 6; ++i) screen.update();
    EXPECT_EQ(screen.pointerState, 0);

    // A quick tap, up before the second frame: the press ends at the first input after it shows.
    screen.keyEvent(MonitorScreen::keyReturn, 28, false);
    screen.keyRelease(28);
    EXPECT_EQ(screen.heldKey, 28);
    screen.update();
    screen.update();
    EXPECT_FALSE(screen.releasePending);
    screen.pointerMove(0, 0);  // ignored, but it ends the press
    EXPECT_EQ(screen.heldKey, 0);
    EXPECT_TRUE(screen.releasePending);

    // With a pointer of one frame the press acts at once and ends at the key-up.
    MonitorScreen still("DESK", inputFolder().game());
    still.setPointer("PTR1");
    still.defineButton("OKAB", "OK", 0, 0);
    still.pointerMove(30, 35);
    still.poll();
    for (const auto& [code, scan] : {std::pair{MonitorScreen::keyReturn, 28}, std::pair{MonitorScreen::keySpace, 57}}) {
        EXPECT_TRUE(still.keyEvent(code, scan, false));
        EXPECT_EQ(still.element("OKAB")->state, State::selected) << code;
        still.update();
        EXPECT_EQ(still.element("OKAB")->state, State::selected) << code;  // held while the key is
        still.keyRelease(scan);
        EXPECT_EQ(still.element("OKAB")->state, State::normal) << code;
        EXPECT_EQ(still.poll(), (ScreenPoll{"OKAB_BUTTON", 1})) << code;
        EXPECT_EQ(still.poll(), (ScreenPoll{"OKAB_RELEASED", 0})) << code;
    }
}

TEST(MonitorKeys, GlidesSpeedUpAndBrake) {
    MonitorScreen screen("PADS", inputFolder().game());
    screen.pointer = {100, 100};
    screen.glideTo(160, 100);
    std::vector<std::int64_t> xs;
    for (int i = 0; i < 21; ++i) {
        screen.update();
        xs.push_back(screen.pointer.x);
        EXPECT_EQ(screen.pointer.y, 100);
    }
    EXPECT_EQ(xs, (std::vector<std::int64_t>{101, 102, 104, 106, 109, 112, 116, 120, 125, 130, 135, 140, 144, 148, 151,
                                             154, 156, 158, 159, 160, 160}));
    EXPECT_FALSE(screen.gliding);  // the last update no longer moved it

    // Leftwards and upwards the steps mirror.
    screen.glideTo(100, 40);
    EXPECT_EQ(screen.glide->dist, 60);
    screen.update();
    EXPECT_TRUE(screen.gliding);
    EXPECT_EQ(screen.pointer, (ScreenPoint{159, 99}));

    screen.pointer = {100, 100};
    screen.glideTo(200, 150);
    EXPECT_EQ(screen.glide->dist, 71);
    EXPECT_EQ(glideHome(screen), 21);

    // A long diagonal's 16-bit product wraps negative: the pointer jumps.
    screen.pointer = {10, 20};
    screen.glideTo(300, 190);
    EXPECT_EQ(screen.glide->dist, 0);
    EXPECT_EQ(glideHome(screen), 1);

    screen.glideTo(150, 5);
    EXPECT_EQ(screen.glide->target, (ScreenPoint{150, 14}));
    // A pointer move ends the glide.
    screen.update();
    screen.pointerMove(10, 50);
    EXPECT_FALSE(screen.glide.has_value());
}

TEST(MonitorKeys, AGlideHoversTheButtonsOnItsWay) {
    MonitorScreen screen("PADS", inputFolder().game());
    showOnly(screen, {"G1AB", "G2AB", "FOCB"});
    screen.pointer = {100, 100};
    screen.glideTo(160, 100);
    std::vector<std::string> labels;
    for (int i = 0; i < 20; ++i) {
        screen.update();
        if (const ScreenPoll p = screen.poll(); p.label) labels.push_back(*p.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"G1AB_HIGHLIGHT", "G2AB_HIGHLIGHT", "FOCB_HIGHLIGHT"}));
    EXPECT_EQ(screen.element("G1AB")->state, State::normal);
    EXPECT_EQ(screen.element("G2AB")->state, State::normal);
    EXPECT_EQ(screen.element("FOCB")->state, State::highlight);
    EXPECT_EQ(screen.focus, "FOCB");
    EXPECT_EQ(screen.hovered, "FOCB");
}

TEST(MonitorKeys, AShortcutLetterGlidesToItsButtonAndClicks) {
    MonitorScreen screen("DESK", inputFolder().game());
    screen.setPointer("PTR1");
    screen.defineButton("OKAB", "OK", 0, 0);
    screen.element("OKAB")->shortcut = U'K';
    EXPECT_EQ(screen.buttonCenter("OKAB"), (ScreenPoint{40, 36}));
    EXPECT_EQ(screen.buttonCenter("OKAL"), std::nullopt);  // not a button
    EXPECT_TRUE(screen.keyEvent('k', 37, false));
    EXPECT_EQ(screen.shortcut, "OKAB");
    glideHome(screen);
    EXPECT_EQ(screen.shortcut, std::nullopt);
    std::vector<ScreenPoll> polls;
    for (int i = 0; i < 3; ++i) polls.push_back(screen.poll());
    EXPECT_EQ(polls, (std::vector<ScreenPoll>{{"OKAB_HIGHLIGHT", 0}, {"OKAB_BUTTON", 1}, {"OKAB_RELEASED", 0}}));

    // Focused with the pointer on it, the letter clicks at once.
    screen.keyEvent('K', 37, false);
    EXPECT_EQ(screen.poll(), (ScreenPoll{"OKAB_BUTTON", 1}));
    EXPECT_FALSE(screen.keyEvent('j', 36, false));  // no button has J
}

}  // namespace
}  // namespace quarvane
