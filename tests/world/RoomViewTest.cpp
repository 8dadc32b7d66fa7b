// The room view: what a camera's picture gathers (figures, items, sprite frames) and the picture
// itself, on MiniGame's STUDIO.
#include <gtest/gtest.h>

#include "TestPaths.h"

#include <algorithm>
#include <cmath>

#include "script/ScriptVM.h"
#include "support/GoldenPicture.h"
#include "support/StudioScene.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {
namespace {

using namespace testing;

const std::filesystem::path goldens = std::filesystem::path(QUARVANE_SOURCE_DIR) / "tests" / "render" / "golden";

struct Studio {
    Studio() : h(MiniGame::standard(), WorldHarness::Start::built, MiniGame::studio) { stageStudio(h); }
    World& world() { return h.world(); }
    std::vector<std::string> drawn() {
        std::vector<std::string> names;
        const auto input = world().drawInput(MiniGame::studio);
        for (const DrawFigure& f : input->figures) names.push_back(f.name);
        return names;
    }
    bool shows(const std::string& name) {
        const std::vector<std::string> names = drawn();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    WorldHarness h;
};

bool isBlack(const Framebuffer& picture) {
    return std::all_of(picture.pixels.begin(), picture.pixels.end(), [](std::uint8_t p) { return p == 0; }) &&
           picture.palette == Bytes(768, 0);
}

Framebuffer dirty() {
    Framebuffer picture;
    picture.clear(77);
    std::fill(picture.palette.begin(), picture.palette.end(), std::uint8_t{9});
    return picture;
}

TEST(RoomView, NoCameraOrNoRoomGivesABlackPicture) {
    Studio s;
    for (const std::optional<std::string>& camera : {std::optional<std::string>(), std::optional<std::string>("NOWHERE"),
                                                     std::optional<std::string>(MiniGame::crypt)}) {
        Framebuffer picture = dirty();
        s.world().renderRoom(camera, picture);
        EXPECT_TRUE(isBlack(picture)) << camera.value_or("(none)");
    }
    // CRYPT has a room picture but no level defines its camera: a black picture, not none.
    EXPECT_FALSE(s.world().drawInput(MiniGame::crypt));
    ASSERT_TRUE(s.world().viewportFrame("crypt"));
    EXPECT_TRUE(isBlack(*s.world().viewportFrame("crypt")));
    EXPECT_EQ(s.world().viewportFrame("NOWHERE"), std::nullopt);
    // A camera of another level is found through the level index.
    const auto hall = s.world().drawInput(MiniGame::room);
    ASSERT_TRUE(hall);
    EXPECT_EQ(hall->camera.name, MiniGame::room);
}

TEST(RoomView, TheStudioGathersFiguresThenItemsWithTheirTextureFrames) {
    Studio s;
    const auto input = s.world().drawInput(MiniGame::studio);
    ASSERT_TRUE(input);
    EXPECT_EQ(s.drawn(), (std::vector<std::string>{MiniGame::dancer, MiniGame::holder, MiniGame::poser, MiniGame::guest, MiniGame::banner}));
    EXPECT_EQ(input->figures[0].anim, (std::map<std::string, std::int64_t>{{MiniGame::glowTexture, 1}}));
    EXPECT_EQ(input->figures[0].mesh->polys.size(), 6u);
    EXPECT_EQ(input->figures[0].world, *s.world().posed(*s.h.figure(MiniGame::dancer)));
    // Lower case is the caller's to fix: the name is matched as given.
    EXPECT_FALSE(s.world().drawInput("studio"));
    // viewportFrame and render upper-case it.
    Framebuffer picture;
    s.world().renderRoom(std::string("studio"), picture);
    EXPECT_EQ(s.world().viewportFrame("Studio"), picture);
}

TEST(RoomView, AHeldPoseIsDrawnBeforeTheRunningMotion) {
    Studio s;
    const auto poser = s.h.figure(MiniGame::poser);
    const auto held = s.world().drawInput(MiniGame::studio)->figures[2].world;
    EXPECT_EQ(held, *s.world().posed(*poser));
    poser->heldPose.reset();
    const auto running = s.world().drawInput(MiniGame::studio)->figures[2].world;
    EXPECT_NE(held, running);
}

TEST(RoomView, FiguresLeftOut) {
    Studio s;
    World& w = s.world();
    const auto guest = s.h.figure(MiniGame::guest);

    // Seen only from the cameras it names; no list is seen from every camera.
    guest->viewCams = std::vector<std::string>{"ELSEWHERE"};
    EXPECT_FALSE(s.shows(MiniGame::guest));
    guest->viewCams.reset();
    EXPECT_TRUE(s.shows(MiniGame::guest));

    // An exploded figure is not drawn (its fragments are).
    guest->exploded = true;
    EXPECT_FALSE(s.shows(MiniGame::guest));
    guest->exploded = false;

    // A point at depth exactly 200 leaves the whole figure out; a hair farther, it is drawn.
    const Camera camera = w.drawInput(MiniGame::studio)->camera;
    guest->heading = 0;  // an exact turn, so moving the figure moves its points exactly
    const auto nearest = [&] {
        const auto points = *w.posed(*guest);
        double least = INFINITY;
        for (const Point3& p : points)
            least = std::min(least, (p[0] - camera.pos[0]) * camera.rows[1][0] + (p[1] - camera.pos[1]) * camera.rows[1][1] +
                                        (p[2] - camera.pos[2]) * camera.rows[1][2]);
        return least;
    };
    for (int i = 0; i < 4 && nearest() != 200.0; ++i) (*guest->pos)[1] += 200.0 - nearest();
    ASSERT_EQ(nearest(), 200.0);
    EXPECT_FALSE(s.shows(MiniGame::guest));
    (*guest->pos)[1] += 0.001;
    EXPECT_TRUE(s.shows(MiniGame::guest));
}

TEST(RoomView, SpriteFramesComeFromTheScriptGlobals) {
    // RAIL has three frames of indices 130, 150 and 170; its top row is row 178.
    struct Case {
        std::optional<ScriptValue> value;
        std::optional<std::int64_t> mapped;
        std::uint8_t shown;
    };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, 130},
        {ScriptValue::ofInt(1), 1, 150},
        {ScriptValue::ofInt(-1), -1, 170},
        {ScriptValue::ofInt(9), 9, 170},
        {ScriptValue::ofInt(-5), -5, 130},
        {ScriptValue::ofStr("2"), std::nullopt, 130},
    };
    for (const Case& c : cases) {
        Studio s;
        if (c.value) s.h.setGlobal("_RAIL_FRAME", *c.value);
        const auto input = s.world().drawInput(MiniGame::studio);
        const auto found = input->frames.find("RAIL");
        EXPECT_EQ(found == input->frames.end() ? std::nullopt : std::optional<std::int64_t>(found->second), c.mapped);
        Framebuffer picture;
        s.world().renderRoom(std::string(MiniGame::studio), picture);
        EXPECT_EQ(picture.pixels[178 * 320 + 1], c.shown) << (c.value ? pyRepr(*c.value) : "(none)");
    }
}

TEST(RoomView, StudioGoldenPicture) {
    Studio s;
    Framebuffer picture;
    s.world().renderRoom(std::string(MiniGame::studio), picture);
    EXPECT_EQ(goldenMismatch(picture, goldens / "studio_room.png"), "");
}

}  // namespace
}  // namespace quarvane
