#pragma once

namespace quarvane {

// The collision geometry the play code derives from a level's physics boxes: the boxes themselves
// and their groups (areas). The world only declares its caches of them; the movement code gives
// them their fields and builds them after each level load.
struct PhysBox {};
struct PhysArea {};

}  // namespace quarvane
