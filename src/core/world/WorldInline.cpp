// The statements the statement list carries out itself, with their argument decoding: camera
// locking, killing and creating figures and items, the current item's name and place, physics
// switches, velocities, viewing cameras, stopping sounds and music requests. For now they are
// accepted and do nothing.
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

void World::cmdAddLogEntry(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdCamera(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdKill(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdCreateFigure(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdCreateItem(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdIndividualizeItem(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdPlaceItem(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdKillCurItem(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdCameraAutoActivate(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdCameraFollow(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdGravity(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdCollisions(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdBounciness(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdStopVelocity(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdSetVelocity(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdLeap(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdDefineViewingCams(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdAddViewingCams(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdStopSound(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdStopAllSounds(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdStopAmbient(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdMusic(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdApply(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

void World::cmdAIWords(ScriptProcess&, const std::vector<ScriptValue>&, const std::shared_ptr<Figure>&) {}

}  // namespace quarvane
