// The item cels of one picture: 20 items of 100 vertices lying in front of the camera and 4 held
// in the hands of two figures (each held item's pose is solved from its holder's skeleton).
#include <benchmark/benchmark.h>

#include <string>

#include "support/EORWriter.h"
#include "support/MiniGame.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;

constexpr int kLying = 20;
constexpr int kVertices = 100;

MiniGame rockyGame() {
    MiniGame mini = MiniGame::standard();
    EORMesh rock;
    // A flat 10 x 10 grid of vertices at z = 0.
    for (int i = 0; i < kVertices; ++i) rock.verts.push_back({static_cast<double>(i % 10), static_cast<double>(i / 10), 0});
    // A strip of overlapping triangles, one starting at each vertex but the last two: 98
    // triangles.
    for (int i = 0; i + 2 < kVertices; ++i) rock.polys.push_back(EORPoly{0, 9, {i, i + 1, i + 2}, std::nullopt, std::nullopt});
    mini.itemMeshes["ROCK"] = testing::EORWriter::file(rock);
    return mini;
}

void itemCels(benchmark::State& state) {
    const testing::MiniGameFolder folder(rockyGame());
    const auto resources = std::make_shared<GameResources>(folder.game());
    World world(resources, MiniGame::title, std::nullopt, std::nullopt);
    // Removes any items first, so the only ones drawn are the 24 rocks added below.
    world.items = {};
    const auto first = world.figure(std::optional<std::string>("player"));
    // A second holder beside the player, so four hands hold a rock between the two figures.
    auto second = std::make_shared<Figure>("HOLDER", MiniGame::playerType, resources->asset(MiniGame::playerType), 64,
                                           150, Vec3d{300, 2000, 0}, 45.0);
    second->setMotion("STAND", true, false, false, false);
    world.figures.set(second->name, second);
    // The player is moved to x = -300, opposite the second figure at x = 300.
    first->pos = Vec3d{-300, 2000, 0};
    for (int i = 0; i < kLying; ++i) {
        auto rock = std::make_shared<Item>("ROCK", "ROCK", std::nullopt);
        // Lying rocks spaced 50 apart, from x = -500 to 450, at y = 1500.
        rock->pos = Vec3d{static_cast<double>(i * 50 - 500), 1500, 0};
        rock->matrix = Mat3::identity;
        world.addItem(rock);
    }
    for (const auto& holder : {first, second})
        for (const char* hand : {"LTHAND", "RTHAND"}) {
            // The third argument names the holder, so this rock is held rather than lying; with
            // two holders and two hands each, four such rocks.
            auto rock = std::make_shared<Item>("ROCK", "ROCK", holder->name);
            rock->slot = hand;
            world.addItem(rock);
        }
    Camera camera;
    camera.pos = {0, -1000, 100};
    // Rows of the identity matrix, with the camera at y = -1000, so both the lying rocks and the
    // figures are in front of it.
    camera.rows = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

    std::size_t drawn = 0;
    for (auto _ : state) {
        const std::vector<DrawFigure> cels = world.itemCels(MiniGame::room, camera);
        drawn = cels.size();
        benchmark::DoNotOptimize(cels.data());
    }
    // 20 lying rocks plus 4 held ones make 24 cels when each item is drawn.
    if (drawn != kLying + 4) state.SkipWithError("not every item was drawn");
    state.counters["items"] = static_cast<double>(drawn);
}
BENCHMARK(itemCels)->Unit(benchmark::kMicrosecond);

}  // namespace
