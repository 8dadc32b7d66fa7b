#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Bytes.h"
#include "formats/GameFolder.h"
#include "save/SaveFlex.h"

namespace quarvane {

// What a kernel object slot holds, by its class word.
enum class SlotKind { handler, task, proc, unknown };

// "handler", "task", "proc", "unknown"; and back (none for any other text).
std::string_view slotKindName(SlotKind kind);
std::optional<SlotKind> slotKindNamed(std::string_view name);

struct SlotClass {
    SlotKind kind = SlotKind::unknown;
    std::string note;
    std::int64_t size = 0;  // bytes of the class's objects
};

// The twelve kernel classes this system knows, by class word (the offset of the class's method
// table in the game's program).
const std::map<std::int64_t, SlotClass>& slotClasses();

// The class names of saved script objects, read from the user's copy of the game's executable. A
// diagnostic aid only: the running program passes none.
struct ClassNames {
    // Where the class-name texts' data segment starts in the executable.
    static constexpr std::int64_t dataSegment = 0xFD800;
    // The text that identifies the executable's build, and where it stands.
    static constexpr std::string_view signature = "StdIntHandler";
    static constexpr std::int64_t signatureAt = 0x107298;

    Bytes exe;  // the whole executable

    // The names of an executable in memory, or none when it does not carry the signature: the
    // text of at most 40 bytes from `signatureAt` up to the first zero byte must be exactly
    // "StdIntHandler".
    static std::optional<ClassNames> fromExe(Bytes exe);
    // "QUARVANE.EXE" of the game folder, checked the same way; none when the file is missing or
    // cannot be read. Never throws.
    static std::optional<ClassNames> fromGame(const GameFolder& game);

    // The name whose far pointer has this offset: at most 40 bytes from the data segment up to the
    // first zero byte, Latin-1; empty when the pointer leads outside the executable.
    std::string name(std::int64_t at) const;
};

// The script-process record in the `b` block of a process slot. Its list counts and its number of
// locals are kept in the object block `a` (bytes 24, 34 and 112).
struct Proc {
    std::vector<std::int64_t> l1;  // kernel wait links
    std::vector<std::int64_t> l2;
    std::int64_t owner = 0;
    std::int64_t objA = 0;  // object number of the current figure or item (0: none)
    std::int64_t objB = 0;
    std::int64_t curObj = 0;
    std::int64_t waitSlot = 0;  // slot of the calling process (0: none)
    std::int64_t block = 0;     // 1-based block number in the script file
    Bytes scriptRaw;            // the script file name, 13 bytes, zero-padded
    std::int64_t label2 = 0;
    std::int64_t fileIdx = 0;
    std::int64_t pc = 0;   // byte offset in the script file where the process resumes
    std::int64_t pc0 = 0;  // a second byte offset, from the task record
    std::vector<std::int64_t> locals;  // read unsigned
    std::vector<std::int64_t> objs;    // object numbers of the process's cameras

    // Throws FormatError: the readers' bounds text for a read past either block (counts are checked
    // against the bytes present before anything is allocated), or "process record has <n>
    // undecoded bytes" when `b` goes on after the record.
    static Proc parse(ByteView a, ByteView b);

    // The `b` block: the words of l1, l2, owner, objA, objB, curObj, waitSlot and block, the bytes of
    // scriptRaw as they are, the words label2 and fileIdx, pc and pc0 and each local in four bytes,
    // the number of objs and the objs; each value's low 16 or 32 bits, little-endian. The counts kept
    // in `a` (list lengths at 24 and 34, locals at 112) are the caller's to keep in step.
    Bytes encode() const;

    // `scriptRaw` up to its first zero byte.
    std::string script() const;
    // The name of the process's block: element `block` of the block names of its script file in
    // the game folder (ScriptPositions.h), none when the file has no such block or cannot be read.
    std::optional<std::string> blockName(const GameFolder& in) const;

    bool operator==(const Proc&) const = default;
};

// One occupied object slot of SCRIPT.DAT: the kernel object (`a`) and its lists and extra words
// (`b`). The views read 0 where `a` is too short for them, and never fail.
struct Slot {
    struct Task {
        std::vector<std::int64_t> l1;
        std::vector<std::int64_t> l2;
        std::int64_t owner = 0;

        bool operator==(const Task&) const = default;
    };

    std::int64_t index = 0;  // 0 to 99
    Bytes a;
    Bytes b;
    std::optional<std::string> className;

    std::int64_t vtable() const;  // u16 at 0: the class word
    std::int64_t group() const;   // u16 at 4: the kernel id
    std::int64_t type() const;    // u16 at 6: the task type code
    std::int64_t serial() const;  // u32 at 56
    SlotKind kind() const;
    // The class's description, or "unknown class 0x" and the class word in lower-case hexadecimal.
    std::string note() const;

    // The lists of a task: counts at a[24] and a[34], the words from the start of `b`, then the
    // owner word. Throws the readers' bounds text when either block is too short.
    Task task() const;
    // The process record of a `proc` slot, none for other kinds; throws as Proc::parse.
    std::optional<Proc> proc() const;

    bool operator==(const Slot&) const = default;
};

// SCRIPT.DAT, the state of the game's script kernel: a save Flex archive of exactly 210 entries of
// table-record size 8. Everything not interpreted is kept as raw bytes and written back unchanged.
struct ScriptDat {
    static constexpr std::int64_t nSlots = 100;
    static constexpr std::int64_t entryCount = 210;

    SaveFlex flex;  // as parsed; its header is reused when encoding, its entries are not
    std::string ident;
    Bytes kernel;
    std::vector<std::int64_t> activeList;
    std::vector<std::int64_t> sizes;  // 100 object sizes as read; encoding recomputes them
    Bytes bitmap;
    Bytes idFlags;
    std::vector<std::int64_t> classCounts;                       // 32
    std::vector<std::pair<std::int64_t, std::int64_t>> namePtrs;  // 100 (offset, segment)
    std::vector<Slot> slots;                                     // occupied slots, in slot order

    ScriptDat() = default;
    // The model of a parsed archive; fails with "unexpected SCRIPT.DAT geometry" when it has fewer
    // than 210 entries, else with the texts of `parse`.
    ScriptDat(SaveFlex flex, const std::optional<ClassNames>& classNames);

    // Throws FormatError: the save Flex texts, "unexpected SCRIPT.DAT geometry" (a record size
    // other than 8 or a count other than 210), the readers' bounds text for a short table entry, or
    // "slot <i>: size table <n> != object <m>".
    static ScriptDat parse(ByteView bytes, const std::optional<ClassNames>& classNames);

    // The file's bytes: the header of `flex`; the ident's Latin-1 bytes (characters above 255 keep
    // their low 8 bits) and a zero; the kernel, active list, bitmap, id flags, class counts and name
    // pointers; the size table from the slots' own objects (not `sizes`); each slot's blocks, a later
    // slot of an index winning; entries 8 and 9 and those of absent slots empty. The data lie in entry
    // order and empty entries have offset 0. Throws std::invalid_argument for a slot index outside
    // 0 to 99 or a `flex` header that is not 128 bytes (a model not built from a parsed file).
    Bytes encode() const;

    // The first slot of that index.
    std::optional<Slot> slot(std::int64_t index) const;

    // The six named 16-bit words of the kernel record, by offset, in the record's order.
    struct KernelField {
        std::int64_t offset;
        std::string_view name;
    };
    static constexpr std::array<KernelField, 6> kernelFieldTable{{{14, "slot_count"},
                                                                  {16, "live_tasks"},
                                                                  {18, "scan_cursor"},
                                                                  {58, "pit_divisor"},
                                                                  {60, "tick_accum"},
                                                                  {66, "active_list_count"}}};
    // The values of the six named words by name; a word outside the kernel record reads 0.
    std::map<std::string, std::int64_t, std::less<>> kernelFields() const;

    // The kernel's define count and id from an `ident` of the form "Defines=<hex> Id=<text>": the
    // hexadecimal number (no sign, no prefix) and the text after the first " Id=". None without the
    // prefix or " Id=", or with an empty or non-hexadecimal number.
    std::optional<std::pair<std::int64_t, std::string>> defines() const;

    bool operator==(const ScriptDat&) const = default;
};

}  // namespace quarvane
