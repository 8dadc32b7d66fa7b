// The play state a save slot's round trip carries: log lists, a held item, a timed sound, a ramp
// and script processes waiting in a WAIT and in a CALL.
#include "support/MiniGame.h"

namespace quarvane::testing {

std::string MiniGame::slotsText() {
    return "{ SLOT_PLAY\n"
           "\tADDLOGENTRY quests key_found\n"
           "\tADDLOGENTRY map door\n"
           "\tCREATEITEM sword\n"
           "\t~0 = SOUND _HISS 255 100\n"
           "}\n"
           "{ SLOT_WAITER\n"
           "\t~1 = MODIFYVAREVERYNTH _SCORE 1 0 10 5\n"
           "\tWAIT 300\n"
           "\t~2 = 1\n"
           "}\n"
           "{ SLOT_CALLER\n"
           "\t~0 = 1 + CALL slot_worker 5\n"
           "\t~1 = ~0\n"
           "}\n"
           "{ SLOT_WORKER\n"
           "\tWAIT 200\n"
           "}\n";
}

void MiniGame::addSaves() {
    scripts->scripts.emplace_back(slotsScript, slotsText());
    for (auto& [level, lines] : scripts->levels)
        if (level == title) lines.push_back("SLOTS.scr");
}

}  // namespace quarvane::testing
