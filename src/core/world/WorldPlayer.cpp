// Player control: the held keys and queued key actions become the player's motions once a tick.
// For now the player is moved by scripts only.
#include "world/World.h"

namespace quarvane {

void World::applyPlayerInput() {}

}  // namespace quarvane
