#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

namespace quarvane::testing {

// A gamepad for the shell's tests: an SDL virtual joystick described as a gamepad, whose buttons
// and axes are numbered like SDL's gamepad buttons and axes. Needs SDL's gamepad subsystem.
// Setters update SDL's state at once, as the main loop's event pump would.
struct VirtualPad {
    explicit VirtualPad(std::uint16_t vendor = 0, std::uint16_t product = 0) {
        SDL_VirtualJoystickDesc desc;
        SDL_INIT_INTERFACE(&desc);
        desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
        desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
        desc.name = "Test Pad";
        id = SDL_AttachVirtualJoystick(&desc);
        if (id != 0) joystick = SDL_OpenJoystick(id);
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool ok() const { return joystick != nullptr; }

    void button(SDL_GamepadButton which, bool down) {
        SDL_SetJoystickVirtualButton(joystick, which, down);
        SDL_UpdateJoysticks();
    }
    void axis(SDL_GamepadAxis which, Sint16 value) {
        SDL_SetJoystickVirtualAxis(joystick, which, value);
        SDL_UpdateJoysticks();
    }
    // Sets a trigger's raw axis so that the gamepad reads exactly `value` (SDL maps the trigger's
    // full joystick range onto 0...32767); false when no raw value gives it.
    bool trigger(SDL_GamepadAxis which, Sint16 value, SDL_Gamepad* read) {
        const int guess = static_cast<int>(static_cast<long long>(value) * 65535 / 32767) - 32768;
        for (int raw = guess - 4; raw <= guess + 4; ++raw) {
            if (raw < -32768 || raw > 32767) continue;
            axis(which, static_cast<Sint16>(raw));
            if (SDL_GetGamepadAxis(read, which) == value) return true;
        }
        return false;
    }
    // Detaches the joystick (SDL then sends the gamepad-removed event).
    void unplug() {
        if (joystick != nullptr) SDL_CloseJoystick(joystick);
        joystick = nullptr;
        if (id != 0) SDL_DetachVirtualJoystick(id);
        id = 0;
    }

    SDL_JoystickID id = 0;
    SDL_Joystick* joystick = nullptr;
};

}  // namespace quarvane::testing
