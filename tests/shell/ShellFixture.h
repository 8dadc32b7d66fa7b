#pragma once

#include <SDL3/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostPaths.h"
#include "host/MemoryStore.h"
#include "shell/Dialogs.h"
#include "shell/SDLShell.h"
#include "support/RecordingLog.h"
#include "support/ScopedVariable.h"
#include "support/TempGameFolder.h"

namespace quarvane::testing {

// SDL with video and audio for the shell's tests: the dummy drivers and the software renderer,
// or the video driver named by QUARVANE_TEST_VIDEO_DRIVER (x11 under xvfb-run), and a shell on
// a memory store whose folders lie in a temporary folder. `start()` opens the window.
// At its end the fixture leaves the process as it found it: SDL quit whole, the variables and the
// shell's folder event put back.
struct ShellFixture {
    ShellFixture()
        : video("SDL_VIDEO_DRIVER", std::getenv("QUARVANE_TEST_VIDEO_DRIVER") ? std::getenv("QUARVANE_TEST_VIDEO_DRIVER")
                                                                               : "dummy"),
          audioDriver("SDL_AUDIO_DRIVER", "dummy"),
          render("SDL_RENDER_DRIVER", "software") {
        ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
        store = std::make_shared<MemoryStore>();
        log = std::make_shared<RecordingLog>();
    }
    ~ShellFixture() {
        if (shell) shell->shutdown();
        shell.reset();
        // Also after a failed start: SDL keeps the copy of the environment it took when it
        // started until SDL_Quit, and a later test's SDL would not see that test's drivers.
        SDL_Quit();
        Dialogs::folderChosenEvent = folderEvent;
    }
    ShellFixture(const ShellFixture&) = delete;
    ShellFixture& operator=(const ShellFixture&) = delete;

    HostPaths paths() const { return HostPaths(home.root() / "support", home.root() / "logs", home.root() / "config"); }

    // Builds the shell (when not yet built) with the fixture's store and environment.
    // Message boxes are answered from `answers` (then 0) and recorded in `boxes`; the folder
    // picker only counts its openings.
    SDLShell& make() {
        if (!shell) {
            shell = SDLShell::make(paths(), store, environment, log, "dev", SoundFontSearch{}, upscaler);
            shell->showBox = [this](std::string_view message, std::string_view info, const std::vector<std::string>&,
                                    bool warning) {
                boxes.push_back({std::string(message), std::string(info), warning});
                if (answers.empty()) return 0;
                const int answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            };
            shell->showFolderPicker = [this] { ++pickers; };
        }
        return *shell;
    }
    SDLShell& start() {
        make().start();
        return *shell;
    }

    // Every pending event to the shell.
    void pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) shell->handle(event);
    }

    ScopedVariable video;
    ScopedVariable audioDriver;
    ScopedVariable render;
    const std::uint32_t folderEvent = Dialogs::folderChosenEvent.load();
    bool ok = false;
    TempGameFolder home;
    std::shared_ptr<MemoryStore> store;
    std::shared_ptr<RecordingLog> log;
    HostPaths::Environment environment;
    SDLShell::UpscalerFactory upscaler;  // none: no art features
    std::shared_ptr<SDLShell> shell;

    struct Box {
        std::string message;
        std::string info;
        bool warning = false;
    };
    std::vector<Box> boxes;
    std::vector<int> answers;
    int pickers = 0;
};

}  // namespace quarvane::testing
