// Figures held by another figure's limb (GRABCRITTER, RELEASEFROMLIMB and the per-tick placement
// that makes a held figure follow the limb), and FREEHAND, which empties a hand of its item.
#include <algorithm>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "formats/SkeletonPose.h"
#include "script/ScriptProcess.h"
#include "world/DecimalNumber.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/ItemRules.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// The argument at `index` as upper-case text when it is a text; the empty text otherwise.
std::string argWord(const std::vector<ScriptValue>& args, std::size_t index) {
    if (index >= args.size() || !args[index].isStr()) return {};
    return latin1UpperCased(args[index].asStr());
}

// The first limb of the figure's skeleton whose upper-cased name is `limb`.
std::optional<std::size_t> limbIndex(const Figure& figure, const std::string& limb) {
    if (!figure.assets) return std::nullopt;
    const std::vector<Limb>& limbs = figure.assets->assets->skeleton.limbs;
    for (std::size_t i = 0; i < limbs.size(); ++i)
        if (latin1UpperCased(limbs[i].name) == limb) return i;
    return std::nullopt;
}

// The attachment numbers by name (I, J, K, LENGTH, X, Y, Z). Seven plain integers are taken in that
// order; anything else is read as number words, where only the first three may go unnamed.
std::map<std::string, std::int64_t> attachmentNumbers(const std::vector<std::string>& texts) {
    static constexpr std::array<const char*, 7> order{"I", "J", "K", "LENGTH", "X", "Y", "Z"};
    if (texts.size() == order.size()) {
        std::map<std::string, std::int64_t> plain;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto value = decimalNumber(texts[i]);
            if (!value) return ItemRules::parseNumbers(texts);
            plain[order[i]] = *value;
        }
        return plain;
    }
    return ItemRules::parseNumbers(texts);
}

std::int64_t numberOr0(const std::map<std::string, std::int64_t>& numbers, const char* name) {
    const auto found = numbers.find(name);
    return found == numbers.end() ? 0 : found->second;
}

// Degrees to 1/256 of a turn, truncated toward zero. Script numbers: the product wraps.
std::int64_t limbTurn(std::int64_t degrees) { return truncDiv(wrapMul(degrees, 32), 45); }
// Attachment distances to world units (1 gives 20, 10 gives 204), each division truncating.
std::int64_t limbUnits(std::int64_t value) { return truncDiv(wrapMul(truncDiv(wrapMul(value, 80), 10), 256), 100); }

}  // namespace

void World::cmdGrabCritter(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    const std::string object = argWord(args, 0);
    const std::string limb = argWord(args, 1);
    if (object.empty() || limb.empty()) {
        warn("GRABCRITTER: needs an object and a limb (error 0x123)");
        return;
    }
    const std::shared_ptr<Figure> holder = figure(process.curFig);
    if (!holder) {
        warn("GRABCRITTER: no current figure (error 0x4d)");
        return;
    }
    const std::shared_ptr<Figure> target = figure(std::optional<std::string>(object));
    if (!target) return;
    target->limbHolder = Figure::LimbHolder{holder->name, limb};
}

void World::cmdReleaseFromLimb(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    const std::string limb = argWord(args, 0);
    if (limb.empty()) {
        warn("RELEASEFROMLIMB: needs a limb (error 0x4f)");
        return;
    }
    const std::shared_ptr<Figure> holder = figure(process.curFig);
    if (!holder) {
        warn("RELEASEFROMLIMB: no current figure (error 0x4d)");
        return;
    }
    if (!limbIndex(*holder, limb)) {
        warn("RELEASEFROMLIMB " + limb + ": " + holder->type + " has no such limb (error 0x126)");
        return;
    }
    for (const std::string& key : figures.keys()) {
        Figure& held = **figures.get(key);
        if (held.limbHolder && held.limbHolder->holder == holder->name && held.limbHolder->limb == limb) {
            held.limbHolder.reset();
            return;
        }
    }
}

void World::cmdFreeHand(ScriptProcess& process, const std::vector<ScriptValue>& args) {
    const std::shared_ptr<Figure> fig = figure(process.curFig);
    if (!fig) {
        warn("FREEHAND: no current figure (error 0x4d)");
        return;
    }
    const std::string hand = argWord(args, 0);
    if (hand.empty()) {
        warn("FREEHAND: needs a hand (error 0x4f)");
        return;
    }
    const std::shared_ptr<Item> item = heldItem(*fig, hand);
    if (!item) return;

    if (hand != "RTHAND") {
        stowItem(*fig, *item);
        return;
    }
    // The item leaves the hand through the put-down motion's frame events; the script waits for it.
    fig->manualControl = false;
    if (!fig->setMotion("PUT_DOWN_RTHAND", false, false, true, false)) return;
    const std::int64_t token = fig->motId;
    // Both held weakly: the wait must not keep the figure (or the world) alive. A figure that is
    // gone, or no longer in the world's figure table, will never finish its motion, so it ends the
    // wait too.
    process.waitPred = [world = weak_from_this(), weak = std::weak_ptr<Figure>(fig), token] {
        const std::shared_ptr<Figure> held = weak.lock();
        const std::shared_ptr<World> self = world.lock();
        if (!held || !self) return true;
        const auto* stored = self->figures.get(held->name);
        if (!stored || stored->get() != held.get()) return true;
        return held->motId != token || held->finished;
    };
}

std::shared_ptr<Item> World::heldItem(const Figure& figure, const std::string& hand) const {
    for (const std::string& key : items.keys()) {
        const std::shared_ptr<Item>& item = *items.get(key);
        if (item->owner == figure.name && item->slot == hand) return item;
    }
    return nullptr;
}

bool World::stowItem(const Figure& figure, Item& item) {
    if (item.owner != figure.name || (item.slot != "LTHAND" && item.slot != "RTHAND")) return false;
    item.slot = "INVENTORY";
    item.pos.reset();
    return true;
}

void World::placeLimbHeld() {
    for (const std::string& key : figures.keys()) {
        Figure& held = **figures.get(key);
        if (!held.limbHolder) continue;
        const auto* holder = figures.get(held.limbHolder->holder);
        if (!holder) {
            held.limbHolder.reset();
            continue;
        }
        const std::optional<Vec3d> at = limbHeldPose(**holder, held, held.limbHolder->limb);
        if (!at) continue;
        held.pos = *at;
        held.prevPos = *at;
        held.lastGood = *at;
    }
}

std::optional<Vec3d> World::limbHeldPose(const Figure& holder, const Figure& held, const std::string& limb) const {
    if (!holder.pos || !holder.frames || holder.frames->empty()) return std::nullopt;
    const std::optional<std::size_t> li = limbIndex(holder, limb);
    if (!li) return std::nullopt;

    const Skeleton& skeleton = holder.assets->assets->skeleton;
    const std::vector<MotionFrame>& frames = *holder.frames;
    const auto last = static_cast<std::int64_t>(frames.size()) - 1;
    const SolvedPose solved = solve(skeleton, frames[static_cast<std::size_t>(std::clamp<std::int64_t>(holder.idx, 0, last))]);
    const Mat3& rot = solved.rot[*li];
    const auto length = static_cast<double>(skeleton.limbs[*li].length);
    Vec3d tip = solved.start[*li];
    for (std::size_t k = 0; k < 3; ++k) tip[k] += rot.r[1][k] * length;

    // The held figure's own block first, then its type's.
    std::vector<std::string> texts;
    const FigurePropertyTable& props = resources->figureProps();
    for (const std::string& block : {latin1UpperCased(held.name), latin1UpperCased(held.type)}) {
        const auto owner = props.find(block);
        if (owner == props.end()) continue;
        const auto values = owner->second.find("ON_" + limb);
        if (values == owner->second.end() || values->second.empty()) continue;
        for (const ScriptValue& value : values->second) texts.push_back(pyStr(value));
        break;
    }
    const std::map<std::string, std::int64_t> numbers = attachmentNumbers(texts);

    const Mat3 m = rot.rotated(limbTurn(numberOr0(numbers, "K")), 2)
                       .rotated(limbTurn(numberOr0(numbers, "I")), 0)
                       .rotated(limbTurn(numberOr0(numbers, "J")), 1);
    const Vec3d off = rot.apply({static_cast<double>(limbUnits(numberOr0(numbers, "X"))),
                                 static_cast<double>(limbUnits(numberOr0(numbers, "Y"))),
                                 static_cast<double>(limbUnits(numberOr0(numbers, "Z")))});
    const auto reach = static_cast<double>(limbUnits(numberOr0(numbers, "LENGTH")));
    Vec3d point{};
    for (std::size_t k = 0; k < 3; ++k) point[k] = (tip[k] + off[k]) + m.r[1][k] * reach;
    return Scene::place(std::span<const Point3>(&point, 1), *holder.pos, -holder.heading).front();
}

}  // namespace quarvane
