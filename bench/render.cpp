// The room picture's figure work: three figure-sized meshes of about 500 triangles each (half of
// them textured), filled per picture, and the whole picture with a full-screen room layer behind
// them. The counters give the pixels the figures cover and the time per covered pixel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "formats/CAMFile.h"
#include "render/Compositor.h"
#include "render/Shading.h"
#include "support/CAMWriter.h"
#include "support/MeshBuilder.h"
#include "support/RoomWriter.h"

namespace {

using namespace quarvane;

constexpr int around = 16;  // segments around the body
constexpr int rings = 15;   // bands from feet to head: 16 x 15 x 2 + 2 x 16 = 512 triangles

// A body of revolution about the vertical axis (a rounded column, about 40 x 100 pixels at depth
// 300), bands alternately flat and textured, closed at both ends.
std::shared_ptr<const EORMesh> body() {
    testing::MeshBuilder mesh;
    Bytes texture(16 * 16);
    for (std::size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<std::uint8_t>(64 + (i * 7) % 40);
    mesh.texture("SKIN", 16, 16, texture);
    const double height = 176;
    for (int r = 0; r <= rings; ++r) {
        const double t = static_cast<double>(r) / rings;
        const double radius = 29 * (0.6 + 0.4 * std::sin(t * std::numbers::pi));
        for (int a = 0; a < around; ++a) {
            const double angle = 2 * std::numbers::pi * a / around;
            mesh.vertex({radius * std::cos(angle), radius * std::sin(angle), height * (t - 0.5)});
        }
    }
    const auto vertex = [](int r, int a) { return static_cast<std::int32_t>(r * around + (a % around)); };
    for (int r = 0; r < rings; ++r) {
        for (int a = 0; a < around; ++a) {
            const std::int32_t v0 = vertex(r, a), v1 = vertex(r, a + 1), v2 = vertex(r + 1, a + 1), v3 = vertex(r + 1, a);
            if (r % 2) {
                mesh.textured({v0, v1, v2}, 0, {0, 0, 15, 0, 15, 15});
                mesh.textured({v0, v2, v3}, 0, {0, 0, 15, 15, 0, 15});
            } else {
                mesh.triangle({v0, v1, v2}, 130 + a);
                mesh.triangle({v0, v2, v3}, 165 + a);
            }
        }
    }
    const auto bottom = static_cast<std::int32_t>(mesh.mesh.verts.size());
    mesh.vertex({0, 0, -height / 2});
    mesh.vertex({0, 0, height / 2});
    for (int a = 0; a < around; ++a) {
        mesh.triangle({bottom, vertex(0, a + 1), vertex(0, a)}, 200);
        mesh.triangle({bottom + 1, vertex(rings, a), vertex(rings, a + 1)}, 210);
    }
    return mesh.shared();
}

std::vector<DrawFigure> figures() {
    const auto mesh = body();
    std::vector<DrawFigure> out;
    const std::array<std::array<double, 3>, 3> places{{{-80, 280, 0}, {0, 300, 10}, {85, 320, -5}}};
    for (const auto& [x, depth, z] : places) {
        DrawFigure figure{"BODY", mesh, {}, {}};
        const Point3 centre = testing::worldAt(160 + x, 100, depth);
        for (const Vec3d& v : mesh->verts) figure.world.push_back({v[0] + centre[0], v[1] + centre[1], v[2] + centre[2] + z});
        out.push_back(std::move(figure));
    }
    return out;
}

// The pixels the figures cover (every colour they draw is non-zero).
double coveredPixels(const std::vector<DrawFigure>& list) {
    const Compositor empty{CAMFile(testing::RoomWriter().write())};
    Framebuffer fb;
    empty.render(testing::frontCamera(), list, {}, {}, fb);
    return static_cast<double>(std::count_if(fb.pixels.begin(), fb.pixels.end(), [](std::uint8_t v) { return v != 0; }));
}

void setCounters(benchmark::State& state, const std::vector<DrawFigure>& list) {
    std::size_t triangles = 0;
    for (const DrawFigure& f : list) triangles += f.mesh->polys.size();
    const double covered = coveredPixels(list);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["covered_px"] = covered;
    // Seconds per covered pixel (shown with an SI prefix: n = nanoseconds).
    state.counters["time_per_px"] = benchmark::Counter(covered, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Projection, shading tables and the fill of three figures: the per-picture figure cost.
void BM_FillThreeFigures(benchmark::State& state) {
    const std::vector<DrawFigure> list = figures();
    const Camera camera = testing::frontCamera();
    Framebuffer fb;
    std::vector<Point3> screen;
    for (auto _ : state) {
        for (const DrawFigure& figure : list) {
            screen.clear();
            for (const Point3& p : figure.world) screen.push_back(Scene::project(p, camera));
            const auto colors = Shading::colors(*figure.mesh);
            const auto textures = Shading::texturePixels(*figure.mesh, figure.anim);
            for (std::size_t p = 0; p < figure.mesh->polys.size(); ++p)
                Compositor::draw(figure.mesh->polys[p], *figure.mesh, colors[p], textures, screen, fb);
        }
        benchmark::DoNotOptimize(fb.pixels.data());
    }
    setCounters(state, list);
}
BENCHMARK(BM_FillThreeFigures);

// The whole picture: a full-screen room layer, the depth sort of every cel and the three figures.
void BM_RenderRoomWithThreeFigures(benchmark::State& state) {
    const std::vector<DrawFigure> list = figures();
    testing::RoomWriter writer;
    writer.layer("BACK", 0, {testing::solidFrame(320, 200, 20)});
    const Compositor room{CAMFile(writer.write())};
    const std::optional<Camera> camera = testing::frontCamera();
    Framebuffer fb;
    for (auto _ : state) {
        room.render(camera, list, {}, {}, fb);
        benchmark::DoNotOptimize(fb.pixels.data());
    }
    setCounters(state, list);
}
BENCHMARK(BM_RenderRoomWithThreeFigures);

}  // namespace
