/*
 * Exercises SettingsAdapter and the shell's settings overlay against a live SDLShell. Running
 * starts the shell, hands it a WorldHarness session whose settings object is the shell's own, and
 * sets the overlay font. Its key helper pushes synthetic keyboard events into SDL's queue and
 * pumps them, so the shell has handled each one before the test checks state. The adapter tests
 * follow each setter through to the shell, the audio device or the world, and on to the settings
 * store. The overlay tests drive F1, Escape, pad buttons and stick directions, and check that game
 * ticks, held keys and the pointer are cut off while the overlay is open.
 */
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>

#include "diag/PlayLog.h"
#include "host/BindingsMigration.h"
#include "host/SettingsScreen.h"
#include "script/ScriptVM.h"
#include "shell/SDLAudio.h"
#include "shell/SDLShell.h"
#include "shell/SettingsAdapter.h"
#include "shell/ShellFixture.h"
#include "support/SettingsFonts.h"
#include "support/MiniGame.h"
#include "support/WorldHarness.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace {

using testing::ShellFixture;
using Capture = SettingsScreen::Capture;
using Event = PadTracker::Event;

// key casts these codes straight to SDL_Scancode, so they are SDL scancode numbers (USB HID usage
// values) for A, Return, Escape, F1 and F11.
constexpr std::uint16_t usageA = 4;
constexpr std::uint16_t usageReturn = 40;
constexpr std::uint16_t usageEscape = 41;
constexpr std::uint16_t usageF1 = 58;
constexpr std::uint16_t usageF11 = 68;

// A started shell running a MiniGame session that shares the shell's game settings, with the
// overlay's font read.
struct Running : ShellFixture {
    // The game member is built before this body runs, so its session and settings can be handed
    // over here.
    Running() {
        start();
        // Pumping after start lets startup events settle before a session is attached.
        pump();
        // The shell and the world now share one settings object, so adapter changes reach the
        // world, as the readableText check shows.
        shell->settings = game.world().settings;
        shell->host->session = game.session;
        // gameStarted comes only after the session is assigned, so it sees the game.
        shell->host->gameStarted();
        // Without a font the overlay refuses to open, as TheOverlayNeedsASessionAndItsFont checks.
        shell->font = testing::settingsFont(9, false);
    }

    void key(bool down, std::uint16_t usage, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        // The window ID ties the event to the shell's window.
        event.key.windowID = SDL_GetWindowID(shell->window);
        event.key.scancode = static_cast<SDL_Scancode>(usage);
        event.key.mod = mod;
        event.key.down = down;
        event.key.repeat = repeat;
        event.common.timestamp = SDL_GetTicksNS();
        SDL_PushEvent(&event);
        // Pumping right after the push makes the shell handle the event before key returns.
        pump();
    }
    // A press sends a down event and then an up event, so the key is not left held.
    void press(std::uint16_t usage, SDL_Keymod mod = SDL_KMOD_NONE) {
        key(true, usage, mod);
        key(false, usage, mod);
    }
    SettingsScreen& screen() { return *shell->screen; }
    SettingsAdapter adapter() { return SettingsAdapter(*shell); }

    testing::WorldHarness game;
};

TEST(SettingsAdapter, SettersApplyAndStoreTheirKeys) {
    Running sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = *sdl.shell;
    SettingsAdapter adapter = sdl.adapter();
    // Reads the value the adapter wrote under a key in the fixture's settings store.
    const auto stored = [&](std::string_view key) { return sdl.store->object(key); };

    adapter.setFullScreen(true);
    EXPECT_TRUE(adapter.fullScreen());
    EXPECT_EQ(stored("FullScreen"), SettingsValue(true));
    adapter.setFullScreen(false);

    // Aspect correction starts on.
    EXPECT_TRUE(adapter.correctAspect());
    adapter.setCorrectAspect(false);
    EXPECT_FALSE(adapter.correctAspect());
    EXPECT_EQ(stored("CorrectAspect"), SettingsValue(false));
    int minW = 0;
    int minH = 0;
    SDL_GetWindowMinimumSize(shell.window, &minW, &minH);
    EXPECT_EQ(minH, 400);  // applied to the window: the uncorrected 16:10 picture

    // The device is open once a game starts; muting sets its gain.
    shell.audio->newGame(sdl.game.folder.game(), 100, MusicArrangement::adlib);
    adapter.setMuted(true);
    EXPECT_TRUE(adapter.muted());
    EXPECT_EQ(stored("Muted"), SettingsValue(true));
    // Under the dummy driver the device can stay 0, so the gain is checked only when a device
    // opened.
    if (shell.audio->device() != 0) {
        EXPECT_EQ(SDL_GetAudioDeviceGain(shell.audio->device()), 0.0f);
    }
    adapter.setMuted(false);
    if (shell.audio->device() != 0) {
        EXPECT_EQ(SDL_GetAudioDeviceGain(shell.audio->device()), 1.0f);
    }

    // Readable text starts off; turning it on reaches the world through the shared settings.
    EXPECT_FALSE(adapter.readableText());
    adapter.setReadableText(true);
    EXPECT_TRUE(adapter.readableText());
    EXPECT_TRUE(sdl.game.world().readableText());
    EXPECT_EQ(stored("ReadableText"), SettingsValue(true));

    KeyBindings keys = adapter.keyBindings();
    keys.bind(usageA, "forward", 1);
    adapter.setKeyBindings(keys);
    EXPECT_EQ(shell.input->bindings(), keys);
    // Loading back through BindingsMigration yields the same bindings, and they are stored as a
    // map under its key.
    EXPECT_EQ(BindingsMigration::load(*sdl.store), keys);
    ASSERT_TRUE(stored(BindingsMigration::key));
    EXPECT_NE(stored(BindingsMigration::key)->get<SettingsValue::Map>(), nullptr);

    PadBindings pads = adapter.padBindings();
    pads.bind(PadButton::leftTrigger, "use");
    adapter.setPadBindings(pads);
    EXPECT_EQ(shell.input->padBindings(), pads);
    // Pad bindings are stored as a dictionary from action to button name, with one entry per
    // property-list entry; "use" bound to leftTrigger is stored as "leftTrigger".
    const auto padMap = sdl.store->dictionary("PadBindings");
    ASSERT_TRUE(padMap);
    EXPECT_EQ(padMap->at("use"), SettingsValue("leftTrigger"));
    EXPECT_EQ(padMap->size(), pads.propertyList().size());
}

TEST(SettingsAdapter, GeneralMIDIWithoutASoundFontStoresItAndPlaysAdLib) {
    Running sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = *sdl.shell;
    shell.audio->newGame(sdl.game.folder.game(), 100, MusicArrangement::adlib);
    if (shell.audio->device() == 0) GTEST_SKIP() << "no audio device under the dummy driver";
    int saved = 0;
    // onChange fires once for each setMusic call, so saved counts the saves.
    shell.settings->onChange = [&] { ++saved; };
    SettingsAdapter adapter = sdl.adapter();

    // Clearing the music choice leaves no note to show.
    adapter.setMusic(std::nullopt);
    EXPECT_EQ(adapter.musicNote(), std::nullopt);
    adapter.setMusic(MusicArrangement::generalMIDI);
    // Two setMusic calls, nullopt and then generalMIDI, give two saves.
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(adapter.music(), MusicArrangement::generalMIDI);
    EXPECT_EQ(shell.settings->musicDevice, MusicArrangement::generalMIDI);
    // With no .sf2 sound bank, General MIDI is stored as the choice while the scheduler keeps
    // playing AdLib, and the note explains why.
    EXPECT_EQ(shell.audio->scheduler().device(), MusicArrangement::adlib);
    EXPECT_EQ(adapter.musicNote(), "No sound bank (.sf2) found: FM music plays. See the log.");
}

TEST(SettingsAdapter, LanguageKeyNamesAndArtWithoutAnUpscaler) {
    Running sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SettingsAdapter adapter = sdl.adapter();
    adapter.setLanguage("G");
    EXPECT_EQ(adapter.language(), "G");
    adapter.setLanguage("X");  // not a language of the game: not taken, still noted
    EXPECT_EQ(adapter.language(), "G");
    // The play log records both attempts, including the one that was not taken; lines are matched
    // on their endings.
    const auto& lines = sdl.shell->playLog->lines();
    const auto noted = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(text); });
    };
    EXPECT_TRUE(noted("language G"));
    EXPECT_TRUE(noted("language X"));

    // A known scancode takes SDL's own key name. 0x1234 has none and falls back to "Key" plus four
    // hex digits.
    EXPECT_EQ(adapter.keyName(usageA), SDL_GetKeyName(SDL_GetKeyFromScancode(SDL_SCANCODE_A, SDL_KMOD_NONE, false)));
    EXPECT_EQ(adapter.keyName(0x1234), "Key 0x1234");
    EXPECT_EQ(adapter.padLabel(PadButton::rightShoulder), "Right Shoulder");

    // No upscaler is set up here, so there is no art scale and the main page has no art row.
    EXPECT_EQ(adapter.artScale(), std::nullopt);
    sdl.shell->openSettings();
    const auto rows = sdl.screen().mainRows();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), SettingsScreen::MainRow::art), 0);
}

TEST(SettingsAdapter, F1OpensAndClosesTheOverlayWhichTakesEveryKey) {
    Running sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = *sdl.shell;
    // A is held before the overlay opens, to show that opening it releases every held key.
    sdl.key(true, usageA);
    ASSERT_TRUE(shell.input->heldKeys().contains(usageA));

    sdl.key(true, usageF1);
    ASSERT_TRUE(shell.settingsOpen());
    EXPECT_TRUE(shell.input->heldKeys().empty());
    EXPECT_FALSE(shell.input->pointerHeld());
    const auto tick = sdl.game.vm().tick;
    // With the overlay open, a 0.2 s frame advances no tick.
    shell.frame(0.2);
    EXPECT_EQ(sdl.game.vm().tick, tick);  // no game time while it is open

    // The full-screen keys do nothing now: Alt+Return is the overlay's Return (here it turns
    // aspect correction off); the pointer is dropped.
    sdl.press(usageF11);
    // Row 1 is asserted to be aspect correction so that the Return press below lands on that row.
    sdl.screen().cursor = 1;
    ASSERT_EQ(sdl.screen().mainRows()[1], SettingsScreen::MainRow::aspect);
    sdl.press(usageReturn, SDL_KMOD_LALT);
    // Alt+Return toggled the row and left full screen off.
    EXPECT_FALSE(shell.fullScreen);
    EXPECT_EQ(sdl.store->object("CorrectAspect"), SettingsValue(false));
    // A pointer press while the overlay is open does not reach the input router.
    shell.handlePointer(480, 360, PointerPhase::down);
    EXPECT_FALSE(shell.input->pointerHeld());

    // F1 is released before it is pressed again, so the close comes from a fresh key-down.
    sdl.key(false, usageF1);
    sdl.key(true, usageF1);
    EXPECT_FALSE(shell.settingsOpen());
    shell.frame(0.2);
    // Once the overlay is closed, the same frame advances game ticks again.
    EXPECT_GT(sdl.game.vm().tick, tick);
}

TEST(SettingsAdapter, CapturesTakeKeysAndPadButtonsTheirOwnWay) {
    Running sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = *sdl.shell;
    shell.openSettings();
    SettingsScreen& screen = sdl.screen();
    // This snapshot shows that the repeated key below bound nothing.
    const KeyBindings before = shell.input->bindings();

    // A key capture: repeats are ignored, Escape cancels the capture instead of going back.
    screen.go(SettingsScreen::Page::keys, 0);
    // The key capture targets the first control on the keys page, in slot 1.
    screen.capturing = Capture::key(std::string(screen.control(0)->id), 1);
    // The repeat flag is set on this A event.
    sdl.key(true, usageA, SDL_KMOD_NONE, true);
    EXPECT_TRUE(screen.capturing);
    EXPECT_EQ(shell.input->bindings(), before);
    sdl.press(usageEscape);
    EXPECT_FALSE(screen.capturing);
    EXPECT_EQ(screen.page, SettingsScreen::Page::keys);
    EXPECT_TRUE(shell.settingsOpen());

    // A pad capture: the keyboard still navigates, so Escape goes back (giving up the capture).
    screen.go(SettingsScreen::Page::pad, 0);
    const std::string control(screen.control(0)->id);
    // A pad capture leaves the keyboard free to navigate.
    screen.capturing = Capture::pad(control);
    sdl.press(usageEscape);
    EXPECT_FALSE(screen.capturing);
    EXPECT_EQ(screen.page, SettingsScreen::Page::pad);

    // The pad's options button is captured during a pad capture, else it closes the overlay.
    screen.capturing = Capture::pad(control);
    // An options press during a pad capture binds options to the control and marks the last input
    // as pad.
    shell.screenPad(Event::buttonEvent(PadButton::options, true));
    EXPECT_EQ(shell.input->padBindings().button(control), PadButton::options);
    EXPECT_TRUE(shell.settingsOpen());
    EXPECT_TRUE(screen.lastInputWasPad);
    // Releasing options does not close the overlay; only the next press, with no capture active,
    // does.
    shell.screenPad(Event::buttonEvent(PadButton::options, false));
    EXPECT_TRUE(shell.settingsOpen());
    shell.screenPad(Event::buttonEvent(PadButton::options, true));
    EXPECT_FALSE(shell.settingsOpen());
}

TEST(SettingsAdapter, OnlyStraightStickDirectionsMoveTheCursor) {
    Running sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = *sdl.shell;
    shell.openSettings();
    SettingsScreen& screen = sdl.screen();
    ASSERT_EQ(screen.cursor, 0);
    // Each event carries the previous and the new direction. A diagonal pressed and then released
    // leaves the cursor at 0.
    shell.screenPad(Event::directionEvent(std::nullopt, "forwardRight"));
    shell.screenPad(Event::directionEvent("forwardRight", std::nullopt));
    EXPECT_EQ(screen.cursor, 0);
    shell.screenPad(Event::directionEvent(std::nullopt, "back"));
    // back moves the cursor down one row to 1, and a change from back to forward moves it up again
    // to 0.
    EXPECT_EQ(screen.cursor, 1);
    shell.screenPad(Event::directionEvent("back", "forward"));
    EXPECT_EQ(screen.cursor, 0);
    // b goes back from the main page, which closes the overlay.
    shell.screenPad(Event::buttonEvent(PadButton::b, true));
    EXPECT_FALSE(shell.settingsOpen());
}

TEST(SettingsAdapter, F1OpensTheOverlayOverAMiniGameStartedFromItsFolder) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    testing::MiniGameFolder game;
    // QUARVANE_DATA points at a mini game folder, so start opens that game itself rather than a
    // harness session.
    sdl.environment.emplace("QUARVANE_DATA", game.folder.path().string());
    SDLShell& shell = sdl.start();
    sdl.pump();
    ASSERT_TRUE(shell.host->session);
    ASSERT_TRUE(shell.font);  // the game's own overlay font
    shell.frame(0.1);
    // A frame followed by redrawGame gives the baseline picture without the overlay.
    shell.redrawGame();
    const Bytes plain = shell.rgba;

    // Only a key-down event is built, and it is passed straight to handle without the queue; the
    // same event first opens the overlay and then closes it.
    SDL_Event f1{};
    f1.type = SDL_EVENT_KEY_DOWN;
    f1.key.windowID = SDL_GetWindowID(shell.window);
    f1.key.scancode = SDL_SCANCODE_F1;
    f1.key.down = true;
    shell.handle(f1);
    ASSERT_TRUE(shell.settingsOpen());
    EXPECT_NE(shell.rgba, plain);  // drawn over the picture
    shell.handle(f1);
    EXPECT_FALSE(shell.settingsOpen());
    // Closing restores the picture byte for byte.
    EXPECT_EQ(shell.rgba, plain);
}

TEST(SettingsAdapter, TheOverlayNeedsASessionAndItsFont) {
    Running sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = *sdl.shell;
    // Without a font, openSettings does nothing.
    shell.font.reset();
    shell.openSettings();
    EXPECT_FALSE(shell.settingsOpen());
    shell.font = testing::settingsFont(9, false);
    // With the font back but no session, the overlay is still refused.
    shell.host->session.reset();
    shell.openSettings();
    EXPECT_FALSE(shell.settingsOpen());
    // Without a session F1 reaches the router like any key.
    sdl.key(true, usageF1);
    EXPECT_TRUE(shell.input->heldKeys().contains(usageF1));
}

}  // namespace

}  // namespace quarvane
