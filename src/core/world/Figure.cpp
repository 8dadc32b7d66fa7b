#include "world/Figure.h"

#include <algorithm>

#include "formats/Latin1Case.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// Frame min(count - 1, idx) of a non-empty list: after a form change the index may lie past the
// frames, and nothing here reads outside them.
const MotionFrame& frameAt(const std::vector<MotionFrame>& frames, std::int64_t idx) {
    const auto last = static_cast<std::int64_t>(frames.size()) - 1;
    return frames[static_cast<std::size_t>(std::clamp<std::int64_t>(idx, 0, last))];
}

// Limb 0's turn about the vertical axis; a frame without limbs counts as angle 0.
std::int64_t rootTurn(const MotionFrame& frame) { return frame.limbs.empty() ? 0 : frame.limbs[0][2]; }

bool hasFrames(const std::shared_ptr<const std::vector<MotionFrame>>& frames) { return frames && !frames->empty(); }

}  // namespace

Figure::Figure(std::string name_, std::string type_, std::shared_ptr<WorldAssets> assets_, std::int64_t speed_,
               std::int64_t elasticity_, std::optional<Vec3d> pos_, double heading_)
    : name(std::move(name_)),
      type(std::move(type_)),
      assets(std::move(assets_)),
      pos(pos_),
      heading(heading_),
      speed(speed_),
      elasticity(elasticity_) {}

bool Figure::setMotion(std::string_view name_, bool loop_, bool freeze, bool engine, bool noIdle_) {
    const Motion* next = assets ? assets->motion(name_) : nullptr;
    if (next == nullptr) return false;
    if (motion == "DIE" && !finished) return false;  // an unfinished death cannot be replaced

    bakeTurn();
    if (hasFrames(frames) && !rootStart) appliedRootZ = frameAt(*frames, idx).pos[2];

    // What the old motion leaves behind, from its frames before they are replaced.
    if (rises) {
        if (finished && pos && hasFrames(frames)) (*pos)[2] += static_cast<double>(frames->back().pos[2]);
        teeter = true;
    } else if (!gravity && finished && hoverMotion && pos && hasFrames(frames) && frames->back().pos[2] >= 100) {
        (*pos)[2] += static_cast<double>(frames->back().pos[2]);
    }

    frozen = freeze;
    finished = false;
    hitDone = false;
    noIdle = noIdle_;
    taskName.reset();
    pendingIdle.reset();
    stopped = false;
    unwaited = false;
    idleRequest = false;
    hoverMotion = !gravity;
    engineRequest = engine;
    ++motId;

    motion = latin1UpperCased(name_);
    // Shares the type's motion: the pointers keep the assets alive, nothing is copied.
    motionInfo = std::shared_ptr<const Motion>(assets->assets, next);
    frames = std::shared_ptr<const std::vector<MotionFrame>>(assets->assets, &next->frames);
    idx = 0;
    loop = loop_;
    phase = 0;
    rootStart = true;
    rises = (next->flags & 2) != 0;
    return true;
}

void Figure::bakeTurn() {
    if (!hasFrames(frames) || !turning()) return;
    const std::int64_t delta = rootTurn(frameAt(*frames, idx)) - rootTurn(frames->front());
    heading += static_cast<double>(delta) * -45 * 0.03125;
}

void Figure::stopMotion() {
    pendingIdle.reset();
    if (!hasFrames(frames)) return;

    MotionFrame copy = frameAt(*frames, idx);
    if (turning()) {
        bakeTurn();
        // The turn now lives in the heading.
        if (!copy.limbs.empty()) copy.limbs[0][2] = static_cast<std::int32_t>(rootTurn(frames->front()));
    }
    if (rises && pos) {
        (*pos)[2] += static_cast<double>(copy.pos[2]);
        copy.pos[2] = 0;
        rises = false;
        teeter = true;
    }

    frames = std::make_shared<const std::vector<MotionFrame>>(1, std::move(copy));
    idx = 0;
    loop = false;
    phase = 0;
    frozen = true;
    finished = true;
    go.reset();
    stopped = true;
    dropDeferred();
    ++motId;
}

bool Figure::motionGateRefuses(std::string_view name_) const {
    if (!taskName || finished) return false;
    const std::string& task = *taskName;
    for (const std::string_view prefix : {"RECOIL", "DIE", "SUPER_REC"})
        if (task.starts_with(prefix)) return true;
    return task == name_;
}

void Figure::dropDeferred() {
    if (afterGo && afterGo->token && !afterGo->token->id) afterGo->token->id = -1;
    afterGo.reset();
}

}  // namespace quarvane
