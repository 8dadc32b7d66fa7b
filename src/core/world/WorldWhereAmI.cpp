#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "formats/Latin1Case.h"
#include "script/ScriptFile.h"
#include "script/ScriptProcess.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {

namespace {

// Coordinates and degrees are reported as integers truncated toward zero.
std::int64_t truncated(double value) {
    if (!(value > -9.2e18 && value < 9.2e18)) return 0;
    return static_cast<std::int64_t>(value);
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

// PROVISIONAL until the script value's generic text form lands: "int(n)" or "str("text")".
std::string genericText(const ScriptValue& value) {
    if (value.isInt()) return "int(" + std::to_string(value.asInt()) + ")";
    if (value.isStr()) return "str(\"" + value.asStr() + "\")";
    std::vector<std::string> parts;
    for (const ScriptValue& element : value.asList()) parts.push_back(genericText(element));
    return "list(" + joined(parts, ", ") + ")";
}

}  // namespace

std::vector<std::string> World::whereAmI() const {
    const ScriptVM* machine = vm();
    std::vector<std::string> lines;

    std::string difficulty = "?";
    if (machine) {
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
                                    truncated(me->heading)));
        if (me->pos) {
            const Vec3d& p = *me->pos;
            lines.push_back(fmt::format("Position ({}, {}, {})", truncated(p[0]), truncated(p[1]), truncated(p[2])));
        }
        std::vector<std::string> carried;
        for (const std::shared_ptr<Item>& item : items.values()) {
            if (item->owner == me->name) carried.push_back(item->name + " (" + item->slot.value_or("?") + ")");
        }
        std::sort(carried.begin(), carried.end());
        lines.push_back("Carrying: " + (carried.empty() ? std::string("nothing") : joined(carried, ", ")));
    } else {
        lines.push_back("No player figure.");
    }

    std::vector<std::string> others;
    for (const std::shared_ptr<Figure>& figure : figures.values()) {
        if (figure == me || !figure->pos) continue;
        std::string key = latin1UpperCased(figure->name);
        if (key == "PLAYER" && playerName()) key = *playerName();
        std::int64_t hp = 0;
        if (machine) {
            const std::vector<ScriptValue> record = machine->objectRecord(key);
            if (!record.empty() && record.front().isInt()) hp = record.front().asInt();
        }
        others.push_back(figure->name + " HP " + std::to_string(hp));
    }
    std::sort(others.begin(), others.end());
    lines.push_back("Figures: " + (others.empty() ? std::string("none") : joined(others, ", ")));

    std::vector<std::string> scripts;
    if (machine) {
        for (const std::shared_ptr<ScriptProcess>& process : machine->processes()) scripts.push_back(process->block->name);
    }
    std::sort(scripts.begin(), scripts.end());
    lines.push_back("Scripts running: " + joined(scripts, ", "));

    std::vector<std::string> keys;
    const std::size_t from = keyLog.size() > 30 ? keyLog.size() - 30 : 0;
    for (std::size_t i = from; i < keyLog.size(); ++i)
        keys.push_back("t" + std::to_string(keyLog[i].tick) + " " + keyLog[i].action);
    lines.push_back("Last keys: " + joined(keys, ", "));

    const std::vector<std::string>& warned = warnings();
    if (!warned.empty()) {
        const std::size_t first = warned.size() > 20 ? warned.size() - 20 : 0;
        lines.push_back("Warnings: " + joined({warned.begin() + static_cast<std::ptrdiff_t>(first), warned.end()}, " | "));
    }
    return lines;
}

}  // namespace quarvane
