// The parts of MiniGame that player control uses: the player type's key moves, and the level STUDY
// with the script blocks that the use key, the shoot key and the combat toggle start.
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"

namespace quarvane::testing {

// Each of the eight looping moves is two frames that swing the second of the four triples by +16
// and then -16, while ATK_SHOOT rests, swings to 32 and rests again; the first argument of every
// frame is 30.
std::vector<Motion> MiniGame::playerMoves() {
    using W = FigureTypeWriter;
    const auto pose = [](std::int32_t swing) { return W::frame(30, {{0, 0, 0}, {swing, 0, 0}, {0, 0, 0}, {0, 0, 0}}); };
    std::vector<Motion> moves;
    for (const char* name :
         {"ATK_STAND", "RUN", "WALK_BACK", "TURN_LEFT_FAST", "TURN_RIGHT_FAST", "ATK_M4", "ATK_M6", "ATK_M8"})
        moves.push_back(W::motion(name, {pose(16), pose(-16)}));
    Motion shoot = W::motion("ATK_SHOOT", {pose(0), pose(32), pose(0)});
    shoot.frameTime = 255;  // with the player's speed of 6, about three ticks a frame
    moves.push_back(shoot);
    return moves;
}

// Both KEY items share one type, but only the second carries the instance name BRASSKEY, and the
// SWORD is named BLADE. The scripts can therefore answer to an item by its type or by its name.
Bytes MiniGame::studyLevel() {
    return LevelFileWriter()
        .version()
        .record("PHYS", physRecord("ROOM", {-4096, -4096, 0}, {4096, 4096, 4096}, 0))
        .record("IMAG", imagRecord("LEVER", {-512, -512, 0}, {512, 512, 2048}, false, ""))
        .record("IMAG", imagRecord("SHELF", {0, -1024, 0}, {1024, 1024, 2048}, false, ""))
        .record("ITEM", itemRecord("KEY", {2000, 2000, 0}))
        .record("ITEM", itemRecord("KEY", {2100, 2000, 0}, "BRASSKEY"))
        .record("ITEM", itemRecord("SWORD", {2200, 2000, 0}, "BLADE"))
        .file();
}

std::string MiniGame::studyText() {
    // Each use block writes its own value into CURFIG.~8, so a test can read which block ran.
    // LEVER_KEY_USE adds 10 to that value, so it also shows whether another block ran first. The
    // combat blocks append one decimal digit to ~9: entering as PLAYER and then leaving as PLR,
    // starting from 0, gives 1 and then 14. Shots are counted in ~6.
    return "{ LEVER_USE\n\tCURFIG.~8 = 1\n}\n"
           "{ SHELF_USE\n\tCURFIG.~8 = 2\n}\n"
           "{ LEVER_BRASSKEY_USE\n\tCURFIG.~8 = 3\n\tCURITEM.~1 = 3\n}\n"
           "{ SWORD_LEVER_USE\n\tCURFIG.~8 = 4\n\tCURITEM.~1 = 4\n}\n"
           "{ LEVER_KEY_USE\n\tCURFIG.~8 = CURFIG.~8 + 10\n}\n"
           "{ BRASSKEY_USE\n\tCURFIG.~8 = 5\n\tCURITEM.~1 = 5\n}\n"
           "{ SWORD_USE\n\tCURFIG.~8 = 6\n\tCURITEM.~1 = 6\n}\n"
           "{ PLAYER_ATK_SHOOT\n\tCURFIG.~6 = CURFIG.~6 + 1\n}\n"
           "{ PLAYER_ENTER_COMBAT\n\tCURFIG.~9 = CURFIG.~9 * 10 + 1\n}\n"
           "{ PLAYER_LEAVE_COMBAT\n\tCURFIG.~9 = CURFIG.~9 * 10 + 2\n}\n"
           "{ PLR_ENTER_COMBAT\n\tCURFIG.~9 = CURFIG.~9 * 10 + 3\n}\n"
           "{ PLR_LEAVE_COMBAT\n\tCURFIG.~9 = CURFIG.~9 * 10 + 4\n}\n";
}

// The moves are appended to every figure type whose type equals playerType, and then the level,
// its script and its script list are registered under study.
void MiniGame::addPlayerControl() {
    for (FigureTypeWriter& type : figureTypes) {
        if (type.type != playerType) continue;
        const std::vector<Motion> moves = playerMoves();
        // This line needs each player type to have at least one motion file, because front() on an
        // empty list is undefined.
        auto& motions = type.motionFiles.front().second;
        motions.insert(motions.end(), moves.begin(), moves.end());
    }
    levels[study] = studyLevel();
    scripts->scripts.emplace_back("STUDY.SCP", studyText());
    scripts->levels.push_back({study, {"GAME.SCR", "FIGURES.scr", "EVENTS.scr", "ITEMS.scr", "STUDY.scr"}});
}

}  // namespace quarvane::testing
