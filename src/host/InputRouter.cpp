/*
 * Routes host input to the running game through GameInput, choosing by the game's current mode at
 * each call. Key events first update the held-usage set. They then go to the first mode that
 * claims them: captured keyboard, options menu, film, monitor screen, then play, with releases
 * always sent ahead. Pad buttons map through the pad bindings to key controls, or, while
 * padDrivesPointer holds, click at the router's own pointer position, which stick deflection
 * moves. Every key call carries pcMods, built from the held keys and the pad's bits, and the calls
 * that replace bindings clear the matching part of that state and the game's held keys.
 */
#include "host/InputRouter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quarvane {

namespace {

constexpr std::uint16_t escapeUsage = 41;
// The game's options key, which Escape taps in play.
constexpr std::int64_t optionsScan = 24;
// The load and exit keys keep their bound codes on a monitor screen (their hot keys work there).
constexpr std::int64_t loadScan = 38;
constexpr std::int64_t exitScan = 45;
// Game pixels the pointer moves per call at full deflection.
constexpr double pointerSpeed = 4;
// Pointer positions are clamped to these bounds, a 320 by 200 game picture counted from zero.
constexpr std::int64_t maxX = 319;
constexpr std::int64_t maxY = 199;

// Does a linear search of the modifier usages; a command shortcut releases every held key except
// these.
bool isModifierUsage(std::uint16_t usage) {
    return std::find(KeyBindings::modifierUsages.begin(), KeyBindings::modifierUsages.end(), usage) !=
           KeyBindings::modifierUsages.end();
}

}  // namespace

bool InputRouter::padDrivesPointer(const GameInput& world) {
    // The film test comes first: while it holds, pad input goes to padControl even with the
    // options menu or a monitor screen open.
    if (world.flicOpen()) return false;
    return world.isOptionsOpen() || world.isMonitorRunning();
}

std::int64_t InputRouter::pcMods() const { return bindings_.mods(heldKeys_) | padMods_; }

void InputRouter::optionsAction() {
    if (onOptionsAction) onOptionsAction();
}

void InputRouter::handleKey(const KeyEvent& event, GameInput* world) {
    using Kind = KeyEvent::Kind;
    const std::uint16_t usage = event.usage;
    const bool down = event.kind == Kind::down;
    const bool up = event.kind == Kind::up;

    // A shortcut of the platform (command held) is not the game's.
    if (event.command) {
        // Presses are dropped before being recorded as held, while releases still pass. A modifier
        // change while command is held releases the held non-modifier keys in the game.
        if (down) return;
        if (event.kind == Kind::modifiers) releaseKeysForCommand(world);
    }

    // Held usages are kept with or without a world, so pcMods is right when a session starts; a
    // repeated press reinserts harmlessly.
    if (down) {
        heldKeys_.insert(usage);
    } else if (up) {
        heldKeys_.erase(usage);
    } else if (event.modifierDown) {
        if (*event.modifierDown)
            heldKeys_.insert(usage);
        else
            heldKeys_.erase(usage);
    }

    if (world == nullptr) return;
    const std::optional<std::int64_t> code = boundCode(usage);

    // Releases go out first in every mode, so no key stays held in the game whatever took it.
    // (The game's state is read afresh at every step: a call before may have changed it.)
    if (up) {
        // A usage released on a screen may have been pressed as its screen code, so both the bound
        // code and the screen code are released.
        if (code) world->keyUp(*code, pcMods());
        if (world->isMonitorRunning() || world->isOptionsOpen())
            if (const std::optional<std::int64_t> screenCode = MonitorKeys::scan(usage))
                world->keyUp(*screenCode, pcMods());
    }

    // Captured keyboard only counts outside the options menu and monitor screens, which take keys
    // below; unmapped usages are dropped and repeats are not resent.
    if (world->keyboardCaptured() && !world->isOptionsOpen() && !world->isMonitorRunning()) {
        const std::optional<std::int64_t> captured = bindings_.capturedScan(usage);
        if (!captured) return;
        if (down && !event.isRepeat)
            world->keyEvent(*captured, pcMods());
        else if (up)
            world->keyUp(*captured, pcMods());
        return;
    }

    if (world->isOptionsOpen()) {
        // Only fresh presses act on the menu, because its releases already went out above.
        if (!down || event.isRepeat) return;
        if (usage == escapeUsage) {
            world->optionKey("ESCAPE");
            optionsAction();
            return;
        }
        if (const std::optional<std::int64_t> screenCode = MonitorKeys::scan(usage)) world->keyDown(*screenCode, pcMods());
        return;
    }

    // While a film plays, presses and modifier changes do not reach the game; their releases went
    // out above.
    if (world->flicOpen()) return;

    if (world->isMonitorRunning()) {
        // Load and exit keep their bound codes so their hot keys work here. Every other key goes
        // in as its screen code, whose release was sent above, so only the hot keys release here.
        const bool hotKey = code && (*code == loadScan || *code == exitScan);
        if (down && !event.isRepeat) {
            const std::optional<std::int64_t> screenCode = hotKey ? code : MonitorKeys::scan(usage);
            if (screenCode) world->keyDown(*screenCode, pcMods());
        } else if (up && hotKey) {
            world->keyUp(*code, pcMods());
        }
        return;
    }

    // In play, Escape never goes through the bindings: a fresh press taps the options key, down
    // then up with no modifiers, and the Escape release does nothing here.
    if (usage == escapeUsage) {
        if (down && !event.isRepeat) {
            world->keyDown(optionsScan, 0);
            world->keyUp(optionsScan, 0);
        }
        return;
    }

    // A modifier only changes the mask sent with later keys; it is never pressed as a key itself.
    if (event.kind == Kind::modifiers || bindings_.isModifier(usage)) {
        world->setKeyMods(pcMods());
        return;
    }

    if (down) {
        // Repeats and unbound usages are dropped, so onPlayKeyDown fires once per real bound
        // press.
        if (event.isRepeat || !code) return;
        world->keyDown(*code, pcMods());
        if (onPlayKeyDown) onPlayKeyDown();
    } else if (up && code) {
        world->keyUp(*code, pcMods());
    }
}

void InputRouter::releaseKeysForCommand(GameInput* world) {
    // The set is ordered, so the releases go out in ascending usage order and recordings repeat.
    std::vector<std::uint16_t> released;
    // The usages are collected first and erased afterwards, since erasing from the set while
    // walking it would invalidate the loop's iterator.
    for (const std::uint16_t usage : heldKeys_)
        if (!isModifierUsage(usage)) released.push_back(usage);
    if (released.empty()) return;
    for (const std::uint16_t usage : released) heldKeys_.erase(usage);
    if (world == nullptr) return;
    // The game hears the releases under their captured codes; pcMods then counts only the
    // modifiers still held.
    for (const std::uint16_t usage : released)
        if (const std::optional<std::int64_t> code = bindings_.capturedScan(usage)) world->keyUp(*code, pcMods());
    world->setKeyMods(pcMods());
}

void InputRouter::dropReleasedModifiers(const std::map<std::uint16_t, bool>& down, GameInput& world) {
    std::vector<std::uint16_t> released;
    for (const std::uint16_t usage : heldKeys_) {
        // Usages the map does not mention stay held, and only an explicit false drops one. With
        // Shift and A held and the map saying Shift is false, only Shift goes.
        const auto it = down.find(usage);
        if (it != down.end() && !it->second) released.push_back(usage);
    }
    if (released.empty()) return;
    for (const std::uint16_t usage : released) heldKeys_.erase(usage);
    world.setKeyMods(pcMods());
}

void InputRouter::handlePad(const PadTracker::Event& event, GameInput& world) {
    const bool pointerMode = padDrivesPointer(world);
    const auto control = [this](std::optional<std::string_view> id) -> const KeyBindings::Control* {
        return id ? KeyBindings::control(*id) : nullptr;
    };

    if (event.kind == PadTracker::Event::Kind::direction) {
        // The control the stick left is released even in pointer mode, so nothing pressed before
        // pointer mode stays down; the new one is pressed only outside it.
        if (const KeyBindings::Control* from = control(event.from)) padControl(*from, false, world);
        if (!pointerMode)
            if (const KeyBindings::Control* to = control(event.to)) padControl(*to, true, world);
        return;
    }

    const KeyBindings::Control* bound = control(padBindings_.control(event.button));
    if (pointerMode) {
        // A acts as the pointer button at the router's own position, so pad clicks land where the
        // stick put the pointer.
        if (event.button == PadButton::a)
            handlePointer(pointerPosition_.x, pointerPosition_.y, event.down ? PointerPhase::down : PointerPhase::up,
                          &world);
        // B acts as Escape: the options menu hears it and fires the callback, otherwise the
        // monitor screen hears it.
        if (event.button == PadButton::b && event.down) {
            if (world.isOptionsOpen()) {
                world.optionKey("ESCAPE");
                optionsAction();
            } else {
                world.monitorKey("ESCAPE");
            }
            return;
        }
        // Presses do not reach the game while the pad works the pointer; releases still do, so
        // that nothing pressed before stays held.
        if (event.down) return;
        if (bound) padControl(*bound, false, world);
        return;
    }
    if (bound) padControl(*bound, event.down, world);
}

void InputRouter::padControl(const KeyBindings::Control& control, bool down, GameInput& world) {
    const std::int64_t value = control.output.value;
    // Modifier controls only set or clear their bits in padMods_ and send the new mask.
    if (control.output.kind == KeyBindings::Control::Output::Kind::modifier) {
        if (down)
            padMods_ |= value;
        else
            padMods_ &= ~value;
        world.setKeyMods(pcMods());
        return;
    }
    // A captured keyboard takes presses as keyEvent, and during a film only releases pass;
    // otherwise it is a plain down or up.
    if (world.keyboardCaptured()) {
        if (down)
            world.keyEvent(value, pcMods());
        else
            world.keyUp(value, pcMods());
    } else if (world.flicOpen()) {
        if (!down) world.keyUp(value, pcMods());
    } else if (down) {
        world.keyDown(value, pcMods());
    } else {
        world.keyUp(value, pcMods());
    }
}

void InputRouter::handlePointer(std::optional<std::int64_t> x, std::optional<std::int64_t> y, PointerPhase phase,
                                GameInput* world) {
    // The held flag follows every press and release even without a world or a position, so
    // releasePointer knows whether a release is owed.
    if (phase == PointerPhase::down) pointerHeld_ = true;
    if (phase == PointerPhase::up) pointerHeld_ = false;
    if (world == nullptr) return;
    const bool known = x && y;
    // A position outside the picture keeps the last known one; a press there still marks the
    // pointer held but sends no click.
    if (known) pointerPosition_ = {*x, *y};

    if (world->isOptionsOpen()) {
        switch (phase) {
            case PointerPhase::move:
                if (known) world->optionPointerMove(*x, *y);
                break;
            case PointerPhase::down:
                if (known) {
                    world->optionPointerMove(*x, *y);
                    world->optionMouseDown();
                }
                break;
            case PointerPhase::up: world->optionMouseUp(); break;
            case PointerPhase::rightDown:
                world->optionRightClick();
                optionsAction();
                break;
        }
    } else if (world->isMonitorRunning()) {
        switch (phase) {
            case PointerPhase::move:
                if (known) world->monitorPointerMove(*x, *y);
                break;
            case PointerPhase::down:
                if (known) {
                    world->monitorPointerMove(*x, *y);
                    world->monitorMouseDown();
                }
                break;
            case PointerPhase::up: world->monitorMouseUp(); break;
            case PointerPhase::rightDown: world->monitorRightClick(); break;
        }
    }
}

void InputRouter::movePointerWithPad(double dx, double dy, GameInput& world) {
    if (!padDrivesPointer(world)) return;
    // Written so that a deflection that is not a number also counts as centred.
    if (!(std::sqrt(dx * dx + dy * dy) >= PadBindings::deadZone)) return;
    // Beyond full deflection the stick reads as full (which also keeps the sums below finite).
    dx = std::clamp(dx, -1.0, 1.0);
    dy = std::clamp(dy, -1.0, 1.0);
    // Whole pixels move now and the fraction carries: dx 0.5 with remainder 0.3 gives 2.3, so 2
    // pixels move and 0.3 is kept. trunc rounds toward zero, so -2.7 moves -2 and keeps -0.7; dy
    // 0.5 gives fy -2, two pixels up.
    const double fx = dx * pointerSpeed + pointerRemainder_.x;
    const double fy = pointerRemainder_.y - dy * pointerSpeed;  // pushing up moves the pointer up
    const double ix = std::trunc(fx);
    const double iy = std::trunc(fy);
    pointerRemainder_ = {fx - ix, fy - iy};
    // The position is clamped to the picture, while the remainder carries on regardless of the
    // clamp.
    pointerPosition_ = {std::clamp<std::int64_t>(pointerPosition_.x + static_cast<std::int64_t>(ix), 0, maxX),
                        std::clamp<std::int64_t>(pointerPosition_.y + static_cast<std::int64_t>(iy), 0, maxY)};
    if (world.isOptionsOpen())
        world.optionPointerMove(pointerPosition_.x, pointerPosition_.y);
    else if (world.isMonitorRunning())
        world.monitorPointerMove(pointerPosition_.x, pointerPosition_.y);
}

void InputRouter::releasePointer(GameInput* world) {
    // Only a press this router marked held is released, and only once; the flag clears even
    // without a world.
    if (!pointerHeld_) return;
    pointerHeld_ = false;
    if (world == nullptr) return;
    if (world->isOptionsOpen())
        world->optionMouseUp();
    else if (world->isMonitorRunning())
        world->monitorMouseUp();
}

void InputRouter::releaseAll(GameInput* world) {
    // The pointer position, its held flag and the stick's remainder are left as they are.
    heldKeys_.clear();
    padMods_ = 0;
    if (world) world->releaseKeys();
}

void InputRouter::setBindings(KeyBindings bindings, GameInput* world) {
    bindings_ = std::move(bindings);
    // Held usages are forgotten and the game's keys released, since under the new bindings a later
    // release could name a different code; the pad's bits stay.
    heldKeys_.clear();
    if (world) world->releaseKeys();
}

void InputRouter::setPadBindings(PadBindings bindings, GameInput* world) {
    padBindings_ = std::move(bindings);
    // The pad's bits are cleared, but held keyboard usages stay.
    padMods_ = 0;
    if (world) world->releaseKeys();
}

}  // namespace quarvane
