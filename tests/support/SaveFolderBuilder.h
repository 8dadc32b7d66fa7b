#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "save/DefFile.h"
#include "save/Lists.h"
#include "save/Misc.h"

namespace quarvane::testing {

// One SCRIPT.DAT object slot as the game lays it out: the kernel object (`a`) and its lists and
// extra words (`b`).
struct ScriptSlot {
    std::int64_t index = 0;
    Bytes a;
    Bytes b;
};

// A kernel handler of slots 0 to 5: `size` bytes of the class, no `b` block.
ScriptSlot handlerSlot(std::int64_t index, std::uint16_t classWord, std::size_t size);

// A wait task (class 0x6677, 68 bytes, type 0x102): serial at 56, the ticks left at 64 and 66, the
// two list headers at 22 and 32; `b` holds the lists and the owner (the waiting process's slot, 0
// for a timed wait of its own).
ScriptSlot waitTaskSlot(std::int64_t index, std::uint32_t serial, std::uint16_t ticks, std::uint16_t owner,
                        const std::vector<std::uint16_t>& l1 = {}, const std::vector<std::uint16_t>& l2 = {});

// A script process (class 0x3031, 3746 bytes, or with `timeline` 0x307F, 3754 bytes; type 0x10A).
struct ProcessSlot {
    std::int64_t index = 6;
    std::uint32_t serial = 1;
    bool timeline = false;
    bool suspended = false;  // bit 0 of byte 14
    std::uint8_t depth = 1;  // byte 65
    std::vector<std::uint16_t> l1;
    std::vector<std::uint16_t> l2;
    std::uint16_t object = 0;  // objA and curObj
    std::uint16_t waitSlot = 0;
    std::uint16_t block = 1;
    std::string script = "GAME.SCP";  // up to 12 characters, zero-padded to 13 bytes
    std::uint32_t pc = 0;
    std::uint32_t pc0 = 0;
    std::vector<std::int64_t> locals;  // each stored as its low 32 bits; the count goes to byte 112
    std::vector<std::uint16_t> objs;   // camera object numbers
};
ScriptSlot processSlot(const ProcessSlot& process);

// A variable ramp (class 0x2EA0, 85 bytes, type 0x10E): the value at 69, step, end and start at 73,
// 75 and 77, period and ticks left at 79 and 81; `b` is the owner word alone.
struct RampSlot {
    std::int64_t index = 6;
    std::uint32_t serial = 1;
    std::int32_t cur = 0;
    std::int16_t step = 1;
    std::int16_t end = 10;
    std::int16_t start = 0;
    std::uint16_t period = 1;
    std::uint16_t left = 1;
};
ScriptSlot rampSlot(const RampSlot& ramp);

// A missile in flight (class 0x47A9, 86 bytes, type 0x10C): the owner flag at 68, the flight left at
// 72, the spin at 76, 78 and 80, the item flag at 82; `b` holds the empty lists, the owner word 0,
// then the owner figure's and the missile item's object numbers.
ScriptSlot missileSlot(std::int64_t index, std::uint32_t serial, std::uint16_t ownerObject, std::uint16_t itemObject,
                       std::int32_t range, std::array<std::int16_t, 3> spin);

// A figure's motion task (class 0x46F5, 77 bytes, type 0x108): the motion's name lower-cased at 50
// (25 bytes), 1 at 75; `b` is the figure's object number.
ScriptSlot motionTaskSlot(std::int64_t index, std::uint32_t serial, std::uint16_t figureObject, std::string_view motion);

// The offset word of a class's name pointer as the builder writes it: 0x100 + 0x20 times the
// class number (byte 8 of the object, low five bits) that the builder gives the class word.
std::uint16_t classNamePointer(std::uint16_t classWord);

// SCRIPT.DAT: a save Flex archive of 210 entries of record size 8, the slots' objects at 10 + 2i
// and their `b` blocks at 11 + 2i. The size table, the class counts, the id bitmap and the name
// pointers follow from the slots; the data lie in entry order and empty entries have offset 0, as
// the game writes them.
struct ScriptDatBuilder {
    std::string ident = "Defines=1A2B Id=STD";
    Bytes kernel = Bytes(68, 0);  // the named words below are written over it
    std::vector<std::uint16_t> activeList{0x408};
    Bytes idFlags = Bytes(16, 0);
    std::vector<ScriptSlot> slots;

    // The named words of the kernel record (at 14, 16, 18, 58, 60 and 66); the live tasks are the
    // number of slots and the active list count its length unless given.
    std::uint16_t slotCount = 100;
    std::optional<std::uint16_t> liveTasks;
    std::uint16_t scanCursor = 0;
    std::uint16_t pitDivisor = 0;
    std::uint16_t tickAccum = 0;
    std::optional<std::uint16_t> activeListCount;
    // The segment word of every slot's name pointer (offset: classNamePointer of its class word).
    std::uint16_t nameSegment = 0x2A5C;

    // The six kernel handlers of slots 0 to 5.
    static ScriptDatBuilder handlers();

    Bytes file() const;
};

// A save folder: MISC.DAT, VARS.DEF, SOUNDS.DEF and LISTS.FLX through the save encoders, SCRIPT.DAT
// from its builder, and level files by file name.
struct SaveFolderBuilder {
    Misc misc = Misc::create("SAVE", "TITLE.IFF", "HALL");
    DefFile vars{{}, "VARS", {}};
    DefFile sounds{{}, "SOUNDS", {}};
    std::vector<LogList> lists;
    ScriptDatBuilder script = ScriptDatBuilder::handlers();
    std::map<std::string, Bytes> levels;  // "TITLE.IFF" -> the level file

    std::map<std::string, Bytes> files() const;
    // Writes every file into the folder, creating it.
    void writeTo(const std::filesystem::path& folder) const;
};

// The fuzz targets' container of a file map: per file a one-byte name length, the name, a 32-bit
// little-endian size and the bytes. Unpacking takes any bytes: a name or size running past the end
// is cut to it, and a repeated name keeps its first bytes.
Bytes packFileMap(const std::map<std::string, Bytes>& files);
std::map<std::string, Bytes> unpackFileMap(ByteView packed);

}  // namespace quarvane::testing
