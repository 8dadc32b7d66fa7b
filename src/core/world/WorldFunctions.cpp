// The script functions the world answers: distances, angles and positions, flags of figures,
// sound and camera state, random numbers, and the few functions with effects (sounds, missiles,
// films). Every answer is an integer; no value reads as 0 to the script.
//
// As with statements, no name is in two entries of the function list, so a name whose guard
// fails simply gives no value, and a hash table from name to entry answers as the ordered list does.
#include <algorithm>
#include <unordered_map>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptFile.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/ScriptArgs.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// Handlers shared by several function names; inside a case the name itself tells them apart, such
// as which axis or which flag.
enum class Fn {
    combatQuery,
    subtitle,
    sound,
    getSoundHandle,
    isSoundPlaying,
    isHandlePlaying,
    random,
    countBits,
    isMonitorRunning,
    listGetIndex,
    invItemFrame,
    isLevel,
    setCurrentFigure,
    waypoint,
    setCurrentItem,
    isCarrying,
    isCarryingAnything,
    motion,
    velocity,
    flag,
    amInTrigger,
    compass,
    heading,
    isInCombatMode,
    isKeyPressed,
    isMyForm,
    amInExtent,
    isCurrentCamera,
    coord,
    boxDistance,
    itemDistance,
    distanceFromCoords,
    findNextFigure,
    fade,
    showFunc,
    missile,
    isAIOn,
    isGravityOn,
    isKeyboardCaptured,
    ambient,
    overtime,
};

// A function-local static built on first use; keys are upper case, so the lookup matches only an
// upper-cased name.
const std::unordered_map<std::string, Fn>& functionList() {
    static const std::unordered_map<std::string, Fn> list{
        {"ANGLEFROMENEMY", Fn::combatQuery},
        {"DISTFROMENEMY", Fn::combatQuery},
        {"ATTACKRADIUS", Fn::combatQuery},
        {"SUBTITLE", Fn::subtitle},
        {"MINORSUBTITLE", Fn::subtitle},
        {"SOUND", Fn::sound},
        {"AMBIENT", Fn::sound},
        {"GETSOUNDHANDLE", Fn::getSoundHandle},
        {"ISSOUNDPLAYING", Fn::isSoundPlaying},
        {"ISHANDLEPLAYING", Fn::isHandlePlaying},
        {"RANDOM", Fn::random},
        {"COUNTBITS", Fn::countBits},
        {"ISMONITORRUNNING", Fn::isMonitorRunning},
        {"MON_LISTGETINDEX", Fn::listGetIndex},
        {"MON_INVITEMFRAME", Fn::invItemFrame},
        {"ISLEVEL", Fn::isLevel},
        {"SETCURRENTFIGURE", Fn::setCurrentFigure},
        {"DISTFROMWAYPOINT", Fn::waypoint},
        {"2DDISTFROMWAYPOINT", Fn::waypoint},
        {"ANGLEFROMWAYPOINT", Fn::waypoint},
        {"AMINWAYPOINT", Fn::waypoint},
        {"SETCURRENTITEM", Fn::setCurrentItem},
        {"ISCARRYING", Fn::isCarrying},
        {"ISCARRYINGANYTHING", Fn::isCarryingAnything},
        {"ISMYMOTION", Fn::motion},
        {"ISPLAYERSMOTION", Fn::motion},
        {"MOTIONEXISTS", Fn::motion},
        {"VELOCITYX", Fn::velocity},
        {"VELOCITYY", Fn::velocity},
        {"VELOCITYZ", Fn::velocity},
        {"ISHIDDEN", Fn::flag},
        {"ISINVULNERABLE", Fn::flag},
        {"AMINTRIGGER", Fn::amInTrigger},
        {"COMPASS", Fn::compass},
        {"HEADING", Fn::heading},
        {"ISINCOMBATMODE", Fn::isInCombatMode},
        {"ISKEYPRESSED", Fn::isKeyPressed},
        {"ISMYFORM", Fn::isMyForm},
        {"AMINEXTENT", Fn::amInExtent},
        {"ISCURRENTCAMERA", Fn::isCurrentCamera},
        {"COORDX", Fn::coord},
        {"COORDY", Fn::coord},
        {"COORDZ", Fn::coord},
        {"DISTFROMEXTENT", Fn::boxDistance},
        {"DISTFROMTRIGGER", Fn::boxDistance},
        {"DISTFROMITEM", Fn::itemDistance},
        {"2DDISTFROMITEM", Fn::itemDistance},
        {"2DDISTFROMCOORDS", Fn::distanceFromCoords},
        {"FINDNEXTFIGURE", Fn::findNextFigure},
        {"FADE", Fn::fade},
        {"RUNFLIC", Fn::showFunc},
        {"PLAYFLIC", Fn::showFunc},
        {"WASALTPRESSED", Fn::showFunc},
        {"CREDITSSTATE", Fn::showFunc},
        {"GETOPTDATA", Fn::showFunc},
        {"FIRE", Fn::missile},
        {"MAKEMISSILE", Fn::missile},
        {"ISAION", Fn::isAIOn},
        {"ISGRAVITYON", Fn::isGravityOn},
        {"ISKEYBOARDCAPTURED", Fn::isKeyboardCaptured},
        {"GETROOMAMBIENT", Fn::ambient},
        {"GETCAMERAAMBIENT", Fn::ambient},
        {"MODIFYVOLUMEOVERTIME", Fn::overtime},
        {"MODIFYPITCHOVERTIME", Fn::overtime},
    };
    return list;
}

// How long a sound stands in when it cannot be played: scripts wait on its handle like on a sound.
constexpr std::int64_t dummySoundTicks = 90;

// A timed VM handle of 90 ticks tagged "level", returned in place of a real sound.
std::int64_t dummySoundHandle(ScriptVM& machine) { return machine.timedHandle(dummySoundTicks, "level"); }

// The number of set bits of v at the positions lo to hi, a position of 64 or more reading the sign
// bit and a negative one reading 0. The count of sign-bit positions may exceed the signed range
// (lo <= 0, hi the largest integer, v = -1): it wraps, as the script's integers do.
std::int64_t countBits(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    // Examples: v = 11 (binary 1011) over positions 0 to 1 gives 2; v = -1 over 60 to 70 gives 4
    // for positions 60 to 63 plus 70 - 64 + 1 = 7 for the sign positions, so 11.
    if (lo > hi) return 0;
    std::uint64_t count = 0;
    for (std::int64_t p = std::max<std::int64_t>(lo, 0); p <= std::min<std::int64_t>(hi, 63); ++p)
        count += static_cast<std::uint64_t>(bitOf(v, p));
    // Positions from 64 up each read the sign bit, so a negative v adds one per such position.
    if (hi >= 64 && v < 0)
        count += static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(std::max<std::int64_t>(lo, 64)) + 1;
    return static_cast<std::int64_t>(count);
}

// "MONITOR ART FRAME n": the frame of an inventory picture, from the first table of the block that
// reads so.
std::optional<std::int64_t> monitorArtFrame(const ScriptBlock& block) {
    for (const ScriptTable& table : block.tables) {
        const auto& v = table.values;
        // A table needs more than three values with an integer last; anything between FRAME and
        // that integer is skipped, so MONITOR ART FRAME 4 gives 4.
        if (v.size() > 3 && pyStr(v[0]) == "MONITOR" && pyStr(v[1]) == "ART" && pyStr(v[2]) == "FRAME" &&
            v.back().isInt())
            return v.back().asInt();
    }
    return std::nullopt;
}

bool holds(const std::vector<std::int64_t>& keys, std::int64_t key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// Read nowhere in callFunction; whether a name is answered depends only on the dispatch table.
const std::set<std::string> World::modelledFuncs{
    "AMBIENT", "AMINEXTENT", "AMINTRIGGER", "ANGLEFROMENEMY", "ATTACKRADIUS", "COMPASS", "COORDX", "COORDY",
    "COORDZ", "COUNTBITS", "DISTFROMENEMY", "DISTFROMEXTENT", "DISTFROMITEM", "DISTFROMTRIGGER",
    "2DDISTFROMCOORDS", "2DDISTFROMITEM", "FADE", "RUNFLIC", "PLAYFLIC", "WASALTPRESSED", "CREDITSSTATE",
    "GETOPTDATA", "FINDNEXTFIGURE", "FIRE", "MAKEMISSILE", "GETCAMERAAMBIENT", "GETROOMAMBIENT",
    "GETSOUNDHANDLE", "HEADING", "ISAION", "ISGRAVITYON", "ISKEYBOARDCAPTURED", "ISCARRYING",
    "ISCARRYINGANYTHING", "ISCURRENTCAMERA", "ISHANDLEPLAYING", "ISHIDDEN", "ISINCOMBATMODE", "ISINVULNERABLE",
    "ISKEYPRESSED", "ISLEVEL", "ISMONITORRUNNING", "ISMYFORM", "ISMYMOTION", "ISPLAYERSMOTION", "ISSOUNDPLAYING",
    "MINORSUBTITLE", "MODIFYPITCHOVERTIME", "MODIFYVOLUMEOVERTIME", "MOTIONEXISTS", "RANDOM", "SETCURRENTFIGURE",
    "SETCURRENTITEM", "SOUND", "SUBTITLE", "VELOCITYX", "VELOCITYY", "VELOCITYZ", "DISTFROMWAYPOINT",
    "2DDISTFROMWAYPOINT", "ANGLEFROMWAYPOINT", "AMINWAYPOINT"};

// Exactly the four names that the dispatch table sends to the waypoint handler.
const std::set<std::string> World::waypointFuncs{"DISTFROMWAYPOINT", "2DDISTFROMWAYPOINT", "ANGLEFROMWAYPOINT",
                                                 "AMINWAYPOINT"};

// nullopt both for a name outside the table and for arguments that fail a case's guard.
std::optional<std::int64_t> World::callFunction(const std::string& name, const std::vector<ScriptValue>& args,
                                                ScriptProcess& process, const std::shared_ptr<Figure>& fig) {
    const auto entry = functionList().find(name);
    if (entry == functionList().end()) return std::nullopt;
    const std::size_t n = args.size();
    // Points to the first argument or is null with none; it is read only inside this call.
    const ScriptValue* first = n > 0 ? &args[0] : nullptr;
    ScriptVM* machine = vm();

    switch (entry->second) {
    case Fn::combatQuery:
        return combatQuery(fig.get(), name);
    case Fn::subtitle:
        if (!machine) return std::nullopt;
        // Without a VM no subtitle is shown and no value is given.
        return subtitle(args, name == "MINORSUBTITLE", std::nullopt);
    case Fn::sound: {
        if (n < 1) return std::nullopt;
        const std::optional<std::int64_t> index = soundIndex(args[0]);
        // An unknown sound still yields a handle when a VM exists, so a script waiting on it
        // resumes later; without a VM it gives 0.
        if (!index) return machine ? dummySoundHandle(*machine) : 0;
        // A current figure that is named but not found gives -1 with a warning; with no current
        // figure named the sound plays unplaced.
        if (process.curFig && !process.curFig->empty() && !fig) {
            warn(name + " " + pyStr(args[0]) + ": current figure " + *process.curFig + " not found");
            return -1;
        }
        // Volume defaults to 255 and pitch to 0; a non-integer in either place also takes the
        // default.
        const std::int64_t volume = n >= 2 && args[1].isInt() ? args[1].asInt() : 255;
        const std::int64_t pitch = n >= 3 && args[2].isInt() ? args[2].asInt() : 0;
        // Placed at the figure only when it has a position.
        const Figure* at = fig && fig->pos ? fig.get() : nullptr;
        return playSound(*index, volume, pitch, name == "AMBIENT", 1, at, nullptr);
    }
    case Fn::getSoundHandle: {
        if (!machine) return std::nullopt;
        if (const std::optional<std::int64_t> index = first ? soundIndex(*first) : std::nullopt) {
            // Searched newest first, returning the latest handle for this sound whose process is
            // still alive; with none, a dummy handle.
            for (auto sound = soundHandles.rbegin(); sound != soundHandles.rend(); ++sound)
                if (sound->index == *index && machine->process(sound->handle)) return sound->handle;
        }
        return dummySoundHandle(*machine);
    }
    case Fn::isSoundPlaying: {
        if (n < 1 || !machine) return std::nullopt;
        const std::optional<std::int64_t> index = soundIndex(args[0]);
        // Unlike SOUND, an unknown sound here simply reads as not playing.
        if (!index) return 0;
        for (const SoundHandle& sound : soundHandles)
            if (sound.index == *index && machine->process(sound.handle)) return 1;
        return 0;
    }
    case Fn::isHandlePlaying:
        if (!first || !first->isInt() || !machine) return 0;
        return machine->process(first->asInt()) ? 1 : 0;
    case Fn::random: {
        if (n < 2 || !args[0].isInt() || !args[1].isInt()) return std::nullopt;
        // The bounds may come in either order: RANDOM 5 2 draws like RANDOM 2 5, a count of 4 and
        // results 2 to 5.
        const std::int64_t lo = std::min(args[0].asInt(), args[1].asInt());
        const std::int64_t hi = std::max(args[0].asInt(), args[1].asInt());
        // hi - lo + 1 as an unsigned count: 0 stands for 2^64, the full range. For bounds whose
        // difference fits, this draws what randbelow(hi - lo + 1) draws.
        const std::uint64_t count = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + rng.below(count));
    }
    case Fn::countBits:
        if (n < 3 || !args[0].isInt() || !args[1].isInt() || !args[2].isInt()) return std::nullopt;
        return countBits(args[0].asInt(), args[1].asInt(), args[2].asInt());
    case Fn::isMonitorRunning:
        // A monitor screen always counts as running; otherwise open options do, and with neither
        // it reads 0.
        if (monitor()) return 1;
        return options() ? (options()->closed ? 0 : 1) : 0;
    case Fn::listGetIndex: {
        if (!monitor()) return 0;
        // An element that is not found reads 0, as does an element with nothing selected.
        const MonitorScreen::Element* element = monitor()->element(first ? pyStr(*first) : std::string());
        return element ? element->selected : 0;
    }
    case Fn::invItemFrame: {
        if (!first || !monitor()) return 0;
        const std::optional<std::string> selected = monitor()->selectedItem(pyStr(*first));
        if (!selected) return 0;
        const auto* item = items.get(*selected);
        if (!item || !machine) return 0;
        // The block named after the item, upper-cased, is tried before the block named by its
        // type; the first frame found wins.
        for (const std::string& block : {latin1UpperCased((*item)->name), (*item)->type}) {
            const auto found = machine->blocks.find(block);
            if (found == machine->blocks.end()) continue;
            if (const auto frame = monitorArtFrame(*found->second)) return *frame;
        }
        return 0;
    }
    case Fn::isLevel:
        return first && upper(*first) == level ? 1 : 0;
    case Fn::setCurrentFigure: {
        std::string wanted = first ? upper(*first) : std::string();
        // PLAYER stands for the player's own name once it is known.
        if (wanted == "PLAYER" && playerName()) wanted = *playerName();
        // A live figure, stored or only defined, answers 1 without changing the current figure;
        // only the type fallback below sets it.
        if (!killedFigures.contains(wanted) && (figures.contains(wanted) || data.figDefs.contains(wanted))) return 1;
        const std::shared_ptr<Figure> typed = figureByType(wanted);
        if (!typed) return 0;
        process.curFig = typed->name;
        return 1;
    }
    case Fn::waypoint:
        if (n < 2) return std::nullopt;
        return waypointQuery(process, name, args[0], args[1]);
    case Fn::setCurrentItem:
        if (!first) return 0;
        return setCurrentItem(process, fig.get(), pyStr(*first));
    case Fn::isCarrying:
        if (n < 1) return std::nullopt;
        // The optional second argument goes on as a string when present.
        return isCarryingItem(fig.get(), pyStr(args[0]), n >= 2 ? std::optional(pyStr(args[1])) : std::nullopt) ? 1 : 0;
    case Fn::isCarryingAnything:
        if (n < 1) return std::nullopt;
        return isCarrying(fig.get(), upper(args[0]), std::nullopt) ? 1 : 0;
    case Fn::motion: {
        if (n < 1) return std::nullopt;
        // ISPLAYERSMOTION tests the player; the other two test the current figure.
        const std::shared_ptr<Figure> target = name == "ISPLAYERSMOTION" ? player() : fig;
        if (!target) return 0;
        const std::string wanted = upper(args[0]);
        // MOTIONEXISTS asks only whether the figure's assets have the motion; the other two need
        // it to be playing and not finished.
        if (name == "MOTIONEXISTS") return target->assets && target->assets->motion(wanted) ? 1 : 0;
        return target->motion == wanted && !target->finished ? 1 : 0;
    }
    case Fn::velocity: {
        if (n < 1) return std::nullopt;
        const ScriptObject object = velocityFigure(args[0], fig, process);
        // The last letter picks the axis: X gives 0, Y 1 and Z 2.
        const std::size_t axis = static_cast<std::size_t>(name.back() - 'X');
        // A figure is tried before an item; the velocity is wrapped to 16 bits.
        if (object.fig) return wrap16(std::array{object.fig->vx, object.fig->vy, object.fig->vz}[axis]);
        if (object.item) return wrap16(object.item->vel[axis]);
        return 0;
    }
    case Fn::flag:
        if (!fig) return 0;
        return (name == "ISHIDDEN" ? fig->hidden : fig->invulnerable) ? 1 : 0;
    case Fn::amInTrigger:
        if (n < 2) return std::nullopt;
        return amInTrigger(process, args[0], args[1]);
    case Fn::compass:
        return compass(fig.get());
    case Fn::heading:
        return motionHeading(process, first ? *first : ScriptValue::ofStr("CURFIG"));
    case Fn::isInCombatMode:
        // Combat mode reads as 64, not 1.
        return fig && fig->combat ? 64 : 0;
    case Fn::isKeyPressed: {
        if (!first || !first->isInt()) return 0;
        // Only the low 8 bits count: 0x141 tests key 0x41, in either the held or the captured
        // list.
        const std::int64_t key = first->asInt() & 0xFF;
        return holds(keysHeld, key) || holds(keysCaptured, key) ? 1 : 0;
    }
    case Fn::isMyForm:
        if (!fig) return 0;
        if (!first || pyStr(*first).empty()) {
            warn("ISMYFORM: no form name");
            return 0;
        }
        // The figure's type is upper-cased before comparing, so the case of either side does not
        // matter.
        return latin1UpperCased(fig->type) == upper(*first) ? 1 : 0;
    case Fn::amInExtent:
        if (n < 2) return std::nullopt;
        return amInExtent(process, args[0], args[1]);
    case Fn::isCurrentCamera: {
        if (!first) return 0;
        // A camera being switched to wins over the current camera, which wins over the default.
        const std::optional<std::string>& current = switchingTo ? switchingTo : camera ? camera : defaultCamera;
        if (!current) return 0;
        const std::string wanted = upper(*first);
        // Either the camera's own name or its room's name matches.
        return wanted == *current || wanted == roomOf(*current) ? 1 : 0;
    }
    case Fn::coord: {
        if (!first) return std::nullopt;
        const ScriptObject object = scriptObject(process, *first);
        const std::optional<Vec3d> at = object.item ? itemEnginePos(*object.item)
                                        : object.fig ? object.fig->pos
                                                     : std::nullopt;
        if (!at) return 0;
        const std::size_t axis = static_cast<std::size_t>(name.back() - 'X');
        std::int64_t value = truncToInt64((*at)[axis]);
        // A figure's height includes its model root offset; an item's does not.
        if (axis == 2 && object.fig) value = wrapAdd(value, modelRootZ(*object.fig));
        // Answered in units of 256: an engine coordinate of 2560 reads 10.
        return shr(value, 8);
    }
    case Fn::boxDistance:
        if (n < 2) return std::nullopt;
        return boxDistance(process, name, args[0], args[1]);
    case Fn::itemDistance:
        return itemDistance(process, name);
    case Fn::distanceFromCoords:
        if (n < 3 || !args[1].isInt() || !args[2].isInt()) return std::nullopt;
        return distanceFromCoords(process, args[0], args[1].asInt(), args[2].asInt());
    case Fn::findNextFigure:
        return findFigure(process, false);
    case Fn::fade:
        return cmdFade(process, args);
    case Fn::showFunc:
        return cmdShowFunc(name, args, process);
    case Fn::missile:
        return name == "FIRE" ? cmdFire(process, args) : cmdMakeMissile(process, args);
    case Fn::isAIOn:
        // AI counts as on only while hold is 0.
        if (fig) return fig->hold == 0 ? 1 : 0;
        warn("ISAION: no current figure");
        return 0;
    case Fn::isGravityOn: {
        if (!first) return std::nullopt;
        const std::string wanted = upper(*first);
        // CURFIG stands for the process's current figure.
        const std::shared_ptr<Figure> found = figure(wanted == "CURFIG" ? process.curFig : std::optional(wanted));
        if (found) return found->gravity ? 1 : 0;
        // A matching item only silences the warning; items still read 0.
        const bool isItem = (wanted == "CURITEM" && items.contains(process.curItem.value_or(""))) ||
                            itemByType(wanted) != nullptr;
        if (!isItem) warn("ISGRAVITYON " + pyStr(*first) + ": no such object");
        return 0;
    }
    case Fn::isKeyboardCaptured:
        return keyboardCaptured ? 1 : 0;
    case Fn::ambient: {
        const std::int64_t handle = name == "GETROOMAMBIENT" ? roomAmbient : cameraAmbient;
        // No ambient handle, stored as 0, reads -1.
        return handle == 0 ? -1 : handle;
    }
    case Fn::overtime:
        return cmdOvertime(name, args);
    }
    return std::nullopt;
}

}  // namespace quarvane
