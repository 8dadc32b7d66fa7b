/*
 * Registers six level seeds. Four come from LevelFileWriter: a level with a camera, two figures
 * and an item; the same writer's file called with LIST; a file of player and camera-watching
 * figure records; and a lone CAMR record. The other two are the mini game's title and cellar
 * levels.
 */
#include "Seeds.h"
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"

namespace {
using namespace quarvane::testing;

[[maybe_unused]] const int registered = quarvane::seeds::add("levelobjects", [] {
    // The negative coordinate and the negative extra16 value put signed fields in the camera
    // record.
    CameraRecord camera;
    camera.name = "ROOM1";
    camera.pos = {100, -400, 250};
    camera.extra = {1, 2, 3, 4};
    camera.extra16 = {-1, 5};
    // The writer is kept unfinished, so level.iff and list.iff are both written from the same
    // records.
    const auto level = LevelFileWriter()
                           .version()
                           .camera(camera)
                           .record("FIGR", figureRecord("GUARD", {10, 20, 0}, "GUARD1"))
                           .record("FIGR", figureRecord("GUARD", {30, 20, 0}, "GUARD2", 60))
                           .record("ITEM", levelRecord("KEY", {5, 5, 5}, 191));
    FigrRecord player;
    player.player = true;
    player.instance = "PLAYER";
    // cams names two view cameras and a trigger list that holds zeros.
    FigrRecord cams;
    cams.instance = "SEER";
    cams.viewCams = {"HALL", "YARD"};
    cams.inTrig = {1, 0, 1};
    cams.aiName = "SEER_AI";
    // short.iff has no version() call, and its CAMR record comes from levelRecord rather than
    // camera().
    return std::vector<quarvane::seeds::Seed>{
        {"level.iff", level.file()},
        {"list.iff", level.file("LIST")},
        {"title.iff", MiniGame::titleLevel()},
        {"cellar.iff", MiniGame::cellarLevel()},
        {"player.iff", LevelFileWriter().record("PLAY", figrRecord(player)).record("FIGR", figrRecord(cams)).file()},
        {"short.iff", LevelFileWriter().record("CAMR", levelRecord("CAM", {0, 0, 0}, 40)).file()},
    };
});

}  // namespace
