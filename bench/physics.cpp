// The per-sub-step geometry of moving figures: the blocked test (area update, query hull, overlap
// score) and the support under a hull, inside a tick (boxes and areas kept), on the play level
// ARENA with a grid of further rooms and blocks around it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "support/MiniGame.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;

struct Arena {
    Arena()
        : resources(std::make_shared<GameResources>(folder.game())),
          session(resources, MiniGame::arena, std::nullopt, std::nullopt) {
        World& w = session.world();
        // 8 x 8 rooms of free space, each with a solid block, beside the arena's own boxes.
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                const double x = 20000.0 + i * 9000.0;
                const double y = j * 9000.0;
                const std::string tag = std::to_string(i) + "_" + std::to_string(j);
                w.data.phys.emplace_back("R" + tag, Vec3d{x, y, 0}, Vec3d{x + 8192, y + 8192, 4096}, 0, Bytes{});
                w.data.phys.emplace_back("B" + tag, Vec3d{x + 1024, y + 1024, 0}, Vec3d{x + 2048, y + 2048, 512}, 1,
                                         Bytes{});
            }
        }
        w.boxes = w.physBoxes();
        figure = w.figure(std::optional<std::string>(MiniGame::guard1));
    }
    testing::MiniGameFolder folder;
    std::shared_ptr<GameResources> resources;
    GameSession session;
    std::shared_ptr<Figure> figure;
};

void figureBlocked(benchmark::State& state) {
    Arena arena;
    World& w = arena.session.world();
    std::int64_t blocked = 0;
    double x = 0;
    for (auto _ : state) {
        x = x > 2000 ? 0 : x + 7;
        blocked += w.figureBlocked(*arena.figure, {x, -2048, 0}) ? 1 : 0;
    }
    benchmark::DoNotOptimize(blocked);
}
BENCHMARK(figureBlocked);

void supportInArea(benchmark::State& state) {
    Arena arena;
    World& w = arena.session.world();
    w.updateArea(*arena.figure, {1500, 1500, 0});
    const std::optional<PhysArea> area = w.area(*arena.figure);
    const Hull h = w.hull(*arena.figure, {1500, 1500, 0});
    std::int64_t sum = 0;
    for (auto _ : state) sum += w.support(h.lo, h.hi, area ? &*area : nullptr);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(supportInArea);

}  // namespace
