// Level files: object records, the cameras built from them, the level (cameras and figures), the
// world's level data with the figure record tail readers, and the object records of saved levels.
#include <cstddef>
#include <cstdint>

#include "formats/LevelIndex.h"
#include "formats/LevelObjects.h"
#include "formats/Scene.h"
#include "save/ObjRec.h"
#include "world/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarvane;
    const ByteView bytes(data, size);
    try {
        auto objects = LevelObjects::load(bytes);
        for (const auto& object : objects) {
            if (auto camera = Camera::from(object)) Scene::project({1, 2, 3}, *camera);
            if (object.tag == "FIGR") {
                figrViewCams(object.raw);
                figrAIName(object.raw);
                figrAIOff(object.raw);
            }
            if (ObjRec::tags().count(object.tag)) {
                try {
                    const ObjRec record(object.tag, object.raw);
                    record.pos();
                    record.matrix();
                } catch (const FormatError&) {
                }
            }
        }
        const LevelData level = LevelData::from(std::move(objects));
        for (const auto& [name, record] : level.figRecs) record.matrix();
    } catch (const FormatError&) {
    }
    try {
        const Level level("FUZZ", bytes);
        for (const auto& [name, camera] : level.cameras) Scene::project({1, 2, 3}, camera);
    } catch (const FormatError&) {
    }
    return 0;
}
