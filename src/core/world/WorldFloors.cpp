// The arrival point of a named level object, where level changes and item placement put things,
// and the floor statements: moving a physics box's floor (SETFLOOROFPHYS), carrying what stands
// in one box over to another (TELEPORTALLONPHYS) and holding a figure at a height above its floor
// (FLOATATHEIGHT).
#include <algorithm>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/PhysTeleport.h"
#include "world/World.h"

namespace quarvane {

namespace {

// The first box stored under exactly that name.
Phys* physNamed(std::vector<Phys>& phys, const std::string& name) {
    // Names are compared exactly, case included, and the first box in table order wins.
    const auto found = std::find_if(phys.begin(), phys.end(), [&](const Phys& p) { return p.name == name; });
    return found == phys.end() ? nullptr : &*found;
}

}  // namespace

// Per axis, x and y only, scale is the destination width over the source width in 1/256 units,
// truncated: source width 100 and destination width 200 give 512; a zero-width source gives 256, a
// one-to-one copy.
PhysTeleport PhysTeleport::between(const IntVec3& sLo, const IntVec3& sHi, const IntVec3& dLo, const IntVec3& dHi) {
    PhysTeleport t;
    for (std::size_t i = 0; i < 2; ++i) {
        t.sourceLo[i] = sLo[i];
        t.destinationLo[i] = dLo[i];
        const std::int64_t width = wrapSub(sHi[i], sLo[i]);
        t.scale[i] = width == 0 ? 256 : wrap32(truncDiv(wrapMul(wrapSub(dHi[i], dLo[i]), 256), width));
    }
    return t;
}

// Each coordinate becomes ((p - sourceLo) * scale) >> 8, wrapped to 32 bits, plus destinationLo:
// with sourceLo 0, scale 512 and destinationLo 1000, p = 30 gives 15360 >> 8 = 60, then 1060.
std::array<std::int64_t, 2> PhysTeleport::map(std::int64_t px, std::int64_t py) const {
    const std::array<std::int64_t, 2> p{px, py};
    std::array<std::int64_t, 2> out{};
    for (std::size_t i = 0; i < 2; ++i)
        out[i] = wrapAdd(wrap32(shr(wrapMul(wrapSub(p[i], sourceLo[i]), scale[i]), 8)), destinationLo[i]);
    return out;
}

// The name is matched against upper-cased object names, so it must arrive upper-cased; the first
// WAYP object wins, and otherwise the first object of any tag.
std::optional<ArrivalPoint> World::arrivalPoint(const std::string& name) const {
    const LevelObject* chosen = nullptr;
    for (const LevelObject& object : data.objs) {
        if (latin1UpperCased(object.name) != name) continue;
        if (object.tag == "WAYP") {
            chosen = &object;
            break;
        }
        if (!chosen) chosen = &object;
    }
    if (!chosen) return std::nullopt;
    const auto& a = chosen->pos;
    if (!chosen->pos2) {
        // An object with one corner arrives at that corner.
        return ArrivalPoint{{static_cast<double>(a[0]), static_cast<double>(a[1])}, static_cast<double>(a[2])};
    }
    const auto& b = *chosen->pos2;
    const auto centre = [&](std::size_t axis) {
        return (static_cast<double>(a[axis]) + static_cast<double>(b[axis])) / 2;
    };
    // A box arrives at the exact centre of x and y, without integer truncation, and at the lower
    // z: corners (0, 0, 10) and (5, 4, 2) give (2.5, 2) at z 2.
    return ArrivalPoint{{centre(0), centre(1)}, static_cast<double>(std::min(a[2], b[2]))};
}

// Flattens one level of lists, upper-casing strings into words and putting integers into nums,
// each in order; any other value is dropped, so ["a", [3, "b"], 4] gives words A, B and nums 3, 4.
ScriptWords World::scriptWords(const std::vector<ScriptValue>& values) {
    ScriptWords out;
    const auto take = [&](const ScriptValue& v) {
        if (v.isStr()) out.words.push_back(latin1UpperCased(v.asStr()));
        else if (v.isInt()) out.nums.push_back(v.asInt());
    };
    for (const ScriptValue& value : values) {
        if (!value.isList()) {
            take(value);
            continue;
        }
        for (const ScriptValue& element : value.asList()) take(element);
    }
    return out;
}

void World::cmdSetFloorOfPhys(ScriptProcess&, const std::vector<ScriptValue>& args) {
    const ScriptWords in = scriptWords(args);
    if (in.words.empty() || in.words[0].empty()) {
        warn("SETFLOOROFPHYS: needs a PHYS name (error 0xfc)");
        return;
    }
    const std::string& name = in.words[0];
    // The floor is wrapped to 16 bits before the zero test, so a value that wraps to 0, such as
    // 65536, is refused too.
    if (in.nums.empty() || wrap16(in.nums[0]) == 0) {
        warn("SETFLOOROFPHYS " + name + ": needs a non-zero floor (error 0xfd)");
        return;
    }
    // The floor is given in units of 256: floor 3 becomes 768.
    const std::int64_t f = wrap16(in.nums[0]) * 256;
    Phys* box = physNamed(data.phys, name);
    if (!box) {
        warn("SETFLOOROFPHYS " + name + ": no such PHYS (error 0x8b)");
        return;
    }
    const std::int64_t s = physState(*box);
    // Only states up to the solid state can be moved; a higher state is reported and nothing
    // changes.
    if (s > solidState) {
        warn("SETFLOOROFPHYS " + name + ": PHYS state " + std::to_string(s) + " (error 0x100)");
        return;
    }
    const std::int64_t h = wrapSub(truncToInt64(box->hi[2]), truncToInt64(box->lo[2]));
    // A free-space box takes the new floor as its bottom and a solid one as its top, keeping its
    // height: with h 512 and f 768, free space spans 768 to 1280 and solid 256 to 768.
    const std::int64_t lo = s == freeSpaceState ? f : wrapSub(f, h);
    const std::int64_t hi = s == freeSpaceState ? wrapAdd(f, h) : f;

    // A teleport later in the same script tick must see the figures as they stood before the change.
    const ScriptVM* machine = vm();
    const std::int64_t tick = machine ? machine->tick : 0;
    for (const std::shared_ptr<Figure>& fig : figures.values()) {
        // A hull already stored in this tick is kept, so after two changes in one tick the figures
        // keep the hull from before the first.
        if (!fig->pos || (fig->storedHull && fig->storedHull->tick == tick)) continue;
        const QueryHull q = queryHull(*fig);
        fig->storedHull = Figure::StoredHull{tick, q.lo, q.hi};
    }

    // The figures' walk may have changed the table, but not the level's boxes.
    box = physNamed(data.phys, name);
    if (!box) return;
    box->lo[2] = static_cast<double>(lo);
    box->hi[2] = static_cast<double>(hi);
    // Cached areas are dropped, and the box list is rebuilt only if one had been built, so a list
    // never built stays unbuilt.
    areaCache.reset();
    if (boxes) {
        boxes.reset();
        boxes = physBoxes();
    }
}

void World::cmdTeleportAllOnPhys(ScriptProcess&, const std::vector<ScriptValue>& args) {
    const ScriptWords in = scriptWords(args);
    if (in.words.size() < 2 || in.words[0].empty() || in.words[1].empty()) {
        warn("TELEPORTALLONPHYS: needs two PHYS names (error 0xff)");
        return;
    }
    const Phys* source = physNamed(data.phys, in.words[0]);
    const Phys* destination = physNamed(data.phys, in.words[1]);
    if (!source || !destination) {
        // When the source is missing its name is reported, otherwise the destination's.
        warn("TELEPORTALLONPHYS " + in.words[source ? 1 : 0] + ": no such PHYS (error 0x15)");
        return;
    }
    // Only the destination's state matters; it decides whether arrivals land on its bottom or its
    // top.
    const std::int64_t s = physState(*destination);
    if (s > solidState) {
        warn("TELEPORTALLONPHYS " + in.words[1] + ": PHYS state " + std::to_string(s));
        return;
    }
    const IntVec3 sLo = truncated(source->lo), sHi = truncated(source->hi);
    const IntVec3 dLo = truncated(destination->lo), dHi = truncated(destination->hi);
    const PhysTeleport mapping = PhysTeleport::between(sLo, sHi, dLo, dHi);
    const std::int64_t t = s == freeSpaceState ? dLo[2] : dHi[2];
    const auto inside = [&](std::int64_t lx, std::int64_t ly, std::int64_t hx, std::int64_t hy) {
        // Strict bounds: a point lying on the source's edge counts as outside.
        return sLo[0] < lx && hx < sHi[0] && sLo[1] < ly && hy < sHi[1];
    };

    // Every move is chosen before any is made.
    std::vector<std::pair<std::shared_ptr<Item>, Vec3d>> itemMoves;
    for (const std::shared_ptr<Item>& item : items.values()) {
        if (!item->pos) continue;
        // Rounded half to even, so 2.5 goes to 2 and 3.5 to 4.
        const std::int64_t px = roundHalfEven((*item->pos)[0]);
        const std::int64_t py = roundHalfEven((*item->pos)[1]);
        if (!inside(px, py, px, py)) continue;
        const bool sized = item->physicsLoaded || dynamic_cast<const Missile*>(item.get());
        // Only items with physics loaded, and missiles, are lifted by their z extent; any other
        // item lands with its position at t.
        const std::int64_t e = sized ? item->extent[2] : 0;
        const auto [x, y] = mapping.map(px, py);
        itemMoves.emplace_back(item, Vec3d{static_cast<double>(x), static_cast<double>(y), static_cast<double>(wrapAdd(t, e))});
    }
    const ScriptVM* machine = vm();
    const std::int64_t tick = machine ? machine->tick : 0;
    std::vector<std::pair<std::shared_ptr<Figure>, Vec3d>> figureMoves;
    for (const std::shared_ptr<Figure>& fig : figures.values()) {
        if (!fig->pos) continue;
        Hull h;
        // The hull stored by SETFLOOROFPHYS in this tick is used, so the figures are tested where
        // they stood before the floor moved.
        if (fig->storedHull && fig->storedHull->tick == tick) h = Hull{fig->storedHull->lo, fig->storedHull->hi};
        else h = queryHull(*fig).hull();
        // The whole footprint must lie strictly inside the source, not just the figure's position.
        if (!inside(h.lo[0], h.lo[1], h.hi[0], h.hi[1])) continue;
        const auto [x, y] = mapping.map(roundHalfEven((*fig->pos)[0]), roundHalfEven((*fig->pos)[1]));
        // Shifted so the hull's bottom lands on t: z 1000 with hull bottom 900 and t 2048 becomes
        // 1000 + 1148 = 2148.
        const double z = (*fig->pos)[2] + static_cast<double>(wrapSub(t, h.lo[2]));
        figureMoves.emplace_back(fig, Vec3d{static_cast<double>(x), static_cast<double>(y), z});
    }

    // Items are moved directly with their velocity and step zeroed, while figures go through
    // setPos.
    for (auto& [item, to] : itemMoves) {
        item->pos = to;
        item->vel = {0, 0, 0};
        item->step = {0, 0, 0};
    }
    for (auto& [fig, to] : figureMoves) setPos(*fig, to, false);
}

void World::cmdFloatAtHeight(Figure& figure, const std::vector<ScriptValue>& args) {
    if (args.empty()) return;
    const std::string a = pyStr(args[0]);
    // The waypoint is looked up upper-cased, while warnings show the name as given.
    const auto waypoint = data.waypoints.find(latin1UpperCased(a));
    if (waypoint == data.waypoints.end()) {
        warn("FLOATATHEIGHT " + a + ": no such waypoint");
        return;
    }
    const Vec3d& w = waypoint->second;
    // An empty second argument counts as absent; any non-empty word other than MAXIMUM is refused.
    if (args.size() >= 2 && !pyStr(args[1]).empty()) {
        const std::string b = pyStr(args[1]);
        if (latin1UpperCased(b) != "MAXIMUM") {
            warn("FLOATATHEIGHT " + a + " " + b + ": expected MAXIMUM");
            return;
        }
        // The figure's stored area is used first; only without one is an area worked out from its
        // position.
        std::optional<std::int64_t> anchor = figure.area;
        if (!anchor && figure.pos) {
            if (const std::optional<PhysArea> found = updateArea(figure, *figure.pos)) anchor = found->anchor;
        }
        if (!anchor || *anchor < 0 || *anchor >= static_cast<std::int64_t>(data.phys.size())) {
            warn("FLOATATHEIGHT " + a + " MAXIMUM: " + figure.name + " has no area");
            return;
        }
        // The cap is the waypoint's height over the anchor box's bottom, wrapped to 32 bits:
        // waypoint z 3000 over a bottom at 1000 gives 2000.
        figure.zCap = wrap32(wrapSub(truncToInt64(w[2]), truncToInt64(data.phys[static_cast<std::size_t>(*anchor)].lo[2])));
        return;
    }
    if (!floatAtHeight(figure, w)) warn("FLOATATHEIGHT " + a + ": no floor under the waypoint");
}

bool World::floatAtHeight(Figure& figure, const Vec3d& point) {
    const std::int64_t px = truncToInt64(point[0]);
    const std::int64_t py = truncToInt64(point[1]);
    const std::int64_t pz = truncToInt64(point[2]);
    // Both height bounds are the point's own z, so the floor is searched for at that single
    // height.
    const std::int64_t floor = pointFloor(px, py, pz, pz);
    // Over no floor the height would be measured from 400 m below: nothing is changed.
    if (floor <= noFloorSupport) return false;
    // The figure's feet are held at the point's height over that floor: z 1500 over floor 1024
    // gives 476.
    figure.footOverride = wrap32(wrapSub(pz, floor));
    // A figure with no position only gets the override; it is not placed.
    if (!figure.pos) return true;

    const Vec3d at = *figure.pos;
    updateArea(figure, at);
    const Hull h = hull(figure, *figure.pos);
    const std::optional<PhysArea> current = area(figure);
    const std::int64_t s = support(h.lo, h.hi, current ? &*current : nullptr);
    // The figure is placed at the support under its hull plus the override, or keeps its z when
    // nothing supports it.
    const double z = s > noFloorSupport ? static_cast<double>(wrapAdd(s, *figure.footOverride)) : at[2];
    setPos(figure, {at[0], at[1], z}, true);
    return true;
}

}  // namespace quarvane
