#include "shell/Dialogs.h"

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/SDLLog.h"
#include "shell/ScopedVariable.h"
#include "support/Command.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quarvane {

namespace {

// Runs `body` with standard error sent to a file and answers what was written.
template <typename Body>
std::string capturedStandardError(Body body) {
    const auto file = std::filesystem::temp_directory_path() / ("quarvane-stderr-" + std::to_string(::getpid()));
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    std::FILE* sink = std::fopen(file.c_str(), "wb");
    ::dup2(::fileno(sink), STDERR_FILENO);
    body();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(sink);
    const Bytes bytes = testing::readFile(file);
    std::filesystem::remove(file);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(Dialogs, ButtonFlagsMakeTheFirstReturnAndTheLastEscape) {
    constexpr auto both = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    EXPECT_EQ(Dialogs::buttonFlags(0, 1), both);
    EXPECT_EQ(Dialogs::buttonFlags(0, 2), SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
    EXPECT_EQ(Dialogs::buttonFlags(1, 2), SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
    EXPECT_EQ(Dialogs::buttonFlags(0, 3), SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
    EXPECT_EQ(Dialogs::buttonFlags(1, 3), 0u);
    EXPECT_EQ(Dialogs::buttonFlags(2, 3), SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
}

TEST(Dialogs, InfoIsASecondParagraphOnlyWhenThereIsOne) {
    EXPECT_EQ(Dialogs::text("The folder is missing files.", ""), "The folder is missing files.");
    EXPECT_EQ(Dialogs::text("Saving failed.", "The disk is full."), "Saving failed.\n\nThe disk is full.");
}

TEST(Dialogs, BoxAnswersMinusOneWithoutADisplay) {
    testing::ScopedVariable driver("SDL_VIDEO_DRIVER", "dummy"), display("DISPLAY", std::nullopt),
        wayland("WAYLAND_DISPLAY", std::nullopt);
    EXPECT_EQ(Dialogs::box("Message", "Info", {"OK"}, nullptr, false), -1);
    EXPECT_EQ(Dialogs::box("Message", "", {"Choose Folder…", "Quit"}, nullptr, true), -1);
    SDL_Quit();
}

TEST(Dialogs, FolderPickerAnswersArriveAsEventsOnTheQueue) {
    testing::ScopedVariable driver("SDL_VIDEO_DRIVER", "dummy");
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
    Dialogs::folderChosenEvent = SDL_RegisterEvents(1);
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);

    const char* chosen[] = {"/games/Quarvane", "/ignored", nullptr};
    folderDialogCallback(nullptr, chosen, 0);
    const char* none[] = {nullptr};
    folderDialogCallback(nullptr, none, 0);
    SDL_SetError("no portal");
    const std::string logged = capturedStandardError([] { folderDialogCallback(nullptr, nullptr, 0); });

    std::vector<std::optional<std::string>> answers;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == Dialogs::folderChosenEvent) answers.push_back(Dialogs::takeChosenPath(event));
    SDL_Quit();

    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], "/games/Quarvane");
    EXPECT_EQ(answers[1], std::nullopt);
    EXPECT_EQ(answers[2], std::nullopt);
    EXPECT_EQ(logged, "sdl: folder picker: no portal\n");
}

TEST(Dialogs, SDLLogWritesCategoryColonMessageLine) {
    const std::string written = capturedStandardError([] {
        SDLLog log;
        log.error("sdl", "no window: no driver");
        log.info("audio", "SoundFont loaded");
    });
    EXPECT_EQ(written, "sdl: no window: no driver\naudio: SoundFont loaded\n");
    EXPECT_EQ(SDLLog::line("shot", "x"), "shot: x\n");
}

}  // namespace quarvane
