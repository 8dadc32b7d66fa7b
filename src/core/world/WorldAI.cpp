// Figure AI and the CONFRONTENEMY turn, once a tick per figure. For now no AI block starts by
// itself and no turn advances.
#include "world/World.h"

namespace quarvane {

void World::startEnabledAI(Figure& figure) { (void)figure; }

void World::updateConfront(Figure& figure) { (void)figure; }

}  // namespace quarvane
