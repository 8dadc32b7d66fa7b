// Which camera the world looks through, and the per-tick camera work: hiding figures that the
// current camera must not show and the automatic camera selection (these two join with the
// camera rules; for now they change nothing), and the camera statements (accepted, for now without effect).
#include "world/World.h"

namespace quarvane {

std::optional<std::string> World::currentCamera() const {
    if (camera) return camera;
    if (defaultCamera) return defaultCamera;
    if (!data.cameraOrder.empty()) return data.cameraOrder.front();
    return std::nullopt;
}

void World::updateHidden(Figure& figure, const std::optional<std::string>& cameraName) {
    (void)figure;
    (void)cameraName;
}

void World::updateCamera() {}

void World::setCamera(const std::string&, const std::string&) {}

void World::linkToCameras(ScriptProcess&, const std::vector<ScriptValue>&) {}

}  // namespace quarvane
