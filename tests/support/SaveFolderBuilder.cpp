/*
 * Builds the bytes of synthetic save folders for tests. Each slot helper starts from object(),
 * which lays down the head every class shares, then writes its own fields into `a` and its lists
 * and extra words into `b`. ScriptDatBuilder::file() gathers the slots into SCRIPT.DAT. It derives
 * the size table, class counts, id bitmap and name pointers from each slot's own head bytes, so
 * the bytes written here and the tables read back there must agree. SaveFolderBuilder::files()
 * adds the other save files, and packFileMap and unpackFileMap turn a file map into one byte
 * string and back.
 */
#include "support/SaveFolderBuilder.h"

#include <algorithm>

#include "save/SaveFiles.h"
#include "save/SaveFlex.h"
#include "support/LevelFileWriter.h"

namespace quarvane::testing {

namespace {

// Keeps the low 16 bits and writes them through the signed writer, so values 0x8000 to 0xFFFF land
// as the same bit pattern.
void putU16(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    putS16(bytes, offset, static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

void putU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    putS32(bytes, offset, static_cast<std::int32_t>(value));
}

// Writes at offset bytes.size(), the current end, which is how every append in this file adds
// words.
void appendU16(Bytes& bytes, std::uint32_t value) { putU16(bytes, bytes.size(), value); }

void appendU32(Bytes& bytes, std::uint32_t value) { putU32(bytes, bytes.size(), value); }

// The class number counted in the class counts (byte 8, low five bits) of each class used here.
std::uint8_t classNumber(std::uint16_t classWord) {
    // A class word's number is its position here plus one, so 0x9AA6 gives 1 and 0x307F gives 12;
    // any other word gives 31, the largest value the five bits read back by file() can hold.
    constexpr std::array<std::uint16_t, 12> classes{0x9AA6, 0x9A46, 0x8373, 0x8347, 0x1A3A, 0x7381,
                                                    0x6677, 0x2EA0, 0x46F5, 0x47A9, 0x3031, 0x307F};
    for (std::size_t i = 0; i < classes.size(); ++i)
        if (classes[i] == classWord) return static_cast<std::uint8_t>(i + 1);
    return 31;
}

// The object head every class shares: class word, own slot, kernel id (slot + 1), type code and class
// number, the two list headers and the serial.
Bytes object(std::int64_t index, std::uint16_t classWord, std::size_t size, std::uint16_t type, std::uint32_t serial,
             const std::vector<std::uint16_t>& l1 = {}, const std::vector<std::uint16_t>& l2 = {}) {
    // Zero-filled, so every field a slot helper leaves alone reads as 0.
    Bytes a(size, 0);
    putU16(a, 0, classWord);
    putU16(a, 2, static_cast<std::uint32_t>(index));
    // Slot 6, for example, gets id 7, which file() marks as bit 7 of bitmap byte 0.
    putU16(a, 4, static_cast<std::uint32_t>(index + 1));
    putU16(a, 6, type);
    a[8] = classNumber(classWord);
    // The list headers reach byte 42 and the serial takes bytes 56 to 59, so only objects of at
    // least 60 bytes carry them; the 56-byte handlers get just the first nine bytes.
    if (size >= 60) {
        for (const auto& [base, list] : {std::pair{22u, &l1}, std::pair{32u, &l2}}) {
            // Each header holds the list's length at base + 2 and, at base + 8, 1 when the list
            // has words or 0 when it is empty; the words themselves go into `b`.
            putU16(a, base + 2, static_cast<std::uint32_t>(list->size()));
            putU16(a, base + 8, list->empty() ? 0 : 1);
        }
        putU32(a, 56, serial);
    }
    return a;
}

// A task's `b` block: list 1, list 2, the owner word.
Bytes taskLists(const std::vector<std::uint16_t>& l1, const std::vector<std::uint16_t>& l2, std::uint16_t owner) {
    // The lists are written back to back with no lengths of their own; the counts live in the
    // headers in `a`.
    Bytes b;
    for (std::uint16_t w : l1) appendU16(b, w);
    for (std::uint16_t w : l2) appendU16(b, w);
    appendU16(b, owner);
    return b;
}

}  // namespace

// This is the same formula file() applies to the class it reads back from byte 8, so tests can
// predict entry 7: 0x9AA6 gives 0x120, and an unknown word gives 0x4E0.
std::uint16_t classNamePointer(std::uint16_t classWord) {
    return static_cast<std::uint16_t>(0x100 + 0x20 * classNumber(classWord));
}

// Type and serial are 0; below 60 bytes the list headers and serial are left out entirely.
ScriptSlot handlerSlot(std::int64_t index, std::uint16_t classWord, std::size_t size) {
    return {index, object(index, classWord, size, 0, 0), {}};
}

ScriptSlot waitTaskSlot(std::int64_t index, std::uint32_t serial, std::uint16_t ticks, std::uint16_t owner,
                        const std::vector<std::uint16_t>& l1, const std::vector<std::uint16_t>& l2) {
    Bytes a = object(index, 0x6677, 68, 0x102, serial, l1, l2);
    // The flag at 62 is 1 only when an owning process is given.
    putU16(a, 62, owner != 0 ? 1 : 0);
    putU16(a, 64, ticks);
    // Both tick words start out equal.
    putU16(a, 66, ticks);
    return {index, std::move(a), taskLists(l1, l2, owner)};
}

ScriptSlot processSlot(const ProcessSlot& p) {
    // The timeline variant differs only in class word and eight extra bytes; every field written
    // below sits at the same offset in both.
    Bytes a = p.timeline ? object(p.index, 0x307F, 3754, 0x10A, p.serial, p.l1, p.l2)
                         : object(p.index, 0x3031, 3746, 0x10A, p.serial, p.l1, p.l2);
    a[14] = p.suspended ? 1 : 0;
    a[64] = 0xFF;
    a[65] = p.depth;
    // The locals flag is a 32-bit 0 or 1, and the byte at 112 holds the number of locals.
    putU32(a, 108, p.locals.empty() ? 0 : 1);
    a[112] = static_cast<std::uint8_t>(p.locals.size());
    putU16(a, 113, p.waitSlot);

    Bytes b = taskLists(p.l1, p.l2, 0);
    // After the lists and a zero owner come the object, a 0, the object again, the wait slot and
    // the block.
    for (std::uint16_t w : {p.object, std::uint16_t{0}, p.object, p.waitSlot, p.block}) appendU16(b, w);
    // Then follow the script name in 13 bytes, the words 0 and 1000, pc and pc0 as 32-bit values,
    // each local's low 32 bits, and the camera list after its count.
    putText(b, b.size(), p.script, 13);
    appendU16(b, 0);
    appendU16(b, 1000);
    appendU32(b, p.pc);
    appendU32(b, p.pc0);
    for (std::int64_t local : p.locals) appendU32(b, static_cast<std::uint32_t>(local));
    appendU16(b, static_cast<std::uint32_t>(p.objs.size()));
    for (std::uint16_t camera : p.objs) appendU16(b, camera);
    return {p.index, std::move(a), std::move(b)};
}

ScriptSlot rampSlot(const RampSlot& r) {
    Bytes a = object(r.index, 0x2EA0, 85, 0x10E, r.serial);
    putS32(a, 69, r.cur);
    putS16(a, 73, r.step);
    putS16(a, 75, r.end);
    putS16(a, 77, r.start);
    putU16(a, 79, r.period);
    putU16(a, 81, r.left);
    // A ramp has no lists, so `b` is just the zero owner word.
    return {r.index, std::move(a), taskLists({}, {}, 0)};
}

ScriptSlot missileSlot(std::int64_t index, std::uint32_t serial, std::uint16_t ownerObject, std::uint16_t itemObject,
                       std::int32_t range, std::array<std::int16_t, 3> spin) {
    Bytes a = object(index, 0x47A9, 86, 0x10C, serial);
    // Both flags are 32-bit values, 1 when the object number is nonzero; the numbers themselves go
    // into `b`.
    putU32(a, 68, ownerObject != 0 ? 1 : 0);
    putS32(a, 72, range);
    for (std::size_t i = 0; i < 3; ++i) putS16(a, 76 + 2 * i, spin[i]);
    putU32(a, 82, itemObject != 0 ? 1 : 0);
    Bytes b = taskLists({}, {}, 0);
    appendU16(b, ownerObject);
    appendU16(b, itemObject);
    return {index, std::move(a), std::move(b)};
}

ScriptSlot motionTaskSlot(std::int64_t index, std::uint32_t serial, std::uint16_t figureObject,
                          std::string_view motion) {
    Bytes a = object(index, 0x46F5, 77, 0x108, serial);
    // The name is cut to 24 characters and lower-cased for A to Z only, which leaves room for a
    // zero byte in the 25-byte field.
    std::string lower(motion.substr(0, 24));
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    putText(a, 50, lower, 25);
    a[75] = 1;
    // There is no list block here: `b` holds only the figure's object number.
    Bytes b;
    appendU16(b, figureObject);
    return {index, std::move(a), std::move(b)};
}

ScriptDatBuilder ScriptDatBuilder::handlers() {
    ScriptDatBuilder builder;
    // Slots 0 and 1 are 72 and 64 bytes, so they get list headers and a zero serial; the other
    // four are 56 bytes.
    builder.slots = {handlerSlot(0, 0x9AA6, 72), handlerSlot(1, 0x9A46, 64), handlerSlot(2, 0x8373, 56),
                     handlerSlot(3, 0x8347, 56), handlerSlot(4, 0x1A3A, 56), handlerSlot(5, 0x7381, 56)};
    return builder;
}

Bytes ScriptDatBuilder::file() const {
    // Entry 0 is the ident, 1 the kernel, 2 the active list, 3 the size table, 4 the id bitmap, 5
    // the id flags, 6 the class counts and 7 the name pointers. Two entries per slot follow from
    // 10, so slot 99's `b` lands at 209, the last of the 210.
    std::vector<SaveFlexEntry> entries(210);
    entries[0].data = latin1Bytes(ident);
    // The ident is stored with a terminating zero byte.
    entries[0].data.push_back(0);
    entries[1].data = kernel;
    // The kernel template is copied first and the named words are then written over it, so a test
    // can preset its other bytes.
    putU16(entries[1].data, 14, slotCount);
    putU16(entries[1].data, 16, liveTasks.value_or(static_cast<std::uint16_t>(slots.size())));
    putU16(entries[1].data, 18, scanCursor);
    putU16(entries[1].data, 58, pitDivisor);
    putU16(entries[1].data, 60, tickAccum);
    putU16(entries[1].data, 66, activeListCount.value_or(static_cast<std::uint16_t>(activeList.size())));
    for (std::uint16_t w : activeList) appendU16(entries[2].data, w);

    // The per-slot tables have 100 rows, so every slot index must be below 100; rows without a
    // slot stay 0.
    std::vector<std::uint32_t> sizes(100, 0);
    std::vector<std::uint32_t> classCounts(32, 0);
    // 16 bytes cover ids 0 to 127; an id beyond that is left out of the bitmap.
    Bytes bitmap(16, 0);
    bitmap[0] = 1;  // id 0 is always taken
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pointers(100, {0, 0});
    for (const ScriptSlot& slot : slots) {
        const auto i = static_cast<std::size_t>(slot.index);
        sizes[i] = static_cast<std::uint32_t>(slot.a.size());
        // A slot of 8 bytes or fewer has no class byte, so it adds only its size and its two
        // entries.
        if (slot.a.size() > 8) {
            const std::uint32_t cls = slot.a[8] & 0x1Fu;
            ++classCounts[cls];
            // The id is read back little-endian from bytes 4 and 5, where object() stored slot +
            // 1.
            const std::uint32_t id = slot.a[4] | (slot.a[5] << 8);
            if (id / 8 < bitmap.size()) bitmap[id / 8] |= static_cast<std::uint8_t>(1u << (id % 8));
            // This is the offset classNamePointer gives, paired with the one segment word shared
            // by all slots.
            pointers[i] = {0x100 + 0x20 * cls, nameSegment};
        }
        entries[10 + 2 * i].data = slot.a;
        entries[11 + 2 * i].data = slot.b;
    }
    // The size table has 100 words in slot order, 0 where no slot was given.
    for (std::uint32_t size : sizes) appendU16(entries[3].data, size);
    entries[4].data = bitmap;
    entries[5].data = idFlags;
    for (std::uint32_t count : classCounts) appendU16(entries[6].data, count);
    for (const auto& [offset, segment] : pointers) {
        appendU16(entries[7].data, offset);
        appendU16(entries[7].data, segment);
    }
    return SaveFlex::create("", 8, std::move(entries)).encode();
}

std::map<std::string, Bytes> SaveFolderBuilder::files() const {
    // Starts from the level files; the fixed save names are assigned afterwards, so a level stored
    // under one of those names is replaced.
    std::map<std::string, Bytes> all = levels;
    all["MISC.DAT"] = misc.encode();
    all["SCRIPT.DAT"] = script.file();
    all["LISTS.FLX"] = Lists::fromLists(lists, std::nullopt).encode();
    all["VARS.DEF"] = vars.encode();
    all["SOUNDS.DEF"] = sounds.encode();
    return all;
}

void SaveFolderBuilder::writeTo(const std::filesystem::path& folder) const {
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files()) writeWholeFile(folder / name, bytes);
}

Bytes packFileMap(const std::map<std::string, Bytes>& files) {
    Bytes packed;
    for (const auto& [name, bytes] : files) {
        // Files go out in map order, sorted by name.
        packed.push_back(static_cast<std::uint8_t>(name.size()));
        packed.insert(packed.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(name.size(), 255)));
        appendU32(packed, static_cast<std::uint32_t>(bytes.size()));
        packed.insert(packed.end(), bytes.begin(), bytes.end());
    }
    return packed;
}

std::map<std::string, Bytes> unpackFileMap(ByteView packed) {
    std::map<std::string, Bytes> files;
    const auto n = static_cast<std::int64_t>(packed.size());
    std::int64_t at = 0;
    // Each pass consumes at least the length byte because at < n, so the loop ends even on cut-off
    // input. For example, 3 'A' 'B' 'C' 2 0 0 0 'x' 'y' unpacks to "ABC" holding "xy".
    while (at < n) {
        const std::int64_t nameSize = packed[static_cast<std::size_t>(at)];
        const ByteView name = clampedRange(packed, at + 1, at + 1 + nameSize);
        at = std::min(n, at + 1 + nameSize);
        // The size is read only when four bytes remain; otherwise it is 0 and the file is empty.
        const std::int64_t size = at + 4 <= n ? u32(packed, at) : 0;
        at = std::min(n, at + 4);
        const ByteView bytes = clampedRange(packed, at, at + size);
        at = std::min(n, at + size);
        files.emplace(std::string(name.begin(), name.end()), Bytes(bytes.begin(), bytes.end()));
    }
    return files;
}

}  // namespace quarvane::testing
