// Saved level files: what parse accepts, encode gives back byte for byte; the typed records of its
// objects and every field getter of them.
#include <cstddef>
#include <cstdint>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quarvane::ByteView bytes(data, size);
    try {
        const quarvane::LevelIff level = quarvane::LevelIff::parse(bytes);
        const quarvane::Bytes again = level.encode();
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
        try {
            for (const auto& [object, record] : level.records())
                if (record) readEveryField(*record);
        } catch (const quarvane::FormatError&) {
        }
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
