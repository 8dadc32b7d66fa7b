/*
 * Drives a started SDL shell by pushing synthetic SDL events into SDL's own queue and letting the
 * fixture's pump hand each one to the shell's event handler, then checks the shell's flags and the
 * keys its input layer holds. Started extends ShellFixture: it opens the window and drains the
 * start-up events, so each later pump sees only the events a test pushed. The helpers address
 * every event to the shell's window by its SDL window id. Tests that need a game attach a
 * WorldHarness session to the shell's host and reset that pointer before returning.
 */
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <fstream>
#include <string>

#include "diag/SessionRecorder.h"
#include "render/MonitorScreen.h"
#include "shell/SDLAudio.h"
#include "shell/SDLShell.h"
#include "shell/ShellFixture.h"
#include "support/SettingsFonts.h"
#include "support/TempGameFolder.h"
#include "support/WorldHarness.h"
#include "world/GameSession.h"
#include "script/ScriptVM.h"
#include "world/World.h"

namespace quarvane {

namespace {

using testing::ShellFixture;

// SDL scancode values follow the USB HID keyboard usage numbers, so these usages pass through the
// cast in key unchanged and match what the input layer stores as held.
constexpr std::uint16_t usageReturn = 40;
constexpr std::uint16_t usageF11 = 68;
constexpr std::uint16_t usageA = 4;
constexpr std::uint16_t usageLeftShift = 225;

// A started shell whose pending start-up events are handled.
struct Started : ShellFixture {
    // Pumping straight after start clears whatever the window's creation queued, so a test's first
    // pump does not also handle start-up events.
    Started() {
        start();
        pump();
    }

    // Each helper goes through here; the event is stamped with the current SDL time before it is
    // queued. It is handled only at the next pump.
    void push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicksNS();
        ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    }
    // The modifier mask is what the shell consults for its own shortcuts (Alt with Return, a GUI
    // key), and repeat marks auto-repeat presses; a key that gets through to the game shows up in
    // held.
    void key(bool down, std::uint16_t usage, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        event.key.windowID = SDL_GetWindowID(shell->window);
        event.key.scancode = static_cast<SDL_Scancode>(usage);
        event.key.mod = mod;
        event.key.down = down;
        event.key.repeat = repeat;
        push(event);
    }
    void windowEvent(SDL_EventType type) {
        SDL_Event event{};
        event.type = type;
        event.window.windowID = SDL_GetWindowID(shell->window);
        push(event);
    }
    // The position is fixed at 480,360, the same point the pointer test warps the mouse to.
    void button(bool down, std::uint8_t which) {
        SDL_Event event{};
        event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
        event.button.windowID = SDL_GetWindowID(shell->window);
        event.button.button = which;
        event.button.down = down;
        event.button.x = 480;
        event.button.y = 360;
        push(event);
    }
    // True when the key reached the game's input, false when the shell consumed it or let it go.
    bool held(std::uint16_t usage) const { return shell->input->heldKeys().contains(usage); }
};

}  // namespace

TEST(ShellEvents, AltReturnAndF11ToggleFullScreenAndNeverReachTheGame) {
    Started sdl;
    ASSERT_NE(sdl.shell->window, nullptr);
    SDLShell& shell = *sdl.shell;

    // Left Alt with Return turns full screen on and the Return is consumed, so the game never sees
    // it as held.
    sdl.key(true, usageReturn, SDL_KMOD_LALT);
    sdl.pump();
    EXPECT_TRUE(shell.fullScreen);
    EXPECT_FALSE(sdl.held(usageReturn));
    // Right Alt works the same way and toggles back off.
    sdl.key(true, usageReturn, SDL_KMOD_RALT);
    sdl.pump();
    EXPECT_FALSE(shell.fullScreen);
    EXPECT_FALSE(sdl.held(usageReturn));

    // Without Alt, Return is an ordinary key: no toggle, and it stays held until its release is
    // pumped.
    sdl.key(true, usageReturn);
    sdl.pump();
    EXPECT_FALSE(shell.fullScreen);
    EXPECT_TRUE(sdl.held(usageReturn));
    sdl.key(false, usageReturn);
    sdl.pump();
    EXPECT_FALSE(sdl.held(usageReturn));

    // A held F11 toggles once; its repeats reach the game as repeats.
    sdl.key(true, usageF11, SDL_KMOD_LSHIFT);
    sdl.pump();
    EXPECT_TRUE(shell.fullScreen);
    EXPECT_FALSE(sdl.held(usageF11));
    // These repeats carry no modifier and follow the first press that already toggled, so the
    // shell forwards them instead of toggling again; full screen stays on and F11 ends up held.
    sdl.key(true, usageF11, SDL_KMOD_NONE, true);
    sdl.key(true, usageF11, SDL_KMOD_NONE, true);
    sdl.pump();
    EXPECT_TRUE(shell.fullScreen);
    EXPECT_TRUE(sdl.held(usageF11));
    // The toggle is written to the settings store under FullScreen.
    EXPECT_EQ(sdl.store->object("FullScreen"), SettingsValue(true));
}

TEST(ShellEvents, FocusLossAndMinimisingSuspendTheHost) {
    Started sdl;
    ASSERT_NE(sdl.shell->window, nullptr);
    SDLShell& shell = *sdl.shell;
    // The harness session gives the host a game to suspend and a VM tick to watch.
    testing::WorldHarness game;
    shell.host->session = game.session;
    ASSERT_FALSE(shell.suspended);
    // A press fed straight to the input layer, so some key is held when focus goes.
    KeyEvent press;
    press.usage = usageA;
    shell.input->handleKey(press, nullptr);

    sdl.windowEvent(SDL_EVENT_WINDOW_FOCUS_LOST);
    sdl.pump();
    EXPECT_TRUE(shell.suspended);
    EXPECT_FALSE(shell.focused);
    EXPECT_TRUE(shell.input->heldKeys().empty());  // the host let go of held input
    // A frame of 0.2 s while suspended must not advance the VM tick.
    const auto tick = game.vm().tick;
    shell.frame(0.2);
    EXPECT_EQ(game.vm().tick, tick);

    sdl.windowEvent(SDL_EVENT_WINDOW_FOCUS_GAINED);
    sdl.pump();
    EXPECT_FALSE(shell.suspended);

    sdl.windowEvent(SDL_EVENT_WINDOW_MINIMIZED);
    sdl.pump();
    EXPECT_TRUE(shell.suspended);
    // Restoring resumes the host and asks for a redraw of the window.
    sdl.windowEvent(SDL_EVENT_WINDOW_RESTORED);
    sdl.pump();
    EXPECT_FALSE(shell.suspended);
    EXPECT_TRUE(shell.needsRedraw);

    // Hidden and unfocused stays suspended until both are back.
    sdl.windowEvent(SDL_EVENT_WINDOW_HIDDEN);
    // All three events are handled in one pump: focus comes back, but the window is still hidden,
    // so the host stays suspended until SHOWN arrives.
    sdl.windowEvent(SDL_EVENT_WINDOW_FOCUS_LOST);
    sdl.windowEvent(SDL_EVENT_WINDOW_FOCUS_GAINED);
    sdl.pump();
    EXPECT_TRUE(shell.suspended);
    sdl.windowEvent(SDL_EVENT_WINDOW_SHOWN);
    sdl.pump();
    EXPECT_FALSE(shell.suspended);
    // Drops the shell's shared reference to the harness's session before the harness goes out of
    // scope.
    shell.host->session.reset();
}

TEST(ShellEvents, FocusRegainedBehindTheOverlayKeepsTheGameSuspended) {
    Started sdl;
    ASSERT_NE(sdl.shell->window, nullptr);
    SDLShell& shell = *sdl.shell;
    testing::WorldHarness game;
    // The shell shares the harness world's settings object and gets a font, which the settings
    // overlay needs.
    shell.settings = game.world().settings;
    shell.host->session = game.session;
    shell.font = testing::settingsFont(9, false);
    shell.audio->newGame(game.folder.game(), 100, std::nullopt);
    // A nonzero device id shows the audio device was opened, so the wanted flag below has an
    // effect to check.
    ASSERT_NE(shell.audio->device(), 0U);
    // Opening the overlay already turns audio off.
    shell.openSettings();
    ASSERT_TRUE(shell.settingsOpen());
    EXPECT_FALSE(shell.audio->wanted());

    sdl.windowEvent(SDL_EVENT_WINDOW_FOCUS_LOST);
    sdl.windowEvent(SDL_EVENT_WINDOW_FOCUS_GAINED);
    sdl.pump();
    // The host resumes on regained focus, but audio stays off while the overlay is open and comes
    // back only on closeSettings.
    EXPECT_FALSE(shell.suspended);
    EXPECT_FALSE(shell.audio->wanted());  // the audio waits behind the overlay
    shell.closeSettings();
    EXPECT_TRUE(shell.audio->wanted());
    shell.host->session.reset();
}

TEST(ShellEvents, AnUnmovedMouseSendsNoPointerMoveAfterATick) {
    Started sdl;
    ASSERT_NE(sdl.shell->window, nullptr);
    SDLShell& shell = *sdl.shell;
    testing::WorldHarness game;
    shell.host->session = game.session;
    World& w = game.world();
    // With the options screen open the game draws its own pointer, so the shell syncs the real
    // mouse position into the world.
    w.openOptions(1);
    ASSERT_TRUE(w.isOptionsOpen());  // the game draws its own pointer
    w.takeMouseWarp();               // no warp: the first sync reports where the mouse is
    SDL_WarpMouseInWindow(shell.window, 480, 360);
    // Marks the mouse as seen, which the pointer sync checks before reporting the mouse position.
    shell.mouseSeen = true;
    testing::TempGameFolder logs;
    // Pointer moves are recorded to a session file in a temporary folder so the test can count
    // them.
    w.recorder = std::make_shared<SessionRecorder>(logs.path());
    // The first sync reports the position; the second, with the mouse unmoved, must record
    // nothing.
    shell.syncPointer(w);
    shell.syncPointer(w);
    w.recorder = nullptr;

    std::ifstream recording(logs.path() / SessionRecorder::fileName);
    int moves = 0;
    // Counts recorded lines that contain the quoted event name.
    for (std::string line; std::getline(recording, line);) moves += line.find("\"optionPointerMove\"") != std::string::npos;
    EXPECT_EQ(moves, 1);
    shell.host->session.reset();
}

TEST(ShellEvents, RightReleaseMiddleClickAndWheelDoNothing) {
    Started sdl;
    ASSERT_NE(sdl.shell->window, nullptr);
    SDLShell& shell = *sdl.shell;
    // A right release with no press, a middle click and a wheel step are all ignored: none marks
    // the mouse as seen or holds the pointer.
    sdl.button(false, SDL_BUTTON_RIGHT);
    sdl.button(true, SDL_BUTTON_MIDDLE);
    sdl.button(false, SDL_BUTTON_MIDDLE);
    SDL_Event wheel{};
    wheel.type = SDL_EVENT_MOUSE_WHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(shell.window);
    wheel.wheel.y = 1;
    sdl.push(wheel);
    sdl.pump();
    EXPECT_FALSE(shell.mouseSeen);
    EXPECT_FALSE(shell.input->pointerHeld());

    // A right press, in contrast, does mark the mouse as seen.
    sdl.button(true, SDL_BUTTON_RIGHT);
    sdl.pump();
    EXPECT_TRUE(shell.mouseSeen);
}

TEST(ShellEvents, KeysHideTheCursorUnlessAGUIKeyIsHeld) {
    Started sdl;
    ASSERT_NE(sdl.shell->window, nullptr);
    SDLShell& shell = *sdl.shell;
    // Without a game the cursor stays.
    sdl.key(true, usageA);
    // No session is attached yet, so typing does not hide the cursor.
    sdl.pump();
    EXPECT_FALSE(shell.keyHidden);

    testing::WorldHarness game;
    shell.host->session = game.session;
    // With a GUI modifier held the key is treated as a shortcut and the cursor stays.
    sdl.key(true, usageA, SDL_KMOD_LGUI);
    sdl.pump();
    EXPECT_FALSE(shell.keyHidden);
    EXPECT_FALSE(shell.cursorHidden);

    // A plain key while a game runs hides the cursor and records that typing hid it.
    sdl.key(true, usageA);
    sdl.pump();
    EXPECT_TRUE(shell.keyHidden);
    EXPECT_TRUE(shell.cursorHidden);

    // A mouse move brings it back.
    SDL_Event motion{};
    motion.type = SDL_EVENT_MOUSE_MOTION;
    motion.motion.windowID = SDL_GetWindowID(shell.window);
    motion.motion.x = 10;
    motion.motion.y = 10;
    sdl.push(motion);
    sdl.pump();
    EXPECT_FALSE(shell.keyHidden);
    EXPECT_FALSE(shell.cursorHidden);
    shell.host->session.reset();
}

TEST(ShellEvents, DropReleasedModifiersLetsGoOfAMissedShift) {
    Started sdl;
    ASSERT_NE(sdl.shell->window, nullptr);
    SDLShell& shell = *sdl.shell;
    testing::WorldHarness game;
    shell.host->session = game.session;

    // The shift press reaches the game, so it is held.
    sdl.key(true, usageLeftShift, SDL_KMOD_LSHIFT);
    sdl.pump();
    ASSERT_TRUE(sdl.held(usageLeftShift));
    // SDL's modifier state is set directly to stand for what the keyboard reports; while it still
    // has left shift, dropReleasedModifiers keeps the key held.
    SDL_SetModState(SDL_KMOD_LSHIFT);
    shell.dropReleasedModifiers(game.world());
    EXPECT_TRUE(sdl.held(usageLeftShift));
    // Its release was missed: SDL reports it up.
    SDL_SetModState(SDL_KMOD_NONE);
    shell.dropReleasedModifiers(game.world());
    EXPECT_FALSE(sdl.held(usageLeftShift));
    shell.host->session.reset();
}

TEST(ShellEvents, QuitAndWindowChangesSetTheShellsFlags) {
    Started sdl;
    ASSERT_NE(sdl.shell->window, nullptr);
    SDLShell& shell = *sdl.shell;
    // Cleared first so the redraw request can only come from the exposure event.
    shell.needsRedraw = false;
    sdl.windowEvent(SDL_EVENT_WINDOW_EXPOSED);
    sdl.pump();
    EXPECT_TRUE(shell.needsRedraw);
    EXPECT_FALSE(shell.quit);
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    sdl.push(quit);
    sdl.pump();
    EXPECT_TRUE(shell.quit);
    // With quit already set, run returns 0.
    EXPECT_EQ(shell.run(), 0);
}

}  // namespace quarvane
