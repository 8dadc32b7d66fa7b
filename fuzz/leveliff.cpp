// Saved level files: what parse accepts, encode gives back byte for byte; the typed records of its
// objects, every field getter of them, and every setter, which must keep the record's length and
// layout (and change nothing of an ITEM through a tail setter).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "save/LevelIff.h"

namespace {

void readEveryField(const quarvane::ObjRec& r) {
    std::int64_t sum = r.flags() + r.enemy() + r.motionTask() + r.aiTask() + r.hookTask() + r.zCap() + r.aiOff() +
                       r.foot() + (r.teeter() ? 1 : 0);
    for (auto v : r.pos()) sum += v;
    for (const auto& row : r.matrix())
        for (auto v : row) sum += v;
    for (auto v : r.velocity()) sum += v;
    for (auto v : r.locals()) sum += v;
    for (const auto& slot : r.avoid()) sum += slot.waypoint + slot.radius;
    sum += static_cast<std::int64_t>(r.motion().size() + r.inTrig().size() + r.aiName().size() + r.viewCams().size());
    if (r.avoid().size() > 8) __builtin_trap();
    (void)sum;
}

void runEverySetter(quarvane::ObjRec r) {
    using Values = std::array<std::int64_t, 3>;
    const quarvane::Bytes before = r.encode();
    const bool hasTail = !r.t().empty();

    r.setEnemy(0x1234);
    r.setMotionTask(-1);
    r.setAiTask(7);
    r.setAiOff(-2);
    r.setHookTask(9);
    r.setZCap(-100000);
    r.setFoot(1 << 20);
    r.setTeeter(true);
    r.setMotion("a motion name longer than the field");
    r.setAIName("walker_2");
    r.setInTrig(quarvane::Bytes(r.inTrig().size(), 0xAB));
    r.setAvoid(std::vector<quarvane::ObjRec::Avoid>(9, {3, 4}));
    if (!hasTail && r.encode() != before) __builtin_trap();
    if (hasTail && (r.enemy() != 0x1234 || r.aiOff() != -2 || r.avoid().size() != 8 || r.aiName() != "WALKER_2"))
        __builtin_trap();

    r.setPos(Values{1, -2, 3});
    r.setVelocity(Values{4, 5, 0x100000006});
    r.setLocals(std::array<std::int64_t, 2>{-7, 8});
    r.setFlags(0x1FF);
    r.setHolder(2);
    r.setHeading(33.5);
    if (r.pos() != Values{1, -2, 3} || r.velocity() != Values{4, 5, 6} || r.hp() != -7 || r.flags() != 0xFF)
        __builtin_trap();

    // The patched bytes still have the layout, with the same field offsets.
    const quarvane::Bytes after = r.encode();
    if (after.size() != before.size()) __builtin_trap();
    try {
        if (quarvane::ObjRec(r.tag(), after).t() != r.t()) __builtin_trap();
    } catch (const quarvane::FormatError&) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quarvane::ByteView bytes(data, size);
    try {
        const quarvane::LevelIff level = quarvane::LevelIff::parse(bytes);
        const quarvane::Bytes again = level.encode();
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
        try {
            for (const auto& [object, record] : level.records())
                if (record) {
                    readEveryField(*record);
                    runEverySetter(*record);
                }
        } catch (const quarvane::FormatError&) {
        }
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
