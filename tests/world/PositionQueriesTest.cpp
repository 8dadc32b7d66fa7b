// The scripts' figure and position queries, asked from script text on the DOJO level: distances,
// headings, the compass, containment in triggers, extents and way points, the figure cursor, the
// enemy functions, the lookup of a figure by its type and the warning of each failure.
#include <gtest/gtest.h>

#include <algorithm>

#include "script/ScriptVM.h"
#include "support/ExecutableWriter.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/StatementScripts.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::runLines;
using testing::WorldHarness;

// A session on DOJO: FIGHTER at the origin facing 0 degrees (along -y), RIVAL 4096 ahead, REFEREE
// (a GUARD) at (4096, 0, 0), the way points POST (0, 2048, 0) and "spot" (-2048, 0, 0), the lying
// KEY at (-4096, -4096, 0).
struct Queries : WorldHarness {
    explicit Queries(const MiniGame& game = MiniGame::standard()) : WorldHarness(game, Start::built, MiniGame::dojo) {
        fighter = figure(MiniGame::fighter);
        rival = figure(MiniGame::rival);
        referee = figure(MiniGame::referee);
    }
    // The value of a script expression in a block run at once with that current figure and item.
    std::int64_t ask(const std::string& expression, const std::optional<std::string>& curFig = std::string(MiniGame::fighter),
                     const std::optional<std::string>& curItem = std::nullopt) {
        const std::string block = "ASK" + std::to_string(++asked);
        addScript("{ " + block + "\nRETURN " + expression + "\n}\n", block + ".scr");
        const ScriptValue value = vm().spawn(block, {}, ScriptContext{curFig, curItem, "level"}, true, "level")->retval;
        return value.isInt() ? value.asInt() : 0;
    }
    // Moves FIGHTER by whole units so that its hull's centre lies at (y, z) of `point` and, on x,
    // its far side (hi) or near side (lo) lies on the point's x.
    Hull touch(const IntVec3& point, bool hiSide) const {
        Hull h = *world().objectHull(fighter.get(), nullptr);
        Vec3d& p = *fighter->pos;
        p[0] += static_cast<double>(point[0] - (hiSide ? h.hi[0] : h.lo[0]));
        p[1] += static_cast<double>(point[1] - (h.lo[1] + h.hi[1]) / 2);
        p[2] += static_cast<double>(point[2] - (h.lo[2] + h.hi[2]) / 2);
        return *world().objectHull(fighter.get(), nullptr);
    }
    std::shared_ptr<Figure> fighter, rival, referee;
    int asked = 0;
};

TEST(PositionQueries, ScriptDistancesOfWaypointsCoordinatesAndBoxes) {
    struct Case {
        Vec3d at;
        const char* expression;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {{0, 2048, 0}, "2DDISTFROMWAYPOINT CURFIG POST", 0},
        {{0, 0, 0}, "2DDISTFROMWAYPOINT CURFIG POST", 100},
        {{0, 2028, 0}, "DISTFROMWAYPOINT CURFIG post", 1},  // (2000 + 128) / 2048
        {{0, 2028.5, 0}, "DISTFROMWAYPOINT CURFIG POST", 1},  // -19.5 rounds to -20, not -19
        {{0, 2029, 0}, "DISTFROMWAYPOINT CURFIG POST", 0},    // (1900 + 128) / 2048
        {{0, 1824, 0}, "DISTFROMWAYPOINT CURFIG POST", 11},   // (22400 + 128) / 2048, exactly 11
        {{0, 2048, 2048}, "DISTFROMWAYPOINT FIGHTER POST", 100},
        {{0, 2048, 2048}, "2DDISTFROMWAYPOINT FIGHTER POST", 0},
        {{256, 0, 0}, "2DDISTFROMCOORDS CURFIG 1 0", 0},
        {{256, 2048, 0}, "2DDISTFROMCOORDS CURFIG 1 0", 100},
        {{0, 0, 0}, "DISTFROMEXTENT CURFIG room", 100},  // the centre (0, 0, 2048)
        {{5500, 5500, 1024}, "DISTFROMTRIGGER CURFIG GONG", 0},
        {{5500, 5500, 3072}, "DISTFROMTRIGGER CURFIG gong", 100},
        {{0, 0, 0}, "2DDISTFROMCOORDS CURFIG 1", 0},  // too few arguments: no value
    };
    for (const Case& c : cases) {
        Queries h;
        h.fighter->pos = c.at;
        EXPECT_EQ(h.ask(c.expression), c.expected) << c.expression << " at " << c.at[0] << " " << c.at[1];
        EXPECT_TRUE(h.world().warnings().empty()) << c.expression;
    }
}

TEST(PositionQueries, HeadingIsTheDirectionOfTheLastMove) {
    struct Case {
        Vec3d to;
        std::int64_t expected;
    };
    // Moves from the origin: pos.x grew by 5 gives dx = -5 and -90.
    for (const Case& c : {Case{{5, 0, 0}, -90}, Case{{-5, 0, 0}, 90}, Case{{0, 5, 0}, 180}, Case{{0, -5, 0}, 0},
                          Case{{5, 5, 0}, -135}, Case{{0.4, 0, 0}, 666}, Case{{0, 0, 9}, 666}}) {
        Queries h;
        h.fighter->prevPos = Vec3d{0, 0, 0};
        h.fighter->pos = c.to;
        EXPECT_EQ(h.ask("HEADING"), c.expected) << c.to[0] << " " << c.to[1];
        EXPECT_EQ(h.ask("HEADING fighter", std::nullopt), c.expected);
    }
    Queries h;
    h.fighter->prevPos.reset();
    EXPECT_EQ(h.ask("HEADING"), 666);
    h.fighter->pos.reset();
    EXPECT_EQ(h.ask("HEADING"), 0);
    EXPECT_TRUE(h.world().warnings().empty());

    // Walking through real ticks, forward is the figure's own heading.
    for (const double heading : {0.0, 90.0}) {
        Queries walk;
        walk.fighter->heading = heading;
        walk.fighter->setMotion("WALK", true, false, false, false);
        // A frame lasts two ticks: tick until one moved the figure.
        for (int i = 0; i < 10 && (!walk.fighter->prevPos || *walk.fighter->prevPos == *walk.fighter->pos); ++i) walk.tick();
        ASSERT_NE(*walk.fighter->prevPos, *walk.fighter->pos);
        EXPECT_EQ(walk.ask("HEADING"), static_cast<std::int64_t>(heading));
    }
}

TEST(PositionQueries, CompassFollowsTheHeading) {
    Queries h;
    EXPECT_EQ(h.ask("COMPASS", std::nullopt), 0);
    EXPECT_EQ(h.ask("COMPASS"), 0);
    h.fighter->heading = 90;
    EXPECT_EQ(h.ask("COMPASS"), 90);
    h.fighter->heading = -135;
    EXPECT_EQ(h.ask("COMPASS"), -135);

    // 720 only for a zero forward row, which only a table of zeros makes.
    MiniGame game = MiniGame::standard();
    std::array<std::uint8_t, 361> zeros{};
    game.executable = testing::executableWithCosineTable(zeros);
    Queries flat(game);
    EXPECT_EQ(flat.ask("COMPASS"), 0);  // turns below a quarter degree leave the rows alone
    flat.fighter->heading = 45;
    EXPECT_EQ(flat.ask("COMPASS"), 720);
}

TEST(PositionQueries, FigureCursorWalksTheTableAndStaysOnTheLast) {
    Queries h;
    const auto proc = h.vm().spawn(std::string("GUARD_AI"), {}, ScriptContext{std::nullopt, std::nullopt, "level"}, false, "level");
    World& w = h.world();
    w.call(CallKind::stmt, "FINDFIRSTFIGURE", {}, *proc);
    EXPECT_EQ(proc->curFig, MiniGame::fighter);
    std::vector<std::int64_t> answers;
    for (int i = 0; i < 3; ++i) answers.push_back(w.call(CallKind::function, "FINDNEXTFIGURE", {}, *proc).asInt());
    EXPECT_EQ(answers, (std::vector<std::int64_t>{1, 1, 0}));
    EXPECT_EQ(proc->curFig, MiniGame::referee);
    EXPECT_EQ(proc->figIndex, 2);

    // No figures: the current figure stays, and there is no next one.
    w.figures = {};
    proc->curFig = "SOMEONE";
    proc->figIndex = 5;
    w.call(CallKind::stmt, "FINDFIRSTFIGURE", {}, *proc);
    EXPECT_EQ(proc->curFig, "SOMEONE");
    EXPECT_EQ(proc->figIndex, 0);
    EXPECT_EQ(w.call(CallKind::function, "FINDNEXTFIGURE", {}, *proc).asInt(), 0);
}

TEST(PositionQueries, TouchingBoundsCountAsInside) {
    struct Case {
        IntVec3 point;  // where FIGHTER's hull touches the box or holds the way point
        bool hiSide;    // the hull's far side on x touches it (else its near side)
        std::vector<const char*> inside;
    };
    const std::vector<Case> cases = {
        // The trigger BELL (-6000, 5000, 0)..(-5000, 6000, 2048).
        {{-6000, 5500, 1024}, true, {"AMINTRIGGER CURFIG BELL", "AMINTRIGGER CURFIG bell"}},
        // "gong" was written in lower case; the name is matched as stored against the upper-cased
        // argument, so either case finds it.
        {{6000, 5500, 1024}, false, {"AMINTRIGGER CURFIG gong", "AMINTRIGGER FIGHTER GONG"}},
        // The extent "mat" (2048, 2048, 0)..(3072, 3072, 256), in any case.
        {{2048, 2560, 128}, true, {"AMINEXTENT CURFIG mat", "AMINEXTENT CURFIG MaT"}},
        // The way point POST (0, 2048, 0).
        {{0, 2048, 0}, false, {"AMINWAYPOINT CURFIG POST"}},
    };
    Queries h;
    for (const Case& c : cases) {
        const Hull hull = h.touch(c.point, c.hiSide);
        ASSERT_EQ(c.hiSide ? hull.hi[0] : hull.lo[0], c.point[0]);
        for (const char* query : c.inside) EXPECT_EQ(h.ask(query), 1) << query;
        (*h.fighter->pos)[0] += c.hiSide ? -1 : 1;  // one unit clear
        EXPECT_EQ(h.ask(c.inside.front()), 0) << c.inside.front();
    }
    // Only the whole trigger name.
    h.touch({6000, 5500, 1024}, false);
    EXPECT_EQ(h.ask("AMINTRIGGER CURFIG gong"), 1);
    EXPECT_EQ(h.ask("AMINTRIGGER CURFIG gon"), 0);
    EXPECT_TRUE(h.world().warnings().empty());

    // Items have hulls too; an object without one is never inside.
    EXPECT_EQ(h.ask("AMINWAYPOINT KEY spot"), 0);
    h.rival->pos.reset();
    EXPECT_EQ(h.ask("AMINTRIGGER RIVAL BELL"), 0);
    EXPECT_EQ(h.ask("AMINEXTENT RIVAL ROOM"), 0);
    EXPECT_TRUE(h.world().warnings().empty());
}

TEST(PositionQueries, AnglesAndTheEnemyFunctions) {
    Queries h;
    EXPECT_EQ(h.ask("ANGLEFROMWAYPOINT CURFIG spot"), -90);  // to the right of a figure facing -y
    EXPECT_EQ(h.ask("ANGLEFROMWAYPOINT KEY spot"), 0);       // an item has no facing
    EXPECT_EQ(h.ask("ATTACKRADIUS"), 45);                     // DUELIST has no PERSONAL_RADIUS
    EXPECT_EQ(h.ask("ATTACKRADIUS", std::string(MiniGame::referee)), 60);
    EXPECT_EQ(h.ask("DISTFROMENEMY"), 0);  // no enemy yet
    h.fighter->enemy = MiniGame::rival;
    EXPECT_EQ(h.ask("DISTFROMENEMY"), 200);
    h.rival->pos = Vec3d{4096, -4096, 0};
    EXPECT_EQ(h.ask("ANGLEFROMENEMY"), 45);
    h.fighter->enemy = "NOBODY";
    EXPECT_EQ(h.ask("ANGLEFROMENEMY"), 0);
    h.fighter->pos.reset();
    EXPECT_EQ(h.ask("ATTACKRADIUS"), 0);
    EXPECT_EQ(h.ask("ANGLEFROMWAYPOINT CURFIG spot"), 0);
    EXPECT_EQ(h.ask("ATTACKRADIUS", std::nullopt), 0);
    EXPECT_TRUE(h.world().warnings().empty());
}

TEST(PositionQueries, ItemDistanceIsBetweenTheCurrentItemAndFigure) {
    Queries h;
    // KEY lies at (-4096, -4096, 0): 5792 units in the plan.
    EXPECT_EQ(h.ask("2DDISTFROMITEM", std::string(MiniGame::fighter), std::string("KEY")), 282);
    h.fighter->pos = Vec3d{-4096, -4096, 2048};
    EXPECT_EQ(h.ask("DISTFROMITEM", std::string(MiniGame::fighter), std::string("KEY")), 100);
    EXPECT_EQ(h.ask("2DDISTFROMITEM", std::string(MiniGame::fighter), std::string("KEY")), 0);
    EXPECT_TRUE(h.world().warnings().empty());

    // Neither: only the item is missed.
    EXPECT_EQ(h.ask("DISTFROMITEM", std::nullopt, std::nullopt), 0);
    EXPECT_EQ(h.world().warnings(), (std::vector<std::string>{"DISTFROMITEM: no current item"}));
}

TEST(PositionQueries, FigureByTypePrefersALiveFigureAndSkipsKilledDefinitions) {
    Queries h;
    World& w = h.world();
    EXPECT_EQ(w.figureByType("duelist"), h.fighter);
    EXPECT_EQ(w.figureByType("GUARD"), h.referee);
    EXPECT_FALSE(w.figureByType("NOSUCHTYPE"));

    // SETCURRENTFIGURE with a type makes its figure current.
    const auto proc = runLines(h, "RETURN SETCURRENTFIGURE duelist\n");
    EXPECT_EQ(proc->curFig, MiniGame::fighter);
    EXPECT_EQ(proc->retval, ScriptValue::ofInt(1));
    EXPECT_EQ(runLines(h, "RETURN SETCURRENTFIGURE nosuchtype\n")->retval, ScriptValue::ofInt(0));

    // Killed, FIGHTER's definition is skipped; RIVAL, gone from the table but not killed, is made
    // again from its definition.
    runLines(h, "KILL FIGHTER\n", MiniGame::referee);
    w.figures.remove(MiniGame::rival);
    const std::shared_ptr<Figure> made = w.figureByType("DUELIST");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, MiniGame::rival);
    EXPECT_NE(made, h.rival);
    EXPECT_EQ(runLines(h, "RETURN SETCURRENTFIGURE DUELIST\n")->curFig, MiniGame::rival);
}

TEST(PositionQueries, EveryWarningTextExact) {
    struct Case {
        const char* expression;
        std::optional<std::string> curFig;
        std::optional<std::string> curItem;
        const char* warning;  // none: the query stays silent
    };
    const std::string f = MiniGame::fighter;
    const std::vector<Case> cases = {
        {"HEADING", std::nullopt, std::nullopt, "HEADING CURFIG: no such object"},
        {"HEADING nobody", f, std::nullopt, "HEADING nobody: no such object"},
        {"HEADING key", f, std::nullopt, nullptr},
        {"HEADING curitem", f, std::nullopt, nullptr},
        {"AMINEXTENT nobody mat", f, std::nullopt, "AMINEXTENT nobody mat: no such object"},
        {"AMINEXTENT CURFIG \"\"", f, std::nullopt, "AMINEXTENT CURFIG : no such object"},
        {"AMINEXTENT CURFIG bell", f, std::nullopt, "AMINEXTENT CURFIG bell: no such extent"},
        {"AMINTRIGGER nobody BELL", f, std::nullopt, nullptr},
        {"AMINTRIGGER CURFIG nothing", f, std::nullopt, nullptr},
        {"DISTFROMWAYPOINT nobody POST", f, std::nullopt, "DISTFROMWAYPOINT nobody POST: no such object"},
        {"2DDISTFROMWAYPOINT nobody nowhere", f, std::nullopt, "2DDISTFROMWAYPOINT nobody nowhere: no such object"},
        {"ANGLEFROMWAYPOINT CURFIG nowhere", f, std::nullopt, "ANGLEFROMWAYPOINT CURFIG nowhere: no such waypoint"},
        {"AMINWAYPOINT key mat", f, std::nullopt, "AMINWAYPOINT key mat: no such waypoint"},
        {"DISTFROMEXTENT nobody ROOM", f, std::nullopt, "DISTFROMEXTENT nobody ROOM: no such object"},
        {"DISTFROMEXTENT CURFIG gong", f, std::nullopt, "DISTFROMEXTENT CURFIG gong: no such extent"},
        {"DISTFROMTRIGGER CURFIG room", f, std::nullopt, "DISTFROMTRIGGER CURFIG room: no such trigger"},
        {"DISTFROMTRIGGER curitem gong", f, std::nullopt, "DISTFROMTRIGGER curitem gong: no such object"},
        {"DISTFROMITEM", f, std::nullopt, "DISTFROMITEM: no current item"},
        {"2DDISTFROMITEM", std::nullopt, "KEY", "2DDISTFROMITEM: no current figure"},
        {"2DDISTFROMCOORDS nobody 1 2", f, std::nullopt, "2DDISTFROMCOORDS nobody: no such object"},
        {"COMPASS", std::nullopt, std::nullopt, nullptr},
        {"DISTFROMENEMY", std::nullopt, std::nullopt, nullptr},
        {"ANGLEFROMENEMY", f, std::nullopt, nullptr},
        {"ATTACKRADIUS", std::nullopt, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        Queries h;
        EXPECT_EQ(h.ask(c.expression, c.curFig, c.curItem), 0) << c.expression;
        const std::vector<std::string> expected = c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
        EXPECT_EQ(h.world().warnings(), expected) << c.expression;
    }
}

}  // namespace
}  // namespace quarvane
