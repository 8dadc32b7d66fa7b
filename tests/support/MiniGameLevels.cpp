// The parts of MiniGame that the level change and the floor statements use: ATRIUM, the level
// left, with its lift volume, riders and teleport boxes, and BASTION, the level reached, with its
// arrival point on a plinth, its trigger porch and the floors under the hovering way points.
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"

namespace quarvane::testing {

namespace {

// Builds a guard with only the gravity flag and 50 in local slots 0 and 5; unlike plazaFigure, it
// sets no viewing cameras.
FigrRecord levelGuard(const char* name, std::array<std::int32_t, 3> pos) {
    FigrRecord guard;
    guard.type = MiniGame::guardType;
    guard.instance = name;
    guard.pos = pos;
    guard.flags = 1;  // gravity
    guard.locals = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0};
    return guard;
}

}  // namespace

// The porter at x -3072 stands inside the lift box, which runs from -5120 to -1024, while the
// lodger at -512 stands 512 past its edge. The KEY at (-2048, 512) also lies inside that box. EXIT
// and EXIT2 share one box, so a figure inside one is inside the other.
Bytes MiniGame::atriumLevel() {
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("ROOM", {-8192, -8192, 0}, {8192, 8192, 4096}, 0))
        .record("PHYS", physRecord("A", {0, 0, 0}, {1000, 1000, 1024}, 0))
        .record("PHYS", physRecord("B", {5000, 0, 100}, {5500, 1000, 612}, 0))
        .record("IMAG", imagRecord(lift, {-5120, -1024, 0}, {-1024, 1024, 2048}, false, ""))
        .record("IMAG", imagRecord("EXIT", {4000, -4000, 0}, {5000, -3000, 2048}, false, ""))
        .record("IMAG", imagRecord("EXIT2", {4000, -4000, 0}, {5000, -3000, 2048}, false, ""))
        .record("WAYP", waypRecord("GUNSPOT", {-6000, 6000, 1024}))
        .record("WAYP", waypRecord("TARGET", {6000, 6000, 1024}))
        .record("FIGR", figrRecord(levelGuard(porter, {-3072, 0, 0})))
        .record("FIGR", figrRecord(levelGuard(lodger, {-512, 0, 0})))
        .record("FIGR", figrRecord(levelGuard(warden, {6000, -6000, 0})))
        .record("ITEM", itemRecord("KEY", {-2048, 512, 0}, parcel))
        .file();
}

// The arrival point (0, -2048) lies over PLINTH, which runs from -400 to 400 by -2448 to -1648,
// and inside PORCH, but not inside WELCOME. HOVER at z 1500 lies within LOFT's 1000 to 3000, and
// PERCH sits above CRAG's 1200 top. INPILLAR lies inside both PILLAR and QWELL, and SINK at z 50
// inside QPIT. VOID at 20000 lies outside HALL's ±8192.
Bytes MiniGame::bastionLevel() {
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("HALL", {-8192, -8192, 0}, {8192, 8192, 8192}, 0))
        .record("PHYS", physRecord("PLINTH", {-400, -2448, 0}, {400, -1648, 8192}, 1))
        .record("PHYS", physRecord("WALL", {1500, -5000, 0}, {2500, 1000, 8192}, 1))
        .record("PHYS", physRecord("LOFT", {2000, 5000, 1000}, {3000, 6000, 3000}, 0))
        .record("PHYS", physRecord("ROOF", {-3000, 5000, 3000}, {-2000, 6000, 6000}, 0))
        .record("PHYS", physRecord("CRAG", {-3000, -7000, 0}, {-2000, -6000, 1200}, 1))
        .record("PHYS", physRecord("QWELL", {2000, -7000, -1000}, {3000, -6000, 2000}, 0))
        .record("PHYS", physRecord("PILLAR", {2000, -7000, 0}, {3000, -6000, 1000}, 1))
        .record("PHYS", physRecord("QPIT", {4500, -7000, -200}, {5500, -6000, 300}, 0))
        .record("IMAG", imagRecord("PORCH", {-1000, -3048, 0}, {3000, -1048, 10000}, true, ""))
        .record("IMAG", imagRecord("WELCOME", {-3428, -2548, 0}, {-2428, -1548, 2048}, true, ""))
        .record("WAYP", waypRecord(arrive, {0, -2048, 0}))
        .record("WAYP", waypRecord("HOVER", {2500, 5500, 1500}))
        .record("WAYP", waypRecord("PERCH", {-2500, -6500, 1500}))
        .record("WAYP", waypRecord("INPILLAR", {2500, -6500, 500}))
        .record("WAYP", waypRecord("SINK", {5000, -6500, 50}))
        .record("WAYP", waypRecord("VOID", {20000, 20000, 0}))
        .file();
}

std::string MiniGame::atriumText() {
    // The block names match the IMAG names EXIT and EXIT2: the first loads BASTION, and the second
    // adds one to the current figure's ~7.
    return "{ EXIT\n\tLOADLEVEL BASTION\n}\n"
           "{ EXIT2\n\tCURFIG.~7 = CURFIG.~7 + 1\n}\n";
}

std::string MiniGame::bastionText() {
    // PORCH_LODGER and WELCOME both add one to CURFIG.~8, so a figure that runs both ends with 2
    // there.
    return "{ BASTION_LOAD\n\t_SCORE = _SCORE + 10\n}\n"
           "{ PORCH_LODGER\n\tCURFIG.~8 = CURFIG.~8 + 1\n}\n"
           "{ WELCOME\n\tCURFIG.~8 = CURFIG.~8 + 1\n}\n";
}

// ATRIUM's list includes MISSILES.scr and BASTION's does not; both lists start with GAME, FIGURES
// and ITEMS.
void MiniGame::addLevelChange() {
    levels[atrium] = atriumLevel();
    levels[bastion] = bastionLevel();
    scripts->scripts.emplace_back("ATRIUM.SCP", atriumText());
    scripts->scripts.emplace_back("BASTION.SCP", bastionText());
    scripts->levels.push_back({atrium, {"GAME.SCR", "FIGURES.scr", "ITEMS.scr", "MISSILES.scr", "ATRIUM.scr"}});
    scripts->levels.push_back({bastion, {"GAME.SCR", "FIGURES.scr", "ITEMS.scr", "BASTION.scr"}});
}

}  // namespace quarvane::testing
