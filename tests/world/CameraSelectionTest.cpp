// Camera selection: the view volume's edges, and the events and records of a switch.
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "world/PhysicsFixture.h"

namespace quarvane {
namespace {

using testing::PhysicsGame;

TEST(CameraSelection, ViewVolumeEdges) {
    Camera cam;
    cam.pos = {0, 0, 0};
    cam.rows[1] = {1, 0, 0};
    cam.extra = {45, 0, 1000, 100, 0, 0};
    EXPECT_EQ(World::accepts(cam, {1000, 0, 0}), std::make_pair(true, 1000.0));
    EXPECT_EQ(World::accepts(cam, {100, 0, 0}), std::make_pair(true, 100.0));
    EXPECT_EQ(World::accepts(cam, {1001, 0, 0}), std::make_pair(false, 1001.0));
    EXPECT_EQ(World::accepts(cam, {99, 0, 0}), std::make_pair(false, 99.0));
    EXPECT_FALSE(World::accepts(cam, {-500, 0, 0}).first);  // behind
    // A bearing exactly at extra[0] - extra[5] is outside.
    cam.extra = {45, 0, 1000, 100, 0, 45};
    EXPECT_FALSE(World::accepts(cam, {500, 0, 0}).first);
    // Fewer than six values never accept.
    cam.extra = {45, 0, 1000, 100, 0};
    EXPECT_FALSE(World::accepts(cam, {500, 0, 0}).first);
}

TEST(CameraSelection, SwitchEventsInRoomAndCameraOrder) {
    PhysicsGame g({});
    g.addScript(
        "{ C01_LOAD\n\tWAIT 1\n}\n{ C01_UNLOAD\n\tWAIT 1\n}\n{ C01B_LOAD\n\tWAIT 1\n}\n{ C01B_UNLOAD\n\tWAIT 1\n}\n"
        "{ D02_LOAD\n\tWAIT 1\n}\n");
    World& w = g.world();
    const auto blocks = [&] {
        std::vector<std::string> names;
        for (const EventRecord& e : w.events) names.push_back(e.block);
        w.events.clear();
        return names;
    };
    w.setCamera("C01", "first");
    EXPECT_EQ(blocks(), (std::vector<std::string>{"C01_LOAD", "C01_LOAD"}));
    w.setCamera("C01B", "same room");
    EXPECT_EQ(blocks(), (std::vector<std::string>{"C01B_LOAD", "C01_UNLOAD"}));
    w.setCamera("D02", "new room");
    EXPECT_EQ(blocks(), (std::vector<std::string>{"D02_LOAD", "C01_UNLOAD", "D02_LOAD", "C01B_UNLOAD"}));
    ASSERT_EQ(w.cameraChanges.size(), 3u);
    EXPECT_EQ(w.cameraChanges[0].from, std::nullopt);
    EXPECT_EQ(w.cameraChanges[2].from, std::optional<std::string>("C01B"));
    // The current camera again records nothing and runs nothing.
    w.setCamera("D02", "again");
    EXPECT_TRUE(blocks().empty());
    EXPECT_EQ(w.cameraChanges.size(), 3u);
}

TEST(CameraSelection, ListenerIsTheCurrentCamera) {
    PhysicsGame g({});
    World& w = g.world();
    w.data.cameras.clear();
    w.data.cameraOrder.clear();
    w.camera.reset();
    w.defaultCamera.reset();
    EXPECT_EQ(w.listenerPos(), std::nullopt);
    Camera a, b;
    a.pos = {1, 2, 3};
    b.pos = {-40, 50, 60};
    w.data.cameras["A"] = a;
    w.data.cameras["B"] = b;
    w.data.cameraOrder = {"A", "B"};
    EXPECT_EQ(w.listenerPos(), std::optional<Vec3d>(Vec3d{1, 2, 3}));
    w.camera = "B";
    EXPECT_EQ(w.listenerPos(), std::optional<Vec3d>(Vec3d{-40, 50, 60}));
    // A current camera the level does not have is heard from nowhere.
    w.camera = "GONE";
    EXPECT_EQ(w.listenerPos(), std::nullopt);
}

}  // namespace
}  // namespace quarvane
