// The save writer's layout of a level file: killed figures, added player and figures, the item
// order of the world, object numbers, and how the level file is found.
#include <gtest/gtest.h>

#include "formats/GameFolder.h"
#include "save/ObjRec.h"
#include "save/SaveWrite.h"
#include "support/Errors.h"
#include "support/LevelFileWriter.h"
#include "support/SaveFolderBuilder.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::FigrRecord;
using testing::LevelFileWriter;
using testing::figrRecord;
using testing::imagRecord;
using testing::itemRecord;

// Builds FIGR record bytes through figrRecord from a type, an instance name and trigger bytes; the
// player flag goes to the same builder, which is how the tests make the bytes they store under
// PLAY.
Bytes figure(std::string_view type, std::string_view instance, Bytes inTrig = {}, bool player = false) {
    FigrRecord record;
    record.type = std::string(type);
    record.instance = std::string(instance);
    record.inTrig = std::move(inTrig);
    record.player = player;
    return figrRecord(record);
}

// An IMAG record named TRIG that looks at the given camera; the tests count one trigger per IMAG
// record, so the number of these in a level sets `triggers` and the length of trigger bytes in
// added figures.
Bytes imag(std::string_view camera) { return imagRecord("TRIG", {0, 0, 0}, {10, 10, 10}, false, camera); }

// A figure state with only its type set, so the layout tests exercise adding and ordering rather
// than patching of fields.
SaveWrite::FigureState stateOf(std::string_view type) {
    SaveWrite::FigureState state;
    state.type = std::string(type);
    return state;
}

// An item state held by the named owner, with no position.
SaveWrite::ItemState held(std::string_view owner) {
    SaveWrite::ItemState state;
    state.owner = std::string(owner);
    return state;
}

// An item state lying in the world: a position and no owner.
SaveWrite::ItemState lying() {
    SaveWrite::ItemState state;
    state.pos = Vec3d{1, 2, 3};
    return state;
}

// One call of levelLayout, its arguments defaulted to "nothing to change".
struct LayoutCall {
    // Level name without extension; levelLayout looks for this name plus .IFF in the folder,
    // matching case-insensitively, as the last test shows.
    std::string level = "TITLE";
    std::set<std::string> killed;
    // Player name; the tests set it to add a player record or to name the one already in the file.
    std::optional<std::string> player;
    std::map<std::string, SaveWrite::FigureState> figureStates;
    std::vector<std::string> figureOrder;
    std::optional<Bytes> playerTemplate;
    // nullopt leaves the file's items alone; a map makes the items follow the world, and a map
    // naming the file items in their own order still counts as unchanged.
    std::optional<std::map<std::string, SaveWrite::ItemState>> itemStates;
    std::vector<std::string> itemOrder;
    std::map<std::string, SaveWrite::ItemExtra> itemExtra;
    // Decides what happens to file items missing from itemStates: true drops them, false keeps
    // them in place (see the keeping-items cases).
    bool dropItems = true;

    // Passes every field to levelLayout in the order of its parameters.
    SaveWrite::LevelLayout run(const std::filesystem::path& dir) const {
        return SaveWrite::levelLayout(dir, level, killed, player, figureStates, figureOrder, playerTemplate,
                                      itemStates, itemOrder, itemExtra, dropItems);
    }
};

// The names of the laid-out records, as "<id> <name>".
std::vector<std::string> namesOf(const SaveWrite::LevelLayout& layout) {
    std::vector<std::string> names;
    // recName gives each record's name from its id and bytes; the id prefix tells a FIGR and an
    // ITEM of the same name apart.
    for (const auto& record : layout.objects) names.push_back(record.id + " " + SaveWrite::recName(record.id, record.data));
    return names;
}

// Each test gets a fresh temporary game folder: write() lays level files into it and layout() runs
// levelLayout against it.
class SaveLevelLayout : public ::testing::Test {
protected:
    // Writes the level files into the folder through the save-folder builder.
    void write(std::map<std::string, Bytes> levels) {
        testing::SaveFolderBuilder save;
        save.levels = std::move(levels);
        save.writeTo(folder.path());
    }
    SaveWrite::LevelLayout layout(const LayoutCall& call) { return call.run(folder.path()); }

    // Owned by the fixture, so files written by write() are still there when layout() reads them.
    testing::TempGameFolder folder;
};

TEST_F(SaveLevelLayout, FileReadAsItIsWithoutStates) {
    const Bytes odd = figure("GUARD", "GUARD1", {1});  // 357 bytes: a pad byte follows
    write({{"TITLE.IFF", LevelFileWriter().version().record("IMAG", imag("HALL")).record("FIGR", odd).version(2)
                             .record("ITEM", itemRecord("KEY", {})).file()}});
    // Called with no killed figures, player or item states, the layout is the file as read.
    const SaveWrite::LevelLayout plain = layout({});
    EXPECT_FALSE(plain.changed);
    EXPECT_EQ(plain.triggers, 1);
    // The writer puts a VERS chunk before IMAG and another, with argument 2, between FIGR and
    // ITEM, so there are five chunks but only three objects.
    EXPECT_EQ(plain.iff.chunks.size(), 5u) << "both VERS chunks stay in the file read";
    ASSERT_EQ(plain.objects.size(), 3u);
    // The odd-length FIGR keeps its bytes as written and carries one zero pad byte.
    EXPECT_EQ(plain.objects[1], (SaveWrite::LevelRecord{"FIGR", odd, Bytes{0}}));
    // An even-length record read from the file has an empty pad; records the layout builds itself
    // have no pad at all (nullopt), as the later tests show.
    EXPECT_EQ(plain.objects[0].pad, Bytes{});
    // Object numbers count from 1 over the object records in file order and skip VERS; the IMAG
    // record is keyed by its name TRIG.
    EXPECT_EQ(plain.oids, (std::map<std::string, std::int64_t>{{"TRIG", 1}, {"GUARD1", 2}, {"KEY", 3}}));
}

TEST_F(SaveLevelLayout, KilledFiguresAreRemoved) {
    write({{"TITLE.IFF", LevelFileWriter()
                             .record("FIGR", figure("GUARD", "GUARD1"))
                             .record("FIGR", figure("RAT", ""))
                             .record("ITEM", itemRecord("GUARD1", {}))
                             .record("FIGR", figure("GUARD", "GUARD2"))
                             .file()}});
    LayoutCall call;
    // The killed names are lower case, yet they remove GUARD1 and the RAT figure that has no
    // instance; the ITEM also named GUARD1 stays, so only figure records are removed.
    call.killed = {"guard1", "rat"};
    const SaveWrite::LevelLayout killed = layout(call);
    EXPECT_TRUE(killed.changed);
    EXPECT_EQ(namesOf(killed), (std::vector<std::string>{"ITEM GUARD1", "FIGR GUARD2"}));
    // The chunk list shrinks with the objects, so removed records leave the chunks as well.
    EXPECT_EQ(killed.iff.chunks.size(), 2u);

    // A killed name that matches no record leaves the layout unchanged.
    call.killed = {"NOBODY"};
    EXPECT_FALSE(layout(call).changed);
}

TEST_F(SaveLevelLayout, PlayerAndFiguresAreAdded) {
    const Bytes guard = figure("GUARD", "GUARD1", {5, 5, 5});
    FigrRecord playerTemplate;
    playerTemplate.player = true;
    playerTemplate.inTrig = {1, 2, 3, 4};
    struct Case {
        std::string name;
        std::vector<Bytes> triggers;
    };
    // Run once with no IMAG and once with two, so new records must get trigger bytes sized to the
    // level's trigger count rather than the template's four.
    for (const Case& c : {Case{"no IMAG", {}}, Case{"two IMAG", {imag("A"), imag("B")}}}) {
        SCOPED_TRACE(c.name);
        LevelFileWriter level;
        for (const Bytes& trigger : c.triggers) level.record("IMAG", trigger);
        level.record("FIGR", guard);
        write({{"TITLE.IFF", level.file()}});

        LayoutCall call;
        call.player = "hero";
        call.playerTemplate = figrRecord(playerTemplate);
        // HERO is the player (given as "hero"), GUARD1 already has a record, SPIDER has none of
        // its type in the folder, and NOSUCH names no type at all.
        call.figureStates = {{"HERO", stateOf("Hero")}, {"GUARD1", stateOf("GUARD")}, {"SPIDER1", stateOf("SPIDER")},
                             {"GHOST", stateOf("NOSUCH")}};
        // MISSING has no state and is skipped, and GUARD1 is not added twice; that leaves the
        // player, SPIDER1 and GHOST after the n IMAG records and the guard, n + 4 objects in all.
        call.figureOrder = {"SPIDER1", "GUARD1", "HERO", "GHOST", "MISSING"};
        const SaveWrite::LevelLayout added = layout(call);
        EXPECT_TRUE(added.changed);
        EXPECT_EQ(added.triggers, static_cast<std::int64_t>(c.triggers.size()));
        const std::size_t n = c.triggers.size();
        ASSERT_EQ(added.objects.size(), n + 4);
        // The player first, then the figures in figure order; a type no record has takes the
        // first FIGR record of the folder.
        const ObjRec player("PLAY", added.objects[n + 1].data);
        EXPECT_EQ(player.name(), "HERO");
        EXPECT_EQ(player.inst(), "HERO");
        EXPECT_EQ(player.inTrig(), Bytes(n, 0));
        EXPECT_FALSE(added.objects[n + 1].pad);
        const ObjRec spider("FIGR", added.objects[n + 2].data);
        EXPECT_EQ(spider.name(), "SPIDER");
        EXPECT_EQ(spider.inst(), "SPIDER1");
        EXPECT_EQ(spider.inTrig(), Bytes(n, 0));
        EXPECT_EQ(ObjRec("FIGR", added.objects[n + 3].data).inst(), "GHOST");
        // With n IMAG records and then the guard before it, the player's number is n + 2.
        EXPECT_EQ(added.oids.at("PLAYER"), static_cast<std::int64_t>(n + 2));
    }
}

TEST_F(SaveLevelLayout, AnExistingPlayerIsNotDuplicated) {
    // The file already has a PLAY record, so naming another player adds nothing and leaves the
    // layout unchanged.
    write({{"TITLE.IFF", LevelFileWriter().record("PLAY", figure("HERO", "", {}, true)).file()}});
    FigrRecord playerTemplate;
    playerTemplate.player = true;
    LayoutCall call;
    call.player = "Hero2";
    call.playerTemplate = figrRecord(playerTemplate);
    call.figureStates = {{"HERO2", stateOf("HERO")}, {"hero2", stateOf("HERO")}};
    const SaveWrite::LevelLayout kept = layout(call);
    EXPECT_FALSE(kept.changed);
    EXPECT_EQ(namesOf(kept), (std::vector<std::string>{"PLAY HERO"}));
    EXPECT_EQ(kept.oids.at("PLAYER"), 0) << "the player's name has no record";
}

TEST_F(SaveLevelLayout, ItemsFollowTheWorld) {
    // The level's first item record; new items take its position 7,7,7 but not its flags 0x13, as
    // the end of the test checks.
    const Bytes first = itemRecord("KEY", {7, 7, 7}, "KEY1", 0x13);
    write({{"TITLE.IFF", LevelFileWriter()
                             .record("ITEM", first)
                             .record("FIGR", figure("GUARD", "GUARD1"))
                             .record("ITEM", itemRecord("LAMP", {}))
                             .record("ITEM", itemRecord("ROPE", {}))
                             .record("ITEM", Bytes(50, 'X'))
                             .file()}});
    // Extras give the type and locals for items that are not in the file; torch1 in the states
    // finds the TORCH1 entry here.
    const std::map<std::string, SaveWrite::ItemExtra> extra{
        {"TORCH1", {"TORCH", {4, 5}}}, {"AXE", {"AXE", {}}}, {"SWORD", {"SWORD", {}}}, {"CUP", {"CUP", {}}}};
    struct Case {
        std::string name;
        std::optional<std::map<std::string, SaveWrite::ItemState>> states;
        std::vector<std::string> order;
        bool dropItems = true;
        std::vector<std::string> expected;
        bool changed = true;
    };
    // File items whose order matches the states stay in place; a swapped order moves them to the
    // end in the new order. New items are appended: TORCH1 held by the player, CUP lying or held
    // by guard1. AXE (held by NOBODY), SWORD (no owner or position) and GEM (no extra) are not
    // added. The 50-byte X record is kept every time.
    const std::vector<Case> cases{
        {"no item states", std::nullopt, {}, true,
         {"ITEM KEY1", "FIGR GUARD1", "ITEM LAMP", "ITEM ROPE", "ITEM XXXXXXXXX"}, false},
        {"the file's order", std::map<std::string, SaveWrite::ItemState>{{"KEY1", {}}, {"LAMP", {}}, {"ROPE", {}}},
         {}, true, {"ITEM KEY1", "FIGR GUARD1", "ITEM LAMP", "ITEM ROPE", "ITEM XXXXXXXXX"}, false},
        {"a new item held by the player",
         std::map<std::string, SaveWrite::ItemState>{
             {"KEY1", {}}, {"ROPE", {}}, {"torch1", held("PLAYER")}, {"AXE", held("NOBODY")}, {"SWORD", {}},
             {"CUP", lying()}, {"GEM", lying()}},
         {"KEY1", "ROPE", "torch1", "AXE", "SWORD", "CUP", "GEM"}, true,
         {"ITEM KEY1", "FIGR GUARD1", "ITEM ROPE", "ITEM XXXXXXXXX", "ITEM TORCH1", "ITEM CUP"}},
        {"two file items the other way round",
         std::map<std::string, SaveWrite::ItemState>{{"LAMP", {}}, {"KEY1", {}}, {"CUP", held("guard1")}},
         {"LAMP", "KEY1", "CUP"}, true, {"FIGR GUARD1", "ITEM XXXXXXXXX", "ITEM LAMP", "ITEM KEY1", "ITEM CUP"}},
        {"the other way round, keeping items", std::map<std::string, SaveWrite::ItemState>{{"LAMP", {}}, {"KEY1", {}}},
         {"LAMP", "KEY1"}, false, {"FIGR GUARD1", "ITEM ROPE", "ITEM XXXXXXXXX", "ITEM LAMP", "ITEM KEY1"}},
        {"in order, keeping items", std::map<std::string, SaveWrite::ItemState>{{"ROPE", {}}, {"CUP", lying()}},
         {"ROPE", "CUP"}, false, {"ITEM KEY1", "FIGR GUARD1", "ITEM LAMP", "ITEM ROPE", "ITEM XXXXXXXXX", "ITEM CUP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutCall call;
        call.player = "HERO";
        call.itemStates = c.states;
        call.itemOrder = c.order;
        call.itemExtra = extra;
        call.dropItems = c.dropItems;
        const SaveWrite::LevelLayout items = layout(call);
        EXPECT_EQ(namesOf(items), c.expected);
        EXPECT_EQ(items.changed, c.changed);
    }

    // Without an itemOrder the states still drive the layout: LAMP and ROPE, which are absent, are
    // dropped and TORCH1 is appended.
    LayoutCall call;
    call.player = "HERO";
    call.itemStates = std::map<std::string, SaveWrite::ItemState>{{"KEY1", {}}, {"TORCH1", held("PLAYER")}};
    call.itemExtra = extra;
    const SaveWrite::LevelLayout made = layout(call);
    EXPECT_EQ(namesOf(made), (std::vector<std::string>{"ITEM KEY1", "FIGR GUARD1", "ITEM XXXXXXXXX", "ITEM TORCH1"}));
    ASSERT_EQ(made.objects.size(), 4u);
    EXPECT_EQ(made.objects.back().pad, std::nullopt);
    const ObjRec torch("ITEM", made.objects.back().data);
    EXPECT_EQ(torch.name(), "TORCH");
    EXPECT_EQ(torch.inst(), "TORCH1");
    // The locals come from the extra's {4, 5}, filled with zeros to ten.
    EXPECT_EQ(torch.locals(), (std::array<std::int64_t, 10>{4, 5}));
    // The flags start at zero rather than the template's 0x13.
    EXPECT_EQ(torch.flags(), 0);
    EXPECT_EQ(torch.holder(), 0);
    EXPECT_EQ(torch.pos(), (std::array<std::int64_t, 3>{7, 7, 7})) << "made from the level's first item record";
}

// When the level has no ITEM record, the template for new items comes from another level file in
// the folder, here CELLAR's bone at 3,3,3.
TEST_F(SaveLevelLayout, NewItemsWithoutAnItemInTheLevelUseTheFolder) {
    write({{"TITLE.IFF", LevelFileWriter().record("FIGR", figure("GUARD", "GUARD1")).file()},
           {"CELLAR.IFF", LevelFileWriter().record("ITEM", itemRecord("BONE", {3, 3, 3})).file()}});
    LayoutCall call;
    // Held by GUARD1, whose record is in the level, so CUP is added after the guard.
    call.itemStates = std::map<std::string, SaveWrite::ItemState>{{"CUP", held("GUARD1")}};
    call.itemExtra = {{"CUP", {"CUP", {}}}};
    const SaveWrite::LevelLayout made = layout(call);
    ASSERT_EQ(made.objects.size(), 2u);
    EXPECT_EQ(ObjRec("ITEM", made.objects[1].data).pos(), (std::array<std::int64_t, 3>{3, 3, 3}));
}

// The FIGR is keyed only by its instance TWIN, and the PLAY record by both ME and HERO. The later
// ITEMs named TWIN and HERO do not replace those numbers. PLAYER takes the number of the record
// matching the player name, which is given in lower case.
TEST_F(SaveLevelLayout, ObjectNumbers) {
    write({{"TITLE.IFF", LevelFileWriter()
                             .record("FIGR", figure("GUARD", "TWIN"))
                             .record("PLAY", figure("HERO", "ME", {}, true))
                             .record("ITEM", itemRecord("TWIN", {}))
                             .record("ITEM", itemRecord("HERO", {}))
                             .file()}});
    LayoutCall call;
    call.player = "me";
    EXPECT_EQ(layout(call).oids,
              (std::map<std::string, std::int64_t>{{"TWIN", 1}, {"ME", 2}, {"HERO", 2}, {"PLAYER", 2}}));
}

// title.iff is found for TITLE. A name that goes into a subfolder or out of the folder is not
// found even when the file exists. The error message gives the name with .IFF and the folder's
// display path.
TEST_F(SaveLevelLayout, TheLevelFileIsFoundIgnoringCase) {
    write({{"title.iff", LevelFileWriter().record("ITEM", itemRecord("KEY", {})).file()}});
    EXPECT_EQ(namesOf(layout({})), (std::vector<std::string>{"ITEM KEY"}));

    folder.mkdir("SUB");
    folder.write("SUB/DEEP.IFF", LevelFileWriter().file());
    for (const std::string& level : std::vector<std::string>{"NOWHERE", "SUB/DEEP", "../f64"}) {
        LayoutCall call;
        call.level = level;
        EXPECT_EQ(testing::errorOf([&] { layout(call); }), level + ".IFF not found in " + displayPath(folder.path()));
    }
}

}  // namespace
}  // namespace quarvane
