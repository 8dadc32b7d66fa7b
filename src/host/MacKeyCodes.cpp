/*
 * Holds a fixed map from macOS key codes to usages and builds its inverse on demand; both are
 * function-local statics made on first use. usage and keyCode look up one map or the other and
 * give none for a code that map lacks.
 */
#include "host/MacKeyCodes.h"

namespace quarvane {

namespace {

// Both directions share this lookup, so a missing entry is reported the same way each time, as
// none rather than as a default-constructed 0.
std::optional<std::uint16_t> lookUp(const std::map<std::uint16_t, std::uint16_t>& map, std::uint16_t key) {
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

}  // namespace

const std::map<std::uint16_t, std::uint16_t>& MacKeyCodes::toUsage() {
    // {macOS key code, usage}, in the order of the usages: letters, digits, the keys from Return to
    // Caps Lock, the function keys, the editing and arrow keys, the keypad, the extra function keys,
    // media and international keys, and the modifiers.
    static const std::map<std::uint16_t, std::uint16_t> map{
        {0, 4}, {11, 5}, {8, 6}, {2, 7}, {14, 8}, {3, 9}, {5, 10}, {4, 11},
        {34, 12}, {38, 13}, {40, 14}, {37, 15}, {46, 16}, {45, 17}, {31, 18}, {35, 19},
        {12, 20}, {15, 21}, {1, 22}, {17, 23}, {32, 24}, {9, 25}, {13, 26}, {7, 27},
        {16, 28}, {6, 29}, {18, 30}, {19, 31}, {20, 32}, {21, 33}, {23, 34}, {22, 35},
        {26, 36}, {28, 37}, {25, 38}, {29, 39}, {36, 40}, {53, 41}, {51, 42}, {48, 43},
        {49, 44}, {27, 45}, {24, 46}, {33, 47}, {30, 48}, {42, 49}, {41, 51}, {39, 52},
        {50, 53}, {43, 54}, {47, 55}, {44, 56}, {57, 57}, {122, 58}, {120, 59}, {99, 60},
        {118, 61}, {96, 62}, {97, 63}, {98, 64}, {100, 65}, {101, 66}, {109, 67}, {103, 68},
        {111, 69}, {114, 73}, {115, 74}, {116, 75}, {117, 76}, {119, 77}, {121, 78}, {124, 79},
        {123, 80}, {125, 81}, {126, 82}, {71, 83}, {75, 84}, {67, 85}, {78, 86}, {69, 87},
        {76, 88}, {83, 89}, {84, 90}, {85, 91}, {86, 92}, {87, 93}, {88, 94}, {89, 95},
        {91, 96}, {92, 97}, {82, 98}, {65, 99}, {10, 100}, {110, 101}, {81, 103}, {105, 104},
        {107, 105}, {113, 106}, {106, 107}, {64, 108}, {79, 109}, {80, 110}, {90, 111}, {74, 127},
        {72, 128}, {73, 129}, {95, 133}, {94, 135}, {93, 137}, {104, 144}, {102, 145}, {59, 224},
        {56, 225}, {58, 226}, {55, 227}, {62, 228}, {60, 229}, {61, 230}, {54, 231},
    };
    return map;
}

const std::map<std::uint16_t, std::uint16_t>& MacKeyCodes::toKeyCode() {
    // The inverse is built on the first call by swapping every pair of toUsage. emplace keeps the
    // first code seen for a usage, and toUsage iterates in ascending key code, so a repeated usage
    // would keep its lowest code.
    static const std::map<std::uint16_t, std::uint16_t> map = [] {
        std::map<std::uint16_t, std::uint16_t> inverse;
        for (const auto& [code, usage] : toUsage()) inverse.emplace(usage, code);
        return inverse;
    }();
    return map;
}

// A key code the map lacks, such as 200, gives none.
std::optional<std::uint16_t> MacKeyCodes::usage(std::uint16_t forKeyCode) { return lookUp(toUsage(), forKeyCode); }

// This goes through the inverse map, which the first call of toKeyCode builds.
std::optional<std::uint16_t> MacKeyCodes::keyCode(std::uint16_t forUsage) { return lookUp(toKeyCode(), forUsage); }

}  // namespace quarvane
