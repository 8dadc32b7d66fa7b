#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/LevelIndex.h"
#include "support/Errors.h"
#include "support/FigureTypeWriter.h"
#include "support/LevelFileWriter.h"

namespace quarvane {
namespace {

using testing::CameraRecord;
using testing::errorOf;
using testing::FigureTypeWriter;
using testing::LevelFileWriter;
using testing::TempGameFolder;

CameraRecord cameraNamed(std::string name, std::int32_t x = 0) {
    CameraRecord c;
    c.name = std::move(name);
    c.pos = {x, 0, 0};
    return c;
}

TEST(LevelIndex, LevelKeepsTheFirstInstanceAndTheLastCameraOfAName) {
    const Bytes file = LevelFileWriter()
                           .version()
                           .camera(cameraNamed("Hall", 1))
                           .record("FIGR", testing::figureRecord("guard", {10, -20, 30}, "gate1"))
                           .record("ITEM", testing::levelRecord("KEY", {5, 5, 5}, 191))
                           .record("FIGR", testing::figureRecord("Dog", {1, 2, 3}, "GATE1"))
                           .camera(cameraNamed("HALL", 2))
                           .record("FIGR", testing::figureRecord("Dog", {4, 5, 6}, "Rex"))
                           .file();
    const Level level("CASTLE", file);
    EXPECT_EQ(level.name, "CASTLE");
    EXPECT_EQ(level.figures, (std::vector<LevelFigure>{{"GATE1", "GUARD", {10, -20, 30}}, {"REX", "DOG", {4, 5, 6}}}));
    ASSERT_EQ(level.cameras.size(), 1u);
    EXPECT_EQ(level.cameras.at("HALL").pos, (Point3{2, 0, 0}));  // the later record, under the name in capitals

    EXPECT_NE(errorOf([] { Level("BAD", Bytes{1, 2, 3}); }), "(no error)");
}

TEST(LevelIndex, ReadsInitgameInCharacterOrderAndTheFirstLevelKeepsACamera) {
    TempGameFolder folder;
    folder.write("INITGAME/a.iff", LevelFileWriter().camera(cameraNamed("SHARED", 1)).camera(cameraNamed("ONLYA")).file());
    folder.write("INITGAME/B.IFF", LevelFileWriter().camera(cameraNamed("shared", 2)).file());
    folder.write("INITGAME/NOTES.TXT", "not a level");
    const LevelIndex index{GameFolder(folder.path())};

    ASSERT_EQ(index.levels.size(), 2u);
    EXPECT_EQ(index.levels.at("A").name, "A");
    EXPECT_EQ(index.levels.at("B").cameras.at("SHARED").pos, (Point3{2, 0, 0}));
    // B.IFF sorts before a.iff, so B is read first and keeps the camera both define.
    EXPECT_EQ(index.cameraLevel, (std::map<std::string, std::string>{{"ONLYA", "A"}, {"SHARED", "B"}}));
}

TEST(LevelIndex, EmptyAndFailingFolders) {
    {
        TempGameFolder noLevels;
        noLevels.write("INITGAME/README.TXT", "none");
        EXPECT_TRUE(LevelIndex{GameFolder(noLevels.path())}.levels.empty());
        TempGameFolder noInitgame;
        EXPECT_TRUE(LevelIndex{GameFolder(noInitgame.path())}.levels.empty());
    }
    TempGameFolder folder;
    folder.write("INITGAME/GOOD.IFF", LevelFileWriter().camera(cameraNamed("ROOM")).file());
    folder.write("INITGAME/BROKEN.IFF", Bytes{'J', 'U', 'N', 'K'});
    // One level that does not parse fails the whole index, with no partial result.
    EXPECT_NE(errorOf([&] { LevelIndex{GameFolder(folder.path())}; }), "(no error)");
}

// A figure type whose only motion (no STAND) has three frames at root heights 0, 100 and 200, so
// the height of vertex 0 shows which frame is drawn.
FigureTypeWriter pacer() {
    FigureTypeWriter w = FigureTypeWriter::sample();
    w.type = "Pacer";
    std::vector<MotionFrame> frames(3);
    for (int i = 0; i < 3; ++i) {
        frames[i].pos = {0, 0, 100 * i};
        frames[i].limbs = {{0, 0, 0}, {0, 0, 0}};
    }
    Motion pace;
    pace.name = "Pace";
    pace.frames = frames;
    w.motionFiles = {{"PACER.MTN", {pace}}};
    return w;
}

// Looks along +y from the origin: a point's depth is its y.
Camera alongY() {
    Camera camera;
    camera.name = "EYE";
    camera.rows = {Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1}};
    return camera;
}

struct StageFixture {
    TempGameFolder folder;
    FigureAssetsCache cache;

    StageFixture() {
        pacer().write(folder);
        FigureTypeWriter::sample().write(folder);  // Hero
        FigureTypeWriter bare = FigureTypeWriter::sample();
        bare.type = "Bare";
        bare.motionFiles.clear();  // no motions at all
        bare.write(folder);
        FigureTypeWriter statue = FigureTypeWriter::sample();
        statue.type = "Statue";
        Motion stand;
        stand.name = "STAND";  // a motion without frames
        statue.motionFiles = {{"STATUE.MTN", {stand}}};
        statue.write(folder);
    }
    GameFolder game() const { return GameFolder(folder.path()); }
};

TEST(Stage, PlacesFiguresInTheirIdleMotionAndSharesTheCache) {
    StageFixture f;
    Level level;
    level.figures = {{"P1", "PACER", {0, 500, 7}}, {"STONE", "STATUE", {0, 0, 0}}, {"H1", "HERO", {1, 2, 3}},
                     {"NOBODY", "BARE", {0, 0, 0}}};
    const Stage stage(level, f.game(), f.cache);

    EXPECT_EQ(stage.instances(), (std::vector<std::string>{"P1", "H1"}));  // no frames or no motion: left out
    EXPECT_EQ(stage.placed[0].motion->name, "PACE");                        // no STAND: the first motion
    EXPECT_EQ(stage.placed[1].motion->name, "STAND");
    EXPECT_EQ(stage.placed[1].position, (Point3{1, 2, 3}));
    ASSERT_EQ(f.cache.size(), 4u);
    EXPECT_EQ(stage.placed[0].assets, f.cache.at("PACER"));

    const Stage again(level, f.game(), f.cache);  // served from the cache, not loaded anew
    EXPECT_EQ(again.placed[0].assets, f.cache.at("PACER"));

    const auto drawn = stage.figures(alongY(), 0);
    ASSERT_EQ(drawn.size(), 1u);  // H1 stands at depth 12 or less
    EXPECT_EQ(drawn[0].name, "P1");
    EXPECT_EQ(drawn[0].mesh.get(), &f.cache.at("PACER")->mesh);  // shared, not copied
    EXPECT_TRUE(drawn[0].anim.empty());
    ASSERT_EQ(drawn[0].world.size(), 4u);
    EXPECT_EQ(drawn[0].world[0], (Point3{0, 510, 7}));
}

TEST(Stage, FrameOfATick) {
    StageFixture f;
    Level level;
    level.figures = {{"P1", "PACER", {0, 500, 0}}};
    const Stage stage(level, f.game(), f.cache);
    const struct {
        std::int64_t tick;
        double frame;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 2}, {7, 0}, {-1, 0}, {-3, 2}};
    for (const auto& c : cases) {
        const auto drawn = stage.figures(alongY(), c.tick);
        ASSERT_EQ(drawn.size(), 1u) << c.tick;
        EXPECT_EQ(drawn[0].world[0][2], 100 * c.frame) << "tick " << c.tick;
    }
}

TEST(Stage, DepthCulling) {
    StageFixture f;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The nearest vertex of a standing Hero lies 10 in front of its position.
    const struct {
        double y;
        bool drawn;
    } cases[] = {{190, false}, {190.5, true}, {-500, false}, {nan, false}};
    for (const auto& c : cases) {
        Level level;
        level.figures = {{"H1", "HERO", {0, c.y, 0}}};
        const Stage stage(level, f.game(), f.cache);
        EXPECT_EQ(stage.figures(alongY(), 0).size(), c.drawn ? 1u : 0u) << "y " << c.y;
    }
}

TEST(Stage, AFigureTypeThatFailsToLoadFailsTheStage) {
    StageFixture f;
    Level level;
    level.figures = {{"H1", "HERO", {0, 0, 0}}, {"G1", "GHOST", {0, 0, 0}}};
    const std::string error = errorOf([&] { Stage(level, f.game(), f.cache); });
    EXPECT_EQ(error.substr(0, 26), "BODY/GHOST.BED not found i");
    EXPECT_EQ(f.cache.count("HERO"), 1u);  // loaded before the failure, kept
}

}  // namespace
}  // namespace quarvane
