// The world's input entry points and the controls only the replay of a recording uses: how key
// presses, releases, modifiers, god mode, a health refill, the continuous player input and the
// pointer, button and key input of the monitor screen and the options menu reach the world, and the
// session recording line each of them writes.
#include <algorithm>

#include "game/InputRecorder.h"
#include "formats/Latin1Case.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/Keys.h"
#include "world/World.h"

namespace quarvane {

namespace {

constexpr std::int64_t escapeScan = 1;
constexpr std::int64_t saveScan = 31;

// The session recording line of an entry point: its name with its numbers, or with its text.
InputRecorder::Line entryLine(std::int64_t frames, std::string name,
                                std::optional<std::vector<std::int64_t>> args = std::nullopt,
                                std::optional<std::string> text = std::nullopt) {
    return InputRecorder::Line{frames, std::move(name), std::move(args), std::move(text), std::nullopt};
}

std::int64_t sign(std::int64_t v) { return (v > 0) - (v < 0); }

bool contains(const std::vector<std::int64_t>& keys, std::int64_t key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

bool World::screenUp() const { return monitor_ || (options_ && !options_->closed); }

void World::keyDown(std::int64_t scan, std::int64_t mods) {
    const InputRecorder::Call call(recorder, entryLine(frames, "keyDown", std::vector{scan, mods}));
    keyMods = mods;
    const std::shared_ptr<Figure> hero = player();
    if (contains(keysHeld, scan)) return;  // the key repeats

    screenKey(scan, mods, true);
    const std::optional<KeyAction> action =
        Keys::action(scan, mods, hero && hero->combat, hero ? hero->motion : std::nullopt);
    if (action && (action->kind() == KeyAction::Kind::load || action->kind() == KeyAction::Kind::exit)) {
        keysHeld.push_back(scan);
        globalHotkey(*action, mods);
        return;
    }
    if (screenUp()) return;  // the screen has the key; the player's action is dropped
    keysHeld.push_back(scan);
    if (!action) return;
    if (hero && (hero->falling || hero->vz != 0 || hero->hold != 0)) {
        if (action->kind() == KeyAction::Kind::save) runAsPlayer("CANNOT_SAVE");
        return;
    }

    ScriptVM* machine = vm();
    const std::int64_t tick = machine ? machine->tick : 0;
    switch (action->kind()) {
        case KeyAction::Kind::motion: break;  // read from keysHeld at every step
        case KeyAction::Kind::oneshot:
        case KeyAction::Kind::use:
        case KeyAction::Kind::combatToggle:
        case KeyAction::Kind::pickup: keyPending.push_back(*action); break;
        case KeyAction::Kind::pimm: {
            if (hero) {
                // A PIMM key first puts away what the left hand holds.
                if (const std::shared_ptr<Item> held = heldItem(*hero, "LTHAND"))
                    stowItem(*hero, *held);
                else
                    spawnFor(*hero, action->text().empty() ? "PIMM" : "PIMM_" + action->text());
            }
            keyLog.push_back(KeyLogEntry{tick, "pimm", LogValue::text(action->text())});
            break;
        }
        case KeyAction::Kind::gamma:
            keyLog.push_back(KeyLogEntry{tick, "gamma", LogValue::integer(action->step())});
            adjustGamma(action->step());
            break;
        case KeyAction::Kind::options:
        case KeyAction::Kind::credits:
        case KeyAction::Kind::save:
            if (!keyboardCaptured) {
                const KeyAction::Kind kind = action->kind();
                openOptions(kind == KeyAction::Kind::options   ? Options::defaultFlag
                            : kind == KeyAction::Kind::credits ? Options::credits
                                                               : Options::save);
            } else if (action->kind() == KeyAction::Kind::save) {
                runAsPlayer("CANNOT_SAVE");
            }
            break;
        case KeyAction::Kind::version:
            keyLog.push_back(KeyLogEntry{tick, "version", LogValue::none()});
            showVersion();
            break;
        case KeyAction::Kind::load:
        case KeyAction::Kind::exit: break;  // handled above
    }
}

void World::keyUp(std::int64_t scan, std::optional<std::int64_t> mods) {
    const InputRecorder::Call call(
        recorder, entryLine(frames, "keyUp", mods ? std::vector{scan, *mods} : std::vector{scan}));
    screenKey(scan, 0, false);
    if (mods) keyMods = *mods;
    std::erase(keysHeld, scan);
    std::erase(keysCaptured, scan);
}

void World::setKeyMods(std::int64_t mods) {
    const InputRecorder::Call call(recorder, entryLine(frames, "setKeyMods", std::vector{mods}));
    keyMods = mods;
}

void World::releaseKeys() {
    const InputRecorder::Call call(recorder, entryLine(frames, "releaseKeys", std::nullopt));
    keysHeld.clear();
    keysCaptured.clear();
}

void World::setGodMode(bool on) {
    const InputRecorder::Call call(recorder, entryLine(frames, "setGodMode", std::vector<std::int64_t>{on ? 1 : 0}));
    godMode_ = on;
    refreshGodKey();
}

void World::refillHealth() {
    const InputRecorder::Call call(recorder, entryLine(frames, "refillHealth", std::nullopt));
    ScriptVM* machine = vm();
    if (!playerName_ || !machine) return;
    const std::shared_ptr<Figure>* hero = figures.get(*playerName_);
    if (!hero) return;
    const std::string key = objectKey((*hero)->name);
    std::vector<ScriptValue> record = machine->objectRecord(key);
    // Records hold ten values; a shorter stored one is made whole, so a missing maximum reads 0.
    if (record.size() < 6) record.resize(10, ScriptValue::ofInt(0));
    const ScriptValue& maximum = record[5];
    record[0] = maximum.isInt() && maximum.asInt() >= 1 ? maximum : ScriptValue::ofInt(100);
    machine->setObject(key, std::move(record));
}

void World::setPlayerInput(std::int64_t forward, std::int64_t turn, bool run, bool attack) {
    const InputRecorder::Call call(
        recorder, entryLine(frames, "setPlayerInput", std::vector<std::int64_t>{forward, turn, run ? 1 : 0, attack ? 1 : 0}));
    playerInput = PlayerInput{sign(forward), sign(turn), run, attack};
}

void World::keyEvent(std::int64_t scan, std::int64_t mods) {
    if (scan == 0) return;
    const InputRecorder::Call call(recorder, entryLine(frames, "keyEvent", std::vector{scan, mods}));
    if (!keyboardCaptured) {
        if (scan == escapeScan) {
            // Escape is the screens' own shortcut, not a game key, while one is up.
            if (isOptionsOpen()) {
                optionKey("ESCAPE");
                return;
            }
            if (isMonitorRunning()) {
                monitorKey("ESCAPE");
                return;
            }
        }
        keyDown(scan, mods);
        keyUp(scan);
        return;
    }
    if (!contains(keysCaptured, scan)) keysCaptured.push_back(scan);
    runKeyHook(scan, mods);
    // Saving stays on its key while a script holds the keyboard, but not during a film.
    if (scan == saveScan && (mods & Keys::alt) == 0 && !flicOpen()) {
        keyDown(scan, mods);
        keyUp(scan);
    }
}

void World::runKeyHook(std::int64_t scan, std::int64_t mods) {
    ScriptVM* machine = vm();
    if (!machine || !show.keyHook) return;
    // One hook process at a time: a new key ends the previous key's.
    if (show.keyHookProc && !show.keyHookProc->done) machine->finish(*show.keyHookProc);
    const std::shared_ptr<Figure> hero = player();
    const std::optional<std::string> heroName = hero ? std::optional<std::string>(hero->name) : std::nullopt;
    show.keyHookProc = machine->spawn(*show.keyHook, {ScriptValue::ofInt(scan), ScriptValue::ofInt(mods), ScriptValue::ofInt(0)},
                                      ScriptContext{heroName, std::nullopt, show.keyHookOwner}, true, show.keyHookOwner);
}

void World::cmdCaptureKeyboard(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    if (keyboardCaptured) {
        warn("CAPTUREKEYBOARD: the keyboard is already captured (error 0xd1)");
        return;
    }
    keyboardCaptured = true;
    const WordsAndNumbers split = wordsAndNumbers(args);
    const std::string block = split.words.empty() ? std::string() : latin1UpperCased(split.words[0]);
    ScriptVM* machine = vm();
    // Without such a block the keyboard is captured all the same: the keys are swallowed.
    show.keyHook = machine && !block.empty() && machine->blocks.contains(block) ? std::optional(block) : std::nullopt;
    show.keyHookOwner = process.owner;
}

void World::cmdReleaseKeyboard() {
    keyboardCaptured = false;
    show.keyHook.reset();
    ScriptVM* machine = vm();
    if (show.keyHookProc && machine && !show.keyHookProc->done) machine->finish(*show.keyHookProc);
    show.keyHookProc.reset();
}

void World::drainKeys() {
    std::vector<QueuedKey> queued;
    queued.swap(show.keyQueue);
    // The presses came from a script, which a replay runs again: they are not recorded.
    const InputRecorder::Call quiet(recorder);
    for (const QueuedKey& key : queued) keyEvent(key.scan, key.mods);
}

void World::screenKey(std::int64_t scan, std::int64_t mods, bool down) {
    const bool onMenu = options_ && !options_->closed;
    // Held for the call: the screen's key handling may replace the world's screens.
    const std::shared_ptr<Options> menu = onMenu ? options_ : nullptr;
    const std::shared_ptr<MonitorScreen> monitorScreen = onMenu ? nullptr : monitor_;
    MonitorScreen* screen = onMenu ? &menu->monitor : monitorScreen.get();
    if (!screen) return;
    if (down) {
        const std::optional<std::int64_t> code = MonitorScreen::keyCode(scan, (mods & Keys::shift) != 0);
        // The host hands Escape to the menu as its "ESCAPE" key instead.
        if (code && !(onMenu && *code == MonitorScreen::keyEscape)) screen->keyEvent(*code, scan, false);
    } else {
        screen->keyRelease(scan);
    }
}

void World::globalHotkey(const KeyAction& action, std::int64_t mods) {
    const bool altHeld = (mods & Keys::alt) != 0;
    if (action.kind() == KeyAction::Kind::exit) {
        if (altHeld) openOptions(Options::exit);
        return;
    }
    if (!vm()) return;
    if (const std::shared_ptr<Figure> hero = player(); hero && hitPoints(*hero) <= 0) return;
    if (altHeld || !screenUp()) openOptions(Options::load);
}

// --- Monitor screen entry points ---

void World::monitorPointerMove(std::int64_t x, std::int64_t y) {
    const InputRecorder::Call call(recorder, entryLine(frames, "monitorPointerMove", std::vector{x, y}));
    if (const std::shared_ptr<MonitorScreen> screen = monitor_) screen->pointerMove(x, y);
}

void World::monitorMouseDown() {
    const InputRecorder::Call call(recorder, entryLine(frames, "monitorMouseDown"));
    if (const std::shared_ptr<MonitorScreen> screen = monitor_) screen->mouseDown();
}

void World::monitorMouseUp() {
    const InputRecorder::Call call(recorder, entryLine(frames, "monitorMouseUp"));
    if (const std::shared_ptr<MonitorScreen> screen = monitor_) screen->mouseUp();
}

void World::monitorKey(const std::string& name) {
    const InputRecorder::Call call(recorder, entryLine(frames, "monitorKey", std::nullopt, name));
    if (const std::shared_ptr<MonitorScreen> screen = monitor_) screen->key(name);
}

void World::monitorRightClick() {
    const InputRecorder::Call call(recorder, entryLine(frames, "monitorRightClick"));
    if (const std::shared_ptr<MonitorScreen> screen = monitor_) screen->rightClick();
}

// --- Options menu entry points ---
// Each holds the menu for the call: carrying out its action may replace the world's menu.

std::optional<std::string> World::optionKey(const std::string& name) {
    const InputRecorder::Call call(recorder, entryLine(frames, "optionKey", std::nullopt, name));
    const std::shared_ptr<Options> menu = options_;
    return menu ? recordOptionAction(menu->key(name)) : std::nullopt;
}

std::optional<std::string> World::optionActivate(const std::string& control) {
    const InputRecorder::Call call(recorder, entryLine(frames, "optionActivate", std::nullopt, control));
    const std::shared_ptr<Options> menu = options_;
    return menu ? recordOptionAction(menu->activate(control)) : std::nullopt;
}

std::optional<std::string> World::optionClick(std::int64_t x, std::int64_t y) {
    const InputRecorder::Call call(recorder, entryLine(frames, "optionClick", std::vector{x, y}));
    const std::shared_ptr<Options> menu = options_;
    return menu ? recordOptionAction(menu->click(x, y)) : std::nullopt;
}

std::optional<std::string> World::optionPointerMove(std::int64_t x, std::int64_t y) {
    const InputRecorder::Call call(recorder, entryLine(frames, "optionPointerMove", std::vector{x, y}));
    const std::shared_ptr<Options> menu = options_;
    return menu ? menu->pointerMove(x, y) : std::nullopt;
}

void World::optionMouseDown() {
    const InputRecorder::Call call(recorder, entryLine(frames, "optionMouseDown"));
    if (const std::shared_ptr<Options> menu = options_) menu->monitor.mouseDown();
}

void World::optionMouseUp() {
    const InputRecorder::Call call(recorder, entryLine(frames, "optionMouseUp"));
    if (const std::shared_ptr<Options> menu = options_) menu->monitor.mouseUp();
}

std::optional<std::string> World::optionRightClick() {
    const InputRecorder::Call call(recorder, entryLine(frames, "optionRightClick"));
    const std::shared_ptr<Options> menu = options_;
    return menu ? recordOptionAction(menu->rightClick()) : std::nullopt;
}


}  // namespace quarvane
