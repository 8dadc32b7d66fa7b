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
#include "world/ScriptArgs.h"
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
};

// A row of the list: the routine it hands the statement to (its name, as in World.h), the guard
// that must hold for the row to take the statement, and the call of the routine.
struct Row {
    std::string_view routine;
    bool (*guard)(const Stmt&);
    void (*carry)(const Stmt&);
};

bool always(const Stmt&) { return true; }

template <Inline routine>
void carryInline(const Stmt& s) {
    (s.world.*routine)(s.process, s.args, s.fig);
}

// The row of a statement carried out by one of the dispatch's own routines, under a guard.
#define QV_INLINE(routine, guard) \
    Row { #routine, [](const Stmt& s) -> bool { return (guard); }, carryInline<&World::routine> }

const Row toMonitor{"cmdMonitor", always, [](const Stmt& s) { s.world.cmdMonitor(s.name, s.args, s.process); }};
const Row audio{"cmdAudio", always, [](const Stmt& s) { s.world.cmdAudio(s.name, s.args); }};
const Row presentation{"cmdPresentation", always,
                       [](const Stmt& s) { s.world.cmdPresentation(s.name, s.args, s.process); }};
const Row show{"cmdShow", always, [](const Stmt& s) { s.world.cmdShow(s.name, s.args, s.process); }};
// The last row: whatever no other row took goes to the current figure, when there is one.
const Row toFigure{"callFigure", [](const Stmt& s) { return s.fig != nullptr; },
                   [](const Stmt& s) { s.world.callFigure(s.name, s.args, s.process, *s.fig); }};

std::unordered_map<std::string, Row> makeRows() {
    std::unordered_map<std::string, Row> rows{
        {"ADDENTRY", toMonitor},
        {"REMOVEENTRY", toMonitor},
        {"EXIT", {"exitRequested", always, [](const Stmt& s) { s.world.exitRequested = true; }}},
        {"ADDLOGENTRY", QV_INLINE(cmdAddLogEntry, s.n() >= 2)},
        {"REMOVELOGENTRY",
         {"removeLogEntry", [](const Stmt& s) { return s.n() >= 2; },
          [](const Stmt& s) {
              // The entry is the last argument, whatever stands between.
              s.world.removeLogEntry(pyStr(s.args.front()), pyStr(s.args.back()));
          }}},
        {"CAMERA", QV_INLINE(cmdCamera, s.isStr(0))},
        {"LOADLEVEL", {"cmdLoadLevel", [](const Stmt& s) { return s.n() >= 1; },
                       [](const Stmt& s) { s.world.cmdLoadLevel(s.args, s.process); }}},
        {"KILL", {"cmdKill", always, carryInline<&World::cmdKill>}},
        {"CREATEFIGURE", QV_INLINE(cmdCreateFigure, s.n() >= 1)},
        {"CREATEITEM", QV_INLINE(cmdCreateItem, s.n() >= 1)},
        {"INDIVIDUALIZE",
         QV_INLINE(cmdIndividualizeItem, s.n() >= 2 && upper(s.args[0]) == "CURITEM")},
        {"PLACEITEM", QV_INLINE(cmdPlaceItem, s.n() >= 1)},
        {"MAKEFLATOBJECT",
         {"cmdMakeFlatObject", always, [](const Stmt& s) { s.world.cmdMakeFlatObject(s.process, s.args); }}},
        {"EXPLODE", {"cmdExplode", always, [](const Stmt& s) { s.world.cmdExplode(s.process, s.args); }}},
        {"THROWCURITEM",
         {"cmdThrowCurItem", always, [](const Stmt& s) { s.world.cmdThrowCurItem(s.process, s.args); }}},
        {"SETFLOOROFPHYS",
         {"cmdSetFloorOfPhys", always, [](const Stmt& s) { s.world.cmdSetFloorOfPhys(s.process, s.args); }}},
        {"TELEPORTALLONPHYS",
         {"cmdTeleportAllOnPhys", always, [](const Stmt& s) { s.world.cmdTeleportAllOnPhys(s.process, s.args); }}},
        {"ANIMATE", {"cmdAnimate", always, [](const Stmt& s) { s.world.cmdAnimate(s.process, s.args); }}},
        {"SETREFERENT",
         {"cmdSetReferent", always, [](const Stmt& s) { s.world.cmdSetReferent(s.process, s.args); }}},
        {"INCVIRTUALSECONDS",
         {"cmdIncVirtualSeconds", always, [](const Stmt& s) { s.world.cmdIncVirtualSeconds(s.args); }}},
        {"FORCERELOAD", {"cmdForceReload", always, [](const Stmt& s) { s.world.cmdForceReload(s.process); }}},
        {"CHANGEMYFORM",
         {"cmdChangeMyForm", always, [](const Stmt& s) { s.world.cmdChangeMyForm(s.process, s.args); }}},
        {"GRABCRITTER",
         {"cmdGrabCritter", always, [](const Stmt& s) { s.world.cmdGrabCritter(s.process, s.args); }}},
        {"RELEASEFROMLIMB",
         {"cmdReleaseFromLimb", always, [](const Stmt& s) { s.world.cmdReleaseFromLimb(s.process, s.args); }}},
        {"FREEHAND", {"cmdFreeHand", always, [](const Stmt& s) { s.world.cmdFreeHand(s.process, s.args); }}},
        {"KILLCURITEM", {"cmdKillCurItem", always, carryInline<&World::cmdKillCurItem>}},
        {"CAMERAAUTOACTIVATE", QV_INLINE(cmdCameraAutoActivate, s.n() >= 2 && s.isStr(0))},
        {"CAMERAFOLLOW", QV_INLINE(cmdCameraFollow, s.n() >= 1)},
        {"FINDFIRSTFIGURE", {"findFigure", always, [](const Stmt& s) { s.world.findFigure(s.process, true); }}},
        {"GRAVITY", QV_INLINE(cmdGravity, s.n() >= 1)},
        {"COLLISIONS", QV_INLINE(cmdCollisions, s.n() >= 1)},
        {"BOUNCINESS", QV_INLINE(cmdBounciness, s.n() >= 2)},
        {"STOPVELOCITY", QV_INLINE(cmdStopVelocity, s.n() >= 1)},
        {"SETVELOCITY", QV_INLINE(cmdSetVelocity, s.n() >= 4 && s.isInt(1) && s.isInt(2) && s.isInt(3))},
        {"LEAP", QV_INLINE(cmdLeap, s.n() >= 3 && s.isInt(s.n() - 2) && s.isInt(s.n() - 1))},
        {"LINKMETOCAMERAS", {"linkToCameras", [](const Stmt& s) { return s.n() >= 1; },
                             [](const Stmt& s) { s.world.linkToCameras(s.process, s.args); }}},
        {"DEFINEVIEWINGCAMS", QV_INLINE(cmdDefineViewingCams, s.fig && s.fig->viewCams)},
        {"ADDVIEWINGCAMS", QV_INLINE(cmdAddViewingCams, s.fig && s.fig->viewCams)},
        {"STOPSOUND", QV_INLINE(cmdStopSound, s.n() >= 1 && s.world.vm())},
        {"STOPALLSOUNDS", QV_INLINE(cmdStopAllSounds, s.world.vm() != nullptr)},
        {"STOPAMBIENT", QV_INLINE(cmdStopAmbient, s.n() >= 1 && s.world.vm())},
        {"MUSIC", QV_INLINE(cmdMusic, s.n() >= 1)},
        {"CAPTUREKEYBOARD",
         {"cmdCaptureKeyboard", always, [](const Stmt& s) { s.world.cmdCaptureKeyboard(s.process, s.args); }}},
        {"RELEASEKEYBOARD", {"cmdReleaseKeyboard", always, [](const Stmt& s) { s.world.cmdReleaseKeyboard(); }}},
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

// The current figure of the calling process, made from the level's definitions when needed; none
// for CREATEFIGURE.
std::shared_ptr<Figure> callerFigure(World& world, const std::string& name, const ScriptProcess& process) {
    return name == "CREATEFIGURE" ? nullptr : world.figure(process.curFig);
}

// The row that takes the statement; none when no row does and there is no current figure.
const Row* rowOf(const Stmt& s) {
    if (isMonitorName(s.name)) return &toMonitor;
    const auto& rows = statementRows();
    if (const auto row = rows.find(s.name); row != rows.end() && row->second.guard(s)) return &row->second;
    return toFigure.guard(s) ? &toFigure : nullptr;
}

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
    const std::shared_ptr<Figure> fig = callerFigure(*this, name, process);

    if (function) return ScriptValue::ofInt(callFunction(name, args, process, fig).value_or(0));

    const Stmt stmt{*this, name, args, process, fig};
    if (const Row* row = rowOf(stmt)) row->carry(stmt);
    return ScriptValue::ofInt(0);
}

std::optional<std::string_view> World::statementRoutine(const std::string& name, const std::vector<ScriptValue>& args,
                                                        ScriptProcess& process) {
    const std::shared_ptr<Figure> fig = callerFigure(*this, name, process);
    const Row* row = rowOf(Stmt{*this, name, args, process, fig});
    return row ? std::optional<std::string_view>(row->routine) : std::nullopt;
}

void World::noteUnmodelled(const std::string& note) {
    if (noted_.insert(note).second) unmodelled.push_back(note);
}

}  // namespace quarvane
