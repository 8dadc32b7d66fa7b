/*
 * Registers four SaveFlex seeds: an empty one, one created from four entries, the same entries
 * with an explicit order, and a 210-entry one with a single filled slot.
 */
#include "Seeds.h"
#include "save/SaveFlex.h"

namespace {

using quarvane::Bytes;
using quarvane::SaveFlex;

const int registered = quarvane::seeds::add("saveflex", [] {
    SaveFlex ordered = SaveFlex::create("seed", 12, {{{1, 2}, {7}}, {}, {{3}, {}}, {{4, 5, 6}, {1, 2, 3, 4}}});
    SaveFlex shuffled = ordered;
    // The order lists three of the four entries and leaves out entry 1, the empty one.
    shuffled.order = std::vector<std::int64_t>{3, 0, 2};
    SaveFlex kernel = SaveFlex::create("", 8, {});
    // Growing to 210 entries adds default entries, and only entry 5 gets data.
    kernel.entries.resize(210);
    kernel.entries[5].data = Bytes(40, 0x55);
    return std::vector<quarvane::seeds::Seed>{
        {"empty.dat", SaveFlex::create("", 8, {}).encode()},
        {"ordered.dat", ordered.encode()},
        {"shuffled.dat", shuffled.encode()},
        {"kernel.dat", kernel.encode()},
    };
});

}  // namespace
