// The shell's window and picture: start-up of the window, renderer and texture, the window's
// shape, full screen, the redraw, the title and the screenshot.
#include "shell/SDLShell.h"

#include <SDL3/SDL.h>

#include <cmath>

#include "diag/PlayLog.h"
#include "host/BindingsMigration.h"
#include "host/BugReport.h"
#include "hires/HiResFrame.h"
#include "hires/HiResPack.h"
#include "host/FrameRGBA.h"
#include "render/MonitorScreen.h"
#include "shell/Dialogs.h"
#include "shell/SDLApp.h"
#include "shell/SDLAudio.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace {

// CorrectAspect is on unless stored false.
bool correctAspect(const SettingsStore& store) {
    // Only a stored false turns correction off; the shell's SettingsAdapter reads the key the same
    // way, so both sides agree when nothing is stored.
    return !store.object("CorrectAspect") || store.boolean("CorrectAspect");
}

// Pad bindings are taken only when every stored value is text: a single non-text value yields
// nullopt and the whole stored map is ignored, while an empty map gives an empty list.
std::optional<PadBindings::PropertyList> textToText(const SettingsValue::Map& map) {
    PadBindings::PropertyList list;
    for (const auto& [key, value] : map) {
        const auto* text = value.get<std::string>();
        if (text == nullptr) return std::nullopt;
        list.emplace(key, *text);
    }
    return list;
}

}  // namespace

// A stored FullScreen choice wins either way; only when none is stored does the SteamDeck variable
// decide, and only its exact value "1" turns full screen on.
bool SDLShell::startsFullScreen(const SettingsStore& store, const HostPaths::Environment& environment) {
    if (store.object("FullScreen")) return store.boolean("FullScreen");
    const auto deck = environment.find("SteamDeck");
    return deck != environment.end() && deck->second == "1";
}

void SDLShell::start() {
    playLog->note("Quarvane SDL " + buildStamp);
    // A run that ended without its closing line may have crashed: keep its recording for a report.
    if (playLog->previousEndedUnexpectedly()) BugReport::keepCrashedRecording(paths.logs);
    input->setBindings(BindingsMigration::load(*store), nullptr);
    if (const auto stored = store->dictionary("PadBindings"))
        if (const auto list = textToText(*stored)) input->setPadBindings(PadBindings(*list), nullptr);
    // The event type is registered before chooseFolderAtStart runs at the end of start, so Dialogs
    // has it ready when a folder is chosen.
    Dialogs::folderChosenEvent = SDL_RegisterEvents(1);

    window = makeWindow();
    if (window != nullptr) renderer = makeRenderer(window);
    // On failure the shell shuts down and sets quit, so the texture, pad and first clear below
    // never run.
    if (window == nullptr || renderer == nullptr) {
        log->error("sdl", std::string("no window: ") + SDL_GetError());
        noWindow = true;
        shutdown();
        quit = true;
        return;
    }
    applyAspect();
    // vsync keeps whether SDL accepted an interval of 1, not whether it was asked for.
    vsync = SDL_SetRenderVSync(renderer, 1);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, Framebuffer::width,
                                Framebuffer::height);
    // start goes on without a texture; redrawGame then returns early and drawPicture draws
    // nothing.
    if (texture != nullptr) SDL_SetTextureScaleMode(texture, pictureScaleMode);
    pad.openFirst();
    // Clears the new window to black and presents it, so it shows black until the first
    // redrawGame.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    // Keys only: text input would turn keys into composed text and raise on-screen keyboards.
    SDL_StopTextInput(window);
    audio->setMuted(store->boolean("Muted"));
    // fullScreen keeps SDL's result, so a failed switch leaves the shell windowed; unlike
    // setFullScreen nothing is written to the store.
    if (startsFullScreen(*store, environment)) fullScreen = SDL_SetWindowFullscreen(window, true);
    chooseFolderAtStart();
}

// The window keeps its width and takes the height from the ratio: a 1000-wide window becomes 1000
// x 750 with correction (1000 / 1.333) and 1000 x 625 without (1000 / 1.6). The minimum size
// follows the same ratios, 640 / 1.333 = 480 and 640 / 1.6 = 400. In full screen only the limits
// change.
void SDLShell::applyAspect() {
    if (window == nullptr) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const bool correct = correctAspect(*store);
    SDL_SetWindowMinimumSize(window, 640, correct ? 480 : 400);
    const float ratio = correct ? 4.0f / 3.0f : 1.6f;
    SDL_SetWindowAspectRatio(window, ratio, ratio);
    if (!fullScreen && w >= 1) SDL_SetWindowSize(window, w, static_cast<int>(std::lround(static_cast<float>(w) / ratio)));
}

void SDLShell::setFullScreen(bool on) {
    if (window != nullptr) SDL_SetWindowFullscreen(window, on);
    fullScreen = on;
    store->set(on, "FullScreen");
}

// Uses the renderer's output size in pixels; without a renderer the layout is built for 0 x 0.
PictureLayout SDLShell::layout() const {
    int w = 0;
    int h = 0;
    if (renderer != nullptr) SDL_GetCurrentRenderOutputSize(renderer, &w, &h);
    return PictureLayout(w, h, correctAspect(*store));
}

// Only 2 and 4 count; any other stored value, or no upscaler factory, gives 0, which redrawGame
// treats as plain art.
int SDLShell::artScale() const {
    if (!makeUpscaler) return 0;
    const std::int64_t stored = store->integer("ArtScale");
    return stored == 2 || stored == 4 ? static_cast<int>(stored) : 0;
}

void SDLShell::redrawGame() {
    if (!host->session || renderer == nullptr || texture == nullptr) return;
    World& world = host->session->world();
    world.renderPresentation(framebuffer);
    // shown is a copy: applyPresentation alters it, while hiResFrame below reads the framebuffer
    // as rendered.
    Framebuffer shown = framebuffer;
    // The high-resolution picture, at the largest pack scale that fits the window; the overlay
    // draws only into the 320 x 200 picture, so it is shown plain while open.
    std::optional<HiResFrame> hiRes;
    if (!settingsOpen() && artScale() != 0)
        if (const int fitting = layout().fittingArtScale(artScale()); fitting != 0)
            hiRes = world.hiResFrame(framebuffer, *artPack(fitting));
    world.applyPresentation(shown, hiRes ? &*hiRes : nullptr);
    FrameRGBA::convert(shown, rgba);
    if (settingsOpen() && font) screen->render(rgba, *font);
    // If no texture exists for that scale, the plain texture is shown even though hiRes was built.
    SDL_Texture* hiResShown = hiRes ? hiResTexture(hiRes->scale) : nullptr;
    if (hiResShown != nullptr) {
        // The high-resolution pixels take shown's palette, the one applyPresentation left; the
        // pitch is 4 bytes per RGBA pixel.
        FrameRGBA::convert(hiRes->pixels, shown.palette, hiResRGBA);
        SDL_UpdateTexture(hiResShown, nullptr, hiResRGBA.data(), hiRes->width() * 4);
        shownTexture = hiResShown;
    } else {
        SDL_UpdateTexture(texture, nullptr, rgba.data(), Framebuffer::width * 4);
        shownTexture = texture;
    }
    drawPicture();
    SDL_RenderPresent(renderer);
    // Set only once, at the first presented frame, for the smoke test's start-up report.
    if (!firstFrameSeconds) firstFrameSeconds = SDLApp::secondsSinceStart();
    needsRedraw = false;
    updateTitle(world);
}

// Clears to black so the margins around the picture's rectangle are black, and falls back to the
// plain texture until a redraw has chosen one.
void SDLShell::drawPicture() {
    if (renderer == nullptr) return;
    SDL_Texture* shown = shownTexture != nullptr ? shownTexture : texture;
    if (shown == nullptr) return;
    const PictureLayout::Rect rect = layout().rect();
    const SDL_FRect target{static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.w),
                           static_cast<float>(rect.h)};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderTexture(renderer, shown, nullptr, &target);
}

// The title names the monitor, else the camera, else a dash, then any art title; SDL is called
// only when the text changes.
void SDLShell::updateTitle(World& world) {
    std::string title = "Quarvane — ";
    if (const auto& monitor = world.monitor()) title += monitor->name();
    else if (const auto camera = world.currentCamera()) title += *camera;
    else title += "—";
    if (const auto art = artTitle()) title += " — " + *art;
    if (title == titleShown) return;
    titleShown = title;
    if (window != nullptr) SDL_SetWindowTitle(window, title.c_str());
}

// Draws the picture again without presenting and reads it back, so the BMP has the renderer's
// output size, margins included; a failed read returns silently, a failed save is logged.
void SDLShell::saveShot(const std::filesystem::path& path) {
    if (renderer == nullptr) return;
    drawPicture();
    SDL_Surface* pixels = SDL_RenderReadPixels(renderer, nullptr);
    if (pixels == nullptr) return;
    if (!SDL_SaveBMP(pixels, path.string().c_str()))
        log->error("shot", "could not save " + path.string() + ": " + SDL_GetError());
    SDL_DestroySurface(pixels);
}

}  // namespace quarvane
