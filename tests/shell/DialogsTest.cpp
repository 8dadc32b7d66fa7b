#include "shell/Dialogs.h"

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "shell/SDLLog.h"
#include "support/Command.h"
#include "support/ScopedVariable.h"

#ifndef _WIN32
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>
#endif

namespace quarvane {

namespace {

// Runs `body` with standard error sent to a file and answers what was written; standard error is
// put back even when `body` throws.
template <typename Body>
std::string capturedStandardError(Body body) {
    const auto file = std::filesystem::temp_directory_path() / ("quarvane-stderr-" + std::to_string(::getpid()));
    std::fflush(stderr);
    struct Redirect {
        explicit Redirect(const std::filesystem::path& file)
            : saved(::dup(STDERR_FILENO)), sink(std::fopen(file.c_str(), "wb")) {
            ::dup2(::fileno(sink), STDERR_FILENO);
        }
        ~Redirect() {
            std::fflush(stderr);
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
            std::fclose(sink);
        }
        const int saved;
        std::FILE* const sink;
    };
    {
        const Redirect redirect(file);
        body();
    }
    const Bytes bytes = testing::readFile(file);
    std::filesystem::remove(file);
    return std::string(bytes.begin(), bytes.end());
}

// SDL quit whole at the end of a test and the shell's folder event put back, whatever the test
// started or registered: SDL keeps the copy of the environment it took when it started until
// SDL_Quit, and a later test's SDL would not see that test's drivers.
struct SDLAtEnd {
    ~SDLAtEnd() {
        SDL_Quit();
        Dialogs::folderChosenEvent = folderEvent;
    }
    const std::uint32_t folderEvent = Dialogs::folderChosenEvent.load();
};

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

TEST(Dialogs, LongLinesAreBrokenAtBlanks) {
    const std::string sixty(60, 'a');
    const struct {
        const char* name;
        std::string text;
        std::size_t columns;
        std::string shown;
    } cases[] = {
        {"a short text stays", "Build 2x art?\n\nIt takes long.", 20, "Build 2x art?\n\nIt takes long."},
        {"at the last blank that fits", "one two three four five", 13, "one two three\nfour five"},
        {"exactly a row", "one two", 7, "one two"},
        {"every paragraph on its own", "aaa bbb\n\nccc ddd", 3, "aaa\nbbb\n\nccc\nddd"},
        {"a word wider than a row keeps a row", "see /a/very/long/path here", 8, "see\n/a/very/long/path\nhere"},
        {"characters, not bytes", "PC’s card… runs", 10, "PC’s card…\nruns"},
        {"blanks between rows go", "one  two", 4, "one\ntwo"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dialogs::wrapped(c.text, c.columns), c.shown) << c.name;
    // The first art offer, as the box gets it: no row is wider than the box's columns.
    const std::string offer = Dialogs::wrapped(sixty + " " + sixty + " " + sixty, Dialogs::wrapColumns);
    EXPECT_EQ(offer, sixty + "\n" + sixty + "\n" + sixty);
}

TEST(Dialogs, TheBoxesGetAUTF8LocaleWhereTheEnvironmentNamesAnother) {
    using Setting = std::optional<std::pair<std::string, std::string>>;
    // The fake system knows these UTF-8 locales; "" stands for the locale the variables name.
    const std::set<std::string> utf8{"C.UTF-8", "de_DE.UTF-8"};
    const struct {
        const char* name;
        std::map<std::string, std::string> variables;
        Setting expected;
    } cases[] = {
        {"already UTF-8", {{"LANG", "de_DE.UTF-8"}}, std::nullopt},
        {"nothing set", {}, Setting{{"LC_CTYPE", "C.UTF-8"}}},
        {"LANG=C", {{"LANG", "C"}}, Setting{{"LANG", "C.UTF-8"}}},
        {"the same language in UTF-8", {{"LANG", "de_DE.ISO-8859-1@euro"}}, Setting{{"LANG", "de_DE.UTF-8"}}},
        {"a language without UTF-8", {{"LANG", "xx_YY"}}, Setting{{"LANG", "C.UTF-8"}}},
        {"LC_ALL decides", {{"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}}, Setting{{"LC_ALL", "C.UTF-8"}}},
        {"then LC_CTYPE", {{"LC_ALL", ""}, {"LC_CTYPE", "de_DE"}, {"LANG", "C"}}, Setting{{"LC_CTYPE", "de_DE.UTF-8"}}},
    };
    for (const auto& c : cases) {
        const auto variable = [&](const char* name) -> std::optional<std::string> {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        const auto isUTF8 = [&](const std::string& locale) {
            if (!locale.empty()) return utf8.contains(locale);
            for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
                if (const auto value = variable(name); value && !value->empty()) return utf8.contains(*value);
            return false;
        };
        EXPECT_EQ(Dialogs::utf8LocaleSetting(variable, isUTF8), c.expected) << c.name;
    }

#if !defined(_WIN32) && !defined(__APPLE__)
    // On this system: a C locale becomes one whose characters are UTF-8, as SDL's X11 box needs,
    // and the process's own character type follows it (Xlib converts the window title in it);
    // numbers keep the C rules.
    testing::ScopedVariable all("LC_ALL", std::nullopt), type("LC_CTYPE", std::nullopt), lang("LANG", "C");
    const testing::ScopedCharacterLocale restored;
    Dialogs::useUTF8Locale();
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    ASSERT_NE(locale, static_cast<locale_t>(nullptr));
    EXPECT_STREQ(nl_langinfo_l(CODESET, locale), "UTF-8");
    freelocale(locale);
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
#endif
}

TEST(Dialogs, BoxAnswersMinusOneWithoutADisplay) {
    testing::ScopedVariable driver("SDL_VIDEO_DRIVER", "dummy"), display("DISPLAY", std::nullopt),
        wayland("WAYLAND_DISPLAY", std::nullopt);
    const SDLAtEnd sdl;
    EXPECT_EQ(Dialogs::box("Message", "Info", {"OK"}, nullptr, false), -1);
    EXPECT_EQ(Dialogs::box("Message", "", {"Choose Folder…", "Quit"}, nullptr, true), -1);
}

TEST(Dialogs, FolderPickerAnswersArriveAsEventsOnTheQueue) {
    testing::ScopedVariable driver("SDL_VIDEO_DRIVER", "dummy");
    const SDLAtEnd sdl;
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
    Dialogs::folderChosenEvent = SDL_RegisterEvents(1);
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);

    const char* chosen[] = {"/games/Quarvane", "/ignored", nullptr};
    folderDialogCallback(nullptr, chosen, 0);
    const char* none[] = {nullptr};
    folderDialogCallback(nullptr, none, 0);
    SDL_SetError("no portal");
    const std::string logged = capturedStandardError([] { folderDialogCallback(nullptr, nullptr, 0); });

    std::vector<Dialogs::FolderAnswer> answers;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == Dialogs::folderChosenEvent) answers.push_back(Dialogs::takeFolderAnswer(event));

    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].path, "/games/Quarvane");
    EXPECT_EQ(answers[0].failure, std::nullopt);
    // Cancelled: neither a path nor a failure.
    EXPECT_EQ(answers[1].path, std::nullopt);
    EXPECT_EQ(answers[1].failure, std::nullopt);
    // No picker: the failure, for the prompt to say so.
    EXPECT_EQ(answers[2].path, std::nullopt);
    EXPECT_EQ(answers[2].failure, "no portal");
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
