// The picture of one moment from the room: renderPresentation of MiniGame's STUDIO with its four
// posed figures, a held item, a flat object and a two-line caption, as the host draws it at every
// redraw; then its parts: the draw input (posing the figures, the items, the sprite frames), the
// compositor's layout (projection, shading, depth sort), the whole room picture (layout and fill)
// and the caption alone.
#include <benchmark/benchmark.h>

#include "render/Compositor.h"
#include "render/SubtitleRenderer.h"
#include "support/StudioScene.h"
#include "world/GameResources.h"
#include "world/World.h"

namespace quarvane {

// The compositor's layout without the fill.
struct CompositorProbe {
    static std::size_t layout(const Compositor& room, const std::optional<Camera>& camera, std::span<const DrawFigure> figures,
                              std::span<const FlatCel> flats) {
        return room.layout(camera, figures, flats).cels.size();
    }
};

}  // namespace quarvane

namespace {

using namespace quarvane;

struct Staged {
    Staged() : h(testing::MiniGame::standard(), testing::WorldHarness::Start::built, testing::MiniGame::studio) {
        testing::stageStudio(h);
    }
    World& world() { return h.world(); }
    testing::WorldHarness h;
};

void presentation(benchmark::State& state) {
    Staged s;
    Framebuffer picture;
    for (auto _ : state) {
        s.world().renderPresentation(picture);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}

void posing(benchmark::State& state) {
    Staged s;
    for (auto _ : state) benchmark::DoNotOptimize(s.world().drawInput(testing::MiniGame::studio));
}

void layout(benchmark::State& state) {
    Staged s;
    const auto input = *s.world().drawInput(testing::MiniGame::studio);
    const std::vector<FlatCel> flats = s.world().flatCels(input.camera);
    for (auto _ : state) benchmark::DoNotOptimize(CompositorProbe::layout(*input.compositor, input.camera, input.figures, flats));
}

void roomPicture(benchmark::State& state) {
    Staged s;
    const auto input = *s.world().drawInput(testing::MiniGame::studio);
    const std::vector<FlatCel> flats = s.world().flatCels(input.camera);
    Framebuffer picture;
    for (auto _ : state) {
        input.compositor->render(input.camera, input.figures, input.frames, flats, picture);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}

void caption(benchmark::State& state) {
    Staged s;
    const SubtitleEvent event = *s.world().captionEvent();
    Framebuffer picture;
    s.world().renderRoom(std::string(testing::MiniGame::studio), picture);
    for (auto _ : state) {
        Framebuffer copy = picture;
        SubtitleRenderer::render(event, s.h.resources->captionFont(), false, copy);
        benchmark::DoNotOptimize(copy.pixels.data());
    }
}

}  // namespace

BENCHMARK(presentation)->Unit(benchmark::kMicrosecond);
BENCHMARK(posing)->Unit(benchmark::kMicrosecond);
BENCHMARK(layout)->Unit(benchmark::kMicrosecond);
BENCHMARK(roomPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(caption)->Unit(benchmark::kMicrosecond);
