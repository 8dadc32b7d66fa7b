// The parts of MiniGame that camera selection and triggers use: the level GALLERY with three
// cameras in two rooms, its trigger volumes, and the script blocks that leave a trace of each
// trigger and camera event.
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"

namespace quarvane::testing {

namespace {

// A camera on the floor's height looking along (x, y) (256 = 1.0), with a half view angle of 60
// degrees and distances accepted up to 6000.
CameraRecord galleryCamera(const char* name, std::array<std::int32_t, 3> pos, std::int32_t x, std::int32_t y) {
    CameraRecord cam;
    cam.name = name;
    cam.pos = pos;
    cam.rotation = {y, -x, 0, x, y, 0, 0, 0, 256};
    cam.extra = {60, 0, 6000, 0};
    cam.extra16 = {0, 0};
    return cam;
}

}  // namespace

Bytes MiniGame::galleryLevel() {
    FigrRecord watcher;
    watcher.type = guardType;
    watcher.instance = galleryWatcher;
    watcher.pos = {0, 3000, 0};
    watcher.flags = 0;
    watcher.locals = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0};
    watcher.viewCams = {"C01B"};
    watcher.aiName = "WATCH";
    FigrRecord guard;
    guard.type = guardType;
    guard.instance = galleryGuard;
    guard.pos = {0, -6000, 0};
    guard.flags = 0;
    guard.locals = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0};
    guard.viewCams = {"C01", "C01B", "D02"};
    return LevelFileWriter()
        .version()
        .camera(galleryCamera("C01", {-4000, 0, 0}, 256, 0))
        .camera(galleryCamera("C01B", {4000, 0, 0}, -256, 0))
        .camera(galleryCamera("D02", {0, 8000, 0}, 0, -256))
        .record("PHYS", physRecord("HALL", {-8192, -8192, 0}, {8192, 8192, 4096}, 0))
        .record("IMAG", imagRecord("TRIG", {-1000, -3000, 0}, {1000, -2000, 2048}, true, "D02"))
        .record("IMAG", imagRecord("LOOK", {-3500, -500, 0}, {-3000, 500, 2048}, false, "C01"))
        .record("FIGR", figrRecord(watcher))
        .record("FIGR", figrRecord(guard))
        .file();
}

std::string MiniGame::galleryText() {
    return "{ TRIG\n\tCURFIG.~8 = CURFIG.~8 + 1\n}\n"
           "{ TRIG_GUARD\n\tCURFIG.~8 = CURFIG.~8 + 1\n}\n"
           "{ C01_LOAD\n\tCURFIG.~1 = CURFIG.~1 + 1\n}\n"
           "{ C01_UNLOAD\n\tCURFIG.~2 = CURFIG.~2 + 1\n}\n"
           "{ C01B_LOAD\n\tCURFIG.~3 = CURFIG.~3 + 1\n}\n"
           "{ C01B_UNLOAD\n\tCURFIG.~4 = CURFIG.~4 + 1\n}\n"
           "{ D02_LOAD\n\tCURFIG.~6 = CURFIG.~6 + 1\n}\n"
           "{ D02_UNLOAD\n\tCURFIG.~7 = CURFIG.~7 + 1\n}\n"
           "{ WATCH_AI\n\tLINKMETOCAMERAS C01B\n\tCURFIG.~1 = CURFIG.~1 + 1\n\tWAIT 100000\n}\n";
}

void MiniGame::addCameraGallery() {
    levels[gallery] = galleryLevel();
    scripts->scripts.emplace_back("GALLERY.SCP", galleryText());
    scripts->levels.push_back({gallery, {"GAME.SCR", "FIGURES.scr", "GALLERY.scr"}});
}

}  // namespace quarvane::testing
