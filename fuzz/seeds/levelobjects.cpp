#include "Seeds.h"
#include "support/LevelFileWriter.h"

namespace {
using namespace quarvane::testing;

[[maybe_unused]] const int registered = quarvane::seeds::add("levelobjects", [] {
    CameraRecord camera;
    camera.name = "ROOM1";
    camera.pos = {100, -400, 250};
    camera.extra = {1, 2, 3, 4};
    camera.extra16 = {-1, 5};
    const auto level = LevelFileWriter()
                           .version()
                           .camera(camera)
                           .record("FIGR", figureRecord("GUARD", {10, 20, 0}, "GUARD1"))
                           .record("FIGR", figureRecord("GUARD", {30, 20, 0}, "GUARD2", 60))
                           .record("ITEM", levelRecord("KEY", {5, 5, 5}, 191));
    return std::vector<quarvane::seeds::Seed>{
        {"level.iff", level.file()},
        {"list.iff", level.file("LIST")},
        {"short.iff", LevelFileWriter().record("CAMR", levelRecord("CAM", {0, 0, 0}, 40)).file()},
    };
});

}  // namespace
