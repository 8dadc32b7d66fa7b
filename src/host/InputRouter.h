#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "host/GameInput.h"
#include "host/KeyBindings.h"
#include "host/PadBindings.h"

namespace quarvane {

// Turns the host's raw input (keys by HID usage, pad events, pointer events in game pixels and
// stick deflection) into calls on the running game through GameInput. Owns the bindings in use,
// remembers the held usages and the modifier bits pad buttons hold, and keeps a pointer position
// of its own so that a pad can drive the pointer on the options menu and monitor screens. Lives as
// long as the shell and outlives sessions; main thread only.
class InputRouter {
public:
    struct PointerPosition {
        std::int64_t x;
        std::int64_t y;
        friend bool operator==(const PointerPosition&, const PointerPosition&) = default;
    };
    struct PointerRemainder {
        double x;
        double y;
    };

    // While this holds, the pad works the pointer instead of the game: no film plays, and the
    // options menu is open or a monitor screen runs.
    static bool padDrivesPointer(const GameInput& world);

    void handleKey(const KeyEvent& event, GameInput* world);
    void handlePad(const PadTracker::Event& event, GameInput& world);
    // x and y have no value when the pointer lies outside the picture.
    void handlePointer(std::optional<std::int64_t> x, std::optional<std::int64_t> y, PointerPhase phase,
                       GameInput* world);
    // Once per pad poll: each axis -1 to 1, x positive to the right, y positive upward.
    void movePointerWithPad(double dx, double dy, GameInput& world);
    void releasePointer(GameInput* world);
    void releaseAll(GameInput* world);
    void setBindings(KeyBindings bindings, GameInput* world);
    void setPadBindings(PadBindings bindings, GameInput* world);
    // After each tick batch: drops the held usages the platform reports as up (false in the map).
    void dropReleasedModifiers(const std::map<std::uint16_t, bool>& down, GameInput& world);

    // The game modifier mask that goes with every key call: the held keys' and the pad's bits.
    std::int64_t pcMods() const;

    const KeyBindings& bindings() const { return bindings_; }
    const PadBindings& padBindings() const { return padBindings_; }
    const std::set<std::uint16_t>& heldKeys() const { return heldKeys_; }
    std::int64_t padMods() const { return padMods_; }
    PointerPosition pointerPosition() const { return pointerPosition_; }
    bool pointerHeld() const { return pointerHeld_; }
    PointerRemainder pointerRemainder() const { return pointerRemainder_; }

    // Called after a bound key press reaches the game in play; nothing here sets it.
    std::function<void()> onPlayKeyDown;
    // Called after an Escape or a right click has been handed to the options menu.
    std::function<void()> onOptionsAction;

private:
    // The usage's control's key code, none for no control or a modifier control.
    std::optional<std::int64_t> boundCode(std::uint16_t usage) const { return bindings_.scan(usage); }
    void releaseKeysForCommand(GameInput* world);
    void padControl(const KeyBindings::Control& control, bool down, GameInput& world);
    void optionsAction();

    KeyBindings bindings_;
    PadBindings padBindings_;
    std::set<std::uint16_t> heldKeys_;
    std::int64_t padMods_ = 0;
    PointerPosition pointerPosition_{160, 100};
    bool pointerHeld_ = false;
    PointerRemainder pointerRemainder_{0, 0};
};

}  // namespace quarvane
