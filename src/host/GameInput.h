#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarvane {

// One key event of the host: the key by its USB HID usage (keyboard page, equal to SDL's scancode).
struct KeyEvent {
    enum class Kind { down, up, modifiers };

    std::uint16_t usage = 0;
    Kind kind = Kind::down;
    bool isRepeat = false;  // an automatic repeat of a held key
    bool command = false;   // the platform's command (GUI) modifier was held
    // For a modifiers event: the new state of the modifier key named by usage. Serves hosts that
    // report modifier changes as events of their own; the SDL shell sends only down and up.
    std::optional<bool> modifierDown;
};

enum class PointerPhase {
    move,
    down,       // primary button pressed
    up,         // primary button released
    rightDown,  // secondary button pressed
};

// The input router's only way to reach the game. The first four are read each time they are
// needed; the world records the calls of the rest in the session recording. Text results are the
// screens' actions, which the router discards.
class GameInput {
public:
    virtual ~GameInput() = default;

    virtual bool keyboardCaptured() const = 0;  // a game script has taken the keyboard
    virtual bool isOptionsOpen() const = 0;     // the options menu is showing
    virtual bool isMonitorRunning() const = 0;  // a monitor screen is running
    virtual bool flicOpen() const = 0;          // a film is playing

    // Game key codes (PC set-1 make codes) with the game modifier mask.
    virtual void keyDown(std::int64_t scan, std::int64_t mods) = 0;
    virtual void keyUp(std::int64_t scan, std::optional<std::int64_t> mods) = 0;
    // A key press for a script that has captured the keyboard.
    virtual void keyEvent(std::int64_t scan, std::int64_t mods) = 0;
    virtual void setKeyMods(std::int64_t mods) = 0;
    virtual void releaseKeys() = 0;

    virtual std::optional<std::string> optionKey(const std::string& name) = 0;
    virtual std::optional<std::string> optionPointerMove(std::int64_t x, std::int64_t y) = 0;
    virtual void optionMouseDown() = 0;
    virtual void optionMouseUp() = 0;
    virtual std::optional<std::string> optionRightClick() = 0;

    virtual void monitorKey(const std::string& name) = 0;
    virtual void monitorPointerMove(std::int64_t x, std::int64_t y) = 0;
    virtual void monitorMouseDown() = 0;
    virtual void monitorMouseUp() = 0;
    virtual void monitorRightClick() = 0;
};

}  // namespace quarvane
