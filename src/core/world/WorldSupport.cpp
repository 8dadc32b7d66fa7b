// What the movement and floor code asks of the physics boxes: how much of a hull lies where it may
// not be (the overlap score), the floor under a hull or a point (the support), and putting a figure
// down. The volume arithmetic is the game's: signed 32-bit, wrapping, with arithmetic shifts.
#include <algorithm>

#include "formats/IntMath.h"
#include "world/Figure.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// The box is in the list; an index outside it (members of areas kept from another list) is none.
const PhysBox* boxAt(const std::vector<PhysBox>& list, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

// The overlap score of the hull over the member boxes, or over every box without a member list.
std::int64_t score(const std::vector<PhysBox>& list, const Hull& hull, const std::vector<std::int64_t>* members) {
    std::int64_t total = boxVolume(hull.lo, hull.hi);
    const auto add = [&](const PhysBox& box) {
        if (box.state != freeSpaceState && box.state != solidState) return;
        const std::optional<Hull> common = sharedBox(hull.lo, hull.hi, box.lo, box.hi);
        if (!common) return;
        const std::int64_t shared = boxVolume(common->lo, common->hi);
        total = box.state == freeSpaceState ? wrapSub32(total, shared) : wrapAdd32(total, shared);
    };
    if (members) {
        for (const std::int64_t index : *members)
            if (const PhysBox* box = boxAt(list, index)) add(*box);
    } else {
        for (const PhysBox& box : list) add(box);
    }
    return total;
}

bool startsWithQ(const PhysBox& box) { return !box.name.empty() && box.name.front() == 'Q'; }

// The floor under the vertical span bottom..top among the area's members (every box without an
// area): the highest free-space bottom or solid top below the span's top that `inPlan` boxes
// offer. A free-space box named "Q..." below that may then lower the floor to its own bottom
// (where `fits` says the thing fits there), unless the last solid box in the plan touches the span.
template <class InPlan, class Fits>
std::int64_t floorUnder(const std::vector<PhysBox>& list, const PhysArea* area, std::int64_t bottom, std::int64_t top,
                        const InPlan& inPlan, const Fits& fits) {
    const auto forEach = [&](const auto& visit) {
        if (area) {
            for (const std::int64_t index : area->members)
                if (const PhysBox* box = boxAt(list, index)) visit(*box);
        } else {
            for (const PhysBox& box : list) visit(box);
        }
    };

    std::int64_t best = noFloorSupport;
    if (area) {
        if (const PhysBox* anchor = boxAt(list, area->anchor)) {
            if (anchor->state == solidState) best = anchor->hi[2];
            if (anchor->state == freeSpaceState) best = anchor->lo[2];
        }
    }

    bool sawQ = false;
    bool touching = false;
    forEach([&](const PhysBox& box) {
        if (box.state == solidState && inPlan(box)) {
            if (box.lo[2] < top) best = std::max(best, box.hi[2]);
            touching = box.lo[2] <= top && box.hi[2] >= bottom;
        } else if (box.state == freeSpaceState && inPlan(box)) {
            best = std::max(best, box.lo[2]);
            if (startsWithQ(box)) sawQ = true;
        }
    });
    if (!sawQ || touching) return best;

    forEach([&](const PhysBox& box) {
        if (box.state != freeSpaceState || !startsWithQ(box)) return;
        if (box.hi[2] < bottom || box.lo[2] >= best || !inPlan(box)) return;
        if (fits(box)) best = box.lo[2];
    });
    return best;
}

}  // namespace

std::int64_t boxVolume(const IntVec3& a, const IntVec3& b) {
    const std::int64_t dx = wrap32(wrapSub(b[0], a[0]));
    const std::int64_t dy = wrap32(wrapSub(b[1], a[1]));
    const std::int64_t dz = wrap32(wrapSub(b[2], a[2]));
    return wrap32(wrapAbs(shr(wrapMul32(shr(wrapMul32(dx, dy), 8), dz), 8)));
}

std::int64_t World::collisionScore(const Hull& hull, const std::vector<std::int64_t>& members) const {
    std::vector<PhysBox> scratch;
    return score(boxList(scratch), hull, &members);
}

std::int64_t World::support(const IntVec3& lo, const IntVec3& hi, const PhysArea* area) const {
    std::vector<PhysBox> scratch;
    const std::vector<PhysBox>& list = boxList(scratch);
    const auto inPlan = [&](const PhysBox& box) { return boxesOverlap<2>(box.lo, box.hi, lo, hi); };
    // The hull lowered onto the box's bottom must fit among the same boxes.
    const auto fits = [&](const PhysBox& box) {
        const Hull lowered{{lo[0], lo[1], box.lo[2]}, {hi[0], hi[1], wrapAdd(hi[2], wrapSub(box.lo[2], lo[2]))}};
        return score(list, lowered, area ? &area->members : nullptr) <= 0;
    };
    return floorUnder(list, area, lo[2], hi[2], inPlan, fits);
}

std::int64_t World::pointFloor(std::int64_t x, std::int64_t y, std::int64_t zLo, std::int64_t zHi,
                               const PhysArea* area) const {
    std::vector<PhysBox> scratch;
    const IntVec3 point{x, y, 0};
    const auto inPlan = [&](const PhysBox& box) { return boxesOverlap<2>(box.lo, box.hi, point, point); };
    return floorUnder(boxList(scratch), area, zLo, zHi, inPlan, [](const PhysBox&) { return true; });
}

void World::setPos(Figure& figure, const Vec3d& at, bool raw) {
    figure.rawSetPos = raw;
    figure.storedHull.reset();
    if (setPosTrace) setPosTrace->push_back(at);
    figure.pos = at;
    figure.prevPos = at;
    figure.lastGood = at;
    const std::optional<PhysArea> current = updateArea(figure, at);
    figure.vx = 0;
    figure.vy = 0;
    figure.vz = 0;
    figure.step = {0, 0, 0};

    if (!raw && !figure.rises && figure.gravity && current && figure.frames && !figure.frames->empty()) {
        const Hull h = hull(figure, at);
        Vec3d landed = at;
        landed[2] = static_cast<double>(support(h.lo, h.hi)) + static_cast<double>(footOffset(figure));
        figure.pos = landed;
        figure.prevPos = landed;
        figure.lastGood = landed;
    }
    figure.rawSetPos = false;
}

}  // namespace quarvane
