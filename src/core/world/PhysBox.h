#pragma once

#include "world/EntityRecords.h"

namespace quarvane {

// The collision geometry the play code derives from a level's physics boxes: the boxes themselves
// and their groups (areas). The world only declares its caches of them; the movement code gives
// them their fields and builds them after each level load.
struct PhysBox {};
struct PhysArea {};

// The integer corners of a figure's or an item's collision volume, and whether it was found blocked.
struct Hull {
    IntVec3 lo{};
    IntVec3 hi{};
    bool hit = false;
    bool operator==(const Hull&) const = default;
};

}  // namespace quarvane
