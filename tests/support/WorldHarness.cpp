/*
 * Builds a play harness from a MiniGame. The folder is written out, GameResources loads from it,
 * and a GameSession is started either as built on a given level or as a new game. The other
 * members work through that session's World and ScriptVM. Names are upper-cased the Latin-1 way
 * before lookup, and harness misuse throws std::runtime_error.
 */
#include "support/WorldHarness.h"

#include <stdexcept>

#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane::testing {

namespace {

std::shared_ptr<GameSession> startSession(const std::shared_ptr<GameResources>& resources, WorldHarness::Start start,
                                          const std::string& level) {
    // A built session may start on any level; a new game must start on the title level, and any
    // other level throws.
    if (start == WorldHarness::Start::built)
        return std::make_shared<GameSession>(resources, level, std::nullopt, std::nullopt);
    if (level != MiniGame::title) throw std::runtime_error("a new game starts on " + std::string(MiniGame::title));
    return GameSession::newGame(resources);
}

}  // namespace

// The order matters: the folder must exist before resources read it, and resources before the
// session uses them. This follows the members' declaration order.
WorldHarness::WorldHarness(const MiniGame& mini, Start start, const std::string& level)
    : folder(mini),
      resources(std::make_shared<GameResources>(folder.game())),
      session(startSession(resources, start, level)) {}

World& WorldHarness::world() const { return session->world(); }

ScriptVM& WorldHarness::vm() const { return session->vm(); }

void WorldHarness::addScript(const std::string& text, const std::string& file) {
    const auto parsed = vm().load(decoded(file, text));
    // Only the first parse failure is reported, with its file, line, text and message.
    if (!parsed->failures.empty())
        throw std::runtime_error(file + " line " + std::to_string(parsed->failures[0].line) + ": " +
                                 parsed->failures[0].text + ": " + parsed->failures[0].message);
}

std::shared_ptr<ScriptProcess> WorldHarness::run(const std::string& block, const std::optional<std::string>& curFig,
                                                 const std::vector<ScriptValue>& args) {
    // Blocks are stored under upper-cased names; checking first turns an unknown name into a clear
    // error instead of a spawn attempt.
    if (!vm().blocks.contains(latin1UpperCased(block))) throw std::runtime_error("no script block " + block);
    ScriptContext context;
    if (curFig) context.curFig = latin1UpperCased(*curFig);
    return vm().spawn(latin1UpperCased(block), args, context, true, "level");
}

std::shared_ptr<Figure> WorldHarness::figure(const std::string& name) const {
    auto found = world().figure(std::optional<std::string>(name));
    if (!found) throw std::runtime_error("the level defines no figure " + name);
    return found;
}

std::shared_ptr<Figure> WorldHarness::place(const std::string& type, const std::string& name, const Vec3d& pos,
                                            double heading) {
    const std::string key = latin1UpperCased(name);
    const std::string kind = latin1UpperCased(type);
    auto assets = world().asset(kind);
    if (!assets) throw std::runtime_error("no assets for the figure type " + type);
    // The speed and elasticity come from the resources' MY_SPEED and ELASTICITY lookups for this
    // name and type; 512 and 200 are passed with them.
    auto fig = std::make_shared<Figure>(key, kind, std::move(assets), resources->figureProp(key, kind, "MY_SPEED", 512),
                                        resources->figureProp(key, kind, "ELASTICITY", 200), pos, heading);
    fig->setMotion("STAND", true, false, false, false);
    // set stores under the key, so a figure already stored under that name is replaced.
    world().figures.set(key, fig);
    return fig;
}

void WorldHarness::setRecord(const std::string& name, std::int64_t hitPoints, std::int64_t maxHitPoints) {
    const std::string key = world().objectKey(name);
    std::vector<ScriptValue> record = vm().objectRecord(key);
    // A record shorter than 10 slots is padded with integer zeros, so slots 0 and 5 always exist
    // before they are written.
    record.resize(10, ScriptValue::ofInt(0));
    record[0] = ScriptValue::ofInt(hitPoints);
    record[5] = ScriptValue::ofInt(maxHitPoints);
    vm().setObject(key, std::move(record));
}

void WorldHarness::setGlobal(const std::string& name, const ScriptValue& value) { vm().setGlobal(name, value); }

void WorldHarness::tick(std::int64_t count) {
    // Ticks run one at a time, each a full session tick; a count of zero or less does nothing.
    for (std::int64_t i = 0; i < count; ++i) session->tick();
}

}  // namespace quarvane::testing
