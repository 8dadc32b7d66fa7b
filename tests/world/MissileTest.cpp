// Missiles: the missile record and its type's properties, the integer vector rules, and the launch
// by FIRE and MAKEMISSILE on the MiniGame's missile range, with the point resolver they share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formats/Scene.h"
#include "formats/SkeletonPose.h"
#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::I;
using testing::MiniGame;
using testing::S;
using testing::WorldHarness;

// Extremes of the 64-bit range, used to check that the vector rules and the launch code give a
// defined answer rather than overflowing.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// A session on the missile range.
struct RangeGame : WorldHarness {
    // Built on the standard mini game and started at the missile range, so GUN, TARGET, AT, WALL,
    // the archer and the crossbow exist for each test.
    RangeGame() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::range) {}

    // The answer of the expression in a block run with that current figure and item.
    std::int64_t value(const std::string& expression, const std::optional<std::string>& curFig = std::nullopt,
                       const std::optional<std::string>& curItem = std::nullopt) {
        // Each call numbers its own block (SHOT1, SHOT2, …), so blocks added earlier in the same
        // session never clash by name.
        const std::string block = "SHOT" + std::to_string(++blocks);
        addScript("{ " + block + "\nRETURN " + expression + "\n}\n", block + ".scr");
        ScriptContext context;
        context.curFig = curFig;
        context.curItem = curItem;
        // The block's RETURN value comes back in retval; a non-integer answer is reported as -1,
        // so a test expecting 0 can tell a refusal from a wrong type.
        const ScriptValue answer = vm().spawn(block, {}, context, true, "level")->retval;
        return answer.isInt() ? answer.asInt() : -1;
    }
    // A process no block runs, for the direct calls.
    std::shared_ptr<ScriptProcess> as(const std::optional<std::string>& curFig = std::nullopt,
                                      const std::optional<std::string>& curItem = std::nullopt) {
        ScriptContext context;
        context.curFig = curFig;
        context.curItem = curItem;
        // The process id 999 and the null pointers give the command something to run in without
        // any block behind it; only the current figure and item in the context matter to the
        // calls.
        return std::make_shared<ScriptProcess>(vm(), 999, nullptr, nullptr, context);
    }
    std::shared_ptr<Missile> missile(const std::string& name) const {
        const auto* found = world().items.get(name);
        // Looks the missile up by its item key; a key that holds a plain item casts to null, the
        // same as an absent key.
        return found ? std::dynamic_pointer_cast<Missile>(*found) : nullptr;
    }
    std::shared_ptr<Missile> byHandle(std::int64_t handle) const {
        // Linear scan of every item, because FIRE and MAKEMISSILE answer a handle rather than the
        // key the missile got.
        for (const auto& item : world().items.values())
            if (auto m = std::dynamic_pointer_cast<Missile>(item); m && m->handle == handle) return m;
        return nullptr;
    }
    // Both warning helpers read the world's whole list, so counts are cumulative over the session
    // and earlier steps of a test add to them.
    std::int64_t warningCount() const { return static_cast<std::int64_t>(world().warnings().size()); }
    bool warned(const std::string& text) const {
        const auto& all = world().warnings();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    // Counter behind the block names in value().
    int blocks = 0;
};

// Closed-box test per axis: boxes that only share a face count as overlapping here, which is why
// the push-out checks below compare a clear point with one step back.
bool overlaps(const Hull& a, const Hull& b) {
    for (std::size_t i = 0; i < 3; ++i)
        if (a.lo[i] > b.hi[i] || b.lo[i] > a.hi[i]) return false;
    return true;
}

// Integer position of the missile as the world computes it, which truncates toward zero, as
// AimRowsAndBoxes shows.
IntVec3 at(const Missile& m) { return World::ipos(m); }

// --- MissileRules ---

TEST(MissileRules, NewMissileAndTypeProperties) {
    // Before any type properties are read, a missile has no gravity, elasticity 200, a zero
    // extent, no handle and identity rows.
    const Missile fresh("BOLT_2", "BOLT");
    EXPECT_EQ(fresh.key, "BOLT_2");
    EXPECT_FALSE(fresh.owner);
    EXPECT_FALSE(fresh.gravity);
    EXPECT_EQ(fresh.pos, (Vec3d{0, 0, 0}));
    EXPECT_EQ(fresh.rows, fixedIdentity);
    EXPECT_EQ(fresh.matrix, Mat3::identity);
    EXPECT_EQ(fresh.elasticity, 200);
    EXPECT_EQ(fresh.extent, (IntVec3{}));
    EXPECT_EQ(fresh.handle, 0);
    EXPECT_FALSE(fresh.carried);

    // Types from script: "10 20" supplies too few values and leaves the extent zero, a non-number
    // such as X reads as 0, only the first of "1 2" is kept, "+2" counts as yes, and "no" does not
    // clear gravity.
    RangeGame g;
    g.addScript("{ PAIR\n< EXTENT = 10 20 >\n< IS_BOUNCY = +2 >\n}\n"
                "{ ODD\n< EXTENT = 10 X 30 >\n< ELASTICITY = 1 2 >\n< HAS_GRAVITY = no >\n}\n"
                "{ HALF\n< EXTENT = 0.5 -10 1 >\n< IS_REFLECTIVE = 0 >\n}\n",
                "TYPES.scr");
    struct Case {
        const char* type;
        bool bouncy, reflective, gravity;
        std::int64_t elasticity;
        IntVec3 extent;
    };
    // Every extent value scales by 20.48 and truncates toward zero: 10 gives 204, 30 gives 614,
    // -10 gives -204, 0.5 gives 10 and 1 gives 20. NONE is an unknown type and keeps the defaults,
    // with gravity on.
    for (const Case& c : {Case{"NONE", false, false, true, 200, {0, 0, 0}}, Case{"BOLT", true, true, false, 120, {204, 204, 204}},
                          Case{"PAIR", true, false, true, 200, {0, 0, 0}}, Case{"ODD", false, false, true, 1, {204, 0, 614}},
                          Case{"HALF", false, false, true, 200, {0, -204, 20}}}) {
        Missile m(c.type, c.type);
        m.physicsLoaded = true;  // the type's properties are read whatever the item loader did
        // Reads the properties of the missile's type into its fields, overwriting the
        // constructor's defaults.
        g.world().missileTypeProps(m);
        EXPECT_EQ(m.bouncy, c.bouncy) << c.type;
        EXPECT_EQ(m.reflective, c.reflective) << c.type;
        EXPECT_EQ(m.gravity, c.gravity) << c.type;
        EXPECT_EQ(m.elasticity, c.elasticity) << c.type;
        EXPECT_EQ(m.extent, c.extent) << c.type;
    }
}

TEST(MissileRules, Unit24AndCross24) {
    using MissileRules::unit24;
    using V = std::vector<std::int64_t>;
    struct UnitCase {
        V in, out;
    };
    // unit24 scales a vector to length 256 and rounds: {3, 4, 0} gives 153.6 and 204.8, so 154 and
    // 205; {1, 1, 1} gives 147.8, so 148; {kMax, kMin, 0} gives 256 / sqrt 2, so ±181. A zero or
    // empty vector gives zeros, and a two-element input keeps two elements.
    for (const UnitCase& c : {UnitCase{{3, 4, 0}, {154, 205, 0}}, UnitCase{{1, 1, 1}, {148, 148, 148}},
                              UnitCase{{0, -5, 0}, {0, -256, 0}}, UnitCase{{0, 0, 0}, {0, 0, 0}}, UnitCase{{}, {0, 0, 0}},
                              UnitCase{{5, 0}, {256, 0}}, UnitCase{{kMax, kMin, 0}, {181, -181, 0}}})
        EXPECT_EQ(unit24(c.in), c.out) << ::testing::PrintToString(c.in);
    // The IntVec3 overload follows the same rule as the vector one.
    EXPECT_EQ(unit24(IntVec3{0, 0, -7}), (IntVec3{0, 0, -256}));

    using MissileRules::cross24;
    struct CrossCase {
        IntVec3 a, b, out;
    };
    // cross24 is the cross product shifted down by 8, so two unit-256 axes give a unit-256 axis: x
    // × y = z and y × z = x; {0, 0, 1} × {0, -1, 0} = {1, 0, 0} because the products are too small
    // for the shift to remove.
    for (const CrossCase& c : {CrossCase{{256, 0, 0}, {0, 256, 0}, {0, 0, 256}}, CrossCase{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
                               CrossCase{{0, 256, 0}, {0, 0, 256}, {256, 0, 0}}, CrossCase{{0, 0, 0}, {5, 6, 7}, {0, 0, 0}},
                               // Products beyond 64 bits wrap before the shift: defined, if meaningless.
                               CrossCase{{kMax, kMin, kMax}, {kMin, kMax, -1}, cross24(IntVec3{kMax, kMin, kMax}, IntVec3{kMin, kMax, -1})}})
        EXPECT_EQ(cross24(c.a, c.b), c.out);
    EXPECT_EQ(cross24(std::vector<std::int64_t>{256, 0}, IntVec3{0, 256, 0}), (IntVec3{0, 0, 256}));  // a missing z counts 0
}

TEST(MissileRules, SpinRowsAndSetRows) {
    using MissileRules::spinRows;
    const FixedMat3 start{{{256, 0, 0}, {0, 256, 0}, {0, 0, 256}}};
    // A spin of 90 on the first component turns rows 1 and 2 about row 0; 90 on the third turns
    // rows 0 and 1 about row 2.
    EXPECT_EQ(spinRows(start, {90, 0, 0}), (FixedMat3{{{256, 0, 0}, {0, 0, 256}, {0, -256, 0}}}));
    EXPECT_EQ(spinRows(start, {0, 0, 90}), (FixedMat3{{{0, 256, 0}, {-256, 0, 0}, {0, 0, 256}}}));
    EXPECT_EQ(spinRows(start, {0, 0, 0}), start);
    // At 45 each component is 256 × sin 45, about 181.02, rounded to 181.
    EXPECT_EQ(spinRows(start, {45, 0, 0})[1], (IntVec3{0, 181, 181}));
    // Any spin a script can store (16 bits) and any row give a defined answer.
    (void)spinRows(FixedMat3{{{kMax, kMin, 0}, {kMin, kMin, kMin}, {1, 2, 3}}}, {-32768, 32767, 12345});

    Missile m("BOLT", "BOLT");
    // setRows keeps the integer rows and also sets the floating matrix to each row divided by 256:
    // -256 gives -1, 128 gives 0.5, -512 gives -2.
    m.setRows({{{0, -256, 0}, {128, 0, 0}, {0, 0, -512}}});
    EXPECT_EQ(m.rows[1], (IntVec3{128, 0, 0}));
    EXPECT_EQ(m.matrix->r[0], (Vec3d{0, -1, 0}));
    EXPECT_EQ(m.matrix->r[1], (Vec3d{0.5, 0, 0}));
    EXPECT_EQ(m.matrix->r[2], (Vec3d{0, 0, -2}));
}

TEST(MissileRules, AimRowsAndBoxes) {
    RangeGame g;
    World& w = g.world();
    Missile m("BOLT", "BOLT");
    // aimRows leaves the rows unchanged when the velocity is zero or already lies along row 2.
    EXPECT_EQ(w.aimRows(m), fixedIdentity);  // no velocity: unchanged
    m.vel = {0, 0, -40};                     // along row 2: unchanged
    EXPECT_EQ(w.aimRows(m), fixedIdentity);
    m.vel = {100, 0, 0};
    // Velocity along x: the result has row 2 still z, row 1 at 256 along x turned over, and row 0
    // their cross.
    EXPECT_EQ(w.aimRows(m), (FixedMat3{{{0, 256, 0}, {-256, 0, 0}, {0, 0, 256}}}));
    m.vel = {0, 30, 40};
    // {0, 30, 40} is the 3-4-5 case: unit24 gives {0, 154, 205}, row 1 holds its negation and row
    // 2 the perpendicular {0, -205, 154}.
    EXPECT_EQ(w.aimRows(m), (FixedMat3{{{-256, 0, 0}, {0, -154, -205}, {0, -205, 154}}}));

    m.extent = {10, 20, 30};
    // missileBox is the position plus and minus the extent on each axis.
    EXPECT_EQ(World::missileBox(m, {100, -100, 0}), (Hull{{90, -120, -30}, {110, -80, 30}}));
    m.pos = Vec3d{-1.9, 2.9, -0.1};
    // ipos truncates toward zero: -1.9 to -1, 2.9 to 2, -0.1 to 0.
    EXPECT_EQ(World::ipos(m), (IntVec3{-1, 2, 0}));
    m.extent = {kMax, 0, 1};
    EXPECT_EQ(World::missileBox(m, {kMin, 0, kMax}).hi[2], kMin);  // wraps, never undefined
}

// --- MissileLaunch ---

TEST(MissileLaunch, FireNamesTheMissileAndAnswersItsHandle) {
    RangeGame g;
    World& w = g.world();
    // FIRE needs a type, a start and a destination name; a number in the third place counts as no
    // destination, and the refusal answers 0.
    EXPECT_EQ(g.value("FIRE BOLT GUN 5"), 0);
    EXPECT_TRUE(g.warned("FIRE: needs a type, a start and a destination"));
    EXPECT_EQ(g.value("FIRE BOLT GUN"), 0);
    // An empty start is refused too, yet across these three refusals only one warning is recorded.
    EXPECT_EQ(w.cmdFire(*g.as(), {S("BOLT"), S(""), S("TARGET")}), 0);
    EXPECT_EQ(g.warningCount(), 1);

    // Type, start and destination are matched regardless of case, and the type is stored in upper
    // case.
    const std::int64_t first = g.value("FIRE bolt gun target");
    const auto bolt = g.missile("BOLT");
    ASSERT_NE(bolt, nullptr);
    EXPECT_NE(first, 0);
    EXPECT_EQ(bolt->handle, first);
    EXPECT_EQ(bolt->type, "BOLT");
    EXPECT_EQ(bolt->vel, (IntVec3{0, 0, 0}));  // speed 0
    // Without integer arguments the missile takes a distance of 4096, speed 0, no spin and no
    // owner figure.
    EXPECT_EQ(bolt->dist, 4096);
    EXPECT_EQ(bolt->extent, (IntVec3{204, 204, 204}));  // the type's properties
    EXPECT_EQ(bolt->pos, (Vec3d{0, 0, 0}));
    EXPECT_EQ(bolt->ownerFig, nullptr);
    EXPECT_EQ(bolt->spin, (IntVec3{0, 0, 0}));
    // The answered handle is the id of a process that is still running, so a script can hold it
    // while the missile flies.
    const ScriptProcess* placeholder = g.vm().process(first);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->done);

    const std::int64_t second = g.value("FIRE BOLT GUN TARGET");
    ASSERT_NE(g.missile("BOLT_2"), nullptr);
    EXPECT_EQ(g.missile("BOLT_2")->handle, second);
    EXPECT_NE(second, first);
    // The second missile of a type gets the suffix _2 and is appended to the item table.
    EXPECT_EQ(w.items.keys().back(), "BOLT_2");  // at the end of the table
    // A name freed by a destroyed missile is taken again.
    w.items.remove("BOLT");
    // With BOLT removed, the next launch takes BOLT again instead of BOLT_3, so the name is the
    // first free one.
    g.value("FIRE BOLT GUN TARGET");
    EXPECT_NE(g.missile("BOLT"), nullptr);
    EXPECT_EQ(g.missile("BOLT_3"), nullptr);
    EXPECT_EQ(g.warningCount(), 1);
}

TEST(MissileLaunch, FireAimsAlongTheWayAndScalesTheSpeed) {
    RangeGame g;
    // GUN is at the origin, so the up row derived from the start's own coordinates is zero, and
    // crossing it with the way gives a zero side row.
    g.value("FIRE BOLT GUN AT 10 0 0 20");
    const auto atOrigin = g.missile("BOLT");
    ASSERT_NE(atOrigin, nullptr);
    // From the origin the up row (from the start's own coordinates) and so the side row vanish.
    EXPECT_EQ(atOrigin->rows, (FixedMat3{{{0, 0, 0}, {-256, 0, 0}, {0, 0, 0}}}));
    // Only row 1 survives, holding the way turned over, and the velocity runs along the way.
    EXPECT_EQ(atOrigin->vel, (IntVec3{1365, 0, 0}));
    EXPECT_EQ(atOrigin->dist, 2560);

    struct Case {
        const char* expression;
        FixedMat3 rows;
        IntVec3 vel;
        IntVec3 spin;
    };
    // Spin values keep their low 16 bits as signed: 65537 gives 1, -65536 gives 0, 32768 gives
    // -32768. Words such as NEAR and FAR between the integers are skipped.
    const std::vector<Case> cases = {
        // Up from the start point (4096, 0, 0) crossed with the way: z up, side along x.
        {"FIRE BOLT TARGET AT 16 16 0 1", {{{-256, 0, 0}, {0, -256, 0}, {0, 0, 256}}}, {0, 68, 0}, {0, 0, 0}},
        // The up row comes out pointing down: up and side are both turned over.
        {"FIRE BOLT TARGET AT 16 -16 0 1 5 6 7", {{{256, 0, 0}, {0, 256, 0}, {0, 0, 256}}}, {0, -68, 0}, {5, 6, 7}},
        // Integers are picked from anywhere after the third argument; spins keep 16 bits.
        {"FIRE BOLT GUN TARGET NEAR 10 FAR 65537 -65536 32768", {{{0, 0, 0}, {-256, 0, 0}, {0, 0, 0}}}, {682, 0, 0}, {1, 0, -32768}},
    };
    for (const Case& c : cases) {
        // Each FIRE answers a handle, so the missile is found by handle instead of guessing its
        // numbered name.
        const auto m = g.byHandle(g.value(c.expression));
        ASSERT_NE(m, nullptr) << c.expression;
        EXPECT_EQ(m->rows, c.rows) << c.expression;
        EXPECT_EQ(m->vel, c.vel) << c.expression;
        EXPECT_EQ(m->spin, c.spin) << c.expression;
    }
}

TEST(MissileLaunch, FireCarriesAFigureOrAnItem) {
    RangeGame g;
    World& w = g.world();
    // CARRY takes the next argument as what to carry; the integer after it is still read as the
    // speed.
    g.value("FIRE BOLT GUN TARGET CARRY PLAYER 10");
    const auto bolt = g.missile("BOLT");
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->vel, (IntVec3{682, 0, 0}));  // speed 10
    // A missile with a CARRY clause does not collide, whether or not anything is carried.
    EXPECT_TRUE(bolt->noCollide);
    const auto player = w.player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(bolt->carried);
    // The carried figure is linked both ways: the missile holds the figure and the figure's
    // carrier is the missile key.
    EXPECT_EQ(std::get<std::shared_ptr<Figure>>(*bolt->carried), player);
    EXPECT_EQ(player->carrier, "BOLT");

    g.value("FIRE BOLT GUN TARGET carry");  // CARRY last: nothing to carry
    ASSERT_NE(g.missile("BOLT_2"), nullptr);
    EXPECT_TRUE(g.missile("BOLT_2")->noCollide);
    EXPECT_FALSE(g.missile("BOLT_2")->carried);

    // A name that is no figure is looked up as an item type; the item is owned by the missile and
    // moved to the CARRIED slot.
    g.value("FIRE BOLT GUN TARGET CARRY CROSSBOW");  // an item by its type
    const auto third = g.missile("BOLT_3");
    ASSERT_NE(third, nullptr);
    const auto crossbow = w.itemByType(MiniGame::crossbow);
    ASSERT_TRUE(third->carried);
    EXPECT_EQ(std::get<std::shared_ptr<Item>>(*third->carried), crossbow);
    EXPECT_EQ(crossbow->owner, "BOLT_3");
    EXPECT_EQ(crossbow->slot, "CARRIED");

    // An unresolved CARRY target neither refuses the launch nor adds a warning.
    g.value("FIRE BOLT GUN TARGET CARRY NOBODY");  // unresolved: still launched, still noCollide
    ASSERT_NE(g.missile("BOLT_4"), nullptr);
    EXPECT_TRUE(g.missile("BOLT_4")->noCollide);
    EXPECT_FALSE(g.missile("BOLT_4")->carried);
    EXPECT_TRUE(w.warnings().empty());
}

TEST(MissileLaunch, UnknownPointsAndStartsInsideAWall) {
    RangeGame g;
    World& w = g.world();
    // An unknown start or destination refuses the launch with a warning naming the whole command
    // up to that argument.
    EXPECT_EQ(g.value("FIRE bolt GUN nowhere"), 0);
    EXPECT_TRUE(g.warned("FIRE bolt GUN nowhere: no such object"));
    EXPECT_EQ(g.value("FIRE BOLT NOWHERE AT 1 2 3"), 0);
    EXPECT_TRUE(g.warned("FIRE BOLT NOWHERE AT: no such object"));
    // Failed launches leave no item behind.
    EXPECT_EQ(w.items.size(), 1u);  // only the crossbow

    // The wall's centre is inside the solid box: finished before it flies.
    EXPECT_NE(g.value("FIRE BOLT WALL TARGET 5"), 0);
    const auto walled = g.missile("BOLT");
    ASSERT_NE(walled, nullptr);
    // The missile is placed at the wall's centre, and the wall's solid box contains that point.
    EXPECT_EQ(at(*walled), (IntVec3{2176, 0, 256}));
    EXPECT_EQ(walled->dist, Missile::finishedBeforeFlight);
    EXPECT_EQ(walled->vel, (IntVec3{0, 0, 0}));
    // The overlap is a volume: a box touching the wall's face starts in the open, one reaching
    // into it does not.
    const auto touching = w.spawnMissile("BOLT", {2048 - 204, 0, 0}, fixedIdentity, 2048, 100, {}, nullptr);
    // The touching box runs from 2048 - 408 to exactly 2048, so the wall's face alone does not
    // count as overlap; at 2048 - 100 the box reaches 104 units in and the missile is finished
    // with its velocity cleared.
    EXPECT_EQ(touching->dist, 100);
    const auto inside = w.spawnMissile("BOLT", {2048 - 100, 0, 0}, fixedIdentity, 2048, 100, {}, nullptr);
    EXPECT_EQ(inside->dist, Missile::finishedBeforeFlight);
}

TEST(MissileLaunch, MakeMissileFromTheCurrentItem) {
    RangeGame g;
    World& w = g.world();
    // Without a type as the first argument MAKEMISSILE warns and answers 0.
    EXPECT_EQ(g.value("MAKEMISSILE 1 2 3"), 0);
    EXPECT_TRUE(g.warned("MAKEMISSILE: needs a missile type"));
    // With a type but no resolvable current item or figure it refuses silently, so the warning
    // count stays at one.
    EXPECT_EQ(g.value("MAKEMISSILE BOLT"), 0);  // neither a current item nor a current figure
    EXPECT_EQ(g.value("MAKEMISSILE BOLT", std::string("NOBODY"), std::string("NOTHING")), 0);
    EXPECT_EQ(g.warningCount(), 1);
    EXPECT_EQ(w.items.size(), 1u);

    const auto crossbow = w.itemByType(MiniGame::crossbow);
    ASSERT_NE(crossbow, nullptr);
    g.figure(MiniGame::archer);
    const std::optional<ItemPose> pose = w.itemWorldPose(*crossbow);
    ASSERT_TRUE(pose);
    // The first integer is the speed, the second times 2048 is the distance, the next three the
    // spin.
    const std::int64_t handle = w.cmdMakeMissile(*g.as(std::nullopt, crossbow->key), {S("bolt"), I(2), I(3), I(4), I(5), I(6)});
    const auto bolt = g.missile("BOLT");
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->handle, handle);
    EXPECT_EQ(bolt->dist, 3 * 2048);
    EXPECT_EQ(bolt->spin, (IntVec3{4, 5, 6}));
    // Position and rows come from the item's world pose, rounded half to even; the rows are the
    // pose matrix times 256, negated.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(at(*bolt)[k], roundHalfEven(pose->pos[k])) << k;
    FixedMat3 rows{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) rows[r][c] = -roundHalfEven(256 * pose->matrix.r[r][c]);
    // Rows 0 and 1 are turned over once more when stored; the flight follows the given row 1.
    EXPECT_EQ(bolt->rows[2], rows[2]);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(bolt->rows[0][k], -rows[0][k]);
        EXPECT_EQ(bolt->rows[1][k], -rows[1][k]);
        EXPECT_EQ(bolt->vel[k], (rows[1][k] * 136) >> 8);  // speed 2: k = 4096 x 256 / 7680
    }

    // An item whose holder has no position has no pose: nothing flies.
    g.figure(MiniGame::archer)->pos.reset();
    // Clearing the holder's position makes itemWorldPose fail, and the launch answers 0 with no
    // new warning.
    EXPECT_EQ(g.value("MAKEMISSILE BOLT", std::string(MiniGame::archer), crossbow->key), 0);
    EXPECT_EQ(g.warningCount(), 1);
}

TEST(MissileLaunch, MakeMissileFromALimbPushedOutOfItsOwner) {
    RangeGame g;
    World& w = g.world();
    const auto archer = g.figure(MiniGame::archer);
    ASSERT_TRUE(archer->pos);
    // From a figure, the first word names a limb; an unknown limb or no limb answers 0 without
    // warning.
    EXPECT_EQ(g.value("MAKEMISSILE BOLT NOSUCHLIMB 1", std::string(MiniGame::archer)), 0);
    EXPECT_EQ(g.value("MAKEMISSILE BOLT", std::string(MiniGame::archer)), 0);  // no limb name
    EXPECT_TRUE(w.warnings().empty());

    for (const double heading : {0.0, 90.0, 200.0}) {
        archer->heading = heading;
        // Lists are spliced in one level deep.
        const auto bolt = g.byHandle(w.cmdMakeMissile(*g.as(std::string(MiniGame::archer)),
                                                      {S("BOLT"), ScriptValue::ofList({S("lthand"), I(1)})}));
        ASSERT_NE(bolt, nullptr) << heading;
        EXPECT_EQ(bolt->ownerFig, archer);
        // Given rows[1] is the stored row 1 turned over; the flight runs along it.
        const IntVec3 along{-bolt->rows[1][0], -bolt->rows[1][1], -bolt->rows[1][2]};
        EXPECT_NE(along, (IntVec3{}));

        // The base of the limb: the figure's body end, turned with the figure and placed at it.
        const Skeleton& skeleton = archer->assets->assets->skeleton;
        // The limb is found by its upper-case name in the skeleton, whatever case the script used.
        std::size_t li = 0;
        while (skeleton.limbs[li].name != "LTHAND") ++li;
        const auto last = static_cast<std::int64_t>(archer->frames->size()) - 1;
        // The motion frame index is clamped to the last frame, so an index past the end uses the
        // final pose.
        const MotionFrame& frame = (*archer->frames)[static_cast<std::size_t>(std::min(archer->idx, last))];
        const Vec3d base = solve(skeleton, frame).start[li];
        // The limb's base from the solved skeleton is placed at the figure's position, turned by
        // the negated heading.
        const Point3 placed = Scene::place(std::span<const Point3>(&base, 1), *archer->pos, -heading).front();

        // The start is that base, moved whole steps along the flight to the first point where the
        // box clears the owner's hull.
        const Hull hull = w.queryHull(*archer).hull();
        const IntVec3 p = at(*bolt);
        // The start box clears the owner's hull, while one step back along the flight still
        // overlaps it, so the push stopped at the first clear point.
        EXPECT_FALSE(overlaps(World::missileBox(*bolt, p), hull)) << heading;
        IntVec3 back = p;
        for (std::size_t k = 0; k < 3; ++k) back[k] -= along[k];
        EXPECT_TRUE(overlaps(World::missileBox(*bolt, back), hull)) << heading;
        std::int64_t steps = 0;
        IntVec3 origin = p;
        // Walking back whole steps must reach the limb base within 2 units per axis, and takes at
        // least one step, so the missile really was pushed.
        while (steps < 1000 && !(std::abs(static_cast<double>(origin[0]) - placed[0]) <= 2 &&
                                 std::abs(static_cast<double>(origin[1]) - placed[1]) <= 2 &&
                                 std::abs(static_cast<double>(origin[2]) - placed[2]) <= 2)) {
            for (std::size_t k = 0; k < 3; ++k) origin[k] -= along[k];
            ++steps;
        }
        EXPECT_GE(steps, 1) << heading;
        EXPECT_LT(steps, 1000) << heading;
        // The velocity runs along the given row 1: speed 1 gives k = 68.
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(bolt->vel[k], (along[k] * 68) >> 8) << heading;
    }
}

TEST(MissileLaunch, PushOutGivesUp) {
    RangeGame g;
    World& w = g.world();
    const auto archer = g.figure(MiniGame::archer);
    const IntVec3 start{-4096, 0, 100};
    // All-zero rows make each push step move nothing, so the box never leaves the archer's hull;
    // the push gives up with a warning and leaves the missile at its start.
    const auto stuck = w.spawnMissile("BOLT", start, FixedMat3{}, 2048, 500, {}, archer);
    EXPECT_TRUE(g.warned("BOLT: could not push the missile out of ARCHER"));
    EXPECT_EQ(at(*stuck), start);
    EXPECT_EQ(stuck->ownerFig, archer);

    // One whole step clears it: it stops at the first clear point.
    const FixedMat3 sideways{{{0, 0, 0}, {4096, 0, 0}, {0, 0, 0}}};
    // Row 1 of 4096 moves the start from -4096 to 0 in one step, which already clears the hull.
    const auto clear = w.spawnMissile("BOLT", start, sideways, 0, 500, {}, archer);
    EXPECT_EQ(at(*clear), (IntVec3{0, 0, 100}));
    EXPECT_EQ(g.warningCount(), 1);
    // Without an owner position there is no push.
    archer->pos.reset();
    // An owner without a position means there is no hull to push out of, so the start is kept and
    // no warning is added.
    const auto unplaced = w.spawnMissile("BOLT", start, sideways, 0, 500, {}, archer);
    EXPECT_EQ(at(*unplaced), start);
}

TEST(MissileLaunch, SoundsOfTheType) {
    RangeGame g;
    World& w = g.world();
    g.value("FIRE BOLT GUN TARGET");
    // With no sound name probe, no sample is found, the missile's sound stays 0 and no handle is
    // made.
    EXPECT_EQ(g.missile("BOLT")->sound, 0);  // no sound known
    EXPECT_TRUE(w.soundHandles.empty());

    const MiniGame mini = MiniGame::standard();
    // The probe answers a sample's index in the mini game's name list, or nothing for an unknown
    // name.
    w.soundNameProbe = [&](const std::string& name) -> std::optional<std::int64_t> {
        const auto found = std::find(mini.sampleNames.begin(), mini.sampleNames.end(), name);
        if (found == mini.sampleNames.end()) return std::nullopt;
        return found - mini.sampleNames.begin();
    };
    g.value("FIRE BOLT GUN TARGET");
    const auto bolt = g.missile("BOLT_2");
    ASSERT_EQ(w.soundHandles.size(), 2u);
    // Two handles are made: a one-shot fire sound and a looping travel sound that is kept as the
    // missile's sound and positioned by its key.
    EXPECT_EQ(w.soundHandles[0].index, 2);  // BOLT_FIRE, once
    EXPECT_FALSE(w.soundLoops.contains(w.soundHandles[0].handle));
    EXPECT_EQ(w.soundHandles[1].index, 3);  // BOLT_TRAVEL, looping, tied to the missile
    EXPECT_EQ(bolt->sound, w.soundHandles[1].handle);
    EXPECT_TRUE(w.soundLoops.contains(bolt->sound));
    ASSERT_TRUE(w.soundPos.contains(bolt->sound));
    EXPECT_EQ(w.soundPos.at(bolt->sound).key, "BOLT_2");
}

TEST(MissileLaunch, ScriptPointPrefersWayPointsThenBoxesThenTriggersThenObjects) {
    RangeGame g;
    World& w = g.world();
    const auto proc = g.as();
    const auto point = [&](const std::string& name) { return w.scriptPoint(*proc, S(name)); };
    w.data.waypoints["SPOT"] = Vec3d{10.5, 11.5, -0.5};
    w.data.phys.push_back(Phys("spot", {1.9, -3.5, 0}, {4.9, 0, 9}, 1, Bytes{}));
    w.data.triggers.push_back(Trigger{"SPOT", {0, 0, 0}, {10, 20, -31}, false, ""});
    w.data.triggers.push_back(Trigger{"lower", {0, 0, 0}, {2, 2, 2}, false, ""});
    w.addItem(std::make_shared<Item>("SPOT", "SPOT", std::nullopt))->pos = Vec3d{7, 7, 7};

    // Way points come first, matched regardless of case and rounded half to even: 10.5 to 10, 11.5
    // to 12, -0.5 to 0.
    EXPECT_EQ(point("spot"), (IntVec3{10, 12, 0}));
    w.data.waypoints.erase("SPOT");
    EXPECT_EQ(point("SPOT"), (IntVec3{2, -1, 4}));  // (1 + 4) / 2, (-3 + 0) / 2 toward zero
    w.data.phys.pop_back();
    // Next come triggers: the centre of {0, 0, 0} and {10, 20, -31} is 5, 10 and -31 / 2 = -15
    // toward zero.
    EXPECT_EQ(point("Spot"), (IntVec3{5, 10, -15}));
    w.data.triggers.erase(w.data.triggers.begin());
    EXPECT_EQ(point("SPOT"), (IntVec3{7, 7, 7}));  // an item of that type
    // Neither spelling finds the trigger stored as lower, while Spot did find SPOT.
    EXPECT_EQ(point("lower"), std::nullopt);        // a trigger's name must match as stored
    EXPECT_EQ(point("LOWER"), std::nullopt);

    const auto archer = g.figure(MiniGame::archer);
    archer->pos = Vec3d{2.5, -3.5, 0.5};
    // Figures resolve to their position rounded half to even: 2.5 to 2, -3.5 to -4, 0.5 to 0.
    EXPECT_EQ(point(MiniGame::archer), (IntVec3{2, -4, 0}));
    EXPECT_EQ(point("GUN"), (IntVec3{0, 0, 0}));
    const auto crossbow = w.itemByType(MiniGame::crossbow);
    const std::optional<Vec3d> held = w.itemEnginePos(*crossbow);
    ASSERT_TRUE(held);
    EXPECT_EQ(point(MiniGame::crossbow), (IntVec3{roundHalfEven((*held)[0]), roundHalfEven((*held)[1]), roundHalfEven((*held)[2])}));
    archer->pos.reset();
    EXPECT_EQ(point(MiniGame::archer), std::nullopt);
    // A figure without a position, or a value that is not a name, resolves to nothing.
    EXPECT_EQ(w.scriptPoint(*proc, I(5)), std::nullopt);
}

TEST(MissileLaunch, ExtremeNumbersStayDefined) {
    RangeGame g;
    World& w = g.world();
    // A box and a way point at the edge of the 64-bit and double ranges, to drive the resolver and
    // the launches past every limit.
    w.data.phys.push_back(Phys("HUGE", {-9.3e18, 9.3e18, 1e300}, {9.3e18, 9.3e18, -1e300}, 1, Bytes{}));
    w.data.waypoints["FAR"] = Vec3d{9.2e18, -9.2e18, 1e19};
    const std::vector<std::string> lines = {
        "FIRE BOLT GUN AT 9223372036854775807 -9223372036854775808 1 9223372036854775807 32768 -32769 99999",
        "FIRE BOLT FAR AT -9223372036854775808 0 9223372036854775807 -9223372036854775808",
        "FIRE BOLT HUGE FAR 9223372036854775807",
        "FIRE BOLT FAR HUGE -9223372036854775808 1 1 1 CARRY ARCHER",
        "MAKEMISSILE BOLT lthand 9223372036854775807 -9223372036854775808 65536 -1 7",
    };
    // Every line runs with the archer as the current figure, so both FIRE … CARRY ARCHER and
    // MAKEMISSILE from a limb see him.
    for (const std::string& line : lines) g.value(line, std::string(MiniGame::archer));
    g.figure(MiniGame::archer)->heading = 1e300;
    g.value("MAKEMISSILE BOLT rthand -9223372036854775808 9223372036854775807", std::string(MiniGame::archer));
    const FixedMat3 wild{{{kMax, kMin, kMax}, {kMin, kMax, kMin}, {kMax, kMax, kMax}}};
    (void)w.spawnMissile("BOLT", {kMax, kMin, kMax}, wild, kMin, kMax, {kMax, kMin, kMax}, g.figure(MiniGame::archer));
    // Nothing here checks values; the lines only have to run, and at least six items must remain,
    // the crossbow among them.
    EXPECT_GE(w.items.size(), 6u);
}

}  // namespace
}  // namespace quarvane
