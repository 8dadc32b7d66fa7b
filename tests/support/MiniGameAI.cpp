// The parts of MiniGame that the AI, the confront turn and the position queries use: the figure
// type DUELIST with turning attack moves, and the level DOJO with its AI block.
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"

namespace quarvane::testing {

FigureTypeWriter MiniGame::duelistFigureType() {
    using W = FigureTypeWriter;
    // Starts from a full copy of the guard type, so the mesh, limbs and other motions stay the
    // guard's, and only the type name, the first motion file's name and the two added motions
    // differ.
    W w = guardFigureType();
    w.type = duelistType;
    // The binding holds references into w, so the edits below change w itself; guardFigureType
    // must give at least one motion file.
    auto& [file, motions] = w.motionFiles.front();
    file = std::string(duelistType) + ".MTN";
    const auto turning = [](const char* name, std::int32_t step) {
        std::vector<MotionFrame> frames;
        // The first angle grows by step on each of the four frames; for a step of 8 it goes 0, 8,
        // 16, 24.
        for (std::int32_t i = 0; i < 4; ++i) frames.push_back(W::frame(900, {{0, 0, step * i}, {0, 0, 0}, {16, 0, 0}, {0, 0, 0}}));
        return W::motion(name, frames, 1);
    };
    motions.push_back(turning("ATK_M4", 8));
    // The negative step turns this attack the other way from ATK_M4.
    motions.push_back(turning("ATK_M6", -8));
    return w;
}

Bytes MiniGame::dojoLevel() {
    FigrRecord first;
    first.type = duelistType;
    first.instance = fighter;
    first.flags = 0;
    first.aiName = "guard";
    // Sets the first and sixth locals to 50, the same as the rival; the referee below gets 40.
    first.locals = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0};
    FigrRecord second;
    second.type = duelistType;
    second.instance = rival;
    second.pos = {0, -4096, 0};
    second.flags = 0;
    // Negates x and y, a half turn about z, so the rival stands 4096 along negative y, turned
    // round against the unrotated figures.
    second.matrix = {-256, 0, 0, 0, -256, 0, 0, 0, 256};
    second.locals = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0};
    FigrRecord third;
    third.type = guardType;
    third.instance = referee;
    third.pos = {4096, 0, 0};
    third.flags = 0;
    third.locals = {40, 0, 0, 0, 0, 40, 0, 0, 0, 0};
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("ROOM", {-8192, -8192, 0}, {8192, 8192, 4096}, 0))
        .record("PHYS", physRecord("mat", {2048, 2048, 0}, {3072, 3072, 256}, 1, 0, ""))
        .record("IMAG", imagRecord("BELL", {-6000, 5000, 0}, {-5000, 6000, 2048}, false, ""))
        .record("IMAG", imagRecord("gong", {5000, 5000, 0}, {6000, 6000, 2048}, false, ""))
        .record("WAYP", waypRecord("POST", {0, 2048, 0}))
        .record("WAYP", waypRecord("spot", {-2048, 0, 0}))
        .record("FIGR", figrRecord(first))
        .record("FIGR", figrRecord(second))
        .record("FIGR", figrRecord(third))
        .record("ITEM", itemRecord("KEY", {-4096, -4096, 0}))
        .file();
}

std::string MiniGame::dojoText() {
    return "{ GUARD_AI\n"
           "\tDEFINEENEMY RIVAL\n"
           "\tCURFIG.~2 = CURFIG.~2 + 1\n"
           "}\n";
}

void MiniGame::addDojo() {
    figureTypes.push_back(duelistFigureType());
    *figures += "{ DUELIST\n< EXTENT = 25 25 90 >\n}\n";
    levels[dojo] = dojoLevel();
    scripts->scripts.emplace_back("DOJO.SCP", dojoText());
    // Registers the level with the shared script files plus its own.
    scripts->levels.push_back({dojo, {"GAME.SCR", "FIGURES.scr", "EVENTS.scr", "ITEMS.scr", "DOJO.scr"}});
}

}  // namespace quarvane::testing
