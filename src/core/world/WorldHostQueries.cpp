// Questions the host and the world's own option and key handling ask between ticks, running a block
// as the player, ending a freeze and bringing back the song of the options menu.
#include <utility>

#include "formats/IntMath.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptText.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {

// True only when a script machine exists and the named global holds a nonzero integer; no machine,
// a missing global or a non-integer value all read as false.
bool World::vmFlag(const std::string& global) const {
    const ScriptVM* machine = vm();
    if (!machine) return false;
    const auto found = machine->globals.find(global);
    return found != machine->globals.end() && found->second.isInt() && found->second.asInt() != 0;
}

// Either the world's own flag or the script global turns forcing on, and neither can turn the
// other off.
bool World::forcingReloadOn() const { return forcingReload || vmFlag("_forcing_reload"); }

// Returns false and runs nothing when there is no machine or scriptUpper of the name is not among
// its blocks; otherwise the block starts with the player's name as its current figure, or with
// none when there is no player.
bool World::runAsPlayer(const std::string& block) {
    ScriptVM* machine = vm();
    if (!machine || !machine->blocks.contains(scriptUpper(block))) return false;
    ScriptContext context;
    if (const std::shared_ptr<Figure> hero = player()) context.curFig = hero->name;
    machine->spawn(block, {}, context, true);
    return true;
}

std::optional<std::string> World::monitorName() const {
    if (!monitor_) return std::nullopt;
    return monitor_->name();
}

// The open options menu's screen comes before the running monitor; a pending warp is handed out
// once and cleared, so a second call returns none until a new warp is set.
std::optional<ScreenPoint> World::takeMouseWarp() {
    MonitorScreen* screen = options_ && !options_->closed ? &options_->monitor : monitor_.get();
    if (!screen) return std::nullopt;
    return std::exchange(screen->mouseWarp, std::nullopt);
}

// Unsafe while a script holds the keyboard, while any visible invulnerable figure still has hit
// points (checked only when a machine exists), or while any GRENADE item exists.
bool World::saveSafe() const {
    if (keyboardCaptured) return false;
    if (const ScriptVM* machine = vm()) {
        for (const std::shared_ptr<Figure>& fig : figures.values()) {
            if (!fig->invulnerable || fig->hidden) continue;
            // A stored record is outside input (a save); one without hit points counts as not alive.
            const std::vector<ScriptValue> record = machine->objectRecord(objectKeyOf(fig->name));
            if (!record.empty() && record[0].isInt() && record[0].asInt() >= 1) return false;
        }
    }
    for (const std::shared_ptr<Item>& item : items.values())
        if (item->type == "GRENADE") return false;
    return true;
}

// Each check vetoes in turn; once autosavedLevel matches the current level, no further autosave is
// due on that level.
bool World::levelAutosaveDue() const {
    if (autosavedLevel && *autosavedLevel == level) return false;
    if (!playerName_) return false;
    const std::shared_ptr<Figure>* hero = figures.get(*playerName_);
    if (!hero) return false;
    if (show.flic) return false;
    if (options_ && !options_->closed && !options_->resumed) return false;
    // One save at a time.
    if (saveBusy) return false;
    if (!saveSafe() || forcingReloadOn()) return false;
    if (vmFlag("_isexitmonrunning")) return false;
    // Only a hero standing still vertically, not falling and holding nothing, can be autosaved.
    const Figure& fig = **hero;
    if (fig.falling || fig.vz != 0) return false;
    return fig.hold == 0;
}

void World::resumeWorld() {
    if (!show.frozen) return;
    if (show.frozenSince) {
        const ScriptVM* machine = vm();
        // Adds the ticks spent frozen to the running total: frozen at tick 100 and resumed at 130
        // adds 30.
        show.frozenTicks = wrapAdd(show.frozenTicks, wrapSub(machine ? machine->tick : 0, *show.frozenSince));
        show.frozenSince.reset();
    }
    show.frozen = false;
}

// A missing, non-integer or negative current song reads as -1. When it differs from dialogSong, a
// stop (-1) is logged, then the dialog song if it is 0 or more, both at the same tick: current 5
// with dialogSong 3 logs -1 then 3; current 5 with dialogSong -1 logs only -1.
void World::restartDialogSong() {
    const std::int64_t current = currentMusic && currentMusic->isInt() && currentMusic->asInt() >= 0 ? currentMusic->asInt() : -1;
    if (current == dialogSong) return;
    const ScriptVM* machine = vm();
    const std::int64_t tick = machine ? machine->tick : 0;
    musicLog.push_back(MusicRequest{tick, ScriptValue::ofInt(-1)});
    currentMusic = ScriptValue::ofInt(-1);
    if (dialogSong < 0) return;
    musicLog.push_back(MusicRequest{tick, ScriptValue::ofInt(dialogSong)});
    currentMusic = ScriptValue::ofInt(dialogSong);
}

}  // namespace quarvane
