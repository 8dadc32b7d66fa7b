// SCRIPT.DAT as a save load meets it (suite SaveState), its encoders and kernel words (suite ScriptDat),
// and the class names of the game's executable (suite ClassNames).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "save/ScriptDat.h"
#include "support/Errors.h"
#include "support/ExecutableWriter.h"
#include "support/MiniGame.h"
#include "support/SaveFolderBuilder.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::errorOf;
using testing::ProcessSlot;
using testing::ScriptDatBuilder;

// The standard save's SCRIPT.DAT archive as the builder writes it; the tests below read it back,
// or spoil one entry of it and expect an error or a normalised re-encoding.
Bytes standardScript() { return testing::MiniGame::standardSave().script.file(); }

// The archive of a file with one entry changed.
Bytes withEntry(const Bytes& file, std::size_t entry, Bytes data) {
    // Parses, swaps the data of entry `entry` and encodes again, so every other entry is
    // re-encoded from its parsed form rather than copied.
    SaveFlex flex = SaveFlex::parse(file);
    flex.entries[entry].data = std::move(data);
    return flex.encode();
}

// Reading the builder's file and encoding it again must give the same bytes, so parse keeps
// everything encode needs.
TEST(SaveState, ScriptDatOfTheBuilderReadsAndWritesBack) {
    const Bytes file = standardScript();
    const ScriptDat dat = ScriptDat::parse(file, std::nullopt);
    EXPECT_EQ(dat.encode(), file);
    EXPECT_EQ(dat.ident, "Defines=1A2B Id=STD");
    EXPECT_EQ(dat.activeList, (std::vector<std::int64_t>{0x408}));
    // Slot 6's size table entry matches the 3746 bytes in the script process class note that
    // `slotClasses()` reports for vtable 0x3031.
    EXPECT_EQ(dat.sizes[6], 3746);
    EXPECT_EQ(dat.namePtrs.size(), 100u);
    // Twelve slots: six handlers (0 to 5), the process in 6 and five tasks in 7 to 11. The ASSERT
    // stops the test before the slot lookups below could run past them.
    ASSERT_EQ(dat.slots.size(), 12u);

    std::vector<SlotKind> kinds;
    for (const Slot& slot : dat.slots) {
        // Parsed without ClassNames, no slot gets a class name at all, which differs from a name
        // read as empty.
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
    // proc() gives a value only for a process slot, as the slot 8 check further down shows.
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
    // Locals are 32-bit and read unsigned: a stored -1 comes back as 0xFFFFFFFF, 4294967295.
    EXPECT_EQ(p.locals, (std::vector<std::int64_t>{5, 4294967295}));  // locals read unsigned
    EXPECT_EQ(p.objs, (std::vector<std::int64_t>{1}));

    EXPECT_EQ(dat.slot(7)->task(), (Slot::Task{{}, {0x4006, 0x408}, 6}));
    EXPECT_EQ(dat.slot(8)->task().owner, 0);
    EXPECT_FALSE(dat.slot(8)->proc());
    EXPECT_EQ(dat.slot(9)->type(), 0x10E);
    EXPECT_EQ(dat.slot(10)->note().substr(0, 12), "missile task");
    EXPECT_EQ(dat.slot(11)->vtable(), 0x46F5);
    // The file holds no slot 12, so the lookup returns nothing rather than an empty slot.
    EXPECT_FALSE(dat.slot(12));

    // Class names, when given, come through each slot's name pointer.
    ClassNames names;
    // The buffer ends 16 bytes past dataSegment + 0x100 + 0x20 * 11 = dataSegment + 0x260, leaving
    // room for the 13 letters and a zero. Slot 6's name pointer must resolve to that offset for
    // the check below to pass.
    names.exe.resize(ClassNames::dataSegment + 0x100 + 0x20 * 11 + 16);
    const std::string_view className = "ScriptProcess";
    std::copy(className.begin(), className.end(), names.exe.begin() + ClassNames::dataSegment + 0x100 + 0x20 * 11);
    const ScriptDat named = ScriptDat::parse(file, names);
    EXPECT_EQ(named.slot(6)->className, "ScriptProcess");
    // Slot 0's pointer lands on zero-filled bytes of the resized buffer, so it reads as an empty
    // name rather than no name.
    EXPECT_EQ(named.slot(0)->className, "");  // zero bytes there
}

TEST(SaveState, ScriptDatGeometryAndSizeTable) {
    // An archive must hold 210 entries: ten head entries, then an object and a `b` block for each
    // of 100 slots, 10 + 2 * 100. Both 209 and 211 are refused, and so is 210 when the other
    // create argument is 12 instead of 8.
    for (std::size_t count : {209u, 211u})
        EXPECT_EQ(errorOf([&] { ScriptDat::parse(SaveFlex::create("", 8, std::vector<SaveFlexEntry>(count)).encode(), std::nullopt); }),
                  "unexpected SCRIPT.DAT geometry")
            << count;
    EXPECT_EQ(errorOf([&] { ScriptDat::parse(SaveFlex::create("", 12, std::vector<SaveFlexEntry>(210)).encode(), std::nullopt); }),
              "unexpected SCRIPT.DAT geometry");
    // Building a ScriptDat from an already parsed SaveFlex runs the same check.
    EXPECT_EQ(errorOf([&] { ScriptDat(SaveFlex::create("", 8, std::vector<SaveFlexEntry>(209)), std::nullopt); }),
              "unexpected SCRIPT.DAT geometry");

    // The table says 68 bytes for slot 7, its object has 70.
    const Bytes file = withEntry(standardScript(), 10 + 2 * 7, Bytes(70, 0));
    // Slot n's object sits in entry 10 + 2n, so entry 24 is slot 7's object. Parsing checks each
    // object's length against the size table.
    EXPECT_EQ(errorOf([&] { ScriptDat::parse(file, std::nullopt); }), "slot 7: size table 68 != object 70");

    // A short table entry fails with the read of its first missing word.
    EXPECT_EQ(errorOf([&] { ScriptDat::parse(withEntry(standardScript(), 6, Bytes(63, 0)), std::nullopt); }),
              "read of 2 bytes at 62 outside 63-byte buffer");
}

// A slot exists only where its object has bytes. Slot 20 (entries 50 and 51) has only a `b` block,
// so it is dropped and the count stays at the builder's six handlers.
TEST(SaveState, ScriptDatSkipsEmptyObjectsAndRecomputesSizes) {
    ScriptDatBuilder builder = ScriptDatBuilder::handlers();
    builder.slots.push_back({20, {}, Bytes{1, 2, 3}});  // an empty object with a `b` block is no slot
    const ScriptDat dat = ScriptDat::parse(builder.file(), std::nullopt);
    EXPECT_EQ(dat.slots.size(), 6u);
    const SaveFlex written = SaveFlex::parse(dat.encode());
    EXPECT_TRUE(written.entries[50].data.empty());
    EXPECT_TRUE(written.entries[51].data.empty());
    // Entry 3 holds the 16-bit size table, two bytes per slot, so slot 20's size sits at offset 40
    // and is written as 0.
    EXPECT_EQ(u16(written.entries[3].data, 40), 0);

    // Encoding writes the objects' sizes, not the `sizes` field; a later slot of an index wins.
    ScriptDat changed = dat;
    // Filling `sizes` with 9 changes nothing on encoding. Slot 0 still gets its real 72 bytes, and
    // the appended 10-byte slot 3 replaces the earlier one both in the table (offset 6) and in
    // entry 10 + 2 * 3 = 16.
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
    // A process local of -1 reads back as 4294967295, the same unsigned reading the standard save
    // shows.
    EXPECT_EQ(Proc::parse(slot.a, slot.b).locals, (std::vector<std::int64_t>{4294967295}));

    Bytes longer = slot.b;
    longer.insert(longer.end(), {0, 0});
    // Parsing must use up the whole `b` block; bytes left over are an error rather than being
    // dropped.
    EXPECT_EQ(errorOf([&] { Proc::parse(slot.a, longer); }), "process record has 2 undecoded bytes");

    // An objects count running past the end, and list counts of 65535 in a small block, fail with
    // the read of the first word that is not there.
    const auto size = static_cast<std::int64_t>(slot.b.size());
    Bytes manyObjects = slot.b;
    // The objects count is the word 6 bytes before the end, followed by the two object words. A
    // count of 65535 makes the third object read start exactly at `size`.
    put(manyObjects, size - 6, le(0xFFFF, 2));
    EXPECT_EQ(errorOf([&] { Proc::parse(slot.a, manyObjects); }),
              "read of 2 bytes at " + std::to_string(size) + " outside " + std::to_string(size) + "-byte buffer");
    Bytes longLists = slot.a;
    // Offset 24 of the object holds a list count. With 65535 the lists run out of the `b` block,
    // read word by word from 0. The first failing read is at size / 2 * 2, e.g. 40 for both 40-
    // and 41-byte blocks.
    put(longLists, 24, le(0xFFFF, 2));
    const std::string firstMissingWord =
        "read of 2 bytes at " + std::to_string(size / 2 * 2) + " outside " + std::to_string(size) + "-byte buffer";
    EXPECT_EQ(errorOf([&] { Proc::parse(longLists, slot.b); }), firstMissingWord);
    // task() reads the same lists, so it fails with the same text.
    EXPECT_EQ(errorOf([&] { (Slot{6, longLists, slot.b, std::nullopt}).task(); }), firstMissingWord);
    // A 100-byte object fails on a one-byte read at 112, so the process parser needs an object
    // longer than that.
    EXPECT_EQ(errorOf([&] { Proc::parse(Bytes(100, 0), slot.b); }), "read of 1 bytes at 112 outside 100-byte buffer");

    // Short objects read 0 in their views; task() fails with the read text.
    const Slot tiny{9, Bytes{0x77}, {}, std::nullopt};
    // A one-byte object cannot hold the 16-bit vtable word. The view reads 0 and the kind falls to
    // unknown instead of throwing.
    EXPECT_EQ(tiny.vtable(), 0);
    EXPECT_EQ(tiny.kind(), SlotKind::unknown);
    EXPECT_EQ(tiny.note(), "unknown class 0x0");
    EXPECT_EQ(errorOf([&] { tiny.task(); }), "read of 2 bytes at 24 outside 1-byte buffer");
    // The wait task's object cut to 57 bytes keeps its vtable, but the serial, a 32-bit word at
    // 56, no longer fits and reads 0. task() then reads its lists from the empty `b` block.
    const Slot wait = Slot{7, slice(testing::waitTaskSlot(7, 5, 1, 0).a, 0, 57), {}, std::nullopt};
    EXPECT_EQ(wait.serial(), 0);
    EXPECT_EQ(wait.vtable(), 0x6677);
    EXPECT_EQ(errorOf([&] { wait.task(); }), "read of 2 bytes at 0 outside 0-byte buffer");
    // The vtable word is little-endian: bytes 0xAB, 0xCD read as 0xcdab.
    EXPECT_EQ((Slot{7, Bytes{0xAB, 0xCD}, {}, std::nullopt}).note(), "unknown class 0xcdab");

    EXPECT_EQ(slotClasses().size(), 12u);
    // Some class words share one note, as 0x8373 and 0x1A3A do here.
    EXPECT_EQ(slotClasses().at(0x8373).note, slotClasses().at(0x1A3A).note);
    EXPECT_EQ(slotKindNamed(slotKindName(SlotKind::proc)), SlotKind::proc);
    // slotKindNamed only accepts the names slotKindName gives, so "process" is not taken for
    // `proc`.
    EXPECT_FALSE(slotKindNamed("process"));
}

}  // namespace
}  // namespace quarvane

namespace quarvane {
namespace {

using testing::errorOf;
using testing::ScriptDatBuilder;

// The archive of a file with its entries changed by `change`, written the way the game writes them.
Bytes rewritten(const Bytes& file, const std::function<void(SaveFlex&)>& change) {
    // Same round trip as withEntry, but `change` may edit any part of the archive: entries, order
    // or header.
    SaveFlex flex = SaveFlex::parse(file);
    change(flex);
    return flex.encode();
}

// defines() wants "Defines=", hex digits in either case, then " Id=" and the rest of the text as
// the id. So 1A2B is 6699 and a second "Id=" stays in the id. Signs, "0x", other letters, a
// missing part and 17 digits (2^64) all give nothing.
TEST(ScriptDat, DefinesOfTheIdentText) {
    const struct {
        std::string ident;
        std::optional<std::pair<std::int64_t, std::string>> defines;
    } cases[] = {
        {"Defines=1A2B Id=STD", std::pair<std::int64_t, std::string>{6699, "STD"}},
        {"Defines=ff Id=", std::pair<std::int64_t, std::string>{255, ""}},
        {"Defines=1 Id=A Id=B", std::pair<std::int64_t, std::string>{1, "A Id=B"}},
        {"Defines= Id=STD", std::nullopt},
        {"1A2B Id=STD", std::nullopt},
        {"defines=1A2B Id=STD", std::nullopt},
        {"Defines=1A2B", std::nullopt},
        {"Defines=1G Id=STD", std::nullopt},
        {"Defines=-1 Id=STD", std::nullopt},
        {"Defines=0x1A Id=STD", std::nullopt},
        {"Defines=10000000000000000 Id=STD", std::nullopt},  // beyond 64 bits
    };
    for (const auto& c : cases) {
        // A default ScriptDat with only the ident set is enough, since defines() reads only that
        // text.
        ScriptDat dat;
        dat.ident = c.ident;
        EXPECT_EQ(dat.defines(), c.defines) << c.ident;
    }
}

TEST(ScriptDat, KernelFieldsReadZeroPastTheRecord) {
    ScriptDatBuilder builder = ScriptDatBuilder::handlers();
    builder.scanCursor = 3;
    builder.pitDivisor = 0x4DAE;
    builder.tickAccum = 0xFFFF;
    const ScriptDat dat = ScriptDat::parse(builder.file(), std::nullopt);
    const std::map<std::string, std::int64_t, std::less<>> expected{
        {"slot_count", 100}, {"live_tasks", 6},     {"scan_cursor", 3},
        {"pit_divisor", 0x4DAE}, {"tick_accum", 0xFFFF}, {"active_list_count", 1}};
    // The kernel record decodes to six named fields. This builder's six handler slots fit
    // live_tasks 6 and its one active list entry fits active_list_count 1.
    EXPECT_EQ(dat.kernelFields(), expected);

    ScriptDat shortKernel = dat;
    // Cut to 17 bytes: slot_count still reads, but the fields at or past byte 16 read 0. All six
    // keys remain present.
    shortKernel.kernel.resize(17);  // live_tasks would need bytes 16 and 17
    EXPECT_EQ(shortKernel.kernelFields().at("slot_count"), 100);
    EXPECT_EQ(shortKernel.kernelFields().at("live_tasks"), 0);
    EXPECT_EQ(shortKernel.kernelFields().at("active_list_count"), 0);
    EXPECT_EQ(shortKernel.kernelFields().size(), 6u);
}

TEST(ScriptDat, ProcessRecordsEncodeAsRead) {
    testing::ProcessSlot plain;
    testing::ProcessSlot busy;
    busy.timeline = true;
    busy.l1 = {7, 0x408};
    busy.l2 = {0x2007};
    busy.object = 5;
    busy.waitSlot = 9;
    busy.block = 12;
    busy.script = "LONGNAME.SCP";
    busy.pc = 0xFFFFFFFF;
    busy.pc0 = 0x1234;
    busy.locals = {-1, 0, 0x7FFFFFFF};
    busy.objs = {1, 2, 3};
    for (const auto& spec : {plain, busy}) {
        const testing::ScriptSlot slot = testing::processSlot(spec);
        // Both the default spec and one with every field set must encode back to the `b` block
        // they were parsed from.
        EXPECT_EQ(Proc::parse(slot.a, slot.b).encode(), slot.b) << spec.script;
    }

    // A local of -1 is four 0xFF bytes; values keep their low 16 or 32 bits.
    Proc p;
    p.scriptRaw = Bytes(13, 0);
    p.locals = {-1};
    p.block = 0x10002;
    const Bytes b = p.encode();
    // 43 bytes for a 13-byte script name and one local. The local starts at 12 + 13 + 4 + 8 = 37,
    // so bytes 37 to 40 are 0xFF. Block 0x10002 keeps its low 16 bits, 2, at offset 10.
    ASSERT_EQ(b.size(), 12u + 13 + 4 + 8 + 4 + 2);
    EXPECT_EQ(slice(b, 37, 41), Bytes(4, 0xFF));
    EXPECT_EQ(u16(b, 10), 2);
}

TEST(ScriptDat, EncodingKeepsTheFileOrChangesOnlyTheListedParts) {
    // Unchanged input must encode byte for byte, so each case below shows just what encoding
    // rewrites.
    const Bytes file = testing::MiniGame::standardSave().script.file();
    EXPECT_EQ(ScriptDat::parse(file, std::nullopt).encode(), file);

    const struct {
        const char* what;
        std::function<void(SaveFlex&)> spoil;    // a file the game might have written
        std::function<void(SaveFlex&)> expect;   // what encoding makes of it
    } cases[] = {
        {"entries 8 and 9 hold bytes",
         [](SaveFlex& f) {
             f.entries[8].data = {1, 2};
             f.entries[9].data = {3};
         },
         [](SaveFlex&) {}},
        {"bytes after the ident's zero", [](SaveFlex& f) { f.entries[0].data.insert(f.entries[0].data.end(), {'x', 0}); },
         [](SaveFlex&) {}},
        {"an ident without a zero", [](SaveFlex& f) { f.entries[0].data.pop_back(); }, [](SaveFlex&) {}},
        {"an odd active list", [](SaveFlex& f) { f.entries[2].data.push_back(7); }, [](SaveFlex&) {}},
        {"an empty object with a b block", [](SaveFlex& f) { f.entries[51].data = {1, 2, 3}; }, [](SaveFlex&) {}},
        {"data out of entry order",
         [](SaveFlex& f) {
             std::vector<std::int64_t> order;
             for (std::int64_t i = 209; i >= 0; --i)
                 if (!f.entries[static_cast<std::size_t>(i)].data.empty()) order.push_back(i);
             f.order = order;
         },
         [](SaveFlex&) {}},
        {"a comment in the header is kept", [](SaveFlex& f) { put(f.hdr, 0, latin1Bytes("saved")); },
         [](SaveFlex& f) { put(f.hdr, 0, latin1Bytes("saved")); }},
    };
    for (const auto& c : cases) {
        const Bytes spoiled = rewritten(file, c.spoil);
        const Bytes expected = rewritten(file, c.expect);
        // The header case spoils and expects the same edit, so only its encoding is checked and
        // not that it differs.
        if (std::string_view(c.what) != "a comment in the header is kept") {
            EXPECT_NE(spoiled, expected) << c.what;
        }
        EXPECT_EQ(ScriptDat::parse(spoiled, std::nullopt).encode(), expected) << c.what;
    }

    // An empty entry whose table record points elsewhere is written with offset 0.
    Bytes offsetOfEmpty = file;
    // The entry table starts at 128 with 8 bytes per entry, so 128 + 8 * 8 = 192 is empty entry
    // 8's offset. The 500 written there comes back as 0.
    put(offsetOfEmpty, 128 + 8 * 8, le(500, 4));
    EXPECT_EQ(ScriptDat::parse(offsetOfEmpty, std::nullopt).encode(), file);

    // Characters above 255 in the ident keep their low 8 bits.
    ScriptDat dat = ScriptDat::parse(file, std::nullopt);
    // U+20AC keeps its low byte, 0xAC, and the ident gets its zero terminator.
    dat.ident = "Id=\u20AC";
    EXPECT_EQ(SaveFlex::parse(dat.encode()).entries[0].data, (Bytes{'I', 'd', '=', 0xAC, 0}));
}

TEST(ScriptDat, SlotClassesHoldTheTwelveKinds) {
    // Twelve vtable words: six handler classes, four task classes and two process classes.
    const std::map<std::int64_t, SlotKind> expected{
        {0x9AA6, SlotKind::handler}, {0x9A46, SlotKind::handler}, {0x8373, SlotKind::handler},
        {0x8347, SlotKind::handler}, {0x1A3A, SlotKind::handler}, {0x7381, SlotKind::handler},
        {0x6677, SlotKind::task},    {0x2EA0, SlotKind::task},    {0x46F5, SlotKind::task},
        {0x47A9, SlotKind::task},    {0x3031, SlotKind::proc},    {0x307F, SlotKind::proc}};
    std::map<std::int64_t, SlotKind> kinds;
    for (const auto& [word, cls] : slotClasses()) {
        kinds[word] = cls.kind;
        EXPECT_EQ(cls.note.find("FUN_"), std::string::npos) << cls.note;
    }
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(slotClasses().at(0x9AA6).note, "StdIntHandler (72 bytes)");
    EXPECT_EQ(slotClasses().at(0x3031).note, "script process (3746 bytes, type 0x10a)");
    EXPECT_EQ(slotClasses().at(0x8347).note, slotClasses().at(0x8373).note);
    EXPECT_EQ(slotClasses().at(0x1A3A).note, slotClasses().at(0x8373).note);
}

TEST(ClassNames, SignatureOfTheExecutable) {
    const Bytes exe = testing::executableWithClassNames({});
    // fromExe looks for a 13-byte signature at signatureAt. The file may end right after it, but
    // one byte short, a changed signature or an empty file gives nothing.
    EXPECT_TRUE(ClassNames::fromExe(exe));
    // The signature running to the file's end, without its zero byte, still matches.
    EXPECT_TRUE(ClassNames::fromExe(slice(exe, 0, ClassNames::signatureAt + 13)));
    EXPECT_FALSE(ClassNames::fromExe(slice(exe, 0, ClassNames::signatureAt)));
    EXPECT_FALSE(ClassNames::fromExe(slice(exe, 0, ClassNames::signatureAt + 12)));
    EXPECT_FALSE(ClassNames::fromExe(testing::executableWithClassNames({}, "StdIntHandlerX")));
    EXPECT_FALSE(ClassNames::fromExe(testing::executableWithClassNames({}, "BiosTimer")));
    EXPECT_FALSE(ClassNames::fromExe({}));
}

TEST(ClassNames, NamesThroughThePointerOffsets) {
    const std::string fortyFive(45, 'N');
    const auto names = ClassNames::fromExe(testing::executableWithClassNames({{0x100, "StdIntHandler"}, {0x200, fortyFive}}));
    ASSERT_TRUE(names);
    EXPECT_EQ(names->name(0x100), "StdIntHandler");
    // A name is read from dataSegment + offset for at most 40 bytes. So 45 N's give 40, and 30
    // bytes in, 15 N's remain before the zero.
    EXPECT_EQ(names->name(0x200), std::string(40, 'N'));  // at most 40 bytes, with or without a zero
    EXPECT_EQ(names->name(0x200 + 30), std::string(15, 'N'));
    const auto size = static_cast<std::int64_t>(names->exe.size());
    // Offsets at the file's end, far beyond it, or before its start (file offset -100 here) read
    // as empty names instead of failing.
    EXPECT_EQ(names->name(size - ClassNames::dataSegment), "");
    EXPECT_EQ(names->name(0x7FFFFFFF), "");
    EXPECT_EQ(names->name(-ClassNames::dataSegment - 100), "");

    // A save parsed with class names names each slot through its pointer.
    ScriptDatBuilder builder = ScriptDatBuilder::handlers();
    builder.slots.push_back(testing::processSlot({}));
    // Names are placed at the pointer offsets for vtables 0x3031 and 0x9AA6. Slot 1's pointer
    // finds nothing written there, so it reads an empty name.
    const auto withProcess = ClassNames::fromExe(testing::executableWithClassNames(
        {{testing::classNamePointer(0x3031), "ScriptProcess"}, {testing::classNamePointer(0x9AA6), "StdIntHandler"}}));
    const ScriptDat dat = ScriptDat::parse(builder.file(), withProcess);
    EXPECT_EQ(dat.slot(6)->className, "ScriptProcess");
    EXPECT_EQ(dat.slot(0)->className, "StdIntHandler");
    EXPECT_EQ(dat.slot(1)->className, "");
}

TEST(ClassNames, FromTheGameFolder) {
    testing::TempGameFolder folder;
    const GameFolder game(folder.path());
    // fromGame gives nothing when the folder has no executable, or when a directory has taken its
    // name.
    EXPECT_FALSE(ClassNames::fromGame(game));  // no executable
    folder.mkdir("QUARVANE.EXE");
    EXPECT_FALSE(ClassNames::fromGame(game));  // a folder of that name cannot be read
    std::filesystem::remove(folder.path() / "QUARVANE.EXE");
    // The lower-case file name is still found, so the executable's name is matched without regard
    // to case.
    folder.write("quarvane.exe", testing::executableWithClassNames({{0x40, "BiosTimer"}}));
    const auto names = ClassNames::fromGame(game);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->name(0x40), "BiosTimer");
    // An executable without the signature gives no class names.
    folder.write("quarvane.exe", testing::executableWithCosineTable());
    EXPECT_FALSE(ClassNames::fromGame(game));
}

}  // namespace
}  // namespace quarvane
