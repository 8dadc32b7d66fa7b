// The parts of MiniGame that missile flight, carried payloads and thrown items use: the level
// CORRIDOR with its targets, the target figure type, and the item and missile types, hit blocks and
// samples of CORRIDOR.SCP.
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"

namespace quarvane::testing {

namespace {

// Builds a figure with no locals set. Flags and type default to 0 and dummyType; the ghost
// overrides the flags with 4, and the shield overrides the type with knightType.
FigrRecord target(const std::string& name, std::array<std::int32_t, 3> pos, std::uint8_t flags = 0,
                  const char* type = MiniGame::dummyType) {
    FigrRecord figure;
    figure.type = type;
    figure.instance = name;
    figure.pos = pos;
    figure.flags = flags;
    return figure;
}

}  // namespace

// Keeps the walker's other settings but replaces all its motion files with one file named after
// the type, so X gives X.MTN. That file holds a single STAND motion with one frame.
FigureTypeWriter MiniGame::dummyFigureType(const std::string& type) {
    FigureTypeWriter w = walkerFigureType();
    w.type = type;
    w.motionFiles = {{type + ".MTN", {FigureTypeWriter::motion("STAND", {FigureTypeWriter::frame(0, {{0, 0, 0}})})}}};
    return w;
}

// The targets on the y = 0 line sit at x 2048, 4096 and 6144, between GUN and FAR. The shield at y
// -2048 lies on the GUNL to FARL line, and the scarecrow at 2048 lies on the GUNR to FARR line.
// The far way points at x 12000 stop 288 short of the mirror's face at 12288.
Bytes MiniGame::corridorLevel() {
    FigrRecord thrower;
    thrower.type = playerType;
    thrower.instance = MiniGame::pitcher;
    thrower.pos = {-2048, 3072, 1024};
    thrower.flags = 0;
    thrower.matrix = {0, -256, 0, 256, 0, 0, 0, 0, 256};  // heading 90: throws along +x
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("HALLWAY", {-4096, -4096, 0}, {16384, 4096, 4096}, 0))
        .record("PHYS", physRecord("FLOOR", {-4096, -4096, -1024}, {16384, 4096, 0}, 1, 0, "TILE"))
        .record("PHYS", physRecord(mirror, {12288, -4096, 0}, {12800, 4096, 4096}, 1, 4, "GLASS"))
        .record("WAYP", waypRecord("GUN", {0, 0, 1024}))
        .record("WAYP", waypRecord("FAR", {12000, 0, 1024}))
        .record("WAYP", waypRecord("GUNL", {0, -2048, 1024}))
        .record("WAYP", waypRecord("FARL", {12000, -2048, 1024}))
        .record("WAYP", waypRecord("GUNR", {0, 2048, 1024}))
        .record("WAYP", waypRecord("FARR", {12000, 2048, 1024}))
        .record("WAYP", waypRecord("NEAR", {9000, 0, 1024}))
        .record("FIGR", figrRecord(target(ghost, {2048, 0, 0}, 4)))
        .record("FIGR", figrRecord(target(statue, {4096, 0, 0})))
        .record("FIGR", figrRecord(target(dummy, {6144, 0, 0})))
        .record("FIGR", figrRecord(target(shield, {6144, -2048, 0}, 0, knightType)))
        .record("FIGR", figrRecord(target(scarecrow, {6144, 2048, 0})))
        .record("FIGR", figrRecord(target(rider, {0, -3584, 0})))
        .record("FIGR", figrRecord(thrower))
        .record("ITEM", heldItemRecord(rock, "", 17, "RTHAND", 1, {}))
        .file();
}

// DUMMY and KNIGHT share an extent, but their last ON_BOLT values differ, 50 against 25, and only
// KNIGHT is reflective.
std::string MiniGame::corridorFiguresText() {
    return "{ DUMMY\n"
           "< EXTENT = 25 25 90 >\n"
           "< ON_BOLT = 0 0 0 0 0 0 50 >\n"
           "}\n"
           "{ RIDER\n"
           "< ON_BOLT = 0 0 90 50 0 0 0 >\n"
           "}\n"
           "{ KNIGHT\n"
           "< EXTENT = 25 25 90 >\n"
           "< IS_REFLECTIVE = 1 >\n"
           "< ON_BOLT = 0 0 0 0 0 0 25 >\n"
           "}\n"
           "{ SHIELD\n"
           "< MY_SPEED = 3 >\n"
           "}\n"
           "{ PIN\n"
           "< EXTENT = 0 0 0 >\n"
           "}\n";
}

// Each hit block leaves a different value in CURITEM.~1 (1, 2, 3 or 4), which shows which block
// ran. The two figure hits also add 1 or 10 to CURFIG.~8.
std::string MiniGame::corridorText() {
    return "{ ROCK\n"
           "< EXTENT = 10 10 10 >\n"
           "< HAS_GRAVITY = 1 >\n"
           "< IS_BOUNCY = 0 >\n"
           "< ON_BOLT = 30X -12Z >\n"
           "}\n"
           "{ BALL\n"
           "< EXTENT = 10 10 10 >\n"
           "< IS_BOUNCY = 1 >\n"
           "< ELASTICITY = 200 >\n"
           "}\n"
           "{ DISC\n"
           "< EXTENT = 10 10 10 >\n"
           "< IS_REFLECTIVE = 1 >\n"
           "< HAS_GRAVITY = 0 >\n"
           "}\n"
           "{ DART\n"
           "< EXTENT = 20 20 20 >\n"
           "< HAS_GRAVITY = 0 >\n"
           "}\n"
           "{ BOLT_HIT_DUMMY1\n\tCURFIG.~8 = CURFIG.~8 + 1\n\tCURITEM.~1 = 1\n}\n"
           "{ BOLT_HIT\n\tCURFIG.~8 = CURFIG.~8 + 10\n\tCURITEM.~1 = 2\n}\n"
           "{ BOLT_HIT_WALL\n\tCURITEM.~1 = 3\n}\n"
           "{ DART_HIT_WALL\n\tCURITEM.~1 = 4\n}\n"
           "{ HARDEN\n\tINVULNERABLE ON\n}\n";
}

void MiniGame::addCorridor() {
    levels[corridor] = corridorLevel();
    scripts->scripts.emplace_back("CORRIDOR.SCP", corridorText());
    // The corridor's figure blocks are appended to the shared figures text rather than replacing
    // it.
    scripts->levels.push_back({corridor, {"GAME.SCR", "FIGURES.scr", "MISSILES.scr", "CORRIDOR.scr"}});
    *figures += corridorFiguresText();
    figureTypes.push_back(dummyFigureType(dummyType));
    figureTypes.push_back(dummyFigureType(knightType));
    // samples and sampleNames each grow by one per name, so they stay paired by position as long
    // as they were paired before.
    for (const char* name : corridorSamples) {
        // Every corridor sample gets the same data from pcmRamp(24, 5).
        samples->push_back(SoundSampleSpec{pcmRamp(24, 5), 11025, 0, 0, std::nullopt});
        sampleNames.emplace_back(name);
    }
}

}  // namespace quarvane::testing
