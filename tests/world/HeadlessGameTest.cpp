// The game running headless from end to end: a new game on the MiniGame that GAME sends into the
// play level PLAZA, then thousands of ticks driven as the host drives them (keys, continuous input
// and the option entry points between ticks), with the fight, the missiles, the thrown item, the
// explosion, the flat objects, the monitor screen and the trip to VAULT and back; and two runs of
// it that end alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "support/HeadlessInput.h"
#include "support/MiniGame.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/Item.h"
#include "world/Keys.h"
#include "world/Missile.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::MiniGameFolder;

constexpr std::int64_t runTicks = 3000;


// What one run leaves behind, for comparing two runs.
struct Outcome {
    struct Pose {
        std::string name;
        std::optional<Vec3d> pos;
        double heading = 0;
        bool operator==(const Pose& o) const {
            // Bit for bit: the same operations in the same order give the same doubles.
            const auto bits = [](double v) {
                std::uint64_t b = 0;
                std::memcpy(&b, &v, sizeof b);
                return b;
            };
            if (name != o.name || pos.has_value() != o.pos.has_value() || bits(heading) != bits(o.heading)) return false;
            if (!pos) return true;
            for (std::size_t i = 0; i < 3; ++i)
                if (bits((*pos)[i]) != bits((*o.pos)[i])) return false;
            return true;
        }
    };
    std::vector<Pose> figures;
    std::vector<EventRecord> events;
    std::vector<HitRecord> hits;
    std::vector<CameraChange> cameraChanges;
    std::vector<LevelLoad> levelLoads;
    std::vector<KeyLogEntry> keyLog;
    std::vector<std::string> warnings;
    std::vector<SoundHandle> soundHandles;
    std::map<std::string, ScriptValue> globals;
    std::map<std::string, std::vector<ScriptValue>> objects;
    PyRandom::State rng;
};

// One headless game: the MiniGame written out, a new game on it and the host's side of the run.
struct HeadlessRun {
    MiniGameFolder folder{MiniGame::headless()};
    std::shared_ptr<GameResources> resources = std::make_shared<GameResources>(folder.game());
    std::shared_ptr<GameSession> session = GameSession::newGame(resources);

    // What the run saw on its way.
    std::set<std::string> levelsSeen;
    std::int64_t flatObjectTicks = 0;
    std::int64_t fragmentTicks = 0;
    std::int64_t missileTicks = 0;
    std::int64_t monitorTicks = 0;
    std::int64_t optionTicks = 0;
    testing::HeadlessInput input;  // the host's input before each tick
    std::size_t placedMost = 0;
    std::set<std::string> rivalMotions;
    bool fallerFell = false;
    bool fallerLanded = false;
    std::optional<Vec3d> fallerWas;
    std::vector<std::pair<Vec3d, Vec3d>> fallerJumps;  // from and to, of each move of 10000 or more along y in a tick
    std::shared_ptr<Item> restingRock;
    std::set<std::string> floating;  // figures of the plaza seen without gravity or collisions
    struct Flight {
        std::string launcher;  // who launched it; empty for FIRE
        Vec3d first{};
        Vec3d last{};
    };
    std::map<std::int64_t, Flight> flights;  // by the missile's handle

    World& world() const { return session->world(); }
    ScriptVM& vm() const { return session->vm(); }

    void observe(std::int64_t t) {
        World& w = world();
        levelsSeen.insert(w.level);
        if (w.level == MiniGame::plaza) {
            const std::vector<std::shared_ptr<Figure>> all = w.allFigures();
            placedMost = std::max<std::size_t>(
                placedMost, std::count_if(all.begin(), all.end(), [](const auto& f) { return f->pos.has_value(); }));
            if (const auto* rival = w.figures.get(MiniGame::rival); rival && (*rival)->motion)
                rivalMotions.insert(*(*rival)->motion);
            if (const auto* faller = w.figures.get("FALLER")) {
                if ((*faller)->falling) fallerFell = true;
                if (fallerFell && !(*faller)->falling && (*faller)->vz == 0) fallerLanded = true;
                const std::optional<Vec3d>& at = (*faller)->pos;
                if (at && fallerWas && std::abs((*at)[1] - (*fallerWas)[1]) >= 10000)
                    fallerJumps.emplace_back(*fallerWas, *at);
                fallerWas = at;
            }
            for (const auto& fig : all)
                if (fig->pos && (!fig->gravity || fig->noCollide)) floating.insert(fig->name);
            if (t == 1400)
                for (const auto& item : w.items.values())
                    if (item->key == MiniGame::rock) restingRock = item;
        }
        if (!w.flatObjects.empty()) ++flatObjectTicks;
        if (!w.fragments.empty()) ++fragmentTicks;
        if (w.isMonitorRunning()) ++monitorTicks;
        if (w.isOptionsOpen()) ++optionTicks;
        bool flying = false;
        for (const auto& item : w.items.values()) {
            const auto* missile = dynamic_cast<const Missile*>(item.get());
            if (!missile) continue;
            flying = true;
            if (!missile->pos || missile->handle == 0) continue;
            const auto [flight, fresh] = flights.try_emplace(missile->handle);
            if (fresh) {
                flight->second.launcher = missile->ownerFig ? missile->ownerFig->name : "";
                flight->second.first = *missile->pos;
            }
            flight->second.last = *missile->pos;
        }
        if (flying) ++missileTicks;
    }

    void run(std::int64_t ticks = runTicks) {
        for (std::int64_t t = 0; t < ticks; ++t) {
            input(world(), t);
            session->tick();
            observe(t);
        }
    }

    Outcome outcome() const {
        const World& w = world();
        Outcome o;
        for (const auto& fig : w.allFigures()) o.figures.push_back({fig->name, fig->pos, fig->heading});
        o.events = w.events;
        o.hits = w.hits;
        o.cameraChanges = w.cameraChanges;
        o.levelLoads = w.levelLoads;
        o.keyLog = w.keyLog;
        o.warnings = w.warnings();
        o.soundHandles = w.soundHandles;
        o.globals = vm().globals;
        o.objects = vm().objects;
        o.rng = w.rng.state();
        return o;
    }
};

// The DEBUG traces of the run: each call's arguments joined by blanks.
std::vector<std::string> traces(const World& w) {
    std::vector<std::string> out;
    for (const RecordingEngine::Entry& e : const_cast<World&>(w).log()) {
        if (e.name != "DEBUG") continue;
        std::string line;
        for (const ScriptValue& arg : e.args) line += (line.empty() ? "" : " ") + pyStr(arg);
        out.push_back(line);
    }
    return out;
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::int64_t global(const ScriptVM& vm, const std::string& name) {
    const auto found = vm.globals.find(name);
    return found != vm.globals.end() && found->second.isInt() ? found->second.asInt() : 0;
}

std::int64_t local(const ScriptVM& vm, const std::string& key, std::size_t slot) {
    const std::vector<ScriptValue> record = vm.objectRecord(key);
    return slot < record.size() && record[slot].isInt() ? record[slot].asInt() : 0;
}

TEST(HeadlessGame, ANewGamePlaysFromTheTitleThroughThePlazaAndTheVaultToTheArena) {
    HeadlessRun r;
    r.run();
    World& w = r.world();
    const ScriptVM& vm = r.vm();

    // Every statement and function the world models reached it, and nothing it does not model.
    std::set<std::string> called;
    for (const RecordingEngine::Entry& e : w.log()) called.insert(e.name);
    for (const std::string& name : World::modelledStmts) EXPECT_TRUE(called.contains(name)) << name;
    for (const std::string& name : World::modelledFuncs) EXPECT_TRUE(called.contains(name)) << name;
    EXPECT_TRUE(called.contains("MON_LISTGETINDEX"));
    EXPECT_TRUE(called.contains("MON_INVITEMFRAME"));
    EXPECT_TRUE(w.unmodelled.empty()) << w.unmodelled.front();
    // The one warning provoked on purpose: ARENA has no arrival point.
    EXPECT_EQ(w.warnings(), std::vector<std::string>{
                                "LOADLEVEL ARENA: no arrival point (engine requires one); PLAYER keeps its position"});
    for (const std::string& warning : vm.warnings) {
        EXPECT_EQ(warning.find("budget"), std::string::npos) << warning;
        EXPECT_EQ(warning.find("nested"), std::string::npos) << warning;
    }

    // The level changes: GAME's to PLAZA, the lift's to VAULT and back, and the last to ARENA.
    std::vector<std::string> levels;
    std::vector<std::optional<std::string>> arrivals;
    for (const LevelLoad& load : w.levelLoads) {
        levels.push_back(load.level);
        arrivals.push_back(load.arrival);
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"PLAZA", "VAULT", "PLAZA", "ARENA"}));
    EXPECT_EQ(arrivals, (std::vector<std::optional<std::string>>{"ENTRY", "ARRIVE", "ENTRY", std::nullopt}));
    std::vector<std::string> loadEvents;
    for (const EventRecord& e : w.events)
        if (e.block.ends_with("_LOAD")) loadEvents.push_back(e.block);
    EXPECT_EQ(loadEvents, (std::vector<std::string>{"TITLE_LOAD", "PLAZA_LOAD", "VAULT_LOAD", "PLAZA_LOAD", "ARENA_LOAD"}));
    // The rider went along in the lift and came back; the plaza's figures wait in it.
    const auto& parked = w.levelFigures.at(MiniGame::plaza);
    ASSERT_TRUE(parked.contains("RIDER"));
    EXPECT_TRUE(parked.contains("PACER1"));
    EXPECT_FALSE(parked.contains("SCARE1"));  // killed
    EXPECT_GE(r.placedMost, 6u);

    // The fight: three blows of the player's ATK_M1 kill RIVAL, with its labels, recoils and death.
    std::vector<HitRecord> blows;
    for (const HitRecord& hit : w.hits)
        if (hit.attacker == std::optional<std::string>("CHAMPION")) blows.push_back(hit);
    ASSERT_EQ(blows.size(), 3u);
    for (const HitRecord& hit : blows) {
        EXPECT_EQ(hit.target, MiniGame::rival);
        EXPECT_EQ(hit.motion, "ATK_M1");
    }
    EXPECT_LE(local(vm, MiniGame::rival, 0), 0);
    const std::vector<std::string> said = traces(w);
    for (const char* line : {"RIVAL GOT_HIT_MR 12", "RIVAL GOT_HIT 12", "RIVAL MY_HPS_25 12", "WOUNDS 18", "DEATH -6"})
        EXPECT_TRUE(contains(said, line)) << line;
    EXPECT_TRUE(std::any_of(r.rivalMotions.begin(), r.rivalMotions.end(),
                            [](const std::string& m) { return m.starts_with("RECOIL") || m.starts_with("SUPER_REC"); }));
    EXPECT_TRUE(r.rivalMotions.contains("DIE"));
    // TURNTOENEMY 30 turned RIVAL by its limit of 10 degrees towards the player, 30 degrees off.
    EXPECT_EQ(std::abs(global(vm, "_turn")), 10);
    // A script's DAMAGE on FALLER is logged too.
    EXPECT_TRUE(std::any_of(w.hits.begin(), w.hits.end(), [](const HitRecord& h) { return h.target == "FALLER"; }));

    // The camera changes the scripts asked for.
    std::set<std::string> cameras;
    for (const CameraChange& change : w.cameraChanges) cameras.insert(change.to);
    EXPECT_TRUE(cameras.contains("PLAZA_N"));
    EXPECT_TRUE(cameras.contains("PLAZA_S"));

    // Walkers walked their routes (one climbed the block), FALLER fell and landed.
    const Figure& pacer = **parked.get("PACER1");
    EXPECT_NE(*pacer.pos, (Vec3d{-2000, 0, 0}));
    EXPECT_TRUE(r.fallerFell);
    EXPECT_TRUE(r.fallerLanded);
    // TELEPORTALLONPHYS carried FALLER from PADA over to PADB in one tick (its leap then begins).
    ASSERT_EQ(r.fallerJumps.size(), 1u);
    const auto& [onA, onB] = r.fallerJumps.front();
    EXPECT_EQ(onB[0], onA[0]);
    for (const double y : {onA[1] + 14000, onB[1]}) {
        EXPECT_GT(y, 6000);
        EXPECT_LT(y, 8000);
    }
    // FLOATATHEIGHT HOVER put SHELL 1500 above its floor (its root height on top: 5 in script units).
    EXPECT_EQ(global(vm, "_float"), 5);
    // Every figure of the plaza ran with gravity and collisions.
    EXPECT_TRUE(r.floating.empty()) << *r.floating.begin();

    // Missiles flew: the bolt struck SCARE1 (BOLT_HIT), the dart the wall (DART_HIT_WALL), and the
    // carried pebble was let go where its bolt ended.
    EXPECT_GT(r.missileTicks, 0);
    EXPECT_EQ(local(vm, "SCARE1", 8), 10);
    EXPECT_EQ(local(vm, "DART", 1), 4);
    // MAKEMISSILE answered the handle of a bolt from the player's arm, which flew.
    const std::int64_t made = global(vm, "_made");
    ASSERT_TRUE(r.flights.contains(made)) << made;
    const HeadlessRun::Flight& flight = r.flights.at(made);
    EXPECT_EQ(flight.launcher, "CHAMPION");
    EXPECT_GT(std::hypot(flight.last[0] - flight.first[0], flight.last[1] - flight.first[1]), 1000);
    const auto& plazaItems = w.levelItems.at(MiniGame::plaza);
    const auto pebble = std::find_if(plazaItems.begin(), plazaItems.end(),
                                     [](const ParkedItem& p) { return p.item->key == "PEBBLE"; });
    ASSERT_NE(pebble, plazaItems.end());
    EXPECT_FALSE(pebble->item->owner.has_value());
    EXPECT_TRUE(pebble->item->pos.has_value());

    // The thrown rock came to rest on the floor.
    ASSERT_NE(r.restingRock, nullptr);
    ASSERT_TRUE(r.restingRock->pos.has_value());
    EXPECT_EQ(r.restingRock->vel, (IntVec3{0, 0, 0}));
    EXPECT_FALSE(r.restingRock->owner.has_value());

    // The explosion, the flat objects, the monitor screen and the options menu.
    EXPECT_GT(r.fragmentTicks, 0);
    EXPECT_GT(r.flatObjectTicks, 0);
    EXPECT_GT(r.monitorTicks, 0);
    EXPECT_FALSE(w.isMonitorRunning());
    // The pointer's click chose the list's second row, TOPAZ, whose art is frame 5.
    EXPECT_TRUE(contains(said, "console 1 5"));
    ASSERT_FALSE(r.input.optionAnswers.empty());
    EXPECT_EQ(r.input.optionAnswers.front(), "return");
    EXPECT_EQ(w.optionActions.front().action, "return");
    // The run ends on ARENA's forced reload: the menu is up, the player's hit points gone, EXIT asked.
    EXPECT_EQ(w.level, MiniGame::arena);
    EXPECT_TRUE(w.isOptionsOpen());
    EXPECT_EQ(local(vm, "CHAMPION", 0), -1);
    EXPECT_TRUE(w.exitRequested);
}

TEST(HeadlessGame, TwoRunsOfTheSameScenarioEndAlike) {
    HeadlessRun first;
    first.run();
    HeadlessRun second;
    second.run();
    const Outcome a = first.outcome();
    const Outcome b = second.outcome();
    ASSERT_EQ(a.figures.size(), b.figures.size());
    for (std::size_t i = 0; i < a.figures.size(); ++i) EXPECT_EQ(a.figures[i], b.figures[i]) << a.figures[i].name;
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.hits, b.hits);
    EXPECT_EQ(a.cameraChanges, b.cameraChanges);
    EXPECT_EQ(a.levelLoads, b.levelLoads);
    EXPECT_EQ(a.keyLog, b.keyLog);
    EXPECT_EQ(a.warnings, b.warnings);
    EXPECT_EQ(a.soundHandles, b.soundHandles);
    EXPECT_EQ(a.globals, b.globals);
    EXPECT_EQ(a.objects, b.objects);
    EXPECT_EQ(a.rng, b.rng);
    // The random draws were spent on the way (RANDOM, the explosion), not left at the seed.
    EXPECT_NE(a.rng, PyRandom(0).state());
}

}  // namespace
}  // namespace quarvane
