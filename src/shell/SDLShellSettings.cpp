// The shell's gamepad and settings overlay: the 60 Hz pad samples and where they go, pad removal,
// and opening, closing and driving the overlay with keys and pad events.
#include "shell/SDLShell.h"

#include <SDL3/SDL.h>

#include <vector>

#include "host/WorldGameInput.h"
#include "shell/SettingsAdapter.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace {

// The overlay's keys while it is open, by HID usage.
std::optional<SettingsScreen::Action> keyAction(std::uint16_t usage) {
    using Action = SettingsScreen::Action;
    switch (usage) {
    case 40:  // Return
    case 44:  // Space
    case 88:  // keypad Enter
        return Action::activate;
    case 41: return Action::back;  // Escape
    case 42:                       // Backspace
    case 76:                       // Delete
        return Action::clear;
    case 79: return Action::right;
    case 80: return Action::left;
    case 81: return Action::down;
    case 82: return Action::up;
    default: return std::nullopt;
    }
}

// Only the four straight stick directions move the overlay's cursor.
std::optional<SettingsScreen::Action> directionAction(const std::optional<std::string>& to) {
    using Action = SettingsScreen::Action;
    if (to == "forward") return Action::up;
    if (to == "back") return Action::down;
    if (to == "turnLeft") return Action::left;
    if (to == "turnRight") return Action::right;
    return std::nullopt;
}

}  // namespace

bool SDLShell::settingsOpen() const { return screen && screen->isOpen; }

void SDLShell::pollPad(double dt) {
    const LoopStep step = loopStep(pad.owed, dt);
    pad.owed = step.padOwed;
    // All samples are taken first, then routed in order, as a burst of polls would have been.
    std::vector<SDLGamepad::Sample> taken;
    for (int i = 0; i < step.padSamples; ++i) taken.push_back(pad.poll());
    for (const auto& sample : taken) route(sample);
}

void SDLShell::route(const SDLGamepad::Sample& sample) {
    if (suspended || !focused || !host->session) return;
    if (settingsOpen()) {
        for (const auto& event : sample.events) screenPad(event);
        return;
    }
    WorldGameInput game(host->session->sharedWorld());
    for (const auto& event : sample.events) {
        if (event.kind == PadTracker::Event::Kind::button && event.button == PadButton::options && event.down &&
            host->session->world().isOptionsOpen()) {
            // The pad's options button in the game's options menu opens the overlay; the rest of
            // the sample, its pointer movement included, is dropped.
            openSettings();
            return;
        }
        input->handlePad(event, game);
    }
    input->movePointerWithPad(sample.x, sample.y, game);
}

void SDLShell::padRemoved(SDL_JoystickID which) {
    if (!pad.closeIf(which)) return;
    // Without a pad the poll releases every held button, so the game sees the releases before
    // another pad can press anything.
    route(pad.poll());
    pad.openFirst();
}

void SDLShell::openSettings() {
    if (!host->session || !font) return;
    if (!screen)
        screen = std::make_unique<SettingsScreen>(std::make_unique<SettingsAdapter>(*this),
                                                  std::set<std::uint16_t>{usageF1, 68});
    WorldGameInput game(host->session->sharedWorld());
    input->releaseAll(&game);
    input->releasePointer(&game);
    host->setSuspended(true, true);
    screen->open();
    redrawGame();
}

void SDLShell::closeSettings() {
    if (screen) screen->close();
    if (!suspended) host->setSuspended(false, true);
    redrawGame();
}

void SDLShell::screenKey(const KeyEvent& event) {
    if (!screen || event.kind != KeyEvent::Kind::down) return;
    if (event.isRepeat && screen->capturing) return;
    screen->lastInputWasPad = false;
    if (event.usage == usageF1 && !screen->capturing) {
        closeSettings();
        return;
    }
    if (!screen->capturing || screen->capturing->kind == SettingsScreen::Capture::Kind::pad) {
        const auto action = keyAction(event.usage);
        if (!action) return;
        screen->handle(*action);
    } else {
        screen->captureKey(event.usage);
    }
    if (!screen->isOpen) closeSettings();
    else redrawGame();
}

void SDLShell::screenPad(const PadTracker::Event& event) {
    if (!screen) return;
    screen->lastInputWasPad = true;
    if (event.kind == PadTracker::Event::Kind::button) {
        if (!event.down) return;
        if (screen->capturing && screen->capturing->kind == SettingsScreen::Capture::Kind::pad) {
            screen->capturePad(event.button);
        } else if (event.button == PadButton::options) {
            closeSettings();
            return;
        } else if (event.button == PadButton::a) {
            screen->handle(SettingsScreen::Action::activate);
        } else if (event.button == PadButton::b) {
            screen->handle(SettingsScreen::Action::back);
        } else {
            return;
        }
    } else {
        const auto action = directionAction(event.to);
        if (!action) return;
        screen->handle(*action);
    }
    if (!screen->isOpen) closeSettings();
    else redrawGame();
}

}  // namespace quarvane
