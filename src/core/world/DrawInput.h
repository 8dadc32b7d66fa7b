#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/DrawFigure.h"
#include "formats/Scene.h"

namespace quarvane {

class Compositor;

// What the room view hands the compositor for one camera.
struct DrawInput {
    std::shared_ptr<const Compositor> compositor;
    Camera camera;
    std::vector<DrawFigure> figures;  // posed figures, then held and free items, then fragments
    std::map<std::string, std::int64_t, std::less<>> frames;  // room sprite name -> frame asked for
};

}  // namespace quarvane
