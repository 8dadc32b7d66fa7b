// Triggers: blocks per entry or per tick, blocks named for other figures, the move stop at a
// trigger's edge, camera forcing, and the figures that fire nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "script/ScriptVM.h"
#include "world/PhysicsFixture.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::PhysicsGame;
using testing::WorldHarness;
using testing::boxFigure;
using testing::physBox;

// One room with two triggers over the same strip: DOOR (once) and MAT (every tick), and a camera
// trigger LOOK.
struct TriggerRoom : PhysicsGame {
    TriggerRoom()
        : PhysicsGame({physBox("ROOM", {0, 0, 0}, {10000, 10000, 10000}, 0)},
                      {Trigger{"DOOR", {1000, 0, 0}, {2000, 10000, 10000}, true, ""},
                       Trigger{"MAT", {1000, 0, 0}, {2000, 10000, 10000}, false, ""},
                       Trigger{"FAR", {20000, 0, 0}, {21000, 100, 100}, false, ""}}) {
        addScript("{ DOOR\n\tWAIT 1\n}\n{ MAT\n\tWAIT 1\n}\n{ FAR\n\tWAIT 1\n}\n{ DOOR_OTHER\n\tWAIT 1\n}\n");
    }

    std::shared_ptr<Figure> add(const std::string& name, const Vec3d& at, bool hero) {
        auto fig = boxFigure(at);
        fig->name = name;
        world().figures.set(name, fig);
        if (hero) world().setPlayerName(name);
        setRecord(name, 50, 50);
        return fig;
    }

    std::int64_t count(const std::string& block) const {
        const auto& events = world().events;
        return std::count_if(events.begin(), events.end(), [&](const EventRecord& e) { return e.block == block; });
    }
};

TEST(WorldTriggers, OnceFiresPerEntryOthersOnEveryTickInside) {
    TriggerRoom g;
    World& w = g.world();
    const auto hero = g.add("HERO", {5000, 5000, 500}, true);
    w.updateTriggers(*hero);
    EXPECT_EQ(g.count("DOOR") + g.count("MAT"), 0);

    hero->pos = Vec3d{1500, 5000, 500};
    for (int i = 0; i < 3; ++i) w.updateTriggers(*hero);
    EXPECT_EQ(g.count("DOOR"), 1);
    EXPECT_EQ(g.count("MAT"), 3);
    EXPECT_EQ(w.events.back().tick, g.vm().tick);

    // Out and back in: the once trigger fires again.
    hero->pos = Vec3d{5000, 5000, 500};
    w.updateTriggers(*hero);
    hero->pos = Vec3d{1500, 5000, 500};
    w.updateTriggers(*hero);
    EXPECT_EQ(g.count("DOOR"), 2);
    // A trigger overlapping no box never fires.
    EXPECT_EQ(g.count("FAR"), 0);
}

TEST(WorldTriggers, OtherFiguresRunTheirOwnBlockAndStopAtTheEdge) {
    TriggerRoom g;
    World& w = g.world();
    g.add("HERO", {5000, 5000, 500}, true);
    const auto other = g.add("OTHER", {1500, 5000, 500}, false);
    const auto stranger = g.add("STRANGER", {5000, 5000, 500}, false);
    w.updateTriggers(*other);
    EXPECT_EQ(g.count("DOOR_OTHER"), 1);
    EXPECT_EQ(g.count("DOOR"), 0);
    EXPECT_EQ(w.triggerBlock(w.data.triggers[0], *stranger), "DOOR_STRANGER");

    // No block of its own, yet the player's block stops its move at the edge.
    w.updateTriggers(*stranger);
    EXPECT_TRUE(w.triggerStop(*stranger, {1500, 5000, 500}));
    EXPECT_FALSE(w.triggerStop(*stranger, {5000, 5000, 500}));
    w.updateTriggers(*stranger);
    stranger->pos = Vec3d{1500, 5000, 500};
    w.updateTriggers(*stranger);
    EXPECT_EQ(g.count("DOOR_STRANGER"), 0);
}

TEST(WorldTriggers, DeadPlayerAndNoCollideFireNothing) {
    TriggerRoom g;
    World& w = g.world();
    const auto hero = g.add("HERO", {1500, 5000, 500}, true);
    const auto ghost = g.add("OTHER", {1500, 5000, 500}, false);
    ghost->noCollide = true;
    g.setRecord("HERO", 0, 50);
    w.updateTriggers(*hero);
    w.updateTriggers(*ghost);
    EXPECT_TRUE(w.events.empty());
}

TEST(WorldTriggers, ABlockThatRemovesTheFigureEndsItsScan) {
    TriggerRoom g;
    World& w = g.world();
    g.vm().blocks.erase("DOOR");
    g.addScript("{ DOOR\n\tKILL\n}\n");
    const auto hero = g.add("HERO", {1500, 5000, 500}, true);
    w.updateTriggers(*hero);
    EXPECT_EQ(g.count("DOOR"), 1);
    EXPECT_EQ(g.count("MAT"), 0);  // the next trigger of the same area
    EXPECT_FALSE(hero->inTrig);
}

TEST(WorldTriggers, AFigureKilledByAnEarlierTriggerIsNotSteppedInThatPass) {
    WorldHarness g(MiniGame::standard(), WorldHarness::Start::built, MiniGame::gallery);
    World& w = g.world();
    const auto hero = w.figure(std::optional<std::string>("PLAYER"));
    g.setRecord("PLAYER", 50, 50);
    hero->gravity = false;
    w.setPos(*hero, {0, -2500, 0}, true);
    const auto victim = g.place("GUARD", "VICTIM", {500, -2500, 0}, 0);  // later in the table
    victim->viewCams.reset();
    g.vm().blocks.erase("TRIG");
    g.addScript("{ TRIG\n\tKILL VICTIM\n}\n{ TRIG_VICTIM\n\tWAIT 1\n}\n");
    const std::int64_t phase = victim->phase;
    g.tick();
    EXPECT_FALSE(w.figures.get("VICTIM"));
    EXPECT_EQ(victim->phase, phase);
    EXPECT_TRUE(std::none_of(w.events.begin(), w.events.end(), [](const EventRecord& e) { return e.block == "TRIG_VICTIM"; }));
}

TEST(WorldTriggers, FlagsMadeForAnotherLevelAreFittedFirst) {
    TriggerRoom g;
    World& w = g.world();
    const auto hero = g.add("HERO", {1500, 5000, 500}, true);
    hero->inTrig = Bytes{1};
    w.updateTriggers(*hero);
    ASSERT_EQ(hero->inTrig->size(), 3u);
    EXPECT_EQ(g.count("DOOR"), 0);  // its flag came along set
    EXPECT_EQ(g.count("MAT"), 1);
    hero->inTrig = Bytes(40, 0);
    w.updateTriggers(*hero);
    EXPECT_EQ(hero->inTrig->size(), 3u);
}

}  // namespace
}  // namespace quarvane
