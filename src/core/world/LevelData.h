#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/LevelObjects.h"
#include "formats/Scene.h"
#include "formats/Vec3.h"
#include "save/ObjRec.h"
#include "script/ScriptValue.h"

namespace quarvane {

// A physics box of the level (a PHYS object). `lo`, `hi` and `raw` may be changed by the play code.
struct Phys {
    // Flag bits of raw byte 21.
    static constexpr std::int64_t climbableFlag = 0x02;   // a mantle may climb onto the box
    static constexpr std::int64_t reflectingFlag = 0x04;  // thrown items bounce off it

    Phys(std::string name, Vec3d lo, Vec3d hi, std::int64_t state, Bytes raw);

    std::string name;  // upper case
    Vec3d lo{};        // corner-wise minimum of the object's two corners
    Vec3d hi{};
    std::int64_t state = 0;  // the last raw byte, 0 without bytes
    Bytes raw;

    // The VM global through which scripts switch the box: "_" + the lower-cased name + "_space".
    const std::string& spaceGlobal() const { return spaceGlobal_; }
    bool climbable() const;
    bool reflecting() const;
    // The surface name (it names bump sounds): bytes 45 to 53 up to the first zero byte, as far
    // as the record reaches.
    std::string surface() const;

private:
    std::string spaceGlobal_;
};

// A camera trigger volume (an IMAG object).
struct Trigger {
    std::string name;  // upper case
    std::array<std::int64_t, 3> lo{};
    std::array<std::int64_t, 3> hi{};
    bool once = false;  // may be changed by the play code
    std::string camera;  // upper case: the camera it activates
};

// What a level says about one of its figures (a FIGR object).
struct FigureDef {
    std::string type;  // the figure type, upper case
    Vec3d pos{};
    std::optional<std::vector<std::string>> cams;  // the cameras the figure is seen from
    std::int64_t flags = 0;  // record byte 21
    std::optional<std::string> aiName;  // the figure's script
    std::int64_t aiOff = 0;
};

// The identity of one object of the level file.
struct ObjectId {
    std::string tag;
    std::string name;
    bool operator==(const ObjectId&) const = default;
};

// A loaded level: its objects and the tables built from them. A plain value; a new one has every
// table empty. Names used as keys are upper case.
struct LevelData {
    std::vector<LevelObject> objs;  // every object, in file order
    std::vector<Phys> phys;         // PHYS objects, in file order
    std::vector<Trigger> triggers;  // IMAG objects, in file order
    std::map<std::string, Camera> cameras;
    std::vector<std::string> cameraOrder;  // in the order of each name's first CAMR object
    std::map<std::string, Vec3d> points;     // a position for every object name; way points win
    std::map<std::string, Vec3d> waypoints;  // WAYP positions; the first of a name wins
    std::map<std::string, FigureDef> figDefs;  // by instance name; the first of a name wins
    std::vector<std::string> figDefOrder;
    std::map<std::string, std::vector<ScriptValue>> recordLocals;  // the ten locals of a FIGR record
    std::map<std::string, ObjRec> figRecs;  // the object record of each FIGR object
    std::vector<ObjectId> objIds;  // every object, in file order; empty without FIGR records

    // The tables of a level's objects. Never fails and never reads outside an object's bytes: a
    // camera object that makes no camera and a FIGR object that makes no object record are
    // skipped, a record too short for its locals has none.
    static LevelData from(std::vector<LevelObject> objects);
};

// Readers of the variable-size tail of a FIGR object's raw bytes. None of them reads outside the
// bytes, whatever they hold.
// The view cameras: the k names whose count field (at n - 9k - 81) says k, for k up to 30; none
// when that is not decided by exactly one candidate (see LevelData.cpp).
std::optional<std::vector<std::string>> figrViewCams(ByteView raw);
// The figure's script name, stored before the view cameras; none when the cameras are undecided or
// the name is empty or holds a byte other than an ASCII letter, digit or '_'.
std::optional<std::string> figrAIName(ByteView raw);
// The signed 16-bit value 79 bytes before the end; 0 for a record shorter than that.
std::int64_t figrAIOff(ByteView raw);

}  // namespace quarvane
