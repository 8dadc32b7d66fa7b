/*
 * Polls the shell's single gamepad through SDL. openFirst takes the first pad in SDL's list, and
 * closeIf drops it when SDL reports that joystick removed. Each poll gathers the pressed buttons
 * (the triggers by an axis threshold) and one stick direction, the D-pad taking precedence over
 * the left stick, and passes them to tracker, which turns them into events. label names the face
 * buttons by what the open pad prints on them.
 */
#include "shell/SDLGamepad.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <utility>

namespace quarvane {

namespace {

// The pad buttons read as SDL buttons (the triggers are axes).
constexpr std::array<std::pair<PadButton, SDL_GamepadButton>, 10> buttonInputs{{
    {PadButton::a, SDL_GAMEPAD_BUTTON_SOUTH},
    {PadButton::b, SDL_GAMEPAD_BUTTON_EAST},
    {PadButton::x, SDL_GAMEPAD_BUTTON_WEST},
    {PadButton::y, SDL_GAMEPAD_BUTTON_NORTH},
    {PadButton::leftShoulder, SDL_GAMEPAD_BUTTON_LEFT_SHOULDER},
    {PadButton::rightShoulder, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER},
    {PadButton::leftStick, SDL_GAMEPAD_BUTTON_LEFT_STICK},
    {PadButton::rightStick, SDL_GAMEPAD_BUTTON_RIGHT_STICK},
    {PadButton::menu, SDL_GAMEPAD_BUTTON_START},
    {PadButton::options, SDL_GAMEPAD_BUTTON_BACK},
}};

// SDL axes run from -32768 to 32767; dividing by 32767 maps 16384 to about 0.5, and the clamp
// keeps -32768 at -1 instead of slightly below.
double axis(SDL_Gamepad* pad, SDL_GamepadAxis which) {
    return std::clamp(static_cast<double>(SDL_GetGamepadAxis(pad, which)) / 32767.0, -1.0, 1.0);
}

}  // namespace

SDLGamepad::Sample SDLGamepad::poll() {
    Sample sample;
    // The set stays empty without a pad, so the tracker sees every button released.
    std::set<PadButton> pressed;
    if (pad != nullptr) {
        // Face buttons are mapped by position (south is a, east is b), whatever the pad prints on
        // them; label() supplies the printed name.
        for (const auto& [button, input] : buttonInputs)
            if (SDL_GetGamepadButton(pad, input)) pressed.insert(button);
        // Trigger axes rise from 0, so with the threshold at 16385 a reading of 16384 is not
        // pressed and 16385 is.
        if (SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER) >= triggerPressed)
            pressed.insert(PadButton::leftTrigger);
        if (SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER) >= triggerPressed)
            pressed.insert(PadButton::rightTrigger);
        const bool up = SDL_GetGamepadButton(pad, SDL_GAMEPAD_BUTTON_DPAD_UP);
        const bool down = SDL_GetGamepadButton(pad, SDL_GAMEPAD_BUTTON_DPAD_DOWN);
        const bool left = SDL_GetGamepadButton(pad, SDL_GAMEPAD_BUTTON_DPAD_LEFT);
        const bool right = SDL_GetGamepadButton(pad, SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
        if (up || down || left || right) {
            // The directional buttons win over the stick.
            sample.x = (right ? 1 : 0) - (left ? 1 : 0);
            sample.y = (up ? 1 : 0) - (down ? 1 : 0);
        } else {
            // SDL's Y axis grows downwards, the game's upwards.
            sample.x = axis(pad, SDL_GAMEPAD_AXIS_LEFTX);
            sample.y = -axis(pad, SDL_GAMEPAD_AXIS_LEFTY);
        }
    }
    // The tracker is updated on every poll, even without a pad, so a centred stick and an empty
    // set release whatever was held.
    sample.events = tracker.update(pressed, sample.x, sample.y);
    return sample;
}

bool SDLGamepad::openFirst() {
    if (pad != nullptr) return true;
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    // Only the first id in the list is opened; an empty list leaves pad null, and the array is
    // freed either way.
    if (ids != nullptr && count > 0) pad = SDL_OpenGamepad(ids[0]);
    SDL_free(ids);
    return pad != nullptr;
}

bool SDLGamepad::closeIf(SDL_JoystickID which) {
    // Removing a pad other than the open one returns false and leaves the open pad alone.
    if (pad == nullptr || SDL_GetGamepadID(pad) != which) return false;
    close();
    return true;
}

void SDLGamepad::close() {
    if (pad != nullptr) SDL_CloseGamepad(pad);
    pad = nullptr;
}

std::string SDLGamepad::label(PadButton button) const {
    std::optional<SDL_GamepadButton> face;
    switch (button) {
    case PadButton::a: face = SDL_GAMEPAD_BUTTON_SOUTH; break;
    case PadButton::b: face = SDL_GAMEPAD_BUTTON_EAST; break;
    case PadButton::x: face = SDL_GAMEPAD_BUTTON_WEST; break;
    case PadButton::y: face = SDL_GAMEPAD_BUTTON_NORTH; break;
    default: break;
    }
    // For example, PadButton::a on a pad whose south button prints a cross returns "Cross";
    // shoulders, triggers and the other buttons, or any button when no pad is open, fall through
    // to title().
    if (face && pad != nullptr) {
        switch (SDL_GetGamepadButtonLabel(pad, *face)) {
        case SDL_GAMEPAD_BUTTON_LABEL_A: return "A";
        case SDL_GAMEPAD_BUTTON_LABEL_B: return "B";
        case SDL_GAMEPAD_BUTTON_LABEL_X: return "X";
        case SDL_GAMEPAD_BUTTON_LABEL_Y: return "Y";
        case SDL_GAMEPAD_BUTTON_LABEL_CROSS: return "Cross";
        case SDL_GAMEPAD_BUTTON_LABEL_CIRCLE: return "Circle";
        case SDL_GAMEPAD_BUTTON_LABEL_SQUARE: return "Square";
        case SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE: return "Triangle";
        default: break;
        }
    }
    return std::string(title(button));
}

}  // namespace quarvane
