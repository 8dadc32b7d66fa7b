// The statements the statement list carries out itself, with their argument decoding: camera
// locking, killing and creating figures and items, the current item's name and place, physics
// switches, velocities, viewing cameras, stopping sounds and music requests; LEAP, APPLY and AI
// only decode their arguments for the routines that act.
#include <algorithm>
#include <string_view>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptFile.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/ScriptArgs.h"
#include "world/World.h"

namespace quarvane {

namespace {

using Args = std::vector<ScriptValue>;

// The texts of the values joined by single blanks.
std::string joined(const std::vector<std::string>& words) {
    // An empty list gives an empty text; "A" and "B" give "A B".
    std::string out;
    for (const std::string& word : words) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// Passed to figureProp with the property name when a figure is created: speed, elasticity and hit
// points.
constexpr std::int64_t defaultSpeed = 512;
constexpr std::int64_t defaultElasticity = 200;
constexpr std::int64_t defaultMaxHitPoints = 100;
// A figure's AI watches at most this many cameras.
constexpr std::size_t maxViewingCams = 30;
// The hit points and their maximum in a figure's object record.
constexpr std::size_t hitPointsSlot = 0;
constexpr std::size_t maxHitPointsSlot = 5;

// Appends the texts among the values, upper-cased, that the list lacks, while it has room.
void addCams(std::vector<std::string>& cams, const Args& args) {
    // Non-text values are skipped, and names already present after upper-casing are dropped; once
    // 30 are held, the rest are dropped without warning. Holding "A" and given "a", "B", 7 leaves
    // "A", "B".
    for (const ScriptValue& arg : args) {
        if (!arg.isStr()) continue;
        std::string cam = latin1UpperCased(arg.asStr());
        if (cams.size() < maxViewingCams && std::find(cams.begin(), cams.end(), cam) == cams.end())
            cams.push_back(std::move(cam));
    }
}

// The TIMED process a handle names (a started sound), or null: a script process or an unknown
// handle is none.
ScriptProcess* timedProcess(const ScriptVM& machine, const ScriptValue& handle) {
    // Only an integer handle of a process running a block named TIMED qualifies.
    if (!handle.isInt()) return nullptr;
    ScriptProcess* p = machine.process(handle.asInt());
    return p && p->block && p->block->name == "TIMED" ? p : nullptr;
}

}  // namespace

// The figure is looked up before the entry is added; its NAME_LOG_ADDED block (log "Zed" gives
// "ZED_LOG_ADDED") starts only when addLogEntry succeeds and a figure of the log's name exists. An
// empty log name skips the lookup.
void World::cmdAddLogEntry(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>&) {
    const std::string log = pyStr(args[0]);
    const std::shared_ptr<Figure> named = log.empty() ? nullptr : figure(std::optional<std::string>(log));
    if (!addLogEntry(log, pyStr(args[1]))) return;
    if (named) spawnFor(*named, latin1UpperCased(log) + "_LOG_ADDED");
}

// UNLOCK hands the camera back to automatic choice; any second word LOAD does nothing; SHOW with a
// second word sets the shown picture and is then logged; AT or a second word UNLOAD is only
// logged; any other first word locks the camera to that name.
void World::cmdCamera(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>&) {
    const std::size_t n = args.size();
    const std::string s = upper(args[0]);
    const std::string second = n >= 2 ? upper(args[1]) : std::string();
    if (s == "UNLOCK") {
        scriptAuto = true;
        candidate.reset();
        return;
    }
    // Checked before SHOW, so "SHOW LOAD" leaves the shown picture alone.
    if (n >= 2 && second == "LOAD") return;
    if (s == "SHOW") {
        if (n >= 2) shownPicture = second;
    } else if (s != "AT" && !(n >= 2 && second == "UNLOAD")) {
        scriptAuto = false;
        candidate.reset();
        const std::string reason = "script CAMERA (locked)";
        setCamera(s, reason);
        return;
    }
    std::vector<std::string> texts;
    for (const ScriptValue& arg : args) texts.push_back(pyStr(arg));
    warn("CAMERA " + joined(texts) + ": logged only, no switch");
}

// No argument or CURFIG means the running figure; otherwise the figure is found by name, and an
// unknown name kills nothing.
void World::cmdKill(ScriptProcess& process, const Args& args, const std::shared_ptr<Figure>& fig) {
    const std::shared_ptr<Figure> target =
        args.empty() || upper(args[0]) == "CURFIG" ? fig : figure(std::optional<std::string>(pyStr(args[0])));
    if (target) killFigure(*target, &process);
}

// PLAYER anywhere is a flag; of the other text words, the first is the type and the second the
// name, which defaults to the type. CREATEFIGURE "guard" "g1" PLAYER gives type GUARD, name G1,
// made the player. Non-text arguments are ignored.
void World::cmdCreateFigure(ScriptProcess& process, const Args& args, const std::shared_ptr<Figure>&) {
    std::vector<std::string> names;
    bool makesPlayer = false;
    for (const ScriptValue& arg : args) {
        if (!arg.isStr()) continue;
        std::string word = latin1UpperCased(arg.asStr());
        if (word == "PLAYER")
            makesPlayer = true;
        else
            names.push_back(std::move(word));
    }
    if (names.empty()) return;
    const std::string& type = names.front();
    const std::string& name = names.size() >= 2 ? names[1] : names.front();

    // An existing figure of that name is not rebuilt, but it still becomes the current figure and
    // may become the player.
    if (!figures.contains(name)) {
        if (auto assets = asset(type)) {
            auto made = std::make_shared<Figure>(name, type, std::move(assets),
                                                 resources->figureProp(name, type, "MY_SPEED", defaultSpeed),
                                                 resources->figureProp(name, type, "ELASTICITY", defaultElasticity),
                                                 std::nullopt, 0.0);
            made->aiType = name;
            made->setMotion("STAND", true, false, false, false);
            made->bouncy = resources->figureProp(name, type, "IS_BOUNCY", 0) != 0;
            figures.set(name, made);
            // Dropping the name from killedFigures lets a killed name live again.
            killedFigures.erase(name);
            if (ScriptVM* machine = vm()) {
                const std::int64_t hp = resources->figureProp(name, type, "MAX HPS", defaultMaxHitPoints);
                // The record is kLocals zeros with hit points and their maximum both set from MAX
                // HPS; with that property absent, both are 100.
                std::vector<ScriptValue> record(ScriptProcess::kLocals, ScriptValue::ofInt(0));
                record[hitPointsSlot] = ScriptValue::ofInt(hp);
                record[maxHitPointsSlot] = ScriptValue::ofInt(hp);
                machine->setObject(objectKey(name), std::move(record));
            }
        } else {
            // With no such type nothing is stored, so the lookup below fails and the process keeps
            // its current figure.
            warn("CREATEFIGURE " + type + ": no such figure type");
        }
    }

    const auto* made = figures.get(name);
    if (!made) return;
    process.curFig = name;
    if (makesPlayer) {
        const std::shared_ptr<Figure> fig = *made;  // setPlayerName may run code that touches the table
        setPlayerName(name);
        // The new player's viewing camera list is emptied to none.
        fig->viewCams.reset();
    }
}

// The item takes the name as both of its names and the running figure, if any, as owner; any
// object record stored under its key is erased so it starts without one.
void World::cmdCreateItem(ScriptProcess& process, const Args& args, const std::shared_ptr<Figure>& fig) {
    const std::string nm = upper(args[0]);
    auto stored = addItem(std::make_shared<Item>(nm, nm, fig ? std::optional<std::string>(fig->name) : std::nullopt));
    process.curItem = stored->key;
    if (ScriptVM* machine = vm()) machine->objects.erase(stored->key);
}

void World::cmdIndividualizeItem(ScriptProcess& process, const Args& args, const std::shared_ptr<Figure>&) {
    const auto* found = items.get(process.curItem.value_or(std::string()));
    if (!found) return;
    // Only the second argument is used; the process follows the item to its new key.
    const std::shared_ptr<Item> item = *found;  // the table entry moves with the rename
    renameItem(*item, upper(args[1]));
    process.curItem = item->key;
}

void World::cmdPlaceItem(ScriptProcess& process, const Args& args, const std::shared_ptr<Figure>& fig) {
    const auto* found = items.get(process.curItem.value_or(std::string()));
    if (!found) return;
    const std::shared_ptr<Item> item = *found;
    // The first argument is the place word, and the rest go to placeItem unchanged.
    placeItem(fig.get(), *item, pyStr(args[0]), Args(args.begin() + 1, args.end()));
}

void World::cmdKillCurItem(ScriptProcess& process, const Args&, const std::shared_ptr<Figure>&) {
    const std::string key = process.curItem.value_or(std::string());
    const auto* found = items.get(key);
    // The item is taken out of the table first; this pointer keeps it alive while
    // killItemReferents ends what refers to it.
    const std::shared_ptr<Item> item = found ? *found : nullptr;  // alive until its referents are ended
    items.remove(key);
    killItemReferents(item.get(), &process);
    process.curItem.reset();
}

// OFF adds the camera to the disabled set; any other second word removes it.
void World::cmdCameraAutoActivate(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>&) {
    const std::string cam = upper(args[0]);
    if (upper(args[1]) == "OFF")
        disabled.insert(cam);
    else
        disabled.erase(cam);
}

void World::cmdCameraFollow(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>&) {
    // A non-text argument leaves the followed name unchanged.
    if (args[0].isStr()) follow = latin1UpperCased(args[0].asStr());
}

// Fewer than two arguments, an unknown first word, or CURFIG without a running figure changes
// nothing. For CURITEM the item's physics are loaded first and the switch is set after, on top of
// them.
void World::cmdGravity(ScriptProcess& process, const Args& args, const std::shared_ptr<Figure>& fig) {
    if (args.size() < 2) return;
    const std::string s = upper(args[0]);
    const bool on = upper(args[1]) == "ON";
    if (s == "CURFIG" && fig) {
        fig->gravity = on;
    } else if (s == "CURITEM") {
        const auto* found = items.get(process.curItem.value_or(std::string()));
        if (!found) return;
        loadItemPhysics(**found);
        (*found)->gravity = on;
    }
}

void World::cmdCollisions(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>& fig) {
    // Any second word but ON, or none at all, turns collisions off.
    const bool off = args.size() < 2 || upper(args[1]) != "ON";
    // Only CURFIG is handled; a named figure is left as it was.
    if (upper(args[0]) == "CURFIG" && fig) fig->noCollide = off;
}

void World::cmdBounciness(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>& fig) {
    const std::string s = upper(args[0]);
    // Any first word but CURFIG is taken as a figure name; any second word but ON turns bouncing
    // off.
    const std::shared_ptr<Figure> target = s == "CURFIG" ? fig : figure(std::optional<std::string>(s));
    if (target) target->bouncy = upper(args[1]) == "ON";
}

// Both the velocity and the per-step movement are zeroed, on the figure or item velocityFigure
// picks; with neither, nothing happens.
void World::cmdStopVelocity(ScriptProcess& process, const Args& args, const std::shared_ptr<Figure>& fig) {
    const ScriptObject object = velocityFigure(args[0], fig, process);
    if (object.fig) {
        object.fig->vx = object.fig->vy = object.fig->vz = 0;
        object.fig->step = {0, 0, 0};
    } else if (object.item) {
        object.item->vel = {0, 0, 0};
        object.item->step = {0, 0, 0};
    }
}

void World::cmdSetVelocity(ScriptProcess& process, const Args& args, const std::shared_ptr<Figure>& fig) {
    const ScriptObject object = velocityFigure(args[0], fig, process);
    // All three components are read and wrapped to 32 bits before the target is checked.
    const std::int64_t x = wrap32(args[1].asInt());
    const std::int64_t y = wrap32(args[2].asInt());
    const std::int64_t z = wrap32(args[3].asInt());
    if (object.fig) {
        object.fig->vx = x;
        object.fig->vy = y;
        object.fig->vz = z;
    } else if (object.item) {
        object.item->vel = {x, y, z};
    }
}

void World::cmdLeap(ScriptProcess& process, const Args& args, const std::shared_ptr<Figure>& fig) {
    const std::size_t n = args.size();
    const ScriptObject object = velocityFigure(args[0], fig, process);
    if (!object.fig && !object.item) return;
    // Pitch and speed are always the last two arguments; a target is passed only with four or
    // more, taken from the second. LEAP CURFIG 30 200 has no target; LEAP CURFIG DOOR 30 200 aims
    // at DOOR.
    const std::int64_t pitch = args[n - 2].asInt();
    const std::int64_t speed = args[n - 1].asInt();
    const std::optional<ScriptValue> target = n >= 4 ? std::optional<ScriptValue>(args[1]) : std::nullopt;
    leap(object, pitch, speed, target);
}

void World::cmdDefineViewingCams(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>& fig) {
    // Needs a running figure whose viewing list is set; the list is replaced and is capped at 30
    // by addCams.
    fig->viewCams->clear();
    addCams(*fig->viewCams, args);
}

void World::cmdAddViewingCams(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>& fig) {
    addCams(*fig->viewCams, args);
}

void World::cmdStopSound(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>&) {
    // Only a handle of a TIMED process stops a sound; any other handle is ignored.
    if (ScriptProcess* p = timedProcess(*vm(), args[0])) stopSound(p->handle);
}

void World::cmdStopAllSounds(ScriptProcess&, const Args&, const std::shared_ptr<Figure>&) {
    // A copy: stopping a sound may change the list.
    const std::vector<SoundHandle> handles = soundHandles;
    for (const SoundHandle& sound : handles) stopSound(sound.handle);
}

void World::cmdStopAmbient(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>&) {
    ScriptProcess* p = timedProcess(*vm(), args[0]);
    // Only a TIMED handle that has a registered loop is released.
    if (p && soundLoops.contains(p->handle)) releaseLoop(p->handle);
}

void World::cmdMusic(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>&) {
    const ScriptVM* machine = vm();
    // The argument is kept as given and logged at the machine's tick, or 0 with no machine;
    // restartDialogSong reads and extends the same two fields.
    currentMusic = args[0];
    musicLog.push_back(MusicRequest{machine ? machine->tick : 0, args[0]});
}

void World::cmdApply(ScriptProcess&, const Args& args, const std::shared_ptr<Figure>& fig) {
    const std::shared_ptr<Figure> target =
        upper(args[0]) == "CURFIG" ? fig : figure(std::optional<std::string>(pyStr(args[0])));
    // The target may be null; applyDecal receives every argument, the target word included.
    applyDecal(target.get(), args);
}

void World::cmdAIWords(ScriptProcess& process, const Args& args, const std::shared_ptr<Figure>& fig) {
    std::vector<std::string> words;
    for (const ScriptValue& arg : args) words.push_back(upper(arg));
    // The second word names a figure unless it is NO_STOP_MOTION; NO_STOP_MOTION anywhere after
    // the first word turns stopping off. AI ON NO_STOP_MOTION switches the running figure on
    // without stopping; AI OFF G1 switches G1 off and stops it.
    const bool named = words.size() >= 2 && words[1] != "NO_STOP_MOTION";
    const std::shared_ptr<Figure> target = named ? figure(std::optional<std::string>(words[1])) : fig;
    if (!target) {
        // A warning only when a name was given; a missing running figure is silent.
        if (words.size() >= 2) warn("AI " + joined(words) + ": no such figure");
        return;
    }
    const bool on = words[0] == "ON";
    const bool stop = std::find(words.begin() + 1, words.end(), "NO_STOP_MOTION") == words.end();
    cmdAI(*target, on, stop, &process);
}

}  // namespace quarvane
