// The world tick: its pause model, the ending of scene processes, the per-figure step (clock,
// carrying, recoil lock, idle motions) and the reads of a figure's record.
#include <gtest/gtest.h>

#include "render/FlicPlayer.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "support/FlcWriter.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldHarness;

// The ARENA with a walking guard G (50 hit points). GUARD's frames last 2 ticks: at difficulty 0 a
// frame is 1152 units, so the first step comes on the third tick.
struct Tick {
    WorldHarness h{MiniGame::standard(), WorldHarness::Start::built, MiniGame::arena};
    World& w = h.world();
    std::shared_ptr<Figure> g;

    Tick() {
        g = h.place(MiniGame::guardType, "G", {0, 0, 0}, 0);
        h.setRecord("G", 50, 50);
        g->setMotion("WALK", true, false, false, false);
    }
    std::shared_ptr<FlicPlayer> film() {
        testing::FlcWriter flc(2, 1);
        flc.frame({testing::FlcWriter::copyOf(Bytes{1, 1})});
        return std::make_shared<FlicPlayer>("INTRO", flc.bytes());
    }
    std::shared_ptr<ScriptProcess> sceneProcess() {
        h.addScript("{ SCENE\n\tWAIT 1000\n}\n");
        auto p = h.run("SCENE");
        p->scene = true;
        return p;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) w.step();
    }
};

TEST(WorldTick, OptionsMenuHoldsEverythingButFramesAndPointers) {
    Tick t;
    t.w.openOptions(1);
    ASSERT_TRUE(t.w.options());
    t.w.show.flic = t.film();
    t.w.presentation.cpTicks = 5;
    const std::int64_t frames = t.w.frames;
    t.steps(10);
    EXPECT_EQ(t.w.frames, frames + 10);
    EXPECT_EQ(t.g->phase, 0);
    EXPECT_EQ(t.g->idx, 0);
    EXPECT_EQ(t.w.show.clock, 0);
    EXPECT_FALSE(t.w.presentation.cpAge);

    // Resumed: the next tick runs in full while the menu object still exists.
    t.w.options()->resumed = true;
    t.w.step();
    EXPECT_EQ(t.g->phase, 512);
    EXPECT_EQ(t.w.show.clock, 2);
    EXPECT_EQ(t.w.presentation.cpAge, 0);
    EXPECT_TRUE(t.w.options());
}

TEST(WorldTick, FrozenShowKeepsItsClockAndEndsScenes) {
    Tick t;
    t.w.show.flic = t.film();
    t.w.show.frozen = true;
    t.w.presentation.cpTicks = 5;
    t.w.camera = "ARENA_S";
    auto scene = t.sceneProcess();
    t.steps(3);
    EXPECT_EQ(t.w.show.clock, 6);
    EXPECT_FALSE(scene->done);  // the film runs: the scene lives
    EXPECT_EQ(t.g->phase, 0);
    EXPECT_FALSE(t.w.presentation.cpAge);
    EXPECT_EQ(t.w.camera, "ARENA_S");

    t.w.show.flic->running = false;
    t.w.step();
    EXPECT_TRUE(scene->done);
    EXPECT_EQ(t.w.show.clock, 8);
    EXPECT_EQ(t.g->phase, 0);
}

TEST(WorldTick, SceneProcessEndsWithoutARunningFilmAndReleasesItsWaiter) {
    for (const bool walking : {false, true}) {
        Tick t;
        auto scene = t.sceneProcess();
        t.h.addScript("{ WAITER\n\tWAIT 1000\n}\n", "WAITER.scr");
        auto waiter = t.h.run("WAITER");
        t.h.vm().waitFor(*waiter, scene);
        t.h.vm().tick = 7;
        t.h.vm().walking = walking;
        t.w.step();
        t.h.vm().walking = false;
        EXPECT_TRUE(scene->done);
        EXPECT_EQ(t.h.vm().process(scene->handle), nullptr);
        EXPECT_TRUE(scene->waiters.empty());
        EXPECT_EQ(waiter->waitOn, nullptr);
        EXPECT_FALSE(waiter->done);
        // Released in the middle of the VM's walk, the waiter is held to the next tick.
        EXPECT_EQ(waiter->hold, walking ? std::optional<std::int64_t>(7) : std::nullopt) << walking;
    }
    // A plain process is left alone.
    Tick t;
    t.h.addScript("{ PLAIN\n\tWAIT 1000\n}\n");
    auto plain = t.h.run("PLAIN");
    t.w.step();
    EXPECT_FALSE(plain->done);
}

TEST(WorldTick, HiddenOrUnplacedFiguresKeepTheirClock) {
    Tick t;
    // Hidden as a level figure is while no camera has been chosen: its viewing list (here empty)
    // leaves the flag alone until then.
    t.g->viewCams = std::vector<std::string>{};
    t.g->hidden = true;
    t.steps(5);
    EXPECT_EQ(t.g->phase, 0);
    EXPECT_EQ(t.g->idx, 0);
    t.g->hidden = false;
    t.g->pos.reset();
    t.steps(5);
    EXPECT_EQ(t.g->phase, 0);
    t.g->pos = Vec3d{0, 0, 0};
    t.steps(2);
    const Vec3d before = *t.g->pos;
    t.steps(1);
    EXPECT_EQ(t.g->idx, 1);
    EXPECT_EQ(t.g->phase, 3 * 512 - 1152);
    EXPECT_EQ(t.g->prevPos, before);  // where the step began; the move then carried it on
    EXPECT_EQ(t.g->lastGood, t.g->pos);
}

TEST(WorldTick, FiguresReplacedDuringThePassWaitForTheNextTick) {
    Tick t;
    // A figure stored under another name than its own is not the table's figure of that name.
    auto stray = std::make_shared<Figure>("ELSEWHERE", t.g->type, t.g->assets, 512, 200, Vec3d{0, 0, 0}, 0.0);
    stray->setMotion("WALK", true, false, false, false);
    t.w.figures.set("STRAY", stray);
    t.w.step();
    EXPECT_EQ(stray->phase, 0);
    EXPECT_EQ(t.g->phase, 512);
}

TEST(WorldTick, CarriedFiguresDoNotMoveByThemselves) {
    Tick t;
    t.w.addItem(std::make_shared<Item>("CRATE", "KEY", std::nullopt));
    t.g->carrier = "CRATE";
    t.g->rootDelta = {5, 6};
    t.g->step = {1, 2, 3};
    t.g->arriving = true;
    t.w.step();
    EXPECT_EQ(t.g->rootDelta, (std::array<double, 2>{0, 0}));
    EXPECT_EQ(t.g->step, (IntVec3{0, 0, 0}));
    EXPECT_FALSE(t.g->arriving);
    EXPECT_EQ(t.g->carrier, "CRATE");

    // The carrier item is gone: forgotten, and the figure is left to settle, which takes up its
    // root movement.
    t.g->carrier = "GONE";
    t.g->rootDelta = {5, 6};
    t.g->rootMoved = true;
    t.w.step();
    EXPECT_FALSE(t.g->carrier);
    EXPECT_EQ(t.g->rootDelta, (std::array<double, 2>{0, 0}));
    EXPECT_FALSE(t.g->rootMoved);
}

TEST(WorldTick, RecoilLockEnds) {
    Tick t;
    const std::string key = t.w.objectKey("G");
    auto record = t.h.vm().objectRecord(key);
    record[3] = ScriptValue::ofInt(1);
    t.h.vm().setObject(key, record);
    t.g->recoilId = t.g->motId;
    t.w.step();
    EXPECT_EQ(t.g->recoilId, t.g->motId);  // the recoil still plays: the lock holds
    EXPECT_EQ(t.h.vm().objectRecord(key)[3], ScriptValue::ofInt(1));
    t.g->setMotion("RUN", true, false, false, false);
    t.w.step();
    EXPECT_FALSE(t.g->recoilId);  // replaced: the lock is let go with it
    EXPECT_EQ(t.h.vm().objectRecord(key)[3], ScriptValue::ofInt(0));
    // A lock with no recoil playing (set by a script, or from a save) is let go at the next tick.
    record = t.h.vm().objectRecord(key);
    record[3] = ScriptValue::ofInt(1);
    t.h.vm().setObject(key, record);
    t.w.step();
    EXPECT_EQ(t.h.vm().objectRecord(key)[3], ScriptValue::ofInt(0));

    // Records from saves may be short or hold texts: nothing is read past them or changed.
    t.h.vm().objects[key] = {ScriptValue::ofInt(50)};
    t.w.step();
    EXPECT_EQ(t.h.vm().objects[key].size(), 1u);
    EXPECT_EQ(t.w.hitPoints(*t.g), 50);
    t.h.vm().objects[key] = {ScriptValue::ofStr("x"), ScriptValue::ofInt(0), ScriptValue::ofInt(0), ScriptValue::ofStr("1")};
    t.w.step();
    EXPECT_EQ(t.h.vm().objects[key][3], ScriptValue::ofStr("1"));
    EXPECT_EQ(t.w.hitPoints(*t.g), 0);
}

TEST(WorldTick, IdleAfterAFinishedMotion) {
    // ATK_STAND does not loop here; three frames of 1152 units end it on the sixth tick.
    struct Case {
        const char* name;
        std::int64_t hitPoints;
        bool noIdle;
        const char* motion;  // after the finish
    };
    const Case cases[] = {
        {"alive", 50, false, "STAND"},
        {"no hit points", 0, false, "ATK_STAND"},
        {"noIdle", 50, true, "ATK_STAND"},
    };
    for (const Case& c : cases) {
        Tick t;
        t.h.setRecord("G", c.hitPoints, 50);
        t.g->setMotion("ATK_STAND", false, false, false, c.noIdle);
        t.steps(8);
        EXPECT_EQ(t.g->motion, c.motion) << c.name;
        if (std::string(c.motion) == "ATK_STAND") {
            EXPECT_TRUE(t.g->finished) << c.name;
            EXPECT_EQ(t.g->idx, 2) << c.name;
        }
    }
    // A finished DIE is never replaced.
    Tick t;
    t.g->setMotion("DIE", false, false, false, false);
    t.steps(12);
    EXPECT_EQ(t.g->motion, "DIE");
    EXPECT_TRUE(t.g->finished);
    // In combat the idle stance is ATK_STAND, which GUARD has.
    Tick c;
    c.g->combat = true;
    c.g->setMotion("RUN", false, false, false, false);
    c.steps(12);
    EXPECT_EQ(c.g->motion, "ATK_STAND");
    EXPECT_TRUE(c.g->loop);
    EXPECT_TRUE(c.g->engineRequest);
}

TEST(WorldTick, EngineOneShotDuringGoReturnsToTheGoMotion) {
    Tick t;
    t.g->go = std::make_shared<const Go>(Go{{0, -100000}, 0, "RUN", 0});
    // GUARD has no engine one-shot of its own: TURN_LEFT stands in under the name the set knows.
    ASSERT_TRUE(t.g->setMotion("TURN_LEFT", false, false, false, false));
    t.g->motion = "LAND_SOFT";
    t.steps(8);
    EXPECT_EQ(t.g->motion, "RUN");
    EXPECT_FALSE(t.g->engineRequest);
}

TEST(WorldTick, IdleRequestKeepsHeight) {
    Tick t;
    t.g->pos = Vec3d{0, 0, 500};
    // A finished rising motion would lift the figure by its last frame when replaced.
    t.g->setMotion("DIE", false, false, false, false);
    t.g->finished = true;
    t.g->rises = true;
    t.g->idleRequest = true;
    t.w.step();
    EXPECT_EQ(t.g->motion, "STAND");
    EXPECT_FALSE(t.g->idleRequest);
    EXPECT_EQ((*t.g->pos)[2], 500);
    ASSERT_TRUE(t.g->heldPose);
    EXPECT_EQ(t.g->heldPose->motion, "DIE");
    t.w.step();
    EXPECT_FALSE(t.g->heldPose);  // a snapshot lives for one tick

    // Without hit points the request waits.
    t.h.setRecord("G", 0, 50);
    t.g->idleRequest = true;
    t.w.step();
    EXPECT_TRUE(t.g->idleRequest);
}

TEST(WorldTick, FigureServices) {
    Tick t;
    // The current camera: chosen, else default, else the level's first.
    EXPECT_EQ(t.w.currentCamera(), "ARENA_N");
    t.w.defaultCamera = "ARENA_S";
    EXPECT_EQ(t.w.currentCamera(), "ARENA_S");
    t.w.camera = "ARENA_N";
    EXPECT_EQ(t.w.currentCamera(), "ARENA_N");

    // Properties: the world's override, else the type's table, else the fallback.
    EXPECT_EQ(t.w.prop(*t.g, "PERSONAL_RADIUS", 45), 60);
    EXPECT_EQ(t.w.prop(*t.g, "NO_SUCH", 45), 45);
    t.w.propOverrides["PERSONAL_RADIUS"] = 7;
    EXPECT_EQ(t.w.prop(*t.g, "PERSONAL_RADIUS", 45), 7);

    // The root height: the applied height while a motion has just started, then the frame's.
    t.g->setMotion("DIE", false, false, false, false);
    t.g->appliedRootZ = 33;
    EXPECT_EQ(t.w.modelRootZ(*t.g), 33);
    t.g->rootStart = false;
    t.g->idx = 9;  // past the frames: the last one counts
    EXPECT_EQ(t.w.modelRootZ(*t.g), 100);

    // Stopping: nothing during an unfinished DIE; otherwise frozen on its frame, idle asked for.
    t.w.stopFigure(*t.g, true);
    EXPECT_FALSE(t.g->stopped);
    t.g->finished = true;
    t.g->setMotion("RUN", true, false, false, false);
    t.g->confront = std::make_shared<ConfrontTask>();
    t.w.stopFigure(*t.g, false);
    EXPECT_TRUE(t.g->stopped);
    EXPECT_TRUE(t.g->idleRequest);
    EXPECT_TRUE(t.g->confront);
    t.g->setMotion("RUN", true, false, false, true);
    t.w.stopFigure(*t.g, true);
    EXPECT_FALSE(t.g->idleRequest);
    EXPECT_FALSE(t.g->confront);

    // The pose of the moment.
    t.g->setMotion("WALK", true, false, false, false);
    t.g->phase = 576;
    const auto pose = t.w.poseState(*t.g);
    ASSERT_TRUE(pose);
    EXPECT_EQ(pose->motion, "WALK");
    EXPECT_DOUBLE_EQ(pose->fraction, 0.5625);  // no cached duration: 512 x 2
    t.w.motionDuration(*t.g);
    EXPECT_DOUBLE_EQ(t.w.poseState(*t.g)->fraction, 0.5);  // the cached 1152
    t.g->frozen = true;
    EXPECT_DOUBLE_EQ(t.w.poseState(*t.g)->fraction, 0.0);
    t.g->frames.reset();
    EXPECT_FALSE(t.w.poseState(*t.g));

    EXPECT_EQ(World::engineOneshots.size(), 10u);
    EXPECT_EQ(World::manualMoves.size(), 13u);
    EXPECT_FALSE(World::manualMoves.count("ATK_M5"));
    EXPECT_EQ(World::turnMotions.size(), 4u);
    EXPECT_EQ(t.w.creditsState(), 0);
}

}  // namespace
}  // namespace quarvane
