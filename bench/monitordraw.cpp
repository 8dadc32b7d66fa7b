// The monitor screen of the golden pictures (every element kind, a viewport, text and the pointer)
// drawn whole: into the 320 x 200 picture, and into a high-resolution frame at scale 4, once
// enlarging every indexed frame and once with the background and pointer from the art pack.
#include <benchmark/benchmark.h>

#include "render/MonitorScreen.h"
#include "support/CAMWriter.h"
#include "support/MonitorShowcase.h"
#include "support/TempGameFolder.h"

namespace {

using namespace quarvane;

struct Showcase {
    testing::TempGameFolder folder;
    std::unique_ptr<MonitorScreen> screen;
    Framebuffer camera = testing::MonitorShowcase::cameraPicture();

    explicit Showcase(bool readable) {
        testing::MonitorShowcase::writeTo(folder);
        screen = std::make_unique<MonitorScreen>(testing::MonitorShowcase::screen, GameFolder(folder.path()));
        testing::MonitorShowcase::stage(*screen);
        screen->readableText = readable;
        // The camera's picture is the room renderer's work, not the screen's.
        screen->viewportFrame = [this](const std::string&) -> std::optional<Framebuffer> { return camera; };
    }
};

void indexed(benchmark::State& state) {
    Showcase showcase(state.range(0) != 0);
    Framebuffer picture;
    for (auto _ : state) {
        showcase.screen->render(picture, nullptr);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}

void scale4(benchmark::State& state) {
    Showcase showcase(state.range(0) != 0);
    std::map<std::string, CAMFrame, std::less<>> art;
    if (state.range(1) != 0) {
        art.emplace("monitors/GOLD/GOLD.0", testing::solidFrame(1280, 800, 141));
        art.emplace("monitors/POINTER/ARROW.2", testing::solidFrame(16, 16, 99));
    }
    HiResPack pack(4, std::move(art));
    HiResFrame frame(Framebuffer{}, 4);
    for (auto _ : state) {
        showcase.screen->render(frame, pack, nullptr, nullptr);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}

}  // namespace

BENCHMARK(indexed)->ArgName("readable")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(scale4)->ArgNames({"readable", "packArt"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);
