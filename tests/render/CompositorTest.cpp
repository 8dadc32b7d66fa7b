/*
 * Checks the Compositor. It builds room sprites from a CAM file and merges sprites, flats and
 * camera-projected figure polygons into one drawing order, deepest first. It renders that order
 * into the indexed framebuffer and lists the same order as high-resolution cels. CompositorProbe
 * reads the private layout and turns each cel into an Entry, so tests can compare kind, indices
 * and depth.
 */
#include "render/Compositor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/CAMImage.h"
#include "render/Shading.h"
#include "support/CAMWriter.h"
#include "support/Errors.h"
#include "support/MeshBuilder.h"
#include "support/RoomWriter.h"

namespace quarvane {

// The tests' view of the compositor's private drawing order.
struct CompositorProbe {
    // For sprites index is the sprite's place in the room, for flats its place in the flat list,
    // and for polygons fig and index are the figure and polygon numbers.
    struct Entry {
        char what;  // 's' room sprite, 'f' flat, 'p' figure polygon
        std::size_t fig, index;
        double depth;
        bool operator==(const Entry&) const = default;
    };
    // Sizes of the layout's screen, colour and texture lists; all three are zero when no camera is
    // given.
    struct Laid {
        std::vector<Entry> order;
        std::size_t screens, colorLists, textureLists;
    };

    static Laid layout(const Compositor& compositor, const std::optional<Camera>& camera, std::span<const DrawFigure> figures,
                       std::span<const FlatCel> flats) {
        const Compositor::Layout laid = compositor.layout(camera, figures, flats);
        Laid out{{}, laid.screen.size(), laid.colors.size(), laid.textures.size()};
        for (const Compositor::Cel& cel : laid.cels)
            out.order.push_back(Entry{cel.flat ? 'f' : cel.kind == 1 ? 'p' : 's', cel.fig, cel.poly, cel.depth});
        return out;
    }
};

// Lets gtest print an Entry in failure messages, e.g. "p0.2@110".
std::ostream& operator<<(std::ostream& out, const CompositorProbe::Entry& e) {
    return out << e.what << e.fig << "." << e.index << "@" << e.depth;
}

namespace {

using namespace testing;
using Entry = CompositorProbe::Entry;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// 256 three-byte colours with every byte 0x3F.
const Bytes kPalette(768, 0x3F);

TEST(Compositor, SpritesTakeTheirDepthByNameAndKeepFileOrder) {
    FlexWriter writer(21);
    writer.add(kPalette, "PALETTE", 7);
    // The third argument is the depth stored with the entry.
    writer.add(camImage({camFrame(solidFrame(4, 4, 1)), camFrame(solidFrame(2, 2, 2))}), "wall", 500);
    writer.add(camImage({}), "EMPTY", 10);                         // no frames: dropped
    writer.add(camImage({camFrame(solidFrame(3, 3, 3))}), "SKY", 0);  // a stored 0 means no depth
    writer.add(Bytes{}, "WALL", 40);                               // later depth of the same name (no data: no image)
    const Compositor compositor{CAMFile(writer.write())};

    ASSERT_EQ(compositor.sprites().size(), 2u);
    // The lower-case "wall" and the later "WALL" become one sprite: it takes the later name and
    // depth 40 and keeps the two frames of the entry that had data.
    EXPECT_EQ(compositor.spriteNames(), (std::vector<std::string>{"WALL", "SKY"}));
    EXPECT_EQ(compositor.sprites()[0].depth, 40);
    EXPECT_EQ(compositor.sprites()[1].depth, Compositor::noDepth);
    EXPECT_EQ(compositor.sprites()[0].frames.size(), 2u);
    EXPECT_EQ(compositor.sprites()[0].frames[1], solidFrame(2, 2, 2));
    // The palette comes from the PALETTE entry.
    EXPECT_EQ(compositor.palette(), CAMFile(writer.write()).palette);

    ASSERT_NE(compositor.frames("SKY"), nullptr);
    EXPECT_EQ(compositor.frames("SKY")->front(), solidFrame(3, 3, 3));
    EXPECT_EQ(compositor.frames("sky"), nullptr);  // names compare exactly
    EXPECT_EQ(compositor.frames("EMPTY"), nullptr);
}

TEST(Compositor, AFrameThatDoesNotDecodeFailsConstruction) {
    Bytes frame = camFrame(solidFrame(4, 4, 1));
    // The header survives but the rows are cut, so decoding throws while the compositor is built.
    frame.resize(12);  // rows cut off
    const Bytes file = camFile(kPalette, {{camImage({frame}), "BAD", 5}});
    EXPECT_NE(errorOf([&] { Compositor{CAMFile(file)}; }), "(no error)");
}

// A figure whose vertices frontCamera projects onto the given picture points at the given depths.
DrawFigure figureAt(std::string name, std::shared_ptr<const EORMesh> mesh, const std::vector<std::array<double, 3>>& screen) {
    // The world list starts empty; worldAt gives the world point that frontCamera projects to that
    // picture point and depth.
    DrawFigure figure{std::move(name), std::move(mesh), {}, {}};
    for (const auto& p : screen) figure.world.push_back(worldAt(p[0], p[1], p[2]));
    return figure;
}

// A room of layers of solid 4 x 4 frames (value = frame number + 1 + 10 x layer) at the top-left.
Compositor roomOf(const std::vector<std::pair<std::string, std::int32_t>>& layers, int frames = 1) {
    RoomWriter room;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        std::vector<CAMFrame> list;
        // For example, frame 2 of layer 1 is solid 10 x 1 + 2 + 1 = 13.
        for (int f = 0; f < frames; ++f) list.push_back(solidFrame(4, 4, static_cast<std::uint8_t>(10 * l + f + 1)));
        room.layer(layers[l].first, layers[l].second, list);
    }
    return Compositor{CAMFile(room.write())};
}

FlatCel flatAt(double depth, std::uint8_t value, int x = 0, int y = 0) { return FlatCel{depth, solidFrame(4, 4, value), x, y}; }

TEST(Compositor, ALayerWithoutDepthStandsAt99999BehindTheOthers) {
    const Compositor room = roomOf({{"NEAR", 500}, {"BACK", 0}, {"MID", 99998}});
    EXPECT_EQ(room.sprites()[1].depth, 99999);
    const FlatCel far = flatAt(100000, 40);
    const auto laid = CompositorProbe::layout(room, std::nullopt, {}, std::span(&far, 1));
    // BACK's stored 0 becomes 99999. It is drawn after the flat at 100000 and before MID at 99998,
    // with NEAR last.
    EXPECT_EQ(laid.order, (std::vector<Entry>{{'f', 0, 0, 100000}, {'s', 0, 1, 99999}, {'s', 0, 2, 99998}, {'s', 0, 0, 500}}));
    Framebuffer fb;
    room.render(std::nullopt, {}, {}, std::span(&far, 1), fb);
    // Every layer covers pixel 0, so the value is that of NEAR's frame 0 in layer 0.
    EXPECT_EQ(fb.pixels[0], 1);  // NEAR, drawn last
}

TEST(Compositor, TiesGoSpritesThenFlatsInListOrderThenPolygons) {
    const Compositor room = roomOf({{"B", 300}, {"A", 300}});
    const auto mesh = MeshBuilder().triangle({0, 1, 2}, 7).triangle({0, 2, 1}, 8).shared();
    const std::vector<DrawFigure> figures{figureAt("ONE", mesh, {{0, 0, 300}, {4, 0, 300}, {0, 4, 300}}),
                                          figureAt("TWO", mesh, {{0, 0, 300}, {4, 0, 300}, {0, 4, 300}})};
    const std::vector<FlatCel> flats{flatAt(300, 50), flatAt(300, 51), flatAt(301, 52)};
    const auto laid = CompositorProbe::layout(room, frontCamera(), figures, flats);
    ASSERT_EQ(laid.order.size(), 9u);
    std::string order;
    for (const Entry& e : laid.order) order += e.what + std::to_string(e.fig) + std::to_string(e.index) + " ";
    // The flat at 301 is deepest and goes first. At 300 the two sprites follow in file order, then
    // the flats in list order, then the polygons figure by figure.
    EXPECT_EQ(order, "f02 s00 s01 f00 f01 p00 p01 p10 p11 ");
    // One screen list per projected figure.
    EXPECT_EQ(laid.screens, 2u);

    Framebuffer fb;
    room.render(frontCamera(), figures, {}, flats, fb);
    EXPECT_EQ(fb.pixels[0], 8);    // the last polygon of the last figure
    // Pixel (3, 3) lies outside the triangles, whose corners are (0, 0), (4, 0) and (0, 4).
    EXPECT_EQ(fb.pixels[3 * 320 + 3], 51);  // the later flat over the earlier flat and both sprites
}

TEST(Compositor, WithoutACameraOnlySpritesAndFlatsAreDrawn) {
    const Compositor room = roomOf({{"WALL", 400}});
    const std::vector<DrawFigure> figures{figureAt("ONE", MeshBuilder().quad({0, 1, 2, 3}, 7).shared(),
                                                   {{0, 0, 100}, {8, 0, 100}, {8, 8, 100}, {0, 8, 100}})};
    const std::vector<FlatCel> flats{flatAt(200, 50, 2, 2)};
    const auto laid = CompositorProbe::layout(room, std::nullopt, figures, flats);
    // Without a camera the figure's quad is left out entirely.
    EXPECT_EQ(laid.order, (std::vector<Entry>{{'s', 0, 0, 400}, {'f', 0, 0, 200}}));
    EXPECT_EQ(laid.screens + laid.colorLists + laid.textureLists, 0u);

    Framebuffer fb;
    room.render(std::nullopt, figures, {}, flats, fb);
    EXPECT_EQ(fb.pixels[0], 1);
    EXPECT_EQ(fb.pixels[2 * 320 + 2], 50);
    // Pixel (7, 7) lies inside the figure's quad but outside the sprite and the flat, so it stays
    // 0.
    EXPECT_EQ(fb.pixels[7 * 320 + 7], 0);
    // The high-resolution list also holds just the sprite and the flat.
    EXPECT_EQ(room.hdCels("R", std::nullopt, figures, {}, flats).size(), 2u);
}

TEST(Compositor, OnlyPolygonsOfAVertexOfNoFiniteDepthAreSkipped) {
    for (const double bad : {inf, -inf, nan}) {
        // Vertex 3 is bad; polygon 1 uses it, polygons 0 and 2 do not; polygon 3 uses a vertex that
        // does not exist, polygon 4 a negative one.
        const auto mesh = MeshBuilder().triangle({0, 1, 2}, 7).triangle({0, 2, 3}, 8).triangle({2, 1, 0}, 9)
                              .triangle({0, 1, 4}, 10).triangle({-1, 1, 2}, 11).shared();
        DrawFigure figure = figureAt("ONE", mesh, {{0, 0, 100}, {8, 0, 110}, {8, 8, 120}, {0, 8, 100}});
        // The world y of a vertex is its depth under frontCamera.
        figure.world[3][1] = bad;  // the depth axis of frontCamera
        const Compositor room = roomOf({});
        const auto laid = CompositorProbe::layout(room, frontCamera(), std::span(&figure, 1), {});
        // Polygons 3 and 4, with indices out of range, are dropped as well. The two kept
        // triangles, over depths 100, 110 and 120, both come out at depth 110.
        EXPECT_EQ(laid.order, (std::vector<Entry>{{'p', 0, 0, 110}, {'p', 0, 2, 110}})) << bad;
    }
    // A flat whose depth is not finite is left out.
    const std::vector<FlatCel> flats{flatAt(nan, 50), flatAt(inf, 51), flatAt(-inf, 52), flatAt(7, 53)};
    // The kept flat keeps its list index 3.
    EXPECT_EQ(CompositorProbe::layout(roomOf({}), std::nullopt, {}, flats).order, (std::vector<Entry>{{'f', 0, 3, 7}}));
}

TEST(Compositor, SpriteFramesAreClampedAndCountFromTheEndWhenNegative) {
    const Compositor room = roomOf({{"FIRE", 10}}, 3);
    // Each case pairs a requested frame with the value shown, which is frame + 1. No entry means
    // frame 0, too high clamps to the last, -1 to -3 count back from the end, and anything lower
    // clamps to the first.
    const std::vector<std::pair<std::optional<std::int64_t>, std::uint8_t>> cases{
        {std::nullopt, 1}, {0, 1}, {1, 2}, {2, 3}, {7, 3}, {-1, 3}, {-2, 2}, {-3, 1}, {-5, 1}, {std::numeric_limits<std::int64_t>::min(), 1}};
    for (const auto& [number, shown] : cases) {
        Compositor::SpriteFrames frames;
        if (number) frames["FIRE"] = *number;
        // A frame for a name the room lacks is ignored.
        frames["OTHER"] = 2;
        Framebuffer fb;
        room.render(std::nullopt, {}, frames, {}, fb);
        EXPECT_EQ(fb.pixels[0], shown) << number.value_or(999);
        const auto cels = room.hdCels("HALL", std::nullopt, {}, frames, {});
        ASSERT_EQ(cels.size(), 1u);
        // The pack name is rooms/<room>/<sprite>.<frame index>.
        EXPECT_EQ(cels[0].asSprite()->pack, "rooms/HALL/FIRE." + std::to_string(shown - 1)) << number.value_or(999);
    }
}

TEST(Compositor, EveryRenderSetsTheRoomPaletteAndStartsFromACleanPicture) {
    RoomWriter writer;
    // 300 bytes make 100 colours; the other 468 bytes of the 768 come out zero.
    writer.palette.resize(300);  // a short palette entry: the missing colours are black
    writer.layer("SPOT", 10, {solidFrame(2, 2, 5, -3, -4)});
    const Compositor room{CAMFile(writer.write())};
    Framebuffer fb;
    fb.clear(77);
    // The picture and palette are filled beforehand so that render has to overwrite both.
    fb.palette.assign(768, 200);
    room.render(std::nullopt, {}, {}, {}, fb);
    EXPECT_EQ(fb.palette, room.palette());
    ASSERT_EQ(fb.palette.size(), 768u);
    const Bytes given(writer.palette.begin(), writer.palette.end());
    EXPECT_EQ(Bytes(fb.palette.begin(), fb.palette.begin() + 300), CAMImage::palette(given));
    EXPECT_EQ(Bytes(fb.palette.begin() + 300, fb.palette.end()), Bytes(468, 0));
    // The frame lands at minus its hot spot; everything else is index 0.
    EXPECT_EQ(std::count(fb.pixels.begin(), fb.pixels.end(), 0), 64000 - 4);
    // The hot spot is (-3, -4), so the 2 x 2 frame starts at column 3, row 4.
    EXPECT_EQ(fb.pixels[4 * 320 + 3], 5);
}

TEST(Compositor, HighResolutionCelsFollowTheDrawingOrder) {
    const Compositor room = roomOf({{"WALL", 500}, {"FIRE", 100}}, 3);
    // The mesh has one animation of two 2 x 2 frames, a textured quad on vertices 0 to 3, a flat
    // quad that uses vertex 4 and a triangle that uses vertex 5.
    const auto mesh = MeshBuilder()
                          .animated("flamesabcd", 2, 2, {{1, 1, 1, 1}, {2, 2, 2, 2}})
                          .textured({0, 1, 2, 3}, 0, {0, 0, 2, 0, 2, 2, 0, 2}, 150)
                          .quad({0, 1, 2, 4}, 150)
                          .triangle({0, 1, 5}, 121)
                          .shared();
    // Vertex 4 is behind the camera, vertex 5 beside it (depth 0).
    DrawFigure figure = figureAt("ONE", mesh, {{10, 10, 200}, {30, 10, 200}, {30, 30, 200}, {10, 30, 200}, {5, 5, 200}, {1, 1, 200}});
    figure.world[4] = {3, -50, 2};
    figure.world[5] = {3, 0, 2};
    // Selects frame 1 of the mesh animation, whose pixels are all 2.
    figure.anim = {{"FLAMESAB", 1}};
    const std::vector<FlatCel> flats{FlatCel{300, solidFrame(2, 2, 60, 1, 2), 50, 60}};
    // WALL's -1 picks its last frame, 2, solid 3. FIRE's 7 clamps to frame 2, solid 10 + 2 + 1 =
    // 13.
    const auto cels = room.hdCels("HALL", frontCamera(), std::span(&figure, 1), {{"FIRE", 7}, {"WALL", -1}}, flats);

    // In depth order: WALL at 500, the flat at 300, three triangles of the figure at 200, then
    // FIRE at 100.
    ASSERT_EQ(cels.size(), 6u);
    EXPECT_EQ(cels[0], HDCel::sprite(solidFrame(4, 4, 3), 0, 0, "rooms/HALL/WALL.2"));
    // The flat at (50, 60) with hot spot (1, 2) lands at (49, 58) and has no pack name.
    EXPECT_EQ(cels[1], HDCel::sprite(solidFrame(2, 2, 60, 1, 2), 49, 58, std::nullopt));
    // The textured quad: two triangles with the animation frame shown.
    const HDCel::Triangle* first = cels[2].asTriangle();
    const HDCel::Triangle* second = cels[3].asTriangle();
    ASSERT_TRUE(first && second);
    const auto near = [](const std::vector<HDCel::Point>& points, const std::vector<HDCel::Point>& expected) {
        if (points.size() != expected.size()) return false;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (std::abs(points[i][0] - expected[i][0]) > 1e-3f || std::abs(points[i][1] - expected[i][1]) > 1e-3f) return false;
        return true;
    };
    EXPECT_TRUE(near(first->points, {{10, 10}, {30, 10}, {30, 30}}));
    EXPECT_TRUE(near(second->points, {{10, 10}, {30, 30}, {10, 30}}));
    EXPECT_EQ(first->uv, (std::vector<HDCel::Point>{{0, 0}, {2, 0}, {2, 2}}));
    EXPECT_EQ(second->uv, (std::vector<HDCel::Point>{{0, 0}, {2, 2}, {0, 2}}));
    ASSERT_TRUE(first->texture);
    EXPECT_EQ(*first->texture, (HDTexture{2, 2, std::make_shared<const Bytes>(Bytes{2, 2, 2, 2})}));
    EXPECT_EQ(first->texture->pixels.get(), &mesh->frames.at(0)[1]);  // shared with the mesh, not copied
    EXPECT_EQ(first->color, 150);
    // The flat quad: only its triangle (0, 1, 2); (0, 2, 4) is behind the camera. The triangle of
    // the vertex at depth 0 is left out too.
    const HDCel::Triangle* flat = cels[4].asTriangle();
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->uv.empty());
    EXPECT_FALSE(flat->texture);
    EXPECT_EQ(flat->color, 128);
    EXPECT_EQ(cels[5], HDCel::sprite(solidFrame(4, 4, 13), 0, 0, "rooms/HALL/FIRE.2"));
}

}  // namespace
}  // namespace quarvane
