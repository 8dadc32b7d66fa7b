// The statement side of World::call: recording, unmodelled notes, the current figure, the rows of
// the statement list with their guards and the fall-through to the current figure. Statements run
// from script text through the session's VM; the world's own answer to where a statement goes
// (statementRoutine, the rows' routines) shows which routine each one reaches.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "render/Options.h"
#include "script/ScriptFile.h"
#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "support/WorldHarness.h"
#include "world/StatementScripts.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::I;
using testing::MiniGame;
using testing::routeLine;
using testing::routinesOf;
using testing::runLines;
using testing::S;
using testing::WorldHarness;

TEST(StatementDispatch, KeywordSetsHoldTheirNames) {
    EXPECT_EQ(World::modelledStmts.size(), 88u);
    EXPECT_EQ(World::modelledFuncs.size(), 62u);
    EXPECT_EQ(World::waypointFuncs.size(), 4u);
    for (const std::string& name : World::waypointFuncs) EXPECT_TRUE(World::modelledFuncs.contains(name)) << name;
    for (const std::set<std::string>* group : {&World::audioStmts, &World::presentationStmts, &World::showStmts})
        for (const std::string& name : *group) EXPECT_TRUE(World::modelledStmts.contains(name)) << name;
}

// The script language has no spelling for names it does not know, so these calls come straight
// from a process as the machine would make them; answers the routines each was headed for.
std::vector<std::string> statements(World& world, ScriptProcess& process, const std::vector<std::string>& names) {
    std::vector<std::string> reached;
    for (const std::string& name : names) {
        for (std::string& routine : routinesOf(world, process, name, {I(1)})) reached.push_back(std::move(routine));
        world.call(CallKind::stmt, name, {I(1)}, process);
    }
    return reached;
}

TEST(StatementDispatch, UnmodelledNamesAreNotedOnceAndGoOn) {
    WorldHarness h;
    const auto hero = runLines(h, "", MiniGame::figure);
    const std::vector<std::string> reached =
        statements(h.world(), *hero, {"WOBBLE", "WOBBLE", "MON_FOO", "DEBUG", "DEBUGINFO"});
    EXPECT_EQ(h.world().unmodelled, std::vector<std::string>{"WOBBLE: unmodelled statement (ignored)"});
    // WOBBLE still goes to the current figure; MON_ names go to the monitor statements unnoted;
    // DEBUG and DEBUGINFO are modelled and have no row of their own.
    EXPECT_EQ(reached, (std::vector<std::string>{"callFigure", "callFigure", "cmdMonitor", "callFigure",
                                                 "callFigure"}));

    // Without a current figure they reach nothing at all.
    const auto nobody = runLines(h, "DEBUG\nJUMPON _G LATER\n:LATER\n");
    EXPECT_TRUE(statements(h.world(), *nobody, {"WOBBLE", "JUMPON"}).empty());
    EXPECT_EQ(h.world().unmodelled.size(), 1u);
}

TEST(StatementDispatch, UnmodelledFunctionAnswersZeroWithItsNote) {
    WorldHarness h;
    const auto p = runLines(h, "");
    const ScriptValue answer = h.world().call(CallKind::function, "WIBBLE", {I(3)}, *p);
    EXPECT_EQ(answer, I(0));
    EXPECT_EQ(h.world().call(CallKind::function, "MON_WIBBLE", {}, *p), I(0));
    EXPECT_EQ(h.world().unmodelled, std::vector<std::string>{"WIBBLE: unmodelled function (ignored)"});
}

TEST(StatementDispatch, CallsAreRecordedFirstWhileRecordLogIsSet) {
    WorldHarness h;
    World& world = h.world();
    world.recordLog = false;
    const auto quiet = runLines(h, "GRAVITY CURFIG ON\n");
    world.call(CallKind::stmt, "WOBBLE", {}, *quiet);
    EXPECT_TRUE(world.log().empty());

    world.recordLog = true;
    h.tick(2);
    const auto p = runLines(h, "CAMERA HALL\nMUSIC 1 \"x\"\n");
    world.call(CallKind::function, "WIBBLE", {}, *p);
    ASSERT_EQ(world.log().size(), 3u);
    const std::string block = p->block->name;
    const std::int64_t tick = h.vm().tick;
    EXPECT_EQ(world.log()[0], (RecordingEngine::Entry{tick, block, CallKind::stmt, "CAMERA", {S("HALL")}}));
    EXPECT_EQ(world.log()[1], (RecordingEngine::Entry{tick, block, CallKind::stmt, "MUSIC", {I(1), S("x")}}));
    EXPECT_EQ(world.log()[2], (RecordingEngine::Entry{tick, block, CallKind::function, "WIBBLE", {}}));
}

TEST(StatementDispatch, RowsAndTheirGuards) {
    struct Case {
        const char* line;
        std::vector<std::string> routines;  // reached with HERO1 as the current figure
    };
    const std::vector<Case> cases = {
        {"ADDENTRY A B", {"cmdMonitor"}},
        {"REMOVEENTRY A B", {"cmdMonitor"}},
        {"ADDLOGENTRY QUESTS", {"callFigure"}},
        {"ADDLOGENTRY QUESTS FOUND", {"cmdAddLogEntry"}},
        {"REMOVELOGENTRY QUESTS", {"callFigure"}},
        {"CAMERA 5", {"callFigure"}},
        {"CAMERA HALL", {"cmdCamera"}},  // the switch itself: InlineStatements.CameraRequests
        {"LOADLEVEL", {"callFigure"}},
        {"LOADLEVEL NOWHERE", {"cmdLoadLevel"}},  // no such level: the harness stays on TITLE
        {"KILL NOBODY", {"cmdKill"}},  // a plain KILL would remove HERO1
        {"CREATEFIGURE", {}},  // the one statement that leaves the current figure alone
        {"CREATEFIGURE HERO H2", {"cmdCreateFigure"}},
        {"CREATEITEM KEY", {"cmdCreateItem"}},
        {"INDIVIDUALIZE curitem NEWNAME", {"cmdIndividualizeItem"}},
        {"PLACEITEM GROUND", {"cmdPlaceItem"}},
        {"MAKEFLATOBJECT", {"cmdMakeFlatObject"}},
        {"EXPLODE", {"cmdExplode"}},
        {"THROWCURITEM", {"cmdThrowCurItem"}},
        {"SETFLOOROFPHYS FLOOR 5", {"cmdSetFloorOfPhys"}},
        {"TELEPORTALLONPHYS FLOOR", {"cmdTeleportAllOnPhys"}},
        {"SETVOLUME 1 2", {"cmdAudio"}},
        {"REVERTSOUNDCACHE", {"cmdAudio"}},
        {"CAPTION 1", {"cmdPresentation"}},
        {"RUMBLE 3", {"cmdPresentation"}},
        {"FREEZE", {"cmdShow"}},
        {"ADDKEY 1", {"cmdShow"}},
        {"KILLCURITEM", {"cmdKillCurItem"}},
        {"CAMERAAUTOACTIVATE HALL", {"callFigure"}},
        {"CAMERAAUTOACTIVATE 5 OFF", {"callFigure"}},
        {"CAMERAAUTOACTIVATE HALL OFF", {"cmdCameraAutoActivate"}},
        {"CAMERAFOLLOW", {"callFigure"}},
        {"CAMERAFOLLOW GUARD", {"cmdCameraFollow"}},
        {"FINDFIRSTFIGURE", {"findFigure"}},
        {"GRAVITY", {"callFigure"}},
        {"GRAVITY CURFIG ON", {"cmdGravity"}},
        {"COLLISIONS CURFIG", {"cmdCollisions"}},
        {"BOUNCINESS CURFIG", {"callFigure"}},
        {"BOUNCINESS CURFIG ON", {"cmdBounciness"}},
        {"STOPVELOCITY CURFIG", {"cmdStopVelocity"}},
        {"SETVELOCITY CURFIG 1 2", {"callFigure"}},
        {"SETVELOCITY CURFIG \"1\" 2 3", {"callFigure"}},
        {"SETVELOCITY CURFIG 1 2 3", {"cmdSetVelocity"}},
        {"LEAP CURFIG 5", {"callFigure"}},
        {"LEAP CURFIG 5 X", {"callFigure"}},
        {"LEAP CURFIG 5 6", {"cmdLeap"}},  // the leap itself: InlineStatements.LeapDecodesItsArguments
        {"LEAP CURFIG GUARD 5 6", {"cmdLeap"}},
        {"LINKMETOCAMERAS", {"callFigure"}},
        {"LINKMETOCAMERAS HALL", {"linkToCameras"}},
        {"DEFINEVIEWINGCAMS HALL", {"cmdDefineViewingCams"}},
        {"ADDVIEWINGCAMS HALL", {"cmdAddViewingCams"}},
        {"STOPSOUND", {"callFigure"}},
        {"STOPSOUND 5", {"cmdStopSound"}},
        {"STOPALLSOUNDS", {"cmdStopAllSounds"}},
        {"STOPAMBIENT 5", {"cmdStopAmbient"}},
        {"MUSIC", {"callFigure"}},
        {"MUSIC 1", {"cmdMusic"}},
        {"CAPTUREKEYBOARD", {"cmdCaptureKeyboard"}},
        {"RELEASEKEYBOARD", {"cmdReleaseKeyboard"}},
        {"APPLY", {"callFigure"}},
        {"APPLY CURFIG SCAR", {"cmdApply"}},  // the decal itself: InlineStatements.ApplyResolvesTheFigure
        {"AI", {"callFigure"}},
        {"AI ON", {"cmdAIWords"}},  // the switch itself: InlineStatements.AIDecodesItsWords
        {"GO DOOR", {"callFigure", "cmdGo"}},
        // HERO1 is gone for good under its old name once renamed: late, so the rows above find it.
        {"INDIVIDUALIZE CURFIG NEWNAME", {"callFigure", "renameFigure"}},
        {"EXIT", {"exitRequested"}},
    };
    WorldHarness h;
    const auto hero = runLines(h, "", MiniGame::figure);
    for (const Case& c : cases) EXPECT_EQ(routeLine(h, *hero, c.line), c.routines) << c.line;
    EXPECT_TRUE(h.world().exitRequested);
    EXPECT_TRUE(h.world().unmodelled.empty());
}

TEST(StatementDispatch, RowsThatNeedTheirConditions) {
    WorldHarness h;
    // GUARD has a viewing-camera list from the level; a figure made in place has none.
    h.place(MiniGame::sampleType, "LOOSE", {0, 0, 0}, 0);
    const auto loose = runLines(h, "", "LOOSE");
    EXPECT_EQ(routeLine(h, *loose, "DEFINEVIEWINGCAMS HALL"), std::vector<std::string>{"callFigure"});
    EXPECT_EQ(routeLine(h, *loose, "ADDVIEWINGCAMS HALL"), std::vector<std::string>{"callFigure"});

    // The sound rows need a VM: a world whose VM is gone lets them fall through.
    const auto p = runLines(h, "", MiniGame::figure);
    auto lone = std::make_shared<World>(h.resources, MiniGame::title, std::nullopt, std::nullopt);
    std::vector<std::string> reached;
    for (const char* name : {"STOPSOUND", "STOPALLSOUNDS", "STOPAMBIENT"}) {
        for (std::string& routine : routinesOf(*lone, *p, name, {I(5)})) reached.push_back(std::move(routine));
        lone->call(CallKind::stmt, name, {I(5)}, *p);
    }
    EXPECT_EQ(reached, (std::vector<std::string>{"callFigure", "callFigure", "callFigure"}));
    EXPECT_EQ(lone->log()[0].tick, 0);
}

TEST(StatementDispatch, RemoveLogEntryTakesTheLastArgument) {
    WorldHarness h;
    World& world = h.world();
    runLines(h, "ADDLOGENTRY quests a\nADDLOGENTRY quests b\nADDLOGENTRY 7 (1, 2)\nADDLOGENTRY 7 x\n");
    runLines(h, "REMOVELOGENTRY quests a b\nREMOVELOGENTRY 7 (1, 2)\n");
    EXPECT_EQ(world.logEntries.value("QUESTS"), std::vector<std::string>{"A"});
    EXPECT_EQ(world.logEntries.value("7"), std::vector<std::string>{"X"});
}

TEST(StatementDispatch, EveryStatementButCreateFigureResolvesTheCurrentFigure) {
    WorldHarness h;
    World& world = h.world();
    world.figures.remove(MiniGame::guard);  // defined by the level, not made yet
    runLines(h, "CREATEFIGURE HERO OTHER\n", MiniGame::guard);
    EXPECT_FALSE(world.figures.contains(MiniGame::guard));
    runLines(h, "MUSIC 1\n", MiniGame::guard);
    EXPECT_TRUE(world.figures.contains(MiniGame::guard));
}

TEST(StatementDispatch, WorldStatementsOfTheWorldModelFromScriptText) {
    WorldHarness h;
    World& world = h.world();
    const auto hero = h.figure(MiniGame::figure);
    const auto guard = h.figure(MiniGame::guard);
    auto held = std::make_shared<Item>("SWORD", "SWORD", hero->name);
    held->slot = "LTHAND";
    world.addItem(held);

    const auto p = runLines(h,
                            "SETREFERENT GUARD\n"
                            "INCVIRTUALSECONDS\n"
                            "GRABCRITTER GUARD BODY\n"
                            "FREEHAND LTHAND\n"
                            "ANIMATE CURFIG FlameLight INCREMENT 4\n",
                            MiniGame::figure);
    EXPECT_EQ(p->referent, std::static_pointer_cast<void>(guard));
    EXPECT_EQ(world.speedFactor, 1);
    ASSERT_TRUE(guard->limbHolder);
    EXPECT_EQ(guard->limbHolder->holder, hero->name);
    EXPECT_EQ(held->slot, "INVENTORY");
    EXPECT_TRUE(hero->anim.contains("FLAMELIG"));
    runLines(h, "CHANGEMYFORM BEAST\n", MiniGame::figure);
    EXPECT_EQ(hero->type, MiniGame::otherForm);

    runLines(h, "RELEASEFROMLIMB BODY\n", MiniGame::figure);
    EXPECT_FALSE(guard->limbHolder);
    runLines(h, "FORCERELOAD\n", MiniGame::figure);
    ASSERT_TRUE(world.options());
    EXPECT_FALSE(world.options()->closed);
}

TEST(StatementDispatch, SetCurrentItemIsTheWorldsToSet) {
    WorldHarness h;
    const auto found = runLines(h, "~0 = SETCURRENTITEM key\nRETURN ~0\n");
    EXPECT_EQ(found->retval, I(1));
    EXPECT_EQ(found->curItem, "KEY");
    // The machine alone would have taken the text as the current item.
    const auto missing = runLines(h, "RETURN SETCURRENTITEM NOTHING\n");
    EXPECT_EQ(missing->retval, I(0));
    EXPECT_FALSE(missing->curItem);
}

}  // namespace
}  // namespace quarvane
