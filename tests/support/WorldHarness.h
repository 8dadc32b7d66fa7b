#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/Vec3.h"
#include "script/ScriptValue.h"
#include "support/MiniGame.h"
#include "world/GameResources.h"
#include "world/GameSession.h"

namespace quarvane {
class Figure;
class ScriptProcess;
class ScriptVM;
class World;
}  // namespace quarvane

namespace quarvane::testing {

// The one play test harness of the world: a MiniGame written out, its game resources and a game
// session (a World with its ScriptVM) on one of its levels, with the few moves every play test
// makes: add script blocks, place figures, set object records and globals, run a block, tick.
//
//   WorldHarness h(MiniGame::standard(), WorldHarness::Start::built, MiniGame::arena);
//   h.addScript("{ PATROL\n\tGO POST1\n}\n");
//   const auto guard = h.figure(MiniGame::guard1);   // a figure of the level, created on first use
//   h.place("GUARD", "INTRUDER", {0, 0, 0}, 90);      // any figure type, anywhere
//   h.setRecord(MiniGame::guard1, 20, 50);            // hit points and their maximum
//   h.run("PATROL", MiniGame::guard1);                // at once, with that current figure
//   h.tick(30);                                       // 30 session ticks (VM, world, difficulty)
//
// Everything runs under the dev preset's sanitizers like any other test. The session is built as
// GameSession builds it (no script has run) or as a new game (TITLE only: TITLE_LOAD and GAME run).
// Errors in the harness's own moves (a script that does not parse, an unknown block or type)
// throw std::runtime_error naming the fault, so a test fails at the line that caused it.
//
// Extending it: later play topics add their moves here as further members (input, cameras,
// items, ...) and the content their tests need to MiniGame (see MiniGame.h), rather than writing
// a second fixture. Tests still reach everything through world(), vm() and session.
struct WorldHarness {
    enum class Start { built, newGame };

    explicit WorldHarness(const MiniGame& mini = MiniGame::standard(), Start start = Start::built,
                          const std::string& level = MiniGame::title);

    World& world() const;
    ScriptVM& vm() const;

    // Parses script text as one more script file of the loaded level and registers its blocks
    // (a block name already loaded keeps its first block). Throws on a line the parser rejects.
    void addScript(const std::string& text, const std::string& file = "HARNESS.scr");
    // Starts the block at once, owned by "level", with that current figure (when given) and the
    // arguments; answers its process (already ended when the block never waits).
    std::shared_ptr<ScriptProcess> run(const std::string& block, const std::optional<std::string>& curFig = std::nullopt,
                                       const std::vector<ScriptValue>& args = {});
    // The level's figure of that name (created on first use, as scripts create it); throws when
    // the level defines none.
    std::shared_ptr<Figure> figure(const std::string& name) const;
    // A new figure of any type, stored under its upper-cased name (replacing one of that name):
    // placed at `pos` facing `heading` degrees, with its type's MY_SPEED and ELASTICITY, standing
    // (a looping "STAND"). Throws when the type has no assets.
    std::shared_ptr<Figure> place(const std::string& type, const std::string& name, const Vec3d& pos, double heading);
    // The figure's object record (its key as the world makes it): hit points in slot 0, their
    // maximum in slot 5, the other slots kept.
    void setRecord(const std::string& name, std::int64_t hitPoints, std::int64_t maxHitPoints);
    // A VM global (the name as scripts write it, "_SCORE").
    void setGlobal(const std::string& name, const ScriptValue& value);
    // `count` session ticks: the VM's processes, then the world's step, then the default
    // difficulty choice.
    void tick(std::int64_t count = 1);

    MiniGameFolder folder;
    std::shared_ptr<GameResources> resources;
    std::shared_ptr<GameSession> session;
};

}  // namespace quarvane::testing
