#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/ScriptValue.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace quarvane::testing {

// The routines the statements reached (through the world's route probe), with the arguments each
// was given.
struct Routes {
    explicit Routes(World& world) {
        world.routeProbe = [this](std::string_view routine, const std::vector<ScriptValue>& args) {
            seen.emplace_back(std::string(routine), args);
        };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [name, args] : seen) out.push_back(name);
        return out;
    }
    // The arguments of the last call of the routine; none when it was not reached.
    std::optional<std::vector<ScriptValue>> last(std::string_view routine) const {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->first == routine) return it->second;
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::vector<ScriptValue>>> seen;
};

// Runs the statements as the body of a new block, at once, with that current figure; answers its
// process.
inline std::shared_ptr<ScriptProcess> runLines(WorldHarness& h, const std::string& lines,
                                               const std::optional<std::string>& curFig = std::nullopt) {
    static int count = 0;
    const std::string block = "STMTS" + std::to_string(++count);
    h.addScript("{ " + block + "\n" + lines + "}\n", block + ".scr");
    return h.run(block, curFig);
}

}  // namespace quarvane::testing
