// Figures held by another figure's limb (GRABCRITTER, RELEASEFROMLIMB and the per-tick placement
// that makes a held figure follow the limb), and FREEHAND, which empties a hand of its item.
#include <algorithm>

#include "formats/Latin1Case.h"
#include "formats/SkeletonPose.h"
#include "script/ScriptProcess.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/ItemRules.h"
#include "world/ScriptArgs.h"
#include "world/WaitConditions.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// The first limb of the figure's skeleton whose upper-cased name is `limb`.
std::optional<std::size_t> limbIndex(const Figure& figure, const std::string& limb) {
    // A figure without assets has no skeleton, so every limb counts as missing. Only the
    // skeleton's names are upper-cased here, so `limb` must already be upper case to match.
    if (!figure.assets) return std::nullopt;
    const std::vector<Limb>& limbs = figure.assets->assets->skeleton.limbs;
    for (std::size_t i = 0; i < limbs.size(); ++i)
        if (latin1UpperCased(limbs[i].name) == limb) return i;
    return std::nullopt;
}

}  // namespace

// GRABCRITTER only records the hold. placeLimbHeld moves the held figure to the limb each tick.
// The limb is not checked against the holder's skeleton here; an unknown limb makes limbHeldPose
// give nothing, so the target just stays where it is.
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
    // A target that does not resolve ends the statement without a warning. A figure that is
    // already held is taken over, since a figure keeps one holder.
    const std::shared_ptr<Figure> target = figure(std::optional<std::string>(object));
    if (!target) return;
    // The holder is kept by name, not by pointer. placeLimbHeld looks it up again each tick and
    // drops the hold once that name leaves the figure table.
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
    // Only the first matching figure, in table order, is released. If two figures hang from the
    // same limb, a second RELEASEFROMLIMB is needed for the other.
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
    // An empty hand ends the statement quietly, with no wait.
    const std::shared_ptr<Item> item = heldItem(*fig, hand);
    if (!item) return;

    // Every hand but the right one is stowed at once, with no motion and no wait. stowItem's
    // result is not checked.
    if (hand != "RTHAND") {
        stowItem(*fig, *item);
        return;
    }
    // The item leaves the hand through the put-down motion's frame events; the script waits for it.
    fig->manualControl = false;
    // If the put-down motion cannot start, the item stays in the hand and the script does not
    // wait.
    if (!fig->setMotion("PUT_DOWN_RTHAND", false, false, true, false)) return;
    const std::int64_t token = fig->motId;
    // Both held weakly: the wait must not keep the figure (or the world) alive. A figure that is
    // gone, or no longer in the world's figure table, will never finish its motion, so it ends the
    // wait too.
    process.waitPred = [world = weak_from_this(), weak = std::weak_ptr<Figure>(fig), token] {
        // The order matters: motionOver dereferences the locked pointer, so it is reached only
        // after figureLeft has found the figure still present.
        return figureLeft(world, weak) || motionOver(*weak.lock(), token);
    };
}

// Only an item owned by this figure and sitting in a hand slot moves. It keeps its owner, goes to
// INVENTORY and loses its world position.
bool World::stowItem(const Figure& figure, Item& item) {
    if (item.owner != figure.name || !item.slot || !ItemRules::isHand(*item.slot)) return false;
    item.slot = "INVENTORY";
    item.pos.reset();
    return true;
}

void World::placeLimbHeld() {
    for (const std::string& key : figures.keys()) {
        Figure& held = **figures.get(key);
        if (!held.limbHolder) continue;
        const auto* holder = figures.get(held.limbHolder->holder);
        // When the holder has left the table, whether killed or parked, the hold ends and the
        // figure stays where it was last placed.
        if (!holder) {
            held.limbHolder.reset();
            continue;
        }
        const std::optional<Vec3d> at = limbHeldPose(**holder, held, held.limbHolder->limb);
        // If no pose is found (the holder has no position or frames, or the limb is unknown), the
        // hold is kept and tried again next tick. The three positions below are set alike, as
        // placeCarried does for a carried figure.
        if (!at) continue;
        held.pos = *at;
        held.prevPos = *at;
        held.lastGood = *at;
    }
}

std::vector<std::string> World::figurePropTexts(const Figure& figure, const std::string& prop) const {
    const std::vector<ScriptValue>* values = resources->figurePropertyValues(figure.name, figure.type, prop);
    if (!values) return {};
    std::vector<std::string> texts;
    for (const ScriptValue& value : *values) texts.push_back(pyStr(value));
    return texts;
}

std::optional<Vec3d> World::limbHeldPose(const Figure& holder, const Figure& held, const std::string& limb) const {
    if (!holder.pos || !holder.frames || holder.frames->empty()) return std::nullopt;
    const std::optional<std::size_t> li = limbIndex(holder, limb);
    if (!li) return std::nullopt;

    // assets is known to be present here, because limbIndex only returns a value when it exists.
    const Skeleton& skeleton = holder.assets->assets->skeleton;
    const std::vector<MotionFrame>& frames = *holder.frames;
    const auto last = static_cast<std::int64_t>(frames.size()) - 1;
    // The frame index is clamped into range; for example, idx 12 with 10 frames uses frame 9.
    const SolvedPose solved = solve(skeleton, frames[static_cast<std::size_t>(std::clamp<std::int64_t>(holder.idx, 0, last))]);
    const Mat3& rot = solved.rot[*li];
    const auto length = static_cast<double>(skeleton.limbs[*li].length);
    Vec3d tip = solved.start[*li];
    // The tip is the limb's start plus its row 1 times its length, in skeleton space. With length
    // 40 and row 1 = (0,1,0), the tip lies 40 along y.
    for (std::size_t k = 0; k < 3; ++k) tip[k] += rot.r[1][k] * length;

    // The held figure's ON_<limb> property offsets it from the tip in the limb's frame. A missing
    // property gives an empty list.
    const ItemRules::Attachment placed =
        ItemRules::attach(rot, tip, ItemRules::attachmentNumbers(figurePropTexts(held, "ON_" + limb)));
    const Vec3d& point = placed.pos;
    // The skeleton-space point is turned by the holder's negated heading and moved to the holder's
    // position, giving a world point.
    return Scene::place(std::span<const Point3>(&point, 1), *holder.pos, -holder.heading).front();
}

}  // namespace quarvane
