// The high-resolution picture of one moment, as the host composes it at every redraw when an art
// scale is chosen: World::hiResFrame of MiniGame's STUDIO with its figures' meshes repeated to
// about 400 triangles, 25 flat objects beside the room's layers (about 30 sprites), a caption, and
// an art pack holding the room's layers at exactly the scale; at 2x and 4x. Then the enlargement
// of the indexed picture alone at 4x, the frame the host falls back to.
#include <benchmark/benchmark.h>

#include "hires/HDArt.h"
#include "hires/HiResFrame.h"
#include "hires/HiResPack.h"
#include "hires/PixelPackBuilder.h"
#include "render/Compositor.h"
#include "support/CAMWriter.h"
#include "support/StudioScene.h"
#include "support/TempGameFolder.h"
#include "world/FlatObject.h"
#include "world/World.h"

namespace {

using namespace quarvane;
using testing::MiniGame;

// STUDIO with every MODEL polygon drawn eleven times over.
MiniGame denseStudio() {
    MiniGame mini = MiniGame::standard();
    for (auto& type : mini.figureTypes) {
        if (type.type != MiniGame::modelType) continue;
        const std::vector<EORPoly> polys = type.mesh.polys;
        for (int copy = 1; copy < 11; ++copy) type.mesh.polys.insert(type.mesh.polys.end(), polys.begin(), polys.end());
    }
    return mini;
}

struct Dense {
    explicit Dense(int scale) : h(denseStudio(), testing::WorldHarness::Start::built, MiniGame::studio), scale(scale) {
        testing::stageStudio(h);
        World& w = h.world();
        const CAMFrame spark = testing::painted(24, 24, 12, 12, [](int x, int y) { return (x - 12) * (x - 12) + (y - 12) * (y - 12) < 140 ? 100 + x : -1; });
        for (int i = 0; i < 25; ++i)
            w.flatObjects.emplace_back(MiniGame::studio, std::vector<CAMFrame>{spark}, std::nullopt,
                                       FlatObject::Screen{20 + (i % 5) * 60, 20 + (i / 5) * 36, 100 + i * 37});
        // The room's layers in the pack, as the art build leaves them.
        const auto input = *w.drawInput(MiniGame::studio);
        for (const HDCel& cel : input.compositor->hdCels(MiniGame::studio, input.camera, {}, input.frames, {})) {
            const HDCel::Sprite& sprite = *cel.asSprite();
            const CAMFrame& f = sprite.frame;
            Bytes pixels(static_cast<std::size_t>(f.width * scale * f.height * scale)), mask(pixels.size());
            for (int y = 0; y < f.height * scale; ++y) {
                for (int x = 0; x < f.width * scale; ++x) {
                    const auto i = static_cast<std::size_t>(y * f.width * scale + x);
                    const auto src = static_cast<std::size_t>((y / scale) * f.width + x / scale);
                    pixels[i] = f.pixels[src];
                    mask[i] = f.mask[src];
                }
            }
            if (f.width > 0 && f.height > 0)
                folder.write(HDArt::file(*sprite.pack), PixelPackBuilder::encode(f.width * scale, f.height * scale, pixels, mask));
        }
        pack = std::make_unique<HiResPack>(folder.path(), scale);
        w.renderPresentation(indexed);
    }
    World& world() { return h.world(); }

    testing::WorldHarness h;
    int scale;
    testing::TempGameFolder folder;
    std::unique_ptr<HiResPack> pack;
    Framebuffer indexed;
};

void hiResFrame(benchmark::State& state) {
    Dense d(static_cast<int>(state.range(0)));
    const auto input = *d.world().drawInput(MiniGame::studio);
    const auto cels = input.compositor->hdCels(MiniGame::studio, input.camera, input.figures, input.frames,
                                               d.world().flatCels(input.camera));
    std::int64_t triangles = 0;
    for (const HDCel& cel : cels) triangles += cel.asTriangle() != nullptr;
    state.counters["sprites"] = static_cast<double>(static_cast<std::int64_t>(cels.size()) - triangles);
    state.counters["triangles"] = static_cast<double>(triangles);
    for (auto _ : state) {
        std::optional<HiResFrame> frame = d.world().hiResFrame(d.indexed, *d.pack);
        benchmark::DoNotOptimize(frame->pixels.data());
    }
}
BENCHMARK(hiResFrame)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void enlarging(benchmark::State& state) {
    Dense d(4);
    for (auto _ : state) {
        HiResFrame frame(d.indexed, 4);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(enlarging)->Unit(benchmark::kMillisecond);

}  // namespace
