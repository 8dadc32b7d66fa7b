#pragma once

#include <string_view>

#include "game/Settings.h"
#include "host/KeyBindings.h"

namespace quarvane {

// Reads the player's key bindings from the settings store. They are kept as HID usages under
// "KeyBindingsHID"; older versions kept macOS key codes under "KeyBindings", which are converted
// once and written back under the new key (the old entry stays).
struct BindingsMigration {
    static constexpr std::string_view key = "KeyBindingsHID";
    static constexpr std::string_view macKey = "KeyBindings";

    // The bindings to use: the HID entry, else the converted old entry, else the defaults. An
    // entry whose values are not all lists of integers counts as missing.
    static KeyBindings load(SettingsStore& store);
    // Every id with a list of the same length, each macOS key code replaced by its usage, or -1
    // for an empty slot, a code without a usage or a value outside 0...65535.
    static KeyBindings::PropertyList usages(const KeyBindings::PropertyList& fromMac);
};

}  // namespace quarvane
