// The shell's side of the high-resolution art: the pack readers and textures of the scales in use,
// the offers to build a pack, and the one background build with its progress and end.
#include <SDL3/SDL.h>

#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include "diag/PlayLog.h"
#include "hires/HiResPack.h"
#include "hires/PixelPackBuilder.h"
#include "shell/SDLShell.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// How long shutdown waits for a build before it says why the program has not ended yet.
constexpr auto endWait = std::chrono::seconds(10);

const std::vector<std::string> buildOrNotNow{"Build", "Not Now"};
const std::vector<std::string> firstOfferButtons{"Build 2x", "Build 4x", "Not Now"};
const std::vector<std::string> okButton{"OK"};

std::string scaleText(int scale) { return std::to_string(scale) + "x"; }

// The disk space a pack of the scale takes, in MB.
int packMegabytes(int scale) { return scale == 4 ? 300 : 115; }

}  // namespace

std::shared_ptr<HiResPack> SDLShell::artPack(int scale) {
    if (const auto found = artPacks.find(scale); found != artPacks.end()) return found->second;
    auto pack = std::make_shared<HiResPack>(artFolder(scale), scale);
    artPacks.emplace(scale, pack);
    return pack;
}

fs::path SDLShell::artFolder(int scale) const { return paths.hiRes() / scaleText(scale); }

SDL_Texture* SDLShell::hiResTexture(int scale) {
    if (const auto found = hiResTextures.find(scale); found != hiResTextures.end()) return found->second;
    if (renderer == nullptr) return nullptr;
    SDL_Texture* made = makeHiResTexture(renderer, Framebuffer::width * scale, Framebuffer::height * scale);
    if (made == nullptr) return nullptr;
    SDL_SetTextureScaleMode(made, pictureScaleMode);
    hiResTextures.emplace(scale, made);
    return made;
}

void SDLShell::chooseArtScale(int scale) {
    store->set(SettingsValue(std::int64_t{scale}), "ArtScale");
    playLog->note("art scale " + std::to_string(scale));
    redrawGame();
    if (scale != 0) offerArtBuild(scale);
}

void SDLShell::offerArtBuild(int scale) {
    if (!makeUpscaler || !game) return;
    if (artBuild && artBuild->scale == scale) return;
    const fs::path root = artFolder(scale);
    if (PixelPackBuilder::isComplete(root)) return;
    const std::string n = std::to_string(scale);
    std::error_code ignored;
    int answer = -1;
    if (fs::exists(root / "complete", ignored)) {
        // A pack of an older version of the program.
        answer = showBox("Update the " + n + "x art?",
                         "This version of Quarvane makes smoother edges and adds monitor art. It rebuilds the " + n +
                             "x art on this PC; you can keep playing while it builds.",
                         buildOrNotNow, false);
    } else {
        answer = showBox("Build " + n + "x art?",
                         "The art is made on this computer from your game files. You can keep playing while it "
                         "builds, and rooms switch to the new art as they’re ready. It can take a long time and about " +
                             std::to_string(packMegabytes(scale)) + " MB of disk space.",
                         buildOrNotNow, false);
    }
    if (answer == 0) startArtBuild(scale);
}

void SDLShell::offerFirstArtBuild() {
    if (!makeUpscaler || store->object("ArtOffered") || artBuild || !game) return;
    if (playLog->previousEndedUnexpectedly()) return;
    if (environment.contains("QUARVANE_NO_ART_OFFER") || environment.contains("QUARVANE_SDL_SMOKE")) return;
    if (PixelPackBuilder::isComplete(artFolder(2)) || PixelPackBuilder::isComplete(artFolder(4))) return;
    // Stored before the box shows, so the offer is made once whatever the answer.
    store->set(SettingsValue(true), "ArtOffered");
    const int answer = showBox(
        "Build high-resolution art?",
        "Quarvane can repaint the rooms and characters at 2x or 4x on this PC from your game files, keeping the "
        "original pixel-art look. It can take a long time and needs about 115 MB (2x) or 300 MB (4x). You can play "
        "while it builds; rooms switch to the new art as they’re ready. You can also do this later: F1, "
        "High-Resolution Art.",
        firstOfferButtons, false);
    int scale = 0;
    if (answer == 0) scale = 2;
    else if (answer == 1) scale = 4;
    else return;
    store->set(SettingsValue(std::int64_t{scale}), "ArtScale");
    startArtBuild(scale);
}

void SDLShell::startArtBuild(int scale) {
    if (!makeUpscaler || !game) return;
    if (artBuild) {
        if (artBuild->scale == scale) return;
        stopArtBuild();
        // At most one stopping build is kept: an older one was asked to stop before and has at
        // most one cel left to finish.
        if (stoppingArtBuild) stoppingArtBuild->join();
        stoppingArtBuild = std::move(artBuild);
    }
    auto build = std::make_shared<ArtBuild>(scale);
    ArtBuild::Job job{makeUpscaler,
                      *game,
                      artFolder(scale),
                      scale,
                      host->session ? std::optional<std::string>(host->session->world().level) : std::nullopt,
                      artBuildLimits,
                      artPack(scale)};
    artBuild = build;
    playLog->note("art build " + scaleText(scale) + " started");
    try {
        ArtBuild::launch(build, std::move(job));
    } catch (const std::system_error& error) {
        // No thread: the build ends at once, and the poll reports why.
        {
            const std::lock_guard guard(build->lock);
            build->failure = error.what();
            build->finished = true;
        }
        build->done.release();
    }
    if (host->session) updateTitle(host->session->world());
}

void SDLShell::stopArtBuild() {
    if (!artBuild) return;
    // A second request changes nothing and notes nothing.
    if (!artBuild->requestStop()) return;
    playLog->note("art build " + scaleText(artBuild->scale) + " stopped");
}

void SDLShell::pollArtBuild() {
    if (stoppingArtBuild && stoppingArtBuild->state().finished) {
        stoppingArtBuild->join();
        stoppingArtBuild.reset();
    }
    if (!artBuild) return;
    const ArtBuild::State state = artBuild->state();
    if (!state.finished) {
        if (host->session) updateTitle(host->session->world());
        return;
    }
    const std::shared_ptr<ArtBuild> ended = std::move(artBuild);
    artBuild.reset();
    ended->join();
    // The next redraw opens the pack afresh, with an empty cache.
    artPacks.erase(ended->scale);
    const std::string n = scaleText(ended->scale);
    if (state.failure) {
        log->error("art", n + " build: " + *state.failure);
        playLog->note("art build " + n + " failed: " + *state.failure);
        showBox("The " + n + " art couldn’t be built.", *state.failure, okButton, true);
    } else if (!state.stop) {
        playLog->note("art build " + n + " finished");
    }
    if (host->session) updateTitle(host->session->world());
    needsRedraw = true;
}

void SDLShell::endArtBuild() {
    for (std::shared_ptr<ArtBuild>* held : {&artBuild, &stoppingArtBuild}) {
        const std::shared_ptr<ArtBuild> build = std::move(*held);
        held->reset();
        if (!build) continue;
        build->requestStop();
        if (build->joinable() && !build->done.try_acquire_for(endWait))
            log->info("art", "waiting for the " + scaleText(build->scale) + " build to stop");
        // The thread uses the record, the reader and the upscaler until it ends: it is always
        // joined, and it stops before its next cel.
        build->join();
    }
}

std::optional<std::string> SDLShell::artTitle() const {
    if (!artBuild) return std::nullopt;
    const ArtBuild::State state = artBuild->state();
    const std::string n = scaleText(artBuild->scale);
    if (state.preparing) return "Preparing " + n + " Art";
    return "Building " + n + " Art " + std::to_string(state.percent) + "%";
}

}  // namespace quarvane
