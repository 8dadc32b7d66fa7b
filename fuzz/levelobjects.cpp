// Level files: object records and the cameras built from them.
#include <cstddef>
#include <cstdint>

#include "formats/LevelObjects.h"
#include "formats/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        for (const auto& object : quarvane::LevelObjects::load(quarvane::ByteView(data, size))) {
            if (auto camera = quarvane::Camera::from(object)) quarvane::Scene::project({1, 2, 3}, *camera);
        }
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
