/*
 * Tests SDLShell from its start through to shutdown. These cover window and texture shape,
 * fullscreen and mute taken from the settings store and environment, the title, redraws,
 * screenshots, the failure exits and the main loop's pacing. ShellFixture supplies a settings
 * store, an environment map, a recording log and a temporary home. Its start() builds and starts a
 * shell, while make() builds one without starting it, so a test can replace the window or renderer
 * factory first. Several tests count " quit" lines in the play log file to show that shutdown ends
 * the log exactly once. The remaining tests run the built program or compare folder layouts
 * without a window.
 */
#include "shell/SDLShell.h"

#include <gtest/gtest.h>

#include "TestPaths.h"

#include <SDL3/SDL.h>

#include <fstream>
#include <sstream>

#include "diag/PlayLog.h"
#include "shell/Dialogs.h"
#include "shell/SDLApp.h"
#include "shell/SDLAudio.h"
#include "shell/ShellFixture.h"
#include "support/Command.h"
#include "support/WorldHarness.h"
#include "script/ScriptVM.h"
#include "world/World.h"

namespace quarvane {

namespace {

using testing::ShellFixture;

// The lines of the play log file that end with " quit".
int quitLines(const std::filesystem::path& file) {
    // A missing or unreadable file gives a count of zero, since getline fails on the first read.
    std::ifstream in(file);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.size() >= 5 && line.ends_with(" quit")) ++count;
    return count;
}

// The red, green and blue of a pixel of a surface.
std::array<std::uint8_t, 3> pixelAt(SDL_Surface* surface, int x, int y) {
    std::array<std::uint8_t, 3> rgb{};
    // Only red, green and blue are read; alpha is passed as nullptr.
    SDL_ReadSurfacePixel(surface, x, y, &rgb[0], &rgb[1], &rgb[2], nullptr);
    return rgb;
}

}  // namespace

TEST(SDLShell, StartMakesTheWindowAndAStreamingPictureTexture) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr) << sdl.log->messages("sdl").front();
    ASSERT_NE(shell.renderer, nullptr);
    ASSERT_NE(shell.texture, nullptr);

    int w = 0, h = 0;
    SDL_GetWindowSize(shell.window, &w, &h);
    // The default window is three times the 320-pixel picture width. Its height, 720, comes from
    // the 4:3 shape: 960 × 3 / 4.
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    const SDL_PropertiesID texture = SDL_GetTextureProperties(shell.texture);
    EXPECT_EQ(SDL_GetNumberProperty(texture, SDL_PROP_TEXTURE_FORMAT_NUMBER, 0), SDL_PIXELFORMAT_ABGR8888);
    EXPECT_EQ(SDL_GetNumberProperty(texture, SDL_PROP_TEXTURE_ACCESS_NUMBER, -1), SDL_TEXTUREACCESS_STREAMING);
    EXPECT_EQ(SDL_GetNumberProperty(texture, SDL_PROP_TEXTURE_WIDTH_NUMBER, 0), 320);
    EXPECT_EQ(SDL_GetNumberProperty(texture, SDL_PROP_TEXTURE_HEIGHT_NUMBER, 0), 200);
    // Seeded with linear, so that a read which leaves the value untouched fails the check as well.
    SDL_ScaleMode mode = SDL_SCALEMODE_LINEAR;
    SDL_GetTextureScaleMode(shell.texture, &mode);
    EXPECT_NE(mode, SDL_SCALEMODE_LINEAR);

    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(shell.window, &minW, &minH);
    EXPECT_EQ(minW, 640);
    EXPECT_EQ(minH, 480);
    float minAspect = 0, maxAspect = 0;
    SDL_GetWindowAspectRatio(shell.window, &minAspect, &maxAspect);
    // 1.3333334f is 4/3 as a float, the same minimum and maximum, which locks the window to 4:3.
    EXPECT_EQ(minAspect, 1.3333334f);
    EXPECT_EQ(maxAspect, 1.3333334f);
    EXPECT_FALSE(shell.fullScreen);
    EXPECT_FALSE(shell.quit);
}

TEST(SDLShell, WithoutAspectCorrectionTheWindowIsSixteenByTen) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    sdl.store->set(false, "CorrectAspect");
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr);
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(shell.window, &minW, &minH);
    EXPECT_EQ(minW, 640);
    // Without correction the picture keeps its 320 by 200 shape. The minimum becomes 640 by 400,
    // the ratio 1.6, the size 960 by 600, and aspectY is 1.
    EXPECT_EQ(minH, 400);
    float minAspect = 0, maxAspect = 0;
    SDL_GetWindowAspectRatio(shell.window, &minAspect, &maxAspect);
    EXPECT_EQ(minAspect, 1.6f);
    EXPECT_EQ(maxAspect, 1.6f);
    int w = 0, h = 0;
    SDL_GetWindowSize(shell.window, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(shell.layout().aspectY, 1.0);
}

TEST(SDLShell, FullScreenChoiceStoredWinsOverSteamDeck) {
    struct Case {
        std::optional<bool> stored;
        std::optional<std::string> steamDeck;
        bool fullScreen;
    };
    // Only the text "1" in SteamDeck asks for fullscreen; "0" and "yes" do not. A stored choice
    // overrides SteamDeck whichever way it points.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false}, {std::nullopt, "1", true}, {std::nullopt, "0", false},
        {std::nullopt, "yes", false},        {false, "1", false},       {true, std::nullopt, true},
    };
    for (const Case& c : cases) {
        MemoryStore store;
        if (c.stored) store.set(*c.stored, "FullScreen");
        HostPaths::Environment environment;
        if (c.steamDeck) environment.emplace("SteamDeck", *c.steamDeck);
        EXPECT_EQ(SDLShell::startsFullScreen(store, environment), c.fullScreen)
            << "stored " << (c.stored ? std::to_string(*c.stored) : "none") << ", SteamDeck "
            << c.steamDeck.value_or("unset");
    }
}

TEST(SDLShell, StartAppliesTheStoredMuteAndSteamDeckFullScreen) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    sdl.store->set(true, "Muted");
    sdl.environment.emplace("SteamDeck", "1");
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr);
    EXPECT_TRUE(shell.audio->muted());
    EXPECT_TRUE(shell.fullScreen);
    // The choice is not stored at start; a change is.
    EXPECT_FALSE(sdl.store->object("FullScreen"));
    // The toggle stores its new value, false here, under FullScreen.
    shell.toggleFullScreen();
    EXPECT_FALSE(shell.fullScreen);
    EXPECT_EQ(sdl.store->object("FullScreen"), SettingsValue(false));
}

TEST(SDLShell, TitleNamesTheCameraAndIsSetOnlyWhenItChanges) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr);
    testing::WorldHarness game;
    World& world = game.world();
    const auto camera = world.currentCamera();
    ASSERT_TRUE(camera);

    shell.updateTitle(world);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(shell.window)), "Quarvane — " + *camera);
    EXPECT_EQ(shell.titleShown, "Quarvane — " + *camera);
    // The same text again is not set again.
    SDL_SetWindowTitle(shell.window, "elsewhere");
    shell.updateTitle(world);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(shell.window)), "elsewhere");
    // Clearing the remembered title makes the next update set the window title again.
    shell.titleShown.clear();
    shell.updateTitle(world);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(shell.window)), "Quarvane — " + *camera);
}

#if !defined(_WIN32) && !defined(__APPLE__)
// The title an X11 window manager reads for the window (its _NET_WM_NAME), asked of the X server
// by xprop; none when xprop fails.
std::optional<std::string> windowManagerTitle(SDL_Window* window) {
    // The X11 window number comes from the window's properties, with 0 when there is none.
    const Sint64 number = SDL_GetNumberProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    // In a UTF-8 locale xprop prints the title's bytes as they are.
    const auto output =
        testing::commandOutput("LC_ALL=C.UTF-8 xprop -notype -id " + std::to_string(number) + " _NET_WM_NAME");
    if (!output) return std::nullopt;
    // xprop prints the name between double quotes. The text between the first and last quote is
    // the title, and there is none when the output holds fewer than two quotes.
    const std::size_t first = output->find('"');
    const std::size_t last = output->rfind('"');
    if (first == std::string::npos || last == first) return std::nullopt;
    return output->substr(first + 1, last - first - 1);
}

TEST(SDLShell, OnX11TheWindowManagerSeesTheTitleWithTheCamera) {
    const char* driver = std::getenv("QUARVANE_TEST_VIDEO_DRIVER");
    // Only LANG is set, so the program's own locale setup has a UTF-8 character locale to adopt
    // before SDL starts.
    if (driver == nullptr || std::string_view(driver) != "x11") GTEST_SKIP() << "needs the X11 driver on an X server";
    // As the program starts, in a UTF-8 environment: the locale first, then SDL.
    testing::ScopedVariable all("LC_ALL", std::nullopt), type("LC_CTYPE", std::nullopt), lang("LANG", "C.UTF-8");
    const testing::ScopedCharacterLocale restored;
    Dialogs::useUTF8Locale();
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr);
    testing::WorldHarness game;
    shell.updateTitle(game.world());
    SDL_SyncWindow(shell.window);
    const std::string expected = "Quarvane — " + *game.world().currentCamera();
    std::optional<std::string> seen;
    // The window manager's property can lag behind the title change, so xprop is asked up to 50
    // times, 20 ms apart.
    for (int attempt = 0; attempt < 50 && seen != expected; ++attempt) {
        if (attempt > 0) SDL_Delay(20);
        seen = windowManagerTitle(shell.window);
    }
    EXPECT_EQ(seen, expected);
}
#endif

TEST(SDLShell, RedrawShowsTheRunningGameAndTitlesTheWindow) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr);
    // Without a session nothing is drawn and a redraw stays owed.
    shell.needsRedraw = true;
    shell.redrawGame();
    EXPECT_TRUE(shell.needsRedraw);
    EXPECT_EQ(shell.shownTexture, nullptr);

    testing::WorldHarness game;
    // Once a session is given, the redraw fills the 320 × 200 × 4 = 256000-byte RGBA buffer, shows
    // the texture, clears the owed redraw and sets the title.
    shell.host->session = game.session;
    shell.redrawGame();
    EXPECT_FALSE(shell.needsRedraw);
    EXPECT_EQ(shell.shownTexture, shell.texture);
    EXPECT_EQ(shell.rgba.size(), 320u * 200u * 4u);
    EXPECT_EQ(shell.titleShown, "Quarvane — " + *game.world().currentCamera());
    // Drops the shell's share of the session before the harness that made it goes out of scope.
    shell.host->session.reset();
}

TEST(SDLShell, ScreenshotOfATallWindowShowsTheLetterboxedPicture) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr);
    // The window's own shape rules are lifted so that the area is 1280 x 1024.
    SDL_SetWindowAspectRatio(shell.window, 0, 0);
    SDL_SetWindowSize(shell.window, 1280, 1024);
    SDL_SyncWindow(shell.window);
    sdl.pump();
    int w = 0, h = 0;
    SDL_GetCurrentRenderOutputSize(shell.renderer, &w, &h);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 1024);

    const Bytes white(320 * 200 * 4, 0xFF);
    SDL_UpdateTexture(shell.texture, nullptr, white.data(), 320 * 4);
    const auto file = sdl.home.root() / "shot.bmp";
    shell.saveShot(file);
    EXPECT_TRUE(sdl.log->lines.empty());

    SDL_Surface* shot = SDL_LoadBMP(file.string().c_str());
    ASSERT_NE(shot, nullptr) << SDL_GetError();
    EXPECT_EQ(shot->w, 1280);
    EXPECT_EQ(shot->h, 1024);
    using RGB = std::array<std::uint8_t, 3>;
    // A 4:3 picture 1280 wide is 960 tall. That leaves 64 rows, split as 32 black rows above (0 to
    // 31) and 32 below (992 to 1023), with white from row 32 to 991.
    for (const int x : {0, 640, 1279}) {
        EXPECT_EQ(pixelAt(shot, x, 0), (RGB{0, 0, 0}));
        EXPECT_EQ(pixelAt(shot, x, 31), (RGB{0, 0, 0}));
        EXPECT_EQ(pixelAt(shot, x, 32), (RGB{255, 255, 255}));
        EXPECT_EQ(pixelAt(shot, x, 991), (RGB{255, 255, 255}));
        EXPECT_EQ(pixelAt(shot, x, 992), (RGB{0, 0, 0}));
        EXPECT_EQ(pixelAt(shot, x, 1023), (RGB{0, 0, 0}));
    }
    SDL_DestroySurface(shot);

    // A path that cannot be written is logged.
    shell.saveShot(sdl.home.root() / "no such folder" / "shot.bmp");
    ASSERT_EQ(sdl.log->messages("shot").size(), 1u);
    EXPECT_TRUE(sdl.log->messages("shot")[0].starts_with("could not save "));
}

TEST(SDLShell, ShutdownTwiceEndsThePlayLogOnce) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr);
    // Shutdown releases the window, renderer and texture and sets each to nullptr. The second call
    // then finds nothing to do, and the play log keeps one quit line.
    shell.shutdown();
    EXPECT_EQ(shell.window, nullptr);
    EXPECT_EQ(shell.renderer, nullptr);
    EXPECT_EQ(shell.texture, nullptr);
    shell.shutdown();
    EXPECT_EQ(quitLines(sdl.paths().logFile()), 1);
    // Drawing after the end does nothing.
    shell.drawPicture();
    shell.saveShot(sdl.home.root() / "late.bmp");
    EXPECT_FALSE(std::filesystem::exists(sdl.home.root() / "late.bmp"));
}

TEST(SDLShell, NoRendererLogsShutsDownOnceAndExitsWithOne) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = sdl.make();
    shell.makeRenderer = [](SDL_Window*) -> SDL_Renderer* {
        SDL_SetError("renderer refused");
        return nullptr;
    };
    // A failed renderer makes start log the SDL error, tear down the window it had made, set quit
    // and end the play log. run then returns 1 without ending the log again.
    shell.start();
    EXPECT_TRUE(shell.quit);
    EXPECT_EQ(shell.window, nullptr);
    EXPECT_EQ(sdl.log->messages("sdl"), std::vector<std::string>{"no window: renderer refused"});
    EXPECT_EQ(shell.run(), 1);
    EXPECT_EQ(quitLines(sdl.paths().logFile()), 1);
}

TEST(SDLShell, NoWindowExitsWithOne) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = sdl.make();
    shell.makeWindow = []() -> SDL_Window* {
        SDL_SetError("window refused");
        return nullptr;
    };
    shell.start();
    EXPECT_EQ(sdl.log->messages("sdl"), std::vector<std::string>{"no window: window refused"});
    EXPECT_EQ(shell.run(), 1);
    // This explicit shutdown after a failed start still leaves only one quit line.
    shell.shutdown();
    EXPECT_EQ(quitLines(sdl.paths().logFile()), 1);
}

TEST(SDLShell, MainLoopTimingAfterAStall) {
    // A one-second stall is cut to 0.25 s of host time and four pad polls. The pad time left over
    // is not carried, so what stays owed is under one poll.
    const SDLShell::LoopStep stall = SDLShell::loopStep(0, 1.0);
    EXPECT_EQ(stall.padSamples, 4);
    EXPECT_GT(stall.padOwed, -0.000000001);  // the poll tolerance may leave a hair owed the other way
    EXPECT_LT(stall.padOwed, 1.0 / 60);
    EXPECT_EQ(stall.hostDt, 0.25);

    // One frame of exactly 1/60 s is one poll, however the sum rounds.
    EXPECT_EQ(SDLShell::loopStep(0, 1.0 / 60).padSamples, 1);
    double owed = 0;
    int samples = 0;
    // At 120 frames a second, half a poll's time is owed after one frame and paid with the next.
    // Over 600 frames that makes 300 polls, while each frame's host time passes unchanged.
    for (int i = 0; i < 600; ++i) {
        const auto step = SDLShell::loopStep(owed, 1.0 / 120);
        owed = step.padOwed;
        samples += step.padSamples;
        EXPECT_EQ(step.hostDt, 1.0 / 120);
    }
    EXPECT_EQ(samples, 300);
    // A short frame owes time and polls nothing.
    const auto quick = SDLShell::loopStep(0, 0.01);
    EXPECT_EQ(quick.padSamples, 0);
    EXPECT_EQ(quick.padOwed, 0.01);
}

TEST(SDLShell, FrameKeepsThePadTimeAndDrawsAnOwedPicture) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr);
    testing::WorldHarness game;
    shell.host->session = game.session;
    shell.host->gameStarted();
    const auto tickBefore = game.vm().tick;
    shell.needsRedraw = true;
    // One second of frame time runs the same step as the stall case: 0.25 s of game time, pad
    // polls that leave under one poll owed, and the owed picture drawn.
    shell.frame(1.0);
    EXPECT_LT(shell.pad.owed, 1.0 / 60);
    EXPECT_FALSE(shell.needsRedraw);
    EXPECT_EQ(game.vm().tick, tickBefore + 7);  // 0.25 s of game time

    // Suspended, no game time passes.
    shell.suspended = true;
    shell.frame(0.1);
    EXPECT_EQ(game.vm().tick, tickBefore + 7);
    shell.host->session.reset();
}

TEST(SDLShell, ProgramWithABadVideoDriverExitsWithOne) {
    // Runs the built program with a video driver that does not exist. The suppression file covers
    // system leaks for LeakSanitizer. The echo appends the exit status, so the output can be
    // checked to end with status 1.
    const std::string command = "SDL_VIDEO_DRIVER=nonesuch LSAN_OPTIONS=suppressions=" +
                                testing::shellQuoted(QUARVANE_SOURCE_DIR "/tests/shell/lsan-system.supp") + " " +
                                testing::shellQuoted(QUARVANE_PROGRAM) + " 2>&1; echo \"status $?\"";
    const auto output = testing::commandOutput(command);
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->starts_with("SDL_Init failed: ")) << *output;
    EXPECT_TRUE(output->ends_with("status 1\n")) << *output;
}

TEST(SDLShell, FoldersFollowTheXDGConventionWhateverAPPDATASays) {
    const HostPaths::Environment environment{{"APPDATA", "C:/Users/player/AppData/Roaming"},
                                             {"XDG_DATA_HOME", "/data"},
                                             {"XDG_STATE_HOME", "/state"},
                                             {"XDG_CONFIG_HOME", "/config"}};
#ifndef _WIN32
    // Off Windows, APPDATA is ignored: the folders are the Linux layout built from the XDG
    // variables and the home folder. On Windows nothing is checked.
    EXPECT_EQ(SDLApp::folders(environment), HostPaths::linux(environment, HostPaths::homeFolder()));
#endif
}

}  // namespace quarvane
