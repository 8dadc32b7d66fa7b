// The save writer's object records: patching figures, the player and items from the world's
// states, templates from the level folder, new item records and resized trigger bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "save/ObjRec.h"
#include "save/SaveWrite.h"
#include "support/Errors.h"
#include "support/LevelFileWriter.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::FigrRecord;
using testing::LevelFileWriter;
using testing::figrRecord;
using testing::itemRecord;
using Oids = std::map<std::string, std::int64_t>;

// A base state of type, motion and one local; each test sets only the fields it checks on top of
// this.
SaveWrite::FigureState figureState() {
    SaveWrite::FigureState state;
    state.type = "GUARD";
    state.motion = "STAND";
    state.locals = {7};
    return state;
}

// A GUARD record with three trigger bytes and two view cameras, used wherever a record with a
// camera list is needed.
Bytes guardRecord() {
    FigrRecord figure;
    figure.type = "GUARD";
    figure.instance = "GUARD1";
    figure.inTrig = {1, 2, 3};
    figure.viewCams = {"A1", "B2"};
    return figrRecord(figure);
}

TEST(SaveRecords, PatchFigureWritesTheState) {
    FigrRecord figure;
    figure.flags = 0xFF;
    figure.inTrig = {9, 9};
    figure.foot = 77;
    // A record whose fields all differ from the state, so every field the patch writes shows up;
    // foot is the one the state leaves unset.
    const Bytes data = figrRecord(figure);

    SaveWrite::FigureState state = figureState();
    state.flags = 0x01;
    // Rounded half to even: 10.5 gives 10, 11.5 gives 12, and -0.5 gives 0.
    state.pos = {10.5, 11.5, -0.5};
    // A heading of 90 turns the first matrix row into {0, -256, 0}; matrix entries are scaled by
    // 256, as the identity matrix in PatchItem shows.
    state.heading = 90;
    state.locals = {5, -6};
    state.enemy = "RAT";
    state.hold = -3;
    // The AI name is stored in upper case.
    state.ai = "hunter_2";
    state.vel = std::vector<std::int64_t>{1, -2, 3};
    state.motionSlot = 12;
    state.aiSlot = 13;
    state.teeter = true;
    state.zCap = -40;
    // Avoid names are written as object numbers; NOBODY has none and is dropped, which leaves {4,
    // 30} and {2, 8}.
    state.avoid = std::vector<SaveWrite::FigureState::Avoid>{{"RAT", 30}, {"NOBODY", 5}, {"DOOR", 8}};
    // Two bytes, the length the record already has, so they replace {9, 9}.
    state.inTrig = Bytes{1, 0};

    const ObjRec rec("FIGR", SaveWrite::patchFigure(data, "FIGR", state, Oids{{"RAT", 4}, {"DOOR", 2}}));
    EXPECT_EQ(rec.buf().size(), data.size());
    EXPECT_EQ(rec.flags(), 0xA1);
    EXPECT_EQ(rec.pos(), (std::array<std::int64_t, 3>{10, 12, 0}));
    EXPECT_EQ(rec.matrix()[0], (std::array<std::int64_t, 3>{0, -256, 0}));
    EXPECT_EQ(rec.locals(), (std::array<std::int64_t, 10>{5, -6}));
    EXPECT_EQ(rec.motion(), "STAND");
    EXPECT_EQ(rec.enemy(), 4);
    EXPECT_EQ(rec.aiOff(), -3);
    EXPECT_EQ(rec.aiName(), "HUNTER_2");
    EXPECT_EQ(rec.velocity(), (std::array<std::int64_t, 3>{1, -2, 3}));
    EXPECT_EQ(rec.motionTask(), 12);
    EXPECT_EQ(rec.aiTask(), 13);
    EXPECT_TRUE(rec.teeter());
    EXPECT_EQ(rec.zCap(), -40);
    EXPECT_EQ(rec.foot(), 77);  // not given: kept
    EXPECT_EQ(rec.avoid(), (std::vector<ObjRec::Avoid>{{4, 30}, {2, 8}}));
    EXPECT_EQ(rec.inTrig(), (Bytes{1, 0}));

    // An enemy without an object number is 0; trigger bytes of another length are ignored; the
    // hook slot only reaches PLAY records.
    state.enemy = "NOBODY";
    state.inTrig = Bytes{1, 1, 1};
    state.hookSlot = 9;
    // Patches the result again with no object numbers, so every avoid entry is dropped as well.
    const ObjRec again("FIGR", SaveWrite::patchFigure(rec.buf(), "FIGR", state, Oids{}));
    EXPECT_EQ(again.enemy(), 0);
    EXPECT_EQ(again.inTrig(), (Bytes{1, 0}));
    EXPECT_TRUE(again.avoid().empty());

    figure.player = true;
    // The same state on a record built as a player writes hookSlot into its hook task.
    const ObjRec player("PLAY", SaveWrite::patchFigure(figrRecord(figure), "PLAY", state, Oids{}));
    EXPECT_EQ(player.hookTask(), 9);
}

TEST(SaveRecords, DoublesBecomeSaturatedInt32) {
    SaveWrite::FigureState state = figureState();
    // Each double is rounded half to even and then clamped to int32: 1e12 gives 2147483647 and NaN
    // gives 0.
    state.pos = {2.5, 1e12, std::numeric_limits<double>::quiet_NaN()};
    ObjRec rec("FIGR", SaveWrite::patchFigure(figrRecord({}), "FIGR", state, {}));
    EXPECT_EQ(rec.pos(), (std::array<std::int64_t, 3>{2, 2147483647, 0}));
    // -1e300 and minus infinity both clamp to -2147483648, and -2.5 rounds to -2.
    state.pos = {-1e300, -2.5, -std::numeric_limits<double>::infinity()};
    rec = ObjRec("FIGR", SaveWrite::patchFigure(figrRecord({}), "FIGR", state, {}));
    EXPECT_EQ(rec.pos(), (std::array<std::int64_t, 3>{-2147483648, -2, -2147483648}));

    SaveWrite::ItemState item;
    item.pos = Vec3d{3.5, -1e20, 0.49};
    // Matrix values are multiplied by 256 before rounding: 0.5/256 becomes 0.5 and rounds to 0,
    // 1.5/256 becomes 1.5 and rounds to 2, and 1e10 clamps.
    item.matrix = std::vector<std::vector<double>>{{1e10, 0.5 / 256, 1.5 / 256}};
    const Bytes patched = SaveWrite::patchItem(itemRecord("KEY", {}), item, {});
    EXPECT_EQ(ObjRec("ITEM", patched).pos(), (std::array<std::int64_t, 3>{4, -2147483648, 0}));
    EXPECT_EQ(ObjRec("ITEM", patched).matrix()[0], (std::array<std::int64_t, 3>{2147483647, 0, 2}));
}

TEST(SaveRecords, PatchFigureRebuildsTheCameraList) {
    const Bytes data = guardRecord();
    SaveWrite::FigureState state = figureState();
    state.viewCams = std::vector<std::string>{"C3"};
    // The record is rebuilt around the new list; each camera takes nine bytes, so going from two
    // cameras to one shrinks it by 9, while the trigger bytes are kept.
    const Bytes patched = SaveWrite::patchFigure(data, "FIGR", state, {});
    ASSERT_EQ(patched.size(), data.size() - 9);
    const ObjRec rec("FIGR", patched);
    EXPECT_EQ(rec.viewCams(), (std::vector<std::string>{"C3"}));
    // The camera slot holds the name padded with zeros to nine bytes.
    EXPECT_EQ(slice(patched, rec.t().at("cams"), rec.t().at("cams") + 9), (Bytes{'C', '3', 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rec.inTrig(), (Bytes{1, 2, 3}));

    // A name of more than eight characters is cut to eight and a zero byte.
    state.viewCams = std::vector<std::string>{"LONGCAMERA"};
    const ObjRec cut("FIGR", SaveWrite::patchFigure(data, "FIGR", state, {}));
    EXPECT_EQ(cut.viewCams(), (std::vector<std::string>{"LONGCAME"}));

    // The same cameras, compared in upper case, leave the list as it is.
    FigrRecord lower;
    lower.viewCams = {"a1", "b2"};
    state.viewCams = std::vector<std::string>{"A1", "B2"};
    const ObjRec kept("FIGR", SaveWrite::patchFigure(figrRecord(lower), "FIGR", state, {}));
    EXPECT_EQ(kept.viewCams(), (std::vector<std::string>{"a1", "b2"}));
}

TEST(SaveRecords, PatchFigureRefusesRecordsOffTheLayout) {
    // A record is accepted only when its length matches the layout decoded for its id; one byte
    // too many is enough to refuse it.
    Bytes data = guardRecord();
    data.push_back(0);
    EXPECT_EQ(testing::errorOf([&] { SaveWrite::patchFigure(data, "FIGR", figureState(), {}); }),
              "FIGR record of " + std::to_string(data.size()) + " bytes does not match the decoded layout");
    // FIGR bytes read as a PLAY record lack the player's eight bytes.
    EXPECT_EQ(testing::errorOf([&] { SaveWrite::patchFigure(guardRecord(), "PLAY", figureState(), {}); }),
              "PLAY record of " + std::to_string(guardRecord().size()) +
                            " bytes does not match the decoded layout");
}

TEST(SaveRecords, PatchItem) {
    Bytes lying = itemRecord("KEY", {1, 2, 3});
    // Distinct values in bytes 147 to 182 make any overwrite there visible; a state with no
    // position or matrix must leave them as they are.
    for (std::size_t i = 147; i < 183; ++i) lying[i] = static_cast<std::uint8_t>(i);
    Bytes held = lying;
    held[22] = 3;  // held by object 3 in its "LEFT" hand
    held[24] = 'L';
    held[25] = 'E';
    // PLAYER and HERO share number 5 and GUARD1 is 3; owners are looked up in this map.
    const Oids oids{{"PLAYER", 5}, {"HERO", 5}, {"GUARD1", 3}};

    SaveWrite::ItemState inventory;
    inventory.owner = "PLAYER";
    inventory.slot = "INVENTORY";
    inventory.pos = Vec3d{9, 9, 9};
    // Going into the inventory clears the hand bytes to lying's zeros and sets the holder to
    // PLAYER's 5; leaving out the slot gives the same bytes.
    Bytes expected = lying;
    expected[22] = 5;
    EXPECT_EQ(SaveWrite::patchItem(held, inventory, oids), expected) << "position and matrix stay";
    inventory.slot.reset();
    EXPECT_EQ(SaveWrite::patchItem(held, inventory, oids), expected);

    SaveWrite::ItemState hand;
    hand.owner = "GUARD1";
    hand.slot = "RIGHTHANDGRIP";  // 13 characters: the first eight and a zero
    Bytes inHand = held;
    const std::string eight = "RIGHTHAN";
    std::copy(eight.begin(), eight.end(), inHand.begin() + 24);
    inHand[32] = 0;
    EXPECT_EQ(SaveWrite::patchItem(held, hand, oids), inHand);

    SaveWrite::ItemState stranger;
    stranger.owner = "hero";  // looked up as given
    // An owner with no object number leaves the record untouched, hand included.
    EXPECT_EQ(SaveWrite::patchItem(held, stranger, oids), held);

    SaveWrite::ItemState floor;
    // -1.5 rounds to -2 and 100.25 to 100.
    floor.pos = Vec3d{-1.5, 0, 100.25};
    floor.matrix = std::vector<std::vector<double>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const ObjRec dropped("ITEM", SaveWrite::patchItem(held, floor, oids));
    EXPECT_EQ(dropped.pos(), (std::array<std::int64_t, 3>{-2, 0, 100}));
    EXPECT_EQ(dropped.matrix(), (std::array<std::array<std::int64_t, 3>, 3>{{{256, 0, 0}, {0, 256, 0}, {0, 0, 256}}}));
    EXPECT_EQ(dropped.holder(), 0);
    // Lying on the floor clears the holder and the nine hand bytes, while bytes 183 to 190 are
    // untouched.
    EXPECT_EQ(slice(dropped.buf(), 24, 33), Bytes(9, 0));
    EXPECT_EQ(slice(dropped.buf(), 183, 191), slice(held, 183, 191));

    // Without position or matrix only the holder and hand change; a short record stays as it is.
    EXPECT_EQ(slice(SaveWrite::patchItem(held, {}, oids), 0, 22), slice(held, 0, 22));
    const Bytes shortRecord(100, 1);
    EXPECT_EQ(SaveWrite::patchItem(shortRecord, floor, oids), shortRecord);
}

TEST(SaveRecords, TemplatesComeFromTheLevelFolder) {
    testing::TempGameFolder folder;
    const auto dir = folder.path();
    // An empty folder gives no template of either kind.
    EXPECT_FALSE(SaveWrite::figureTemplate(dir, "GUARD"));
    EXPECT_FALSE(SaveWrite::itemTemplate(dir));

    FigrRecord rat;
    rat.type = "RAT";
    FigrRecord longType;
    longType.type = "NINELETTR";  // fills the type field without a zero byte
    longType.pos = {1, 1, 1};
    // The 190-byte ITEM comes first in a.iff, yet itemTemplate returns the KEY record after it, so
    // an item record of the wrong length is passed over.
    folder.write("a.iff", LevelFileWriter().record("ITEM", Bytes(190, 1)).record("ITEM", itemRecord("KEY", {})).file());
    folder.write("c.IFF", LevelFileWriter().record("FIGR", figrRecord(rat)).record("FIGR", figrRecord(longType)).file());
    folder.write("b.Iff", LevelFileWriter().record("FIGR", guardRecord()).file());
    // Only .iff files count, with the extension matched case-insensitively, so B.TXT is never
    // read.
    folder.write("B.TXT", LevelFileWriter().record("FIGR", figrRecord(rat)).file());

    EXPECT_EQ(SaveWrite::figureTemplate(dir, "SPIDER"), guardRecord()) << "b.Iff is the first file with a FIGR";
    // A record of the asked type is preferred, so "rat" finds c.IFF even though b.Iff has the
    // first FIGR; the type is matched case-insensitively.
    EXPECT_EQ(SaveWrite::figureTemplate(dir, "rat"), figrRecord(rat));
    // A type that fills its whole field with no zero byte still matches.
    EXPECT_EQ(SaveWrite::figureTemplate(dir, "ninelettr"), figrRecord(longType));
    EXPECT_EQ(SaveWrite::itemTemplate(dir), itemRecord("KEY", {}));

    // A file that starts like an IFF but is cut short makes the search throw FormatError instead
    // of being skipped.
    folder.write("D.IFF", Bytes{'F', 'O', 'R', 'M'});
    EXPECT_THROW(SaveWrite::figureTemplate(dir, "RAT"), FormatError);
}

TEST(SaveRecords, NewItemRecord) {
    Bytes tmpl = itemRecord("KEY", {4, 5, 6}, "KEY1", 0x13);
    tmpl[22] = 2;
    tmpl[24] = 'L';
    // Marked ranges show which template bytes are copied: 0xEE over 58 to 105, and each byte's own
    // offset over 106 to 190.
    for (std::size_t i = 58; i < 106; ++i) tmpl[i] = 0xEE;
    for (std::size_t i = 106; i < 191; ++i) tmpl[i] = static_cast<std::uint8_t>(i);
    // The second argument becomes the instance and the third the type, both stored in upper case;
    // the locals are filled with zeros to ten.
    const Bytes made = SaveWrite::newItemRecord(tmpl, "torch_2", "torch", std::vector<std::int64_t>{3, -1});
    ASSERT_EQ(made.size(), tmpl.size());
    const ObjRec rec("ITEM", made);
    EXPECT_EQ(rec.name(), "TORCH");
    EXPECT_EQ(rec.inst(), "TORCH_2");
    EXPECT_EQ(rec.flags(), 0);
    EXPECT_EQ(rec.holder(), 0);
    EXPECT_EQ(slice(made, 24, 33), Bytes(9, 0));
    EXPECT_EQ(rec.locals(), (std::array<std::int64_t, 10>{3, -1}));
    EXPECT_EQ(slice(made, 9, 21), slice(tmpl, 9, 21));
    EXPECT_EQ(slice(made, 58, 106), slice(tmpl, 58, 106));
    EXPECT_EQ(slice(made, 146, 191), slice(tmpl, 146, 191));
}

TEST(SaveRecords, TriggerBytesAreResized) {
    FigrRecord player;
    player.player = true;
    player.inTrig = {1, 2, 3, 4};
    player.viewCams = {"HALL"};
    player.playerClock = 1234;
    const Bytes tmpl = figrRecord(player);

    // playerRecord resizes the template's trigger bytes to the given count: going from four to
    // none shrinks the record by four bytes, and the player clock and camera list are kept.
    const Bytes none = SaveWrite::playerRecord(tmpl, 0);
    ASSERT_EQ(none.size(), tmpl.size() - 4);
    EXPECT_EQ(u16(none, 242), 0);
    EXPECT_EQ(ObjRec("PLAY", none).playerClock(), 1234);
    EXPECT_EQ(ObjRec("PLAY", none).viewCams(), (std::vector<std::string>{"HALL"}));
    // Six triggers give six zero bytes; the template's 1, 2, 3, 4 are not carried over.
    EXPECT_EQ(ObjRec("PLAY", SaveWrite::playerRecord(tmpl, 6)).inTrig(), Bytes(6, 0));

    // resizeInTrig does the same for any id: GUARD1 goes from three trigger bytes to five, two
    // bytes longer, all zero, with the cameras kept.
    const Bytes grown = SaveWrite::resizeInTrig(guardRecord(), "FIGR", 5);
    EXPECT_EQ(grown.size(), guardRecord().size() + 2);
    EXPECT_EQ(ObjRec("FIGR", grown).inTrig(), Bytes(5, 0));
    EXPECT_EQ(ObjRec("FIGR", grown).viewCams(), (std::vector<std::string>{"A1", "B2"}));

    // playerRecord reads its template as a PLAY record, so FIGR bytes fail the layout check.
    EXPECT_EQ(testing::errorOf([&] { SaveWrite::playerRecord(guardRecord(), 0); }),
              "PLAY record of " + std::to_string(guardRecord().size()) +
                            " bytes does not match the decoded layout");
    EXPECT_EQ(testing::errorOf([&] { SaveWrite::resizeInTrig(Bytes(100, 0), "FIGR", 0); }),
              "FIGR record of 100 bytes does not match the decoded layout");
    // A count of 70000 and a negative count both throw FormatError.
    EXPECT_THROW(SaveWrite::resizeInTrig(guardRecord(), "FIGR", 70000), FormatError);
    EXPECT_THROW(SaveWrite::playerRecord(tmpl, -1), FormatError);
}

}  // namespace
}  // namespace quarvane
