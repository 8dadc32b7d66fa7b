// Explosions: the figure's posed mesh cut into pieces, the pieces' flight, bounces and expiry, their
// drawings, and the EXPLODE statement; and the posed figure meshes they are cut from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "formats/IntMath.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/StatementScripts.h"
#include "world/WorldAssets.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::runLines;
using testing::WorldHarness;

// The game with the foundry, on its level; the sample names of the game resolve to their index.
struct Foundry : WorldHarness {
    Foundry() : WorldHarness(MiniGame::withFoundry(), Start::built, MiniGame::foundry) {
        const std::vector<std::string> names = MiniGame::withFoundry().sampleNames;
        world().soundNameProbe = [names](const std::string& name) -> std::optional<std::int64_t> {
            const auto found = std::find(names.begin(), names.end(), name);
            if (found == names.end()) return std::nullopt;
            return found - names.begin();
        };
    }
    // The foundry's own sample comes last, after every sample of the standard game.
    std::int64_t metalHitsSample() const {
        return static_cast<std::int64_t>(MiniGame::withFoundry().sampleNames.size()) - 1;
    }

    // A piece of one vertex (at its centre) held by the box `area`.
    std::shared_ptr<Fragment> piece(IntVec3 pos, IntVec3 vel, std::optional<std::int64_t> area = 0,
                                    std::int64_t end = 1000000) {
        auto p = std::make_shared<Fragment>();
        p->mesh = std::make_shared<const EORMesh>();
        p->rel = {{0, 0, 0}};
        p->pos = pos;
        p->vel = vel;
        p->end = end;
        p->area = area;
        world().fragments.push_back(p);
        return p;
    }
    // The sample indices of the sounds started so far.
    std::vector<std::int64_t> sounds() const {
        std::vector<std::int64_t> out;
        for (const SoundHandle& s : world().soundHandles) out.push_back(s.index);
        return out;
    }
};

bool samePiece(const Fragment& a, const Fragment& b) {
    return *a.mesh == *b.mesh && a.rel == b.rel && a.pos == b.pos && a.vel == b.vel && a.end == b.end &&
           a.angle == b.angle && a.area == b.area;
}

TEST(Explosions, PiecesAreCutFromBlocksOfTenPolygons) {
    struct Case {
        const char* figure;
        std::vector<std::pair<int, int>> pieces;  // first polygon and count
    };
    for (const Case& c : {Case{MiniGame::imp, {{0, 1}}},
                          Case{MiniGame::guardian, {{0, 1}, {10, 2}, {20, 3}, {30, 4}, {40, 5}}}}) {
        SCOPED_TRACE(c.figure);
        Foundry h;
        World& w = h.world();
        const auto fig = h.figure(c.figure);
        fig->heading = 30;
        const std::vector<Point3> posed = *w.posed(*fig);
        const EORMesh& mesh = fig->assets->assets->mesh;
        w.spawnShrapnel(*fig);
        ASSERT_EQ(w.fragments.size(), c.pieces.size());
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            const auto [first, count] = c.pieces[i];
            const Fragment& piece = *w.fragments[i];
            // Triangle j spans vertices j to j + 2, so the piece holds vertices first to first + count + 1.
            ASSERT_EQ(piece.mesh->polys.size(), static_cast<std::size_t>(count));
            ASSERT_EQ(piece.rel.size(), static_cast<std::size_t>(count + 2));
            for (int j = 0; j < count; ++j) {
                const EORPoly& cut = piece.mesh->polys[static_cast<std::size_t>(j)];
                const EORPoly& whole = mesh.polys[static_cast<std::size_t>(first + j)];
                EXPECT_EQ(cut.vi, (std::vector<std::int32_t>{j, j + 1, j + 2}));
                EXPECT_EQ(cut.tex, whole.tex);
                EXPECT_EQ(cut.uv, whole.uv);
                EXPECT_EQ(cut.color, whole.color);
            }
            EXPECT_EQ(piece.mesh->verts, piece.rel);
            EXPECT_EQ(piece.mesh->textures, mesh.textures);
            // The centre: the mean of the polygon centres, rounded.
            Vec3d centre{0, 0, 0};
            for (int j = first; j < first + count; ++j)
                for (int axis = 0; axis < 3; ++axis)
                    centre[axis] += (posed[j][axis] + posed[j + 1][axis] + posed[j + 2][axis]) / 3 / count;
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_EQ(piece.pos[axis], roundHalfEven(centre[axis]));
                for (int v = 0; v < count + 2; ++v)
                    EXPECT_NEAR(piece.rel[v][axis] + centre[axis], posed[first + v][axis], 1e-9);
            }
            EXPECT_EQ(piece.area, fig->area);
            EXPECT_EQ(piece.angle, 0);
        }
    }
}

TEST(Explosions, FourDrawsPerPieceMakeEqualPiecesFromEqualGenerators) {
    Foundry a;
    Foundry b;
    for (Foundry* h : {&a, &b}) {
        h->tick(7);
        h->world().rng = PyRandom(4242);
        h->figure(MiniGame::guardian)->area = 0;
    }
    const std::int64_t now = 2 * a.vm().tick;
    a.world().spawnShrapnel(*a.figure(MiniGame::guardian));
    b.world().spawnShrapnel(*b.figure(MiniGame::guardian));
    ASSERT_EQ(a.world().fragments.size(), 5u);
    ASSERT_EQ(b.world().fragments.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(samePiece(*a.world().fragments[i], *b.world().fragments[i])) << i;
    EXPECT_EQ(a.world().rng.state(), b.world().rng.state());

    PyRandom reference(4242);
    for (std::size_t i = 0; i < 5; ++i) {
        const std::int64_t x = reference.randbelow(513) - 256;
        const std::int64_t y = reference.randbelow(515) - 257;
        const std::int64_t z = reference.randbelow(517) - 258;
        const std::int64_t life = reference.randbelow(60);
        const double length = std::sqrt(static_cast<double>(x * x + y * y + z * z));
        const Fragment& piece = *a.world().fragments[i];
        IntVec3 vel{};
        for (int axis = 0; axis < 3; ++axis) {
            const double unit = static_cast<double>((axis == 0 ? x : axis == 1 ? y : z) * 256) / length;
            vel[axis] = static_cast<std::int64_t>(std::floor(static_cast<double>(static_cast<std::int64_t>(unit) * 4505) / 256));
        }
        EXPECT_EQ(piece.vel, vel) << i;
        // Size 1 lives 120 to 149 ticks, size 5 none to 29: in half ticks from now.
        const std::int64_t size = static_cast<std::int64_t>(i) + 1;
        EXPECT_EQ(piece.end, now + (5 - size) * 60 + life) << i;
        EXPECT_GE(piece.end - now, (5 - size) * 60);
        EXPECT_LT(piece.end - now, (6 - size) * 60);
    }
    EXPECT_EQ(a.world().rng.state(), reference.state());  // nothing else was drawn
}

TEST(Explosions, PiecesFlyBounceAndFall) {
    struct Case {
        const char* what;
        IntVec3 pos, vel;
        std::optional<std::int64_t> area;
        IntVec3 wantPos, wantVel;
        bool sound;
    };
    const Case cases[] = {
        // (vel x 25) >> 8 a tick, then gravity takes 240.
        {"free flight", {0, 0, 1000}, {256, -256, 0}, 0, {25, -25, 1000}, {256, -256, -240}, false},
        {"off the x wall", {2040, 0, 100}, {1024, 0, 0}, 0, {2040, 0, 100}, {-1024, 0, -240}, true},
        {"off the far y wall", {0, -2040, 100}, {0, -1024, 0}, 0, {0, -2040, 100}, {0, 1024, -240}, true},
        {"reaching a bound", {0, 0, 4000}, {0, 0, 984}, 0, {0, 0, 4000}, {0, 0, -984 - 240}, true},
        // On the floor a fall is damped only when faster than 1024: -500 leaves with 500.
        {"soft floor", {0, 0, 10}, {0, 0, -500}, 0, {0, 0, 10}, {0, 0, 500 - 240}, true},
        {"hard floor", {0, 0, 10}, {0, 0, -2000}, 0, {0, 0, 10}, {0, 0, 1797 - 240}, true},
        {"two walls at once", {2040, 2040, 100}, {1024, 1024, 0}, 0, {2040, 2040, 100}, {-1024, -1024, -240}, true},
        {"no box", {2040, 0, 100}, {1024, 0, 0}, std::nullopt, {2140, 0, 100}, {1024, 0, -240}, false},
        {"a box out of range", {2040, 0, 100}, {1024, 0, 0}, 5, {2140, 0, 100}, {1024, 0, -240}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Foundry h;
        const auto p = h.piece(c.pos, c.vel, c.area);
        h.world().tickFragments();
        EXPECT_EQ(p->pos, c.wantPos);
        EXPECT_EQ(p->vel, c.wantVel);
        EXPECT_EQ(p->angle, 15);
        EXPECT_EQ(h.sounds(), c.sound ? std::vector<std::int64_t>{h.metalHitsSample()} : std::vector<std::int64_t>{});
    }

    // A box with no sample of its name bounces in silence.
    Foundry h;
    h.world().soundNameProbe = nullptr;
    const auto p = h.piece({2040, 0, 100}, {1024, 0, 0});
    h.world().tickFragments();
    EXPECT_EQ(p->vel[0], -1024);
    EXPECT_TRUE(h.sounds().empty());
}

TEST(Explosions, PiecesExpireAfterTheirTimeButNotWhileFrozen) {
    Foundry h;
    World& w = h.world();
    h.tick(10);
    const std::int64_t now = 2 * h.vm().tick;  // the pieces' clock counts half ticks
    const auto dying = h.piece({0, 0, 1000}, {}, 0, now - 1);
    const auto living = h.piece({0, 0, 1000}, {}, 0, now);
    w.tickFragments();
    EXPECT_EQ(dying->end, 0);  // marked, still listed (and drawn) until the next step
    EXPECT_EQ(living->end, now);
    EXPECT_EQ(w.fragments.size(), 2u);
    w.tickFragments();
    ASSERT_EQ(w.fragments.size(), 1u);
    EXPECT_EQ(w.fragments[0], living);

    // A freeze holds the clock where it began, and the ticks it lasted stay out of it afterwards.
    w.show.frozen = true;
    w.show.frozenSince = h.vm().tick;
    living->end = now + 1;
    h.tick(50);
    w.tickFragments();
    EXPECT_EQ(living->end, now + 1);
    w.show.frozen = false;
    w.show.frozenSince.reset();
    w.show.frozenTicks = 50;
    w.tickFragments();
    EXPECT_EQ(living->end, now + 1);
    h.tick(1);  // the world's own step moves the pieces once a tick
    EXPECT_EQ(living->end, 0);
    EXPECT_EQ(living->angle, 15 * 5);
}

TEST(Explosions, PiecesAreDrawnTurnedAndInFrontOfTheCamera) {
    Foundry h;
    World& w = h.world();
    const Camera& camera = w.data.cameras.at(MiniGame::foundryCamera);  // at y = -4000, looking along +y
    const auto turned = h.piece({100, 0, 500}, {});
    turned->rel = {{1, 2, 3}, {4, 0, -1}};
    turned->angle = 90;
    const auto near = h.piece({0, -3800, 500}, {});  // at depth 200
    near->rel = {{0, 0, 0}, {0, 500, 0}};
    const auto justFar = h.piece({0, -3799, 500}, {});
    const std::vector<DrawFigure> drawn = w.fragmentFigures(camera);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].name, "SHRAPNEL");
    EXPECT_EQ(drawn[0].mesh, turned->mesh);
    EXPECT_TRUE(drawn[0].anim.empty());
    ASSERT_EQ(drawn[0].world.size(), 2u);
    // A quarter turn about x: (x, y, z) becomes (x, -z, y).
    const std::vector<Point3> want{{101, -3, 502}, {104, 1, 500}};
    for (std::size_t v = 0; v < 2; ++v)
        for (std::size_t axis = 0; axis < 3; ++axis) EXPECT_NEAR(drawn[0].world[v][axis], want[v][axis], 1e-9);
    EXPECT_EQ(drawn[1].world, (std::vector<Point3>{{0, -3799, 500}}));
    EXPECT_EQ(drawn[1].mesh, justFar->mesh);
}

TEST(Explosions, ExplodeBlowsTheCurrentFigureApartAndWaits) {
    Foundry h;
    World& w = h.world();
    auto sword = std::make_shared<Item>("SWORD", "SWORD", std::optional<std::string>(MiniGame::guardian));
    auto other = std::make_shared<Item>("KEY", "KEY", std::optional<std::string>(MiniGame::imp));
    w.addItem(sword);
    w.addItem(other);

    const auto waiter = runLines(h, "EXPLODE\n", MiniGame::guardian);
    const auto fig = h.figure(MiniGame::guardian);
    EXPECT_TRUE(fig->exploded);
    EXPECT_EQ(w.fragments.size(), 5u);
    EXPECT_TRUE(sword->hidden);
    EXPECT_FALSE(other->hidden);
    EXPECT_TRUE(w.warnings().empty());
    // The VM tests the wait before its tick counts on: 150 ticks on, the next tick resumes it.
    const std::int64_t start = h.vm().tick;
    h.tick(150);
    EXPECT_EQ(h.vm().tick, start + 150);
    EXPECT_FALSE(waiter->done);
    h.tick(1);
    EXPECT_TRUE(waiter->done);

    // Once blown apart, a figure makes no more pieces, but the statement still waits.
    const std::size_t before = w.fragments.size();
    const auto again = runLines(h, "EXPLODE curfig\n", MiniGame::guardian);
    EXPECT_EQ(w.fragments.size(), before);
    h.tick(150);
    EXPECT_FALSE(again->done);
    h.tick(1);
    EXPECT_TRUE(again->done);
}

TEST(Explosions, ExplodeOptionsAndRefusals) {
    Foundry h;
    World& w = h.world();
    const auto goOn = runLines(h, "EXPLODE CURFIG continue\n", MiniGame::imp);
    EXPECT_TRUE(goOn->done);
    EXPECT_TRUE(h.figure(MiniGame::imp)->exploded);
    EXPECT_EQ(w.fragments.size(), 1u);

    const auto named = runLines(h, "EXPLODE guardian 3 \"\"\n", MiniGame::guardian);  // its own name; numbers and "" ignored
    EXPECT_FALSE(named->done);
    EXPECT_TRUE(h.figure(MiniGame::guardian)->exploded);

    const auto unknown = runLines(h, "EXPLODE CURFIG later\n", MiniGame::imp);
    EXPECT_FALSE(unknown->done);  // an unknown option waits
    EXPECT_EQ(std::count(w.warnings().begin(), w.warnings().end(), "EXPLODE LATER: unknown option (error 0x66)"), 1);

    const auto other = runLines(h, "EXPLODE guard1 CONTINUE\n", MiniGame::imp);
    EXPECT_TRUE(other->done);
    const auto nobody = runLines(h, "EXPLODE\n");
    EXPECT_TRUE(nobody->done);
    EXPECT_EQ(w.warnings(), (std::vector<std::string>{"EXPLODE LATER: unknown option (error 0x66)",
                                                      "EXPLODE GUARD1: not the current figure (error 0x4c)",
                                                      "EXPLODE CURFIG: not the current figure (error 0x4c)"}));
    EXPECT_EQ(w.fragments.size(), 6u);
}

TEST(Explosions, ADeadFigureExplodesToo) {
    Foundry h;
    World& w = h.world();
    const auto corpse = h.place(MiniGame::guardian, "CORPSE", {0, 0, 0}, 0);
    w.figures.remove("CORPSE");
    w.deadFigures["CORPSE"] = corpse;
    runLines(h, "EXPLODE CURFIG CONTINUE\n", "corpse");
    EXPECT_TRUE(corpse->exploded);
    EXPECT_EQ(w.fragments.size(), 5u);
}

TEST(Explosions, ExplodeWaitEndsWithTheWorld) {
    auto h = std::make_unique<Foundry>();
    const auto waiter = runLines(*h, "EXPLODE\n", MiniGame::imp);
    ASSERT_TRUE(waiter->waitPred);
    EXPECT_FALSE(waiter->waitPred());
    h.reset();
    EXPECT_TRUE(waiter->waitPred());
}

TEST(Explosions, PosedPlacesThePoseAtTheFigure) {
    Foundry h;
    World& w = h.world();
    const auto fig = h.figure(MiniGame::guardian);
    WorldAssets& assets = *fig->assets;
    fig->pos = Vec3d{100, 200, 5};
    fig->heading = 90;

    // The running motion, halfway through its first frame: the blended pose, placed.
    ASSERT_TRUE(fig->setMotion("WALK", true, false, false, false));
    const HeldPose walking = *w.poseState(*fig);
    fig->phase = 1;
    const Motion& walk = *assets.motion("WALK");
    const double fraction = w.poseState(*fig)->fraction;
    ASSERT_GT(fraction, 0);
    const auto blended = Scene::place(assets.pose(walk, 0, fraction), *fig->pos, -90);
    EXPECT_EQ(*w.posed(*fig), blended);

    // A held pose of a frame list of its own: that frame unblended, moved by the root's way
    // between its frames (50, -32 in the figure's frame; facing -x, its -y is the world's -x).
    MotionFrame from = walk.frames[0];
    from.pos = {0, 0, 30};
    MotionFrame to = walk.frames[1];
    to.pos = {100, -64, 30};
    const auto own = std::make_shared<const std::vector<MotionFrame>>(std::vector<MotionFrame>{from, to, to});
    EXPECT_EQ(w.subframeRoot(*fig, *own, 0, 0.5), (Vec3d{-32, -50, 0}));
    EXPECT_EQ(w.subframeRoot(*fig, *own, 0, 0.0), (Vec3d{0, 0, 0}));
    EXPECT_EQ(w.subframeRoot(*fig, *own, 2, 0.5), (Vec3d{0, 0, 0}));  // no next frame
    fig->heldPose = HeldPose{"WALK", own, 0, 0.5};
    EXPECT_EQ(*w.posed(*fig), Scene::place(assets.assets->pose(from), Point3{68, 150, 5}, -90));

    // Nothing to pose.
    fig->heldPose = HeldPose{"FLY", own, 0, 0};
    EXPECT_FALSE(w.posed(*fig));
    fig->heldPose = walking;
    fig->pos.reset();
    EXPECT_FALSE(w.posed(*fig));
}

TEST(Explosions, FiguresThatCannotBeCutMakeNoPieces) {
    Foundry h;
    World& w = h.world();
    const PyRandom::State before = w.rng.state();
    const auto unplaced = h.figure(MiniGame::guardian);
    unplaced->pos.reset();
    w.spawnShrapnel(*unplaced);
    const auto small = h.place(MiniGame::sampleType, "SMALL", {0, 0, 0}, 0);  // one polygon
    w.spawnShrapnel(*small);
    EXPECT_TRUE(w.fragments.empty());
    EXPECT_EQ(w.rng.state(), before);
}

}  // namespace
}  // namespace quarvane
