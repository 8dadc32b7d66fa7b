#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "world/KeyAction.h"

namespace quarvane {

// What a key means to the player character: the game's key code (a DOS scan code, set 1) and its
// modifier mask (two bits per modifier) turned into a KeyAction by fixed tables. Pure; no state.
struct Keys {
    // Modifier masks: a modifier is held when any bit of its mask is set.
    static constexpr std::int64_t shift = 0x0C;  // run, fast turns
    static constexpr std::int64_t ctrl = 0x30;   // kicks in combat
    static constexpr std::int64_t alt = 0xC0;    // punches in combat, and the Alt hot keys

    // Keys that walk forward outside combat (keypad 7, 8, 9).
    static const std::set<std::int64_t> walkKeys;
    // Key to motion outside combat.
    static const std::map<std::int64_t, std::string> moves;
    // A motion's fast form with Shift.
    static const std::map<std::string, std::string> fast;
    // Key to keypad digit in combat (the 5 is not here).
    static const std::map<std::int64_t, std::int64_t> combatPad;
    // Motions (lower case) during which the combat side steps are refused.
    static const std::set<std::string> m46Busy;
    // Key to PIMM page ("" is the main page).
    static const std::map<std::int64_t, std::string> pimm;
    // Key to gamma step.
    static const std::map<std::int64_t, std::int64_t> gamma;

    // The action of the key, given whether the player is in combat and the motion it plays (any
    // case); none when the key means nothing now. The first table that knows the key decides.
    static std::optional<KeyAction> action(std::int64_t scan, std::int64_t mods, bool combat,
                                           const std::optional<std::string>& playing);
};

}  // namespace quarvane
