// What a key means to the player character: the tables of Keys::action and the texts of KeyAction.
#include <gtest/gtest.h>

#include <ostream>

#include "world/Keys.h"

namespace quarvane {

// Google Test finds this PrintTo by argument-dependent lookup because it sits in KeyAction's
// namespace, so a failed EXPECT_EQ shows the action's name and any quoted detail. Without it the
// failure message would show raw bytes.
void PrintTo(const KeyAction& action, std::ostream* out) {
    *out << action.name();
    // Only an action that has a detail gets quotes, so pimm("") prints as pimm "" while use()
    // prints as a bare use.
    if (const auto detail = action.detail()) *out << " \"" << *detail << '"';
}

namespace {

using A = KeyAction;

// One row of the table. It holds the scan code, the modifier bits, the combat state and the text
// of the motion now playing, with none meaning nothing plays. The last field is the action
// expected, with none meaning the key is refused.
struct KeyCase {
    std::int64_t scan;
    std::int64_t mods;
    bool combat;
    // The side-step rows expect this text to be matched without regard to case. Both "atk_m4" and
    // "ATK_M4" count as the same side step repeating.
    std::optional<std::string> playing;
    std::optional<KeyAction> expected;
};

// The rows expect 0x08 to act as Shift, 0x20 as Ctrl and 0x80 as Alt. For example, {52, 0x08}
// gives gamma(10) just as Shift would. Bits outside these, such as 0x01 or 0x100, still refuse the
// bare-key PIMM pages.
constexpr std::int64_t shift = 0x04, ctrl = 0x10, alt = 0x40;

// Keys::action applies its tables in order, and a key claimed by an earlier table never falls
// through to a later one. Key 74 with no modifiers is refused by the gamma table rather than
// reaching movement.
TEST(KeyActions, TheTablesDecideInOrder) {
    const std::optional<KeyAction> none;
    // The rows show how modifiers pick a combat stance. Key 72 gives atk_M8 bare, run with Shift
    // and atk_F8 with Ctrl. With Ctrl and Alt together, key 71 still gives the F stance, atk_F7.
    const std::vector<KeyCase> cases{
        // PIMM pages only on the bare key, even a bit outside the three masks refuses.
        {23, 0, false, {}, A::pimm("INVENTORY")},
        {25, 0, false, {}, A::pimm("")},
        {32, 0, true, {}, A::pimm("DIAGNOSTICS")},
        {36, 0, false, {}, A::pimm("JOURNAL")},
        {23, 1, false, {}, none},
        {25, 0x100, false, {}, none},
        {32, ctrl, false, {}, none},
        {36, alt, true, {}, none},
        {25, shift, false, {}, none},
        // Gamma with Shift or Alt; Ctrl alone or nothing refuses, and the key never falls through.
        {51, ctrl, false, {}, none},
        {51, 0x20, false, {}, none},
        {51, shift, false, {}, A::gamma(-10)},
        {52, 0x08, false, {}, A::gamma(10)},
        {78, alt, false, {}, A::gamma(10)},
        {78, 0x80, true, {}, A::gamma(10)},
        {74, 0, false, {}, none},
        {74, 0, true, {}, none},
        {74, ctrl | alt, true, {}, A::gamma(-10)},
        // Fixed keys, whatever the combat state.
        {19, 0xFF, false, {}, A::credits()},
        {24, ctrl, true, {}, A::options()},
        {28, 0, true, {}, A::pickup()},
        {28, shift, false, {}, A::pickup()},
        {31, 0, false, {}, A::save()},
        {31, shift, false, {}, A::save()},
        {31, ctrl, true, {}, A::save()},
        {31, alt, false, {}, none},
        {31, 0x80 | shift, false, {}, none},
        {38, 0, true, {}, A::load()},
        {45, 0, false, {}, none},
        {45, shift | ctrl, true, {}, none},
        {45, alt, true, {}, A::exit()},
        {46, 0xFF, false, {}, A::combatToggle()},
        {47, 0, false, {}, none},
        {47, 0x80, false, {}, A::version()},
        {57, 0xFC, false, {}, A::use()},
        {57, 0, true, {}, A::use()},
        // Keypad 5 shoots, with any modifiers.
        {76, shift | ctrl, false, {}, A::oneshot("shoot")},
        {76, alt, true, {}, A::oneshot("atk_shoot")},
        // Combat stances: M bare, F with Ctrl (winning over Alt), H with Alt.
        {72, 0, true, {}, A::motion("atk_M8")},
        {72, shift, true, {}, A::motion("run")},
        {72, ctrl, true, {}, A::oneshot("atk_F8")},
        {71, ctrl | alt, true, {}, A::oneshot("atk_F7")},
        {80, alt, true, {}, A::oneshot("atk_H2")},
        {81, shift, true, {}, A::motion("atk_M3")},
        {79, 0, true, {}, A::motion("atk_M1")},
        // The combat side steps wait for another stance move to end, but repeat themselves.
        {75, 0, true, "ATK_M8", none},
        {77, 0, true, "run", none},
        {75, 0, true, "atk_m4", A::motion("atk_M4")},
        {75, 0, true, "ATK_M4", A::motion("atk_M4")},
        {77, 0, true, "Atk_M6", A::motion("atk_M6")},
        {77, 0, true, "ATK_M4", none},
        {75, 0, true, "ATK_STAND", A::motion("atk_M4")},
        {75, 0, true, std::nullopt, A::motion("atk_M4")},
        {75, ctrl, true, "ATK_M8", A::oneshot("atk_F4")},
        {77, alt, true, "RUN", A::oneshot("atk_H6")},
        {30, 0, true, {}, none},
        // Outside combat.
        {75, shift, false, {}, A::motion("turn_left_fast")},
        {77, 0x08, false, {}, A::motion("turn_right_fast")},
        {77, 0, false, {}, A::motion("turn_right")},
        {80, shift, false, {}, A::motion("walk_back")},
        {71, shift, false, {}, A::motion("run")},
        {73, ctrl, false, {}, A::motion("walk")},
        {72, 0, false, "ATK_M8", A::motion("walk")},
        {79, 0, false, {}, A::motion("sidestep_left")},
        {81, shift, false, {}, A::motion("sidestep_right")},
        {30, 0, false, {}, none},
        {1, 0, false, {}, none},
    };
    // The streamed text names the failing row, since a bare EXPECT_EQ would not say which row
    // failed. When nothing is playing, value_or prints "-".
    for (const KeyCase& c : cases)
        EXPECT_EQ(Keys::action(c.scan, c.mods, c.combat, c.playing), c.expected)
            << "scan " << c.scan << " mods " << c.mods << (c.combat ? " in combat" : "") << " playing "
            << c.playing.value_or("-");
}

// Each factory has a fixed name. Only motion, oneshot, pimm and gamma carry a detail, and gamma's
// detail is its number as text, such as "-10".
TEST(KeyActions, NamesDetailsAndEquality) {
    const std::vector<std::tuple<KeyAction, std::string, std::optional<std::string>>> cases{
        {A::motion("walk"), "motion", "walk"},
        {A::oneshot("atk_F7"), "oneshot", "atk_F7"},
        {A::pimm(""), "pimm", ""},
        {A::gamma(-10), "gamma", "-10"},
        {A::use(), "use", std::nullopt},
        {A::combatToggle(), "combat_toggle", std::nullopt},
        {A::pickup(), "pickup", std::nullopt},
        {A::options(), "options", std::nullopt},
        {A::credits(), "credits", std::nullopt},
        {A::save(), "save", std::nullopt},
        {A::load(), "load", std::nullopt},
        {A::exit(), "exit", std::nullopt},
        {A::version(), "version", std::nullopt},
    };
    // Streaming the name tags each detail failure with the action it belongs to.
    for (const auto& [action, name, detail] : cases) {
        EXPECT_EQ(action.name(), name);
        EXPECT_EQ(action.detail(), detail) << name;
    }
    // Equality needs both the kind and the detail to match.
    EXPECT_EQ(A::motion("run"), A::motion("run"));
    EXPECT_NE(A::motion("run"), A::oneshot("run"));
    EXPECT_NE(A::motion("atk_M4"), A::motion("ATK_M4"));  // texts compare exactly
    EXPECT_NE(A::gamma(10), A::gamma(-10));
    // An empty detail is still a detail, so pimm("") is not equal to use(), which has none.
    EXPECT_NE(A::pimm(""), A::use());
}

}  // namespace
}  // namespace quarvane
