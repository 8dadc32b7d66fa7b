// Figure movement inside a tick (boxes and areas kept): one figure's sub-stepped move across an
// area of 30 boxes, and the settle of ten figures crowding each other, on the course level.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/MiniGame.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;
using testing::WorldHarness;

struct Course {
    Course() : harness(MiniGame::standard(), WorldHarness::Start::built, MiniGame::course) {
        World& w = harness.world();
        // Crates along the hall's north side bring its area to 30 boxes.
        for (int i = 0; w.data.phys.size() < 30; ++i) {
            const double x = -7500.0 + i * 640.0;
            w.data.phys.emplace_back("C" + std::to_string(i), Vec3d{x, 7000, 0}, Vec3d{x + 320, 7400, 512}, 1, Bytes{});
        }
        w.boxes = w.physBoxes();
    }
    std::shared_ptr<Figure> walker(const std::string& name, const Vec3d& at) {
        auto fig = harness.place(MiniGame::walkerType, name, at, 0);
        harness.setRecord(name, 50, 50);
        return fig;
    }
    WorldHarness harness;
};

// Ten sub-steps of 1024 (the walker's smallest hull size) along the hall, there and back.
void moverTenSubSteps(benchmark::State& state) {
    Course course;
    World& w = course.harness.world();
    const auto fig = course.walker("W", {-7000, -7000, 0});
    w.updateArea(*fig, *fig->pos);
    if (w.area(*fig)->members.size() != 30) state.SkipWithError("the area should hold 30 boxes");
    const Vec3d ends[] = {{3240, -7000, 0}, {-7000, -7000, 0}};
    std::size_t leg = 0;
    std::int64_t reached = 0;
    for (auto _ : state) {
        reached += w.mover(*fig, ends[leg]) ? 1 : 0;
        leg ^= 1;
    }
    if (reached != static_cast<std::int64_t>(state.iterations())) state.SkipWithError("a move was blocked");
    state.SetItemsProcessed(state.iterations() * 10);  // per sub-step
}
BENCHMARK(moverTenSubSteps);

// Ten walkers in a ring of radius 800, each moved 300 toward the middle and pushed off the others.
void settleTenCrowding(benchmark::State& state) {
    Course course;
    World& w = course.harness.world();
    std::vector<std::shared_ptr<Figure>> crowd;
    std::vector<Vec3d> starts;
    const Vec3d centre{-1500, 0, 0};
    for (int i = 0; i < 10; ++i) {
        const double a = i * 0.6283185307179586;
        starts.push_back({centre[0] + 800 * std::cos(a), centre[1] + 800 * std::sin(a), 0});
        crowd.push_back(course.walker("W" + std::to_string(i), starts.back()));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < crowd.size(); ++i) {
            Figure& fig = *crowd[i];
            fig.pos = starts[i];
            fig.rootDelta = {(centre[0] - starts[i][0]) * 0.375, (centre[1] - starts[i][1]) * 0.375};
            fig.rootMoved = true;
            w.settle(fig);
        }
    }
    benchmark::DoNotOptimize(crowd.front()->pos);
    state.SetItemsProcessed(state.iterations() * 10);  // per figure
}
BENCHMARK(settleTenCrowding);

}  // namespace
