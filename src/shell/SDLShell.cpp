/*
 * Builds and runs the desktop shell. make constructs the shell and then gives the game host a
 * pointer back to it. The constructor installs replaceable hooks for the window, renderer, dialogs
 * and high-resolution textures, then builds the audio back end from the SoundFont search, and
 * builds the host last. run either performs a smoke test or loops: it polls SDL events, measures
 * the frame time, calls frame, which polls the pad and the art build, advances the host and
 * redraws, then sleeps. shutdown tears everything down once, in dependency order.
 */
#include "shell/SDLShell.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <vector>

#include "diag/PlayLog.h"
#include "host/WorldGameInput.h"
#include "shell/Dialogs.h"
#include "shell/SDLAudio.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace {

// The game settings until a game folder is opened.
std::shared_ptr<Settings> defaultSettings() {
    return std::make_shared<Settings>(100, 100, 30, true, MusicArrangement::generalMIDI, "E");
}

}  // namespace

std::shared_ptr<SDLShell> SDLShell::make(HostPaths paths, std::shared_ptr<SettingsStore> store,
                                         HostPaths::Environment environment, std::shared_ptr<HostLog> log,
                                         std::string buildStamp, const SoundFontSearch& soundFonts,
                                         UpscalerFactory upscaler) {
    std::shared_ptr<SDLShell> shell(new SDLShell(std::move(paths), std::move(store), std::move(environment),
                                                 std::move(log), std::move(buildStamp), soundFonts,
                                                 std::move(upscaler)));
    // The host's platform link needs the shell's own shared_ptr, which exists only after
    // construction, so make is the way to get a fully linked shell.
    shell->host->platform = shell;
    return shell;
}

SDLShell::SDLShell(HostPaths paths, std::shared_ptr<SettingsStore> store, HostPaths::Environment environment,
                   std::shared_ptr<HostLog> log, std::string buildStamp, const SoundFontSearch& soundFonts,
                   UpscalerFactory upscaler)
    : makeWindow([] {
          return SDL_CreateWindow("Quarvane", windowWidth, windowHeight,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
      }),
      makeRenderer([](SDL_Window* window) {
          SDL_Renderer* made = SDL_CreateRenderer(window, nullptr);
          // If the default renderer cannot be created, the software renderer is tried next.
          return made != nullptr ? made : SDL_CreateRenderer(window, "software");
      }),
      paths(std::move(paths)),
      store(std::move(store)),
      environment(std::move(environment)),
      log(std::move(log)),
      buildStamp(std::move(buildStamp)),
      input(std::make_shared<InputRouter>()),
      playLog(std::make_shared<PlayLog>(this->paths.logFile(), 2000)),
      settings(defaultSettings()),
      makeUpscaler(std::move(upscaler)) {
    // The hooks capture this and read window only when called, so they use the window created
    // after construction.
    showBox = [this](std::string_view message, std::string_view info, const std::vector<std::string>& buttons,
                     bool warning) { return Dialogs::box(message, info, buttons, window, warning); };
    showFolderPicker = [this] { Dialogs::chooseFolder(window); };
    makeHiResTexture = [](SDL_Renderer* on, int width, int height) {
        return SDL_CreateTexture(on, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    };
    // The parameters have the same names as the members and have already been moved from, so
    // this-> is required to reach the members.
    const auto soundFont = soundFonts.find(*this->store, this->paths.support);
    const std::string help = SDLAudio::soundFontHelp(this->paths.support, this->paths.settingsFile());
    // The note callback holds its own reference to the play log.
    audio = std::make_shared<SDLAudio>(this->log, soundFont, help,
                                       [notes = playLog](const std::string& text) { notes->note(text); });
    // The host is built last because it takes the input router, audio back end and play log
    // created above.
    host = std::make_unique<GameHost>(input, audio, playLog, this->paths.autosaves(), this->log);
}

SDLShell::~SDLShell() {
    // A build thread still running uses the pack reader and the game folder: it is stopped and
    // joined before anything goes.
    endArtBuild();
    // The host goes first: it holds the session, whose world the audio back end may still read.
    host.reset();
}

SDLShell::LoopStep SDLShell::loopStep(double padOwed, double dt) {
    LoopStep step;
    step.padOwed = padOwed + dt;
    // The tolerance keeps a frame of exactly 1/60 s, summed in floating point, from owing a poll.
    while (step.padOwed >= padInterval - 0.000000001) {
        step.padOwed -= padInterval;
        // Past maxPadSamples the owed time is still drained but no more samples are counted, so a
        // long stall does not produce a burst of polls.
        if (step.padSamples < maxPadSamples) ++step.padSamples;
    }
    step.hostDt = std::min(dt, maxAdvance);
    return step;
}

int SDLShell::run() {
    // A smoke run skips the event loop but still shuts down before returning its result.
    if (const auto ticks = smokeTicks()) {
        const int result = smoke(*ticks);
        shutdown();
        return result;
    }
    std::uint64_t last = SDL_GetTicksNS();
    while (!quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
        const std::uint64_t current = SDL_GetTicksNS();
        // Nanoseconds become seconds; the first frame's time is measured from just before the loop
        // started.
        const double dt = static_cast<double>(current - last) / 1'000'000'000.0;
        last = current;
        frame(dt);
        // The loop sleeps 1 ms while vsync is on and the shell is not suspended, otherwise 8 ms.
        SDL_Delay(vsync && !suspended ? 1 : 8);
    }
    shutdown();
    // A loop ended because no window could be made returns 1.
    return noWindow ? 1 : 0;
}

void SDLShell::frame(double dt) {
    pollPad(dt);
    pollArtBuild();
    // Time spent suspended or with the settings open is dropped rather than caught up, and any
    // single advance is capped at maxAdvance.
    if (!suspended && !settingsOpen()) host->advance(std::min(dt, maxAdvance));
    if (needsRedraw) redrawGame();
}

void SDLShell::shutdown() {
    // The flag makes a second call do nothing.
    if (shutDown_) return;
    shutDown_ = true;
    endArtBuild();
    playLog->quit();
    // The audio is stopped only when a device is open; close() then destroys the streams before
    // their feeds.
    if (audio->device() != 0) audio->stop();
    audio->close();
    pad.close();
    for (auto& [scale, made] : hiResTextures) SDL_DestroyTexture(made);
    hiResTextures.clear();
    shownTexture = nullptr;
    // The textures belong to the renderer and the renderer to the window, so they are destroyed in
    // that order; shownTexture is only cleared here.
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

// Returns null while no session is running.
World* SDLShell::runningWorld() const { return host->session ? &host->session->world() : nullptr; }

void SDLShell::terminate() { quit = true; }

void SDLShell::afterTicks(World& world) {
    dropReleasedModifiers(world);
    syncPointer(world);
}

double SDLShell::now() {
    // When virtualNow holds a value, it is returned instead of SDL's clock.
    if (virtualNow) return *virtualNow;
    return static_cast<double>(SDL_GetTicksNS()) / 1'000'000'000.0;
}

}  // namespace quarvane
