// Walking goals: steering towards the goal (for now the heading is left alone), the height of a
// figure's current root and stopping a figure where it is; the GO, FACE, MOTION, SNAPTOPOSE and
// LEAP routines, for now accepted without effect.
#include <algorithm>

#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

void World::steerGo(Figure& figure) { (void)figure; }

std::int64_t World::modelRootZ(const Figure& figure) const {
    if (figure.rootStart) return figure.appliedRootZ;
    if (!figure.frames || figure.frames->empty()) return 0;
    const auto last = static_cast<std::int64_t>(figure.frames->size()) - 1;
    return (*figure.frames)[static_cast<std::size_t>(std::clamp<std::int64_t>(figure.idx, 0, last))].pos[2];
}

void World::stopFigure(Figure& figure, bool tasks) {
    if (figure.motion == "DIE" && !figure.finished) return;
    if (!figure.frames || figure.frames->empty()) return;
    if (tasks) figure.confront.reset();
    figure.idleRequest = !figure.noIdle;
    figure.stopMotion();
}

void World::cmdGo(Figure&, const std::vector<ScriptValue>&, ScriptProcess&) {}

void World::cmdFace(Figure&, const ScriptValue&) {}

void World::cmdMotion(Figure&, const std::string&, const std::vector<std::string>&, ScriptProcess&) {}

void World::cmdSnapToPose(Figure&, const std::vector<ScriptValue>&) {}

void World::leap(const ScriptObject&, std::int64_t, std::int64_t, const std::optional<ScriptValue>&) {}

}  // namespace quarvane
