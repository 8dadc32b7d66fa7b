// Camera selection: the view volume's edges, the events and records of a switch, and, on the
// gallery level through real ticks, the automatic choice, trigger forcing, camera links and the
// figures hidden per camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/Options.h"
#include "render/MonitorScreen.h"
#include "script/ScriptFile.h"
#include "script/ScriptVM.h"
#include "world/PhysicsFixture.h"
#include "world/StatementScripts.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::PhysicsGame;
using testing::runLines;
using testing::WorldHarness;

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
    // A position beyond the integer range, or not a number, is judged like any other.
    cam.extra = {45, 0, 1000, 100, 0, 0};
    EXPECT_FALSE(World::accepts(cam, {9.3e18, 0, 0}).first);
    EXPECT_FALSE(World::accepts(cam, {-9.3e18, 1, 0}).first);
    EXPECT_FALSE(World::accepts(cam, {std::nan(""), 0, 0}).first);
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

TEST(CameraSelection, ARoomIsTheFirstThreeCharactersOfItsCamerasName) {
    PhysicsGame g({});
    // Script files are Latin-1: \xD6 is Ö, \xF6 ö.
    g.addScript("{ AB\xD6_LOAD\n\tWAIT 1\n}\n{ AB_LOAD\n\tWAIT 1\n}\n");
    World& w = g.world();
    w.setCamera("ABÖ1", "a room named with a letter of two bytes");
    EXPECT_EQ(w.loadedRoom, "ABÖ");
    ASSERT_FALSE(w.events.empty());
    EXPECT_EQ(w.events.front().block, "ABÖ_LOAD");
    EXPECT_EQ(runLines(g, "\tRETURN ISCURRENTCAMERA \"ab\xF6\"\n")->retval, ScriptValue::ofInt(1));
    EXPECT_EQ(runLines(g, "\tRETURN ISCURRENTCAMERA \"AB\"\n")->retval, ScriptValue::ofInt(0));
    // A shorter name is a room of its own.
    w.setCamera("AB", "short");
    EXPECT_EQ(w.loadedRoom, "AB");
    EXPECT_EQ(w.events.back().block, "AB_LOAD");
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

TEST(CameraSelection, AmbientWaitsWhileAScreenIsUp) {
    PhysicsGame g({});
    World& w = g.world();
    w.ambientPending = false;
    w.setMonitor(std::make_shared<MonitorScreen>("test", g.folder.game()));
    w.setCamera("C01", "monitor up");
    EXPECT_FALSE(w.ambientPending);
    w.setMonitor(nullptr);
    w.openOptions(1);
    ASSERT_TRUE(w.isOptionsOpen());
    w.setCamera("C01B", "options open");
    EXPECT_FALSE(w.ambientPending);
    w.options()->closed = true;  // a closed menu no longer counts
    w.setCamera("D02", "free");
    EXPECT_TRUE(w.ambientPending);
}

// The gallery with the undefined player (no gravity) standing at a point of the hall, and the
// trace each event block leaves in the player's locals.
struct Gallery : WorldHarness {
    Gallery() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::gallery) {
        hero = world().figure(std::optional<std::string>("PLAYER"));
        setRecord("PLAYER", 50, 50);
        hero->gravity = false;
        stand(0, 0);
    }
    void stand(double x, double y) const { world().setPos(*hero, {x, y, 0}, true); }
    std::int64_t local(std::size_t index, const std::string& object = "PLAYER") const {
        return vm().objectRecord(world().objectKey(object))[index].asInt();
    }
    // The event blocks started since the last call.
    std::vector<std::string> blocks() const {
        std::vector<std::string> names;
        for (const EventRecord& e : world().events) names.push_back(e.block);
        world().events.clear();
        return names;
    }
    bool warned(const std::string& text) const {
        const auto& all = world().warnings();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::shared_ptr<Figure> hero;
};

using Blocks = std::vector<std::string>;

TEST(CameraSelection, AFollowedFigureSentBeyondTheIntegerRangeIsJudgedLikeAnyOther) {
    Gallery g;
    World& w = g.world();
    g.tick();
    ASSERT_EQ(w.camera, std::optional<std::string>("C01"));
    runLines(g, "\tGO 36028797018963967 0 0\n", "PLAYER");
    g.tick(3);
    EXPECT_EQ(w.camera, std::optional<std::string>("C01"));
}

TEST(CameraSelection, FirstChoiceIsImmediateAndEqualScoresTakeTheEarlierCamera) {
    Gallery g;
    World& w = g.world();
    g.tick();
    // C01 and C01B both see the origin from 4000 units: the earlier one wins, at once.
    EXPECT_EQ(w.camera, std::optional<std::string>("C01"));
    ASSERT_EQ(w.cameraChanges.size(), 1u);
    EXPECT_EQ(w.cameraChanges[0], (CameraChange{g.vm().tick, std::nullopt, "C01", "None rejects PLAYER; C01 nearest accepting (d=4000)"}));
    EXPECT_TRUE(w.selected);
    EXPECT_EQ(g.blocks(), (Blocks{"C01_LOAD", "C01_LOAD"}));  // the room, then the camera
    EXPECT_EQ(g.local(1), 2);
    g.tick(3);
    EXPECT_EQ(w.cameraChanges.size(), 1u);
    EXPECT_TRUE(g.blocks().empty());
}

TEST(CameraSelection, LaterSwitchesNeedTheSameWinnerOnTwoTicks) {
    Gallery g;
    World& w = g.world();
    g.tick();
    g.blocks();
    // Out of C01's reach for one tick, then back: no switch.
    g.stand(2500, 0);
    g.tick();
    EXPECT_EQ(w.candidate, std::optional<std::string>("C01B"));
    EXPECT_EQ(w.camera, std::optional<std::string>("C01"));
    g.stand(0, 0);
    g.tick();
    EXPECT_EQ(w.candidate, std::nullopt);
    EXPECT_EQ(w.cameraChanges.size(), 1u);
    // Out of reach for two ticks: the switch, within the room (camera blocks only).
    g.stand(2500, 0);
    g.tick();
    EXPECT_EQ(w.camera, std::optional<std::string>("C01"));
    g.tick();
    EXPECT_EQ(w.camera, std::optional<std::string>("C01B"));
    ASSERT_EQ(w.cameraChanges.size(), 2u);
    EXPECT_EQ(w.cameraChanges[1].from, std::optional<std::string>("C01"));
    EXPECT_EQ(w.cameraChanges[1].reason, "C01 rejects PLAYER; C01B nearest accepting (d=1500)");
    EXPECT_EQ(g.blocks(), (Blocks{"C01B_LOAD", "C01_UNLOAD"}));
    EXPECT_EQ(g.local(3), 1);
    EXPECT_EQ(g.local(2), 1);
}

TEST(CameraSelection, ATriggerForcesItsCameraForTheFollowedFigureOnly) {
    Gallery g;
    World& w = g.world();
    g.tick();
    g.blocks();
    // Another figure in the trigger runs its own block and forces nothing.
    const auto guard = g.figure(MiniGame::galleryGuard);
    guard->pos = Vec3d{0, -2500, 0};
    g.tick();
    EXPECT_EQ(g.local(8, MiniGame::galleryGuard), 1);
    EXPECT_EQ(w.camera, std::optional<std::string>("C01"));
    EXPECT_EQ(g.blocks(), (Blocks{"TRIG_GUARD"}));

    // The player: its block, then the camera forced at the tick's end, into the other room.
    g.stand(0, -2500);
    g.tick();
    EXPECT_EQ(g.local(8), 1);
    EXPECT_EQ(w.camera, std::optional<std::string>("D02"));
    ASSERT_EQ(w.cameraChanges.size(), 2u);
    EXPECT_EQ(w.cameraChanges[1], (CameraChange{g.vm().tick, "C01", "D02", "trigger forces D02"}));
    EXPECT_EQ(g.blocks(), (Blocks{"TRIG", "D02_LOAD", "C01_UNLOAD", "D02_LOAD", "C01_UNLOAD"}));
    EXPECT_EQ(w.forcedCamera, std::nullopt);
}

TEST(CameraSelection, ForcingTheCurrentCameraChangesNothing) {
    Gallery g;
    World& w = g.world();
    g.tick();
    w.selected = false;
    g.blocks();
    // LOOK (no block, every tick) forces C01, which is current.
    g.stand(-3250, 0);
    g.tick(2);
    EXPECT_FALSE(w.selected);
    EXPECT_EQ(w.cameraChanges.size(), 1u);
    EXPECT_TRUE(g.blocks().empty());
    EXPECT_EQ(w.forcedCamera, std::nullopt);
}

TEST(CameraSelection, AnEventBlockSwitchingAgainFollowsTheSwitch) {
    Gallery g;
    World& w = g.world();
    g.vm().blocks.erase("D02_LOAD");
    g.addScript("{ D02_LOAD\n\tCURFIG.~6 = CURFIG.~6 + 1\n\tCAMERA C01B\n}\n");
    g.tick();
    g.blocks();
    g.stand(0, -2500);
    g.tick();
    // The switch to D02 completes first; the block's own request follows it at once.
    EXPECT_EQ(w.camera, std::optional<std::string>("C01B"));
    EXPECT_EQ(w.loadedCam, std::optional<std::string>("C01B"));
    EXPECT_EQ(w.loadedRoom, std::optional<std::string>("C01"));
    EXPECT_EQ(g.blocks(), (Blocks{"TRIG", "D02_LOAD", "C01_UNLOAD", "D02_LOAD", "C01_UNLOAD", "C01_LOAD",
                                  "D02_UNLOAD", "C01B_LOAD", "D02_UNLOAD"}));
    ASSERT_EQ(w.cameraChanges.size(), 3u);
    EXPECT_EQ(w.cameraChanges[1].to, "D02");
    EXPECT_EQ(w.cameraChanges[2], (CameraChange{g.vm().tick, "D02", "C01B", "script CAMERA (locked)"}));
    EXPECT_FALSE(w.scriptAuto);
    EXPECT_EQ(w.pendingCamera, std::nullopt);

    // Blocks that keep switching back and forth take one switch a tick, never a loop.
    g.vm().blocks.erase("C01B_LOAD");
    g.addScript("{ C01B_LOAD\n\tCAMERA D02\n}\n");
    w.setCamera("D02", "script");
    w.setCamera("C01B", "script");
    EXPECT_EQ(w.camera, std::optional<std::string>("D02"));
    EXPECT_EQ(w.pendingCamera->first, "C01B");
    const std::size_t before = w.cameraChanges.size();
    g.tick();
    EXPECT_EQ(w.cameraChanges.size(), before + 1);
    EXPECT_EQ(w.camera, std::optional<std::string>("C01B"));
    g.tick();
    EXPECT_EQ(w.cameraChanges.size(), before + 2);
    EXPECT_EQ(w.camera, std::optional<std::string>("D02"));
}

TEST(CameraSelection, LinkedProcessesRunOnlyOnTheirCameras) {
    Gallery g;
    World& w = g.world();
    g.tick();
    const auto p = runLines(g, "LINKMETOCAMERAS c01b NOWHERE 7\nWAIT 1000\n");
    EXPECT_EQ(p->cameras, (std::vector<std::string>{"C01B"}));
    EXPECT_TRUE(g.warned("LINKMETOCAMERAS NOWHERE: unknown camera (error 0x1e)"));
    EXPECT_TRUE(g.warned("LINKMETOCAMERAS 7: unknown camera (error 0x1e)"));
    EXPECT_FALSE(p->suspended);  // from the next switch on
    w.setCamera("D02", "away");
    EXPECT_TRUE(p->suspended);
    w.setCamera("C01B", "back");
    EXPECT_FALSE(p->suspended);

    // Ten names at most: duplicates count, and the eleventh warns.
    const auto full = runLines(g, "LINKMETOCAMERAS C01 C01 C01 C01 C01 C01 C01 C01 C01 C01 D02\n"
                                  "LINKMETOCAMERAS D02\nWAIT 1000\n");
    EXPECT_EQ(full->cameras, std::vector<std::string>(10, "C01"));
    EXPECT_TRUE(g.warned("LINKMETOCAMERAS D02: " + full->block->name + " already has 10 cameras (error 0xe1)"));
}

TEST(CameraSelection, FiguresAreHiddenInTheCamerasTheirListLeavesOut) {
    Gallery g;
    World& w = g.world();
    const auto watcher = g.figure(MiniGame::galleryWatcher);
    const auto ai = g.run("WATCH_AI", MiniGame::galleryWatcher);  // its AI, linked to C01B
    watcher->aiProc = ai;
    EXPECT_EQ(ai->cameras, (std::vector<std::string>{"C01B"}));
    // The first tick has no chosen camera yet: the list is not consulted.
    g.tick();
    EXPECT_FALSE(watcher->hidden);
    // C01 was chosen at the end of that tick: the watcher hides, its AI suspended.
    g.tick();
    EXPECT_TRUE(watcher->hidden);
    EXPECT_TRUE(ai->suspended);
    EXPECT_TRUE(watcher->stopped);
    // Seen again from C01B.
    g.stand(2500, 0);
    g.tick(3);
    EXPECT_EQ(w.camera, std::optional<std::string>("C01B"));
    EXPECT_FALSE(watcher->hidden);
    EXPECT_FALSE(ai->suspended);

    // The player is never hidden by its list; an exploded figure always is.
    g.hero->viewCams = std::vector<std::string>{"D02"};
    const auto guard = g.figure(MiniGame::galleryGuard);
    guard->exploded = true;
    g.tick();
    EXPECT_FALSE(g.hero->hidden);
    EXPECT_TRUE(guard->hidden);
}

TEST(CameraSelection, VisibilityRules) {
    Gallery g;
    World& w = g.world();
    const auto watcher = g.figure(MiniGame::galleryWatcher);
    // No explicit camera: a figure with a list keeps its visibility either way.
    w.camera.reset();
    w.updateHidden(*watcher, std::optional<std::string>("C01"));
    EXPECT_FALSE(watcher->hidden);
    watcher->hidden = true;
    w.updateHidden(*watcher, std::optional<std::string>("C01B"));
    EXPECT_TRUE(watcher->hidden);
    // The followed figure is shown again whatever its list says, unless it exploded.
    w.camera = "C01";
    w.follow = MiniGame::galleryWatcher;
    w.updateHidden(*watcher, w.camera);
    EXPECT_FALSE(watcher->hidden);
    // The player is not hidden by its list either while the camera follows another figure.
    g.hero->viewCams = std::vector<std::string>{"D02"};
    w.updateHidden(*g.hero, w.camera);
    EXPECT_FALSE(g.hero->hidden);
    // A held figure shown again keeps its AI suspended.
    w.follow = "PLAYER";
    watcher->hidden = true;
    watcher->hold = 1;
    const auto p = runLines(g, "WAIT 1000\n");
    p->suspended = true;
    watcher->aiProc = p;
    w.updateHidden(*watcher, std::optional<std::string>("C01B"));
    EXPECT_FALSE(watcher->hidden);
    EXPECT_TRUE(p->suspended);
    watcher->hold = 0;
    w.updateHidden(*watcher, std::optional<std::string>("C01"));
    w.updateHidden(*watcher, std::optional<std::string>("C01B"));
    EXPECT_FALSE(p->suspended);
}

}  // namespace
}  // namespace quarvane
