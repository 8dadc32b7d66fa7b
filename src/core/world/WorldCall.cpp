// The world's side of the script machine's engine interface: every statement and function the
// machine does not run itself arrives in `call`, is recorded and, when the world does not model it,
// noted; statements then go down the statement list to the routine that carries them out, and the
// rest to the current figure. Functions are answered in WorldFunctions.cpp.
//
// The statement list is ordered, but no keyword appears in two rows, so the order shows only in one
// way: a row whose keyword matches and whose guard fails lets the statement fall through to the
// last row (the current figure). A hash table from keyword to row therefore gives the same result
// as walking the list.
#include <string_view>
#include <unordered_map>

#include "formats/Latin1Case.h"
#include "script/ScriptFile.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {

namespace {

using Args = std::vector<ScriptValue>;
using Inline = void (World::*)(ScriptProcess&, const Args&, const std::shared_ptr<Figure>&);

// One statement on its way down the list.
struct Stmt {
    World& world;
    const std::string& name;
    const Args& args;
    ScriptProcess& process;
    const std::shared_ptr<Figure>& fig;

    std::size_t n() const { return args.size(); }
    bool isStr(std::size_t i) const { return i < args.size() && args[i].isStr(); }
    bool isInt(std::size_t i) const { return i < args.size() && args[i].isInt(); }
    // Tells the route probe which routine the statement reaches, with the statement's arguments.
    void route(std::string_view routine) const { route(routine, args); }
    void route(std::string_view routine, const Args& passed) const {
        if (world.routeProbe) world.routeProbe(routine, passed);
    }
};

// A row carries the statement out and answers true, or answers false when its guard fails.
using Row = bool (*)(const Stmt&);

template <Inline routine>
bool carry(const Stmt& s, std::string_view label) {
    s.route(label);
    (s.world.*routine)(s.process, s.args, s.fig);
    return true;
}

// The row of a statement carried out by one of the dispatch's own routines, under a guard.
#define QV_INLINE(routine, guard) \
    [](const Stmt& s) { return (guard) && carry<&World::routine>(s, #routine); }

bool toMonitor(const Stmt& s) {
    s.route("cmdMonitor");
    s.world.cmdMonitor(s.name, s.args, s.process);
    return true;
}

bool audio(const Stmt& s) {
    s.route("cmdAudio");
    s.world.cmdAudio(s.name, s.args);
    return true;
}

bool presentation(const Stmt& s) {
    s.route("cmdPresentation");
    s.world.cmdPresentation(s.name, s.args, s.process);
    return true;
}

bool show(const Stmt& s) {
    s.route("cmdShow");
    s.world.cmdShow(s.name, s.args, s.process);
    return true;
}

std::unordered_map<std::string, Row> makeRows() {
    std::unordered_map<std::string, Row> rows{
        {"ADDENTRY", toMonitor},
        {"REMOVEENTRY", toMonitor},
        {"EXIT",
         [](const Stmt& s) {
             s.route("exitRequested");
             s.world.exitRequested = true;
             return true;
         }},
        {"ADDLOGENTRY", QV_INLINE(cmdAddLogEntry, s.n() >= 2)},
        {"REMOVELOGENTRY",
         [](const Stmt& s) {
             if (s.n() < 2) return false;
             // The entry is the last argument, whatever stands between.
             const std::string log = pyStr(s.args.front());
             const std::string entry = pyStr(s.args.back());
             if (s.world.routeProbe) s.route("removeLogEntry", {ScriptValue::ofStr(log), ScriptValue::ofStr(entry)});
             s.world.removeLogEntry(log, entry);
             return true;
         }},
        {"CAMERA", QV_INLINE(cmdCamera, s.isStr(0))},
        {"LOADLEVEL",
         [](const Stmt& s) {
             if (s.n() < 1) return false;
             s.route("cmdLoadLevel");
             s.world.cmdLoadLevel(s.args, s.process);
             return true;
         }},
        {"KILL", QV_INLINE(cmdKill, true)},
        {"CREATEFIGURE", QV_INLINE(cmdCreateFigure, s.n() >= 1)},
        {"CREATEITEM", QV_INLINE(cmdCreateItem, s.n() >= 1)},
        {"INDIVIDUALIZE",
         QV_INLINE(cmdIndividualizeItem, s.n() >= 2 && latin1UpperCased(pyStr(s.args[0])) == "CURITEM")},
        {"PLACEITEM", QV_INLINE(cmdPlaceItem, s.n() >= 1)},
        {"MAKEFLATOBJECT",
         [](const Stmt& s) {
             s.route("cmdMakeFlatObject");
             s.world.cmdMakeFlatObject(s.process, s.args);
             return true;
         }},
        {"EXPLODE",
         [](const Stmt& s) {
             s.route("cmdExplode");
             s.world.cmdExplode(s.process, s.args);
             return true;
         }},
        {"THROWCURITEM",
         [](const Stmt& s) {
             s.route("cmdThrowCurItem");
             s.world.cmdThrowCurItem(s.process, s.args);
             return true;
         }},
        {"SETFLOOROFPHYS",
         [](const Stmt& s) {
             s.route("cmdSetFloorOfPhys");
             s.world.cmdSetFloorOfPhys(s.process, s.args);
             return true;
         }},
        {"TELEPORTALLONPHYS",
         [](const Stmt& s) {
             s.route("cmdTeleportAllOnPhys");
             s.world.cmdTeleportAllOnPhys(s.process, s.args);
             return true;
         }},
        {"ANIMATE",
         [](const Stmt& s) {
             s.route("cmdAnimate");
             s.world.cmdAnimate(s.process, s.args);
             return true;
         }},
        {"SETREFERENT",
         [](const Stmt& s) {
             s.route("cmdSetReferent");
             s.world.cmdSetReferent(s.process, s.args);
             return true;
         }},
        {"INCVIRTUALSECONDS",
         [](const Stmt& s) {
             s.route("cmdIncVirtualSeconds");
             s.world.cmdIncVirtualSeconds(s.args);
             return true;
         }},
        {"FORCERELOAD",
         [](const Stmt& s) {
             s.route("cmdForceReload");
             s.world.cmdForceReload(s.process);
             return true;
         }},
        {"CHANGEMYFORM",
         [](const Stmt& s) {
             s.route("cmdChangeMyForm");
             s.world.cmdChangeMyForm(s.process, s.args);
             return true;
         }},
        {"GRABCRITTER",
         [](const Stmt& s) {
             s.route("cmdGrabCritter");
             s.world.cmdGrabCritter(s.process, s.args);
             return true;
         }},
        {"RELEASEFROMLIMB",
         [](const Stmt& s) {
             s.route("cmdReleaseFromLimb");
             s.world.cmdReleaseFromLimb(s.process, s.args);
             return true;
         }},
        {"FREEHAND",
         [](const Stmt& s) {
             s.route("cmdFreeHand");
             s.world.cmdFreeHand(s.process, s.args);
             return true;
         }},
        {"KILLCURITEM", QV_INLINE(cmdKillCurItem, true)},
        {"CAMERAAUTOACTIVATE", QV_INLINE(cmdCameraAutoActivate, s.n() >= 2 && s.isStr(0))},
        {"CAMERAFOLLOW", QV_INLINE(cmdCameraFollow, s.n() >= 1)},
        {"FINDFIRSTFIGURE",
         [](const Stmt& s) {
             s.route("findFigure");
             s.world.findFigure(s.process, true);
             return true;
         }},
        {"GRAVITY", QV_INLINE(cmdGravity, s.n() >= 1)},
        {"COLLISIONS", QV_INLINE(cmdCollisions, s.n() >= 1)},
        {"BOUNCINESS", QV_INLINE(cmdBounciness, s.n() >= 2)},
        {"STOPVELOCITY", QV_INLINE(cmdStopVelocity, s.n() >= 1)},
        {"SETVELOCITY", QV_INLINE(cmdSetVelocity, s.n() >= 4 && s.isInt(1) && s.isInt(2) && s.isInt(3))},
        {"LEAP", QV_INLINE(cmdLeap, s.n() >= 3 && s.isInt(s.n() - 2) && s.isInt(s.n() - 1))},
        {"LINKMETOCAMERAS",
         [](const Stmt& s) {
             if (s.n() < 1) return false;
             s.route("linkToCameras");
             s.world.linkToCameras(s.process, s.args);
             return true;
         }},
        {"DEFINEVIEWINGCAMS", QV_INLINE(cmdDefineViewingCams, s.fig && s.fig->viewCams)},
        {"ADDVIEWINGCAMS", QV_INLINE(cmdAddViewingCams, s.fig && s.fig->viewCams)},
        {"STOPSOUND", QV_INLINE(cmdStopSound, s.n() >= 1 && s.world.vm())},
        {"STOPALLSOUNDS", QV_INLINE(cmdStopAllSounds, s.world.vm() != nullptr)},
        {"STOPAMBIENT", QV_INLINE(cmdStopAmbient, s.n() >= 1 && s.world.vm())},
        {"MUSIC", QV_INLINE(cmdMusic, s.n() >= 1)},
        {"CAPTUREKEYBOARD",
         [](const Stmt& s) {
             s.route("cmdCaptureKeyboard");
             s.world.cmdCaptureKeyboard(s.process, s.args);
             return true;
         }},
        {"RELEASEKEYBOARD",
         [](const Stmt& s) {
             s.route("cmdReleaseKeyboard");
             s.world.cmdReleaseKeyboard();
             return true;
         }},
        {"APPLY", QV_INLINE(cmdApply, s.n() >= 1)},
        {"AI", QV_INLINE(cmdAIWords, s.n() >= 1)},
    };
    for (const std::string& name : World::audioStmts) rows.emplace(name, audio);
    for (const std::string& name : World::presentationStmts) rows.emplace(name, presentation);
    for (const std::string& name : World::showStmts) rows.emplace(name, show);
    return rows;
}

#undef QV_INLINE

const std::unordered_map<std::string, Row>& statementRows() {
    static const std::unordered_map<std::string, Row> rows = makeRows();
    return rows;
}

bool isMonitorName(const std::string& name) { return name.starts_with("MON_"); }

}  // namespace

const std::set<std::string> World::modelledStmts{
    "EXIT", "JUMPON", "STARTFLIC", "STOPFLIC", "SETFLICRATE", "FLICLOOP", "FREEZE", "THAW", "MENU", "UNMENU",
    "ADDKEY", "DEBUG", "DEBUGINFO", "CAPTION", "CHANGEPALETTE", "RUMBLE", "SET_PTR_MOVEMENT", "SET_PTR_PRESS_TIME",
    "ADDAVOIDANCEPOINT", "ADDENTRY", "ADDLOGENTRY", "ADDTOPITCH", "ADDVIEWINGCAMS", "AI", "ANIMATE", "APPLY",
    "BANKINSFX", "BOUNCINESS", "CAMERA", "CAMERAAUTOACTIVATE", "CAMERAFOLLOW", "CAPTUREKEYBOARD", "CHANGEMYFORM",
    "COLLISIONS", "COMBATMODE", "CONFRONTENEMY", "CREATEFIGURE", "CREATEITEM", "DAMAGE", "DEFINEENEMY",
    "DEFINEVIEWINGCAMS", "EXPLODE", "FACE", "FINDFIRSTFIGURE", "FLOATATHEIGHT", "FORCERELOAD", "FREEHAND", "GO",
    "GRABCRITTER", "GRAVITY", "INCVIRTUALSECONDS", "INDIVIDUALIZE", "INVULNERABLE", "KILL", "KILLCURITEM", "LEAP",
    "LINKMETOCAMERAS", "LOADLEVEL", "MAKEFLATOBJECT", "MOTION", "MUSIC", "PLACEITEM", "RELEASEFROMLIMB",
    "RELEASEKEYBOARD", "REMOVEAVOIDANCEPOINT", "REMOVEENTRY", "REMOVELOGENTRY", "REPLACESOUND", "REVERTSOUND",
    "REVERTSOUNDCACHE", "SETAI", "SETFLOOROFPHYS", "SETPITCH", "SETREFERENT", "SETSOUNDCACHE", "SETVELOCITY",
    "SETVOLUME", "SNAPTOPOSE", "SPARWITHPLAYER", "STOPALLSOUNDS", "STOPAMBIENT", "STOPMOTION", "STOPSOUND",
    "STOPVELOCITY", "TELEPORTALLONPHYS", "THROWCURITEM", "TURN", "TURNTOENEMY"};

ScriptValue World::call(CallKind kind, const std::string& name, const std::vector<ScriptValue>& args,
                        ScriptProcess& process) {
    if (recordLog) {
        const ScriptVM* machine = vm();
        log().push_back(Entry{machine ? machine->tick : 0, process.block ? process.block->name : std::string(), kind,
                              name, args});
    }

    const bool function = kind == CallKind::function;
    if (!isMonitorName(name) && !(function ? modelledFuncs : modelledStmts).contains(name))
        noteUnmodelled(name + ": unmodelled " + (function ? "function" : "statement") + " (ignored)");

    // Held for the whole call: a statement may take the figure out of the table.
    std::shared_ptr<Figure> fig;
    if (name != "CREATEFIGURE") fig = figure(process.curFig);

    if (function) return ScriptValue::ofInt(callFunction(name, args, process, fig).value_or(0));

    const Stmt stmt{*this, name, args, process, fig};
    if (isMonitorName(name)) {
        toMonitor(stmt);
        return ScriptValue::ofInt(0);
    }
    const auto& rows = statementRows();
    if (const auto row = rows.find(name); row != rows.end() && row->second(stmt)) return ScriptValue::ofInt(0);
    if (fig) {
        stmt.route("callFigure");
        callFigure(name, args, process, *fig);
    }
    return ScriptValue::ofInt(0);
}

void World::noteUnmodelled(const std::string& note) {
    if (noted_.insert(note).second) unmodelled.push_back(note);
}

}  // namespace quarvane
