#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "formats/Motion.h"
#include "formats/Vec3.h"
#include "world/EntityRecords.h"

namespace quarvane {

class ScriptProcess;
class WorldAssets;

// A character of the world. A reference object with identity: the world's tables, parked levels and
// script processes (as their referent) hold the same Figure through std::shared_ptr, so it cannot be
// copied. Every field starts at the value given here unless the constructor sets it. Game thread only.
// Always made by std::make_shared, so that code running script blocks (which may remove the figure
// from the tables) can keep it alive through weak_from_this().
class Figure : public std::enable_shared_from_this<Figure> {
public:
    // A motion request that waits until the walk goal ends.
    struct AfterGo {
        std::string name;
        bool loop = true;
        std::shared_ptr<MotionToken> token;
    };
    struct PendingIdle {
        std::string name;
        std::int64_t tick = 0;
    };
    struct Decal {
        std::string mode;
        std::optional<std::int64_t> frame;
        std::optional<std::string> prefix;
    };
    struct StoredHull {
        std::int64_t tick = 0;
        IntVec3 lo{};
        IntVec3 hi{};
    };
    struct Avoid {
        std::string name;
        std::int64_t radius = 0;
    };
    struct LimbHolder {
        std::string holder;
        std::string limb;
    };

    Figure(std::string name, std::string type, std::shared_ptr<WorldAssets> assets, std::int64_t speed,
           std::int64_t elasticity, std::optional<Vec3d> pos, double heading);
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    // Identity.
    std::string name;  // the key in the world's figure table
    std::string type;  // the body definition
    std::shared_ptr<WorldAssets> assets;  // shared by every figure of the type

    // Placement.
    std::optional<Vec3d> pos;  // absent while the figure is not placed
    double heading = 0;        // degrees

    // Motion. `frames` and `motionInfo` share the type's motion data (kept alive by its assets);
    // only stopMotion makes a frame list of its own. Neither is ever changed through these pointers.
    std::optional<std::string> motion;  // upper case
    std::shared_ptr<const std::vector<MotionFrame>> frames;  // null: absent
    std::int64_t idx = 0;
    bool loop = true;
    std::int64_t phase = 0;  // time in the current frame, 1/512 of a tick
    const std::int64_t speed;
    std::shared_ptr<const Motion> motionInfo;  // null: absent

    // Goals.
    std::shared_ptr<const Go> go;
    std::optional<AfterGo> afterGo;
    std::optional<std::vector<std::string>> viewCams;

    // AI. The process holds this figure as its referent, so the link back is weak; an expired
    // pointer means no AI process.
    std::optional<std::string> aiType;
    std::weak_ptr<ScriptProcess> aiProc;

    // Combat and drawing flags.
    std::optional<std::string> enemy;
    bool combat = false;
    bool spar = false;
    bool invulnerable = false;
    bool hidden = false;
    bool exploded = false;
    bool hitDone = false;
    bool hoverMotion = false;
    std::shared_ptr<ConfrontTask> confront;
    bool stopped = false;
    bool unwaited = false;
    std::optional<HeldPose> heldPose;
    std::map<std::string, Decal> decals;
    std::optional<std::int64_t> recoilId;
    std::int64_t motId = 0;
    std::optional<std::int64_t> duration;
    std::int64_t durId = -1;  // differs from every motId until a duration is cached
    std::string comboName;
    std::int64_t comboCount = 0;
    bool finished = false;
    bool frozen = false;
    bool noIdle = false;
    std::optional<std::string> taskName;
    bool rises = false;
    bool manualControl = false;

    // Physics.
    bool gravity = true;
    bool bouncy = false;
    std::int64_t vz = 0;
    bool falling = false;
    bool teeter = false;
    std::int64_t vx = 0;
    std::int64_t vy = 0;
    IntVec3 step{};
    std::int64_t elasticity;

    // Root motion.
    std::array<double, 2> rootDelta{};
    bool rootMoved = false;
    bool rootStart = false;
    std::int64_t appliedRootZ = 0;
    bool arriving = false;

    std::int64_t hold = 0;
    bool idleRequest = false;
    std::optional<PendingIdle> pendingIdle;
    std::int64_t autoTurnCount = 0;
    std::optional<Vec3d> prevPos;
    std::optional<Vec3d> lastGood;
    bool rawSetPos = false;
    std::optional<StoredHull> storedHull;
    bool engineRequest = false;
    std::vector<Avoid> avoid;
    std::int64_t zCap = 0;
    std::optional<std::int64_t> area;
    std::optional<Bytes> inTrig;
    std::optional<std::string> carrier;
    std::optional<LimbHolder> limbHolder;
    std::map<std::string, TextureAnim> anim;
    std::optional<std::int64_t> footOverride;
    bool noCollide = false;

    bool collisions() const { return !noCollide; }
    // The current motion folds its root limb's turn into the heading (bit 0 of its flags).
    bool turning() const { return motionInfo && (motionInfo->flags & 1) != 0; }

    // Starts the type's motion of that name (any case). False, with nothing changed, when the type
    // lacks it or an unfinished DIE is playing.
    bool setMotion(std::string_view name, bool loop, bool freeze, bool engine, bool noIdle);
    // Freezes the figure on its current frame: one copied frame, not looping, finished.
    void stopMotion();
    // Folds the current frame's turn (limb 0's z angle, relative to frame 0) into the heading.
    void bakeTurn();
    // True while an unfinished engine task motion must not be interrupted by `name`.
    bool motionGateRefuses(std::string_view name) const;
    // Drops the motion request waiting for the walk goal, marking its token -1 if it never started.
    void dropDeferred();
};

}  // namespace quarvane
