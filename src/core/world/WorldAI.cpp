// Figure AI, the CONFRONTENEMY turn and avoidance points: the statements that set them, and their
// progress once a tick per figure (the AI block started when it may run, the turn towards the
// enemy advanced), both before the figure's motion advances. INDIVIDUALIZE renames a figure.
#include <algorithm>
#include <cmath>

#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/ItemState.h"
#include "world/WaitConditions.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// The turn a CONFRONTENEMY settles within, in degrees either way.
constexpr double confrontSettle = 11.25;
// Ticks a settled turn lasts before its waiter goes on.
constexpr std::int64_t confrontLinger = 2;
// Limb angles are in 1/256 of a turn.
constexpr double degreesPerTurnUnit = 45 * 0.03125;

// The turn (degrees, positive to the left) a turning motion has made since its first frame: the
// part of the figure's facing that its heading does not hold yet.
double motionTurn(const Figure& fig) {
    if (!fig.turning() || !fig.frames || fig.frames->empty()) return 0;
    const auto rootZ = [](const MotionFrame& frame) -> std::int64_t { return frame.limbs.empty() ? 0 : frame.limbs[0][2]; };
    const auto last = static_cast<std::int64_t>(fig.frames->size()) - 1;
    const MotionFrame& now = (*fig.frames)[static_cast<std::size_t>(std::clamp<std::int64_t>(fig.idx, 0, last))];
    return static_cast<double>(rootZ(now) - rootZ(fig.frames->front())) * degreesPerTurnUnit;
}

}  // namespace

void World::cmdAI(Figure& fig, bool on, bool stop, ScriptProcess* proc) {
    const std::shared_ptr<ScriptProcess> ai = fig.aiProc.lock();
    if (!on) {
        fig.hold += 1;
        if (ai && !ai->done) ai->suspended = true;
        if (fig.hold == 1 && stop) stopFigure(fig, true);
        if (proc && ai && proc == ai.get()) proc->yieldNow = true;
        return;
    }
    if (const ScriptVM* machine = vm()) {
        // The record itself: a figure without one yet is not dead (objectRecord would answer zeros).
        const auto record = machine->objects.find(objectKey(fig.name));
        if (record != machine->objects.end() && !record->second.empty() && record->second[0].isInt() &&
            record->second[0].asInt() < 1) {
            warn("AI ON: " + fig.name + " is dead");
            return;
        }
    }
    fig.hold = std::max<std::int64_t>(fig.hold - 1, 0);
    if (ai && !ai->done) ai->suspended = false;
    if (fig.hold == 0 && player().get() == &fig) requestIdle(fig);
}

void World::startEnabledAI(Figure& fig) {
    ScriptVM* machine = vm();
    if (!machine || fig.hold != 0 || !fig.aiType || fig.aiType->empty()) return;
    const std::string block = latin1UpperCased(*fig.aiType + "_AI");
    if (!machine->blocks.contains(block)) return;
    if (fig.hidden || !fig.pos || hitPoints(fig) < 1) return;
    if (const std::shared_ptr<ScriptProcess> ai = fig.aiProc.lock(); ai && !ai->done) return;
    ScriptContext context;
    context.curFig = fig.name;
    context.owner = "level";
    // Not run now: the VM runs it in its next tick.
    fig.aiProc = machine->spawn(block, {}, context, false, "level");
}

void World::startConfront(Figure& fig, ScriptProcess& process) {
    const std::shared_ptr<Figure> enemy = figure(fig.enemy);
    if (!enemy || !fig.pos) return;
    const char* left = fig.combat ? "ATK_M4" : "TURN_LEFT";
    const char* right = fig.combat ? "ATK_M6" : "TURN_RIGHT";
    if (!fig.frames || fig.frames->empty() || !fig.assets || !fig.assets->motion(left) || !fig.assets->motion(right)) {
        turnToEnemy(fig, std::nullopt);
        return;
    }
    auto task = std::make_shared<ConfrontTask>();
    fig.confront = task;

    // A newer task, the figure leaving the table (or its name passing to another figure) and the
    // world's end all release the waiter.
    process.waitPred = [world = weak_from_this(), weak = std::weak_ptr<Figure>(sharedFigure(*this, fig)),
                        mine = std::weak_ptr<ConfrontTask>(task)] {
        if (figureLeft(world, weak)) return true;
        const std::shared_ptr<Figure> held = weak.lock();
        const std::shared_ptr<ConfrontTask> task = mine.lock();
        return !task || held->confront != task;
    };
}

void World::updateConfront(Figure& fig) {
    if (!fig.confront) return;
    ConfrontTask& task = *fig.confront;
    if (task.settled) {
        task.count += 1;
        if (task.count >= confrontLinger) fig.confront.reset();
        return;
    }
    const std::shared_ptr<Figure> enemy = figure(fig.enemy);
    if (!enemy || !enemy->pos || !fig.pos || !fig.frames || fig.frames->empty()) {
        fig.confront.reset();
        return;
    }
    const double d = relAngle(fig, *enemy->pos) - motionTurn(fig);
    if (std::fabs(d) < confrontSettle) {
        stopFigure(fig, false);
        turnToEnemy(fig, std::nullopt);
        task.settled = true;
        return;
    }
    const char* wanted = fig.combat ? (d > 0 ? "ATK_M4" : "ATK_M6") : (d > 0 ? "TURN_LEFT" : "TURN_RIGHT");
    if (fig.motion == wanted) return;
    if (!fig.motionGateRefuses(wanted)) fig.setMotion(wanted, true, false, true, false);
}

void World::turnToEnemy(Figure& fig, std::optional<double> limit) {
    const std::shared_ptr<Figure> enemy = figure(fig.enemy);
    if (!enemy || !fig.pos || !enemy->pos) return;
    double a = relAngle(fig, *enemy->pos);
    if (limit) a = std::clamp(a, -*limit, *limit);
    fig.heading -= a;
}

void World::addAvoidance(Figure& fig, const std::string& point, const ScriptValue& radius) {
    const std::string name = objectKey(point);
    constexpr std::size_t most = 8;
    if (radius.isInt() && radius.asInt() >= 1 && target(name) && fig.avoid.size() < most) {
        const bool known = std::any_of(fig.avoid.begin(), fig.avoid.end(), [&](const Figure::Avoid& a) { return a.name == name; });
        if (!known) fig.avoid.push_back(Figure::Avoid{name, radius.asInt()});
        return;
    }
    warn("ADDAVOIDANCEPOINT " + name + " " + pyStr(radius) + ": refused");
}

void World::removeAvoidance(Figure& fig, const std::string& point) {
    // Every entry is searched, the eighth too: a point that can be added can be removed.
    const std::string name = objectKey(point);
    const auto found = std::find_if(fig.avoid.begin(), fig.avoid.end(), [&](const Figure::Avoid& a) { return a.name == name; });
    if (found != fig.avoid.end()) fig.avoid.erase(found);
}

void World::renameFigure(Figure& fig, const std::string& newName, ScriptProcess& process) {
    if (newName == fig.name) return;
    // Renaming onto a live figure would drop that figure from the table without killing it.
    if (figures.contains(newName)) {
        warn("INDIVIDUALIZE " + newName + ": a figure of that name exists");
        return;
    }
    const std::string oldName = fig.name;
    figures = figures.renaming(oldName, newName);
    fig.name = newName;
    if (playerName() == oldName) setPlayerName(newName);
    process.curFig = newName;
    if (ScriptVM* machine = vm()) machine->renameObject(oldName, newName);
    renameFigureLinks(oldName, newName);
}

void World::renameFigureLinks(const std::string& oldName, const std::string& newName) {
    const auto relink = [&](std::optional<std::string>& link) {
        if (link == oldName) link = newName;
    };
    // Items it holds stay its own, so they travel with it and its hands do not read as empty.
    for (const std::shared_ptr<Item>& item : items.values()) relink(item->owner);
    // "PLAYER" stands for whoever the player is and needs no change.
    for (const std::shared_ptr<Figure>& other : figures.values()) {
        relink(other->enemy);
        if (other->limbHolder && other->limbHolder->holder == oldName) other->limbHolder->holder = newName;
    }
    // Every process that works on the figure (its AI among them), not only the caller.
    if (ScriptVM* machine = vm())
        for (const std::shared_ptr<ScriptProcess>& running : machine->processes()) relink(running->curFig);

    const auto moveKey = [&](auto& table) {
        auto entry = table.extract(oldName);
        table.erase(newName);
        if (!entry.empty()) {
            entry.key() = newName;
            table.insert(std::move(entry));
        }
    };
    moveKey(itemState->pickTargets);
    moveKey(itemState->cueSeen);
    for (auto& [handle, sound] : soundPos)
        if (sound.key == oldName) sound.key = newName;
    if (follow == oldName) follow = newName;

    // A lookup of the old name must not build the figure a second time from the level's definition.
    killedFigures.insert(oldName);
    killedFigures.erase(newName);
}

}  // namespace quarvane
