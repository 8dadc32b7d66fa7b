// The shading tables and the polygon fill, on small pictures: each case draws into the top-left
// corner of a cleared picture and compares that corner with a mask ('.' = untouched).
#include "render/Shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <functional>
#include <random>

#include "render/Compositor.h"
#include "support/MeshBuilder.h"

namespace quarvane {
namespace {

using testing::MeshBuilder;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The corner of the picture as text: '.' for index 0, '#' for `ink`, digits for 1 ... 9 and '?'
// for anything else.
std::vector<std::string> corner(const Framebuffer& fb, int width, int height, std::uint8_t ink = 0) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v = fb.pixels[static_cast<std::size_t>(y * Framebuffer::width + x)];
            row += v == 0 ? '.' : ink != 0 && v == ink ? '#' : v <= 9 ? static_cast<char>('0' + v) : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Screen points at depth 1 (or the given depth) for the listed (x, y) pairs.
std::vector<Point3> at(std::initializer_list<std::array<double, 2>> points, double depth = 1) {
    std::vector<Point3> out;
    for (const auto& p : points) out.push_back({p[0], p[1], depth});
    return out;
}

// Draws every polygon of the mesh through its shading tables.
Framebuffer drawn(const EORMesh& mesh, const std::vector<Point3>& screen, std::uint8_t background = 0,
                  const std::map<std::string, std::int64_t>& anim = {}) {
    Framebuffer fb;
    fb.clear(background);
    const auto colors = Shading::colors(mesh);
    const auto textures = Shading::texturePixels(mesh, anim);
    for (std::size_t p = 0; p < mesh.polys.size(); ++p) Compositor::draw(mesh.polys[p], mesh, colors[p], textures, screen, fb);
    return fb;
}

std::size_t written(const Framebuffer& fb) {
    return static_cast<std::size_t>(std::count_if(fb.pixels.begin(), fb.pixels.end(), [](std::uint8_t v) { return v != 0; }));
}

TEST(Shading, FlatColoursFoldToTheStartOfTheirRamp) {
    const std::vector<std::pair<int, int>> cases{{150, 128}, {121, 112}, {112, 112}, {122, 122}, {127, 122}, {128, 128},
                                                 {159, 128}, {160, 160}, {191, 160}, {207, 192}, {223, 208}, {239, 224},
                                                 {254, 240}, {255, 255}, {40, 40}, {111, 111}, {0, 0}, {300, 300}};
    for (const auto& [color, folded] : cases) {
        const EORMesh mesh = MeshBuilder().triangle({0, 1, 2}, color).mesh;
        EXPECT_EQ(Shading::colors(mesh), std::vector<std::int32_t>{folded}) << color;
        // The fill writes the folded colour's low byte.
        const Framebuffer fb = drawn(mesh, at({{0, 0}, {4, 0}, {0, 4}}));
        EXPECT_EQ(fb.pixels[0], static_cast<std::uint8_t>(folded & 0xFF)) << color;
    }
    // A textured polygon keeps its stored colour; a malformed one is flat and folds.
    const EORMesh mesh = MeshBuilder().texture("T", 1, 1, {5}).textured({0, 1, 2}, 0, {0, 0, 0, 0, 0, 0}, 150)
                             .textured({0, 1, 2}, 1, {0, 0, 0, 0, 0, 0}, 150).mesh;
    EXPECT_EQ(Shading::colors(mesh), (std::vector<std::int32_t>{150, 128}));
}

TEST(Shading, AnimatedTexturesShowTheFrameOfTheirKey) {
    const Bytes own{9, 9, 9, 9};
    const std::vector<Bytes> frames{{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
    const EORMesh mesh = MeshBuilder().texture("plain", 2, 2, own).animated("flamesabcd", 2, 2, frames)
                             .animated("short", 2, 2, {{1, 1, 1, 1}, {4, 4, 4}}).mesh;
    EXPECT_EQ(Shading::animationKey("flamesabcd"), "FLAMESAB");
    EXPECT_EQ(Shading::animationKey("fl\xc3\xa4mes"), "FL\xc3\x84MES");  // characters, not bytes

    const std::vector<std::pair<std::map<std::string, std::int64_t>, Bytes>> cases{
        {{}, frames[0]},                                   // missing: frame 0
        {{{"FLAMESAB", 1}}, frames[1]},
        {{{"FLAMESAB", 7}}, frames[2]},                    // beyond the last: the last
        {{{"FLAMESAB", -2}}, frames[0]},                   // negative: frame 0
        {{{"flamesab", 2}}, frames[0]},                    // the key is upper-case
        {{{"FLAMESABCD", 2}}, frames[0]},                  // of the first eight characters
    };
    for (const auto& [anim, expected] : cases) {
        const auto pixels = Shading::texturePixels(mesh, anim);
        ASSERT_EQ(pixels.size(), 3u);
        EXPECT_EQ(pixels[0], &mesh.textures[0].pixels);
        EXPECT_EQ(*pixels[1], expected) << (anim.empty() ? -1 : anim.begin()->second);
    }
    // A frame too short for the texture is not used: the texture's own pixels are.
    EXPECT_EQ(*Shading::texturePixels(mesh, {{"SHORT", 1}})[2], frames[0]);

    // Drawn: the chosen frame fills the polygon.
    const EORMesh quad = MeshBuilder().animated("flamesabcd", 2, 2, frames).textured({0, 1, 2, 3}, 0, {0, 0, 2, 0, 2, 2, 0, 2}).mesh;
    const Framebuffer fb = drawn(quad, at({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 0, {{"FLAMESAB", 1}});
    EXPECT_EQ(corner(fb, 5, 5), (std::vector<std::string>{"2222.", "2222.", "2222.", "2222.", "....."}));
}

TEST(Shading, TrianglesFillThePixelsWhoseCentresTheyCover) {
    struct Case {
        const char* what;
        std::vector<Point3> screen;
        std::vector<std::string> mask;
    };
    const std::vector<Case> cases{
        {"centres on the long edge are inside", at({{0, 0}, {8, 0}, {0, 8}}),
         {"########..", "#######...", "######....", "#####.....", "####......", "###.......", "##........", "#.........", ".........."}},
        {"the other winding", at({{0, 0}, {0, 8}, {8, 0}}),
         {"########..", "#######...", "######....", "#####.....", "####......", "###.......", "##........", "#.........", ".........."}},
        {"fractional corners", at({{0.3, 0.1}, {9.1, 2.6}, {2.2, 8.9}}),
         {"##........", ".####.....", ".########.", ".#######..", ".######...", ".#####....", "..###.....", "..##......", "..#......."}},
        {"collinear corners", at({{0, 0}, {4, 4}, {8, 8}}), {"..........", "..........", ".........."}},
        {"one corner behind the camera", {{0, 0, 1}, {8, 0, 1}, {0, 8, -1}}, {"..........", ".........."}},
        {"one corner at the camera", {{0, 0, 1}, {8, 0, 0}, {0, 8, 1}}, {"..........", ".........."}},
        {"a corner not finite", {{0, 0, 1}, {nan, 0, 1}, {0, 8, 1}}, {"..........", ".........."}},
    };
    for (const Case& c : cases) {
        const EORMesh mesh = MeshBuilder().triangle({0, 1, 2}, 7).mesh;
        const Framebuffer fb = drawn(mesh, c.screen);
        EXPECT_EQ(corner(fb, 10, static_cast<int>(c.mask.size()), 7), c.mask) << c.what;
        // Nothing outside the corner.
        std::size_t inked = 0;
        for (const std::string& row : c.mask) inked += static_cast<std::size_t>(std::count(row.begin(), row.end(), '#'));
        EXPECT_EQ(written(fb), inked) << c.what;
    }
}

// The weights exactly as the fill defines them, pixel by pixel, with no shortcut: the fill's
// pictures must not differ from this one's, whatever the corners.
Framebuffer referenceFill(const std::vector<Point3>& p) {
    Framebuffer fb;
    const double x0 = p[0][0], y0 = p[0][1], x1 = p[1][0], y1 = p[1][1], x2 = p[2][0], y2 = p[2][1];
    const auto box = [](double v, double lo, double hi) { return static_cast<int>(std::clamp(std::clamp(v, lo, hi), -1e9, 1e9)); };
    const int left = box(std::min({x0, x1, x2}), 0, 1e300), right = box(std::max({x0, x1, x2}), -1e300, 319);
    const int top = box(std::min({y0, y1, y2}), 0, 1e300), bottom = box(std::max({y0, y1, y2}), -1e300, 199);
    const double det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    if (!(std::abs(det) >= 1e-9)) return fb;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double w0 = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / det;
            const double w1 = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / det;
            const double w2 = 1 - w0 - w1;
            if (w0 >= 0 && w1 >= 0 && w2 >= 0) fb.pixels[static_cast<std::size_t>(y * 320 + x)] = 7;
        }
    }
    return fb;
}

TEST(Shading, TheFillDecidesEveryPixelAsItsWeightsDo) {
    std::mt19937 random(11);
    const EORMesh mesh = MeshBuilder().triangle({0, 1, 2}, 7).mesh;
    // Corners on pixel centres, on half pixels, anywhere, far outside and nearly collinear.
    const std::vector<std::function<double()>> coordinates{
        [&] { return static_cast<double>(random() % 40) + 0.5; },
        [&] { return static_cast<double>(random() % 80) / 2; },
        [&] { return std::uniform_real_distribution<double>(-5, 45)(random); },
        [&] { return std::uniform_real_distribution<double>(-1e7, 1e7)(random); },
    };
    for (int i = 0; i < 4000; ++i) {
        const auto& coordinate = coordinates[static_cast<std::size_t>(i) % coordinates.size()];
        std::vector<Point3> screen;
        for (int k = 0; k < 3; ++k) screen.push_back({coordinate(), coordinate(), 1});
        if (i % 7 == 0) screen[2] = {screen[0][0] + (screen[1][0] - screen[0][0]) * 0.5 + 1e-6, screen[0][1] + (screen[1][1] - screen[0][1]) * 0.5, 1};
        ASSERT_EQ(drawn(mesh, screen), referenceFill(screen)) << i;
    }
}

TEST(Shading, WindingDoesNotChangeThePixels) {
    const std::vector<Point3> screen = at({{13.7, 4.1}, {61.2, 30.9}, {5.5, 47.3}});
    for (const auto& order : std::vector<std::array<std::int32_t, 3>>{{0, 2, 1}, {1, 0, 2}, {2, 1, 0}, {1, 2, 0}}) {
        EXPECT_EQ(drawn(MeshBuilder().triangle(order, 7).mesh, screen), drawn(MeshBuilder().triangle({0, 1, 2}, 7).mesh, screen));
    }
}

TEST(Shading, AQuadIsTwoTrianglesSharingTheDiagonalFromCornerZeroToTwo) {
    const std::vector<Point3> square = at({{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    const Framebuffer first = drawn(MeshBuilder().triangle({0, 1, 2}, 1).mesh, square);
    const Framebuffer second = drawn(MeshBuilder().triangle({0, 2, 3}, 2).mesh, square);
    // Both write the pixels whose centres lie on the diagonal.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(first.pixels[static_cast<std::size_t>(k * 321)], 1) << k;
        EXPECT_EQ(second.pixels[static_cast<std::size_t>(k * 321)], 2) << k;
    }
    // Drawn in order: the second triangle over the first on the diagonal.
    Framebuffer both = drawn(MeshBuilder().triangle({0, 1, 2}, 1).triangle({0, 2, 3}, 2).mesh, square);
    EXPECT_EQ(corner(both, 9, 9), (std::vector<std::string>{"21111111.", "22111111.", "22211111.", "22221111.", "22222111.",
                                                             "22222211.", "22222221.", "22222222.", "........."}));
    // A quad is drawn the same way (in one colour).
    const Framebuffer quad = drawn(MeshBuilder().quad({0, 1, 2, 3}, 3).mesh, square);
    EXPECT_EQ(written(quad), 64u);

    // Corner 3 behind the camera: only (0, 1, 2).
    std::vector<Point3> behind = square;
    behind[3][2] = -1;
    EXPECT_EQ(corner(drawn(MeshBuilder().quad({0, 1, 2, 3}, 3).mesh, behind), 9, 9),
              (std::vector<std::string>{"33333333.", ".3333333.", "..333333.", "...33333.", "....3333.", ".....333.", "......33.",
                                        ".......3.", "........."}));
}

TEST(Shading, TrianglesAreClippedToThePicture) {
    const EORMesh mesh = MeshBuilder().triangle({0, 1, 2}, 7).mesh;
    // Wholly left of the picture, or above it, or below it: nothing.
    EXPECT_EQ(written(drawn(mesh, at({{-10, 0}, {-1, 0}, {-10, 5}}))), 0u);
    EXPECT_EQ(written(drawn(mesh, at({{10, -9}, {20, -1}, {30, -5}}))), 0u);
    EXPECT_EQ(written(drawn(mesh, at({{10, 201}, {20, 205}, {30, 250}}))), 0u);
    // Across the right edge: up to column 319 and no further (nothing wraps into the next row).
    const Framebuffer right = drawn(mesh, at({{312, 0}, {340, 0}, {312, 2}}));
    const Bytes top(right.pixels.begin() + 312, right.pixels.begin() + 320);
    EXPECT_EQ(top, Bytes(8, 7));
    EXPECT_EQ(right.pixels[320], 0);
    EXPECT_EQ(right.pixels[321], 0);
    // A huge triangle covers the whole picture without overflowing its box.
    EXPECT_EQ(written(drawn(mesh, at({{-1e12, -1e12}, {1e12, -1e12}, {0, 1e12}}))), 64000u);
}

TEST(Shading, TexturesAreSampledAffinelyAndClampedAtTheirEdges) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> uv;
        std::vector<std::string> mask;
    };
    // A 2 x 2 texture (1 2 / 3 4) over an 8 x 8 square.
    const std::vector<Case> cases{
        {"one texel per 2 pixels", {0, 0, 4, 0, 4, 4, 0, 4},
         {"11222222", "11222222", "33444444", "33444444", "33444444", "33444444", "33444444", "33444444"}},
        {"coordinates below 0 hold to the first texel", {-2, -2, 2, -2, 2, 2, -2, 2},
         {"11111122", "11111122", "11111122", "11111122", "11111122", "11111122", "33333344", "33333344"}},
        {"mirrored", {2, 0, 0, 0, 0, 2, 2, 2},
         {"22221111", "22221111", "22221111", "22221111", "44443333", "44443333", "44443333", "44443333"}},
    };
    for (const Case& c : cases) {
        const EORMesh mesh = MeshBuilder().texture("T", 2, 2, {1, 2, 3, 4}).textured({0, 1, 2, 3}, 0, c.uv).mesh;
        EXPECT_EQ(corner(drawn(mesh, at({{0, 0}, {8, 0}, {8, 8}, {0, 8}})), 8, 8), c.mask) << c.what;
    }
    // Texel 255 leaves the picture beneath visible.
    const EORMesh holes = MeshBuilder().texture("T", 2, 2, {255, 2, 3, 255}).textured({0, 1, 2, 3}, 0, {0, 0, 2, 0, 2, 2, 0, 2}).mesh;
    EXPECT_EQ(corner(drawn(holes, at({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 9), 5, 5),
              (std::vector<std::string>{"99229", "99229", "33999", "33999", "99999"}));
    EXPECT_EQ(drawn(holes, at({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 9).pixels[0], 9);
}

TEST(Shading, MalformedTexturedPolygonsDrawFlatAndReadNothingOutside) {
    struct Case {
        const char* what;
        MeshBuilder mesh;
    };
    const std::vector<std::int32_t> uv{0, 0, 2, 0, 2, 2, 0, 2};
    const std::vector<Case> cases{
        {"negative texture number", MeshBuilder().texture("T", 2, 2, {1, 2, 3, 4}).textured({0, 1, 2, 3}, -1, uv, 150)},
        {"texture number past the end", MeshBuilder().texture("T", 2, 2, {1, 2, 3, 4}).textured({0, 1, 2, 3}, 1, uv, 150)},
        {"too few coordinates", MeshBuilder().texture("T", 2, 2, {1, 2, 3, 4}).textured({0, 1, 2, 3}, 0, {0, 0, 2, 0, 2, 2}, 150)},
        {"too many coordinates", MeshBuilder().texture("T", 2, 2, {1, 2, 3, 4}).textured({0, 1, 2, 3}, 0, {0, 0, 2, 0, 2, 2, 0, 2, 0, 0}, 150)},
        {"width 0", MeshBuilder().texture("T", 0, 2, {}).textured({0, 1, 2, 3}, 0, uv, 150)},
        {"height 0", MeshBuilder().texture("T", 2, 0, {1, 2}).textured({0, 1, 2, 3}, 0, uv, 150)},
        {"negative width", MeshBuilder().texture("T", -2, -2, {1, 2, 3, 4}).textured({0, 1, 2, 3}, 0, uv, 150)},
        {"fewer pixels than its size", MeshBuilder().texture("T", 2, 2, {1, 2, 3}).textured({0, 1, 2, 3}, 0, uv, 150)},
    };
    for (const Case& c : cases) {
        const Framebuffer fb = drawn(c.mesh.mesh, at({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
        EXPECT_EQ(corner(fb, 3, 3, 128), (std::vector<std::string>{"##.", "##.", "..."})) << c.what;
    }
    // A texture list that does not match the mesh leaves the polygon flat, in the colour given.
    const EORMesh mesh = MeshBuilder().texture("T", 2, 2, {1, 2, 3, 4}).textured({0, 1, 2, 3}, 0, uv, 150).mesh;
    const Bytes shortPixels{1};
    for (const std::vector<const Bytes*>& textures : {std::vector<const Bytes*>{}, {nullptr}, {&shortPixels}}) {
        Framebuffer fb;
        Compositor::draw(mesh.polys[0], mesh, 150, textures, at({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), fb);
        EXPECT_EQ(corner(fb, 3, 3, 150), (std::vector<std::string>{"##.", "##.", "..."}));
    }
    // Vertex indices outside the projected points (negative, or past the end) draw nothing.
    for (const std::array<std::int32_t, 3> vi : {std::array<std::int32_t, 3>{0, 1, -1}, {0, 1, 4}}) {
        EXPECT_EQ(written(drawn(MeshBuilder().triangle(vi, 7).mesh, at({{0, 0}, {2, 0}, {2, 2}, {0, 2}}))), 0u);
    }
    // Polygons of fewer than three corners draw nothing.
    EORMesh two = MeshBuilder().triangle({0, 1, 2}, 7).mesh;
    two.polys[0].vi.pop_back();
    EXPECT_EQ(written(drawn(two, at({{0, 0}, {2, 0}, {2, 2}}))), 0u);
}

}  // namespace
}  // namespace quarvane
