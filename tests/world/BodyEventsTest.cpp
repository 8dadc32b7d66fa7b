// The item events of motions: reading the lists, the walk as frames advance, and the drops, grabs,
// shots and sound cues, with the script blocks they start.
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/ItemState.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;

// A session on TITLE with no items; the player (type PLR, with hands) at the origin facing 0, so
// that "in front" is towards -y; motion cues are collected.
struct EventsGame : SessionGame {
    EventsGame() {
        world().items = {};
        player = world().figure(std::optional<std::string>("player"));
        player->pos = Vec3d{0, 0, 0};
        player->heading = 0;
        world().motionCueProbe = [this](Figure& fig, std::int64_t cue) { cues.emplace_back(fig.name, cue); };
    }
    std::shared_ptr<Item> add(const std::string& type, std::optional<Vec3d> pos) {
        auto item = std::make_shared<Item>(type, type, std::nullopt);
        item->pos = pos;
        if (pos) item->matrix = Mat3::identity;
        return world().addItem(item);
    }
    std::shared_ptr<Item> hold(const std::string& type, const Figure& by, const std::string& slot) {
        auto item = add(type, std::nullopt);
        item->owner = by.name;
        item->slot = slot;
        return item;
    }
    // Gives the type's motion this event list (the type's lists are read first).
    void setList(const std::string& type, const std::string& motion, Bytes list) {
        world().figureEvents(type);
        world().itemState->eventLists[type][motion] = std::move(list);
    }
    // Starts the motion (not looping) and walks it at each of the frames in turn.
    void walk(Figure& fig, const std::string& motion, std::initializer_list<std::int64_t> frames) {
        ASSERT_TRUE(fig.setMotion(motion, false, false, false, false)) << motion;
        for (const std::int64_t frame : frames) {
            fig.idx = frame;
            world().motionEvents(fig);
        }
    }
    std::int64_t local4(const std::string& key) { return vm().objectRecord(key)[4].asInt(); }
    std::vector<std::string> blocksLogged() const {
        std::vector<std::string> out;
        for (const auto& entry : world().keyLog)
            if (entry.action == "item") out.push_back(std::get<std::string>(entry.detail.value));
        return out;
    }

    std::shared_ptr<Figure> player;
    std::vector<std::pair<std::string, std::int64_t>> cues;
};

TEST(BodyEvents, ListsAreReadFromTheBodyFilesOnce) {
    EventsGame g;
    World& w = g.world();
    const auto& events = w.figureEvents(MiniGame::playerType);
    ASSERT_TRUE(events.contains("PICK_UP_RTHAND"));
    EXPECT_EQ(events.at("PICK_UP_RTHAND"), (std::vector<ItemState::ItemEvent>{{1, 239}}));
    EXPECT_EQ(events.at("PUT_DOWN_LTHAND"), (std::vector<ItemState::ItemEvent>{{1, 244}}));
    EXPECT_EQ(w.eventList(MiniGame::playerType, std::string("PICK_UP_RTHAND")), (Bytes{1, 239, 2, 254}));
    // Motions without a list, an absent motion and a type without files give empty lists, and the
    // type is remembered as having none.
    EXPECT_EQ(w.eventList(MiniGame::playerType, std::string("WALK")), Bytes{});
    EXPECT_EQ(w.eventList(MiniGame::playerType, std::nullopt), Bytes{});
    EXPECT_TRUE(w.figureEvents("NOBODY").empty());
    EXPECT_TRUE(w.itemState->eventLists.contains("NOBODY"));
}

TEST(BodyEvents, PickUpListGrabsOnlyAtFrameOne) {
    EventsGame g;
    const auto key = g.add("KEY", Vec3d{0, -100, 0});
    g.walk(*g.player, "PICK_UP_RTHAND", {0});
    EXPECT_FALSE(key->owner);
    g.walk(*g.player, "PICK_UP_RTHAND", {0, 1});
    EXPECT_EQ(key->owner, "PLAYER");
    EXPECT_EQ(key->slot, "RTHAND");
    EXPECT_EQ(g.blocksLogged(), std::vector<std::string>{"PLAYER_KEY_TAKE"});
    EXPECT_EQ(g.local4("PLAYER"), 1);  // the TAKE block ran for the player

    // Frame 2 of the same run grabs nothing more.
    key->owner.reset();
    key->slot.reset();
    key->pos = Vec3d{0, -100, 0};
    g.player->idx = 2;
    g.world().motionEvents(*g.player);
    EXPECT_FALSE(key->owner);
}

TEST(BodyEvents, WalkPerformsEachFramesEntriesOnceInOrder) {
    struct Case {
        const char* what;
        Bytes list;
        std::vector<std::int64_t> frames;
        std::vector<std::int64_t> cues;
    };
    const Case cases[] = {
        {"two frames passed in one tick", {249, 1, 250, 2, 251, 254}, {0, 2}, {4, 3, 2}},
        {"one frame at a time", {249, 1, 250, 2, 251, 254}, {0, 1, 1, 2}, {4, 3, 2}},
        {"252 and 253 both cue 1", {252, 253}, {0}, {1, 1}},
        {"nothing after the end", {254, 249}, {0, 1}, {}},
        // A restart of the same motion performs frame 0's entries with the next frame reached.
        {"restart", {249, 1, 250, 254}, {0, 1, 0, 1}, {4, 3, 4, 3}},
        // The walk stops only at the marker of the next frame: a skipped marker value lets the
        // later frames' entries run early.
        {"gapped markers", {1, 251, 3, 250, 4}, {1}, {2, 3}},
    };
    for (const Case& c : cases) {
        EventsGame g;
        g.setList(MiniGame::playerType, "WALK", c.list);
        g.walk(*g.player, "WALK", {});
        for (const std::int64_t frame : c.frames) {
            g.player->idx = frame;
            g.world().motionEvents(*g.player);
        }
        std::vector<std::int64_t> cues;
        for (const auto& [name, cue] : g.cues) cues.push_back(cue);
        EXPECT_EQ(cues, c.cues) << c.what;
    }
}

TEST(BodyEvents, DropsTakeTheHandTheCodeNames) {
    EventsGame g;
    const auto sword = g.hold("SWORD", *g.player, "LTHAND");
    const auto key = g.hold("KEY", *g.player, "RTHAND");
    g.setList(MiniGame::playerType, "WALK", {238});
    g.walk(*g.player, "WALK", {0});
    EXPECT_FALSE(sword->owner);
    EXPECT_TRUE(sword->pos);
    EXPECT_EQ(key->owner, "PLAYER");

    // The put-down list of the right hand (243 from the body files), with its DROP block.
    g.walk(*g.player, "PUT_DOWN_RTHAND", {0, 1});
    EXPECT_FALSE(key->owner);
    EXPECT_EQ(g.blocksLogged(), std::vector<std::string>{"PLAYER_KEY_DROP"});
    EXPECT_EQ(g.local4("PLAYER"), 2);

    // 238 falls back to the figure's own place: HERO keeps items in MY_HAND "BODY".
    const auto hero = *g.world().figures.get(MiniGame::figure);
    const auto carried = g.hold("KEY", *hero, "BODY");
    g.setList(MiniGame::sampleType, "WALK", {238});
    g.walk(*hero, "WALK", {0});
    EXPECT_FALSE(carried->owner);
    // An empty hand: nothing happens.
    g.setList(MiniGame::playerType, "STAND", {244});
    g.walk(*g.player, "STAND", {0});
    EXPECT_EQ(g.blocksLogged().size(), 1u);
}

TEST(BodyEvents, GrabTakesTheRecordedTargetOrTheBestInFront) {
    EventsGame g;
    World& w = g.world();
    const auto hero = *w.figures.get(MiniGame::figure);
    const auto key = g.add("KEY", Vec3d{0, -300, 0});
    const auto far = g.add("SWORD", Vec3d{0, -1000, 0});
    g.setList(MiniGame::playerType, "WALK", {239});

    // Another figure took the recorded target meanwhile: nothing, and the record is used up.
    key->owner = hero->name;
    key->slot = "BODY";
    key->pos.reset();
    w.itemState->pickTargets["PLAYER"] = key->key;
    g.walk(*g.player, "WALK", {0});
    EXPECT_EQ(key->owner, hero->name);
    EXPECT_FALSE(far->owner);
    EXPECT_FALSE(w.itemState->pickTargets.contains("PLAYER"));

    // No record: the nearest item in front.
    key->owner.reset();
    key->slot.reset();
    key->pos = Vec3d{0, -300, 0};
    g.walk(*g.player, "WALK", {0});
    EXPECT_EQ(key->owner, "PLAYER");
    EXPECT_FALSE(far->owner);
}

TEST(BodyEvents, AFarTargetIsSoughtAgainByAnyFigureButThePlayer) {
    for (const bool isPlayer : {false, true}) {
        EventsGame g;
        World& w = g.world();
        const auto fig = isPlayer ? g.player : g.place(MiniGame::playerType, "PORTER", {0, 0, 0}, 0);
        // The record lies 5000 away; a second item lies behind, about 2550 away: outside the first cone,
        // inside the second search's reach and 180 degree cone.
        const auto key = g.add("KEY", Vec3d{0, -5000, 0});
        const auto sword = g.add("SWORD", Vec3d{500, 2500, 0});
        w.itemState->pickTargets[fig->name] = key->key;
        g.setList(MiniGame::playerType, "WALK", {239});
        g.walk(*fig, "WALK", {0});
        EXPECT_FALSE(key->owner) << isPlayer;
        EXPECT_EQ(sword->owner.has_value(), !isPlayer) << isPlayer;
    }
}

TEST(BodyEvents, FireRunsTheWeaponsBlockOrTheFiguresOwn) {
    struct Case {
        const char* held;  // the right hand's item type, "" for none
        const char* block;
        std::int64_t mark;
    };
    for (const Case c : {Case{"KEY", "PLAYER_FIRE", 3}, Case{"SWORD", "SWORD_FIRE", 4}, Case{"", "PLAYER_FIRE", 3}}) {
        EventsGame g;
        if (*c.held) g.hold(c.held, *g.player, "RTHAND");
        g.setList(MiniGame::playerType, "WALK", {240});
        g.walk(*g.player, "WALK", {0});
        EXPECT_EQ(g.blocksLogged(), std::vector<std::string>{c.block}) << c.held;
        EXPECT_EQ(g.local4("PLAYER"), c.mark) << c.held;
        EXPECT_EQ(g.world().keyLog.back().tick, g.vm().tick);
    }
}

TEST(BodyEvents, GappedListGrabsAndFiresAtFrameOne) {
    EventsGame g;
    const auto key = g.add("KEY", Vec3d{0, -100, 0});
    g.setList(MiniGame::playerType, "WALK", {1, 239, 3, 240});
    g.walk(*g.player, "WALK", {0});
    EXPECT_TRUE(g.blocksLogged().empty());
    g.player->idx = 1;
    g.world().motionEvents(*g.player);
    EXPECT_EQ(key->owner, "PLAYER");
    EXPECT_EQ(g.blocksLogged(), (std::vector<std::string>{"PLAYER_KEY_TAKE", "PLAYER_FIRE"}));
}

TEST(BodyEvents, PlayersFinishedItemMotionReturnsToStand) {
    for (const bool walking : {false, true}) {
        EventsGame g;
        g.walk(*g.player, "PUT_DOWN_RTHAND", {2});
        if (walking) g.player->go = std::make_shared<Go>();
        g.player->finished = true;
        g.world().motionEvents(*g.player);
        EXPECT_EQ(g.player->motion, walking ? "PUT_DOWN_RTHAND" : "STAND") << walking;
        EXPECT_EQ(g.player->loop, !walking) << walking;
    }
    // Another figure stays on its finished motion.
    EventsGame g;
    const auto porter = g.place(MiniGame::playerType, "PORTER", {0, 0, 0}, 0);
    g.walk(*porter, "PUT_DOWN_RTHAND", {2});
    porter->finished = true;
    g.world().motionEvents(*porter);
    EXPECT_EQ(porter->motion, "PUT_DOWN_RTHAND");
}

TEST(BodyEvents, TheWorldsStepWalksEveryFigure) {
    EventsGame g;
    g.setList(MiniGame::playerType, "STAND", {249});
    g.player->setMotion("STAND", true, false, false, false);
    g.tick();
    ASSERT_EQ(g.cues.size(), 1u);
    EXPECT_EQ(g.cues.front(), (std::pair<std::string, std::int64_t>{"PLAYER", 4}));
    g.tick();
    EXPECT_EQ(g.cues.size(), 1u);  // once per run of the motion
}

}  // namespace
}  // namespace quarvane
