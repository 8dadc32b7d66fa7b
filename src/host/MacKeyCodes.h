#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace quarvane {

// The fixed correspondence between macOS virtual key codes and USB HID usages, for reading key
// bindings stored by older versions, which kept macOS key codes.
struct MacKeyCodes {
    // macOS key code to usage (119 entries, every code and every usage once).
    static const std::map<std::uint16_t, std::uint16_t>& toUsage();
    // The inverse of toUsage.
    static const std::map<std::uint16_t, std::uint16_t>& toKeyCode();

    static std::optional<std::uint16_t> usage(std::uint16_t forKeyCode);
    static std::optional<std::uint16_t> keyCode(std::uint16_t forUsage);
};

}  // namespace quarvane
