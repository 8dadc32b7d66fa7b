/*
 * Tests how SDLGamepad turns virtual pads, run under SDL's dummy drivers, into pad samples and
 * button events, and how SDLShell passes those on to its input router, settings overlay and
 * hot-plug handling. Pads starts the gamepad subsystem on top of ShellFixture. PadShell goes
 * further: it starts the shell and pumps events so that an already attached virtual pad gets
 * opened. Only then does it hand the shell a MiniGame session and the overlay font. Each test
 * therefore creates its VirtualPad before calling begin(); a pad created afterwards is only picked
 * up on a later pump.
 */
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include "shell/SDLGamepad.h"
#include "shell/SDLShell.h"
#include "shell/ShellFixture.h"
#include "shell/VirtualPad.h"
#include "support/SettingsFonts.h"
#include "support/WorldHarness.h"
#include "world/GameSession.h"
#include "render/Options.h"
#include "world/World.h"

namespace quarvane {

namespace {

using testing::ShellFixture;
using testing::VirtualPad;
using Event = PadTracker::Event;

// The elapsed time passed to each pollPad call in these tests, one sixtieth of a second.
constexpr double poll = 1.0 / 60;

// SDL with gamepads under the dummy drivers.
struct Pads : ShellFixture {
    // Records whether SDL_InitSubSystem succeeded, so each test can assert it first and report
    // SDL_GetError instead of failing later on a missing pad.
    Pads() { gamepads = SDL_InitSubSystem(SDL_INIT_GAMEPAD); }
    bool gamepads = false;
};

// A started shell with a running MiniGame session and the overlay font, pads attached first.
struct PadShell : Pads {
    // The order matters: pump runs after start so that the pad-added event reaches the started
    // shell and the pad is open by the time the tests check shell.pad.pad. The session and font
    // are attached only after that.
    void begin() {
        start();
        pump();
        shell->host->session = game.session;
        shell->font = testing::settingsFont(9, false);
    }
    testing::WorldHarness game;
};

TEST(SDLGamepad, TriggersPressFromMoreThanHalfTheirTravel) {
    Pads sdl;
    ASSERT_TRUE(sdl.gamepads) << SDL_GetError();
    VirtualPad virtualPad;
    ASSERT_TRUE(virtualPad.ok()) << SDL_GetError();
    SDLGamepad gamepad;
    ASSERT_TRUE(gamepad.openFirst());
    // 16384 is half of 32768 and leaves the trigger released; at 16385, one step further, it
    // presses.
    ASSERT_TRUE(virtualPad.trigger(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16384, gamepad.pad));
    EXPECT_TRUE(gamepad.poll().events.empty());
    ASSERT_TRUE(virtualPad.trigger(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16385, gamepad.pad));
    EXPECT_EQ(gamepad.poll().events, std::vector{Event::buttonEvent(PadButton::rightTrigger, true)});
    ASSERT_TRUE(virtualPad.trigger(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32767, gamepad.pad));
    // Three presses made before a single poll come back together in that poll's events.
    virtualPad.button(SDL_GAMEPAD_BUTTON_BACK, true);
    virtualPad.button(SDL_GAMEPAD_BUTTON_START, true);
    EXPECT_EQ(gamepad.poll().events, (std::vector{Event::buttonEvent(PadButton::leftTrigger, true),
                                                  Event::buttonEvent(PadButton::menu, true),
                                                  Event::buttonEvent(PadButton::options, true)}));
    // The pad still holds four presses at this point: both triggers, back and start. So the poll
    // that follows close reports four releases.
    gamepad.close();
    // Without a pad every held button is released.
    EXPECT_EQ(gamepad.poll().events.size(), 4u);
}

TEST(SDLGamepad, StickPositionFromDirectionalButtonsElseTheLeftStick) {
    Pads sdl;
    ASSERT_TRUE(sdl.gamepads) << SDL_GetError();
    VirtualPad virtualPad;
    ASSERT_TRUE(virtualPad.ok()) << SDL_GetError();
    SDLGamepad gamepad;
    ASSERT_TRUE(gamepad.openFirst());

    // The left stick is pushed fully left while the directional right button is held. The buttons
    // win: x is 1, not -1, and the press also yields a turnRight direction event.
    virtualPad.axis(SDL_GAMEPAD_AXIS_LEFTX, -32768);
    virtualPad.button(SDL_GAMEPAD_BUTTON_DPAD_RIGHT, true);
    auto sample = gamepad.poll();
    EXPECT_EQ(sample.x, 1);
    EXPECT_EQ(sample.y, 0);
    EXPECT_EQ(sample.events, std::vector{Event::directionEvent(std::nullopt, "turnRight")});
    // Releasing the directional button lets the cases below read the stick on its own.
    virtualPad.button(SDL_GAMEPAD_BUTTON_DPAD_RIGHT, false);

    struct Case {
        Sint16 x, y;
        double wantX, wantY;
    };
    // Stick y is inverted: -32768 gives +1. x is divided by 32767, so 16384 gives 16384/32767,
    // about 0.5. The -32768 end, which would divide to slightly below -1, comes out as exactly -1.
    for (const Case c : {Case{0, -32768, 0, 1}, Case{0, 32767, 0, -1}, Case{-32768, 0, -1, 0}, Case{16384, 0, 16384.0 / 32767, 0}}) {
        virtualPad.axis(SDL_GAMEPAD_AXIS_LEFTX, c.x);
        virtualPad.axis(SDL_GAMEPAD_AXIS_LEFTY, c.y);
        sample = gamepad.poll();
        EXPECT_DOUBLE_EQ(sample.x, c.wantX) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(sample.y, c.wantY) << c.x << "," << c.y;
    }
}

TEST(SDLGamepad, LabelsNameFaceButtonsAsPrintedElseTheButtonTitle) {
    Pads sdl;
    ASSERT_TRUE(sdl.gamepads) << SDL_GetError();
    SDLGamepad gamepad;
    // With no pad open yet, the labels come back as plain names.
    EXPECT_EQ(gamepad.label(PadButton::b), "B");
    EXPECT_EQ(gamepad.label(PadButton::leftShoulder), "Left Shoulder");
    // A PlayStation pad's face buttons carry symbols.
    VirtualPad sony(0x054C, 0x0CE6);
    ASSERT_TRUE(sony.ok()) << SDL_GetError();
    ASSERT_TRUE(gamepad.openFirst());
    EXPECT_EQ(gamepad.label(PadButton::a), "Cross");
    EXPECT_EQ(gamepad.label(PadButton::y), "Triangle");
    EXPECT_EQ(gamepad.label(PadButton::menu), "Menu");
}

TEST(SDLGamepad, OptionsInTheOptionsMenuOpensTheOverlayElseReachesTheRouter) {
    PadShell sdl;
    ASSERT_TRUE(sdl.gamepads) << SDL_GetError();
    VirtualPad virtualPad;
    ASSERT_TRUE(virtualPad.ok()) << SDL_GetError();
    sdl.begin();
    SDLShell& shell = *sdl.shell;
    ASSERT_NE(shell.pad.pad, nullptr);
    // Binds run to the button the bindings call options, which the tests below press with SDL's
    // back button.
    shell.input->setPadBindings(PadBindings(PadBindings::PropertyList{{"run", "options"}}), nullptr);

    virtualPad.button(SDL_GAMEPAD_BUTTON_BACK, true);
    shell.pollPad(poll);
    // Outside the options menu the press reaches the router, which sets the run modifier bits.
    EXPECT_EQ(shell.input->padMods(), 0x0C);
    EXPECT_FALSE(shell.settingsOpen());
    virtualPad.button(SDL_GAMEPAD_BUTTON_BACK, false);
    shell.pollPad(poll);
    EXPECT_EQ(shell.input->padMods(), 0);

    // With the game's options menu open, the same button opens the shell's settings overlay
    // instead of reaching the router.
    sdl.game.world().openOptions(Options::defaultFlag);
    ASSERT_TRUE(sdl.game.world().isOptionsOpen());
    const auto pointer = shell.input->pointerPosition();
    virtualPad.button(SDL_GAMEPAD_BUTTON_BACK, true);
    // The stick is pushed in the same poll. The pointer stays where it was and the modifiers stay
    // clear, showing that the router did not get this input.
    virtualPad.axis(SDL_GAMEPAD_AXIS_LEFTX, 32767);
    shell.pollPad(poll);
    EXPECT_TRUE(shell.settingsOpen());
    EXPECT_EQ(shell.input->padMods(), 0);
    EXPECT_EQ(shell.input->pointerPosition(), pointer);
}

TEST(SDLGamepad, UnpluggingReleasesHeldButtonsBeforeTheNextPadOpens) {
    PadShell sdl;
    ASSERT_TRUE(sdl.gamepads) << SDL_GetError();
    VirtualPad first;
    ASSERT_TRUE(first.ok()) << SDL_GetError();
    sdl.begin();
    SDLShell& shell = *sdl.shell;
    ASSERT_NE(shell.pad.pad, nullptr);
    ASSERT_EQ(SDL_GetGamepadID(shell.pad.pad), first.id);
    shell.input->setPadBindings(PadBindings(PadBindings::PropertyList{{"run", "a"}}), nullptr);
    first.button(SDL_GAMEPAD_BUTTON_SOUTH, true);
    shell.pollPad(poll);
    ASSERT_EQ(shell.input->padMods(), 0x0C);

    // A second pad waits while the first is open.
    VirtualPad second;
    ASSERT_TRUE(second.ok()) << SDL_GetError();
    second.button(SDL_GAMEPAD_BUTTON_SOUTH, true);
    sdl.pump();
    EXPECT_EQ(SDL_GetGamepadID(shell.pad.pad), first.id);
    // Both pads' buttons change here without a pollPad call, so the router has not yet seen the
    // first pad's fresh press.
    first.button(SDL_GAMEPAD_BUTTON_SOUTH, false);
    second.button(SDL_GAMEPAD_BUTTON_SOUTH, false);
    first.button(SDL_GAMEPAD_BUTTON_SOUTH, true);

    // The first goes while `a` is held: its release comes before the second pad is read.
    first.unplug();
    // The pump handles the removal. The held run modifier is cleared before the second pad is
    // opened, so no press from the old pad lingers.
    sdl.pump();
    EXPECT_EQ(shell.input->padMods(), 0);
    ASSERT_NE(shell.pad.pad, nullptr);
    EXPECT_EQ(SDL_GetGamepadID(shell.pad.pad), second.id);
    // The second pad's earlier press was released before the switch, so this new press is the one
    // that sets the modifiers.
    second.button(SDL_GAMEPAD_BUTTON_SOUTH, true);
    shell.pollPad(poll);
    EXPECT_EQ(shell.input->padMods(), 0x0C);

    // Removing a pad that is not ours changes nothing.
    shell.padRemoved(first.id + 100);
    EXPECT_EQ(SDL_GetGamepadID(shell.pad.pad), second.id);
}

}  // namespace

}  // namespace quarvane
