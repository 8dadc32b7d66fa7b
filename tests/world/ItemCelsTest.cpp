// The items drawn for a camera: which are left out, and where the drawn ones' vertices are.
#include <gtest/gtest.h>

#include "world/Figure.h"
#include "world/Item.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldGame;

// KEY's mesh: (0, 0, 0), (10, 0, 0), (0, 5, -4).
const std::vector<Vec3d> keyVerts{{0, 0, 0}, {10, 0, 0}, {0, 5, -4}};

struct CelsGame : WorldGame {
    CelsGame() {
        world->items = {};
        player = world->figure(std::optional<std::string>("player"));
        player->pos = Vec3d{0, 500, 0};
        player->heading = 30;
        camera.pos = {0, -1000, 0};
        camera.rows = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};  // looking along +y
    }
    std::shared_ptr<Item> add(const std::string& name, const std::string& type, std::optional<Vec3d> pos,
                              std::optional<std::string> owner = std::nullopt, std::optional<std::string> slot = std::nullopt) {
        auto item = std::make_shared<Item>(name, type, std::move(owner));
        item->slot = std::move(slot);
        item->pos = pos;
        if (pos) item->matrix = Mat3::identity;
        return world->addItem(item);
    }
    std::vector<std::string> drawn(const std::string& cameraName = MiniGame::room) const {
        std::vector<std::string> names;
        for (const DrawFigure& cel : world->itemCels(cameraName, camera)) names.push_back(cel.name);
        return names;
    }

    std::shared_ptr<Figure> player;
    Camera camera;
};

TEST(ItemCels, LyingItemsArePlacedByTheirMatrix) {
    CelsGame g;
    const auto key = g.add("KEY", "KEY", Vec3d{100, 0, 50});
    key->matrix = Mat3{{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}}}};
    key->anim["GLOW"] = TextureAnim{3, 1, 4, 0, 2};
    const auto cels = g.world->itemCels(MiniGame::room, g.camera);
    ASSERT_EQ(cels.size(), 1u);
    EXPECT_EQ(cels[0].name, "KEY");
    EXPECT_EQ(cels[0].mesh, g.world->itemMesh("KEY"));  // the world's mesh, shared
    EXPECT_EQ(cels[0].world, (std::vector<Point3>{{100, 0, 50}, {100, 10, 50}, {95, 0, 42}}));
    EXPECT_EQ(cels[0].anim, (std::map<std::string, std::int64_t>{{"GLOW", 3}}));
}

TEST(ItemCels, HeldItemsAreDrawnAtTheirGripInTheHandsOnly) {
    CelsGame g;
    World& w = *g.world;
    const auto key = g.add("KEY", "KEY", std::nullopt, "PLAYER", "RTHAND");
    const auto pose = w.itemWorldPose(*key);
    ASSERT_TRUE(pose);
    auto cels = w.itemCels(MiniGame::room, g.camera);
    ASSERT_EQ(cels.size(), 1u);
    ASSERT_EQ(cels[0].world.size(), keyVerts.size());
    for (std::size_t v = 0; v < keyVerts.size(); ++v) {
        const Vec3d turned = pose->matrix.apply(keyVerts[v]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(cels[0].world[v][k], pose->pos[k] + turned[k], 1e-9) << v << k;
    }

    // Seen from other cameras only: not drawn for this one.
    g.player->viewCams = std::vector<std::string>{"OTHER"};
    EXPECT_TRUE(g.drawn().empty());
    EXPECT_EQ(g.drawn("OTHER"), std::vector<std::string>{"KEY"});
    g.player->viewCams = std::vector<std::string>{"OTHER", MiniGame::room};
    EXPECT_EQ(g.drawn(), std::vector<std::string>{"KEY"});

    // The inventory and other limbs are never drawn; nor is a hand without a pose, or a holder
    // that is no placed figure.
    for (const char* slot : {"INVENTORY", "LEG"}) {
        key->slot = slot;
        EXPECT_TRUE(g.drawn().empty()) << slot;
    }
    key->slot = "RTHAND";
    g.player->frames = nullptr;
    EXPECT_TRUE(g.drawn().empty());
    g.player->setMotion("STAND", true, false, false, false);
    EXPECT_EQ(g.drawn(), std::vector<std::string>{"KEY"});
    g.player->pos.reset();
    EXPECT_TRUE(g.drawn().empty());
    key->owner = "NOBODY";
    EXPECT_TRUE(g.drawn().empty());
}

TEST(ItemCels, ItemsLeftOut) {
    CelsGame g;
    g.add("SHOWN", "KEY", Vec3d{0, 0, 0});
    g.add("HIDDEN", "KEY", Vec3d{0, 0, 0})->hidden = true;
    g.add("NOMESH", "CHEESE", Vec3d{0, 0, 0});
    g.add("NOMATRIX", "KEY", Vec3d{0, 0, 0})->matrix.reset();
    g.add("NOWHERE", "KEY", std::nullopt);
    // The camera is at y = -1000 looking along +y: at y = -800 two vertices lie at depth 200.
    g.add("NEAR", "KEY", Vec3d{0, -800, 0});
    g.add("JUSTFAR", "KEY", Vec3d{0, -799.5, 0});
    EXPECT_EQ(g.drawn(), (std::vector<std::string>{"SHOWN", "JUSTFAR"}));
}

}  // namespace
}  // namespace quarvane
