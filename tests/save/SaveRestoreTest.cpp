#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "formats/FormatError.h"
#include "save/SaveState.h"
#include "script/ScriptCode.h"
#include "script/ScriptVM.h"
#include "support/Errors.h"
#include "support/FlexWriter.h"
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"
#include "support/SaveFolderBuilder.h"
#include "support/TempGameFolder.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::FigrRecord;
using testing::MiniGame;
using testing::SaveFolderBuilder;

// The blocks the restored tasks run. RESUME.SCP and RESUME2.SCP are on TITLE's list; LATER.SCP is
// in the game but on no list.
const char* resumeText =
    "{ WAITER\n"
    "\tWAIT 100\n"
    "\t~1 = ~1 + 1\n"
    "}\n"
    "{ CALLER\n"
    "\t~0 = 1 + CALL worker 5\n"
    "\tDEBUG ~0\n"
    "}\n"
    "{ WORKER\n"
    "\tWAIT 10\n"
    "}\n"
    "{ GUARD_AI\n"
    "\tWAIT 5\n"
    "}\n"
    "{ HOOK\n"
    "\tWAIT 1\n"
    "}\n"
    "{ RAMPS\n"
    "\t~0 = MODIFYVAREVERYNTH _SCORE 1 0 10 5\n"
    "}\n"
    "[ SHOW\n"
    "0:10 DEBUG 1\n"
    "1:10 DEBUG 2\n"
    "]\n";
const char* resume2Text =
    "{ RAMPS2\n"
    "\t~0 = MODIFYVAREVERYNTH _HEALTH 1 0 10 5\n"
    "}\n";
const char* laterText =
    "{ LATER\n"
    "\tWAIT 3\n"
    "}\n";

// The standard game with those scripts and, for HERO, TAUNT2 (two equal frames, so its frames
// loop) and HOVER (a looping motion whose root stands 40 high).
MiniGame resumeGame() {
    MiniGame game = MiniGame::standard();
    game.scripts->scripts.emplace_back("RESUME.SCP", resumeText);
    game.scripts->scripts.emplace_back("RESUME2.SCP", resume2Text);
    game.scripts->scripts.emplace_back("LATER.SCP", laterText);
    for (auto& [level, lines] : game.scripts->levels)
        if (level == MiniGame::title) lines.insert(lines.end(), {"RESUME.scr", "RESUME2.scr"});
    using W = testing::FigureTypeWriter;
    auto& motions = game.figureTypes[0].motionFiles.front().second;
    motions.push_back(W::motion("Taunt2", {W::frame(30, {{0, 0, 0}, {0, 0, 0}}), W::frame(30, {{0, 0, 0}, {0, 0, 0}})}));
    motions.push_back(W::motion("Hover", {W::frame(40, {{0, 0, 0}, {0, 0, 0}}), W::frame(40, {{0, 0, 0}, {2, 0, 0}})}));
    return game;
}

// How far HERO's feet reach: a record holding this foot needs no override.
std::int64_t heroFoot() {
    static const std::int64_t foot = [] {
        testing::MiniGameFolder folder(resumeGame());
        return GameResources(folder.game()).asset(MiniGame::sampleType)->footOffset;
    }();
    return foot;
}

// A saved level file; records are numbered from 1 in the order added.
struct SavedLevel {
    testing::LevelFileWriter writer;
    std::uint16_t count = 0;

    std::uint16_t add(std::string_view tag, const Bytes& record) {
        writer.record(tag, record);
        return ++count;
    }
    std::uint16_t figure(const FigrRecord& fig) { return add(fig.player ? "PLAY" : "FIGR", figrRecord(fig)); }
    // An ITEM record of the kind, with its own name, held by record `holder` in `hand`.
    std::uint16_t item(std::string_view kind, std::string_view name, std::uint16_t holder, std::string_view hand = "",
                       std::array<std::int32_t, 10> locals = {}) {
        Bytes rec = testing::itemRecord(kind, {0, 0, 0}, name);
        testing::putS16(rec, 22, static_cast<std::int16_t>(holder));
        testing::putText(rec, 24, hand, 9);
        for (std::size_t i = 0; i < locals.size(); ++i) testing::putS32(rec, 106 + 4 * i, locals[i]);
        return add("ITEM", rec);
    }
    Bytes file() const { return writer.file(); }

    // TITLE's first objects: 1 the camera HALL, 2 the box FLOOR, 3 the trigger DOORWAY, 4 the way
    // point DOOR.
    static SavedLevel title(bool camera = true) {
        SavedLevel level;
        level.writer.version();
        if (camera) {
            testing::CameraRecord hall;
            hall.name = MiniGame::room;
            level.add("CAMR", testing::cameraRecord(hall));
        } else {
            level.add("WAYP", testing::waypRecord("SPOT", {0, 0, 0}));
        }
        level.add("PHYS", testing::physRecord("FLOOR", {100, 100, 10}, {-100, -100, 0}, 3));
        level.add("IMAG", testing::imagRecord("DOORWAY", {50, -10, 0}, {60, 10, 40}, true, MiniGame::room));
        level.add("WAYP", testing::waypRecord("DOOR", {55, 0, 0}));
        return level;
    }
};

// A session built on a save folder holding the level file, ready for the rest of the save.
struct Resume {
    explicit Resume(const Bytes& level, const std::string& name = MiniGame::title)
        : folder(resumeGame()), resources(std::make_shared<GameResources>(folder.game())) {
        save.write(name + ".IFF", level);
        session = std::make_shared<GameSession>(resources, name, std::nullopt, save.path());
    }

    World& world() const { return session->world(); }
    ScriptVM& vm() const { return session->vm(); }

    const ScriptFile& scriptFile(const std::string& stem) const {
        for (const auto& file : vm().files)
            if (file->name() == stem + ".scr") return *file;
        throw std::runtime_error("no script " + stem);
    }
    // The block's number as a save gives it: its definition number + 1.
    std::uint16_t blockNumber(const std::string& block, const std::string& stem = "RESUME") const {
        for (const auto& [def, owner] : scriptFile(stem).defs)
            if (owner->name == block) return static_cast<std::uint16_t>(def + 1);
        throw std::runtime_error("no block " + block);
    }
    // The byte offset of the block's statement n (in source order) in its tokenised file.
    std::uint32_t offset(const std::string& block, std::size_t n, const std::string& stem = "RESUME") const {
        for (const ScriptFile::Position& at : scriptFile(stem).positions())
            if (at.block->name == block && n-- == 0) return static_cast<std::uint32_t>(at.offset);
        throw std::runtime_error("no statement in " + block);
    }
    // A script process slot of a RESUME.SCP block, resuming at its statement n.
    testing::ProcessSlot process(std::int64_t index, std::uint32_t serial, const std::string& block, std::size_t n = 0) const {
        testing::ProcessSlot p;
        p.index = index;
        p.serial = serial;
        p.script = "RESUME.SCP";
        p.block = blockNumber(block);
        p.pc = p.pc0 = offset(block, n);
        return p;
    }

    // Writes the save's other files beside the level file, reads the folder and restores it.
    std::map<std::int64_t, std::shared_ptr<ScriptProcess>> restore(const SaveFolderBuilder& rest) {
        for (const auto& [file, bytes] : rest.files()) save.write(file, bytes);
        return session->restore(SaveState::load(save.path(), std::nullopt));
    }

    testing::MiniGameFolder folder;
    std::shared_ptr<GameResources> resources;
    testing::TempGameFolder save;
    std::shared_ptr<GameSession> session;
};

bool warned(const World& w, const std::string& text) {
    return std::count(w.warnings().begin(), w.warnings().end(), text) == 1;
}

std::vector<std::int64_t> integers(const std::vector<ScriptValue>& values) {
    std::vector<std::int64_t> out;
    for (const ScriptValue& v : values) out.push_back(v.isInt() ? v.asInt() : -999);
    return out;
}

TEST(SaveRestore, FiguresComeBackFromTheirRecords) {
    SavedLevel level = SavedLevel::title();
    FigrRecord hero;
    hero.instance = "hero1";
    hero.pos = {10, 20, 100};
    hero.flags = 4 | 8 | 16 | 2 | 64;  // hidden, invulnerable, bouncy, no collisions, combat; no gravity
    hero.matrix = {0, -256, 0, 256, 0, 0, 0, 0, 256};  // facing 90 degrees
    hero.motion = "hover";
    hero.teeter = true;
    hero.zCap = 7;
    hero.foot = 12345;
    hero.velocity = {1, -2, 3};
    hero.enemy = 7;                      // the PLAY record
    hero.avoid = {{4, 40}, {99, 10}};    // the way point DOOR, and no record
    hero.inTrig = Bytes{1};              // TITLE has one trigger
    hero.viewCams = {"hall"};
    hero.aiName = "hero_ai";
    hero.aiOff = 2;
    hero.locals = {100, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    level.figure(hero);  // 5
    FigrRecord guard;
    guard.instance = "GUARD";
    guard.motion = "walk";  // its frames do not loop, and no task drives it
    guard.enemy = 5;
    guard.inTrig = Bytes{1, 0};  // not the level's trigger count
    guard.locals = {50};
    guard.foot = static_cast<std::int32_t>(heroFoot());
    level.figure(guard);  // 6
    FigrRecord player;
    player.player = true;
    player.type = MiniGame::playerType;
    player.instance = "AVATAR";
    player.locals = {60, 6};
    level.figure(player);  // 7
    FigrRecord corpse;
    corpse.instance = "CORPSE";
    corpse.motion = "die";
    corpse.locals = {0};
    level.figure(corpse);  // 8
    for (const char* name : {"GHOST", "GHOST2"}) {
        FigrRecord ghost;
        ghost.type = "Phantom";
        ghost.instance = name;
        level.figure(ghost);  // 9, 10
    }
    FigrRecord sentry;
    sentry.type = MiniGame::walkerType;
    sentry.instance = "SENTRY";
    sentry.motion = "fly";  // the type has no such motion
    level.figure(sentry);   // 11

    Resume r(level.file());
    r.world().setGodMode(true);
    r.vm().setObject("AVATAR", {ScriptValue::ofInt(90)});
    r.restore(SaveFolderBuilder());
    World& w = r.world();

    const auto hero1 = w.figures.value("HERO1");
    ASSERT_TRUE(hero1);
    const auto& f = **hero1;
    EXPECT_EQ(f.type, "HERO");
    EXPECT_EQ(f.speed, 9);  // HERO1's own entry
    EXPECT_EQ(f.elasticity, 50);  // its type's
    EXPECT_EQ(f.pos, (Vec3d{10, 20, 60}));  // HOVER's root stands 40 high
    EXPECT_NEAR(f.heading, 90.0, 1e-9);
    EXPECT_EQ(f.motion, "HOVER");
    EXPECT_TRUE(f.loop);
    EXPECT_FALSE(f.finished);
    EXPECT_TRUE(f.hidden && f.invulnerable && f.bouncy && f.noCollide && f.combat);
    EXPECT_FALSE(f.gravity);
    EXPECT_TRUE(f.teeter);
    EXPECT_EQ(f.zCap, 7);
    EXPECT_EQ(f.footOverride, 12345);
    EXPECT_EQ((std::array<std::int64_t, 3>{f.vx, f.vy, f.vz}), (std::array<std::int64_t, 3>{1, -2, 3}));
    EXPECT_EQ(f.enemy, "PLAYER");
    ASSERT_EQ(f.avoid.size(), 2u);
    EXPECT_EQ(f.avoid[0].name, "DOOR");
    EXPECT_EQ(f.avoid[0].radius, 40);
    EXPECT_EQ(f.avoid[1].name, "");
    EXPECT_EQ(f.inTrig, Bytes{1});
    EXPECT_EQ(f.viewCams, std::vector<std::string>{"HALL"});
    EXPECT_EQ(f.aiType, "HERO_AI");
    EXPECT_EQ(f.hold, 2);
    EXPECT_EQ(integers(r.vm().objects.at("HERO1")), (std::vector<std::int64_t>{100, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    const Figure& g = **w.figures.value("GUARD");
    EXPECT_EQ(g.motion, "WALK");
    EXPECT_FALSE(g.loop);
    EXPECT_TRUE(g.finished);
    EXPECT_EQ(g.idx, 1);  // shown at its end
    EXPECT_EQ(g.enemy, "HERO1");
    EXPECT_FALSE(g.inTrig);
    EXPECT_TRUE(g.gravity);
    EXPECT_FALSE(g.footOverride);  // the record's foot is the type's

    const Figure& dead = **w.figures.value("CORPSE");
    EXPECT_EQ(dead.motion, "DIE");
    EXPECT_TRUE(dead.finished && dead.frozen && dead.noIdle && dead.stopped);
    EXPECT_EQ(dead.idx, 1);

    // The player, with its record from the locals through the god-mode guard.
    EXPECT_EQ(w.playerName(), "AVATAR");
    ASSERT_TRUE(w.player());
    EXPECT_FALSE(w.player()->viewCams);
    EXPECT_EQ(integers(r.vm().objects.at("AVATAR")), (std::vector<std::int64_t>{90, 6, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Default properties, a missing motion and a missing type.
    const Figure& s = **w.figures.value("SENTRY");
    EXPECT_EQ(s.speed, 512);
    EXPECT_EQ(s.elasticity, 200);
    EXPECT_EQ(s.motion, "STAND");
    EXPECT_TRUE(warned(w, "resume: SENTRY: motion 'fly' not found"));
    EXPECT_FALSE(w.figures.contains("GHOST"));
    EXPECT_FALSE(w.figures.contains("GHOST2"));
    EXPECT_TRUE(warned(w, "resume: no figure type Phantom"));
}

TEST(SaveRestore, ItemsComeBackInTheirSavedOrder) {
    SavedLevel level = SavedLevel::title();
    FigrRecord hero;
    hero.instance = "HERO1";
    const auto heroRec = level.figure(hero);  // 5
    FigrRecord guard;
    guard.instance = "GUARD";
    const auto guardRec = level.figure(guard);  // 6
    FigrRecord player;
    player.player = true;
    player.type = MiniGame::playerType;
    player.instance = "AVATAR";
    const auto playerRec = level.figure(player);  // 7
    level.item("SWORD", "", heroRec, "rthand");
    level.item("KEY", "potion", playerRec, "", {3, 1, 4});
    level.item("KEY", "lamp", 0);
    level.item("KEY", "potion", playerRec, "lthand", {2, 7});
    level.item("CHEESE", "", guardRec);  // the test takes it from the world before the restore

    Resume r(level.file());
    World& w = r.world();
    ASSERT_EQ(w.items.keys(), (std::vector<std::string>{"SWORD", "LAMP", "CHEESE"}));
    w.items.remove("CHEESE");
    w.addItem(std::make_shared<Item>("EXTRA", "KEY", std::nullopt));
    r.restore(SaveFolderBuilder());

    EXPECT_EQ(w.items.keys(), (std::vector<std::string>{"SWORD", "POTION", "LAMP", "POTION#2", "EXTRA"}));
    const Item& first = **w.items.get("POTION");
    EXPECT_EQ(first.type, "KEY");
    EXPECT_EQ(first.owner, "AVATAR");
    EXPECT_EQ(first.slot, "INVENTORY");
    EXPECT_EQ((*w.items.get("POTION#2"))->slot, "LTHAND");
    EXPECT_EQ(integers(r.vm().objects.at("POTION")), (std::vector<std::int64_t>{3, 1, 4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(integers(r.vm().objects.at("POTION#2")), (std::vector<std::int64_t>{2, 7, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (const std::string& text : w.warnings()) EXPECT_EQ(text.find("CHEESE"), std::string::npos) << text;
}

TEST(SaveRestore, ProcessesResumeWhereTheyStood) {
    SavedLevel level = SavedLevel::title();
    FigrRecord hero;
    hero.instance = "HERO1";
    const auto heroRec = level.figure(hero);  // 5
    FigrRecord player;
    player.player = true;
    player.type = MiniGame::playerType;
    player.instance = "AVATAR";
    const auto playerRec = level.figure(player);  // 6
    level.item("KEY", "potion", playerRec);
    const auto secondPotion = level.item("KEY", "potion", playerRec);  // 8

    Resume r(level.file());
    SaveFolderBuilder save;
    auto& slots = save.script.slots;
    // A process in a WAIT (its blocker the wait task of slot 7, owned by it), about HERO1.
    auto waiter = r.process(6, 21, "WAITER");
    waiter.l1 = {7, 1032};
    waiter.object = heroRec;
    waiter.locals = {5, -1};
    waiter.objs = {1, 99};  // the camera HALL, and no record
    waiter.suspended = true;
    slots.push_back(testing::processSlot(waiter));
    slots.push_back(testing::waitTaskSlot(7, 22, 4, 6));
    // A timed wait of its own, out of time.
    slots.push_back(testing::waitTaskSlot(8, 23, 0, 0));
    // The ticks left are the word at 64; the word after it is not (the game's saves can hold
    // something else there).
    testing::putU16(slots[slots.size() - 2].a, 66, 100);
    testing::putU16(slots.back().a, 66, 30);
    // A script the level does not load, about the second potion.
    testing::ProcessSlot later;
    later.index = 9;
    later.serial = 24;
    later.script = "later.scp";
    later.block = 1;
    later.object = secondPotion;
    slots.push_back(testing::processSlot(later));
    // Blocks that are not there.
    auto missing = r.process(10, 25, "WAITER");
    missing.block = 99;
    slots.push_back(testing::processSlot(missing));
    auto nowhere = r.process(11, 26, "WAITER");
    nowhere.script = "NOPE.SCP";
    slots.push_back(testing::processSlot(nowhere));
    // A timeline that was in its second timed statement.
    auto show = r.process(12, 27, "SHOW", 1);
    show.pc = show.pc0 + 1;
    slots.push_back(testing::processSlot(show));
    // A ramp and a missile make processes, but not results.
    slots.push_back(testing::rampSlot({.index = 13, .serial = 28, .cur = 2, .step = 1, .end = 10, .start = 0, .period = 5, .left = 2}));

    r.vm().tick = 50;
    const auto procs = r.restore(save);
    World& w = r.world();

    ASSERT_EQ(procs.size(), 3u);
    const ScriptProcess& p = *procs.at(6);
    EXPECT_EQ(p.handle, 21);
    EXPECT_EQ(p.block->name, "WAITER");
    EXPECT_EQ(p.pc, r.vm().locate(p.block, r.offset("WAITER", 0)));
    EXPECT_EQ(p.wake, 54);  // the tick + the ticks the WAIT had left
    EXPECT_FALSE(p.waitOn);
    EXPECT_EQ(p.curFig, "HERO1");
    EXPECT_FALSE(p.curItem);
    EXPECT_EQ(p.owner, "level");
    EXPECT_EQ(p.locals[0], ScriptValue::ofInt(5));
    EXPECT_EQ(p.locals[1], ScriptValue::ofInt(-1));
    EXPECT_EQ(p.cameras, std::vector<std::string>{"HALL"});
    EXPECT_FALSE(p.suspended);  // its camera is the current one, whatever the slot said

    const ScriptProcess& l = *procs.at(9);
    EXPECT_EQ(l.block->name, "LATER");
    EXPECT_EQ(l.curItem, "POTION#2");
    EXPECT_FALSE(l.curFig);
    EXPECT_TRUE(r.vm().blocks.contains("LATER"));

    const ScriptProcess& s = *procs.at(12);
    EXPECT_EQ(s.timelineStart, 50 - 40);  // "1:10" is due again at once

    const ScriptProcess* timed = r.vm().process(23);
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->block->name, "TIMED");
    EXPECT_EQ(timed->wake, 51);  // at least one tick
    ASSERT_TRUE(r.vm().process(28));
    EXPECT_EQ(r.vm().process(28)->block->name, "MODIFYVAREVERYNTH");

    EXPECT_TRUE(warned(w, "resume: slot 10: block #99 of RESUME.SCP not found"));
    EXPECT_TRUE(warned(w, "resume: slot 11: block #" + std::to_string(r.blockNumber("WAITER")) + " of NOPE.SCP not found"));
    EXPECT_FALSE(r.vm().process(25));
    EXPECT_FALSE(r.vm().process(26));
}

TEST(SaveRestore, CallsAndBlockersAreLinkedAgain) {
    Resume r(SavedLevel::title().file());
    SaveFolderBuilder save;
    auto& slots = save.script.slots;
    // Stopped in the CALL of WORKER (written in lower case), which runs in slot 8.
    auto caller = r.process(6, 31, "CALLER");
    caller.l1 = {8};
    slots.push_back(testing::processSlot(caller));
    // Waiting on WORKER too, but standing at a statement without the CALL.
    auto stray = r.process(7, 32, "CALLER", 1);
    stray.l1 = {8};
    slots.push_back(testing::processSlot(stray));
    slots.push_back(testing::processSlot(r.process(8, 33, "WORKER")));
    // Blocked on a slot that made nothing.
    auto lost = r.process(9, 34, "WAITER");
    lost.l1 = {55, 1032};
    slots.push_back(testing::processSlot(lost));

    const auto procs = r.restore(save);
    World& w = r.world();
    const auto& child = procs.at(8);
    const ScriptProcess& c = *procs.at(6);
    EXPECT_EQ(c.waitOn, child);
    ASSERT_EQ(c.pending.size(), 1u);
    const ScriptStmt* stmt = c.code->ins()[static_cast<std::size_t>(c.pc)].stmt;
    ASSERT_TRUE(stmt);
    std::vector<const ScriptExpr*> sites;
    for (const ScriptExpr& arg : stmt->args)
        for (const ScriptExpr* site : GameSession::calls(arg)) sites.push_back(site);
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(c.pending.begin()->first, sites[0]->id);
    EXPECT_EQ(c.pending.begin()->second, child);
    ASSERT_EQ(child->waiters.size(), 2u);
    EXPECT_EQ(child->waiters[0].lock(), procs.at(6));

    EXPECT_EQ(procs.at(7)->waitOn, child);
    EXPECT_TRUE(procs.at(7)->pending.empty());
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(stray.pc));
    EXPECT_TRUE(warned(w, std::string("resume: CALLER: CALL of WORKER not found at pc 0x") + hex));
    EXPECT_TRUE(warned(w, "resume: WAITER: blocked on unknown task slot 55"));
    EXPECT_FALSE(procs.at(9)->waitOn);
}

TEST(SaveRestore, CallsAreFoundDepthFirst) {
    // 1 + CALL A (CALL B 2, [CALL C]) : A, then B, then C.
    const ScriptExpr inner = ScriptExpr::call("B", {ScriptExpr::num(2)}, 2);
    const ScriptExpr listed = ScriptExpr::list({ScriptExpr::call("C", {}, 3)});
    const ScriptExpr outer = ScriptExpr::binary("+", ScriptExpr::num(1), ScriptExpr::call("A", {inner, listed}, 1));
    std::vector<std::int64_t> ids;
    for (const ScriptExpr* e : GameSession::calls(outer)) ids.push_back(e->id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(GameSession::calls(ScriptExpr::variable("_X")).empty());
}

TEST(SaveRestore, RampsFindTheirLastCallSite) {
    Resume r(SavedLevel::title().file());
    SaveFolderBuilder save;
    // RESUME.SCP ramps _SCORE and RESUME2.SCP, loaded later, _HEALTH with the same numbers.
    save.script.slots.push_back(
        testing::rampSlot({.index = 6, .serial = 41, .cur = 2, .step = 1, .end = 10, .start = 0, .period = 5, .left = 2}));
    save.script.slots.push_back(
        testing::rampSlot({.index = 7, .serial = 42, .cur = 2, .step = 3, .end = 9, .start = 0, .period = 2, .left = 1}));
    const auto procs = r.restore(save);
    EXPECT_TRUE(procs.empty());

    ScriptProcess* ramp = r.vm().process(41);
    ASSERT_TRUE(ramp);
    ASSERT_TRUE(ramp->ramp);  // so that the next save writes it again
    EXPECT_EQ(ramp->ramp->start, 0);
    EXPECT_EQ(ramp->ramp->period, 5);
    EXPECT_EQ(ramp->ramp->value(), 2);
    const ScriptValue score = r.vm().globals.at("_score");
    r.vm().runTicks(3);
    EXPECT_EQ(r.vm().globals.at("_health"), ScriptValue::ofInt(3));
    EXPECT_EQ(r.vm().globals.at("_score"), score);
    EXPECT_FALSE(r.vm().process(42));
    EXPECT_TRUE(warned(r.world(), "resume: MODIFYVAREVERYNTH task 42: no call site with args [\"3\", \"0\", \"9\", \"2\"]"));
}

TEST(SaveRestore, MissilesFlyOnInPlaceOfTheirItems) {
    SavedLevel level = SavedLevel::title();
    FigrRecord hero;
    hero.instance = "HERO1";
    const auto heroRec = level.figure(hero);  // 5
    level.item("KEY", "", 0);  // 6
    Bytes arrow = testing::itemRecord(MiniGame::bolt, {100, 0, 50}, "ARROW", 2);  // no collisions
    testing::putS32(arrow, 58, 64);                                              // velocity x
    for (const std::size_t at : {147u, 163u, 179u}) testing::putS32(arrow, at, 256);  // identity rows
    const auto arrowRec = level.add("ITEM", arrow);  // 7

    Resume r(level.file());
    World& w = r.world();
    ASSERT_EQ(w.items.keys(), (std::vector<std::string>{"KEY", "ARROW"}));
    SaveFolderBuilder save;
    save.script.slots.push_back(testing::missileSlot(6, 51, heroRec, arrowRec, 90, {1, 2, 3}));
    save.script.slots.push_back(testing::missileSlot(7, 52, 0, heroRec, 90, {0, 0, 0}));  // a figure, not an item
    save.script.slots.push_back(testing::missileSlot(8, 53, 0, 42, 90, {0, 0, 0}));       // no record
    const auto procs = r.restore(save);
    EXPECT_TRUE(procs.empty());

    ASSERT_EQ(w.items.keys(), (std::vector<std::string>{"KEY", "ARROW"}));
    const auto m = std::dynamic_pointer_cast<Missile>(*w.items.get("ARROW"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, "BOLT");
    EXPECT_EQ(m->pos, (Vec3d{100, 0, 50}));
    EXPECT_EQ(m->vel, (IntVec3{64, 0, 0}));
    EXPECT_TRUE(m->noCollide);
    EXPECT_EQ(m->dist, 90);
    EXPECT_EQ(m->spin, (IntVec3{1, 2, 3}));
    EXPECT_EQ(m->ownerFig, *w.figures.get("HERO1"));
    EXPECT_EQ(m->handle, 51);
    ASSERT_TRUE(r.vm().process(51));
    EXPECT_EQ(r.vm().process(51)->block->name, "MISSILE");
    EXPECT_TRUE(warned(w, "resume: missile task 52: item #5 not found"));
    EXPECT_TRUE(warned(w, "resume: missile task 53: item #42 not found"));
    EXPECT_FALSE(r.vm().process(52));
}

TEST(SaveRestore, MotionTasksHooksAIAndHandles) {
    SavedLevel level = SavedLevel::title();
    FigrRecord hero;
    hero.instance = "HERO1";
    hero.motionTask = 9;
    hero.aiTask = 7;
    const auto heroRec = level.figure(hero);  // 5
    FigrRecord guard;
    guard.instance = "GUARD";
    guard.motionTask = 10;
    level.figure(guard);  // 6
    FigrRecord player;
    player.player = true;
    player.type = MiniGame::playerType;
    player.instance = "AVATAR";
    player.hookTask = 8;
    const auto playerRec = level.figure(player);  // 7

    Resume r(level.file());
    SaveFolderBuilder save;
    save.misc.nextSerial = 500;
    auto& slots = save.script.slots;
    slots.push_back(testing::processSlot(r.process(6, 61, "WAITER")));
    slots.push_back(testing::processSlot(r.process(7, 62, "GUARD_AI")));
    slots.push_back(testing::processSlot(r.process(8, 63, "HOOK")));
    slots.push_back(testing::motionTaskSlot(9, 64, heroRec, "taunt2"));
    slots.push_back(testing::motionTaskSlot(10, 65, playerRec, "hover"));
    const auto procs = r.restore(save);
    World& w = r.world();

    const Figure& h = **w.figures.get("HERO1");
    EXPECT_EQ(h.motion, "TAUNT2");
    EXPECT_FALSE(h.loop);  // a taunt plays once although its frames loop
    EXPECT_EQ(h.taskName, "TAUNT2");
    EXPECT_TRUE(h.unwaited);
    const Figure& g = **w.figures.get("GUARD");
    EXPECT_EQ(g.motion, "HOVER");
    EXPECT_TRUE(g.loop);
    EXPECT_EQ(g.taskName, "HOVER");

    EXPECT_EQ(h.aiProc.lock(), procs.at(7));
    EXPECT_EQ(h.aiType, "GUARD");
    EXPECT_FALSE(procs.at(7)->done);

    EXPECT_TRUE(w.keyboardCaptured);
    EXPECT_EQ(w.show.keyHook, "HOOK");
    EXPECT_EQ(w.show.keyHookOwner, "level");
    EXPECT_FALSE(procs.contains(8));
    EXPECT_FALSE(r.vm().process(63));

    EXPECT_EQ(r.vm().nextHandle, 500);
    EXPECT_EQ(procs.size(), 2u);
}

TEST(SaveRestore, CameraLinksDecideSuspension) {
    for (const bool camera : {true, false}) {
        SCOPED_TRACE(camera ? "the camera HALL" : "no camera");
        Resume r(SavedLevel::title(camera).file());
        SaveFolderBuilder save;
        auto linked = r.process(6, 71, "WAITER");
        linked.objs = {1};
        linked.suspended = true;
        save.script.slots.push_back(testing::processSlot(linked));
        auto elsewhere = r.process(7, 72, "WAITER");
        elsewhere.objs = {4};  // the way point DOOR stands for a camera not shown
        save.script.slots.push_back(testing::processSlot(elsewhere));
        auto free = r.process(8, 73, "WAITER");
        free.suspended = true;
        save.script.slots.push_back(testing::processSlot(free));
        const auto procs = r.restore(save);
        EXPECT_EQ(procs.at(6)->suspended, !camera);
        EXPECT_TRUE(procs.at(7)->suspended);
        EXPECT_TRUE(procs.at(8)->suspended);  // no links: the slot's bit holds
    }
}

TEST(SaveRestore, TheLevelFileIsFoundWithoutRegardToCaseOrNotAtAll) {
    SavedLevel level = SavedLevel::title();
    FigrRecord hero;
    hero.instance = "HERO1";
    hero.pos = {1, 2, 0};
    level.figure(hero);
    FigrRecord player;
    player.player = true;
    player.type = MiniGame::playerType;
    player.instance = "AVATAR";
    const auto playerRec = level.figure(player);
    level.item("KEY", "potion", playerRec);
    const Bytes file = level.file();

    for (const char* renamed : {"Title.iff", "CELLAR.IFF"}) {
        SCOPED_TRACE(renamed);
        Resume r(file);
        fs::rename(r.save.path() / "TITLE.IFF", r.save.path() / renamed);
        SaveFolderBuilder save;
        save.script.slots.push_back(testing::processSlot(r.process(6, 81, "WAITER")));
        const auto procs = r.restore(save);
        const bool found = std::string(renamed) == "Title.iff";
        EXPECT_EQ(r.world().playerName().has_value(), found);
        EXPECT_EQ(r.world().items.contains("POTION"), found);
        EXPECT_EQ(procs.size(), 1u);  // tasks come back either way
    }
}

TEST(SaveRestore, ShortSlots) {
    SavedLevel level = SavedLevel::title();
    FigrRecord hero;
    hero.instance = "HERO1";
    hero.motion = "hover";
    hero.motionTask = 6;
    const auto heroRec = level.figure(hero);

    {
        // A motion task too short for its name gives no motion task; the record's motion stays.
        Resume r(level.file());
        SaveFolderBuilder save;
        testing::ScriptSlot task = testing::motionTaskSlot(6, 91, heroRec, "taunt2");
        task.a.resize(60);
        save.script.slots.push_back(task);
        r.restore(save);
        const Figure& h = **r.world().figures.get("HERO1");
        EXPECT_EQ(h.motion, "HOVER");
        EXPECT_FALSE(h.taskName);
    }
    const auto failure = [&](testing::ScriptSlot slot) {
        Resume r(level.file());
        SaveFolderBuilder save;
        save.script.slots.push_back(std::move(slot));
        return testing::errorOf([&] { r.restore(save); });
    };
    testing::ProcessSlot saved;
    saved.script = "RESUME.SCP";
    testing::ScriptSlot process = testing::processSlot(saved);
    process.a.resize(20);
    EXPECT_EQ(failure(process), "read of 2 bytes at 24 outside 20-byte buffer");
    testing::ScriptSlot ramp = testing::rampSlot({.index = 6});
    ramp.a.resize(80);
    EXPECT_EQ(failure(ramp), "read of 2 bytes at 79 outside 80-byte buffer");
    testing::ScriptSlot missile = testing::missileSlot(6, 93, 0, 1, 90, {0, 0, 0});
    missile.b.resize(3);
    EXPECT_EQ(failure(missile), "read of 2 bytes at 2 outside 3-byte buffer");
}

}  // namespace
}  // namespace quarvane
