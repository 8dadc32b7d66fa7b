// Player control through the input entry points and ticks: taking the figure over, letting moves
// finish, turning, the queued actions and the locomotion; and the use key and the combat toggle.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/MonitorScreen.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldHarness;

constexpr std::int64_t keyC = 46, keySpace = 57, padHome = 71, padUp = 72, padLeft = 75, padRight = 77;
constexpr std::int64_t shift = 0x04;

// A session on STUDY with the player placed at the origin, inside the triggers LEVER and SHELF,
// standing, with 50 hit points.
struct PlayerGame : WorldHarness {
    PlayerGame() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::study) {
        hero = world().figure(std::optional<std::string>("PLAYER"));
        setRecord("PLAYER", 50, 50);
        world().setPos(*hero, {0, 0, 0}, false);
    }
    World& w() const { return world(); }
    // Local `index` of an object's script record (the player's unless named).
    std::int64_t local(std::size_t index, const std::string& object = "PLAYER") const {
        return vm().objectRecord(world().objectKey(object))[index].asInt();
    }
    // Puts the level's item of that key into a slot of the player.
    void give(const std::string& key, const std::string& slot) const {
        const std::shared_ptr<Item> item = *world().items.get(key);
        item->owner = hero->name;
        item->slot = slot;
        item->pos.reset();
    }
    void tap(std::int64_t key, std::int64_t mods = 0) const {
        world().keyDown(key, mods);
        world().keyUp(key);
    }
    bool warned(const std::string& text) const {
        const auto& all = world().warnings();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // The key log's records of one action.
    std::vector<KeyLogEntry> logged(const std::string& action) const {
        std::vector<KeyLogEntry> out;
        for (const KeyLogEntry& entry : world().keyLog)
            if (entry.action == action) out.push_back(entry);
        return out;
    }

    std::shared_ptr<Figure> hero;
};

TEST(PlayerControl, TwoCombatTogglesInOneTickRestoreTheStance) {
    PlayerGame g;
    ASSERT_TRUE(g.hero && g.hero->area);
    const std::int64_t before = g.hero->motId;
    g.tap(keyC);
    g.tap(keyC);
    g.tick();
    EXPECT_FALSE(g.hero->combat);
    EXPECT_EQ(g.local(9), 12);  // ENTER, then LEAVE, in the name's form
    EXPECT_EQ(g.hero->motion, "STAND");
    EXPECT_EQ(g.hero->motId, before + 2);  // the idle motion refreshed after each toggle
    EXPECT_EQ(g.logged("combat"), (std::vector<KeyLogEntry>{{g.vm().tick, "combat", LogValue::boolean(true)},
                                                           {g.vm().tick, "combat", LogValue::boolean(false)}}));
    EXPECT_TRUE(g.w().keyPending.empty());

    // One toggle: the combat stance; without the name's blocks the type's run.
    g.vm().blocks.erase("PLAYER_ENTER_COMBAT");
    g.tap(keyC);
    g.tick();
    EXPECT_TRUE(g.hero->combat);
    EXPECT_EQ(g.hero->motion, "ATK_STAND");
    EXPECT_EQ(g.local(9), 123);

    // With neither block the stance still flips and is logged.
    g.vm().blocks.erase("PLAYER_LEAVE_COMBAT");
    g.vm().blocks.erase("PLR_LEAVE_COMBAT");
    EXPECT_FALSE(g.w().toggleCombat(*g.hero));
    EXPECT_FALSE(g.hero->combat);
    EXPECT_EQ(g.local(9), 123);
    EXPECT_EQ(g.logged("combat").size(), 4u);
}

TEST(PlayerControl, AttackShootsAgainOnlyAfterTheShootingMotionEnds) {
    PlayerGame g;
    g.hero->combat = true;
    g.w().setPlayerInput(0, 0, false, true);
    g.tick();
    EXPECT_EQ(g.local(6), 1);
    // What the shooting block's MOTION statement starts.
    ASSERT_TRUE(g.hero->setMotion("ATK_SHOOT", false, false, true, false));
    int ticks = 0;
    while (g.hero->motion == "ATK_SHOOT" && ticks < 100) {
        g.tick();
        ++ticks;
        EXPECT_EQ(g.local(6), 1) << ticks;
    }
    EXPECT_GT(ticks, 3);
    EXPECT_EQ(g.hero->motion, "ATK_STAND");
    g.tick();
    EXPECT_EQ(g.local(6), 2);
}

TEST(PlayerControl, TurningWhileWalking) {
    PlayerGame g;
    World& w = g.w();
    w.keyDown(padUp, 0);
    g.tick();
    EXPECT_EQ(g.hero->motion, "WALK");
    EXPECT_TRUE(g.hero->manualControl);
    const double start = g.hero->heading;

    w.keyDown(padLeft, 0);
    w.keyDown(padRight, 0);
    g.tick();
    EXPECT_EQ(g.hero->heading, start);  // left and right cancel out
    EXPECT_EQ(g.hero->motion, "WALK");  // the older walk key wins over the turning keys
    w.keyUp(padRight);
    g.tick();
    EXPECT_EQ(g.hero->heading, start - 4);
    w.keyDown(padHome, 0);  // Home turns left too, and walks: the sum is -2, the step still 4
    g.tick();
    EXPECT_EQ(g.hero->heading, start - 8);
    w.releaseKeys();

    w.setPlayerInput(1, 5, false, false);
    g.tick();
    EXPECT_EQ(g.hero->motion, "WALK");
    EXPECT_EQ(g.hero->heading, start - 4);  // +4 degrees, not 20

    // The turn comes before the locomotion: the tick that stops the walk still turns, a standing
    // figure does not.
    w.setPlayerInput(0, 5, false, false);
    g.tick();
    EXPECT_EQ(g.hero->motion, "STAND");
    EXPECT_EQ(g.hero->heading, start);
    g.tick();
    EXPECT_EQ(g.hero->heading, start);
}

TEST(PlayerControl, HeldMotionPrefersTheNewestRealMove) {
    PlayerGame g;
    World& w = g.w();
    struct Case {
        std::vector<std::int64_t> keys;
        std::int64_t mods;
        bool combat;
        std::optional<std::string> held;
    };
    const std::vector<Case> cases{
        {{}, 0, false, std::nullopt},
        {{padUp, padLeft}, 0, false, "WALK"},  // an older move beats a newer turn
        {{padLeft}, 0, false, "TURN_LEFT"},
        {{padLeft}, shift, false, "TURN_LEFT_FAST"},
        {{padLeft, padRight}, 0, false, "TURN_RIGHT"},  // the newest fallback
        {{padLeft}, 0, true, "ATK_M4"},
        {{padRight, padLeft}, 0, true, "ATK_M4"},
        {{padUp, padLeft}, 0, true, "ATK_M8"},
        {{padUp}, shift, true, "RUN"},
        {{keyC, 30}, 0, false, std::nullopt},  // held keys that ask for no motion
    };
    for (const Case& c : cases) {
        w.keysHeld = c.keys;
        w.keyMods = c.mods;
        g.hero->combat = c.combat;
        EXPECT_EQ(w.heldMotion(*g.hero), c.held) << c.keys.size() << " " << c.mods << " " << c.combat;
    }
}

TEST(PlayerControl, AMissingMotionWarnsAndTheNextActionRuns) {
    PlayerGame g;
    World& w = g.w();
    w.keyPending = {KeyAction::motion("xyz"), KeyAction::oneshot("atk_m8"), KeyAction::oneshot("atk_m4")};
    w.applyPlayerInput();  // the tick's step (the short move would be over by the tick's end)
    EXPECT_TRUE(g.warned("PLR has no motion XYZ"));
    EXPECT_EQ(g.hero->motion, "ATK_M8");  // the first that plays ends the queue
    EXPECT_FALSE(g.hero->loop);
    EXPECT_TRUE(w.keyPending.empty());

    // A held key whose motion the type lacks warns too.
    w.keyDown(padLeft, 0);
    g.tick();
    EXPECT_TRUE(g.warned("PLR has no motion TURN_LEFT"));
}

TEST(PlayerControl, AUseThatStartsNothingLetsTheQueueAndTheLocomotionGoOn) {
    PlayerGame g;
    World& w = g.w();
    w.setPos(*g.hero, {-3000, 3000, 0}, false);  // away from every trigger, nothing in hand
    w.keyPending = {KeyAction::use(), KeyAction::motion("qqq")};
    w.setPlayerInput(-1, 0, true, false);
    g.tick();
    EXPECT_TRUE(g.logged("use").empty());
    EXPECT_TRUE(g.warned("PLR has no motion QQQ"));
    EXPECT_EQ(g.hero->motion, "WALK_BACK");  // run only chooses between RUN and WALK
    EXPECT_TRUE(g.hero->loop);

    // A use whose block changes no motion and sets no goal lets the queue go on too.
    w.setPos(*g.hero, {0, 0, 0}, false);
    w.keyPending = {KeyAction::use(), KeyAction::oneshot("atk_m6")};
    w.applyPlayerInput();
    EXPECT_EQ(g.local(8), 1);  // LEVER_USE ran and changed no motion
    EXPECT_EQ(g.hero->motion, "ATK_M6");
}

TEST(PlayerControl, AUseWhoseBlockStartsAMotionEndsTheQueue) {
    PlayerGame g;
    World& w = g.w();
    g.vm().blocks.erase("LEVER_USE");
    g.addScript("{ LEVER_USE\n\tMOTION ATK_M8 CONTINUE\n}\n");
    w.keyPending = {KeyAction::use(), KeyAction::oneshot("atk_m6")};
    w.applyPlayerInput();
    EXPECT_EQ(g.logged("use").size(), 1u);
    EXPECT_EQ(g.hero->motion, "ATK_M8");  // the queued move after the use is dropped
    EXPECT_TRUE(w.keyPending.empty());
}

TEST(PlayerControl, LocomotionFollowsTheInput) {
    PlayerGame g;
    World& w = g.w();
    struct Case {
        std::int64_t forward;
        bool run;
        const char* motion;
    };
    for (const Case c : {Case{1, false, "WALK"}, Case{1, true, "RUN"}, Case{-1, false, "WALK_BACK"},
                         Case{-1, true, "WALK_BACK"}, Case{0, true, "STAND"}}) {
        w.setPlayerInput(c.forward, 0, c.run, false);
        g.tick();
        EXPECT_EQ(g.hero->motion, c.motion) << c.forward << c.run;
    }
    // In combat the figure rests in its combat stance.
    g.hero->combat = true;
    g.tick();
    EXPECT_EQ(g.hero->motion, "ATK_STAND");
}

TEST(PlayerControl, AFallingOrMovingUpPlayerLosesItsQueuedActions) {
    for (int busy = 0; busy < 4; ++busy) {
        PlayerGame g;
        World& w = g.w();
        g.tap(keyC);
        g.tap(keySpace);
        ASSERT_EQ(w.keyPending.size(), 2u);
        g.hero->falling = busy == 0;
        g.hero->vz = busy == 1 ? 50 : 0;
        g.hero->hold = busy == 2 ? 1 : 0;
        if (busy == 3) g.hero->pos.reset();
        w.setPlayerInput(1, 0, false, false);
        g.tick();
        EXPECT_TRUE(w.keyPending.empty()) << busy;
        EXPECT_FALSE(g.hero->combat) << busy;
        EXPECT_TRUE(w.keyLog.empty()) << busy;
        EXPECT_EQ(g.hero->motion, "STAND") << busy;
        EXPECT_FALSE(g.hero->manualControl) << busy;
        // Back on its feet it walks, but the actions are gone.
        g.hero->falling = false;
        g.hero->vz = 0;
        g.hero->hold = 0;
        if (busy == 3) w.setPos(*g.hero, {0, 0, 0}, false);
        g.tick();
        EXPECT_EQ(g.hero->motion, "WALK") << busy;
        EXPECT_FALSE(g.hero->combat) << busy;
    }
}

TEST(PlayerControl, HeldKeysAreForgottenWhileAMonitorScreenRuns) {
    PlayerGame g;
    World& w = g.w();
    w.keyDown(padUp, 0);
    w.setMonitor(std::make_shared<MonitorScreen>("TEST", g.folder.game()));
    g.tick();
    EXPECT_TRUE(w.keysHeld.empty());
    EXPECT_EQ(g.hero->motion, "STAND");
    w.setMonitor(nullptr);
    g.tick();
    EXPECT_EQ(g.hero->motion, "STAND");  // the key must be pressed again
    w.keyUp(padUp);
    w.keyDown(padUp, 0);
    g.tick();
    EXPECT_EQ(g.hero->motion, "WALK");
}

TEST(PlayerControl, AttackAndItemMotionsRunToTheirEnd) {
    PlayerGame g;
    World& w = g.w();
    w.keyDown(padUp, 0);
    g.tick();
    ASSERT_EQ(g.hero->motion, "WALK");

    ASSERT_TRUE(g.hero->setMotion("ATK_SHOOT", false, false, true, false));
    int ticks = 0;
    while (g.hero->motion == "ATK_SHOOT" && ticks < 100) {
        g.tick();
        ++ticks;
    }
    EXPECT_GT(ticks, 3);
    g.tick();
    EXPECT_EQ(g.hero->motion, "WALK");

    // An item motion, step by step: the keys wait until it has finished.
    ASSERT_TRUE(g.hero->setMotion("PICK_UP_LTHAND", false, false, true, false));
    w.applyPlayerInput();
    EXPECT_EQ(g.hero->motion, "PICK_UP_LTHAND");
    g.hero->finished = true;
    w.applyPlayerInput();
    EXPECT_EQ(g.hero->motion, "WALK");
}

TEST(PlayerControl, FreshInputCutsOnlyWhatMayBeCut) {
    PlayerGame g;
    World& w = g.w();
    struct Case {
        const char* motion;
        bool unwaited;
        bool fresh;
        const char* after;
    };
    const Case cases[]{
        {"STILL", true, true, "WALK"},    // an unwaited loop gives way to fresh input
        {"STILL", false, true, "STILL"},  // a waited one does not
        {"STILL", true, false, "STILL"},  // nor to input that was already there
        {"DIE", true, true, "DIE"},       // nor does a death
    };
    for (const Case& c : cases) {
        g.hero->manualControl = false;
        w.setPlayerInput(c.fresh ? 0 : 1, 0, false, false);
        w.applyPlayerInput();
        ASSERT_TRUE(g.hero->setMotion(c.motion, true, false, false, false));
        g.hero->unwaited = c.unwaited;
        w.setPlayerInput(1, 0, false, false);
        w.applyPlayerInput();
        EXPECT_EQ(g.hero->motion, c.after) << c.motion << c.unwaited << c.fresh;
        EXPECT_EQ(g.hero->manualControl, std::string(c.after) == "WALK") << c.motion << c.unwaited << c.fresh;
    }
}

TEST(PlayerUse, TheFirstObjectThatAnswersRuns) {
    PlayerGame g;
    World& w = g.w();
    EXPECT_EQ(w.usableObjects(*g.hero), (std::vector<std::string>{"LEVER", "SHELF"}));
    g.tap(keySpace);
    g.tick();
    EXPECT_EQ(g.local(8), 1);
    EXPECT_EQ(g.logged("use"), (std::vector<KeyLogEntry>{{g.vm().tick, "use", LogValue::text("LEVER_USE")}}));

    g.vm().blocks.erase("LEVER_USE");
    EXPECT_EQ(w.playerUse(*g.hero), "SHELF_USE");
    EXPECT_EQ(g.local(8), 2);
}

TEST(PlayerUse, HeldItemsAndTheirCandidates) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> held;  // item key, slot
        const char* block;
        std::int64_t mark;
        const char* item;  // the item whose local 1 the block set, if any
    };
    const std::vector<Case> cases{
        {"left hand, by the item's name", {{"BRASSKEY", "LTHAND"}}, "LEVER_BRASSKEY_USE", 3, "BRASSKEY"},
        {"right hand alone, by its type first", {{"BLADE", "RTHAND"}}, "SWORD_LEVER_USE", 4, "BLADE"},
        {"left before right", {{"BLADE", "RTHAND"}, {"BRASSKEY", "LTHAND"}}, "LEVER_BRASSKEY_USE", 3, "BRASSKEY"},
        {"a name equal to the type runs once", {{"KEY", "LTHAND"}}, "LEVER_KEY_USE", 10, nullptr},
        {"the inventory is no hand", {{"BRASSKEY", "INVENTORY"}}, "LEVER_USE", 1, nullptr},
        {"nor is any other slot", {{"BLADE", "BELT"}}, "LEVER_USE", 1, nullptr},
    };
    for (const Case& c : cases) {
        PlayerGame g;
        for (const auto& [key, slot] : c.held) g.give(key, slot);
        g.tap(keySpace);
        g.tick();
        EXPECT_EQ(g.local(8), c.mark) << c.name;
        EXPECT_EQ(g.logged("use"), (std::vector<KeyLogEntry>{{g.vm().tick, "use", LogValue::text(c.block)}})) << c.name;
        if (c.item) {
            EXPECT_EQ(g.local(1, c.item), c.mark) << c.name;
        }
    }
}

TEST(PlayerUse, WithoutAnObjectTheItemsAnswer) {
    PlayerGame g;
    World& w = g.w();
    w.setPos(*g.hero, {-3000, 3000, 0}, false);
    EXPECT_TRUE(w.usableObjects(*g.hero).empty());
    EXPECT_EQ(w.playerUse(*g.hero), std::nullopt);  // empty hands

    g.give("BLADE", "RTHAND");
    EXPECT_EQ(w.playerUse(*g.hero), "SWORD_USE");
    EXPECT_EQ(g.local(1, "BLADE"), 6);
    g.give("BRASSKEY", "LTHAND");
    EXPECT_EQ(w.playerUse(*g.hero), "BRASSKEY_USE");
    EXPECT_EQ(g.local(1, "BRASSKEY"), 5);

    // In the triggers, but none of their blocks answers: the items' own blocks run.
    w.setPos(*g.hero, {0, 0, 0}, false);
    for (const char* block : {"LEVER_BRASSKEY_USE", "LEVER_KEY_USE", "SWORD_LEVER_USE", "LEVER_USE", "SHELF_USE"})
        g.vm().blocks.erase(block);
    EXPECT_EQ(w.playerUse(*g.hero), "BRASSKEY_USE");
    EXPECT_EQ(g.logged("use").size(), 3u);
}

TEST(PlayerUse, ATriggerTouchingTheHullOnOneFaceCounts) {
    PlayerGame g;
    World& w = g.w();
    const QueryHull hull = w.queryHull(*g.hero);
    const auto edge = [&](const std::string& name, std::int64_t gap) {
        return Trigger{name, {hull.lo[0] - 100, hull.lo[1], hull.lo[2]}, {hull.lo[0] - gap, hull.hi[1], hull.hi[2]}, false, ""};
    };
    w.data.triggers = {edge("APART", 1), edge("TOUCHING", 0), edge("INSIDE", -1)};
    w.areaTriggerCache.clear();
    EXPECT_EQ(w.usableObjects(*g.hero), (std::vector<std::string>{"TOUCHING", "INSIDE"}));

    g.hero->area.reset();  // outside every area: nothing is usable
    EXPECT_TRUE(w.usableObjects(*g.hero).empty());
}

TEST(PlayerUse, NothingWithoutAScriptMachine) {
    testing::WorldGame g(MiniGame::standard(), MiniGame::study);
    const std::shared_ptr<Figure> hero = g.world->figure(std::optional<std::string>("PLAYER"));
    ASSERT_NE(hero, nullptr);
    g.world->setPos(*hero, {0, 0, 0}, false);
    EXPECT_EQ(g.world->playerUse(*hero), std::nullopt);
    EXPECT_FALSE(g.world->toggleCombat(*hero));
    EXPECT_TRUE(hero->combat);
    EXPECT_EQ(g.world->keyLog, (std::vector<KeyLogEntry>{{0, "combat", LogValue::boolean(true)}}));
}

}  // namespace
}  // namespace quarvane
