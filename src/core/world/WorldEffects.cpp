// The world's effects: thrown and free items (their physics read from the item type), explosion
// fragments, decals and flat sprite objects. For now nothing moves once a tick, and the
// statements that start effects are accepted and do nothing.
#include "world/DecimalNumber.h"
#include "world/Item.h"
#include "world/Missile.h"
#include "world/World.h"

namespace quarvane {

namespace {

constexpr std::int64_t unitsPerMetre = 2048;
constexpr std::int64_t centimetresPerMetre = 100;

}  // namespace

void World::tickFragments() {}

void World::tickFlatObjects() {}

void World::loadItemPhysics(Item& item) {
    if (item.physicsLoaded || dynamic_cast<const Missile*>(&item)) return;
    item.physicsLoaded = true;
    typePhysics(item);
}

void World::typePhysics(Item& item) {
    // A property's first word as a decimal number, else the default.
    const auto number = [&](const std::string& prop, std::int64_t fallback) {
        const auto words = itemProp(item.type, prop);
        if (!words || words->empty()) return fallback;
        return decimalNumber(words->front()).value_or(fallback);
    };
    item.bouncy = number("IS_BOUNCY", 0) != 0;
    item.reflective = number("IS_REFLECTIVE", 0) != 0;
    item.gravity = number("HAS_GRAVITY", 1) != 0;
    item.elasticity = number("ELASTICITY", 200);
    const auto extent = itemProp(item.type, "EXTENT");
    if (!extent || extent->size() < 3) return;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::int64_t centimetres = decimalNumber((*extent)[axis]).value_or(0);
        // A length beyond any level wraps rather than overflowing; ordinary ones convert exactly.
        item.extent[axis] = static_cast<std::int64_t>(static_cast<std::uint64_t>(centimetres) * unitsPerMetre) /
                            centimetresPerMetre;
    }
}

void World::cmdExplode(ScriptProcess&, const std::vector<ScriptValue>&) {}

void World::cmdMakeFlatObject(ScriptProcess&, const std::vector<ScriptValue>&) {}

void World::applyDecal(Figure*, const std::vector<ScriptValue>&) {}

}  // namespace quarvane
