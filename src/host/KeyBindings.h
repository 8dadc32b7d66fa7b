#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quarvane {

// The player's keyboard, named by USB HID usage (keyboard page, equal to SDL's scancode), mapped
// to the game's 27 controls. A control outputs either a game key code (a PC set-1 make code) or
// bits of the game's modifier mask; each control has two slots, so two keys can drive it.
struct KeyBindings {
    struct Control {
        struct Output {
            enum class Kind { scan, modifier };
            Kind kind;
            std::int64_t value;  // the key code, or the modifier bits

            friend bool operator==(const Output&, const Output&) = default;
        };

        std::string_view id;     // key in the bindings and in the settings
        std::string_view title;  // label in the settings overlay
        std::string_view group;  // heading the overlay lists it under
        Output output;
        std::vector<std::uint16_t> defaults;  // one or two usages, slot 0 first
    };

    using Slots = std::array<std::optional<std::uint16_t>, 2>;
    // The stored form: every control id with two usages, -1 for an empty slot.
    using PropertyList = std::map<std::string, std::vector<std::int64_t>, std::less<>>;

    static constexpr int slots = 2;
    // Usages that can never be bound: Escape, Caps Lock and the two GUI (command) keys.
    static constexpr std::array<std::uint16_t, 4> reserved{41, 57, 227, 231};
    // The keyboard's modifier keys (Control, Shift and Alt on both sides).
    static constexpr std::array<std::uint16_t, 6> modifierUsages{224, 225, 226, 228, 229, 230};

    // The 27 controls in table order (which decides controlFor, mods and the loading order).
    static const std::vector<Control>& controls();
    // The table entry with this id, or none.
    static const Control* control(std::string_view id);

    // Every control on its defaults.
    KeyBindings();
    // The defaults, then every listed control's slots from its first two values in table order;
    // values outside 0...65535 (-1 above all), usage 0 and reserved usages leave a slot empty.
    // Ids not in the table are ignored.
    explicit KeyBindings(const PropertyList& propertyList);

    PropertyList propertyList() const;
    // The usage in the slot (0 or 1), or none when it is empty or the id is not in the table.
    std::optional<std::uint16_t> key(std::string_view id, int slot) const;
    // Sets a slot, first taking the usage from every slot that holds it; no usage empties the slot.
    // An unknown id, a slot other than 0 or 1, usage 0 and reserved usages change nothing.
    void bind(std::optional<std::uint16_t> usage, std::string_view to, int slot);
    // The first control in table order whose slots hold the usage, or none.
    const Control* controlFor(std::uint16_t usage) const;
    // The game key code of the usage's control when it outputs one.
    std::optional<std::int64_t> scan(std::uint16_t usage) const;
    // For a script that has captured the keyboard: 1 for Escape, else scan().
    std::optional<std::int64_t> capturedScan(std::uint16_t usage) const;
    bool isModifier(std::uint16_t usage) const;
    // The game modifier mask of the held usages (0x0C run, 0x30 kick, 0xC0 punch).
    std::int64_t mods(const std::set<std::uint16_t>& held) const;

    friend bool operator==(const KeyBindings&, const KeyBindings&) = default;

    std::map<std::string, Slots, std::less<>> keys;
};

// The fixed usage-to-key-code table used while the options menu or a monitor screen takes keys:
// Tab, Return, Space, Escape, the arrows and their keypad twins, the letters and the digits.
struct MonitorKeys {
    static const std::map<std::uint16_t, std::int64_t>& table();
    static std::optional<std::int64_t> scan(std::uint16_t forUsage);
};

}  // namespace quarvane
