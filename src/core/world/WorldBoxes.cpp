// The level's physics boxes as one tick sees them, their areas, a figure's current area, and the
// integer hulls of figures and items that every collision, floor and trigger test works with.
#include <algorithm>

#include "formats/IntMath.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/World.h"
#include "world/WorldAssets.h"

namespace quarvane {

namespace {

// The first area with that anchor, or null.
const PhysArea* findArea(const std::vector<PhysArea>& areas, std::int64_t anchor) {
    // The first match in list order wins, so a later area with the same anchor is never returned.
    const auto found = std::find_if(areas.begin(), areas.end(), [&](const PhysArea& a) { return a.anchor == anchor; });
    return found == areas.end() ? nullptr : &*found;
}

// The area's anchor box meets the box from lo to hi (a point when both are the same). An anchor
// outside the list (areas kept from another box list) meets nothing.
bool anchorMeets(const std::vector<PhysBox>& boxes, const PhysArea& area, const IntVec3& lo, const IntVec3& hi) {
    // A negative or too-large anchor is rejected here before indexing, rather than read past the
    // list.
    if (area.anchor < 0 || area.anchor >= static_cast<std::int64_t>(boxes.size())) return false;
    const PhysBox& anchor = boxes[static_cast<std::size_t>(area.anchor)];
    return boxesOverlap(anchor.lo, anchor.hi, lo, hi);
}

}  // namespace

// The root's height in the frame at figure.idx, clamped into the frame list: with 10 frames an idx
// of 12 reads frame 9 and an idx of -3 reads frame 0. No frames gives 0.
std::int64_t rootHeight(const Figure& figure) {
    if (!figure.frames || figure.frames->empty()) return 0;
    const auto last = static_cast<std::int64_t>(figure.frames->size()) - 1;
    return (*figure.frames)[static_cast<std::size_t>(std::clamp<std::int64_t>(figure.idx, 0, last))].pos[2];
}

// An override on the figure wins over the value its assets carry. Without either the offset is 0.
std::int64_t footOffset(const Figure& figure) {
    if (figure.footOverride) return *figure.footOverride;
    return figure.assets ? figure.assets->footOffset : 0;
}

// An integer script global named by the box's spaceGlobal() takes the place of the stored state,
// cut to its low 8 bits (0x1A3 gives 0xA3). Any other global value, or no machine, leaves
// phys.state.
std::int64_t World::physState(const Phys& phys) const {
    if (const ScriptVM* machine = vm()) {
        const auto found = machine->globals.find(phys.spaceGlobal());
        if (found != machine->globals.end() && found->second.isInt()) return found->second.asInt() & 0xFF;
    }
    return phys.state;
}

// Returns a copy of the fixed list when one is set. Otherwise it builds a fresh list from the
// level data, reading each state through physState so script switches show.
std::vector<PhysBox> World::physBoxes() const {
    if (boxes) return *boxes;
    std::vector<PhysBox> list;
    list.reserve(data.phys.size());
    for (const Phys& phys : data.phys) {
        list.push_back(PhysBox{phys.name, physState(phys), truncated(phys.lo), truncated(phys.hi)});
    }
    return list;
}

// Avoids the copy when the list is fixed. Otherwise the result lives in scratch and is valid only
// while the caller's scratch lives.
const std::vector<PhysBox>& World::boxList(std::vector<PhysBox>& scratch) const {
    if (boxes) return *boxes;
    scratch = physBoxes();
    return scratch;
}

// When the areas were built into scratch, scratch is returned. Otherwise the cached list is
// copied.
std::vector<PhysArea> World::physAreas() {
    std::vector<PhysArea> scratch;
    const std::vector<PhysArea>& areas = areaList(scratch);
    if (&areas == &scratch) return scratch;
    return areas;
}

// Areas are cached only while the box list is fixed. Without it they are rebuilt on every call,
// because script globals may have switched box states.
const std::vector<PhysArea>& World::areaList(std::vector<PhysArea>& scratch) {
    if (boxes && areaCache) return *areaCache;
    std::vector<PhysBox> boxScratch;
    const std::vector<PhysBox>& list = boxList(boxScratch);
    const ScriptVM* machine = vm();

    std::vector<PhysArea> areas;
    for (std::size_t a = 0; a < list.size(); ++a) {
        // A box a script can switch stays an anchor whatever state it is switched to.
        const bool switchable =
            machine && a < data.phys.size() && machine->globals.count(data.phys[a].spaceGlobal()) != 0;
        // Only free-space boxes and switchable boxes anchor an area.
        if (list[a].state != freeSpaceState && !switchable) continue;
        PhysArea area{static_cast<std::int64_t>(a), {}};
        IntVec3 lo{}, hi{};
        for (std::size_t i = 0; i < 3; ++i) {
            // The anchor is grown by areaMargin on every side. satAdd keeps a box at the integer
            // limits from wrapping round.
            lo[i] = satAdd(list[a].lo[i], -PhysArea::areaMargin);
            hi[i] = satAdd(list[a].hi[i], PhysArea::areaMargin);
        }
        // Members are every box, in index order, that meets the grown anchor.
        for (std::size_t j = 0; j < list.size(); ++j)
            if (boxesOverlap(list[j].lo, list[j].hi, lo, hi)) area.members.push_back(static_cast<std::int64_t>(j));
        areas.push_back(std::move(area));
    }

    if (boxes) {
        areaCache = std::move(areas);
        return *areaCache;
    }
    scratch = std::move(areas);
    return scratch;
}

std::optional<PhysArea> World::area(const Figure& of) {
    if (!of.area) return std::nullopt;
    std::vector<PhysArea> scratch;
    const PhysArea* found = findArea(areaList(scratch), *of.area);
    return found ? std::optional<PhysArea>(*found) : std::nullopt;
}

// Test order: stay in the current area if its anchor holds the point, then take the first area
// holding the point, then the first whose anchor meets the whole hull, and finally keep the
// current area without reassigning. The point is the rounded position raised by rootHeight.
std::optional<PhysArea> World::updateArea(Figure& figure, const Vec3d& at, const Hull* given) {
    std::vector<PhysBox> boxScratch;
    const std::vector<PhysBox>& list = boxList(boxScratch);
    std::vector<PhysArea> scratch;
    const std::vector<PhysArea>& areas = areaList(scratch);
    const IntVec3 point{roundHalfEven(at[0]), roundHalfEven(at[1]), satAdd(roundHalfEven(at[2]), rootHeight(figure))};

    const PhysArea* current = figure.area ? findArea(areas, *figure.area) : nullptr;
    if (current && anchorMeets(list, *current, point, point)) return *current;

    const auto assign = [&](const PhysArea& chosen) {
        assignArea(figure, chosen.anchor);
        return std::optional<PhysArea>(chosen);
    };
    for (const PhysArea& a : areas)
        if (anchorMeets(list, a, point, point)) return assign(a);

    const Hull h = given ? *given : hull(figure, at);
    for (const PhysArea& a : areas)
        if (anchorMeets(list, a, h.lo, h.hi)) return assign(a);

    if (current) return *current;
    return std::nullopt;
}

// Leaving an area clears the in-trigger flag of every trigger not listed for the new anchor. Flags
// of the new area's triggers are kept, and nothing changes when the anchor is the same.
void World::assignArea(Figure& figure, std::int64_t anchor) {
    if (figure.area != anchor && figure.inTrig) {
        const std::vector<std::int64_t> inside = areaTriggers(anchor);
        Bytes& flags = *figure.inTrig;
        for (std::size_t t = 0; t < flags.size(); ++t)
            if (std::find(inside.begin(), inside.end(), static_cast<std::int64_t>(t)) == inside.end()) flags[t] = 0;
    }
    figure.area = anchor;
}

Hull World::hull(const Figure& figure, const Vec3d& at, std::optional<double> z) const {
    std::array<double, 3> extentCM = defaultExtentCM;
    const FigureExtents& extents = resources->extents();
    if (const auto found = extents.find(figure.type); found != extents.end()) extentCM = found->second;
    IntVec3 extent{};
    for (std::size_t i = 0; i < 3; ++i) extent[i] = cmToUnits(truncToInt64(extentCM[i]));

    // Foot depth from the foot offset: an offset of 4096 gives (409600 + 128) floor-divided by
    // 2048 = 200 cm, then converted to units.
    const std::int64_t footDepth = cmToUnits(floorDiv(wrapAdd(wrapMul(footOffset(figure), 100), 128), 2048));

    const std::int64_t x = roundHalfEven(at[0]);
    const std::int64_t y = roundHalfEven(at[1]);
    // An explicit z replaces the position's own height. The root height is then added either way.
    const std::int64_t zc = satAdd(roundHalfEven(z.value_or(at[2])), rootHeight(figure));
    return Hull{{satAdd(x, wrapNeg(extent[0])), satAdd(y, wrapNeg(extent[1])), satAdd(zc, wrapNeg(footDepth))},
                {satAdd(x, extent[0]), satAdd(y, extent[1]), satAdd(zc, extent[2])}};
}

QueryHull World::queryHull(const Figure& figure, const std::optional<Vec3d>& at) {
    const Hull h = hull(figure, at.value_or(figure.pos.value_or(Vec3d{})));
    const std::optional<PhysArea> current = area(figure);
    const std::int64_t s = support(h.lo, h.hi, current ? &*current : nullptr);
    QueryHull q{h.lo, h.hi, s};
    // The bottom is lifted to the support when it lies within -rootHeight below it and the top is
    // above it. For example, with support 100, root -20, bottom 90 and top 200, the bottom becomes
    // 100.
    if (satAdd(s, rootHeight(figure)) <= q.lo[2] && q.lo[2] < s && s < q.hi[2]) q.lo[2] = s;
    return q;
}

std::optional<Hull> World::objectHull(const Figure* fig, Item* item) {
    // An item, when given, is used instead of the figure. Its physics are loaded before its extent
    // is read, and the hull spans that extent either way around the rounded engine position.
    if (item) {
        const std::optional<Vec3d> at = itemEnginePos(*item);
        if (!at) return std::nullopt;
        loadItemPhysics(*item);
        Hull h;
        for (std::size_t i = 0; i < 3; ++i) {
            const std::int64_t c = roundHalfEven((*at)[i]);
            h.lo[i] = satAdd(c, wrapNeg(item->extent[i]));
            h.hi[i] = satAdd(c, item->extent[i]);
        }
        return h;
    }
    if (fig && fig->pos && fig->frames && !fig->frames->empty()) return queryHull(*fig).hull();
    return std::nullopt;
}

bool World::figureBlocked(Figure& figure, const Vec3d& at) {
    // This also reassigns the figure's area as a side effect. Without an area, every box index is
    // tested.
    const std::optional<PhysArea> current = updateArea(figure, at);
    const QueryHull q = queryHull(figure, at);
    std::vector<std::int64_t> every;
    if (!current) {
        std::vector<PhysBox> boxScratch;
        every.resize(boxList(boxScratch).size());
        for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::int64_t>(i);
    }
    // Blocked when any box collides, or when the hull's bottom still lies below its support.
    return collisionScore(q.hull(), current ? current->members : every) > 0 || q.lo[2] < q.supt;
}

}  // namespace quarvane
