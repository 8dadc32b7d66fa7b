// Whole room pictures: layers, a flat object and textured figures composed back to front, checked
// against a golden picture (tests/render/golden, 8-bit indexed PNG; see tests/support/GoldenPicture.h).
#include <gtest/gtest.h>

#include "TestPaths.h"

#include <cstdlib>

#include "render/Compositor.h"
#include "support/CAMWriter.h"
#include "support/Command.h"
#include "support/GoldenPicture.h"
#include "support/MeshBuilder.h"
#include "support/RoomWriter.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using namespace testing;

const std::filesystem::path goldens = std::filesystem::path(QUARVANE_SOURCE_DIR) / "tests" / "render" / "golden";

// The room: a checkered back wall with no depth (99999), a pillar at depth 500 and a railing with
// gaps at depth 100.
Bytes roomFile() {
    RoomWriter room;
    room.layer("back", 0, {painted(320, 200, 0, 0, [](int x, int y) { return (x / 20 + y / 20) % 2 ? 20 : 28 + y / 25; })});
    room.layer("PILLAR", 500, {painted(40, 170, -180, -10, [](int x, int) { return 80 + x / 4; })});
    room.layer("RAIL", 100, {painted(320, 12, 0, -150, [](int x, int y) { return y < 3 || (x % 40 < 4) ? 210 : -1; })});
    return room.write();
}

// A figure-like box: a textured front (an 8 x 8 checker of two colours with a transparent hole), a
// flat roof triangle and an animated side panel, standing at a depth around `depth`.
DrawFigure box(std::string name, double left, double top, double depth, std::uint8_t a, std::uint8_t b) {
    Bytes checker(64);
    for (int i = 0; i < 64; ++i) checker[static_cast<std::size_t>(i)] = ((i % 8) / 2 + (i / 8) / 2) % 2 ? a : b;
    checker[27] = checker[28] = checker[35] = checker[36] = 255;
    const auto mesh = MeshBuilder()
                          .texture("front", 8, 8, checker)
                          .animated("panelwide1", 2, 2, {{150, 151, 152, 153}, {170, 171, 172, 173}})
                          .textured({0, 1, 2, 3}, 0, {0, 0, 8, 0, 8, 8, 0, 8})
                          .triangle({0, 4, 1}, 230)
                          .textured({1, 5, 6, 2}, 1, {0, 0, 2, 0, 2, 2, 0, 2})
                          .shared();
    const double w = 50, h = 70;
    DrawFigure figure{std::move(name), mesh, {}, {{"PANELWID", 1}}};
    for (const auto& [x, y, d] : std::vector<std::array<double, 3>>{{left, top, depth},
                                                                    {left + w, top, depth},
                                                                    {left + w, top + h, depth},
                                                                    {left, top + h, depth},
                                                                    {left + w / 2, top - 25, depth + 5},
                                                                    {left + w + 20, top - 10, depth + 30},
                                                                    {left + w + 20, top + h - 10, depth + 30}})
        figure.world.push_back(worldAt(x, y, d));
    return figure;
}

TEST(RoomPicture, LayersFlatsAndFiguresComposeBackToFront) {
    const Compositor room{CAMFile(roomFile())};
    // One box between the pillar and the flat, one between the flat and the railing.
    const std::vector<DrawFigure> figures{box("FAR", 150, 60, 400, 100, 110), box("NEAR", 60, 100, 200, 170, 180)};
    const std::vector<FlatCel> flats{
        FlatCel{300, painted(31, 31, 15, 15, [](int x, int y) { return std::abs(x - 15) + std::abs(y - 15) <= 15 ? 40 : -1; }), 128, 120}};
    Framebuffer picture;
    room.render(frontCamera(), figures, {}, flats, picture);
    EXPECT_EQ(goldenMismatch(picture, goldens / "room.png"), "");

    // The high-resolution cels come in the same order: back wall, pillar, far box, flat, near box, railing.
    const auto cels = room.hdCels("ROOM", frontCamera(), figures, {}, flats);
    ASSERT_EQ(cels.size(), 2u + 5 + 1 + 5 + 1);
    EXPECT_EQ(cels[0].asSprite()->pack, "rooms/ROOM/BACK.0");
    EXPECT_EQ(cels[1].asSprite()->pack, "rooms/ROOM/PILLAR.0");
    EXPECT_EQ(cels[7].asSprite()->pack, std::nullopt);
    EXPECT_EQ(cels[13].asSprite()->pack, "rooms/ROOM/RAIL.0");
}

TEST(RoomPicture, GoldenPicturesAreIndexedPngsOtherToolsRead) {
    Framebuffer picture;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 320) % 256);
    for (std::size_t i = 0; i < 768; ++i) picture.palette[i] = static_cast<std::uint8_t>(i * 5 % 256);
    const Bytes png = indexedPng(picture);
    std::string error;
    EXPECT_EQ(readIndexedPng(png, error), picture) << error;

    TempGameFolder dir;
    const auto file = dir.write("picture.png", png);
    const auto rgb = commandOutput("ffmpeg -nostdin -v error -i " + shellQuoted(file) + " -f rawvideo -pix_fmt rgb24 -");
    if (!rgb) GTEST_SKIP() << "ffmpeg could not be run: cross-check of the PNG skipped";
    ASSERT_EQ(rgb->size(), 64000u * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            ASSERT_EQ(static_cast<std::uint8_t>((*rgb)[3 * i + c]), picture.palette[3 * std::size_t{picture.pixels[i]} + c]) << i;
    }
}

TEST(RoomPicture, AMismatchWritesTheActualPictureBesideTheGolden) {
    if (const char* update = std::getenv("QUARVANE_UPDATE_GOLDENS"); update && *update && std::string(update) != "0")
        GTEST_SKIP() << "goldens are being rewritten";
    TempGameFolder dir;
    const auto golden = dir.path() / "pic.png";
    Framebuffer picture;
    EXPECT_NE(goldenMismatch(picture, golden).find("no golden picture"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "pic.actual.png"));

    writeFile(golden, indexedPng(picture));
    EXPECT_EQ(goldenMismatch(picture, golden), "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pic.actual.png"));  // a match clears an old one

    picture.pixels[5 * 320 + 3] = 9;
    const std::string problem = goldenMismatch(picture, golden);
    EXPECT_NE(problem.find("1 pixels differ, the first at (3, 5): 9 where the golden has 0"), std::string::npos) << problem;
    std::string error;
    EXPECT_EQ(readIndexedPng(readFile(dir.path() / "pic.actual.png"), error), picture);

    writeFile(golden, Bytes{1, 2, 3});
    EXPECT_NE(goldenMismatch(picture, golden).find("not a PNG file"), std::string::npos);
}

}  // namespace
}  // namespace quarvane
