#include <gtest/gtest.h>

#include <cmath>

#include "world/Figure.h"
#include "world/World.h"
#include "world/WorldFixture.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldGame;

std::shared_ptr<Figure> facing(double heading) {
    auto fig = testing::sampleFigure();
    fig->heading = heading;
    return fig;
}

TEST(MotionMaths, Orientation) {
    WorldGame game;
    const World& w = *game.world;
    struct Case {
        double heading;
        FixedMat3 rows;
    };
    // The standard game's table clamps 256 to 255 and holds cos 45 degrees as 181.
    const Case cases[] = {
        {0, fixedIdentity},
        {90, {{{0, -256, 0}, {256, 0, 0}, {0, 0, 256}}}},  // faces -x
        {-90, {{{0, 256, 0}, {-256, 0, 0}, {0, 0, 256}}}},
        {180, {{{-256, 0, 0}, {0, -256, 0}, {0, 0, 256}}}},
        {45, {{{181, -181, 0}, {181, 181, 0}, {0, 0, 256}}}},
        {55.0 / 256, fixedIdentity},  // an angle below 56 leaves the rows unturned
        {-55.0 / 256, fixedIdentity},
        {56.0 / 256, {{{255, -1, 0}, {1, 255, 0}, {0, 0, 256}}}},
        // -64.5 rounds to -64 (even), still the first quarter degree; away from zero it would be -65.
        {64.5 / 256, {{{255, -1, 0}, {1, 255, 0}, {0, 0, 256}}}},
        {65.5 / 256, {{{255, -2, 0}, {2, 255, 0}, {0, 0, 256}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(w.orientation(*facing(c.heading)), c.rows) << "heading " << c.heading;
    // Headings beyond any range still give a defined answer.
    (void)w.orientation(*facing(std::nan("")));
    (void)w.orientation(*facing(1e300));
}

TEST(MotionMaths, OrientationWithoutCosineTable) {
    MiniGame mini = MiniGame::standard();
    mini.executable.reset();
    WorldGame game(mini);
    EXPECT_EQ(game.world->orientation(*facing(90)), fixedIdentity);
    EXPECT_EQ(game.world->rootStep(*facing(90), 7, -3, 3), (std::array<double, 2>{7, -3}));
}

TEST(MotionMaths, RootStep) {
    WorldGame game;
    const World& w = *game.world;
    struct Case {
        double heading;
        std::int64_t x, y, updates;
        std::array<double, 2> expected;
    };
    const Case cases[] = {
        // 7 over 3 in the pieces 2, 2, 3: they add up to 7 (equal pieces of 7 / 3 would give 6).
        {0, 7, 0, 3, {7, 0}},
        {0, 0, 7, 3, {0, 7}},
        {90, 7, 0, 3, {0, -7}},
        {90, 0, -7, 3, {-7, 0}},  // local -y is the way the figure faces
        // At 45 degrees each piece rounds on its own: 181 x (2, 2, 3) >> 8 gives 1 + 1 + 2 and
        // -181 x (2, 2, 3) >> 8 gives -2 - 2 - 3; in one piece 7 gives 4 and -5.
        {45, 7, 0, 3, {4, -7}},
        {45, 7, 0, 1, {4, -5}},
        {45, -7, 0, 3, {-7, 4}},  // pieces -3, -2, -2
        {45, 7, 0, 0, {0, 0}},    // no sub-steps
        {45, 7, 0, -2, {0, 0}},   // a negative count moves nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.rootStep(*facing(c.heading), c.x, c.y, c.updates), c.expected)
            << "heading " << c.heading << ": " << c.x << ", " << c.y << " over " << c.updates;
    }
}

}  // namespace
}  // namespace quarvane
