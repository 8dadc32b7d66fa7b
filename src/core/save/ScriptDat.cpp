/*
 * Reads and writes SCRIPT.DAT, a 210-entry save Flex archive that holds the script kernel's state.
 * ScriptDat::parse checks the archive's geometry. The constructor splits the fixed entries into
 * the ident, kernel record, active list, size table, bitmap, id flags, class counts and name
 * pointers, then pairs entries 10+2i and 11+2i into a Slot for each non-empty object. Each slot
 * decodes on demand: its kind and note come from the class word looked up in slotClasses, and
 * task() or proc() walk `b` with a cursor, using counts stored in `a`. encode rebuilds every entry
 * from the model and recomputes the size table from the slots.
 */
#include "save/ScriptDat.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace quarvane {

namespace {

// Used by parse for a wrong record size or entry count, and by the constructor for too few
// entries.
const std::string_view geometryError = "unexpected SCRIPT.DAT geometry";

// `count` u16 words from the cursor, which moves past them. The count is checked against the bytes
// present before anything is allocated; a shortfall fails with the bounds text of the first word
// that does not fit, as reading them one by one would.
std::vector<std::int64_t> readWords(ByteView bytes, std::int64_t& cursor, std::int64_t count) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Counts only whole words after the cursor, so an odd trailing byte does not count, and a
    // cursor past the end leaves no room; with 7 bytes and cursor 2, room is 2.
    const std::int64_t room = cursor <= size ? (size - cursor) / 2 : 0;
    // The read at cursor + 2*room is the first word that would not fit; with 7 bytes, cursor 2 and
    // count 3 it is the read at offset 6.
    if (count > room) failAsSequentialReaderWould([&] { u16(bytes, cursor + 2 * room); });
    std::vector<std::int64_t> words;
    words.reserve(static_cast<std::size_t>(count));
    // The cursor moves with each word, so on return it sits just past the last one, ready for the
    // next field.
    for (std::int64_t i = 0; i < count; ++i, cursor += 2) words.push_back(u16(bytes, cursor));
    return words;
}

std::int64_t readWord(ByteView bytes, std::int64_t& cursor) {
    const std::int64_t value = u16(bytes, cursor);
    cursor += 2;
    return value;
}

std::int64_t readLong(ByteView bytes, std::int64_t& cursor) {
    const std::int64_t value = u32(bytes, cursor);
    cursor += 4;
    return value;
}

// The u16 or u32 at the offset, 0 when the bytes are too short for it.
std::int64_t viewAt(ByteView bytes, std::int64_t offset, std::int64_t width) {
    // Checked here rather than left to u16 or u32, so the Slot views and kernelFields return 0 on
    // short records instead of throwing.
    if (offset + width > static_cast<std::int64_t>(bytes.size())) return 0;
    // Any width other than 2 reads four bytes.
    return width == 2 ? u16(bytes, offset) : u32(bytes, offset);
}

// The two kernel lists of a task (counts at a[24] and a[34], words from the start of `b`) and the
// owner word after them; the cursor moves past them.
Slot::Task readTaskLists(ByteView a, ByteView b, std::int64_t& cursor) {
    // Both counts come from the object block, so a too-short `a` fails here before `b` is touched.
    const std::int64_t c1 = u16(a, 24);
    const std::int64_t c2 = u16(a, 34);
    Slot::Task t;
    t.l1 = readWords(b, cursor, c1);
    t.l2 = readWords(b, cursor, c2);
    t.owner = readWord(b, cursor);
    return t;
}

}  // namespace

std::string_view slotKindName(SlotKind kind) {
    switch (kind) {
        case SlotKind::handler: return "handler";
        case SlotKind::task: return "task";
        case SlotKind::proc: return "proc";
        case SlotKind::unknown: break;
    }
    // SlotKind::unknown falls through to here.
    return "unknown";
}

std::optional<SlotKind> slotKindNamed(std::string_view name) {
    // unknown is in the list, so the text "unknown" maps back to SlotKind::unknown; matching is
    // exact and case-sensitive.
    for (SlotKind kind : {SlotKind::handler, SlotKind::task, SlotKind::proc, SlotKind::unknown})
        if (slotKindName(kind) == name) return kind;
    return std::nullopt;
}

const std::map<std::int64_t, SlotClass>& slotClasses() {
    // Built once on the first call and shared by every lookup; keyed by the u16 class word that
    // Slot::vtable reads from byte 0 of `a`.
    static const std::map<std::int64_t, SlotClass> classes{
        {0x9AA6, {SlotKind::handler, "StdIntHandler (72 bytes)", 72}},
        {0x9A46, {SlotKind::handler, "BiosTimer (64 bytes)", 64}},
        {0x8373, {SlotKind::handler, "device handler (56 bytes)", 56}},
        {0x8347, {SlotKind::handler, "device handler (56 bytes)", 56}},
        {0x1A3A, {SlotKind::handler, "device handler (56 bytes)", 56}},
        {0x7381, {SlotKind::handler, "Music handler (56 bytes)", 56}},
        {0x6677, {SlotKind::task, "Wait task (68 bytes, type 0x102); owner = awaited task", 68}},
        {0x2EA0, {SlotKind::task, "task type 0x10e (85 bytes)", 85}},
        {0x46F5, {SlotKind::task, "task type 0x108 (77 bytes)", 77}},
        {0x47A9, {SlotKind::task, "missile task (86 bytes, type 0x10c); B = lists, owner, the owner figure and "
                                  "missile item ids", 86}},
        {0x3031, {SlotKind::proc, "script process (3746 bytes, type 0x10a)", 3746}},
        {0x307F, {SlotKind::proc, "script process subclass (3754 bytes, type 0x10a)", 3754}},
    };
    return classes;
}

std::optional<ClassNames> ClassNames::fromExe(Bytes exe) {
    // The comparison is made after cutting at the first zero byte, so bytes after the terminator
    // within the 40 do not matter; a mismatch gives none, not an error.
    if (cString(exe, signatureAt, signatureAt + 40) != signature) return std::nullopt;
    return ClassNames{std::move(exe)};
}

std::optional<ClassNames> ClassNames::fromGame(const GameFolder& game) {
    try {
        // Any std::exception thrown while reading or checking becomes none.
        return fromExe(game.read("QUARVANE.EXE"));
    } catch (const std::exception&) {
        // Missing or unreadable: the save loads without class names.
        return std::nullopt;
    }
}

std::string ClassNames::name(std::int64_t at) const {
    // `at` is a far-pointer offset, taken relative to the data segment's start in the file.
    return cString(exe, dataSegment + at, dataSegment + at + 40);
}

Proc Proc::parse(ByteView a, ByteView b) {
    Proc p;
    // One cursor runs through `b` in record order, so each read depends on the ones before it.
    std::int64_t cursor = 0;
    Slot::Task lists = readTaskLists(a, b, cursor);
    p.l1 = std::move(lists.l1);
    p.l2 = std::move(lists.l2);
    p.owner = lists.owner;
    p.objA = readWord(b, cursor);
    p.objB = readWord(b, cursor);
    p.curObj = readWord(b, cursor);
    p.waitSlot = readWord(b, cursor);
    p.block = readWord(b, cursor);
    p.scriptRaw = slice(b, cursor, cursor + 13);
    // slice does not move the cursor, so it is advanced past the fixed 13-byte name by hand.
    cursor += 13;
    p.label2 = readWord(b, cursor);
    p.fileIdx = readWord(b, cursor);
    p.pc = readLong(b, cursor);
    p.pc0 = readLong(b, cursor);
    // At most 255 locals: the count is one byte.
    const std::int64_t c3 = u8(a, 112);
    for (std::int64_t i = 0; i < c3; ++i) p.locals.push_back(readLong(b, cursor));
    // Unlike the lists and locals, the camera count is stored in `b` itself, just before the
    // object numbers.
    const std::int64_t m = readWord(b, cursor);
    p.objs = readWords(b, cursor, m);
    // Leftover bytes mean the layout was misread, so they fail instead of being dropped.
    const std::int64_t left = static_cast<std::int64_t>(b.size()) - cursor;
    if (left != 0) throw FormatError("process record has " + std::to_string(left) + " undecoded bytes");
    return p;
}

Bytes Proc::encode() const {
    Bytes out;
    // The list lengths are not written here because they live in `a`, unlike the objs count below.
    for (std::int64_t word : l1) appendLe(out, word, 2);
    for (std::int64_t word : l2) appendLe(out, word, 2);
    for (std::int64_t word : {owner, objA, objB, curObj, waitSlot, block}) appendLe(out, word, 2);
    out.insert(out.end(), scriptRaw.begin(), scriptRaw.end());
    appendLe(out, label2, 2);
    appendLe(out, fileIdx, 2);
    appendLe(out, pc, 4);
    appendLe(out, pc0, 4);
    for (std::int64_t local : locals) appendLe(out, local, 4);
    // The objs count is rewritten from the vector, so adding or removing cameras keeps `b`
    // consistent on its own.
    appendLe(out, static_cast<std::int64_t>(objs.size()), 2);
    for (std::int64_t word : objs) appendLe(out, word, 2);
    return out;
}

std::string Proc::script() const { return cString(scriptRaw, 0, static_cast<std::int64_t>(scriptRaw.size())); }

// These views go through viewAt, so a short `a` yields 0 and never an exception.
std::int64_t Slot::vtable() const { return viewAt(a, 0, 2); }
std::int64_t Slot::group() const { return viewAt(a, 4, 2); }
std::int64_t Slot::type() const { return viewAt(a, 6, 2); }
std::int64_t Slot::serial() const { return viewAt(a, 56, 4); }

SlotKind Slot::kind() const {
    // An unlisted class word, including the 0 read from a too-short `a`, maps to unknown.
    const auto found = slotClasses().find(vtable());
    return found == slotClasses().end() ? SlotKind::unknown : found->second.kind;
}

std::string Slot::note() const {
    const auto found = slotClasses().find(vtable());
    if (found != slotClasses().end()) return found->second.note;
    char digits[8];
    // A u16 class word has at most four hex digits, so eight bytes are enough; to_chars writes
    // lower case with no prefix, so 0x1A2B gives "unknown class 0x1a2b".
    const auto end = std::to_chars(digits, digits + sizeof digits, vtable(), 16).ptr;
    return "unknown class 0x" + std::string(digits, end);
}

Slot::Task Slot::task() const {
    // The task lists start at byte 0 of `b`; where the cursor ends is not used.
    std::int64_t cursor = 0;
    return readTaskLists(a, b, cursor);
}

std::optional<Proc> Slot::proc() const {
    // Other kinds are never parsed as processes, so their `b` is not checked against the process
    // layout.
    if (kind() != SlotKind::proc) return std::nullopt;
    return Proc::parse(a, b);
}

ScriptDat::ScriptDat(SaveFlex parsed, const std::optional<ClassNames>& classNames) : flex(std::move(parsed)) {
    const std::vector<SaveFlexEntry>& entries = flex.entries;
    // Only a lower bound; parse also demands exactly 210 entries and record size 8, and any
    // entries past 210 are ignored here.
    if (static_cast<std::int64_t>(entries.size()) < entryCount) throw FormatError(std::string(geometryError));

    const Bytes& identBytes = entries[0].data;
    // The ident is cut at its first zero byte; encode writes one zero after it.
    ident = cString(identBytes, 0, static_cast<std::int64_t>(identBytes.size()));
    kernel = entries[1].data;
    std::int64_t cursor = 0;
    // The active list takes all whole words of entry 2, so an odd last byte is dropped.
    activeList = readWords(entries[2].data, cursor, static_cast<std::int64_t>(entries[2].data.size()) / 2);
    // readWords advances the cursor, so it is reset before each separate entry.
    cursor = 0;
    sizes = readWords(entries[3].data, cursor, nSlots);
    cursor = 0;
    classCounts = readWords(entries[6].data, cursor, 32);
    cursor = 0;
    // Two words per slot, paired below as (offset, segment); a short entry 7 throws before any
    // pair is made.
    const std::vector<std::int64_t> pointerWords = readWords(entries[7].data, cursor, 2 * nSlots);
    for (std::size_t k = 0; k < pointerWords.size(); k += 2) namePtrs.emplace_back(pointerWords[k], pointerWords[k + 1]);
    bitmap = entries[4].data;
    idFlags = entries[5].data;

    // Entries 8 and 9 are not read; slot i uses entries 10 + 2i and 11 + 2i, so slot 99 uses 208
    // and 209.
    for (std::int64_t i = 0; i < nSlots; ++i) {
        const Bytes& a = entries[static_cast<std::size_t>(10 + 2 * i)].data;
        const Bytes& b = entries[static_cast<std::size_t>(11 + 2 * i)].data;
        const auto objectSize = static_cast<std::int64_t>(a.size());
        const std::int64_t tableSize = sizes[static_cast<std::size_t>(i)];
        // Each object block must match its size-table entry exactly, including 0 for a free slot.
        if (objectSize != tableSize)
            throw FormatError("slot " + std::to_string(i) + ": size table " + std::to_string(tableSize) +
                              " != object " + std::to_string(objectSize));
        // An empty object marks a free slot, which gets no Slot, and that slot's `b` is not kept.
        if (a.empty()) continue;
        std::optional<std::string> className;
        // Only the offset half of the slot's name pointer is used; the segment is ignored.
        if (classNames) className = classNames->name(namePtrs[static_cast<std::size_t>(i)].first);
        slots.push_back({i, a, b, std::move(className)});
    }
}

ScriptDat ScriptDat::parse(ByteView bytes, const std::optional<ClassNames>& classNames) {
    SaveFlex flex = SaveFlex::parse(bytes);
    if (flex.esz != 8 || static_cast<std::int64_t>(flex.entries.size()) != entryCount)
        throw FormatError(std::string(geometryError));
    return ScriptDat(std::move(flex), classNames);
}

Bytes ScriptDat::encode() const {
    // All 210 entries start empty; those not filled below (8, 9 and the free slots) are written
    // empty.
    std::vector<SaveFlexEntry> entries(static_cast<std::size_t>(entryCount));
    entries[0].data = latin1Bytes(ident);
    // This terminator matches the zero that the constructor cut off.
    entries[0].data.push_back(0);
    entries[1].data = kernel;
    for (std::int64_t word : activeList) appendLe(entries[2].data, word, 2);

    // A later slot of the same index wins.
    std::map<std::int64_t, const Slot*> byIndex;
    // The map orders the slots by index and lets a later duplicate replace an earlier one; of two
    // slots with index 5, the second is kept.
    for (const Slot& s : slots) {
        if (s.index < 0 || s.index >= nSlots)
            throw std::invalid_argument("SCRIPT.DAT slot index " + std::to_string(s.index) + " outside 0 to 99");
        byIndex[s.index] = &s;
    }
    for (std::int64_t i = 0; i < nSlots; ++i) {
        const auto found = byIndex.find(i);
        // Sizes come from the kept slot's own `a`, so an edited `a` stays consistent; the stored
        // `sizes` are ignored.
        appendLe(entries[3].data, found == byIndex.end() ? 0 : static_cast<std::int64_t>(found->second->a.size()), 2);
    }
    entries[4].data = bitmap;
    entries[5].data = idFlags;
    for (std::int64_t count : classCounts) appendLe(entries[6].data, count, 2);
    for (const auto& [offset, segment] : namePtrs) {
        appendLe(entries[7].data, offset, 2);
        appendLe(entries[7].data, segment, 2);
    }
    for (const auto& [index, s] : byIndex) {
        entries[static_cast<std::size_t>(10 + 2 * index)].data = s->a;
        entries[static_cast<std::size_t>(11 + 2 * index)].data = s->b;
    }
    // The parsed header is reused and the record size is fixed at 8.
    return SaveFlex{flex.hdr, std::move(entries), 8, std::nullopt}.encode();
}

std::optional<Slot> ScriptDat::slot(std::int64_t index) const {
    // A linear scan that returns a copy; with duplicate indexes this finds the first, while encode
    // keeps the last.
    for (const Slot& s : slots)
        if (s.index == index) return s;
    return std::nullopt;
}

std::map<std::string, std::int64_t, std::less<>> ScriptDat::kernelFields() const {
    std::map<std::string, std::int64_t, std::less<>> fields;
    for (const auto& [offset, name] : kernelFieldTable) fields.emplace(name, viewAt(kernel, offset, 2));
    return fields;
}

std::optional<std::pair<std::int64_t, std::string>> ScriptDat::defines() const {
    constexpr std::string_view prefix = "Defines=";
    constexpr std::string_view separator = " Id=";
    const std::string_view text = ident;
    if (!text.starts_with(prefix)) return std::nullopt;
    // The prefix has no space, so the first " Id=" lies at offset 8 or later and the subtraction
    // below cannot underflow.
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(prefix.size(), at - prefix.size());
    std::uint64_t value = 0;
    // Base 16 accepts either letter case but no sign or "0x": "Defines=1F Id=abc" gives (31,
    // "abc"), while with "0x1F" parsing stops after "0" and the end check fails.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // Values above the int64 maximum are rejected, so the cast below cannot go negative.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return std::pair{static_cast<std::int64_t>(value), std::string(text.substr(at + separator.size()))};
}

}  // namespace quarvane
