#include "formats/LevelObjects.h"

#include "formats/IFF.h"

namespace quarvane {

namespace {

template <std::size_t N>
std::array<std::int64_t, N> s32s(ByteView record, std::int64_t offset) {
    std::array<std::int64_t, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = s32(record, offset + 4 * static_cast<std::int64_t>(i));
    return values;
}

}  // namespace

std::vector<LevelObject> LevelObjects::load(ByteView data) {
    const auto top = IFF::parse(data, 0, static_cast<std::int64_t>(data.size()));
    // Only the first top-level chunk counts, and it must be a container (FORM, CAT or LIST).
    if (top.empty() || !top.front().children) throw FormatError("not an IFF FORM");

    std::vector<LevelObject> objects;
    for (const IFFNode& child : *top.front().children) {
        if (child.id == "VERS") continue;
        LevelObject object;
        object.tag = child.id;
        // Clamped to the file: a truncated chunk gives a shorter record, and every read below is
        // checked against the record's own bytes, so a short record fails with its own length.
        object.raw = slice(data, child.offset, child.offset + child.size);
        const ByteView record = object.raw;
        object.name = cString(record, 0, 9);
        object.pos = s32s<3>(record, 9);
        if (object.tag == "CAMR") {
            object.flag = u8(record, 33);
            const auto rotation = s32s<9>(record, 34);
            object.rotation = std::vector<std::int64_t>(rotation.begin(), rotation.end());
            object.vec = s32s<3>(record, 70);
            const auto first = s32s<4>(record, 82);
            std::vector<std::int64_t> extra(first.begin(), first.end());
            extra.push_back(s16(record, 98));
            extra.push_back(s16(record, 100));
            object.extra = std::move(extra);
        } else if (record.size() >= 45) {
            object.pos2 = s32s<3>(record, 33);
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

}  // namespace quarvane
