// The statements the dispatch carries out itself, run from script text through the machine and
// World::call: figures and items made and named, camera requests, physics switches, velocities,
// viewing cameras, sounds, music, and the argument decoding of LEAP, APPLY and AI.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptVM.h"
#include "support/ScriptMachine.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/StatementScripts.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::I;
using testing::MiniGame;
using testing::runLines;
using testing::S;
using testing::WorldHarness;

using Words = std::vector<std::string>;
using Args = std::vector<ScriptValue>;

// Reads the script machine's object record under key; CREATEFIGURE writes this record for a figure
// it makes, and the tests read single slots or the whole list from it.
std::vector<ScriptValue> record(WorldHarness& h, const std::string& key) { return h.vm().objectRecord(key); }

TEST(InlineStatements, CreateFigureMakesAnUnplacedStandingFigure) {
    WorldHarness h;
    World& world = h.world();
    const std::size_t before = world.figures.size();
    // A quoted name and a bare number are not taken as figure words: neither line makes a figure,
    // the current figure stays as given, and no player is set.
    const auto none = runLines(h, "CREATEFIGURE \"player\"\nCREATEFIGURE 5\n", MiniGame::figure);
    EXPECT_EQ(world.figures.size(), before);
    EXPECT_EQ(none->curFig, MiniGame::figure);
    EXPECT_FALSE(world.playerName());

    // Lower-case words are upper-cased, the second word is the figure's name and the trailing
    // PLAYER makes it the player; the new figure is appended last in the key order, has no
    // position and no viewing cameras, and stands in a looping STAND motion.
    const auto first = runLines(h, "CREATEFIGURE guard g1 PLAYER\n", MiniGame::figure);
    const auto g1 = world.figures.value("G1");
    ASSERT_TRUE(g1);
    const auto fig = *g1;
    EXPECT_EQ(first->curFig, "G1");
    EXPECT_EQ(world.playerName(), "G1");
    EXPECT_EQ(world.figures.keys().back(), "G1");
    EXPECT_EQ(fig->type, "GUARD");
    // The AI type comes out as the figure's name, G1, not its type GUARD.
    EXPECT_EQ(fig->aiType, "G1");
    EXPECT_FALSE(fig->viewCams);
    EXPECT_FALSE(fig->pos);
    EXPECT_EQ(fig->heading, 0);
    EXPECT_EQ(fig->motion, "STAND");
    EXPECT_TRUE(fig->loop);
    EXPECT_EQ(fig->speed, 512);
    EXPECT_EQ(fig->elasticity, 200);
    EXPECT_FALSE(fig->bouncy);
    // A fresh figure's record has 50 in slots 0 and 5.
    const auto hp = record(h, "G1");
    EXPECT_EQ(hp[0], I(50));
    EXPECT_EQ(hp[5], I(50));

    // Again: nothing is made, but G1 is current and the player again.
    world.setPlayerName(MiniGame::figure);
    // These changes before the repeat show what it resets and what it keeps: the viewing cameras
    // are cleared, while the same Figure object and the record's 3 in slot 0 survive.
    fig->viewCams = Words{"HALL"};
    h.setRecord("G1", 3, 50);
    const auto second = runLines(h, "CREATEFIGURE GUARD G1 PLAYER\n", MiniGame::guard);
    EXPECT_EQ(world.figures.get("G1")->get(), fig.get());
    EXPECT_EQ(second->curFig, "G1");
    EXPECT_EQ(world.playerName(), "G1");
    EXPECT_FALSE(fig->viewCams);
    EXPECT_EQ(record(h, "G1")[0], I(3));
}

TEST(InlineStatements, CreateFigureReadsTheFigureProperties) {
    WorldHarness h;
    World& world = h.world();
    // A record already under B1 is not kept: the figure's record is written fresh, with 40 in
    // slots 0 and 5 and zeros elsewhere.
    h.vm().objects["B1"] = {I(9)};
    runLines(h, "CREATEFIGURE BEAST b1\n");
    const auto beast = *world.figures.value("B1");
    // These values differ from the guard's 512 and 200 above, so speed, elasticity and bounciness
    // come from the figure's type.
    EXPECT_EQ(beast->speed, 7);
    EXPECT_EQ(beast->elasticity, 120);
    EXPECT_TRUE(beast->bouncy);
    EXPECT_EQ(record(h, "B1"), (Args{I(40), I(0), I(0), I(0), I(0), I(40), I(0), I(0), I(0), I(0)}));

    // A single name is both the type and the name.
    runLines(h, "CREATEFIGURE beast\n");
    EXPECT_EQ((*world.figures.value("BEAST"))->type, "BEAST");
}

TEST(InlineStatements, CreateFigureAfterKillMakesTheNameAgain) {
    WorldHarness h;
    World& world = h.world();
    runLines(h, "CREATEFIGURE BEAST B1\n");
    const auto old = *world.figures.value("B1");
    // KILL files the name under killedFigures; the following CREATEFIGURE has to take it out again
    // and build a new object rather than bring back the old one.
    runLines(h, "KILL B1\n");
    ASSERT_TRUE(world.killedFigures.contains("B1"));
    const auto again = runLines(h, "CREATEFIGURE BEAST B1\n");
    const auto made = world.figures.value("B1");
    ASSERT_TRUE(made);
    EXPECT_NE(made->get(), old.get());
    EXPECT_FALSE(world.killedFigures.contains("B1"));
    EXPECT_EQ(again->curFig, "B1");
}

TEST(InlineStatements, CreateFigureOfATypeWithoutAssetsWarnsOnce) {
    WorldHarness h;
    World& world = h.world();
    // The second line differs only in case, so it names the same missing type and must not add a
    // second warning.
    const auto p = runLines(h, "CREATEFIGURE NOSUCH N1\nCREATEFIGURE nosuch N1\n", MiniGame::figure);
    EXPECT_EQ(p->curFig, MiniGame::figure);
    EXPECT_FALSE(world.figures.contains("N1"));
    EXPECT_EQ(std::count(world.warnings().begin(), world.warnings().end(), "CREATEFIGURE NOSUCH: no such figure type"), 1);
    // A figure of that name already there is made current all the same.
    const auto q = runLines(h, "CREATEFIGURE NOSUCH GUARD\n", MiniGame::figure);
    EXPECT_EQ(q->curFig, MiniGame::guard);
}

TEST(InlineStatements, ItemsMadeNamedPlacedAndKilled) {
    WorldHarness h;
    World& world = h.world();
    // After INDIVIDUALIZE renames the current item to MINE, no record may be left under KEY#2.
    h.vm().objects["KEY#2"] = {I(5)};
    const auto p = runLines(h, "CREATEITEM key\nINDIVIDUALIZE CURITEM mine\n", MiniGame::figure);
    EXPECT_EQ(p->curItem, "MINE");
    const auto item = world.items.value("MINE");
    ASSERT_TRUE(item);
    EXPECT_EQ((*item)->type, "KEY");
    EXPECT_EQ((*item)->owner, MiniGame::figure);
    EXPECT_FALSE(h.vm().objects.contains("KEY#2"));
    // PLACEITEM coords scales each coordinate by 256: 1, 2 and 3 become 256, 512 and 768.
    runLines(h, "~0 = SETCURRENTITEM mine\nPLACEITEM coords 1 2 3\n", MiniGame::figure);
    EXPECT_EQ((*item)->pos, (Vec3d{256, 512, 768}));

    // KILLCURITEM ends the processes tied to the item.
    h.addScript("{ MINEWATCH\n\t~0 = SETCURRENTITEM mine\n\tSETREFERENT CURITEM\n\tWAIT 100\n}\n");
    // The watcher takes MINE as its referent and then waits, so it is still running when the item
    // is killed and its done flag shows the kill reached it.
    const auto watcher = h.run("MINEWATCH");
    const auto killer = runLines(h, "~0 = SETCURRENTITEM mine\nKILLCURITEM\nRETURN 1\n");
    EXPECT_FALSE(world.items.contains("MINE"));
    EXPECT_FALSE(killer->curItem);
    EXPECT_TRUE(watcher->done);

    // Without a current item nothing is removed, and the current item is cleared all the same.
    const std::size_t left = world.items.size();
    // INDIVIDUALIZE and PLACEITEM also run here with no current item, and the item count shows
    // they neither make nor remove one.
    const auto empty = runLines(h, "KILLCURITEM\nINDIVIDUALIZE CURITEM x\nPLACEITEM GROUND\n");
    EXPECT_EQ(world.items.size(), left);
    EXPECT_FALSE(empty->curItem);

    // Without a current figure the item belongs to no one.
    const auto loose = runLines(h, "CREATEITEM SWORD\n");
    EXPECT_EQ(loose->curItem, "SWORD");
    EXPECT_FALSE((*world.items.value("SWORD"))->owner);
}

TEST(InlineStatements, CameraRequests) {
    struct Case {
        const char* line;
        const char* warning;  // none: no warning
        // Whether the line must move the camera from HALL to CAM1.
        bool switches;
    };
    // Only a bare camera name, with or without one extra unknown word, switches; the UNLOAD, AT
    // and SHOW forms warn and stay put, while LOAD and UNLOCK neither warn nor switch.
    const std::vector<Case> cases = {
        {"CAMERA cam1 LOAD", nullptr, false},
        {"CAMERA cam1 unload", "CAMERA cam1 unload: logged only, no switch", false},
        {"CAMERA AT 10 20", "CAMERA AT 10 20: logged only, no switch", false},
        {"CAMERA show pic", "CAMERA show pic: logged only, no switch", false},
        {"CAMERA SHOW", "CAMERA SHOW: logged only, no switch", false},
        {"CAMERA cam1", nullptr, true},
        {"CAMERA cam1 other", nullptr, true},
        {"CAMERA UNLOCK", nullptr, false},
    };
    WorldHarness h;
    World& world = h.world();
    for (const Case& c : cases) {
        // scriptAuto and candidate are set again each round, so every case's own effect on them
        // shows: a switch clears both, UNLOCK drops only the candidate, and the other lines leave
        // both as they were.
        world.scriptAuto = true;
        world.candidate = "HALL";
        // Away from CAM1 before each line, so that every switch to it shows in the camera log.
        world.camera = "HALL";
        const std::size_t changes = world.cameraChanges.size();
        const std::size_t warned = world.warnings().size();
        runLines(h, std::string(c.line) + "\n");
        if (c.warning) {
            ASSERT_EQ(world.warnings().size(), warned + 1) << c.line;
            EXPECT_EQ(world.warnings().back(), c.warning);
        } else {
            EXPECT_EQ(world.warnings().size(), warned) << c.line;
        }
        EXPECT_EQ(world.cameraChanges.size(), changes + (c.switches ? 1 : 0)) << c.line;
        EXPECT_EQ(world.camera, c.switches ? "CAM1" : "HALL") << c.line;
        if (c.switches) {
            // The logged change carries the machine's current tick, the old and new camera, and a
            // reason that marks the switch as locked.
            EXPECT_EQ(world.cameraChanges.back(), (CameraChange{h.vm().tick, "HALL", "CAM1", "script CAMERA (locked)"}))
                << c.line;
            EXPECT_FALSE(world.scriptAuto) << c.line;
            EXPECT_FALSE(world.candidate) << c.line;
        } else if (std::string(c.line) == "CAMERA UNLOCK") {
            EXPECT_TRUE(world.scriptAuto);
            EXPECT_FALSE(world.candidate);
        } else {
            EXPECT_TRUE(world.scriptAuto) << c.line;
            EXPECT_EQ(world.candidate, "HALL") << c.line;
        }
        // The picture name is upper-cased and put up even though the switch itself was only
        // logged.
        if (std::string(c.line) == "CAMERA show pic") {
            EXPECT_EQ(world.shownPicture, "PIC");
        }
    }
    // The later switch to CAM1 took the picture down.
    EXPECT_EQ(world.shownPicture, std::nullopt);
}

TEST(InlineStatements, CameraActivationAndFollow) {
    WorldHarness h;
    World& world = h.world();
    // Camera names are upper-cased; OFF adds a camera to the disabled set and ON takes it out
    // again, so only HALL is left.
    runLines(h, "CAMERAAUTOACTIVATE hall off\nCAMERAAUTOACTIVATE porch OFF\nCAMERAAUTOACTIVATE porch on\n");
    EXPECT_EQ(world.disabled, std::set<std::string>{"HALL"});
    // A number is not taken as a figure name, so the second line leaves the follow target on
    // GUARD.
    runLines(h, "CAMERAFOLLOW guard\nCAMERAFOLLOW 5\n");
    EXPECT_EQ(world.follow, "GUARD");
}

TEST(InlineStatements, PhysicsSwitches) {
    WorldHarness h;
    World& world = h.world();
    const auto hero = h.figure(MiniGame::figure);
    const auto guard = h.figure(MiniGame::guard);
    // The starting value is kept because GRAVITY with no on/off word must leave it unchanged.
    const bool gravity = hero->gravity;

    runLines(h, "GRAVITY CURFIG\n", MiniGame::figure);
    EXPECT_EQ(hero->gravity, gravity);
    runLines(h, "GRAVITY curfig on\n", MiniGame::figure);
    EXPECT_TRUE(hero->gravity);
    runLines(h, "GRAVITY CURFIG OFF\n", MiniGame::figure);
    EXPECT_FALSE(hero->gravity);

    // For the current figure COLLISIONS reads its word otherwise than GRAVITY: anything but ON,
    // whether no word or an unknown one, sets noCollide.
    runLines(h, "COLLISIONS CURFIG\n", MiniGame::figure);
    EXPECT_TRUE(hero->noCollide);
    runLines(h, "COLLISIONS CURFIG ON\n", MiniGame::figure);
    EXPECT_FALSE(hero->noCollide);
    runLines(h, "COLLISIONS CURFIG maybe\n", MiniGame::figure);
    EXPECT_TRUE(hero->noCollide);
    runLines(h, "COLLISIONS GUARD\n", MiniGame::figure);
    EXPECT_FALSE(guard->noCollide);

    // BOUNCINESS takes a figure by name as well as by CURFIG.
    runLines(h, "BOUNCINESS guard ON\nBOUNCINESS CURFIG ON\n", MiniGame::figure);
    EXPECT_TRUE(guard->bouncy);
    EXPECT_TRUE(hero->bouncy);
    runLines(h, "BOUNCINESS CURFIG OFF\n", MiniGame::figure);
    EXPECT_FALSE(hero->bouncy);

    // The item form loads the item's physics first, so its own table does not undo the switch.
    const auto key = *world.items.value("KEY");
    runLines(h, "~0 = SETCURRENTITEM KEY\nGRAVITY CURITEM OFF\n", MiniGame::figure);
    EXPECT_TRUE(key->physicsLoaded);
    EXPECT_FALSE(key->gravity);
}

TEST(InlineStatements, Velocities) {
    WorldHarness h;
    World& world = h.world();
    const auto hero = h.figure(MiniGame::figure);
    // A nonzero step is set first so the two statements' different handling of it shows:
    // SETVELOCITY leaves it, STOPVELOCITY zeroes it along with the velocity.
    hero->step = {4, 5, 6};
    // Each velocity is wrapped to a signed 32-bit value: 4294967297 is 2^32 + 1 and becomes 1,
    // 4294967295 is 2^32 - 1 and becomes -1.
    runLines(h, "SETVELOCITY CURFIG 4294967297 -2 4294967295\n", MiniGame::figure);
    EXPECT_EQ(hero->vx, 1);
    EXPECT_EQ(hero->vy, -2);
    EXPECT_EQ(hero->vz, -1);
    EXPECT_EQ(hero->step, (IntVec3{4, 5, 6}));
    runLines(h, "STOPVELOCITY curfig\n", MiniGame::figure);
    EXPECT_EQ(hero->vx, 0);
    EXPECT_EQ(hero->vy, 0);
    EXPECT_EQ(hero->vz, 0);
    EXPECT_EQ(hero->step, (IntVec3{0, 0, 0}));

    // An item by its type.
    const auto key = *world.items.value("KEY");
    key->step = {1, 1, 1};
    runLines(h, "SETVELOCITY key 7 8 9\n");
    EXPECT_EQ(key->vel, (IntVec3{7, 8, 9}));
    runLines(h, "STOPVELOCITY KEY\n");
    EXPECT_EQ(key->vel, (IntVec3{0, 0, 0}));
    EXPECT_EQ(key->step, (IntVec3{0, 0, 0}));
}

// Gathers a figure's three velocity fields into one vector so whole velocities can be compared.
IntVec3 velocity(const Figure& figure) { return {figure.vx, figure.vy, figure.vz}; }

TEST(InlineStatements, LeapDecodesItsArguments) {
    // What the leap itself makes of pitch 5 and speed 6 for HERO1, on a twin world.
    WorldHarness twin;
    // The twin harness yields the exact velocities World::leap gives, so the script lines below
    // are checked against them without restating the leap arithmetic; the asserts make sure the
    // two references differ from rest and from each other.
    twin.world().leap(ScriptObject{twin.figure(MiniGame::figure), nullptr}, 5, 6, std::nullopt);
    const IntVec3 leapt = velocity(*twin.figure(MiniGame::figure));
    ASSERT_NE(leapt, (IntVec3{0, 0, 0}));
    // And then toward GUARD.
    twin.world().leap(ScriptObject{twin.figure(MiniGame::figure), nullptr}, 5, 6, S("GUARD"));
    const IntVec3 towardGuard = velocity(*twin.figure(MiniGame::figure));
    ASSERT_NE(towardGuard, leapt);

    WorldHarness h;
    World& world = h.world();
    const auto hero = h.figure(MiniGame::figure);
    const auto guard = h.figure(MiniGame::guard);
    const IntVec3 still = velocity(*guard);
    runLines(h, "LEAP CURFIG 5 6\n", MiniGame::figure);
    EXPECT_EQ(velocity(*hero), leapt);
    // With four arguments the second is the target: the guard's leap looks for T, which is nowhere.
    runLines(h, "LEAP guard T 5 6\n", MiniGame::figure);
    EXPECT_EQ(world.warnings(), Words{"LEAP T: no such object"});
    EXPECT_EQ(velocity(*guard), still);
    const std::size_t warned = world.warnings().size();
    // An unknown object in the first place makes LEAP do nothing and, unlike an unknown target,
    // adds no warning.
    runLines(h, "LEAP NOBODY 5 6\n", MiniGame::figure);
    EXPECT_EQ(velocity(*hero), leapt);
    EXPECT_EQ(velocity(*guard), still);
    EXPECT_EQ(world.warnings().size(), warned);
    // With CURFIG first and GUARD as the target, the hero ends with the twin's targeted velocity
    // and no warning.
    runLines(h, "LEAP CURFIG GUARD 5 6\n", MiniGame::figure);
    EXPECT_EQ(velocity(*hero), towardGuard);
    EXPECT_EQ(world.warnings().size(), warned);
}

TEST(InlineStatements, ViewingCamerasKeepAtMostThirty) {
    WorldHarness h;
    const auto hero = h.figure(MiniGame::figure);
    ASSERT_EQ(hero->viewCams, Words{"HALL"});
    std::string line = "ADDVIEWINGCAMS";
    Words expected{"HALL"};
    // Forty names are offered, but only the first 29 fit after HALL to reach 30; once the list is
    // full, the trailing hall and 5 add nothing.
    for (int i = 1; i <= 40; ++i) {
        line += " c" + std::to_string(i);
        if (expected.size() < 30) expected.push_back("C" + std::to_string(i));
    }
    runLines(h, line + " hall 5\n", MiniGame::figure);
    EXPECT_EQ(hero->viewCams, expected);

    // DEFINEVIEWINGCAMS replaces the list: the number is skipped, the names are upper-cased and
    // the repeated A is kept once.
    runLines(h, "DEFINEVIEWINGCAMS a 5 b A\n", MiniGame::figure);
    EXPECT_EQ(hero->viewCams, (Words{"A", "B"}));
    // ADDVIEWINGCAMS with no names leaves the list as it is, while DEFINEVIEWINGCAMS with none
    // empties it.
    runLines(h, "ADDVIEWINGCAMS\n", MiniGame::figure);
    EXPECT_EQ(hero->viewCams, (Words{"A", "B"}));
    runLines(h, "DEFINEVIEWINGCAMS\n", MiniGame::figure);
    EXPECT_EQ(hero->viewCams, Words{});
}

TEST(InlineStatements, StoppingSounds) {
    WorldHarness h;
    World& world = h.world();
    // One one-shot and one looping sound are started directly on the world; the statements below
    // are given their handles as text.
    const std::int64_t shot = world.playSound(1, 100, 0, false, 1, nullptr, nullptr);
    const std::int64_t hum = world.playSound(0, 100, 0, true, 1, nullptr, nullptr);  // BOOM loops
    h.addScript("{ SLEEPER\n\tWAIT 100\n}\n");
    const auto sleeper = h.run("SLEEPER");
    const auto handle = [](std::int64_t n) { return std::to_string(n); };

    // Only a TIMED handle is a sound: a script process is left alone.
    runLines(h, "STOPSOUND " + handle(sleeper->handle) + "\nSTOPSOUND \"" + handle(shot) + "\"\n");
    EXPECT_FALSE(sleeper->done);
    EXPECT_TRUE(world.soundStops.empty());

    // STOPAMBIENT releases a looping sound only.
    runLines(h, "STOPAMBIENT " + handle(shot) + "\nSTOPAMBIENT " + handle(sleeper->handle) + "\n");
    EXPECT_TRUE(world.soundLoops.contains(hum));
    EXPECT_TRUE(world.soundReleases.empty());
    runLines(h, "STOPAMBIENT " + handle(hum) + "\n");
    ASSERT_EQ(world.soundReleases.size(), 1u);
    EXPECT_EQ(world.soundReleases[0].handle, hum);
    EXPECT_TRUE(world.soundStops.empty());

    runLines(h, "STOPSOUND " + handle(shot) + "\n");
    ASSERT_EQ(world.soundStops.size(), 1u);
    EXPECT_EQ(world.soundStops[0].handle, shot);

    // The released hum is still among the sounds STOPALLSOUNDS stops, while the sleeping process
    // keeps running.
    runLines(h, "STOPALLSOUNDS\n");
    ASSERT_EQ(world.soundStops.size(), 2u);
    EXPECT_EQ(world.soundStops[1].handle, hum);
    EXPECT_FALSE(sleeper->done);
}

TEST(InlineStatements, MusicRequestsAreLoggedWithTheirTick) {
    WorldHarness h;
    World& world = h.world();
    // The harness ticks set the machine tick each request is stamped with, 3 and then 4; the
    // second request's extra 5 is not logged, the quoted name keeps its lower case, and the last
    // request becomes the current music.
    h.tick(3);
    runLines(h, "MUSIC 2\n");
    h.tick(1);
    runLines(h, "MUSIC \"calm\" 5\n");
    ASSERT_EQ(world.musicLog.size(), 2u);
    EXPECT_EQ(world.musicLog[0], (MusicRequest{3, I(2)}));
    EXPECT_EQ(world.musicLog[1], (MusicRequest{4, S("calm")}));
    EXPECT_EQ(world.currentMusic, S("calm"));
}

TEST(InlineStatements, ApplyResolvesTheFigure) {
    WorldHarness h;
    World& world = h.world();
    // SCAR is no mode: the decal routine turns it down for a figure (a warning is noted once).
    runLines(h, "APPLY CURFIG scar 2\n", MiniGame::figure);
    runLines(h, "APPLY guard scar\n", MiniGame::figure);
    runLines(h, "APPLY nobody scar\n", MiniGame::figure);
    EXPECT_EQ(world.warnings(), Words{"APPLY SCAR: unknown mode"});
    // A texture the figure lacks names the figure the routine was given; without a figure the
    // routine is not reached.
    runLines(h, "APPLY CURFIG clear nose\n", MiniGame::figure);
    EXPECT_EQ(world.warnings().back(), "APPLY " + std::string(MiniGame::figure) + " NOSE: no such texture");
    runLines(h, "APPLY guard clear nose\n", MiniGame::figure);
    EXPECT_EQ(world.warnings().back(), "APPLY " + std::string(MiniGame::guard) + " NOSE: no such texture");
    runLines(h, "APPLY nobody clear nose\n", MiniGame::figure);
    // Three warnings in all: the one for SCAR and the two texture warnings, since the lines naming
    // nobody add none.
    EXPECT_EQ(world.warnings().size(), 3u);
}

TEST(InlineStatements, AIDecodesItsWords) {
    WorldHarness h;
    World& world = h.world();
    const auto hero = h.figure(MiniGame::figure);
    const auto guard = h.figure(MiniGame::guard);
    // The AI switches show in the figures' holds: OFF adds one, ON takes one away.
    hero->hold = 2;
    const auto holds = [&] { return std::vector<std::int64_t>{hero->hold, guard->hold}; };
    // A second word naming no figure gives a warning and changes no hold.
    runLines(h, "AI ON GUARD2\n", MiniGame::figure);
    EXPECT_EQ(holds(), (std::vector<std::int64_t>{2, 0}));
    EXPECT_EQ(world.warnings(), Words{"AI ON GUARD2: no such figure"});

    // The one word after ON is NO_STOP_MOTION, so the current figure, the hero, is switched on and
    // its hold drops from 2 to 1.
    runLines(h, "AI on no_stop_motion\n", MiniGame::figure);
    EXPECT_EQ(holds(), (std::vector<std::int64_t>{1, 0}));
    // Switched off, with the motion stopped (the figure asks for its idle).
    guard->idleRequest = false;
    runLines(h, "AI OFF guard\n", MiniGame::figure);
    EXPECT_EQ(holds(), (std::vector<std::int64_t>{1, 1}));
    EXPECT_TRUE(guard->idleRequest);
    // The guard's record reads dead, so switching it on is turned down, by name.
    runLines(h, "AI ON GUARD NO_STOP_MOTION\n", MiniGame::figure);
    // Both holds stay as they were, so the dead check turns the switch down before the hold
    // changes.
    EXPECT_EQ(holds(), (std::vector<std::int64_t>{1, 1}));
    EXPECT_EQ(world.warnings().back(), "AI ON: " + std::string(MiniGame::guard) + " is dead");

    // One word and no current figure: nothing, and no warning.
    const std::size_t warned = world.warnings().size();
    runLines(h, "AI ON\n");
    EXPECT_EQ(holds(), (std::vector<std::int64_t>{1, 1}));
    EXPECT_EQ(world.warnings().size(), warned);
}

}  // namespace
}  // namespace quarvane
