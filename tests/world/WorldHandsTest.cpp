// Items in the hands and on the floor: placement, carrying, hand poses, drops, the pick-up search
// and the pick-up key; and the arrival points they use.
#include <gtest/gtest.h>

#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/ItemState.h"
#include "world/Missile.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;
using testing::WorldGame;

void expectNear(const Vec3d& actual, const Vec3d& expected, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " [" << i << "]";
}

void expectNear(const Mat3& actual, const Mat3& expected, const char* what) {
    for (int r = 0; r < 3; ++r) expectNear(actual.r[r], expected.r[r], what);
}

// A session on TITLE with no items, the player (type PLR, with hands) placed at `at` facing 0.
struct HandsGame : SessionGame {
    explicit HandsGame(Vec3d at = {0, 0, 0}) {
        world().items = {};
        player = world().figure(std::optional<std::string>("player"));
        player->pos = at;
        player->heading = 0;
        hero = *world().figures.get(MiniGame::figure);
    }
    std::shared_ptr<Item> add(const std::string& name, const std::string& type, std::optional<Vec3d> pos = std::nullopt) {
        auto item = std::make_shared<Item>(name, type, std::nullopt);
        item->pos = pos;
        if (pos) item->matrix = Mat3::identity;
        return world().addItem(item);
    }
    std::shared_ptr<Item> hold(const std::string& name, const std::string& type, const Figure& by, const std::string& slot) {
        auto item = add(name, type);
        item->owner = by.name;
        item->slot = slot;
        return item;
    }

    std::shared_ptr<Figure> player;
    std::shared_ptr<Figure> hero;
};

std::vector<ScriptValue> ints(std::initializer_list<std::int64_t> values) {
    std::vector<ScriptValue> out;
    for (const auto v : values) out.push_back(ScriptValue::ofInt(v));
    return out;
}

TEST(WorldHands, CarryGoesToThePreferredHandOrTheFiguresOwnPlace) {
    HandsGame g;
    World& w = g.world();
    EXPECT_EQ(w.myHand(*g.hero), "BODY");  // HERO's MY_HAND, upper-cased
    EXPECT_EQ(w.myHand(*g.player), std::nullopt);

    // KEY prefers the right hand, which HERO's skeleton lacks: its own place instead.
    const auto key = g.add("KEY", "KEY", Vec3d{1, 2, 3});
    EXPECT_EQ(w.attachHand(*g.hero, *key), "BODY");
    EXPECT_EQ(w.attachHand(*g.player, *key), "RTHAND");
    EXPECT_TRUE(w.placeItem(g.hero.get(), *key, "carry", {}));
    EXPECT_EQ(key->owner, MiniGame::figure);
    EXPECT_EQ(key->slot, "BODY");
    EXPECT_EQ(key->pos, std::nullopt);
    EXPECT_EQ(key->matrix, Mat3::identity);  // left as it was

    EXPECT_TRUE(w.placeItem(g.player.get(), *key, "CARRY", {}));
    EXPECT_EQ(key->owner, "PLAYER");
    EXPECT_EQ(key->slot, "RTHAND");

    // Into a taken hand: false, and neither item changes.
    const auto spare = g.add("SPARE", "KEY", Vec3d{4, 5, 6});
    EXPECT_FALSE(w.placeItem(g.player.get(), *spare, "CARRY", {}));
    EXPECT_EQ(spare->owner, std::nullopt);
    EXPECT_EQ(spare->pos, (Vec3d{4, 5, 6}));
    EXPECT_EQ(key->slot, "RTHAND");
    EXPECT_FALSE(w.attachItem(*g.player, *key));  // its own hand counts as taken too
    // Without a figure CARRY and GROUND do nothing.
    EXPECT_FALSE(w.placeItem(nullptr, *spare, "CARRY", {}));
    EXPECT_FALSE(w.placeItem(nullptr, *spare, "GROUND", {}));
    EXPECT_EQ(spare->pos, (Vec3d{4, 5, 6}));
}

TEST(WorldHands, SlotWords) {
    HandsGame g;
    World& w = g.world();
    const auto key = g.hold("KEY", "KEY", *g.player, "RTHAND");
    // A hand named outright takes the item even when it holds one.
    const auto spare = g.add("SPARE", "KEY", Vec3d{4, 5, 6});
    EXPECT_TRUE(w.placeItem(g.player.get(), *spare, "rthand", {}));
    EXPECT_EQ(spare->owner, "PLAYER");
    EXPECT_EQ(spare->slot, "RTHAND");
    EXPECT_EQ(spare->pos, std::nullopt);
    EXPECT_EQ(key->slot, "RTHAND");

    const struct {
        const char* word;
        const Figure* figure;
        std::optional<std::string> owner;
        bool keepsPosition;
    } cases[] = {
        {"INVENTORY", g.player.get(), "PLAYER", false},
        {"LTHAND", g.hero.get(), MiniGame::figure, false},
        {"leg", g.hero.get(), MiniGame::figure, false},  // a limb of HERO's skeleton
        {"POCKET", g.hero.get(), MiniGame::figure, true},  // no limb: the position stays
        {"LEG", g.player.get(), "PLAYER", false},
        {"POCKET", nullptr, std::nullopt, true},  // no figure: the owner stays
        {"LEG", nullptr, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const auto item = g.add("COIN", "COIN", Vec3d{7, 8, 9});
        EXPECT_TRUE(w.placeItem(c.figure, *item, c.word, {})) << c.word;
        EXPECT_EQ(item->owner, c.owner) << c.word;
        EXPECT_EQ(item->slot, latin1UpperCased(c.word)) << c.word;
        EXPECT_EQ(item->pos.has_value(), c.keepsPosition) << c.word;
    }
}

TEST(WorldHands, CoordsAndWayPoints) {
    HandsGame g;
    World& w = g.world();
    const auto key = g.hold("KEY", "KEY", *g.player, "RTHAND");
    EXPECT_TRUE(w.placeItem(g.player.get(), *key, "COORDS", ints({1, 2, 3})));
    EXPECT_EQ(key->owner, std::nullopt);
    EXPECT_EQ(key->slot, std::nullopt);
    EXPECT_EQ(key->pos, (Vec3d{256, 512, 768}));
    EXPECT_EQ(key->matrix, w.groundMatrix(*key));

    // A value that is no integer counts as 0; fewer than three values change nothing.
    EXPECT_TRUE(w.placeItem(nullptr, *key, "COORDS", {ScriptValue::ofStr("x"), ScriptValue::ofInt(2), ScriptValue::ofInt(-3)}));
    EXPECT_EQ(key->pos, (Vec3d{0, 512, -768}));
    EXPECT_FALSE(w.placeItem(nullptr, *key, "COORDS", ints({5, 5})));
    EXPECT_EQ(key->pos, (Vec3d{0, 512, -768}));

    EXPECT_TRUE(w.placeItem(nullptr, *key, "WAYPT", {ScriptValue::ofStr("door")}));
    EXPECT_EQ(key->pos, (Vec3d{55, 0, 0}));
    EXPECT_FALSE(w.placeItem(nullptr, *key, "WAYPT", {ScriptValue::ofStr("NOWHERE")}));
    EXPECT_FALSE(w.placeItem(nullptr, *key, "WAYPT", {}));
    EXPECT_EQ(key->pos, (Vec3d{55, 0, 0}));
}

TEST(WorldHands, ArrivalPoints) {
    WorldGame game;
    World& w = *game.world;
    EXPECT_EQ(w.arrivalPoint("DOOR"), (ArrivalPoint{{55, 0}, 0}));
    // A box: its centre in the plan and its bottom.
    EXPECT_EQ(w.arrivalPoint("FLOOR"), (ArrivalPoint{{0, 0}, 0}));
    EXPECT_EQ(w.arrivalPoint("NOWHERE"), std::nullopt);
    // A way point wins over an earlier object of the same name.
    LevelObject way;
    way.tag = "WAYP";
    way.name = "floor";
    way.pos = {5, 6, 7};
    w.data.objs.push_back(way);
    EXPECT_EQ(w.arrivalPoint("FLOOR"), (ArrivalPoint{{5, 6}, 7}));
}

TEST(WorldHands, HandPoseAndWorldPose) {
    HandsGame g({100, 200, 50});
    World& w = g.world();
    const auto key = g.hold("KEY", "KEY", *g.player, "RTHAND");
    // The right hand starts at the body's end (0, 50, 30) and points along x; KEY's grip turns it
    // back a quarter turn and moves it 10Y (204 units along the hand) and 5LENGTH (102 along the grip).
    const auto pose = w.handPose(*g.player, *key);
    ASSERT_TRUE(pose);
    expectNear(pose->pos, {214, 152, 30}, "grip");
    expectNear(pose->matrix, Mat3::identity, "grip turn");

    // In the world: turned by minus the heading, at the figure.
    g.player->heading = 90;
    const auto placed = w.itemWorldPose(*key);
    ASSERT_TRUE(placed);
    expectNear(placed->pos, {252, -14, 80}, "world grip");
    expectNear(placed->matrix, Mat3{{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}}, "world turn");
    expectNear(*w.itemEnginePos(*key), {252, -14, 80}, "engine position");

    // A frame index past the frames is the last frame.
    g.player->idx = 99;
    expectNear(w.handPose(*g.player, *key)->pos, {214, 152, 30}, "clamped frame");

    // No pose without a slot, for a slot that is no limb, or without frames.
    const auto loose = g.add("LOOSE", "KEY", Vec3d{1, 2, 3});
    EXPECT_EQ(w.handPose(*g.player, *loose), std::nullopt);
    loose->slot = "INVENTORY";
    EXPECT_EQ(w.handPose(*g.player, *loose), std::nullopt);
    loose->owner = "NOBODY";
    EXPECT_EQ(w.itemWorldPose(*loose), std::nullopt);  // held, by no figure of the world
    g.player->frames = nullptr;
    EXPECT_EQ(w.handPose(*g.player, *key), std::nullopt);
    EXPECT_EQ(w.itemWorldPose(*key), std::nullopt);
    EXPECT_EQ(w.itemEnginePos(*key), g.player->pos);  // the holder's position instead

    // A lying item: its position and matrix, when it has both.
    const auto ground = g.add("GROUND", "KEY", Vec3d{1, 2, 3});
    EXPECT_EQ(w.itemWorldPose(*ground)->pos, (Vec3d{1, 2, 3}));
    ground->matrix.reset();
    EXPECT_EQ(w.itemWorldPose(*ground), std::nullopt);
}

TEST(WorldHands, DropsLandAtFootLevelWithTheLowestTurnedVertexOnIt) {
    HandsGame g({100, 200, 50});
    World& w = g.world();
    g.player->heading = 90;
    g.player->footOverride = 12;  // the feet 12 below the position: the floor at 38
    const auto key = g.hold("KEY", "KEY", *g.player, "RTHAND");
    const Vec3d grip = w.itemWorldPose(*key)->pos;

    // KEY lies turned a quarter turn about y: its vertex (10, 0, 0) goes to z = -10, the lowest.
    const Mat3 ground = w.groundMatrix(*key);
    expectNear(ground, Mat3{{{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}}, "ground turn");
    EXPECT_TRUE(w.placeItem(g.player.get(), *key, "GROUND", {}));
    EXPECT_EQ(key->owner, std::nullopt);
    EXPECT_EQ(key->slot, std::nullopt);
    EXPECT_EQ(key->matrix, ground);
    expectNear(*key->pos, {grip[0], grip[1], 48}, "dropped key");

    // Not in a hand: at the figure; SWORD has no ground turn and its lowest vertex is at -1. The
    // type's foot offset stands in when no override is set.
    const auto sword = g.add("SWORD", "SWORD", Vec3d{0, 0, 0});
    g.player->footOverride.reset();
    w.dropItem(*g.player, *sword);
    expectNear(*sword->pos, {100, 200, 50 - static_cast<double>(g.player->assets->footOffset) + 1}, "dropped sword");
    EXPECT_EQ(sword->matrix, Mat3::identity);

    // A figure without a position drops nothing.
    g.player->pos.reset();
    const auto coin = g.hold("COIN", "COIN", *g.player, "LTHAND");
    w.dropItem(*g.player, *coin);
    EXPECT_EQ(coin->slot, "LTHAND");
}

TEST(WorldHands, CarryingQueries) {
    HandsGame g;
    World& w = g.world();
    g.hold("KEY", "KEY", *g.player, "RTHAND");
    g.hold("MAP", "SCROLL", *g.player, "INVENTORY");
    const struct {
        const char* slot;
        std::optional<std::string> name;
        bool carrying;
    } cases[] = {
        {"RTHAND", "key", true},     {"LTHAND", "KEY", false},   {"anywhere", "KEY", true},
        {"INVENTORY", "KEY", false}, {"INVENTORY", "MAP", true}, {"INVENTORY", "SCROLL", true},
        {"INVENTORY", "ROPE", false}, {"RTHAND", std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.isCarryingItem(g.player.get(), c.slot, c.name), c.carrying) << c.slot << " " << c.name.value_or("-");
    EXPECT_FALSE(w.isCarryingItem(nullptr, "ANYWHERE", "KEY"));
    EXPECT_FALSE(w.isCarryingItem(g.hero.get(), "ANYWHERE", "KEY"));
}

TEST(WorldHands, PickupCandidatesCountDistancesInStepsOf256) {
    // The player at the origin faces (0, -1): every item below is straight in front.
    const struct {
        std::vector<double> distances;
        std::size_t winner;  // index into distances
    } cases[] = {
        {{300, 400}, 0}, {{400, 300}, 0},  // one step: the earlier
        {{300, 200}, 1},                   // a nearer step replaces
        {{300, 260}, 0},                   // the same step does not
        {{2300, 100}, 1},
    };
    for (const auto& c : cases) {
        HandsGame g;
        std::vector<std::shared_ptr<Item>> placed;
        for (const double d : c.distances) placed.push_back(g.add("COIN", "COIN", Vec3d{0, -d, 0}));
        EXPECT_EQ(g.world().pickupCandidate(*g.player, 2304, 60), placed[c.winner]) << c.distances[0] << " " << c.distances[1];
    }

    HandsGame g;
    World& w = g.world();
    // Below the reach but in no whole step of it: not taken.
    g.add("FAR", "COIN", Vec3d{0, -2350, 0});
    EXPECT_EQ(w.pickupCandidate(*g.player, 2400, 60), nullptr);
    EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 60), nullptr);
    // Held items, items without a position and missiles are no candidates.
    g.hold("HELD", "COIN", *g.hero, "LTHAND")->pos = Vec3d{0, -100, 0};
    g.add("NOWHERE", "COIN");
    auto missile = std::make_shared<Missile>("BOLT", "BOLT");
    missile->pos = Vec3d{0, -100, 0};
    w.addItem(missile);
    EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 60), nullptr);
    // The cone: 30 degrees off is inside 60, 90 degrees off is not.
    const auto side = g.add("SIDE", "COIN", Vec3d{-500, 0, 0});
    EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 60), nullptr);
    EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 91), side);
    g.player->heading = 90;  // now facing (-1, 0)
    EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 1), side);
    g.player->pos.reset();
    EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 60), nullptr);
}

TEST(WorldHands, ADeadFigureNearbyWidensTheSearch) {
    HandsGame g;
    World& w = g.world();
    ScriptVM& vm = g.vm();
    const auto behind = g.add("COIN", "COIN", Vec3d{0, 3000, 0});
    const auto guard = *w.figures.get(MiniGame::guard);  // at (30, 20)
    EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 60), nullptr);

    vm.objects["GUARD"] = ints({0, 0, 0, 0, 0, 1});
    EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 60), behind);  // reach 4096, no cone
    guard->hidden = true;
    EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 60), nullptr);
    guard->hidden = false;
    guard->pos = Vec3d{0, 2048, 0};  // not within 2048
    EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 60), nullptr);
    guard->pos = Vec3d{30, 20, 0};
    for (const auto& alive : {ints({1, 0, 0, 0, 0, 1}), ints({0, 0, 0, 0, 0, 0}), ints({0, 0, 0, 0, 0}),
                              std::vector<ScriptValue>{ScriptValue::ofInt(0), ScriptValue::ofInt(0), ScriptValue::ofInt(0),
                                                       ScriptValue::ofInt(0), ScriptValue::ofInt(0), ScriptValue::ofStr("1")}}) {
        vm.objects["GUARD"] = alive;
        EXPECT_EQ(w.pickupCandidate(*g.player, 2304, 60), nullptr);
    }
}

TEST(WorldHands, ThePickUpKey) {
    HandsGame g;
    World& w = g.world();
    EXPECT_FALSE(w.playerPickup(*g.player));  // nothing held, nothing in front

    // Empty hands and a left-handed item in front: it becomes the pick target.
    const auto sword = g.add("SWORD", "SWORD", Vec3d{0, -300, 0});
    EXPECT_TRUE(w.playerPickup(*g.player));
    EXPECT_EQ(g.player->motion, "PICK_UP_LTHAND");
    EXPECT_EQ(w.itemState->pickTargets.at("PLAYER"), "SWORD");
    EXPECT_FALSE(w.playerPickup(*g.player));  // already playing it
    w.itemState->pickTargets.clear();

    // Something in the left hand, the right free and a right-handed item in front: no target.
    sword->owner = "PLAYER";
    sword->slot = "LTHAND";
    const auto key = g.add("KEY", "KEY", Vec3d{0, -300, 0});
    EXPECT_TRUE(w.playerPickup(*g.player));
    EXPECT_EQ(g.player->motion, "PICK_UP_RTHAND");
    EXPECT_TRUE(w.itemState->pickTargets.empty());

    // Both hands full: put the left one down.
    g.hold("RING", "RING", *g.player, "RTHAND");
    EXPECT_TRUE(w.playerPickup(*g.player));
    EXPECT_EQ(g.player->motion, "PUT_DOWN_LTHAND");

    // The left hand free, the right full: a right-handed item in front puts the right one down,
    // and so does nothing in front.
    sword->owner.reset();
    sword->slot.reset();
    sword->pos.reset();
    EXPECT_TRUE(w.playerPickup(*g.player));
    EXPECT_EQ(g.player->motion, "PUT_DOWN_RTHAND");
    key->pos.reset();
    g.player->finished = true;
    EXPECT_TRUE(w.playerPickup(*g.player));
    EXPECT_EQ(g.player->motion, "PUT_DOWN_RTHAND");
}

TEST(WorldHands, ATypeBlockRunsInsteadOfTheMotion) {
    HandsGame g;
    World& w = g.world();
    // HERO1 stands at (10, 20) facing 90 degrees, that is towards -x.
    const auto sword = g.add("SWORD", "SWORD", Vec3d{-290, 20, 0});
    EXPECT_EQ(w.pickupCandidate(*g.hero, 2304, 60), sword);
    EXPECT_TRUE(w.playerPickup(*g.hero));
    EXPECT_EQ(g.vm().objectRecord("HERO1")[3], ScriptValue::ofInt(7));  // HERO_PICK_UP_LTHAND ran
    EXPECT_EQ(g.hero->motion, "STAND");
    EXPECT_EQ(w.itemState->pickTargets.at("HERO1"), "SWORD");
    // Without the block, the motion, which HERO lacks.
    EXPECT_FALSE(w.startItemMotion(*g.hero, "PICK_UP_RTHAND"));
}

}  // namespace
}  // namespace quarvane
