/*
 * Builds a plain-text status report of the world as a list of lines, one topic per line: level and
 * clock, the player figure and what it carries, the other placed figures with their HP, the
 * running scripts, the latest key presses and the latest warnings. Values that come from the
 * script VM (difficulty, tick, other figures' HP, processes) fall back to "?", 0 or an empty list
 * when the world has no VM. The item, figure and script lists are sorted, so their order does not
 * depend on container order; keys and warnings stay in log order.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "formats/Latin1Case.h"
#include "formats/IntMath.h"
#include "script/ScriptFile.h"
#include "script/ScriptProcess.h"
#include "script/ScriptVM.h"
#include "script/ScriptValue.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {

std::vector<std::string> World::whereAmI() const {
    const ScriptVM* machine = vm();
    std::vector<std::string> lines;

    std::string difficulty = "?";
    if (machine) {
        // The difficulty stays "?" unless the VM has a global named "_difficulty_level";
        // genericText turns whatever value it holds into text.
        if (auto it = machine->globals.find("_difficulty_level"); it != machine->globals.end())
            difficulty = genericText(it->second);
    }
    lines.push_back(fmt::format("Level {}, camera {}, tick {}, difficulty {}", level, currentCamera().value_or("none"),
                                machine ? machine->tick : 0, difficulty));
    if (godMode()) lines.push_back("God mode: on");

    const std::shared_ptr<Figure> me = player();
    if (me) {
        lines.push_back(fmt::format("{}: HP {}, motion {}, combat {}, heading {}", me->name, hitPoints(*me),
                                    me->motion.value_or("none"), me->combat ? "true" : "false",
                                    truncToInt64(me->heading)));
        if (me->pos) {
            const IntVec3 p = truncated(*me->pos);
            lines.push_back(fmt::format("Position ({}, {}, {})", p[0], p[1], p[2]));
        }
        std::vector<std::string> carried;
        // An item counts as carried when its owner equals the player's name; an item without a
        // slot shows "?".
        for (const std::shared_ptr<Item>& item : items.values()) {
            if (item->owner == me->name) carried.push_back(item->name + " (" + item->slot.value_or("?") + ")");
        }
        std::sort(carried.begin(), carried.end());
        lines.push_back("Carrying: " + (carried.empty() ? std::string("nothing") : fmt::to_string(fmt::join(carried, ", "))));
    } else {
        lines.push_back("No player figure.");
    }

    std::vector<std::string> others;
    for (const std::shared_ptr<Figure>& figure : figures.values()) {
        // The player is already reported above, and figures without a position are left out of the
        // list.
        if (figure == me || !figure->pos) continue;
        std::string key = latin1UpperCased(figure->name);
        // Records are looked up by the Latin-1 upper-cased name. A figure named "Player" becomes
        // the key "PLAYER", which is swapped for the player's name when one is set.
        if (key == "PLAYER" && playerName()) key = *playerName();
        std::int64_t hp = 0;
        if (machine) {
            const std::vector<ScriptValue> record = machine->objectRecord(key);
            // The HP is the record's first element, but only when that element is an integer; an
            // empty record, a non-integer value or no VM gives 0.
            if (!record.empty() && record.front().isInt()) hp = record.front().asInt();
        }
        others.push_back(figure->name + " HP " + std::to_string(hp));
    }
    std::sort(others.begin(), others.end());
    lines.push_back("Figures: " + (others.empty() ? std::string("none") : fmt::to_string(fmt::join(others, ", "))));

    std::vector<std::string> scripts;
    if (machine) {
        for (const std::shared_ptr<ScriptProcess>& process : machine->processes()) scripts.push_back(process->block->name);
    }
    std::sort(scripts.begin(), scripts.end());
    // With no processes this line ends right after the colon, because there is no "none" fallback
    // here.
    lines.push_back("Scripts running: " + fmt::to_string(fmt::join(scripts, ", ")));

    std::vector<std::string> keys;
    // Only the last 30 key entries are shown. For example, with 45 entries, from is 15 and entries
    // 15 to 44 are listed.
    const std::size_t from = keyLog.size() > 30 ? keyLog.size() - 30 : 0;
    for (std::size_t i = from; i < keyLog.size(); ++i)
        keys.push_back("t" + std::to_string(keyLog[i].tick) + " " + keyLog[i].action);
    lines.push_back("Last keys: " + fmt::to_string(fmt::join(keys, ", ")));

    const std::vector<std::string>& warned = warnings();
    if (!warned.empty()) {
        // The last 20 warnings are joined with " | "; the whole line is omitted when there are
        // none.
        const std::size_t first = warned.size() > 20 ? warned.size() - 20 : 0;
        lines.push_back("Warnings: " + fmt::to_string(fmt::join(warned.begin() + static_cast<std::ptrdiff_t>(first), warned.end(), " | ")));
    }
    return lines;
}

}  // namespace quarvane
