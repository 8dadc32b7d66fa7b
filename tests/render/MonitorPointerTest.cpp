// The monitor screen's pointer: its press animation, presses and releases, hover and the events
// the scripts poll.
#include <gtest/gtest.h>

#include "MonitorInputFixture.h"

namespace quarvane {
namespace {

using State = MonitorScreen::State;
using testing::inputFolder;
using testing::showOnly;

std::vector<ScreenPoll> polls(MonitorScreen& screen, int count) {
    std::vector<ScreenPoll> out;
    for (int i = 0; i < count; ++i) out.push_back(screen.poll());
    return out;
}

// DESK with its button OKAB (40 x 12 at (20, 30)) shown and the pointer on it, the hover polled.
MonitorScreen& deskOnOK(MonitorScreen& screen, std::int64_t mode = 0) {
    screen.defineButton("OKAB", "OK", 0, mode);
    screen.pointerMove(30, 35);
    EXPECT_EQ(screen.poll(), (ScreenPoll{"OKAB_HIGHLIGHT", 0}));
    return screen;
}

TEST(MonitorPointer, MovesAreClampedBelowTheTopRows) {
    MonitorScreen screen("DESK", inputFolder().game());
    screen.pointerMove(400, 5);
    EXPECT_EQ(screen.pointer, (ScreenPoint{319, 14}));
}

TEST(MonitorPointer, APressAnimatesThroughThePointerFramesAndReleasesAfterTheHold) {
    MonitorScreen screen("DESK", inputFolder().game());
    ASSERT_EQ(screen.pointerFrames().size(), 4u);
    deskOnOK(screen);
    const MonitorScreen::Element& ok = *screen.element("OKAB");

    EXPECT_TRUE(screen.mouseDown());
    EXPECT_EQ(screen.pointerFrame, 1);
    EXPECT_EQ(screen.pointerState, 1);
    EXPECT_FALSE(screen.inputEnabled);
    // Frames every 4 clock units (2 updates); the button goes up while frame 3 shows.
    struct Step {
        std::int64_t frame, state;
        State ok;
    };
    const std::vector<Step> steps{
        {1, 1, State::highlight}, {2, 1, State::highlight}, {2, 1, State::highlight}, {3, 1, State::highlight},
        {3, 2, State::selected},  // the press acts on the update after frame 3 first shows; a hold of 1
        {2, -1, State::normal},   // the hold ends: the pending release shows frame 2 at once
        {2, -1, State::normal},  {1, -1, State::normal},  // frame 1 four units later
        {1, 0, State::normal},   // then idle
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i == 1) screen.pointerMove(200, 150);  // ignored during the animation
        if (i == 3) {
            EXPECT_EQ(screen.poll(), (ScreenPoll{std::nullopt, 0}));  // nothing pressed before the hold
            screen.mouseUp();
            EXPECT_TRUE(screen.releasePending);
        }
        screen.update();
        EXPECT_EQ(screen.pointerFrame, steps[i].frame) << i;
        EXPECT_EQ(screen.pointerState, steps[i].state) << i;
        EXPECT_EQ(ok.state, steps[i].ok) << i;
        if (i == 4) {
            EXPECT_EQ(screen.released, "");  // the release waits for the hold
        }
    }
    EXPECT_TRUE(screen.inputEnabled);
    EXPECT_EQ(screen.pointer, (ScreenPoint{30, 35}));
    EXPECT_EQ(screen.mouseWarp, (ScreenPoint{30, 35}));  // the host puts the system pointer back
    EXPECT_EQ(polls(screen, 3), (std::vector<ScreenPoll>{{"OKAB_BUTTON", 1}, {"OKAB_RELEASED", 0}, {std::nullopt, 0}}));

    // Held past the hold, the pointer idles on the last frame; the release then starts at once.
    screen.mouseDown();
    for (int i = 0; i < 6; ++i) screen.update();
    EXPECT_EQ(screen.pointerFrame, 3);
    EXPECT_EQ(screen.pointerState, 0);
    EXPECT_EQ(polls(screen, 3), (std::vector<ScreenPoll>{{"OKAB_BUTTON", 1}, {std::nullopt, 10}, {"OKAB_REPEAT", 1}}));
    screen.mouseUp();
    EXPECT_EQ(screen.pointerState, -1);
    EXPECT_EQ(polls(screen, 2), (std::vector<ScreenPoll>{{"OKAB_RELEASED", 0}, {std::nullopt, 0}}));
}

TEST(MonitorPointer, APressDoesNotActWhileThePointerGlides) {
    MonitorScreen screen("DESK", inputFolder().game());
    deskOnOK(screen);
    int presses = 0;
    screen.pressAction = [&] { ++presses; return true; };
    screen.mouseDown();
    for (int i = 0; i < 4; ++i) screen.update();
    ASSERT_EQ(screen.pointerFrame, 3);
    // The update that would act finds the pointer gliding: the hold begins without the press.
    screen.glideTo(200, 150);
    screen.update();
    EXPECT_TRUE(screen.gliding);
    EXPECT_EQ(screen.pointerState, 2);
    EXPECT_EQ(presses, 0);
}

TEST(MonitorPointer, AOneFramePointerPressesAndReleasesAtOnce) {
    MonitorScreen screen("DESK", inputFolder().game());
    screen.setPointer("ptr1.cam");
    ASSERT_EQ(screen.pointerFrames().size(), 1u);
    deskOnOK(screen);
    const MonitorScreen::Element& ok = *screen.element("OKAB");
    const MonitorScreen::Element& label = *screen.element("OKAL");
    ASSERT_TRUE(label.active);

    // A momentary button: selected while pressed, normal at the release, its label alongside;
    // pressed and released between two polls it reports the press, then the release.
    EXPECT_TRUE(screen.mouseDown());
    EXPECT_EQ(ok.state, State::selected);
    EXPECT_EQ(label.state, State::selected);
    EXPECT_EQ(screen.hovered, std::nullopt);  // pressing a highlighted button ends its hover
    screen.mouseUp();
    EXPECT_EQ(ok.state, State::normal);
    EXPECT_EQ(label.state, State::normal);
    EXPECT_EQ(polls(screen, 3), (std::vector<ScreenPoll>{{"OKAB_BUTTON", 1}, {"OKAB_RELEASED", 0}, {std::nullopt, 0}}));

    // A toggle stays selected after the release; the next press makes it normal.
    screen.defineButton("OKAB", "", 0, 1);
    screen.mouseDown();
    screen.mouseUp();
    EXPECT_EQ(ok.state, State::selected);
    EXPECT_EQ(polls(screen, 2), (std::vector<ScreenPoll>{{"OKAB_BUTTON", 1}, {"OKAB_RELEASED", 0}}));
    screen.mouseDown();
    EXPECT_EQ(ok.state, State::normal);
    screen.mouseUp();
    EXPECT_EQ(ok.state, State::normal);

    // Nothing under the pointer: no press, no event; disabled buttons are not pressed.
    screen.pointerMove(300, 190);
    EXPECT_FALSE(screen.mouseDown());
    screen.mouseUp();
    screen.pointerMove(30, 35);
    screen.defineButton("OKAB", "", 6, 0);
    EXPECT_FALSE(screen.mouseDown());
    screen.mouseUp();
    // Left to the end: the hover on the way back, then the toggle's second press.
    EXPECT_EQ(polls(screen, 4), (std::vector<ScreenPoll>{{"OKAB_HIGHLIGHT", 0}, {"OKAB_BUTTON", 1}, {"OKAB_RELEASED", 0},
                                                         {std::nullopt, 0}}));
}

TEST(MonitorPointer, APointerShapeChangedDuringAPressStillEndsIt) {
    // From four frames to one, and to none (a missing file): the press acts, the release follows
    // and input comes back.
    for (const char* shape : {"PTR1", "MISSING"}) {
        MonitorScreen screen("DESK", inputFolder().game());
        deskOnOK(screen);
        screen.mouseDown();
        screen.update();
        screen.update();
        screen.setPointer(shape);
        screen.mouseUp();
        for (int i = 0; i < 40; ++i) screen.update();
        EXPECT_TRUE(screen.inputEnabled) << shape;
        EXPECT_EQ(screen.pointerState, 0) << shape;
        EXPECT_EQ(polls(screen, 2), (std::vector<ScreenPoll>{{"OKAB_BUTTON", 1}, {"OKAB_RELEASED", 0}})) << shape;
    }
}

TEST(MonitorPointer, InstalledActionsReplaceTheDefaultOnes) {
    MonitorScreen screen("DESK", inputFolder().game());
    screen.setPointer("PTR1");
    deskOnOK(screen);
    std::vector<std::string> calls;
    screen.pressAction = [&] { calls.push_back("press"); return false; };
    screen.releaseAction = [&] { calls.push_back("release"); return true; };
    EXPECT_FALSE(screen.mouseDown());
    screen.mouseUp();
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));
    EXPECT_EQ(screen.element("OKAB")->state, State::highlight);
    EXPECT_EQ(screen.poll(), (ScreenPoll{std::nullopt, 0}));
}

TEST(MonitorPointer, APressOnAListRowSelectsItAndPressesNothingBeneath) {
    MonitorScreen screen("PADS", inputFolder().game());
    showOnly(screen, {"UNDB"});
    screen.defineList("LSTT", "ITEMS");
    screen.makeInventory("LSTT", {{"A", "", "k1"}, {"B", "", "k2"}, {"KEY", "", "k3"}});
    EXPECT_EQ(screen.poll(), (ScreenPoll{"A_HIGHLIGHT", 0}));
    screen.pointerMove(50, 120 + 9 * 2 + 1);  // the third row
    EXPECT_EQ(screen.poll(), (ScreenPoll{"UNDB_HIGHLIGHT", 0}));  // the button beneath is hovered

    EXPECT_TRUE(screen.mouseDown());  // the press began over a button
    for (int i = 0; i < 6; ++i) screen.update();
    screen.mouseUp();
    for (int i = 0; i < 6; ++i) screen.update();
    EXPECT_EQ(screen.element("LSTT")->selected, 2);
    EXPECT_EQ(screen.selectedItem("LSTT"), "k3");
    EXPECT_EQ(screen.element("UNDB")->state, State::highlight);
    EXPECT_EQ(polls(screen, 2), (std::vector<ScreenPoll>{{"KEY_HIGHLIGHT", 0}, {std::nullopt, 0}}));

    // The selected row again, or below the last entry: nothing new.
    screen.setPointer("PTR1");
    screen.mouseDown();
    screen.pointerMove(50, 120 + 9 * 3 + 1);
    screen.mouseDown();
    EXPECT_EQ(screen.element("LSTT")->selected, 2);
    EXPECT_EQ(screen.poll(), (ScreenPoll{std::nullopt, 0}));
}

TEST(MonitorPointer, HoverMovesFromButtonToButton) {
    MonitorScreen screen("PADS", inputFolder().game());
    showOnly(screen, {"G1AB", "G2AB"});
    const MonitorScreen::Element& first = *screen.element("G1AB");
    const MonitorScreen::Element& second = *screen.element("G2AB");
    const MonitorScreen::Element& label = *screen.element("G1AL");
    screen.pointerMove(110, 100);
    EXPECT_EQ(first.state, State::highlight);
    EXPECT_EQ(label.state, State::highlight);
    EXPECT_EQ(screen.focus, "G1AB");
    screen.pointerMove(111, 100);  // still the same button: nothing new
    EXPECT_EQ(polls(screen, 2), (std::vector<ScreenPoll>{{"G1AB_HIGHLIGHT", 0}, {std::nullopt, 0}}));

    screen.pointerMove(130, 100);
    EXPECT_EQ(first.state, State::normal);
    EXPECT_EQ(label.state, State::normal);
    EXPECT_EQ(second.state, State::highlight);
    EXPECT_EQ(screen.hovered, "G2AB");
    EXPECT_EQ(screen.focus, "G2AB");
    EXPECT_EQ(screen.poll(), (ScreenPoll{"G2AB_HIGHLIGHT", 0}));

    // A selected button shows its hover as selectedHighlight and keeps selected after it.
    screen.setControlState("G1AB", 3);
    screen.pointerMove(110, 100);
    EXPECT_EQ(first.state, State::selectedHighlight);
    EXPECT_EQ(label.state, State::selectedHighlight);
    screen.pointerMove(300, 190);
    EXPECT_EQ(first.state, State::selected);
    EXPECT_EQ(screen.hovered, std::nullopt);
    EXPECT_EQ(screen.focus, "G1AB");  // leaving a button keeps the focus

    int overridden = 0;
    screen.hoverOverride = [&] { ++overridden; };
    screen.pointerMove(130, 100);
    EXPECT_EQ(overridden, 1);
    EXPECT_EQ(second.state, State::normal);
}

TEST(MonitorPointer, EscapeAndTheRightButtonRepeatUntilAReleaseIsReported) {
    MonitorScreen screen("DESK", inputFolder().game());
    screen.rightClick();
    EXPECT_EQ(polls(screen, 4), (std::vector<ScreenPoll>{{"ESCAPE_BUTTON", 1}, {std::nullopt, 10}, {"ESCAPE_REPEAT", 1},
                                                         {"ESCAPE_REPEAT", 1}}));
    // A release ends the repeating: here the Escape key's.
    EXPECT_FALSE(screen.keyEvent(MonitorScreen::keyEscape, 1, false));
    screen.keyRelease(1);
    EXPECT_EQ(polls(screen, 2), (std::vector<ScreenPoll>{{"ESCAPE_RELEASED", 0}, {std::nullopt, 0}}));

    screen.key("cancel");
    EXPECT_EQ(screen.poll(), (ScreenPoll{"CANCEL_BUTTON", 1}));
    screen.inputEnabled = false;
    screen.key("other");
    screen.rightClick();
    EXPECT_EQ(screen.pressed, "CANCEL");
}

}  // namespace
}  // namespace quarvane
