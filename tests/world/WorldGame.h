#pragma once

#include <memory>
#include <optional>
#include <string>

#include "script/ScriptVM.h"
#include "support/MiniGame.h"
#include "support/WorldHarness.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane::testing {

// A MiniGame written out, its game resources and a world built on them (at TITLE unless told).
struct WorldGame {
    explicit WorldGame(const MiniGame& mini = MiniGame::standard(), const std::string& level = MiniGame::title,
                       std::optional<std::string> camera = std::nullopt)
        : folder(mini),
          resources(std::make_shared<GameResources>(folder.game())),
          world(std::make_shared<World>(resources, level, std::move(camera), std::nullopt)) {}

    MiniGameFolder folder;
    std::shared_ptr<GameResources> resources;
    std::shared_ptr<World> world;
};

// The session fixture of the world tests is the play harness (support/WorldHarness.h), under the
// name these tests have always used.
using SessionGame = WorldHarness;

// A MiniGame whose TITLE level also loads SCRIPT/EXTRA.SCP with this text.
inline MiniGame withScript(const std::string& text, MiniGame mini = MiniGame::standard()) {
    mini.scripts->scripts.emplace_back("EXTRA.SCP", text);
    for (auto& [level, lines] : mini.scripts->levels)
        if (level == MiniGame::title) lines.push_back("EXTRA.scr");
    return mini;
}

// The error a world construction fails with; "(built)" when it does not fail.
inline std::string worldError(const std::shared_ptr<GameResources>& resources, const std::string& level,
                              std::optional<std::filesystem::path> stateDirectory = std::nullopt) {
    try {
        World world(resources, level, std::nullopt, std::move(stateDirectory));
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(built)";
}

}  // namespace quarvane::testing
