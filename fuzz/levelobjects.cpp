// Level files: object records, the cameras built from them, and the level (cameras and figures).
#include <cstddef>
#include <cstdint>

#include "formats/LevelIndex.h"
#include "formats/LevelObjects.h"
#include "formats/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quarvane::ByteView bytes(data, size);
    try {
        for (const auto& object : quarvane::LevelObjects::load(bytes)) {
            if (auto camera = quarvane::Camera::from(object)) quarvane::Scene::project({1, 2, 3}, *camera);
        }
    } catch (const quarvane::FormatError&) {
    }
    try {
        const quarvane::Level level("FUZZ", bytes);
        for (const auto& [name, camera] : level.cameras) quarvane::Scene::project({1, 2, 3}, camera);
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
