/*
 * Turns a scan code and a modifier mask into a KeyAction by trying fixed tables in turn: the PIMM
 * pages, then the gamma steps, then the lettered hot keys, then combat or non-combat movement. The
 * first table that knows the key decides, even when it then refuses. KeyAction::name and detail
 * give each action's kind as text and its payload: the text for motion, oneshot and pimm, and the
 * step for gamma.
 */
#include "world/Keys.h"

#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

// Scan codes of the keys with fixed meanings.
constexpr std::int64_t keyR = 19, keyO = 24, keyEnter = 28, keyS = 31, keyL = 38, keyX = 45, keyC = 46, keyV = 47,
                       keySpace = 57, padUp = 72, padLeft = 75, padCentre = 76, padRight = 77;

}  // namespace

const std::set<std::int64_t> Keys::walkKeys{71, 72, 73};
const std::map<std::int64_t, std::string> Keys::moves{
    {75, "turn_left"}, {77, "turn_right"}, {80, "walk_back"}, {79, "sidestep_left"}, {81, "sidestep_right"}};
const std::map<std::string, std::string> Keys::fast{{"turn_left", "turn_left_fast"}, {"turn_right", "turn_right_fast"}};
const std::map<std::int64_t, std::int64_t> Keys::combatPad{{71, 7}, {72, 8}, {73, 9}, {75, 4},
                                                           {77, 6}, {79, 1}, {80, 2}, {81, 3}};
// These are compared with the lower-cased playing motion, so the entries must stay lower case.
const std::set<std::string> Keys::m46Busy{"atk_m1", "atk_m2", "atk_m3", "atk_m4", "atk_m6",
                                          "atk_m7", "atk_m8", "run",    "atk_m9"};
const std::map<std::int64_t, std::string> Keys::pimm{{23, "INVENTORY"}, {25, ""}, {32, "DIAGNOSTICS"}, {36, "JOURNAL"}};
const std::map<std::int64_t, std::int64_t> Keys::gamma{{51, -10}, {52, 10}, {74, -10}, {78, 10}};

std::optional<KeyAction> Keys::action(std::int64_t scan, std::int64_t mods, bool combat,
                                      const std::optional<std::string>& playing) {
    // A modifier counts as held when any bit of its two-bit mask is set, e.g. mods 0x04 makes
    // shiftHeld true. Bits outside the masks are ignored here but not by the PIMM check.
    const bool shiftHeld = (mods & shift) != 0;
    const bool ctrlHeld = (mods & ctrl) != 0;
    const bool altHeld = (mods & alt) != 0;

    // The PIMM pages open only on the bare key: any bit at all, even outside the masks, refuses.
    if (const auto page = pimm.find(scan); page != pimm.end()) {
        if (mods != 0) return std::nullopt;
        return KeyAction::pimm(page->second);
    }
    // Shift or Alt is required; Ctrl alone or no modifier gives none, and a gamma key never
    // reaches the later tables.
    if (const auto step = gamma.find(scan); step != gamma.end()) {
        if (!shiftHeld && !altHeld) return std::nullopt;
        return KeyAction::gamma(step->second);
    }
    // The lettered keys ignore Shift and Ctrl. S refuses while Alt is held, and X and V need Alt.
    // They return before the combat test, so they act the same in and out of combat.
    switch (scan) {
        case keyR: return KeyAction::credits();
        case keyO: return KeyAction::options();
        case keyEnter: return KeyAction::pickup();
        case keyS: return altHeld ? std::nullopt : std::optional(KeyAction::save());
        case keyL: return KeyAction::load();
        case keyX: return altHeld ? std::optional(KeyAction::exit()) : std::nullopt;
        case keyC: return KeyAction::combatToggle();
        case keyV: return altHeld ? std::optional(KeyAction::version()) : std::nullopt;
        case keySpace: return KeyAction::use();
        default: break;
    }

    if (combat) {
        if (scan == padCentre) return KeyAction::oneshot("atk_shoot");
        if (scan == padUp && shiftHeld) return KeyAction::motion("run");
        const auto digit = combatPad.find(scan);
        if (digit == combatPad.end()) return std::nullopt;
        // Ctrl wins over Alt: with both held the letter is 'F'. Example: scan 75 with Alt gives
        // digit 4 and "atk_H4", a oneshot; with no modifier it gives "atk_M4", a motion.
        const char letter = ctrlHeld ? 'F' : altHeld ? 'H' : 'M';
        std::string name = std::string("atk_") + letter + std::to_string(digit->second);
        if (letter != 'M') return KeyAction::oneshot(std::move(name));
        // With nothing playing, the empty name is not in m46Busy and the step is allowed. While
        // "atk_m1" plays, atk_M4 is refused; while "atk_m4" plays, atk_M4 is allowed because it
        // equals itself lower-cased.
        if (scan == padLeft || scan == padRight) {
            // A side step may not cut into another stance move, but may repeat itself.
            const std::string now = latin1LowerCased(playing.value_or(""));
            if (m46Busy.contains(now) && now != latin1LowerCased(name)) return std::nullopt;
        }
        return KeyAction::motion(std::move(name));
    }

    if (walkKeys.contains(scan)) return KeyAction::motion(shiftHeld ? "run" : "walk");
    if (const auto move = moves.find(scan); move != moves.end()) {
        // Shift changes only the moves that have a fast form; walk_back and the side steps stay as
        // they are.
        if (shiftHeld)
            if (const auto quick = fast.find(move->second); quick != fast.end()) return KeyAction::motion(quick->second);
        return KeyAction::motion(move->second);
    }
    // Outside combat keypad 5 gives the oneshot "shoot" instead of "atk_shoot".
    if (scan == padCentre) return KeyAction::oneshot("shoot");
    return std::nullopt;
}

std::string KeyAction::name() const {
    switch (kind_) {
        case Kind::motion: return "motion";
        case Kind::oneshot: return "oneshot";
        case Kind::pimm: return "pimm";
        case Kind::gamma: return "gamma";
        case Kind::use: return "use";
        case Kind::combatToggle: return "combat_toggle";
        case Kind::pickup: return "pickup";
        case Kind::options: return "options";
        case Kind::credits: return "credits";
        case Kind::save: return "save";
        case Kind::load: return "load";
        case Kind::exit: return "exit";
        case Kind::version: return "version";
    }
    // Reached only for a kind value outside the enumerators; it gives an empty name.
    return {};
}

// Kinds without a payload give none. A gamma step is given as decimal text, e.g. -10 gives "-10".
std::optional<std::string> KeyAction::detail() const {
    switch (kind_) {
        case Kind::motion:
        case Kind::oneshot:
        case Kind::pimm: return text_;
        case Kind::gamma: return std::to_string(step_);
        default: return std::nullopt;
    }
}

}  // namespace quarvane
