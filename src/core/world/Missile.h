#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "formats/FixedRotation.h"
#include "world/EntityRecords.h"
#include "world/Item.h"

namespace quarvane {

class Figure;

// What rides on a missile: a figure or an item, kept alive by the missile while it flies.
using Carried = std::variant<std::shared_ptr<Figure>, std::shared_ptr<Item>>;

// An object in flight. It sits in the world's item table like any item (so drawing, saves and
// queries see an item) and is never a pick-up candidate; code tells missiles apart by this type.
// A new missile floats (no gravity) at the origin, turned as the identity.
class Missile : public Item {
public:
    Missile(std::string name, std::string missileType);

    // Orientation, 256 = 1.0; row 1 points against the direction of flight. Kept in step with
    // `matrix` through setRows.
    FixedMat3 rows = fixedIdentity;
    std::int64_t dist = 0;   // flight length left, world units; finishedBeforeFlight when it started in a wall
    IntVec3 spin{};          // degrees a tick about x, y and z; all 0: the orientation follows the flight
    std::shared_ptr<Figure> ownerFig;  // who launched it (MAKEMISSILE); null for FIRE
    std::int64_t handle = 0;  // the script handle of its placeholder process; 0 for none
    std::int64_t sound = 0;   // the handle of its looping travel sound; 0 for none
    std::optional<Carried> carried;
    std::shared_ptr<Figure> hit;  // the figure touched during this tick's move
    bool dead = false;            // destroyed: out of the item table and never ticked again

    // The flight length of a missile that was finished before it flew.
    static constexpr std::int64_t finishedBeforeFlight = -9999999;

    // Stores the rows and sets `matrix` to them divided by 256.
    void setRows(const FixedMat3& turned);
};

// The integer vector rules of the missile code: directions and frames in 256 = 1.0 units.
namespace MissileRules {

// The direction of v scaled to length 256, each component rounded half to even; as many
// components as v. A zero vector gives three zeros.
std::vector<std::int64_t> unit24(std::span<const std::int64_t> v);
IntVec3 unit24(const IntVec3& v);
// The cross product in 256 = 1.0 units: each of the six products shifted right by 8 before the
// subtraction. Missing components count as 0.
IntVec3 cross24(std::span<const std::int64_t> a, std::span<const std::int64_t> b);
// Each row turned about x, then y, then z by the spin's degrees, rounded half to even.
FixedMat3 spinRows(const FixedMat3& rows, const IntVec3& spin);

}  // namespace MissileRules

}  // namespace quarvane
