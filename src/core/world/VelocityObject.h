#pragma once

#include <cstdint>
#include <optional>

#include "formats/Vec3.h"
#include "world/EntityRecords.h"
#include "world/Figure.h"
#include "world/Item.h"

namespace quarvane {

// What the leap and velocity code needs of a figure or an item, as one shape. A figure stores
// `vx`, `vy` and `vz` as fields and an item keeps them in `vel`, so in place of a common base
// class this is a view of references into either entity: `VelocityObject(item).vz = 5` writes
// `item.vel[2]`. Non-owning: the entity must outlive the view.
struct VelocityObject {
    std::int64_t& vx;
    std::int64_t& vy;
    std::int64_t& vz;
    IntVec3& step;
    const std::optional<Vec3d>& pos;

    explicit VelocityObject(Figure& f) : vx(f.vx), vy(f.vy), vz(f.vz), step(f.step), pos(f.pos) {}
    explicit VelocityObject(Item& i) : vx(i.vel[0]), vy(i.vel[1]), vz(i.vel[2]), step(i.step), pos(i.pos) {}
};

}  // namespace quarvane
