// Game ticks per second (the script machine's tick and the world's step, as GameSession::tick runs
// them) on a synthetic yard of ten figures: the player and nine guards walking the patrol routes
// of the headless MiniGame across one another and a solid block, pushing and colliding; one fight
// (the player swinging at a sparring fencer, both with hit points enough to last the run); and a
// bolt fired every 60 ticks. The call log is off, as in the live shell.
#include <benchmark/benchmark.h>

#include <string>

#include "script/ScriptVM.h"
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::FigrRecord;
using testing::MiniGame;

constexpr const char* yard = "YARD";
constexpr int kWalkers = 9;  // RIVAL and eight patrolling guards
constexpr std::int64_t keyC = 46, pad1 = 79;

FigrRecord yardFigure(const char* type, const std::string& name, std::array<std::int32_t, 3> pos, std::int32_t hp) {
    FigrRecord fig;
    fig.type = type;
    fig.instance = name;
    fig.pos = pos;
    fig.locals = {hp, 0, 0, 0, 0, hp, 0, 0, 0, 0};
    fig.viewCams = {"YARD_N"};
    return fig;
}

MiniGame yardGame() {
    MiniGame mini = MiniGame::headless();
    testing::CameraRecord camera;
    camera.name = "YARD_N";
    camera.pos = {0, -8000, 3000};
    testing::LevelFileWriter level;
    level.version()
        .camera(camera)
        .record("PHYS", testing::physRecord("ROOM", {-8192, -8192, 0}, {8192, 8192, 4096}, 0))
        .record("PHYS", testing::physRecord("BLOCK", {-512, 1024, 0}, {512, 2048, 512}, 1, 0, "STONE"))
        .record("PHYS", testing::physRecord("WALL", {6000, -8192, 0}, {6400, 8192, 4096}, 1, 0, "TILE"))
        .record("WAYP", testing::waypRecord("POST1", {-2000, 2000, 0}))
        .record("WAYP", testing::waypRecord("POST2", {2000, 3000, 0}))
        .record("WAYP", testing::waypRecord("POST3", {2000, -1000, 0}))
        .record("WAYP", testing::waypRecord("GUNSPOT", {-5000, 4000, 1024}))
        .record("WAYP", testing::waypRecord("TARGET", {5000, 4000, 1024}));
    FigrRecord rival = yardFigure(MiniGame::fencerType, MiniGame::rival, {0, -6000, 0}, 1000000);
    rival.matrix = {-256, 0, 0, 0, -256, 0, 0, 0, 256};
    level.record("FIGR", testing::figrRecord(rival));
    for (int i = 0; i < kWalkers - 1; ++i) {
        FigrRecord walker = yardFigure(MiniGame::guardType, "WALKER" + std::to_string(i),
                                       {-3000 + 750 * i, (i % 2) * 1500 - 500, 0}, 50);
        walker.aiName = "patrol";
        level.record("FIGR", testing::figrRecord(walker));
    }
    mini.levels[yard] = level.file();
    mini.scripts->scripts.emplace_back("YARD.SCP",
                                       "{ YARD_SETUP\n"
                                       "\t~9 = SETCURRENTFIGURE PLAYER\n"
                                       "\tDEFINEENEMY RIVAL\n"
                                       "\t~9 = SETCURRENTFIGURE RIVAL\n"
                                       "\tCOMBATMODE ON\n"
                                       "\tSPARWITHPLAYER\n"
                                       "}\n"
                                       "{ VOLLEY\n"
                                       ":TOP\n"
                                       "\tWAIT 60\n"
                                       "\t_SHOT = FIRE BOLT GUNSPOT TARGET\n"
                                       "\tJUMP TOP\n"
                                       "}\n");
    mini.scripts->levels.push_back(
        {yard, {"GAME.SCR", "FIGURES.scr", "ITEMS.scr", "MISSILES.scr", "COMBAT.scr", "PLAZA.scr", "YARD.scr"}});
    return mini;
}

void worldTick(benchmark::State& state) {
    const testing::MiniGameFolder folder(yardGame());
    const auto resources = std::make_shared<GameResources>(folder.game(), MiniGame::champType);
    const auto session = std::make_shared<GameSession>(resources, yard, std::nullopt, std::nullopt);
    World& world = session->world();
    world.recordLog = false;
    const std::shared_ptr<Figure> hero = world.figure(std::optional<std::string>("PLAYER"));
    if (!hero) {
        state.SkipWithError("no player figure");
        return;
    }
    world.setPos(*hero, {0, -4000, 0}, false);
    ScriptContext context;
    session->vm().spawn("YARD_SETUP", {}, context, true, "level");
    session->vm().spawn("VOLLEY", {}, context, true, "level");
    world.keyDown(keyC, 0);
    world.keyUp(keyC, 0);
    session->tick();
    if (world.allFigures().size() != kWalkers + 1) {
        state.SkipWithError("the yard does not hold ten figures");
        return;
    }

    std::int64_t t = 0;
    for (auto _ : state) {
        // The host's input: a swing held for 20 ticks in every 40.
        if (t % 40 == 0) world.keyDown(pad1, 0);
        if (t % 40 == 20) world.keyUp(pad1, 0);
        session->tick();
        ++t;
    }
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["figures"] = static_cast<double>(world.allFigures().size());
    state.counters["hits"] = static_cast<double>(world.hits.size());
}
BENCHMARK(worldTick)->Unit(benchmark::kMicrosecond);

}  // namespace
