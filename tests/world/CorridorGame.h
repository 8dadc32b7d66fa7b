#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/ScriptVM.h"
#include "support/WorldHarness.h"
#include "world/Missile.h"
#include "world/World.h"

namespace quarvane::testing {

// A session on the MiniGame's missile corridor, with the game's sample names answering sound
// look-ups, and the moves the missile tests make: launch from a script, find a missile, read an
// object's local.
struct CorridorGame : WorldHarness {
    CorridorGame() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::corridor) {
        world().soundNameProbe = [](const std::string& name) -> std::optional<std::int64_t> {
            const std::int64_t index = sample(name);
            if (index == static_cast<std::int64_t>(sampleNames().size())) return std::nullopt;
            return index;
        };
    }

    // Runs the statement in a block of its own, at once, with that current figure and item.
    void statement(const std::string& line, const std::optional<std::string>& curFig = std::nullopt,
                   const std::optional<std::string>& curItem = std::nullopt) {
        const std::string block = "DO" + std::to_string(++blocks);
        addScript("{ " + block + "\n\t" + line + "\n}\n", block + ".scr");
        ScriptContext context;
        context.curFig = curFig;
        context.curItem = curItem;
        vm().spawn(ScriptValue::ofStr(block), {}, context, true, "level");
    }
    // FIRE with these arguments from a script; the missile it launched (null when none).
    std::shared_ptr<Missile> fire(const std::string& args) {
        const std::string block = "FIRE" + std::to_string(++blocks);
        addScript("{ " + block + "\nRETURN FIRE " + args + "\n}\n", block + ".scr");
        const ScriptValue handle = run(block)->retval;
        for (const auto& item : world().items.values())
            if (auto m = std::dynamic_pointer_cast<Missile>(item); m && handle.isInt() && m->handle == handle.asInt())
                return m;
        return nullptr;
    }
    // Local `index` of the object record of that name (0 when the record has none).
    std::int64_t local(const std::string& name, std::size_t index) const {
        const auto record = vm().objectRecord(world().objectKey(name));
        return index < record.size() && record[index].isInt() ? record[index].asInt() : 0;
    }
    // The index of a sample of the MiniGame by name.
    static std::int64_t sample(const std::string& name) {
        const std::vector<std::string>& names = sampleNames();
        return std::find(names.begin(), names.end(), name) - names.begin();
    }
    static const std::vector<std::string>& sampleNames() {
        static const std::vector<std::string> names = MiniGame::standard().sampleNames;
        return names;
    }

    int blocks = 0;
};

}  // namespace quarvane::testing
