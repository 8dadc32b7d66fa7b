/*
 * Registers Flex archive seeds: an empty archive, a plain one with an empty middle entry, writers
 * built with 21 and 12, and a legacy copy of the plain one.
 */
#include "Seeds.h"
#include "support/FlexWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::testing::FlexWriter;

const int registered = quarvane::seeds::add("flex", [] {
    FlexWriter plain;
    plain.add({1, 2, 3}).add({}).add({4, 5, 6, 7, 8});

    FlexWriter named(21);
    // The third entry is empty and carries -1, a value below zero.
    named.add(Bytes(40, 0x11), "BACK", 0).add(Bytes(12, 0x22), "LAYER1", 120).add({}, "EMPTY", -1);

    FlexWriter twelve(12);
    twelve.add({9}, "ABCD").add({8, 7}, "XY");

    Bytes legacy = plain.write();
    quarvane::testing::putU32(legacy, 0x58, 0);  // bare 8-byte records

    return std::vector<quarvane::seeds::Seed>{
        {"empty.flx", FlexWriter().write()},
        {"plain.flx", plain.write()},
        {"named21.flx", named.write()},
        {"record12.flx", twelve.write()},
        {"legacy.flx", legacy},
    };
});

}  // namespace
