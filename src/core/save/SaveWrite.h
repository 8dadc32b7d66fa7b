#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Bytes.h"
#include "formats/Framebuffer.h"
#include "formats/GameFolder.h"
#include "formats/Vec3.h"
#include "save/LevelIff.h"
#include "save/ScriptDat.h"

namespace quarvane {

struct SaveWriteInputs;  // SaveWriteFiles.h

// The save writer: turns a running game's state into the files of a save folder and writes them
// as a slot's .IM1 archive. Static operations on values only; it reads template and level files
// and writes nothing but the archive.
struct SaveWrite {
    // The saved state of one item, as the world exports it.
    struct ItemState {
        std::optional<std::string> owner;  // the figure or object holding it
        std::optional<std::string> slot;   // the holder's slot for it
        std::optional<Vec3d> pos;          // where it lies in the level
        std::optional<std::vector<std::vector<double>>> matrix;  // orientation rows, 1.0 the unit

        bool operator==(const ItemState&) const = default;
    };

    // The saved state of one placed figure. The first eight fields have no meaningful default: the
    // export always gives them.
    struct FigureState {
        struct Avoid {
            std::string name;
            std::int64_t radius = 0;
            bool operator==(const Avoid&) const = default;
        };

        std::string type;
        Vec3d pos{};
        double heading = 0;  // degrees
        std::string motion;
        std::int64_t flags = 0;  // the object flag bits (figureGravity ...)
        std::vector<std::int64_t> locals;
        std::string enemy;  // empty for none
        std::int64_t hold = 0;
        std::optional<Bytes> inTrig;
        std::string ai;  // empty for none
        std::optional<std::vector<std::int64_t>> vel;
        std::optional<std::vector<std::string>> viewCams;
        bool motionTask = false;     // the current motion runs as a script task
        std::int64_t motionSlot = 0;  // that task's kernel slot; the writer fills it
        std::optional<bool> teeter;
        std::optional<std::int64_t> zCap;
        std::optional<std::int64_t> foot;
        std::optional<std::vector<Avoid>> avoid;
        std::int64_t aiHandle = 0;
        std::int64_t aiSlot = 0;                // the writer fills it
        std::optional<std::int64_t> hookSlot;  // the writer fills it, for the player only

        bool operator==(const FigureState&) const = default;
    };

    // Bits of FigureState::flags and of a saved missile's flags: the flags byte of the level's
    // object records.
    static constexpr std::int64_t flagGravity = 1;
    static constexpr std::int64_t flagNoCollide = 2;
    static constexpr std::int64_t flagHidden = 4;        // figures only
    static constexpr std::int64_t flagInvulnerable = 8;  // figures only
    static constexpr std::int64_t flagBouncy = 16;
    static constexpr std::int64_t flagReflective = 32;   // missiles only
    static constexpr std::int64_t flagCombat = 64;       // figures only

    // One suspended task of the script machine. Its kind is told by which field is set, the first
    // in this order deciding: `missile` (a missile in flight), `timed` (a timed wait), `ramp` (a
    // variable ramp), else a script process (`script` set; `hook` marks the keyboard hook's).
    struct TaskState {
        struct Ramp {
            std::int64_t cur = 0, step = 0, end = 0, start = 0, period = 0, left = 0;
            bool operator==(const Ramp&) const = default;
        };
        struct MissileTask {
            std::string item;
            std::optional<std::string> owner;
            std::int64_t range = 0;
            std::vector<std::int64_t> spin;
            bool operator==(const MissileTask&) const = default;
        };

        explicit TaskState(std::int64_t handle) : handle(handle) {}

        std::int64_t handle;
        std::optional<std::int64_t> timed;  // ticks left, at least 1
        std::optional<Ramp> ramp;
        bool hook = false;
        std::optional<MissileTask> missile;
        std::string script;  // "<FILE>.SCP"
        std::int64_t block = 0;  // 1-based
        std::int64_t pc = 0;     // byte offset in the tokenised file where the process resumes
        std::int64_t pc0 = 0;    // byte offset of the statement it stopped in
        std::vector<std::int64_t> locals;
        std::string cur;  // its current item or figure
        std::vector<std::string> cameras;
        std::int64_t wait = 0;  // ticks until it runs again, when it waits for time alone
        std::vector<std::int64_t> blockers;  // handles of the tasks it waits for
        std::vector<std::int64_t> calls;     // handles of its uncollected CALLs
        std::optional<std::int64_t> nlocals;  // none: as many as `locals`
        std::int64_t figIndex = 0;
        bool suspended = false;

        bool operator==(const TaskState&) const = default;
    };

    // ---- Level files of a save (SaveWriteLayout.cpp, SaveWriteRecords.cpp, SaveWriteLevel.cpp) ----

    // An item's type and script locals, as the world exports them.
    struct ItemExtra {
        std::string type;
        std::vector<std::int64_t> locals;
        bool operator==(const ItemExtra&) const = default;
    };
    // A missile's velocity and flag bits (flagGravity, ...).
    struct MissileState {
        std::vector<std::int64_t> vel;
        std::int64_t flags = 0;
        bool operator==(const MissileState&) const = default;
    };

    // One chunk of the level file being written. `pad` is the byte that followed the chunk in the
    // file read (empty when there was none), or none for a record made here.
    struct LevelRecord {
        std::string id;
        Bytes data;
        std::optional<Bytes> pad;
        bool operator==(const LevelRecord&) const = default;
    };

    // Which records a level file of the save holds, in which order, and their object numbers.
    struct LevelLayout {
        LevelIff iff;  // the file read, killed figures taken out; its VERS chunks stay
        std::vector<LevelRecord> objects;            // every chunk but VERS, plus added records
        std::map<std::string, std::int64_t> oids;    // upper-case record name to 1-based position
        std::int64_t triggers = 0;                   // the IMAG records: the level's camera triggers
        bool changed = false;                        // the record list differs from the file read
    };

    // The name a record goes by, upper case: for FIGR, PLAY and ITEM records of at least 58 bytes
    // the object's own name (bytes 33 to 57), unless empty; else the type (bytes 0 to 8).
    static std::string recName(std::string_view tag, ByteView data);

    // Every file of the folder whose name ends in ".IFF" in any case, in name order, with its name,
    // read and parsed. Throws the first read or parse error.
    static std::vector<std::pair<std::string, LevelIff>> levelFiles(const std::filesystem::path& levelDir);

    // Lays out the level file "<level>.IFF" of `levelDir` (found ignoring case in the folder's
    // listing; a name that matches nothing fails as a missing file): killed figures dropped, the
    // player and figures the file lacks added from templates, items re-ordered, made or dropped to
    // match the world. Throws the first read, parse or record error.
    static LevelLayout levelLayout(const std::filesystem::path& levelDir, std::string_view level,
                                   const std::set<std::string>& killed, const std::optional<std::string>& player,
                                   const std::map<std::string, FigureState>& figureStates,
                                   const std::vector<std::string>& figureOrder,
                                   const std::optional<Bytes>& playerTemplate,
                                   const std::optional<std::map<std::string, ItemState>>& itemStates,
                                   const std::vector<std::string>& itemOrder,
                                   const std::map<std::string, ItemExtra>& itemExtra, bool dropItems);

    // A FIGR or PLAY record patched with a figure's state. Throws the record layout's FormatError
    // when the bytes, or the bytes after the camera list is rebuilt, do not fit it.
    static Bytes patchFigure(ByteView data, std::string_view tag, const FigureState& state,
                             const std::map<std::string, std::int64_t>& oids);
    // An ITEM record patched with an item's state. Never fails: bytes shorter than an item record,
    // or an owner without an object number, come back unchanged.
    static Bytes patchItem(ByteView data, const ItemState& state, const std::map<std::string, std::int64_t>& oids);
    // The first FIGR chunk of the level files whose type is `kind` (ignoring case), else the first
    // FIGR chunk met; none without any.
    static std::optional<Bytes> figureTemplate(const std::filesystem::path& levelDir, std::string_view kind);
    // The first 191-byte ITEM chunk of the level files.
    static std::optional<Bytes> itemTemplate(const std::filesystem::path& levelDir);
    // The template with a new type and name, the given locals, and flags, holder and hand cleared.
    static Bytes newItemRecord(ByteView itemTemplate, std::string_view name, std::string_view kind,
                               std::span<const std::int64_t> locals);
    // A PLAY record with `triggers` zero trigger bytes in place of the template's.
    static Bytes playerRecord(ByteView playerTemplate, std::int64_t triggers);
    // The record with `triggers` zero trigger bytes in place of its own.
    static Bytes resizeInTrig(ByteView raw, std::string_view tag, std::int64_t triggers);

    // The bytes of a level file of the save: the layout's records patched from the states, with
    // the template's form type and trailer. Throws patchFigure's error.
    static Bytes encodeLevel(const LevelLayout& layout, const std::map<std::string, Vec3d>& positions,
                             const std::map<std::string, FigureState>& figureStates,
                             const std::optional<std::map<std::string, ItemState>>& itemStates,
                             const std::map<std::string, ItemExtra>& itemExtra,
                             const std::map<std::string, MissileState>& missiles);
    // ---- Script tasks: the SCRIPT.DAT of a save (ScriptPositions.cpp, TaskWriter.cpp) ----

    // Where a saved process stands in its block: how deeply nested in braces (at least 1) and
    // whether the block is a timeline ("[").
    struct Nesting {
        std::int64_t depth = 1;
        bool timeline = false;
        bool operator==(const Nesting&) const = default;
    };
    // The nesting of the byte offset `pc` in block number `block` (1-based) of the game's script
    // file "SCRIPT/<script>". Never fails: an unreadable file or a block number outside the file
    // gives (1, false).
    static Nesting blockNesting(const GameFolder& game, std::string_view script, std::int64_t block, std::int64_t pc);

    // The folder GAMEDAT beside the game folder, the game's shipped save template; throws
    // FormatError "GAMEDAT not found next to <displayPath of the game folder>" when there is none.
    static std::filesystem::path gamedatFolder(const GameFolder& game);

    // The objects the task writer copies, by class word, from GAMEDAT's SCRIPT.DAT, and the name
    // pointer (offset, segment) of each class found there.
    struct TaskTemplates {
        std::map<std::int64_t, Slot> slots;
        std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> ptrs;
    };
    // Loads GAMEDAT as a save folder. A slot from 6 on becomes its class's template when the class
    // has none yet and its object is at least as long as the class's objects are; a script process
    // only when it is clean (empty lists, no locals, depth 1, bytes 117 to 126 zero). Throws
    // FormatError: the GAMEDAT text above, the save loader's errors, or the parse error of a
    // process slot that is a candidate.
    static TaskTemplates taskTemplates(const GameFolder& game);

    // Writes the two list headers of an object (at 22 and 32): the length at +2, zeros at +4 and +6,
    // and at +8 1 when the list is not empty. The words at 22 and 32 are left.
    static void setLists(Bytes& a, const std::vector<std::int64_t>& l1, const std::vector<std::int64_t>& l2);

    // The template's SCRIPT.DAT with only its kernel handlers (slots 0 to 5), its class counts and
    // live-task count recounted.
    static Bytes systemScriptDat(const ScriptDat& templateDat);

    struct TaskScript {
        Bytes bytes;                               // the encoded SCRIPT.DAT
        std::map<std::int64_t, std::int64_t> serials;  // slot index -> serial written into it
        std::int64_t nextSerial = 1;               // the first serial not used
        std::map<std::string, std::int64_t> motionSlots;  // figure name -> slot of its motion task
    };
    // The template's handlers and one kernel object per task (from slot 6 on, a waiting process's
    // wait task in the slot after it), then one motion task per figure of `motions` that has an
    // object number, in name order; objects copied from GAMEDAT's templates and linked through the
    // kernel's wait lists. `oids`: object numbers of the current level by upper-case name.
    // Script files are read once per call. Throws FormatError: "more tasks than kernel slots",
    // "the shipped GAMEDAT has no task of class 0x<class>", or what taskTemplates throws.
    static TaskScript taskScriptDat(const ScriptDat& templateDat, const GameFolder& game,
                                    const std::vector<TaskState>& tasks, const std::map<std::string, std::int64_t>& oids,
                                    const std::map<std::string, std::string>& motions);

    // The grey thumbnail of a picture as one CAM frame: every pixel's colour becomes one of the 32
    // shades 128 ... 159 by its luma. Rows are run-length coded; a picture whose coded rows are too
    // long for 16-bit row offsets is written with plain rows instead, so a save never fails on it.
    static Bytes thumbnail(const Framebuffer& frame);

    // Packs the files and the picture's thumbnail and writes them atomically to `to`, creating its
    // folder: on any failure the slot's previous archive stays whole. The temporary archives that
    // saves killed part-way left in that folder (".<name>.IM1.<number>.tmp") are removed first.
    // Throws the file system's error or a packing error.
    static void writeIM1(const std::filesystem::path& to, const std::map<std::string, Bytes>& files,
                         const Framebuffer& frame);

    // ---- The file set of a save (SaveWriteFiles.cpp) ----

    // Every file of the save folder by name: MISC.DAT, SCRIPT.DAT, VARS.DEF, SOUNDS.DEF, LISTS.FLX
    // and each level file of `levelDir` (by its name upper-cased), built on the template save (the
    // base, else GAMEDAT). Reads the templates and level files and writes nothing. Throws the first
    // error of any step, FormatError "GAMEDAT not found next to <game folder>" without GAMEDAT and
    // base among them; no partial map is returned.
    static std::map<std::string, Bytes> buildFiles(const SaveWriteInputs& inputs);
};

}  // namespace quarvane
