// The item registry: keys, finding, renaming, properties, meshes, positions, and parking and
// restoring a level's items.
#include <gtest/gtest.h>

#include "script/ScriptVM.h"
#include "support/LevelFileWriter.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/ItemState.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;
using testing::WorldGame;
using testing::FigrRecord;
using testing::LevelFileWriter;
using testing::figrRecord;
using testing::itemRecord;
using testing::putS16;
using testing::putS32;
using testing::putText;
using testing::waypRecord;

// The item has no position or matrix; owner defaults to none.
std::shared_ptr<Item> makeItem(const std::string& name, const std::string& type, std::optional<std::string> owner = {}) {
    return std::make_shared<Item>(name, type, std::move(owner));
}

// A ground item with a position and identity orientation, and no owner.
std::shared_ptr<Item> lying(const std::string& name, const std::string& type, Vec3d pos) {
    auto item = makeItem(name, type);
    item->pos = pos;
    item->matrix = Mat3::identity;
    return item;
}

std::vector<ScriptValue> ints(std::initializer_list<std::int64_t> values) {
    std::vector<ScriptValue> out;
    for (const auto v : values) out.push_back(ScriptValue::ofInt(v));
    return out;
}

// Keys stay unique: a duplicate name gets #2, #3 and so on, in the order of adding.
TEST(WorldItems, KeysAreUniqueAndRenamingFindsAFreeOne) {
    WorldGame game;
    World& w = *game.world;
    // Emptying the registry keeps the level's own KEY from taking the first key.
    w.items = {};
    const auto first = w.addItem(makeItem("KEY", "KEY"));
    const auto second = w.addItem(makeItem("KEY", "KEY"));
    const auto third = w.addItem(makeItem("KEY", "KEY"));
    EXPECT_EQ(first->key, "KEY");
    EXPECT_EQ(second->key, "KEY#2");
    EXPECT_EQ(third->key, "KEY#3");
    EXPECT_EQ(w.items.keys(), (std::vector<std::string>{"KEY", "KEY#2", "KEY#3"}));

    w.renameItem(*second, "KEY");  // KEY is taken, KEY#2 is its own
    EXPECT_EQ(second->name, "KEY");
    EXPECT_EQ(second->key, "KEY#2");
    // A free name becomes the key as well, and the item keeps its place in the keys() order.
    w.renameItem(*second, "LAMP");
    EXPECT_EQ(second->name, "LAMP");
    EXPECT_EQ(second->key, "LAMP");
    EXPECT_EQ(w.items.keys(), (std::vector<std::string>{"KEY", "LAMP", "KEY#3"}));  // same place
    EXPECT_EQ(*w.items.get("LAMP"), second);
    // The next KEY takes the key that was freed.
    EXPECT_EQ(w.addItem(makeItem("KEY", "KEY"))->key, "KEY#2");
}

TEST(WorldItems, RenamingMovesTheRecordTheCurrentItemsAndThePickTargets) {
    SessionGame game;
    World& w = game.world();
    ScriptVM& vm = game.vm();
    w.items = {};
    w.addItem(makeItem("KEY", "KEY"));
    const auto item = w.addItem(makeItem("KEY", "KEY"));
    // The VM record sits under the old key and must move with the rename.
    vm.objects["KEY#2"] = ints({4, 5, 6});
    // One process points at the renamed item and one at the other KEY, to show that only the first
    // is repointed.
    const auto waiting = vm.spawn("CREDITSROLLING", {}, ScriptContext{std::nullopt, "KEY#2", "level"});
    const auto other = vm.spawn("CREDITSROLLING", {}, ScriptContext{std::nullopt, "KEY", "level"});
    w.itemState->pickTargets = {{"HERO1", "KEY#2"}, {"GUARD", "KEY"}};

    // Renaming moves the VM record, repoints curItem and rewrites the pick targets naming the old
    // key; entries for other keys are left alone.
    w.renameItem(*item, "LAMP");
    EXPECT_EQ(vm.objects.count("KEY#2"), 0u);
    EXPECT_EQ(vm.objects.at("LAMP"), ints({4, 5, 6}));
    EXPECT_EQ(waiting->curItem, "LAMP");
    EXPECT_EQ(other->curItem, "KEY");
    EXPECT_EQ(w.itemState->pickTargets, (std::map<std::string, std::string>{{"HERO1", "LAMP"}, {"GUARD", "KEY"}}));

    // An old key without a record leaves none under the new key.
    vm.objects.erase("LAMP");
    // A record already under the new key is dropped when the old key has none.
    vm.objects["TORCH"] = ints({1});
    w.renameItem(*item, "TORCH");
    EXPECT_EQ(vm.objects.count("TORCH"), 0u);
}

TEST(WorldItems, FindItemByHandNameOrType) {
    WorldGame game;
    World& w = *game.world;
    w.items = {};
    const auto hero = *w.figures.get(MiniGame::figure);
    const auto inHand = w.addItem(makeItem("RING", "RING", hero->name));
    inHand->slot = "LTHAND";
    const auto far = w.addItem(lying("COIN", "COIN", {1000, 0, 0}));
    const auto near = w.addItem(lying("GOLD", "COIN", {0, 100, 0}));

    // Slot names match whatever their case; with no figure given, a hand name finds nothing.
    EXPECT_EQ(w.findItem(hero.get(), "lthand"), inHand);
    EXPECT_EQ(w.findItem(hero.get(), "RTHAND"), nullptr);
    EXPECT_EQ(w.findItem(nullptr, "LTHAND"), nullptr);
    // Without a placed player, the first of the type or name.
    EXPECT_EQ(w.findItem(nullptr, "coin"), far);
    EXPECT_EQ(w.findItem(nullptr, "GOLD"), near);
    EXPECT_EQ(w.findItem(nullptr, "NOTHING"), nullptr);

    const auto player = w.figure(std::optional<std::string>("player"));
    ASSERT_NE(player, nullptr);
    // With the player unplaced, the search falls back to the first match in order.
    player->pos.reset();
    EXPECT_EQ(w.findItem(nullptr, "COIN"), far);  // not placed
    player->pos = Vec3d{0, 0, 0};
    // From the origin GOLD at 100 beats COIN at 1000.
    EXPECT_EQ(w.findItem(nullptr, "COIN"), near);
    // Equal distances (truncated): the earlier one.
    near->pos = Vec3d{0, 1000.9, 0};
    EXPECT_EQ(w.findItem(nullptr, "COIN"), far);
    // A held item is where its holder is; an owner that is no figure counts as the origin.
    const auto held = w.addItem(makeItem("SILVER", "COIN", MiniGame::guard));  // GUARD at (30, 20)
    held->slot = "INVENTORY";
    // SILVER is taken at GUARD's (30, 20), about 36 from the origin, nearer than COIN and GOLD,
    // both at 1000.
    EXPECT_EQ(w.findItem(nullptr, "COIN"), held);
    // An owner that is not a figure puts the item at the origin, about 1.4 from the player at (1,
    // 1), so it still wins.
    held->owner = "INVENTORY";
    player->pos = Vec3d{1, 1, 0};
    EXPECT_EQ(w.findItem(nullptr, "COIN"), held);

    SessionGame session;
    auto process = session.vm().spawn("CREDITSROLLING");
    session.world().items = {};
    session.world().addItem(lying("GOLD", "COIN", {0, 0, 0}));
    // setCurrentItem returns 0 and leaves curItem unset when nothing matches, and returns 1 and
    // sets the key when the type matches.
    EXPECT_EQ(session.world().setCurrentItem(*process, nullptr, "WAND"), 0);
    EXPECT_EQ(process->curItem, std::nullopt);
    EXPECT_EQ(session.world().setCurrentItem(*process, nullptr, "coin"), 1);
    EXPECT_EQ(process->curItem, "GOLD");
}

TEST(WorldItems, PropertiesAndPreferredHand) {
    WorldGame bare;  // no VM: no properties
    // Without a VM there are no properties and the hand falls back to LTHAND.
    EXPECT_EQ(bare.world->itemProp("KEY", "HANDEDNESS"), std::nullopt);
    EXPECT_EQ(bare.world->itemHand(*makeItem("KEY", "KEY")), "LTHAND");

    SessionGame game;
    World& w = game.world();
    // Property values come back as text lists; a HANDEDNESS of rthand makes itemHand return it
    // upper-cased.
    EXPECT_EQ(w.itemProp("KEY", "HANDEDNESS"), std::vector<std::string>{"rthand"});
    EXPECT_EQ(w.itemProp("KEY", "ON_RTHAND"), (std::vector<std::string>{"0", "0", "90", "10Y", "5LENGTH"}));
    EXPECT_EQ(w.itemProp("SWORD", "IS_WEAPON"), std::vector<std::string>{"1"});
    EXPECT_EQ(w.itemProp("KEY", "ON_LTHAND"), std::nullopt);
    EXPECT_EQ(w.itemProp("CHEESE", "HANDEDNESS"), std::nullopt);  // no block
    EXPECT_EQ(w.itemHand(*makeItem("KEY", "KEY")), "RTHAND");
    EXPECT_EQ(w.itemHand(*makeItem("CHEESE", "CHEESE")), "LTHAND");
    // SWORD has properties but no HANDEDNESS, so it gets LTHAND.
    EXPECT_EQ(w.itemHand(*makeItem("SWORD", "SWORD")), "LTHAND");
}

TEST(WorldItems, PropertyTablesMatchByUpperCasedNameAndKeepEmptyTables) {
    // Lower-case table names in the script match upper-case lookups, values lose their quotes, and
    // an empty table stays an empty list.
    SessionGame game(testing::withScript("{ LAMP\n< handedness = >\n< Glow = 3 \"warm\" >\n}\n"));
    World& w = game.world();
    EXPECT_EQ(w.itemProp("LAMP", "GLOW"), (std::vector<std::string>{"3", "warm"}));
    EXPECT_EQ(w.itemProp("LAMP", "HANDEDNESS"), std::vector<std::string>{});
    // An empty HANDEDNESS gives LTHAND.
    EXPECT_EQ(w.itemHand(*makeItem("LAMP", "LAMP")), "LTHAND");
}

TEST(WorldItems, MeshesAreReadOnceAndShared) {
    WorldGame game;
    World& w = *game.world;
    const auto key = w.itemMesh("KEY");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->verts.size(), 3u);
    // The same pointer comes back: the mesh is stored once and shared.
    EXPECT_EQ(w.itemMesh("KEY").get(), key.get());  // the same mesh, not a copy
    EXPECT_EQ(w.itemMesh("CHEESE"), nullptr);
    // An absent mesh is remembered: a file that appears later is not looked for.
    game.folder.folder.write("ITEMS/CHEESE.IFF", game.resources->game().read("ITEMS/KEY.IFF"));
    EXPECT_EQ(w.itemMesh("CHEESE"), nullptr);
    // The failed lookup is stored as an entry, so the registry does not look at the folder again.
    EXPECT_TRUE(w.itemState->meshes.count("CHEESE"));
    // A bad file counts as absent too. A new world reads the folder again.
    game.folder.folder.write("ITEMS/BAD.IFF", Bytes{1, 2, 3});
    // A file that cannot be read as a mesh gives nullptr, as a missing one does.
    EXPECT_EQ(w.itemMesh("BAD"), nullptr);
    // A new world has an empty mesh cache and finds CHEESE.
    World fresh(game.resources, MiniGame::title, std::nullopt, std::nullopt);
    EXPECT_NE(fresh.itemMesh("CHEESE"), nullptr);
}

TEST(WorldItems, EnginePosition) {
    WorldGame game;
    World& w = *game.world;
    const auto hero = *w.figures.get(MiniGame::figure);
    const auto ground = lying("COIN", "COIN", {1, 2, 3});
    // A ground item reports its own position, and none once that is reset.
    EXPECT_EQ(w.itemEnginePos(*ground), (Vec3d{1, 2, 3}));
    ground->pos.reset();
    EXPECT_EQ(w.itemEnginePos(*ground), std::nullopt);

    const auto carried = makeItem("COIN", "COIN", hero->name);
    carried->slot = "INVENTORY";  // no hand pose: the holder's position
    EXPECT_EQ(w.itemEnginePos(*carried), hero->pos);
    hero->pos.reset();
    EXPECT_EQ(w.itemEnginePos(*carried), std::nullopt);
    // An owner that is not a figure gives no position.
    carried->owner = "INVENTORY";
    EXPECT_EQ(w.itemEnginePos(*carried), std::nullopt);
}

// A level of item records: each case of the records' owner and name fields.
Bytes itemsLevel() {
    FigrRecord named;
    named.instance = "ALICE";
    FigrRecord unnamed;  // no instance name: the record's own name (its type) stands in
    // The LAMP record has no name of its own, so its type is used as the name.
    Bytes floorItem = itemRecord("LAMP", {100, -200, 300}, "", 4 | 1);
    // Orientation values at 256 per unit: 256 reads as 1, -256 as -1 and 128 as 0.5 in the matrix
    // checked below.
    const std::array<std::int32_t, 9> turned{0, 256, 0, -256, 0, 0, 0, 0, 128};
    for (std::size_t i = 0; i < turned.size(); ++i) putS32(floorItem, 147 + 4 * i, turned[i]);
    // Ten values from -5 to 4, which come back as LAMP's record locals.
    for (std::size_t i = 0; i < 10; ++i) putS32(floorItem, 106 + 4 * i, static_cast<std::int32_t>(i) - 5);
    // Builds a held item record from a type, a name, an owner index and a slot text.
    const auto held = [](std::string_view type, std::string_view name, std::int16_t owner, std::string_view slot) {
        Bytes record = itemRecord(type, {7, 8, 9}, name);
        putS16(record, 22, owner);
        putText(record, 24, slot, 9);
        return record;
    };
    return LevelFileWriter()
        .version()
        .record("FIGR", figrRecord(named))                    // object 1
        .record("FIGR", figrRecord(unnamed))                  // object 2
        .record("WAYP", waypRecord("SPOT", {0, 0, 0}))        // object 3
        .record("ITEM", floorItem)                            // object 4
        .record("ITEM", held("ring", "gold ring", 1, "rthand"))
        .record("ITEM", held("RING", "", 2, ""))
        .record("ITEM", held("RING", "lost", 3, "LTHAND"))    // owner is no FIGR
        .record("ITEM", held("RING", "lost", 8, "LTHAND"))    // beyond the records
        .file();
}

TEST(WorldItems, ItemRecordsOfALevel) {
    MiniGame mini = MiniGame::standard();
    mini.levels["ITEMS"] = itemsLevel();
    WorldGame game(mini, "ITEMS");
    World& w = *game.world;
    // Only three items: the two "lost" RINGs, owned by a waypoint or by an index past the last
    // record, make none; names are upper-cased.
    ASSERT_EQ(w.items.keys(), (std::vector<std::string>{"LAMP", "GOLD RING", "RING"}));

    const Item& lamp = **w.items.get("LAMP");  // no name of its own: its type
    EXPECT_EQ(lamp.type, "LAMP");
    EXPECT_EQ(lamp.owner, std::nullopt);
    EXPECT_EQ(lamp.slot, std::nullopt);
    EXPECT_EQ(lamp.pos, (Vec3d{100, -200, 300}));
    EXPECT_EQ(lamp.matrix, (Mat3{{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 0.5}}}}));
    // The record's flag word makes LAMP hidden.
    EXPECT_TRUE(lamp.hidden);
    EXPECT_EQ(w.data.recordLocals.at("LAMP"), ints({-5, -4, -3, -2, -1, 0, 1, 2, 3, 4}));

    const Item& gold = **w.items.get("GOLD RING");
    EXPECT_EQ(gold.type, "RING");
    EXPECT_EQ(gold.owner, "ALICE");
    // The slot text is upper-cased too.
    EXPECT_EQ(gold.slot, "RTHAND");
    // Held items have no position or matrix of their own.
    EXPECT_EQ(gold.pos, std::nullopt);
    EXPECT_EQ(gold.matrix, std::nullopt);
    EXPECT_FALSE(gold.hidden);

    const Item& ring = **w.items.get("RING");
    EXPECT_EQ(ring.owner, "HERO");  // the unnamed FIGR record's own name
    // An empty slot becomes INVENTORY.
    EXPECT_EQ(ring.slot, "INVENTORY");
    // A record without locals gives ten zeros.
    EXPECT_EQ(w.data.recordLocals.at("RING"), ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(WorldItems, TheMiniGameItemRecords) {
    WorldGame title;
    ASSERT_EQ(title.world->items.keys(), std::vector<std::string>{"KEY"});
    EXPECT_EQ((*title.world->items.get("KEY"))->pos, (Vec3d{20, 20, 0}));

    // Of the CELLAR's five ITEM records only the owned one makes an item: a bad owner, 190 and
    // 192 bytes make none.
    WorldGame cellar(MiniGame::standard(), MiniGame::cellar);
    ASSERT_EQ(cellar.world->items.keys(), std::vector<std::string>{"LUNCH"});
    const Item& lunch = **cellar.world->items.get("LUNCH");
    EXPECT_EQ(lunch.type, "CHEESE");
    EXPECT_EQ(lunch.owner, MiniGame::rat);
    EXPECT_EQ(lunch.slot, "INVENTORY");
    EXPECT_TRUE(lunch.hidden);
    EXPECT_EQ(cellar.world->data.recordLocals.at("LUNCH"), ints({3, 1, 4, 1, 5, 9, 2, 6, 5, 3}));
}

TEST(WorldItems, LeavingALevelParksItsItemsAndReturningRestoresThem) {
    SessionGame game;
    World& w = game.world();
    ScriptVM& vm = game.vm();
    const auto player = w.figure(std::optional<std::string>("player"));
    ASSERT_NE(player, nullptr);
    const auto key = *w.items.get("KEY");
    const auto pocket = w.addItem(makeItem("LAMP", "LAMP", "player"));  // owner names are compared upper-cased
    pocket->slot = "INVENTORY";
    const auto carried = w.addItem(lying("COIN", "COIN", {0, 0, 0}));
    const auto left = w.addItem(lying("GEM", "GEM", {0, 0, 0}));
    vm.objects["KEY"] = ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    vm.objects["COIN"] = ints({7});

    // COIN is carried along; KEY and GEM stay behind in TITLE, LAMP follows its owner, and LUNCH
    // comes from CELLAR's file.
    w.loadObjects(MiniGame::cellar, {}, {"COIN"});
    EXPECT_EQ(w.items.keys(), (std::vector<std::string>{"LAMP", "COIN", "LUNCH"}));
    ASSERT_EQ(w.levelItems.at(MiniGame::title).size(), 2u);
    EXPECT_EQ(w.levelItems.at(MiniGame::title)[0].item, key);
    EXPECT_EQ(w.levelItems.at(MiniGame::title)[0].locals, ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // GEM had no VM record, so it is parked with ten zeros.
    EXPECT_EQ(w.levelItems.at(MiniGame::title)[1].locals, ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Parked items' VM records are removed, while the carried COIN keeps its own.
    EXPECT_EQ(vm.objects.count("KEY"), 0u);
    EXPECT_EQ(vm.objects.count("GEM"), 0u);
    EXPECT_EQ(vm.objects.at("COIN"), ints({7}));

    // The level file changes meanwhile: the parked items come back, not the file's.
    game.folder.folder.write("INITGAME/TITLE.IFF", LevelFileWriter()
                                                       .version()
                                                       .record("ITEM", itemRecord("KEY", {-50, -50, 0}))
                                                       .record("ITEM", itemRecord("ROPE", {1, 1, 0}))
                                                       .file());
    w.loadObjects(MiniGame::title, {}, {});  // COIN is not carried this time: it stays in CELLAR
    // The parked KEY and GEM return; the file's ROPE is not created.
    EXPECT_EQ(w.items.keys(), (std::vector<std::string>{"LAMP", "KEY", "GEM"}));
    EXPECT_EQ(*w.items.get("KEY"), key);
    // KEY keeps its parked position, not the file's (-50, -50, 0).
    EXPECT_EQ(key->pos, (Vec3d{20, 20, 0}));
    EXPECT_EQ(vm.objects.at("KEY"), ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // TITLE's parked list is gone once its items are restored.
    EXPECT_EQ(w.levelItems.count(MiniGame::title), 0u);
    ASSERT_EQ(w.levelItems.at(MiniGame::cellar).size(), 2u);  // COIN, and LUNCH held by the parked RAT
    EXPECT_EQ(w.levelItems.at(MiniGame::cellar)[0].locals, ints({7}));
}

TEST(WorldItems, WithoutAVmParkedLocalsComeFromTheLevelRecords) {
    WorldGame game;
    World& w = *game.world;
    w.data.recordLocals["KEY"] = ints({9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    w.addItem(lying("GEM", "GEM", {0, 0, 0}));  // no level record: zeros
    // Without a VM, parking takes locals from recordLocals, or zeros for an item with no level
    // record.
    w.loadObjects(MiniGame::cellar, {}, {});
    ASSERT_EQ(w.levelItems.at(MiniGame::title).size(), 2u);
    EXPECT_EQ(w.levelItems.at(MiniGame::title)[0].locals, ints({9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(w.levelItems.at(MiniGame::title)[1].locals, ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    w.items.remove("LUNCH");
    w.addItem(lying("KEY", "KEY", {0, 0, 0}));  // takes the key KEY meanwhile
    w.loadObjects(MiniGame::title, {}, {"KEY"});
    // The returning KEY gets KEY#2 because KEY is taken, and its locals follow it under the new
    // key.
    EXPECT_EQ(w.items.keys(), (std::vector<std::string>{"KEY", "KEY#2", "GEM"}));
    EXPECT_EQ(w.data.recordLocals.at("KEY#2"), ints({9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
}

}  // namespace
}  // namespace quarvane
