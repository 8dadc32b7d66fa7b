// Cut-scene films, freezes, the script menu and keyboard capture as the scripts drive them.
//
// For now the show statements are accepted and do nothing, a film stands still, and of the show
// functions only CREDITSSTATE answers; they join with the FLC shows.
#include "render/Options.h"
#include "world/World.h"

namespace quarvane {

const std::set<std::string> World::showStmts{"STARTFLIC", "STOPFLIC", "SETFLICRATE", "FLICLOOP", "FREEZE",
                                             "THAW",      "MENU",     "UNMENU",      "ADDKEY"};

void World::cmdShow(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process) {
    (void)name;
    (void)args;
    (void)process;
}

std::int64_t World::cmdShowFunc(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process) {
    (void)args;
    (void)process;
    return name == "CREDITSSTATE" ? creditsState() : 0;
}

void World::advanceFlic(FlicPlayer& player) { (void)player; }

void World::cmdCaptureKeyboard(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    (void)process;
    (void)args;
    keyboardCaptured = true;
}

void World::cmdReleaseKeyboard() { keyboardCaptured = false; }

}  // namespace quarvane
