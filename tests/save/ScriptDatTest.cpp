// SCRIPT.DAT as a save load meets it (suite SaveState).
#include <gtest/gtest.h>

#include "save/ScriptDat.h"
#include "support/Errors.h"
#include "support/MiniGame.h"
#include "support/SaveFolderBuilder.h"

namespace quarvane {
namespace {

using testing::errorOf;
using testing::ProcessSlot;
using testing::ScriptDatBuilder;

Bytes standardScript() { return testing::MiniGame::standardSave().script.file(); }

// The archive of a file with one entry changed.
Bytes withEntry(const Bytes& file, std::size_t entry, Bytes data) {
    SaveFlex flex = SaveFlex::parse(file);
    flex.entries[entry].data = std::move(data);
    return flex.encode();
}

TEST(SaveState, ScriptDatOfTheBuilderReadsAndWritesBack) {
    const Bytes file = standardScript();
    const ScriptDat dat = ScriptDat::parse(file, std::nullopt);
    EXPECT_EQ(dat.encode(), file);
    EXPECT_EQ(dat.ident, "Defines=1A2B Id=STD");
    EXPECT_EQ(dat.activeList, (std::vector<std::int64_t>{0x408}));
    EXPECT_EQ(dat.sizes[6], 3746);
    EXPECT_EQ(dat.namePtrs.size(), 100u);
    ASSERT_EQ(dat.slots.size(), 12u);

    std::vector<SlotKind> kinds;
    for (const Slot& slot : dat.slots) {
        EXPECT_FALSE(slot.className);
        kinds.push_back(slot.kind());
    }
    EXPECT_EQ(kinds, (std::vector<SlotKind>{SlotKind::handler, SlotKind::handler, SlotKind::handler, SlotKind::handler,
                                            SlotKind::handler, SlotKind::handler, SlotKind::proc, SlotKind::task,
                                            SlotKind::task, SlotKind::task, SlotKind::task, SlotKind::task}));

    const Slot process = *dat.slot(6);
    EXPECT_EQ(process.vtable(), 0x3031);
    EXPECT_EQ(process.type(), 0x10A);
    EXPECT_EQ(process.serial(), 11);
    const Proc p = *process.proc();
    EXPECT_EQ(p.l1, (std::vector<std::int64_t>{7, 0x408}));
    EXPECT_EQ(p.l2, (std::vector<std::int64_t>{0x2007, 0x408}));
    EXPECT_EQ(p.objA, 5);
    EXPECT_EQ(p.curObj, 5);
    EXPECT_EQ(p.block, 1);
    EXPECT_EQ(p.script(), "GAME.SCP");
    EXPECT_EQ(p.scriptRaw.size(), 13u);
    EXPECT_EQ(p.fileIdx, 1000);
    EXPECT_EQ(p.pc, 0x20);
    EXPECT_EQ(p.locals, (std::vector<std::int64_t>{5, 4294967295}));  // locals read unsigned
    EXPECT_EQ(p.objs, (std::vector<std::int64_t>{1}));

    EXPECT_EQ(dat.slot(7)->task(), (Slot::Task{{}, {0x4006, 0x408}, 6}));
    EXPECT_EQ(dat.slot(8)->task().owner, 0);
    EXPECT_FALSE(dat.slot(8)->proc());
    EXPECT_EQ(dat.slot(9)->type(), 0x10E);
    EXPECT_EQ(dat.slot(10)->note().substr(0, 12), "missile task");
    EXPECT_EQ(dat.slot(11)->vtable(), 0x46F5);
    EXPECT_FALSE(dat.slot(12));

    // Class names, when given, come through each slot's name pointer.
    ClassNames names;
    names.exe.resize(ClassNames::dataSegment + 0x100 + 0x20 * 11 + 16);
    const std::string_view className = "ScriptProcess";
    std::copy(className.begin(), className.end(), names.exe.begin() + ClassNames::dataSegment + 0x100 + 0x20 * 11);
    const ScriptDat named = ScriptDat::parse(file, names);
    EXPECT_EQ(named.slot(6)->className, "ScriptProcess");
    EXPECT_EQ(named.slot(0)->className, "");  // zero bytes there
}

TEST(SaveState, ScriptDatGeometryAndSizeTable) {
    for (std::size_t count : {209u, 211u})
        EXPECT_EQ(errorOf([&] { ScriptDat::parse(SaveFlex::create("", 8, std::vector<SaveFlexEntry>(count)).encode(), std::nullopt); }),
                  "unexpected SCRIPT.DAT geometry")
            << count;
    EXPECT_EQ(errorOf([&] { ScriptDat::parse(SaveFlex::create("", 12, std::vector<SaveFlexEntry>(210)).encode(), std::nullopt); }),
              "unexpected SCRIPT.DAT geometry");
    EXPECT_EQ(errorOf([&] { ScriptDat(SaveFlex::create("", 8, std::vector<SaveFlexEntry>(209)), std::nullopt); }),
              "unexpected SCRIPT.DAT geometry");

    // The table says 68 bytes for slot 7, its object has 70.
    const Bytes file = withEntry(standardScript(), 10 + 2 * 7, Bytes(70, 0));
    EXPECT_EQ(errorOf([&] { ScriptDat::parse(file, std::nullopt); }), "slot 7: size table 68 != object 70");

    // A short table entry fails with the read of its first missing word.
    EXPECT_EQ(errorOf([&] { ScriptDat::parse(withEntry(standardScript(), 6, Bytes(63, 0)), std::nullopt); }),
              "read of 2 bytes at 62 outside 63-byte buffer");
}

TEST(SaveState, ScriptDatSkipsEmptyObjectsAndRecomputesSizes) {
    ScriptDatBuilder builder = ScriptDatBuilder::handlers();
    builder.slots.push_back({20, {}, Bytes{1, 2, 3}});  // an empty object with a `b` block is no slot
    const ScriptDat dat = ScriptDat::parse(builder.file(), std::nullopt);
    EXPECT_EQ(dat.slots.size(), 6u);
    const SaveFlex written = SaveFlex::parse(dat.encode());
    EXPECT_TRUE(written.entries[50].data.empty());
    EXPECT_TRUE(written.entries[51].data.empty());
    EXPECT_EQ(u16(written.entries[3].data, 40), 0);

    // Encoding writes the objects' sizes, not the `sizes` field; a later slot of an index wins.
    ScriptDat changed = dat;
    changed.sizes.assign(100, 9);
    changed.slots.push_back({3, Bytes(10, 0xEE), {}, std::nullopt});
    const SaveFlex again = SaveFlex::parse(changed.encode());
    EXPECT_EQ(u16(again.entries[3].data, 0), 72);
    EXPECT_EQ(u16(again.entries[3].data, 6), 10);
    EXPECT_EQ(again.entries[16].data, Bytes(10, 0xEE));
}

TEST(SaveState, ProcessRecordsAndViewsOfDamagedSlots) {
    ProcessSlot process;
    process.locals = {-1};
    process.objs = {3, 4};
    const testing::ScriptSlot slot = testing::processSlot(process);
    EXPECT_EQ(Proc::parse(slot.a, slot.b).locals, (std::vector<std::int64_t>{4294967295}));

    Bytes longer = slot.b;
    longer.insert(longer.end(), {0, 0});
    EXPECT_EQ(errorOf([&] { Proc::parse(slot.a, longer); }), "process record has 2 undecoded bytes");

    // An objects count running past the end, and list counts of 65535 in a small block, fail with
    // the read of the first word that is not there.
    const auto size = static_cast<std::int64_t>(slot.b.size());
    Bytes manyObjects = slot.b;
    put(manyObjects, size - 6, le(0xFFFF, 2));
    EXPECT_EQ(errorOf([&] { Proc::parse(slot.a, manyObjects); }),
              "read of 2 bytes at " + std::to_string(size) + " outside " + std::to_string(size) + "-byte buffer");
    Bytes longLists = slot.a;
    put(longLists, 24, le(0xFFFF, 2));
    const std::string firstMissingWord =
        "read of 2 bytes at " + std::to_string(size / 2 * 2) + " outside " + std::to_string(size) + "-byte buffer";
    EXPECT_EQ(errorOf([&] { Proc::parse(longLists, slot.b); }), firstMissingWord);
    EXPECT_EQ(errorOf([&] { (Slot{6, longLists, slot.b, std::nullopt}).task(); }), firstMissingWord);
    EXPECT_EQ(errorOf([&] { Proc::parse(Bytes(100, 0), slot.b); }), "read of 1 bytes at 112 outside 100-byte buffer");

    // Short objects read 0 in their views; task() fails with the read text.
    const Slot tiny{9, Bytes{0x77}, {}, std::nullopt};
    EXPECT_EQ(tiny.vtable(), 0);
    EXPECT_EQ(tiny.kind(), SlotKind::unknown);
    EXPECT_EQ(tiny.note(), "unknown class 0x0");
    EXPECT_EQ(errorOf([&] { tiny.task(); }), "read of 2 bytes at 24 outside 1-byte buffer");
    const Slot wait = Slot{7, slice(testing::waitTaskSlot(7, 5, 1, 0).a, 0, 57), {}, std::nullopt};
    EXPECT_EQ(wait.serial(), 0);
    EXPECT_EQ(wait.vtable(), 0x6677);
    EXPECT_EQ(errorOf([&] { wait.task(); }), "read of 2 bytes at 0 outside 0-byte buffer");
    EXPECT_EQ((Slot{7, Bytes{0xAB, 0xCD}, {}, std::nullopt}).note(), "unknown class 0xcdab");

    EXPECT_EQ(slotClasses().size(), 12u);
    EXPECT_EQ(slotClasses().at(0x8373).note, slotClasses().at(0x1A3A).note);
    EXPECT_EQ(slotKindNamed(slotKindName(SlotKind::proc)), SlotKind::proc);
    EXPECT_FALSE(slotKindNamed("process"));
}

}  // namespace
}  // namespace quarvane
