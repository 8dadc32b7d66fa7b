/*
 * Registers two encoded Misc seeds from Misc::create: a fresh record, and one with its serial
 * counter, both object counts and every serials slot set.
 */
#include "Seeds.h"
#include "save/Misc.h"

namespace {

using quarvane::Misc;

const int registered = quarvane::seeds::add("misc", [] {
    Misc counters = Misc::create("SLOT 1", "ZONE.IFF", "CAM1");
    counters.nextSerial = 1234;
    counters.objA = 4;
    counters.objB = 5;
    // Each slot holds its index times seven, so slot 3 holds 21 and all entries differ.
    for (std::size_t i = 0; i < counters.serials.size(); ++i) counters.serials[i] = static_cast<std::int64_t>(i * 7);
    return std::vector<quarvane::seeds::Seed>{
        {"new.dat", Misc::create("SAVE", "LEVEL.IFF", "CAM1").encode()},
        {"counters.dat", counters.encode()},
    };
});

}  // namespace
