#pragma once

#include "world/Item.h"

namespace quarvane {

// An object in flight. It sits in the world's item table like any item and is never a pick-up
// candidate; its flight state joins here with the missile code.
class Missile : public Item {
public:
    using Item::Item;

    bool dead = false;  // has hit or ended; the tick's late test skips it
};

}  // namespace quarvane
