// The shell's events: SDL events into shell state, key events and pointer moves for the input
// router, suspension, and the reconciliation of modifiers and pointer after each tick batch.
#include "shell/SDLShell.h"

#include <SDL3/SDL.h>

#include <array>
#include <utility>

#include "host/WorldGameInput.h"
#include "render/MonitorScreen.h"
#include "shell/Dialogs.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace {

constexpr std::uint16_t usageReturn = 40;
constexpr std::uint16_t usageF11 = 68;
constexpr SDL_Keymod guiMods = SDL_KMOD_LGUI | SDL_KMOD_RGUI;
constexpr SDL_Keymod altMods = SDL_KMOD_LALT | SDL_KMOD_RALT;

// The modifier keys whose state is checked after ticks, by HID usage, with the bit that reports
// each held.
constexpr std::array<std::pair<std::uint16_t, SDL_Keymod>, 6> modifierKeys{{
    {225, SDL_KMOD_LSHIFT},
    {229, SDL_KMOD_RSHIFT},
    {224, SDL_KMOD_LCTRL},
    {228, SDL_KMOD_RCTRL},
    {226, SDL_KMOD_LALT},
    {230, SDL_KMOD_RALT},
}};

}  // namespace

// The folder event type is read at run time rather than used as a case label; while it is 0 it
// matches nothing, so every event then goes on to the switch.
void SDLShell::handle(const SDL_Event& event) {
    const std::uint32_t folderChosen = Dialogs::folderChosenEvent.load();
    if (folderChosen != 0 && event.type == folderChosen) {
        const Dialogs::FolderAnswer answer = Dialogs::takeFolderAnswer(event);
        // A picker that could not open brings back the prompt with the reason. The qualified name
        // on the next line is needed because the local `folderChosen` hides the member function.
        if (answer.failure) folderPickerFailed(*answer.failure);
        else SDLShell::folderChosen(answer.path);
        return;
    }
    switch (event.type) {
    case SDL_EVENT_QUIT: quit = true; break;
    case SDL_EVENT_WINDOW_SHOWN:
    case SDL_EVENT_WINDOW_RESTORED:
        hidden = false;
        needsRedraw = true;
        updateSuspended();
        break;
    case SDL_EVENT_WINDOW_HIDDEN:
    case SDL_EVENT_WINDOW_MINIMIZED:
        hidden = true;
        updateSuspended();
        break;
    case SDL_EVENT_WINDOW_EXPOSED:
    case SDL_EVENT_WINDOW_RESIZED:
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED: needsRedraw = true; break;
    case SDL_EVENT_WINDOW_FOCUS_GAINED:
        focused = true;
        updateSuspended();
        break;
    // Losing focus suspends the game, drops both reasons to hide the cursor and forgets the last
    // mouse position, so the cursor shows over other windows and the next sync sends the pointer's
    // place again.
    case SDL_EVENT_WINDOW_FOCUS_LOST:
        focused = false;
        updateSuspended();
        keyHidden = false;
        pointerHidden = false;
        lastMouse.reset();
        setCursorHidden(false);
        break;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP: handleKey(event.key, event.type == SDL_EVENT_KEY_DOWN); break;
    case SDL_EVENT_MOUSE_MOTION: handlePointer(event.motion.x, event.motion.y, PointerPhase::move); break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        // Only the left and right buttons reach the router, and only the left one sends a release;
        // any other button is ignored.
        if (event.button.button == SDL_BUTTON_LEFT) handlePointer(event.button.x, event.button.y, PointerPhase::down);
        else if (event.button.button == SDL_BUTTON_RIGHT)
            handlePointer(event.button.x, event.button.y, PointerPhase::rightDown);
        break;
    case SDL_EVENT_MOUSE_BUTTON_UP:
        if (event.button.button == SDL_BUTTON_LEFT) handlePointer(event.button.x, event.button.y, PointerPhase::up);
        break;
    case SDL_EVENT_GAMEPAD_ADDED: pad.openFirst(); break;
    case SDL_EVENT_GAMEPAD_REMOVED: padRemoved(event.gdevice.which); break;
    default: break;
    }
}

void SDLShell::handleKey(const SDL_KeyboardEvent& event, bool down) {
    KeyEvent key;
    // A scancode that does not fit in 16 bits becomes usage 0 rather than wrapping onto another
    // key's number.
    key.usage = event.scancode < 65536 ? static_cast<std::uint16_t>(event.scancode) : 0;
    key.kind = down ? KeyEvent::Kind::down : KeyEvent::Kind::up;
    key.isRepeat = event.repeat;
    key.command = (event.mod & guiMods) != 0;
    // While the settings overlay is open it takes every key, and no shell key works.
    if (settingsOpen()) {
        screenKey(key);
        return;
    }
    // Shell keys act only on a first press, and F1 only while a session exists; repeats, releases
    // and an F1 without a session go on to the router.
    if (down && !event.repeat) {
        if ((key.usage == usageReturn && (event.mod & altMods) != 0) || key.usage == usageF11) {
            toggleFullScreen();
            return;
        }
        if (key.usage == usageF1 && host->session) {
            openSettings();
            return;
        }
    }
    World* world = runningWorld();
    // A key press in a running game hides the cursor, unless a GUI key is held; the next pointer
    // move clears `keyHidden` again.
    if (down && !key.command && world != nullptr) {
        keyHidden = true;
        setCursorHidden(true);
    }
    // Without a running world the router still gets the key, with no game input, so its record of
    // held keys stays in step.
    if (world == nullptr) {
        input->handleKey(key, nullptr);
        return;
    }
    WorldGameInput game(world->shared_from_this());
    input->handleKey(key, &game);
}

void SDLShell::handlePointer(float x, float y, PointerPhase phase) {
    mouseSeen = true;
    // A move ends the key's hiding: the cursor then shows unless `syncPointer` found the game
    // drawing its own pointer.
    if (phase == PointerPhase::move) {
        keyHidden = false;
        setCursorHidden(pointerHidden);
    }
    // While the overlay is open, pointer events update the cursor state but reach neither the
    // router nor the game.
    if (settingsOpen()) return;
    float renderX = x;
    float renderY = y;
    // Window coordinates become renderer output coordinates first, because the layout is measured
    // in the renderer's output; without a renderer they are used unchanged.
    if (renderer != nullptr) SDL_RenderCoordinatesFromWindow(renderer, x, y, &renderX, &renderY);
    const auto point = layout().gamePoint(renderX, renderY);
    // A point outside the picture is still sent, as two empty coordinates, so the router sees
    // presses and moves that leave the picture.
    const std::optional<std::int64_t> gameX = point ? std::optional(point->x) : std::nullopt;
    const std::optional<std::int64_t> gameY = point ? std::optional(point->y) : std::nullopt;
    World* world = runningWorld();
    if (world == nullptr) {
        input->handlePointer(gameX, gameY, phase, nullptr);
        return;
    }
    WorldGameInput game(world->shared_from_this());
    input->handlePointer(gameX, gameY, phase, &game);
}

// The wanted state is suspended when unfocused, else `hidden`; each branch returns when
// `suspended` already matches, so the host hears only changes. A restore with the overlay open
// records false but does not tell the host.
void SDLShell::updateSuspended() {
    if (focused) {
        if (hidden == suspended) return;
        suspended = hidden;
        // The overlay keeps the game suspended until it closes.
        if (!suspended && settingsOpen()) return;
    } else {
        if (suspended) return;
        suspended = true;
    }
    host->setSuspended(suspended, host->session != nullptr);
    // On suspension only, any pointer press the router holds is released, with or without a world.
    if (!suspended) return;
    World* world = runningWorld();
    if (world == nullptr) {
        input->releasePointer(nullptr);
        return;
    }
    WorldGameInput game(world->shared_from_this());
    input->releasePointer(&game);
}

void SDLShell::dropReleasedModifiers(World& world) {
    // SDL's state for the six modifiers in `modifierKeys` goes to the router as one map of usage
    // to held.
    const SDL_Keymod held = SDL_GetModState();
    std::map<std::uint16_t, bool> down;
    for (const auto& [usage, bit] : modifierKeys) down[usage] = (held & bit) != 0;
    WorldGameInput game(world.shared_from_this());
    input->dropReleasedModifiers(down, game);
}

void SDLShell::syncPointer(World& world) {
    // The warp is taken on every call, so one asked for while the game draws no pointer is dropped
    // rather than applied later.
    const auto warp = world.takeMouseWarp();
    const bool gameDrawsPointer =
        focused && !world.flicOpen() && (world.isOptionsOpen() || world.monitor() != nullptr);
    if (!gameDrawsPointer) {
        lastMouse.reset();
        pointerHidden = false;
        setCursorHidden(keyHidden);
        return;
    }
    // Until a mouse event has been seen, SDL's mouse position is not used.
    if (!mouseSeen) return;
    MousePoint mouse;
    SDL_GetMouseState(&mouse.x, &mouse.y);
    const PictureLayout picture = layout();
    const auto toGame = [&](MousePoint at) {
        float renderX = at.x;
        float renderY = at.y;
        if (renderer != nullptr) SDL_RenderCoordinatesFromWindow(renderer, at.x, at.y, &renderX, &renderY);
        return picture.gamePoint(renderX, renderY);
    };
    // A warp applies only while the mouse is over the picture. The game point becomes a renderer
    // point, then a window point. `lastMouse` is set to the target, so the warp is not sent back
    // as a move.
    if (warp && toGame(mouse)) {
        if (const auto target = picture.windowPoint(warp->x, warp->y)) {
            MousePoint warped{static_cast<float>(target->x), static_cast<float>(target->y)};
            if (renderer != nullptr)
                SDL_RenderCoordinatesToWindow(renderer, warped.x, warped.y, &warped.x, &warped.y);
            if (window != nullptr) SDL_WarpMouseInWindow(window, warped.x, warped.y);
            mouse = warped;
            lastMouse = warped;
        }
    }
    const auto point = toGame(mouse);
    // Over the picture the game draws the pointer, so the system cursor hides.
    pointerHidden = point.has_value();
    setCursorHidden(keyHidden || pointerHidden);
    // An unchanged position sends nothing; a new one outside the picture is recorded but not sent.
    if (lastMouse == mouse) return;
    lastMouse = mouse;
    if (!point) return;
    WorldGameInput game(world.shared_from_this());
    input->handlePointer(point->x, point->y, PointerPhase::move, &game);
}

// SDL is called only on a change of state.
void SDLShell::setCursorHidden(bool hide) {
    if (hide == cursorHidden) return;
    cursorHidden = hide;
    if (hide) SDL_HideCursor();
    else SDL_ShowCursor();
}

}  // namespace quarvane
