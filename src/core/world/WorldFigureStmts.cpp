// The fixed motion-name sets of the figure statements and the play code, and the statements the
// dispatch leaves to the current figure (for now ignored).
#include "world/World.h"

namespace quarvane {

const std::set<std::string> World::engineOneshots{"LAND_HARD",      "LAND_MEDIUM",   "LAND_SOFT", "WHOAH_FORWARD",
                                                  "WHOAH_BACKWARD", "WHOAH_LEFT",    "WHOAH_RIGHT", "MANTLE_3",
                                                  "MANTLE_6",       "MANTLE_9"};

const std::set<std::string> World::manualMoves{"ATK_M1", "ATK_M2", "ATK_M3", "ATK_M4",    "ATK_M6",
                                               "ATK_M7", "ATK_M8", "ATK_M9", "WALK",      "RUN",
                                               "WALK_BACK", "SIDESTEP_LEFT", "SIDESTEP_RIGHT"};

const std::set<std::string> World::turnMotions{"TURN_RIGHT", "TURN_LEFT", "TURN_RIGHT_FAST", "TURN_LEFT_FAST"};

void World::callFigure(const std::string&, const std::vector<ScriptValue>&, ScriptProcess&, Figure&) {}

}  // namespace quarvane
