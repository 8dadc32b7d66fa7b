// The game's options menu and the script-driven monitor screen as the world runs them: opening the
// menu and the MON_ statements that start, fill, poll and stop a monitor screen, with the few world
// services a started screen is given. The host's input to both screens arrives in WorldInput.cpp.
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "formats/IntMath.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptProcess.h"
#include "script/ScriptText.h"
#include "script/ScriptVM.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "game/Settings.h"
#include "world/WaitConditions.h"
#include "world/World.h"

namespace quarvane {

namespace {

constexpr std::int64_t ticksPerMinute = 30 * 60;
constexpr std::int64_t ticksPerHour = 60 * ticksPerMinute;
constexpr std::int64_t ticksPerDay = 24 * ticksPerHour;

// A game clock as the monitor texts show it: days, "-", then hours and minutes of two digits each.
std::string clockText(std::int64_t ticks) {
    return fmt::format("{}-{:02d}{:02d}", ticks / ticksPerDay, (ticks / ticksPerHour) % 24, (ticks / ticksPerMinute) % 60);
}

// A MON_ statement's arguments by kind, each kind in its order; lists take no part.
struct MonitorArgs {
    explicit MonitorArgs(const std::vector<ScriptValue>& args) {
        for (const ScriptValue& value : args) {
            if (value.isInt())
                ints.push_back(value.asInt());
            else if (value.isStr())
                texts.push_back(value.asStr());
        }
    }
    std::optional<std::int64_t> i(std::size_t index) const {
        return index < ints.size() ? std::optional(ints[index]) : std::nullopt;
    }
    const std::string* t(std::size_t index) const { return index < texts.size() ? &texts[index] : nullptr; }
    std::int64_t firstInt() const { return i(0).value_or(0); }

    std::vector<std::int64_t> ints;
    std::vector<std::string> texts;
};

}  // namespace

bool World::isOptionsOpen() const { return options_ && !options_->closed; }

void World::openOptions(std::int64_t mask) {
    // The exit monitor of the scripts owns the screen while it runs.
    if (vmFlag("_isexitmonrunning")) return;
    if (options_ && !options_->closed && !options_->resumed && !(mask & Options::mustReload)) return;
    if (!saveSafe() || forcingReloadOn()) {
        if (mask & Options::save) {
            runAsPlayer("CANNOT_SAVE");
            return;
        }
        if (mask & Options::defaultFlag) runAsPlayer("CANNOT_SAVE");
        mask |= Options::noSave;
    }
    if (options_ && options_->closed && options_->language != settings->language) setOptions(nullptr);
    // The menu's actions hold the world weakly: the menu lives in the world.
    const std::weak_ptr<World> self = weak_from_this();
    if (!options_) {
        try {
            setOptions(Options::make(
                resources->game(), 1, settings,
                [self](std::int64_t sfx, std::int64_t music) {
                    if (const auto w = self.lock()) w->applyAudio(sfx, music);
                },
                [self](std::int64_t value) {
                    const auto w = self.lock();
                    if (!w) return;
                    w->gamma = value;
                    w->presentation.cp = {0, 0, 0};
                    w->presentation.cpTicks = 0;
                    w->presentation.cpAge.reset();
                },
                [self](std::int64_t slot) {
                    const auto w = self.lock();
                    if (!w || !w->savesDir) return false;
                    // The slot is an integer: no script text reaches the path.
                    std::error_code ignored;
                    return std::filesystem::is_regular_file(*w->savesDir / ("GAME" + std::to_string(slot) + ".IM1"),
                                                            ignored);
                }));
        } catch (const std::exception& e) {
            warn(std::string("options dialog unavailable: ") + e.what());
            return;
        }
    }
    keysHeld.clear();
    if (!(mask & Options::credits))
        dialogSong = currentMusic && currentMusic->isInt() && currentMusic->asInt() >= 0 ? currentMusic->asInt() : -1;
    const std::shared_ptr<Options> menu = options_;  // recording the answer may replace it
    // The credits roll over the running game, with the music the menu interrupted.
    menu->onCreditsPage = [self, weakMenu = std::weak_ptr<Options>(menu)] {
        const auto w = self.lock();
        if (!w || w->forcingReloadOn()) return;
        if (const auto shown = weakMenu.lock()) shown->resumed = true;
        w->resumeWorld();
        w->restartDialogSong();
    };
    recordOptionAction(menu->open(mask));
}
// --- Monitor statements ---

void World::cmdMonitor(const std::string& name, const std::vector<ScriptValue>& args, ScriptProcess& process) {
    const MonitorArgs a(args);
    // Held for the statement: what it runs (the options menu) may replace the world's screen.
    const std::shared_ptr<MonitorScreen> screen = monitor_;
    const std::string* t0 = a.t(0);
    const std::string* t1 = a.t(1);

    if (name == "MON_START") {
        if (!t0) return;
        std::shared_ptr<MonitorScreen> started;
        try {
            // The name reaches the disk only as one file name of the game folder's MONITORS.
            started = std::make_shared<MonitorScreen>(*t0, resources->game());
        } catch (const std::exception& e) {
            warn("MON_START " + *t0 + ": " + e.what());
            return;
        }
        started->setLanguage(settings->language);
        // The services hold the world weakly: the screen lives in the world.
        const std::weak_ptr<World> self = weak_from_this();
        started->setVariableResolver(
            [self](const std::string& variable) -> std::optional<std::string> {
                const auto w = self.lock();
                const ScriptVM* machine = w ? w->vm() : nullptr;
                if (!machine) return std::nullopt;
                // The machine keys its globals in lower case.
                const auto found = machine->globals.find(scriptLower(variable));
                return found != machine->globals.end() ? pyStr(found->second) : std::string("0");
            },
            clockText,
            [self] {
                const auto w = self.lock();
                if (!w) return clockText(0);
                const ScriptVM* machine = w->vm();
                // The clock stands still while the show is frozen.
                const std::int64_t now = w->show.frozenSince ? *w->show.frozenSince : machine ? machine->tick : 0;
                return clockText(wrapSub(now, w->show.frozenTicks));
            });
        started->viewportFrame = [self](const std::string& camera) -> std::optional<Framebuffer> {
            const auto w = self.lock();
            return w ? w->viewportFrame(camera) : std::nullopt;
        };
        setMonitor(std::move(started));
    } else if (name == "MON_HIDEALL") {
        if (screen) screen->hideAll();
    } else if (name == "MON_ENABLEINPUT") {
        if (!screen || !a.i(0)) return;
        screen->inputEnabled = *a.i(0) != 0;
        // The host's pointer joins the screen's where it stood while input was off.
        if (screen->inputEnabled) screen->mouseWarp = screen->pointer;
    } else if (name == "MON_SETPTR") {
        if (screen && t0) screen->setPointer(*t0);
    } else if (name == "MON_SETPTRFRAME") {
        if (screen && a.i(0)) screen->pointerFrame = *a.i(0);
    } else if (name == "MON_SETPTRPOS") {
        if (!screen || !a.i(1)) return;
        screen->glide.reset();
        screen->gliding = false;
        screen->pointer = ScreenPoint{*a.i(0), *a.i(1)};
    } else if (name == "MON_SETFRAME") {
        if (screen && t0 && a.i(0)) screen->setFrame(*t0, *a.i(0));
    } else if (name == "MON_DEFINETEXT") {
        if (screen && t1) screen->defineText(*t0, *t1, a.firstInt());
    } else if (name == "MON_DEFINELIST") {
        if (!screen || !t1) return;
        const std::string key = scriptUpper(*t1);
        const std::vector<std::string>* keys = logEntries.get(key);
        const auto times = logEntryTimes.find(key);
        screen->defineList(*t0, *t1, keys ? *keys : std::vector<std::string>{},
                           times != logEntryTimes.end() ? times->second : std::vector<std::int64_t>{});
    } else if (name == "MON_DEFINEBUTTON") {
        if (screen && t0) screen->defineButton(*t0, t1 ? *t1 : std::string(), a.firstInt(), a.i(1).value_or(0));
    } else if (name == "MON_MAKEINVENTORY") {
        if (!screen || !t0) return;
        std::vector<MonitorScreen::InventoryItem> carried;
        for (const std::shared_ptr<Item>& item : items.values()) {
            // An item without an owner belongs to the player only while no player is named.
            if (item->owner != playerName_ || item->slot != "INVENTORY") continue;
            carried.push_back(MonitorScreen::InventoryItem{item->name, item->type, item->key});
        }
        screen->makeInventory(*t0, carried);
    } else if (name == "MON_SETITEM") {
        if (!t0) return;
        process.curItem = screen ? screen->selectedItem(*t0) : std::nullopt;
    } else if (name == "MON_SCROLLLIST") {
        if (screen && t0 && a.i(0)) screen->scrollList(*t0, *a.i(0));
    } else if (name == "MON_SETSCALE") {
        if (screen && t0 && a.i(1)) screen->setScale(*t0, *a.i(0), *a.i(1));
    } else if (name == "MON_DEFINEVIEWPORT") {
        if (screen && t1) screen->defineViewport(*t0, *t1);
    } else if (name == "ADDENTRY") {
        if (screen && t1) screen->addEntry(*t0, *t1);
    } else if (name == "REMOVEENTRY") {
        if (screen && t1) screen->removeEntry(*t0, *t1);
    } else if (name == "MON_JUMP") {
        if (!screen) {
            process.ended = true;
            return;
        }
        const ScreenPoll event = screen->poll();
        if (event.label) process.gotoLabel = event.label;
        if (event.wait <= 0) return;
        const ScriptVM* machine = vm();
        process.waitPred = untilTick(weak_from_this(), wrapAdd(machine ? machine->tick : 0, event.wait));
    } else if (name == "MON_STOP") {
        setMonitor(nullptr);
    } else if (name == "MON_CODE") {
        if (a.i(0)) openOptions(*a.i(0));
    } else if (name == "MON_SIMULATE") {
        if (screen && a.i(0)) screen->keyEvent(*a.i(0) & 0xFF, std::nullopt, true);
    } else if (name == "MON_DESTROYOPTIONS") {
        if (options_) options_->closed = true;
    }
}

}  // namespace quarvane
