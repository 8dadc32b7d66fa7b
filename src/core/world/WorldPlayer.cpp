// Player control: once a tick the held keys, the continuous input and the queued key actions become
// the player's motions; and the two queued actions that run script blocks, use and the combat toggle.
#include <algorithm>

#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/ItemRules.h"
#include "world/Keys.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// Motions that fresh input may not cut through on its own, however they were started.
bool uncuttable(const std::string& motion) { return motion == "RECOIL" || motion == "DIE" || motion == "SUPER_REC"; }

bool hasMotion(const Figure& fig, std::string_view name) { return fig.assets && fig.assets->motion(name) != nullptr; }

// The stance the figure rests in: ATK_STAND in combat when its type has it, else STAND.
std::string idleMotion(const Figure& fig) { return fig.combat && hasMotion(fig, "ATK_STAND") ? "ATK_STAND" : "STAND"; }

// An AI process that has not ended keeps the keys away from the figure.
bool aiRunning(const Figure& fig) {
    const std::shared_ptr<ScriptProcess> ai = fig.aiProc.lock();
    return ai && !ai->done;
}

// The texts in order, each once.
std::vector<std::string> distinct(std::vector<std::string> names) {
    std::vector<std::string> out;
    for (std::string& name : names)
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
    return out;
}

}  // namespace

const std::set<std::string> World::turnWhileMoving{"WALK", "WALK_BACK", "RUN", "ATK_M8", "ATK_M2"};
const std::map<std::int64_t, std::int64_t> World::turnKeys{{75, -1}, {71, -1}, {77, 1}, {73, 1}};

std::optional<std::string> World::heldMotion(const Figure& figure) const {
    std::optional<std::string> fallback;
    for (auto key = keysHeld.rbegin(); key != keysHeld.rend(); ++key) {
        const std::optional<KeyAction> action = Keys::action(*key, keyMods, figure.combat, figure.motion);
        if (!action || action->kind() != KeyAction::Kind::motion) continue;
        std::string name = latin1UpperCased(action->text());
        // Turning and the two side moves give way to any real move held at the same time.
        if (turnMotions.contains(name) || name == "ATK_M4" || name == "ATK_M6") {
            if (!fallback) fallback = std::move(name);
            continue;
        }
        return name;
    }
    return fallback;
}

void World::applyPlayerInput() {
    const std::shared_ptr<Figure> hero = player();
    std::vector<KeyAction> queue;
    queue.swap(keyPending);  // a queued action lives until this call, used or not
    if (screenUp()) keysHeld.clear();

    const PlayerInput input = playerInput;
    // Activity is judged before the gate, so a burst of input is fresh only on its first tick even
    // when the figure was busy then.
    const bool active = input.forward != 0 || input.turn != 0 || input.attack || !queue.empty() || !keysHeld.empty();
    const bool fresh = active && !inputWasActive;
    inputWasActive = active;

    if (!hero) return;
    Figure& fig = *hero;
    if (!fig.pos || fig.go || aiRunning(fig) || fig.falling || fig.vz != 0 || fig.hold != 0) return;

    std::vector<KeyAction> actions;
    for (KeyAction& action : queue) {
        if (action.kind() != KeyAction::Kind::combatToggle) {
            actions.push_back(std::move(action));
            continue;
        }
        toggleCombat(fig);
        if ((fig.motion == "STAND" || fig.motion == "ATK_STAND") && hasMotion(fig, idleMotion(fig)))
            fig.setMotion(idleMotion(fig), true, false, true, false);
    }
    if (input.attack) actions.push_back(KeyAction::oneshot("shoot"));

    const std::optional<std::string> held = heldMotion(fig);
    const bool anyInput = input.forward != 0 || input.turn != 0 || held || !actions.empty();
    const bool heldTurns = held && turnWhileMoving.contains(*held) && !fig.motionGateRefuses(*held);

    std::string cur = fig.motion.value_or("");
    bool canBreak = false;
    if (!fresh || fig.finished)
        canBreak = fig.finished;
    else if ((fig.frozen && !fig.stopped) || fig.noIdle)
        canBreak = true;
    else if (fig.unwaited && fig.loop && !uncuttable(cur))
        canBreak = true;
    else
        canBreak = heldTurns;

    if (fig.frozen && !fig.stopped && !anyInput) return;

    // Taking control.
    if (fig.manualControl || cur == "STAND" || cur == "ATK_STAND" || manualMoves.contains(cur)) {
        if (anyInput) {
            fig.manualControl = true;
            if (canBreak) fig.setMotion("STAND", true, false, false, false);
        }
        if (!fig.manualControl) return;
    } else {
        if (!anyInput || !canBreak) return;
        fig.manualControl = true;
        fig.setMotion("STAND", true, false, false, false);
    }

    // Attack moves and item motions run to their end before the keys take over again.
    cur = fig.motion.value_or("");
    const bool attackMove = cur.starts_with("ATK_") && !manualMoves.contains(cur) && cur != "ATK_STAND";
    if (attackMove || ItemRules::itemMotions().contains(cur)) {
        if (!fig.finished) return;
        fig.setMotion(idleMotion(fig), true, false, false, false);
    }

    cur = fig.motion.value_or("");
    if (!manualMoves.contains(cur) && cur != "STAND" && cur != "ATK_STAND" && cur != "ATK_SHOOT" &&
        !turnMotions.contains(cur))
        return;

    if (turnWhileMoving.contains(cur)) {
        std::int64_t sum = input.turn;
        for (const std::int64_t key : keysHeld)
            if (const auto step = turnKeys.find(key); step != turnKeys.end()) sum += step->second;
        fig.heading += 4.0 * static_cast<double>((sum > 0) - (sum < 0));
    }

    for (const KeyAction& action : actions) {
        switch (action.kind()) {
            case KeyAction::Kind::motion:
            case KeyAction::Kind::oneshot: {
                const std::string name = latin1UpperCased(action.text());
                if (name == "SHOOT" || name == "ATK_SHOOT") {
                    spawnFor(fig, fig.name + "_ATK_SHOOT");
                    return;
                }
                if (hasMotion(fig, name)) {
                    fig.setMotion(name, false, false, true, false);
                    return;
                }
                warn(fig.type + " has no motion " + name);
                break;
            }
            case KeyAction::Kind::use: {
                const std::int64_t before = fig.motId;
                playerUse(fig);
                if (fig.go || aiRunning(fig) || fig.motId != before) return;
                break;
            }
            case KeyAction::Kind::pickup: playerPickup(fig); return;
            default: break;  // the other actions took effect when their key went down
        }
    }

    const std::string name = held                 ? *held
                             : input.forward > 0 ? (input.run ? "RUN" : "WALK")
                             : input.forward < 0 ? "WALK_BACK"
                                                 : idleMotion(fig);
    if (hasMotion(fig, name)) {
        if (fig.motion != name) fig.setMotion(name, true, false, true, false);
    } else if (held) {
        warn(fig.type + " has no motion " + name);
    }
}

std::vector<std::string> World::usableObjects(Figure& figure) {
    if (!figure.area) return {};
    const QueryHull hull = queryHull(figure);
    std::vector<std::string> names;
    for (const std::int64_t index : areaTriggers(*figure.area)) {
        if (index < 0 || index >= static_cast<std::int64_t>(data.triggers.size())) continue;  // a stale cache entry
        const Trigger& trigger = data.triggers[static_cast<std::size_t>(index)];
        if (boxesOverlap(hull.lo, hull.hi, trigger.lo, trigger.hi)) names.push_back(trigger.name);
    }
    return names;
}

std::optional<std::string> World::playerUse(Figure& figure) {
    ScriptVM* machine = vm();
    if (!machine) return std::nullopt;
    std::vector<std::shared_ptr<Item>> held;
    for (const std::string_view hand : ItemRules::hands)
        if (std::shared_ptr<Item> item = heldItem(figure, std::string(hand))) held.push_back(std::move(item));

    const auto used = [&](const std::string& block) {
        keyLog.push_back(KeyLogEntry{machine->tick, "use", LogValue::text(block)});
        return std::optional<std::string>(block);
    };
    // The first candidate the scripts define runs at once, about the figure and the item.
    const auto startFirst = [&](const std::vector<std::string>& candidates, const Item& item) -> std::optional<std::string> {
        for (const std::string& block : distinct(candidates)) {
            if (!machine->blocks.contains(block)) continue;
            ScriptContext context;
            context.curFig = figure.name;
            context.curItem = item.key;
            machine->spawn(block, {}, context, true, "level");
            return used(block);
        }
        return std::nullopt;
    };

    for (const std::string& object : usableObjects(figure)) {
        for (const std::shared_ptr<Item>& item : held) {
            const auto started = startFirst({object + "_" + item->name + "_USE", object + "_" + item->type + "_USE",
                                             item->type + "_" + object + "_USE"},
                                            *item);
            if (started) return started;
        }
        if (spawnFor(figure, object + "_USE")) return used(object + "_USE");
    }
    for (const std::shared_ptr<Item>& item : held)
        if (const auto started = startFirst({item->name + "_USE", item->type + "_USE"}, *item)) return started;
    return std::nullopt;
}

bool World::toggleCombat(Figure& figure) {
    figure.combat = !figure.combat;
    const bool combat = figure.combat;
    const std::string block = figure.name + (combat ? "_ENTER" : "_LEAVE") + "_COMBAT";
    std::string alternative = block;
    alternative.replace(alternative.find(figure.name), figure.name.size(), figure.type);
    const bool started = spawnFor(figure, block) || spawnFor(figure, alternative);
    const ScriptVM* machine = vm();
    keyLog.push_back(KeyLogEntry{machine ? machine->tick : 0, "combat", LogValue::boolean(combat)});
    return started;
}

}  // namespace quarvane
