// The helpers the state export takes from the load of a save directory, on cases the export's own
// tests leave open: parked figures without a position, and missiles whose task has ended.
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldHarness;

TEST(SaveDirectoryLoad, ParkedLevelsKeepFirstOccurrencesAndOnlyPlacedFiguresInTheirOrder) {
    WorldHarness h;
    World& w = h.world();
    auto cup = std::make_shared<Item>("cup", "CUP", std::nullopt);
    auto coin = std::make_shared<Item>("Coin", "COIN", std::nullopt);
    OrderedMap<std::shared_ptr<Figure>> parked;
    for (const char* name : {"ZED", "ghost", "AMY"}) {
        std::optional<Vec3d> pos;
        if (std::string(name) != "ghost") pos = Vec3d{1, 2, 3};
        parked.set(name, std::make_shared<Figure>(name, MiniGame::sampleType, w.asset(MiniGame::sampleType), 10, 0, pos, 0));
    }
    w.levelFigures["CELLAR"] = parked;

    const ExportedState::OtherLevel level =
        w.levelItemStates("CELLAR", {{coin, {}}, {cup, {ScriptValue::ofInt(4)}}, {coin, {}}, {nullptr, {}}});
    EXPECT_EQ(level.order, (std::vector<std::string>{"COIN", "CUP"}));
    EXPECT_EQ(level.extra.at("CUP"), (ExportedState::ItemExtra{"CUP", {4}}));
    EXPECT_EQ(level.figureOrder, (std::vector<std::string>{"ZED", "AMY"}));
    ASSERT_TRUE(level.figures);
    EXPECT_EQ(level.figures->size(), 2u);
    EXPECT_FALSE(level.figures->contains("GHOST"));

    // A level that keeps no figures has none and an empty order.
    const ExportedState::OtherLevel bare = w.levelItemStates("VAULT", {{cup, {}}});
    EXPECT_FALSE(bare.figures);
    EXPECT_TRUE(bare.figureOrder.empty());
}

TEST(SaveDirectoryLoad, AMissileWhoseTaskHasFinishedIsNotSavedAsAMissile) {
    WorldHarness h(MiniGame::standard(), WorldHarness::Start::built, MiniGame::range);
    h.addScript("{SHOOT\n~0 = FIRE BOLT GUN AT 10 0 0 1 0 0 0\nWAIT 100\n}\n");
    h.run("SHOOT");
    h.tick();
    const auto bolt = std::dynamic_pointer_cast<Missile>(*h.world().items.get("BOLT"));
    ASSERT_NE(bolt, nullptr);
    ASSERT_EQ(h.world().savedMissiles().size(), 1u);

    // Gone from the machine, or still listed but finished: either way no missile is saved.
    h.vm().finish(*h.vm().process(bolt->handle));
    EXPECT_TRUE(h.world().savedMissiles().empty());
    EXPECT_FALSE(h.world().exportState().missiles.contains("BOLT"));
}

}  // namespace
}  // namespace quarvane
