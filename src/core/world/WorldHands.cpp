// Items in the hands and on the floor: where a placed item goes, which hand a figure takes an item
// in, where a dropped item comes to rest and how it lies, which item the pick-up key is about and
// which motion it starts, and where a held item is in the figure's own frame and in the world.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "formats/SkeletonPose.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/ItemRules.h"
#include "world/ItemState.h"
#include "world/Missile.h"
#include "world/MotionMaths.h"
#include "world/Physics.h"
#include "world/ScriptArgs.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// When a dead body lies within bodySearchRadius in the plane, pickupCandidate widens its reach to
// bodySearchReach and lifts the angle limit.
constexpr std::int64_t bodySearchRadius = 2048;
constexpr std::int64_t bodySearchReach = 4096;
constexpr double bodySearchCone = 1000;  // wider than any angle: no limit

// Floors toward negative infinity to a multiple of 256; for example, 700 gives 512, 2304 stays
// 2304 and -1 gives -256.
std::int64_t roundDown256(std::int64_t value) { return floorDiv(value, 256) * 256; }

const Skeleton* skeletonOf(const Figure& figure) {
    return figure.assets ? &figure.assets->assets->skeleton : nullptr;
}

// Compares against limb names upper-cased, so callers pass an upper-cased name. Returns false for
// a figure without assets.
bool hasLimb(const Figure& figure, const std::string& name) {
    const Skeleton* skeleton = skeletonOf(figure);
    if (!skeleton) return false;
    for (const Limb& limb : skeleton->limbs)
        if (latin1UpperCased(limb.name) == name) return true;
    return false;
}

// A name absent from the parsed numbers counts as 0.
std::int64_t numberOr0(const std::map<std::string, std::int64_t>& numbers, const char* name) {
    const auto found = numbers.find(name);
    return found == numbers.end() ? 0 : found->second;
}

// Degrees to whole 1/256 of a turn, truncated toward zero.
std::int64_t turnSteps(std::int64_t degrees) { return truncDiv(wrapMul(degrees, 256), 360); }
// Hundredths of the figure unit (8 x 256 world units) to world units, truncated toward zero.
std::int64_t gripUnits(std::int64_t value) { return truncDiv(wrapMul(value, 8 * 256), 100); }

// Rotates a point in the figure's own frame by -heading and moves it to the figure's position.
// Requires figure.pos.
Vec3d placeOnFigure(const Vec3d& point, const Figure& figure) {
    const Point3 at = *figure.pos;
    return Scene::place(std::span<const Point3>(&point, 1), at, -figure.heading).front();
}

}  // namespace

bool World::placeItem(const Figure* figure, Item& item, const std::string& where, const std::vector<ScriptValue>& values) {
    const std::string word = latin1UpperCased(where);
    // CARRY fails without a figure or when the chosen hand already holds an item.
    if (word == "CARRY") return figure && attachItem(*figure, item);
    if (word == "GROUND") {
        if (!figure) return false;
        dropItem(*figure, item);
        return true;
    }
    if (word == "COORDS" || word == "WAYPT") {
        Vec3d pos{};
        if (word == "COORDS") {
            if (values.size() < 3) return false;  // the placement needs all three
            // Each value is in whole units, multiplied by 256, and a non-integer counts as 0. For
            // example, COORDS 4 0 2 places the item at (1024, 0, 512).
            for (std::size_t i = 0; i < 3; ++i) pos[i] = values[i].isInt() ? static_cast<double>(values[i].asInt()) * 256 : 0;
        } else {
            if (values.empty()) return false;
            const auto point = arrivalPoint(upper(values[0]));
            if (!point) return false;
            pos = point->point();
        }
        // A placed item belongs to nobody and lies with its ON_GROUND orientation.
        item.owner.reset();
        item.slot.reset();
        item.pos = pos;
        item.matrix = groundMatrix(item);
        return true;
    }
    // Any other word becomes the item's slot. Without a figure, the previous owner is kept.
    if (figure) item.owner = figure->name;
    item.slot = word;
    // Position is cleared only for hands, INVENTORY or a limb of the figure; for other slots the
    // item keeps its old position.
    if (ItemRules::isHand(word) || word == "INVENTORY" || (figure && hasLimb(*figure, word))) item.pos.reset();
    return true;
}

bool World::isCarryingItem(const Figure* figure, const std::string& slot, const std::optional<std::string>& name) const {
    if (!figure || !name) return false;
    const std::string where = latin1UpperCased(slot);
    // INVENTORY needs the item in the INVENTORY slot, ANYWHERE accepts any slot the figure owns,
    // and every other slot is checked by isCarrying.
    if (where == "INVENTORY" || where == "ANYWHERE") {
        const std::shared_ptr<Item> item = findItem(figure, *name);
        return item && item->owner == figure->name && (where == "ANYWHERE" || item->slot == "INVENTORY");
    }
    return isCarrying(figure, where, latin1UpperCased(*name));
}

std::optional<std::string> World::myHand(const Figure& figure) const {
    const std::vector<ScriptValue>* hand = resources->figurePropertyValues(figure.name, figure.type, "MY_HAND");
    if (!hand) return std::nullopt;
    // The first value of the figure's MY_HAND property, upper-cased.
    return upper(hand->front());
}

// Uses the item's own hand unless the figure has limbs and none matches it. In that case it uses
// MY_HAND, falling back to the item's hand when that property is absent.
std::string World::attachHand(const Figure& figure, const Item& item) const {
    std::string hand = itemHand(item);
    const Skeleton* skeleton = skeletonOf(figure);
    if (!skeleton || skeleton->limbs.empty() || hasLimb(figure, hand)) return hand;
    return myHand(figure).value_or(std::move(hand));
}

// Scans every item and returns the first one the figure owns in that slot.
std::shared_ptr<Item> World::heldItem(const Figure& figure, const std::string& hand) const {
    for (const std::string& key : items.keys()) {
        const std::shared_ptr<Item>& item = *items.get(key);
        if (item->owner == figure.name && item->slot == hand) return item;
    }
    return nullptr;
}

bool World::attachItem(const Figure& figure, Item& item) {
    const std::string hand = attachHand(figure, item);
    if (heldItem(figure, hand)) return false;
    item.owner = figure.name;
    item.slot = hand;
    // Position is cleared because a held item's place comes from the hand pose.
    item.pos.reset();
    return true;
}

// ON_GROUND I, K and J are degrees scaled to 256ths of a turn without truncation; for example,
// I=90 gives 64. They are applied about axes 0, then 2, then 1, and missing values are 0.
Mat3 World::groundMatrix(const Item& item) const {
    const auto words = itemProp(item.type, "ON_GROUND");
    const auto numbers = ItemRules::parseNumbers(words.value_or(std::vector<std::string>{}));
    const auto turn = [&](const char* name) { return static_cast<double>(numberOr0(numbers, name)) * 256 / 360; };
    Mat3 m = ItemRules::rot(Mat3::identity, turn("I"), 0);
    m = ItemRules::rot(m, turn("K"), 2);
    return ItemRules::rot(m, turn("J"), 1);
}

void World::dropItem(const Figure& figure, Item& item) {
    if (!figure.pos) return;
    const Vec3d& at = *figure.pos;
    const Mat3 m = groundMatrix(item);

    std::array<double, 2> xy{at[0], at[1]};
    // An item in a limb slot with a solvable pose falls under its grip point; otherwise it falls
    // at the figure's spot.
    if (const auto grip = handPose(figure, item)) {
        const Vec3d placed = placeOnFigure(grip->pos, figure);
        xy = {placed[0], placed[1]};
    }

    const Hull under = hull(figure, at);
    double floor = static_cast<double>(support(under.lo, under.hi));
    // With no supporting floor, the item goes to the figure's foot level instead.
    if (floor <= static_cast<double>(noFloorSupport)) {  // no floor under the figure
        floor = at[2] - static_cast<double>(footOffset(figure));
    }

    // The item is raised so its lowest rotated vertex rests on the floor. For example, floor 1000
    // and lowest -40 give z 1040; without a mesh, lowest stays 0.
    double lowest = 0;
    if (const auto mesh = itemMesh(item.type); mesh && !mesh->verts.empty()) {
        lowest = m.apply(mesh->verts.front())[2];
        for (const Vec3d& v : mesh->verts) lowest = std::min(lowest, m.apply(v)[2]);
    }

    item.owner.reset();
    item.slot.reset();
    item.pos = Vec3d{xy[0], xy[1], floor - lowest};
    item.matrix = m;
}

std::shared_ptr<Item> World::pickupCandidate(const Figure& figure, std::int64_t reach, double cone) const {
    if (!figure.pos) return nullptr;
    const Vec3d& at = *figure.pos;

    if (const ScriptVM* machine = vm()) {
        for (const std::string& key : figures.keys()) {
            const Figure& other = **figures.get(key);
            if (&other == &figure || !other.pos || other.hidden) continue;
            if (planDistance(*other.pos, at) >= bodySearchRadius) continue;
            const auto record = machine->objects.find(objectKeyOf(other.name));
            if (record == machine->objects.end()) continue;
            const std::vector<ScriptValue>& values = record->second;
            // A figure counts as dead here when its object record has at least six values, the
            // first below 1 and the sixth at least 1. The first such body ends the search.
            const bool dead = values.size() >= 6 && values[0].isInt() && values[5].isInt() && values[0].asInt() < 1 &&
                              values[5].asInt() >= 1;
            if (dead) {
                reach = bodySearchReach;
                cone = bodySearchCone;
                break;
            }
        }
    }

    const double h = figure.heading * std::numbers::pi / 180;
    const double c = std::cos(h);
    const double s = std::sin(h);
    std::shared_ptr<Item> taken;
    std::int64_t below = roundDown256(reach);
    for (const std::string& key : items.keys()) {
        const std::shared_ptr<Item>& item = *items.get(key);
        // Owned items, items without a position and missiles are never candidates.
        if (item->owner || !item->pos || dynamic_cast<const Missile*>(item.get())) continue;
        const std::int64_t d = planDistance(*item->pos, at);
        if (d >= reach) continue;
        const double dx = (*item->pos)[0] - at[0];
        const double dy = (*item->pos)[1] - at[1];
        // The angle to the item relative to the heading, with 0 straight ahead.
        const double angle = std::atan2(c * dx - s * dy, -(s * dx + c * dy)) * 180 / std::numbers::pi;
        // Written as a negation so a NaN angle is rejected. A cone of 1000 lets every angle
        // through.
        if (!(std::fabs(angle) < cone)) continue;
        // Distances count in whole steps of 256: only a nearer step replaces the item taken.
        if (d < below) {
            taken = item;
            below = roundDown256(d);
        }
    }
    return taken;
}

bool World::playerPickup(Figure& figure) {
    const std::shared_ptr<Item> left = findItem(&figure, "LTHAND");
    const std::shared_ptr<Item> right = findItem(&figure, "RTHAND");
    // Searches 2304 units ahead within 60 degrees of the heading.
    const std::shared_ptr<Item> candidate = pickupCandidate(figure, 2304, 60);
    const auto target = [&] { itemState->pickTargets[figure.name] = candidate->key; };

    // With the left hand full, the figure picks up into an empty right hand only if the candidate
    // wants RTHAND; otherwise it puts down the left item. The pick target is recorded only in the
    // branches that call target().
    if (left) {
        if (candidate && !right && itemHand(*candidate) == "RTHAND") return startItemMotion(figure, "PICK_UP_RTHAND");
        return startItemMotion(figure, "PUT_DOWN_LTHAND");
    }
    if (candidate) {
        if (itemHand(*candidate) == "LTHAND") {
            target();
            return startItemMotion(figure, "PICK_UP_LTHAND");
        }
        if (!right) {
            target();
            return startItemMotion(figure, "PICK_UP_RTHAND");
        }
        return startItemMotion(figure, "PUT_DOWN_RTHAND");
    }
    if (right) return startItemMotion(figure, "PUT_DOWN_RTHAND");
    return false;
}

// A script block named by the figure's type, an underscore and the motion takes precedence. For
// example, type T with PICK_UP_LTHAND looks for T_PICK_UP_LTHAND. Otherwise the motion plays
// unless it is already running unfinished.
bool World::startItemMotion(Figure& figure, const std::string& motion) {
    const std::string block = figure.type + "_" + motion;
    if (const ScriptVM* machine = vm(); machine && machine->blocks.contains(block)) return spawnFor(figure, block);
    if (figure.motion == motion && !figure.finished) return false;
    return figure.setMotion(motion, false, false, false, false);
}

std::optional<ItemPose> World::handPose(const Figure& figure, const Item& item) const {
    if (!figure.frames || figure.frames->empty() || !item.slot) return std::nullopt;
    const Skeleton* skeleton = skeletonOf(figure);
    if (!skeleton) return std::nullopt;
    std::size_t limb = 0;
    while (limb < skeleton->limbs.size() && latin1UpperCased(skeleton->limbs[limb].name) != *item.slot) ++limb;
    if (limb == skeleton->limbs.size()) return std::nullopt;

    const std::vector<MotionFrame>& frames = *figure.frames;
    const auto last = static_cast<std::int64_t>(frames.size()) - 1;
    // The current frame index is clamped, so an index past either end uses the first or last
    // frame.
    const MotionFrame& frame = frames[static_cast<std::size_t>(std::clamp<std::int64_t>(figure.idx, 0, last))];
    const SolvedPose solved = solve(*skeleton, frame);
    const Mat3& rot = solved.rot[limb];
    const double length = skeleton->limbs[limb].length;
    Vec3d end = solved.start[limb];
    // The limb's end is its start plus its length along row 1 of its rotation.
    for (std::size_t k = 0; k < 3; ++k) end[k] += length * rot.r[1][k];

    const auto words = itemProp(item.type, "ON_" + *item.slot);
    const auto numbers = ItemRules::parseNumbers(words.value_or(std::vector<std::string>{}));
    const Mat3 m = rot.rotated(turnSteps(numberOr0(numbers, "K")), 2)
                       .rotated(turnSteps(numberOr0(numbers, "I")), 0)
                       .rotated(turnSteps(numberOr0(numbers, "J")), 1);
    const Vec3d offset{static_cast<double>(gripUnits(numberOr0(numbers, "X"))),
                       static_cast<double>(gripUnits(numberOr0(numbers, "Y"))),
                       static_cast<double>(gripUnits(numberOr0(numbers, "Z")))};
    const auto reach = static_cast<double>(gripUnits(numberOr0(numbers, "LENGTH")));
    const Vec3d shifted = rot.apply(offset);
    Vec3d grip{};
    // The grip is in the figure's own frame: the limb end plus the rotated offset plus LENGTH
    // along the item's turned row 1.
    for (std::size_t k = 0; k < 3; ++k) grip[k] = end[k] + shifted[k] + reach * m.r[1][k];
    return ItemPose{grip, m};
}

std::optional<ItemPose> World::itemWorldPose(const Item& item) const {
    if (!item.owner) {
        // A loose item needs both a position and a matrix.
        if (!item.pos || !item.matrix) return std::nullopt;
        return ItemPose{*item.pos, *item.matrix};
    }
    const auto* holder = figures.get(*item.owner);
    if (!holder || !(*holder)->pos) return std::nullopt;
    const Figure& figure = **holder;
    const auto grip = handPose(figure, item);
    if (!grip) return std::nullopt;
    ItemPose pose;
    pose.pos = placeOnFigure(grip->pos, figure);
    // The matrix rows are turned by -heading about the origin, so only their direction changes and
    // they are not moved to the figure's position.
    const std::vector<Point3> rows = Scene::place(grip->matrix.r, Point3{0, 0, 0}, -figure.heading);
    for (std::size_t r = 0; r < 3; ++r) pose.matrix.r[r] = rows[r];
    return pose;
}

}  // namespace quarvane
