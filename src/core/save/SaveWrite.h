#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/Framebuffer.h"
#include "formats/Vec3.h"

namespace quarvane {

// The save writer: turns a running game's state into the files of a save folder and writes them
// as a slot's .IM1 archive. Static operations on values only; it touches the disk only to write
// the archive.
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

    // One suspended task of the script machine. Its kind is told by which field is set: `timed` (a
    // timed wait), `ramp` (a variable ramp), `missile` (a missile in flight), else a script
    // process (`script` set; `hook` marks the keyboard hook's).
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

    // The grey thumbnail of a picture as one CAM frame: every pixel's colour becomes one of the 32
    // shades 128 ... 159 by its luma. Rows are run-length coded; a picture whose coded rows are too
    // long for 16-bit row offsets is written with plain rows instead, so a save never fails on it.
    static Bytes thumbnail(const Framebuffer& frame);

    // Packs the files and the picture's thumbnail and writes them atomically to `to`, creating its
    // folder: on any failure the slot's previous archive stays whole. Throws the file system's error
    // or a packing error.
    static void writeIM1(const std::filesystem::path& to, const std::map<std::string, Bytes>& files,
                         const Framebuffer& frame);
};

}  // namespace quarvane
