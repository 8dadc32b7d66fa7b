// Questions the host and the world's own option and key handling ask between ticks, and running a
// block as the player.
#include "script/ScriptText.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

bool World::vmFlag(const std::string& global) const {
    const ScriptVM* machine = vm();
    if (!machine) return false;
    const auto found = machine->globals.find(global);
    return found != machine->globals.end() && found->second.isInt() && found->second.asInt() != 0;
}

bool World::forcingReloadOn() const { return forcingReload || vmFlag("_forcing_reload"); }

bool World::runAsPlayer(const std::string& block) {
    ScriptVM* machine = vm();
    if (!machine || !machine->blocks.contains(scriptUpper(block))) return false;
    ScriptContext context;
    if (const std::shared_ptr<Figure> hero = player()) context.curFig = hero->name;
    machine->spawn(block, {}, context, true);
    return true;
}

}  // namespace quarvane
