// Texture animation: the ANIMATE statement, the texture clock and the per-tick step.
#include <gtest/gtest.h>

#include <limits>

#include "formats/PyRandom.h"
#include "script/ScriptVM.h"
#include "support/MeshBuilder.h"
#include "world/EntityRecords.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/ItemState.h"
#include "world/WorldAssets.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MeshBuilder;
using testing::MiniGame;
using testing::SessionGame;
using testing::WorldGame;

using Rand = std::function<std::int64_t(std::int64_t, std::int64_t)>;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

ScriptValue str(const char* text) { return ScriptValue::ofStr(text); }
ScriptValue num(std::int64_t value) { return ScriptValue::ofInt(value); }

// A process of the session's VM that no block runs: ANIMATE reads only its current figure and item.
std::shared_ptr<ScriptProcess> process(ScriptVM& vm, std::optional<std::string> curFig = std::nullopt,
                                       std::optional<std::string> curItem = std::nullopt) {
    ScriptContext context;
    context.curFig = std::move(curFig);
    context.curItem = std::move(curItem);
    return std::make_shared<ScriptProcess>(vm, 999, nullptr, nullptr, context);
}

std::int64_t mode(std::initializer_list<const char*> words) {
    std::int64_t bits = 0;
    for (const char* w : words) bits |= World::animWords.at(w);
    return bits;
}

TEST(TextureAnim, StepSequences) {
    struct Case {
        const char* what;
        std::int64_t mode;
        std::int64_t n;
        std::int64_t frame;   // at the start
        std::int64_t period;  // clock units; the clock counts 2 a tick
        std::vector<std::int64_t> frames;  // after each tick
        std::int64_t modeAfter;
    };
    const std::vector<Case> cases = {
        {"INCREMENT wraps", mode({"INCREMENT"}), 4, 0, 2, {1, 2, 3, 0, 1}, 1},
        {"INCREMENT YOYO turns at both ends", mode({"INCREMENT", "YOYO"}), 4, 0, 2, {1, 2, 3, 2, 1, 0, 1}, 5},
        {"DECREMENT TO_LIMIT stops at 0", mode({"DECREMENT", "TO_LIMIT"}), 4, 2, 2, {1, 0, 0}, 10},
        {"INCREMENT TO_LIMIT stops at n - 1", mode({"INCREMENT", "TO_LIMIT"}), 4, 2, 2, {3, 3}, 9},
        {"DECREMENT LOOP wraps below 0", mode({"DECREMENT", "LOOP"}), 4, 1, 2, {0, 3, 2}, 2},
        {"INCREMENT ONCE steps once", mode({"INCREMENT", "ONCE"}), 4, 0, 2, {1, 1, 1}, 0},
        {"RESET alone has no step", mode({"RESET"}), 4, 0, 2, {0, 0}, 16},
        {"INCREMENT RESET is unbounded", mode({"INCREMENT", "RESET"}), 4, 2, 2, {3, 4, 5, 6}, 17},
        {"YOYO with TO_LIMIT is unbounded", mode({"INCREMENT", "YOYO", "TO_LIMIT"}), 2, 1, 2, {2, 3}, 13},
        {"YOYO on one frame stays forward", mode({"INCREMENT", "YOYO"}), 1, 0, 2, {0, 0}, 5},
        {"DECREMENT YOYO turns forward at 0", mode({"DECREMENT", "YOYO"}), 3, 1, 2, {0, 1, 2, 1}, 6},
        {"period 4 steps every other tick", mode({"INCREMENT"}), 4, 0, 4, {0, 1, 1, 2, 2}, 1},
        {"FREEZE never steps", mode({"FREEZE"}), 4, 2, 2, {2, 2}, 0},
        {"no frames never steps", mode({"INCREMENT"}), 0, 0, 2, {0, 0}, 1},
    };
    const Rand noRandom = [](std::int64_t, std::int64_t) -> std::int64_t { ADD_FAILURE() << "drew"; return 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As ANIMATE leaves it at clock 0: the first step is due one period later.
        TextureAnim anim{c.frame, c.mode, c.period, c.period, c.n};
        std::vector<std::int64_t> seen;
        for (std::size_t tick = 1; tick <= c.frames.size(); ++tick) {
            World::advanceTexture(anim, static_cast<std::int64_t>(tick) * 2, noRandom);
            seen.push_back(anim.frame);
        }
        EXPECT_EQ(seen, c.frames);
        EXPECT_EQ(anim.mode, c.modeAfter);
    }
}

TEST(TextureAnim, StepTimingRandomAndSaturation) {
    std::vector<std::pair<std::int64_t, std::int64_t>> draws;
    const Rand rand = [&](std::int64_t a, std::int64_t b) {
        draws.emplace_back(a, b);
        return std::int64_t{2};
    };
    TextureAnim anim{0, mode({"RANDOM"}), 6, 10, 5};
    World::advanceTexture(anim, 9, rand);  // not due: nothing, no draw
    EXPECT_EQ(anim, (TextureAnim{0, 3, 6, 10, 5}));
    EXPECT_TRUE(draws.empty());
    World::advanceTexture(anim, 12, rand);  // due (late): next counts from the clock
    EXPECT_EQ(anim, (TextureAnim{2, 3, 6, 18, 5}));
    EXPECT_EQ(draws, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 4}}));

    // A huge period means "not again": next sticks at the largest clock value.
    TextureAnim huge{0, 1, kMax - 3, 0, 4};
    World::advanceTexture(huge, 100, rand);
    EXPECT_EQ(huge.frame, 1);
    EXPECT_EQ(huge.next, kMax);
    World::advanceTexture(huge, kMax - 1, rand);
    EXPECT_EQ(huge.frame, 1);
}

TEST(TextureAnim, MiniGameMeshHasAnimatedTextures) {
    WorldGame game;
    const auto assets = game.world->asset(MiniGame::sampleType);
    ASSERT_NE(assets, nullptr);
    const EORMesh& mesh = assets->assets->mesh;
    // After the art-pack textures STONE and BLANK come animatedTextures(): STONE, the flame, the eyes.
    ASSERT_EQ(mesh.textures.size(), 5u);
    EXPECT_EQ(mesh.textures[3].name, "FlameLig");
    EXPECT_EQ(mesh.frames.at(3).size(), static_cast<std::size_t>(MiniGame::flameFrames));
    EXPECT_EQ(mesh.frames.at(4).size(), 1u);
    EXPECT_FALSE(mesh.frames.contains(2));
}

TEST(TextureAnim, AnimateStoresTheRecord) {
    SessionGame game;
    World& w = game.world();
    ScriptVM& vm = game.vm();
    vm.tick = 10;  // textureClock 20
    const auto proc = process(vm);
    const auto hero = w.figure(std::optional<std::string>(MiniGame::figure));
    ASSERT_NE(hero, nullptr);
    const std::string flame = "FLAMELIG";

    // Matched by its first 8 characters, in any case; no words and no number: frozen, period 15.
    w.cmdAnimate(*proc, {str("hero1"), str("flamelights")});
    EXPECT_EQ(hero->anim, (std::map<std::string, TextureAnim>{{flame, {0, 0, 15, 35, 4}}}));

    struct Case {
        const char* what;
        std::vector<ScriptValue> rest;  // after the object and the texture
        std::int64_t mode;
        std::int64_t period;
    };
    const std::vector<Case> cases = {
        {"period 0", {num(0)}, 0, 15},
        {"negative period", {num(-4)}, 0, 15},
        {"words in any case and a period", {str("increment"), str("Yoyo"), num(6)}, 5, 6},
        {"only the first integer counts", {num(0), num(5), str("DECREMENT")}, 2, 15},
        {"unknown words and lists add nothing", {str("FAST"), ScriptValue::ofList({num(3)}), str("ONCE")}, 32, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ScriptValue> args{str("HERO1"), str("FlameLight")};
        args.insert(args.end(), c.rest.begin(), c.rest.end());
        w.cmdAnimate(*proc, args);
        EXPECT_EQ(hero->anim.at(flame), (TextureAnim{0, c.mode, c.period, 20 + c.period, 4}));
    }

    // The single-frame texture, through CURFIG.
    const auto own = process(vm, std::string(MiniGame::figure));
    w.cmdAnimate(*own, {str("CURFIG"), str("EYES"), str("RANDOM"), num(kMax)});
    EXPECT_EQ(hero->anim.at("EYES"), (TextureAnim{0, 3, kMax, kMax, 1}));
    EXPECT_TRUE(w.warnings().empty());
}

TEST(TextureAnim, AnimateKeepsFrameAndResets) {
    SessionGame game;
    World& w = game.world();
    const auto proc = process(game.vm());
    const auto hero = w.figure(std::optional<std::string>(MiniGame::figure));
    ASSERT_NE(hero, nullptr);

    // A later ANIMATE keeps the frame reached and the frame count of the record.
    hero->anim["FLAMELIG"] = TextureAnim{3, 1, 2, 0, 7};
    w.cmdAnimate(*proc, {str("HERO1"), str("FLAMELIGHT"), str("INCREMENT"), str("RESET")});
    EXPECT_EQ(hero->anim.at("FLAMELIG"), (TextureAnim{3, 17, 15, 15, 7}));
    w.cmdAnimate(*proc, {str("HERO1"), str("FLAMELIGHT"), str("FREEZE")});
    EXPECT_EQ(hero->anim.at("FLAMELIG").frame, 3);
    // RESET alone (words worth 0 beside it) starts again at frame 0.
    w.cmdAnimate(*proc, {str("HERO1"), str("FLAMELIGHT"), str("RESET"), str("LOOP")});
    EXPECT_EQ(hero->anim.at("FLAMELIG"), (TextureAnim{0, 16, 15, 15, 7}));
}

TEST(TextureAnim, AnimateFailuresAreSilent) {
    SessionGame game;
    World& w = game.world();
    const auto proc = process(game.vm());
    const auto hero = w.figure(std::optional<std::string>(MiniGame::figure));
    ASSERT_NE(hero, nullptr);
    const std::vector<std::vector<ScriptValue>> calls = {
        {},
        {str("HERO1")},
        {str("HERO1"), num(1)},            // the texture must be a text
        {str("HERO1"), str("STONE")},      // not animated
        {str("HERO1"), str("NOSUCH")},
        {str("NOBODY"), str("EYES")},      // no figure and no item
        {str("CURFIG"), str("EYES")},      // the process has no current figure
        {str("CURITEM"), str("EYES")},     // nor a current item
    };
    for (const auto& args : calls) w.cmdAnimate(*proc, args);
    EXPECT_TRUE(hero->anim.empty());
    EXPECT_TRUE(w.warnings().empty());
}

TEST(TextureAnim, AnimateOnItems) {
    SessionGame game;
    World& w = game.world();
    // Two animated textures of one name: the lower index wins.
    MeshBuilder lamp;
    lamp.animated("GLOW", 1, 1, {Bytes{1}, Bytes{2}, Bytes{3}}).animated("glow", 1, 1, {Bytes{1}, Bytes{2}});
    w.itemState->meshes["LAMP"] = lamp.mesh;
    w.itemState->meshes["ROCK"] = std::nullopt;
    const auto first = std::make_shared<Item>("LAMP", "LAMP", std::nullopt);
    const auto second = std::make_shared<Item>("LAMP", "LAMP", std::nullopt);
    second->key = "LAMP#2";
    const auto rock = std::make_shared<Item>("ROCK", "ROCK", std::nullopt);
    w.items.set("LAMP", first);
    w.items.set("LAMP#2", second);
    w.items.set("ROCK", rock);

    // By type: the first item of the type.
    w.cmdAnimate(*process(game.vm()), {str("lamp"), str("glow"), str("INCREMENT")});
    EXPECT_EQ(first->anim.at("GLOW").n, 3);
    EXPECT_TRUE(second->anim.empty());
    // CURITEM: the process's current item.
    w.cmdAnimate(*process(game.vm(), std::nullopt, "LAMP#2"), {str("CURITEM"), str("GLOW")});
    EXPECT_EQ(second->anim.at("GLOW"), (TextureAnim{0, 0, 15, 15, 3}));
    // An item type without a mesh.
    w.cmdAnimate(*process(game.vm()), {str("ROCK"), str("GLOW")});
    EXPECT_TRUE(rock->anim.empty());
}

TEST(TextureAnim, AnimateReadsAnItemMeshNotReadBefore) {
    // A hidden LAMP that nothing has drawn: its mesh file is read for ANIMATE itself.
    SessionGame game;
    World& w = game.world();
    const auto lamp = w.addItem(std::make_shared<Item>("LAMP", "LAMP", std::nullopt));
    lamp->hidden = true;
    ASSERT_FALSE(w.itemState->meshes.contains("LAMP"));
    w.cmdAnimate(*process(game.vm()), {str("LAMP"), str("flame"), str("INCREMENT"), num(2)});
    EXPECT_EQ(lamp->anim.at("FLAME"), (TextureAnim{0, mode({"INCREMENT"}), 2, w.textureClock() + 2, 2}));
    game.session->tick();
    EXPECT_EQ(lamp->anim.at("FLAME").frame, 1);
}

TEST(TextureAnim, ClockExcludesFrozenTicks) {
    WorldGame bare;
    EXPECT_EQ(bare.world->gameTick(), 0);  // no VM
    EXPECT_EQ(bare.world->textureClock(), 0);

    SessionGame game;
    World& w = game.world();
    game.vm().tick = 9;
    EXPECT_EQ(w.textureClock(), 18);
    w.show.frozen = true;
    w.show.frozenSince = 5;
    w.show.frozenTicks = 1;
    EXPECT_EQ(w.gameTick(), 5);
    EXPECT_EQ(w.textureClock(), 8);
}

TEST(TextureAnim, FrozenShowHoldsTheAnimations) {
    SessionGame game;
    World& w = game.world();
    const auto hero = w.figure(std::optional<std::string>(MiniGame::figure));
    ASSERT_NE(hero, nullptr);
    w.cmdAnimate(*process(game.vm()), {str("HERO1"), str("FLAMELIGHT"), str("INCREMENT"), num(2)});
    const auto frame = [&] { return hero->anim.at("FLAMELIG").frame; };

    game.session->tick();  // the world's step advances it: due one tick after ANIMATE
    EXPECT_EQ(frame(), 1);

    w.show.frozen = true;
    w.show.frozenSince = game.vm().tick;
    for (int i = 0; i < 3; ++i) game.session->tick();
    EXPECT_EQ(frame(), 1);

    // Running again, the clock goes on from where it stood.
    w.show.frozen = false;
    w.show.frozenSince.reset();
    w.show.frozenTicks = 3;
    game.session->tick();
    EXPECT_EQ(frame(), 2);
    game.session->tick();
    EXPECT_EQ(frame(), 3);
}

TEST(TextureAnim, RandomDrawsInKeyOrderFiguresFirst) {
    WorldGame game;
    World& w = *game.world;
    const auto hero = w.figure(std::optional<std::string>(MiniGame::figure));
    const auto guard = w.figure(std::optional<std::string>(MiniGame::guard));
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(guard, nullptr);
    const auto item = std::make_shared<Item>("LAMP", "LAMP", std::nullopt);
    w.items.set("LAMP", item);
    // The clock is 0 without a VM: next 0 is due, next 1 is not.
    const std::int64_t random = mode({"RANDOM"});
    item->anim["A"] = TextureAnim{0, random, 2, 0, 7};
    hero->anim["B"] = TextureAnim{0, random, 2, 0, 1000};
    hero->anim["A"] = TextureAnim{0, random, 2, 0, 100};
    hero->anim["C"] = TextureAnim{0, random, 2, 1, 50};  // not due: draws nothing
    guard->anim["Z"] = TextureAnim{0, random, 2, 0, 10};

    PyRandom expected = w.rng;
    // Figures in table order (HERO1 was created first), each in key order, then the items.
    const std::int64_t heroA = expected.randint(0, 99);
    const std::int64_t heroB = expected.randint(0, 999);
    const std::int64_t guardZ = expected.randint(0, 9);
    const std::int64_t itemA = expected.randint(0, 6);
    ASSERT_EQ(w.figures.keys().front(), MiniGame::figure);

    w.stepTextures();
    EXPECT_EQ(hero->anim.at("A").frame, heroA);
    EXPECT_EQ(hero->anim.at("B").frame, heroB);
    EXPECT_EQ(hero->anim.at("C").frame, 0);
    EXPECT_EQ(guard->anim.at("Z").frame, guardZ);
    EXPECT_EQ(item->anim.at("A").frame, itemA);
    EXPECT_EQ(w.rng.state(), expected.state());
}

}  // namespace
}  // namespace quarvane
