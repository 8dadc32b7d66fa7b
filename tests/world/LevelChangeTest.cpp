// LOADLEVEL on the MiniGame's ATRIUM and BASTION: the plain change, the volume whose figures and
// loose items travel along, the sounds kept and stopped, the refusals that change nothing, the
// placing of figures in the new level and a change made by a trigger block inside a tick.
#include <gtest/gtest.h>

#include <algorithm>

#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/StatementScripts.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::runLines;
using testing::WorldHarness;

// The middle of the lift's floor, and where its contents arrive in BASTION.
constexpr double liftX = -3072;
constexpr double arriveY = -2048;

struct Atrium : WorldHarness {
    Atrium() : WorldHarness(MiniGame::standard(), Start::built, MiniGame::atrium) {
        hero = world().figure(std::optional<std::string>("PLAYER"));
        setRecord("PLAYER", 50, 50);
        world().setPos(*hero, {-6000, 0, 0}, false);
        for (const char* name : {MiniGame::porter, MiniGame::lodger, MiniGame::warden}) setRecord(name, 50, 50);
    }

    bool warned(const std::string& text) const {
        const auto& all = world().warnings();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::int64_t score() const {
        const auto found = vm().globals.find("_score");
        return found != vm().globals.end() && found->second.isInt() ? found->second.asInt() : 0;
    }
    std::int64_t local(const std::string& name, std::size_t slot) const {
        const std::vector<ScriptValue> record = vm().objectRecord(world().objectKey(name));
        return slot < record.size() && record[slot].isInt() ? record[slot].asInt() : 0;
    }
    // A bolt in flight, fired by a script from GUNSPOT towards TARGET.
    std::shared_ptr<Missile> fire() {
        const ScriptValue handle = runLines(*this, "\tRETURN FIRE BOLT GUNSPOT TARGET\n")->retval;
        for (const auto& item : world().items.values())
            if (auto m = std::dynamic_pointer_cast<Missile>(item); m && m->handle == handle.asInt()) return m;
        return nullptr;
    }

    std::shared_ptr<Figure> hero;
};

TEST(WorldLevelChange, ALevelAloneLoadsItAndLeavesThePlayerWhereItStood) {
    Atrium g;
    World& w = g.world();
    g.tick();
    const Vec3d before = *g.hero->pos;
    const std::int64_t score = g.score();
    const auto caller = runLines(g, "\tLOADLEVEL bastion\n\t_SCORE = 1000\n");

    EXPECT_EQ(w.level, "BASTION");
    EXPECT_TRUE(g.warned("LOADLEVEL BASTION: no arrival point (engine requires one); PLAYER keeps its position"));
    EXPECT_EQ(*g.hero->pos, before);
    EXPECT_EQ(w.player(), g.hero);
    // The old level's figures are parked with it, its scripts gone, the new level's loaded.
    EXPECT_FALSE(w.figures.contains(MiniGame::porter));
    EXPECT_TRUE(w.levelFigures.at(MiniGame::atrium).contains(MiniGame::warden));
    EXPECT_FALSE(g.vm().blocks.contains("EXIT"));
    EXPECT_TRUE(g.vm().blocks.contains("PORCH_LODGER"));
    EXPECT_EQ(w.presentation.installed, std::vector<std::int64_t>(768, 0));
    ASSERT_EQ(w.levelLoads.size(), 1u);
    EXPECT_EQ(w.levelLoads.back(), (LevelLoad{g.vm().tick, "BASTION", std::nullopt, std::nullopt}));
    // The load block ran; the caller, whose script went with the old level, ended.
    EXPECT_EQ(w.events.back(), (EventRecord{g.vm().tick, "BASTION_LOAD"}));
    EXPECT_EQ(g.score(), score + 10);
    EXPECT_TRUE(caller->ended || caller->done);
    g.tick(3);
    EXPECT_EQ(g.score(), score + 10);
}

TEST(WorldLevelChange, AKeptSoundLivesOnAndEveryOtherStops) {
    Atrium g;
    World& w = g.world();
    const std::int64_t boom = w.playSound(0, 100, 0, false, 1, nullptr, nullptr);
    const std::int64_t hiss = w.playSound(1, 100, 0, false, 1, nullptr, nullptr);
    const std::int64_t gone = w.playSound(1, 100, 0, false, 1, nullptr, nullptr);
    g.vm().finish(*g.vm().process(gone));  // already ended: no stop is logged for it
    ASSERT_TRUE(boom && hiss && gone);

    runLines(g, "\tLOADLEVEL BASTION " + std::to_string(boom) + "\n");
    EXPECT_EQ(w.level, "BASTION");
    ASSERT_NE(g.vm().process(boom), nullptr);
    EXPECT_FALSE(g.vm().process(boom)->done);
    EXPECT_EQ(g.vm().process(hiss), nullptr);
    EXPECT_EQ(w.soundStops, (std::vector<TickHandle>{{g.vm().tick, hiss}}));
}

TEST(WorldLevelChange, TheVolumeCarriesItsFiguresAndLooseItemsToTheArrivalPoint) {
    Atrium g;
    World& w = g.world();
    g.tick();  // the lift's trigger flags of its figures are set
    const auto porter = g.figure(MiniGame::porter);
    const auto lodger = g.figure(MiniGame::lodger);
    const auto warden = g.figure(MiniGame::warden);
    ASSERT_TRUE(lodger->inTrig && !lodger->inTrig->empty());
    EXPECT_EQ((*lodger->inTrig)[0], 1);  // LIFT: its hull touches the lift's face
    EXPECT_EQ((*porter->pos)[0], liftX);
    EXPECT_EQ((*porter->pos)[1], 0);
    // A figure that ignores collisions, and an item held by a figure in the lift.
    const auto floater = g.place(MiniGame::guardType, "FLOATER", {liftX + 300, -300, 700}, 0);
    floater->noCollide = true;
    const auto held = w.addItem(std::make_shared<Item>("BLADE", "SWORD", std::optional<std::string>(MiniGame::porter)));
    held->slot = "RTHAND";
    held->pos = Vec3d{liftX, 0, 100};
    const auto parcel = *w.items.get(MiniGame::parcel);
    parcel->vel = {5, 5, 5};
    const Vec3d parcelAt = *parcel->pos;
    const Vec3d heroAt = *g.hero->pos;
    const Vec3d porterAt = *porter->pos;
    const Vec3d lodgerAt = *lodger->pos;
    const auto bolt = g.fire();
    ASSERT_NE(bolt, nullptr);
    g.hero->manualControl = true;

    runLines(g, "\tLOADLEVEL BASTION LIFT ARRIVE\n");
    ASSERT_EQ(w.level, "BASTION");
    for (const std::string& text : w.warnings()) EXPECT_EQ(text.rfind("LOADLEVEL", 0), std::string::npos) << text;

    // The figures in the volume came along, the one outside stayed behind, the player too came.
    EXPECT_EQ(*w.figures.get(MiniGame::porter), porter);
    EXPECT_EQ(*w.figures.get(MiniGame::lodger), lodger);
    EXPECT_EQ(*w.figures.get("FLOATER"), floater);
    EXPECT_FALSE(w.figures.contains(MiniGame::warden));
    EXPECT_EQ(*w.levelFigures.at(MiniGame::atrium).get(MiniGame::warden), warden);
    // PORTER arrives on the plinth at the point itself: pushed 21 times, to and fro, and left there.
    EXPECT_EQ((*porter->pos)[0], 204);
    EXPECT_EQ((*porter->pos)[1], arriveY + 204);
    // LODGER arrives inside the wall, 2560 along x: eight pushes toward the point free it.
    EXPECT_EQ(lodgerAt[0] - liftX, 2560);
    EXPECT_EQ((*lodger->pos)[0], 2560 - 8 * 204);
    EXPECT_EQ((*lodger->pos)[1], arriveY);
    EXPECT_EQ((*lodger->pos)[2], lodgerAt[2]);  // back on a floor at 0
    // The non-colliding one lands exactly at its offset, on the plinth, without a floor search.
    EXPECT_EQ(*floater->pos, (Vec3d{300, arriveY - 300, 700}));
    // The player keeps its offset from the lift; nothing blocks it there.
    EXPECT_EQ(*g.hero->pos, (Vec3d{heroAt[0] - liftX, arriveY + heroAt[1], heroAt[2]}));
    EXPECT_FALSE(g.hero->manualControl);
    EXPECT_EQ(w.levelLoads.back(), (LevelLoad{g.vm().tick, "BASTION", "ARRIVE", g.hero->pos}));
    // The loose item came along at its offset, at rest; the held one went with its holder.
    EXPECT_EQ(*parcel->pos, (Vec3d{parcelAt[0] - liftX, arriveY + parcelAt[1], parcelAt[2]}));
    EXPECT_EQ(parcel->vel, (IntVec3{0, 0, 0}));
    EXPECT_TRUE(w.items.contains("BLADE"));
    EXPECT_EQ(*held->pos, (Vec3d{liftX, 0, 100}));
    EXPECT_EQ(held->owner, MiniGame::porter);
    // The missile in flight ended with the old level.
    EXPECT_TRUE(bolt->dead);
    EXPECT_FALSE(w.items.contains(bolt->key));
    EXPECT_EQ(porterAt[0], liftX);

    // The travellers' old trigger flags went with the old level: BASTION's once-only triggers fire.
    g.tick();
    EXPECT_EQ(g.local(MiniGame::lodger, 8), 1);
    EXPECT_EQ(g.local("PLAYER", 8), 1);
    g.tick(5);
    EXPECT_EQ(g.local(MiniGame::lodger, 8), 1);
}

TEST(WorldLevelChange, AnArrivalPointNotFoundPlacesTheTravellersAroundTheOrigin) {
    Atrium g;
    World& w = g.world();
    const Vec3d heroAt = *g.hero->pos;
    const auto porter = g.figure(MiniGame::porter);
    const Vec3d porterAt = *porter->pos;
    const Vec3d parcelAt = *(*w.items.get(MiniGame::parcel))->pos;
    runLines(g, "\tLOADLEVEL BASTION LIFT nowhere\n");
    EXPECT_EQ(w.level, "BASTION");
    EXPECT_TRUE(g.warned("LOADLEVEL BASTION: arrival NOWHERE not found (error 0x136); PLAYER keeps its position"));
    EXPECT_EQ(*g.hero->pos, heroAt);
    EXPECT_EQ(*porter->pos, (Vec3d{0, 0, porterAt[2]}));  // free in the hall
    EXPECT_EQ(*(*w.items.get(MiniGame::parcel))->pos, (Vec3d{parcelAt[0] - liftX, parcelAt[1], parcelAt[2]}));
    EXPECT_EQ(w.levelLoads.back().position, std::nullopt);
}

TEST(WorldLevelChange, RefusedChangesChangeNothing) {
    const struct {
        const char* line;
        const char* warning;  // empty: the warning begins "LOADLEVEL BROKEN: "
        bool callerEnds;
    } cases[] = {
        {"LOADLEVEL NOWHERE", "LOADLEVEL NOWHERE: no such level", false},
        {"LOADLEVEL BASTION cellar ARRIVE",
         "LOADLEVEL BASTION cellar ARRIVE: no volume CELLAR (error 0x8b): the caller ends, no level change", true},
        {"LOADLEVEL BROKEN", "", false},
        {"LOADLEVEL \"../ATRIUM\"", "LOADLEVEL ../ATRIUM: no such level", false},
        {"LOADLEVEL \"/ATRIUM\"", "LOADLEVEL /ATRIUM: no such level", false},
        {"LOADLEVEL \"ATRIUM/../BASTION\"", "LOADLEVEL ATRIUM/../BASTION: no such level", false},
        {"LOADLEVEL \"\"", "LOADLEVEL : no such level", false},
    };
    for (const auto& c : cases) {
        Atrium g;
        World& w = g.world();
        g.folder.folder.write("INITGAME/BROKEN.IFF", Bytes{'F', 'O', 'R', 'M', 0, 0});
        const auto bolt = g.fire();
        ASSERT_NE(bolt, nullptr);
        const Vec3d heroAt = *g.hero->pos;
        const std::size_t figureCount = w.figures.size();
        const auto caller = runLines(g, "\t" + std::string(c.line) + "\n\t_SCORE = 1000\n\tWAIT 5\n");

        EXPECT_EQ(w.level, "ATRIUM") << c.line;
        if (*c.warning) {
            EXPECT_TRUE(g.warned(c.warning)) << c.line;
        } else {
            ASSERT_FALSE(w.warnings().empty());
            EXPECT_EQ(w.warnings().back().rfind("LOADLEVEL BROKEN: ", 0), 0u) << w.warnings().back();
        }
        EXPECT_FALSE(bolt->dead) << c.line;
        EXPECT_TRUE(w.items.contains(bolt->key)) << c.line;
        EXPECT_TRUE(g.vm().blocks.contains("EXIT")) << c.line;
        EXPECT_EQ(w.figures.size(), figureCount) << c.line;
        EXPECT_EQ(*g.hero->pos, heroAt) << c.line;
        EXPECT_TRUE(w.levelLoads.empty()) << c.line;
        EXPECT_FALSE(w.presentation.installed) << c.line;
        EXPECT_EQ(caller->done, c.callerEnds) << c.line;
        EXPECT_EQ(g.score() == 1000, !c.callerEnds) << c.line;
    }
}

TEST(WorldLevelChange, ATriggerBlockThatChangesTheLevelEndsTheScanAndTheTickGoesOn) {
    Atrium g;
    World& w = g.world();
    const auto warden = g.figure(MiniGame::warden);
    w.setPos(*g.hero, {4500, -3500, 0}, false);
    g.tick();
    EXPECT_EQ(w.level, "BASTION");
    // EXIT ran; EXIT2, over the same ground and later in the scan, did not.
    const auto ran = [&](const std::string& block) {
        return std::any_of(w.events.begin(), w.events.end(), [&](const EventRecord& e) { return e.block == block; });
    };
    EXPECT_TRUE(ran("EXIT"));
    EXPECT_FALSE(ran("EXIT2"));
    EXPECT_TRUE(ran("BASTION_LOAD"));
    EXPECT_EQ(g.local("PLAYER", 7), 0);
    EXPECT_FALSE(w.figures.contains(MiniGame::warden));
    g.tick(10);
    EXPECT_EQ(w.level, "BASTION");
    EXPECT_EQ(w.player(), g.hero);
    EXPECT_TRUE(warden->pos.has_value());  // parked as it stood
}

TEST(WorldLevelChange, PlacingPushesTowardTheDestinationAtMost21Times) {
    Atrium g;
    World& w = g.world();
    // Far outside every box: each push is checked and fails; the last one is not checked.
    const auto lost = g.place(MiniGame::playerType, "LOST", {0, 0, 0}, 0);
    lost->go = std::make_shared<Go>();
    w.placeAfterLevelChange(*lost, {-20000, 0, 0}, 0, {0, 0}, false);
    EXPECT_EQ((*lost->pos)[0], -20000 + 21 * 204);
    EXPECT_EQ((*lost->pos)[1], 204);  // to and fro about the destination's y: an odd count ends at +204
    EXPECT_EQ(lost->go, nullptr);

    // Inside the room at once: no push; with gravity onto the floor under it, its foot above it.
    const auto free = g.place(MiniGame::playerType, "FREE", {0, 0, 0}, 0);
    free->vz = -50;
    w.placeAfterLevelChange(*free, {-5000, 5000, 3000}, 3000, {0, 0}, false);
    EXPECT_EQ(*free->pos, (Vec3d{-5000, 5000, static_cast<double>(footOffset(*free))}));
    EXPECT_EQ(free->vz, 0);
    // The first attempt keeps the given height with firstDone.
    w.placeAfterLevelChange(*free, {-5000, 5000, 3000}, 3000, {0, 0}, true);
    EXPECT_EQ(*free->pos, (Vec3d{-5000, 5000, 3000}));
}

TEST(WorldLevelChange, VolumesAreNamedBoxesImagesFirst) {
    Atrium g;
    World& w = g.world();
    EXPECT_EQ(w.levelVolume("LIFT"), (std::pair{Vec3d{-5120, -1024, 0}, Vec3d{-1024, 1024, 2048}}));
    EXPECT_EQ(w.levelVolume("B"), (std::pair{Vec3d{5000, 0, 100}, Vec3d{5500, 1000, 612}}));
    EXPECT_EQ(w.levelVolume("GUNSPOT"), std::nullopt);  // a way point has no second corner
    EXPECT_EQ(w.levelVolume("NOWHERE"), std::nullopt);
    // An image of the name comes before a box of the name, wherever it stands.
    LevelObject box;
    box.tag = "PHYS";
    box.name = "Twin";
    box.pos2 = std::array<std::int64_t, 3>{10, 10, 10};
    LevelObject image = box;
    image.tag = "IMAG";
    image.pos = {20, 20, 20};
    image.pos2 = std::array<std::int64_t, 3>{10, 30, 10};
    LevelObject bare = image;
    bare.pos2.reset();  // a volume needs its second corner
    w.data.objs.push_back(bare);
    w.data.objs.push_back(box);
    w.data.objs.push_back(image);
    EXPECT_EQ(w.levelVolume("TWIN"), (std::pair{Vec3d{10, 20, 10}, Vec3d{20, 30, 20}}));
}

}  // namespace
}  // namespace quarvane
