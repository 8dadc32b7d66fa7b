/*
 * Builds a LevelData from a level's objects in several passes over the same list. The first sorts
 * PHYS, IMAG, CAMR and WAYP objects into boxes, triggers, cameras and way points. The next two
 * fill the name-to-position table, way points first. Another collects FIGR definitions, records
 * and locals by instance name. Only when a FIGR record was made does a last pass list every
 * object's identity. The FIGR tail readers find the view cameras by trying each possible count,
 * and they read the script name and offset relative to the record's end.
 */
#include "world/LevelData.h"

#include <algorithm>
#include <utility>

#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

// The most view cameras figrViewCams tries; each larger k moves the count field 9 bytes earlier.
constexpr std::int64_t maxViewCams = 30;

// Out-of-range offsets read as 0, so a record too short for byte 21 has every flag clear.
std::int64_t byteOrZero(ByteView raw, std::int64_t offset) {
    return offset >= 0 && offset < static_cast<std::int64_t>(raw.size()) ? raw[static_cast<std::size_t>(offset)] : 0;
}

// The bytes of a fixed-width name field up to its first zero byte, when the name is not empty and
// every byte is an ASCII letter, digit or '_'; upper-cased (ASCII only, so Latin-1 and UTF-8 agree).
std::optional<std::string> plainName(ByteView raw, std::int64_t start, std::int64_t width) {
    std::string name;
    for (std::int64_t i = 0; i < width; ++i) {
        // The caller must keep start + width within raw; no bound is checked here.
        const auto b = static_cast<char>(raw[static_cast<std::size_t>(start + i)]);
        // A zero byte ends the name, so the bytes after it are never checked.
        if (b == 0) break;
        const bool ok = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_';
        if (!ok) return std::nullopt;
        name.push_back(b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : b);
    }
    // A field whose first byte is zero is refused as empty.
    if (name.empty()) return std::nullopt;
    return name;
}

// The corner-wise minimum and maximum of an object's two corners (the first again without a second).
std::pair<std::array<std::int64_t, 3>, std::array<std::int64_t, 3>> corners(const LevelObject& object) {
    const auto& a = object.pos;
    const auto& b = object.pos2 ? *object.pos2 : object.pos;
    std::array<std::int64_t, 3> lo{}, hi{};
    for (std::size_t i = 0; i < 3; ++i) {
        lo[i] = std::min(a[i], b[i]);
        hi[i] = std::max(a[i], b[i]);
    }
    return {lo, hi};
}

// Turns a throwing ObjRec constructor into none, so one bad record does not stop the whole level.
std::optional<ObjRec> makeRecord(const std::string& tag, const Bytes& raw) {
    try {
        return ObjRec(tag, raw);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<std::string>> figrViewCams(ByteView raw) {
    const auto n = static_cast<std::int64_t>(raw.size());
    std::vector<std::vector<std::string>> candidates;
    for (std::int64_t k = 0; k <= maxViewCams; ++k) {
        // For count k the layout is a 16-bit count, then k 9-byte names, ending at n - 79 whatever
        // k is. Example: n = 200 and k = 2 put the count at 101 and the names at 103 and 112.
        const std::int64_t countAt = n - 9 * k - 81;
        if (countAt < 0) break;  // larger k only moves it further back
        // k = 0 needs only a zero count at n - 81 and makes an empty candidate, so several k may
        // match.
        if (u16(raw, countAt) != k) continue;
        std::vector<std::string> names;
        for (std::int64_t i = 0; i < k; ++i) {
            auto name = plainName(raw, countAt + 2 + 9 * i, 9);
            if (!name) break;
            names.push_back(std::move(*name));
        }
        // A candidate counts only when all k of its names are plain.
        if (static_cast<std::int64_t>(names.size()) == k) candidates.push_back(std::move(names));
    }
    // Exactly one non-empty candidate wins even if k = 0 also matched. With no non-empty one, a
    // lone empty candidate gives an empty list; two or more non-empty candidates, or none at all,
    // give none.
    const auto nonEmpty = std::count_if(candidates.begin(), candidates.end(), [](const auto& c) { return !c.empty(); });
    if (nonEmpty == 1)
        return *std::find_if(candidates.begin(), candidates.end(), [](const auto& c) { return !c.empty(); });
    if (candidates.size() == 1) return candidates.front();
    return std::nullopt;
}

std::optional<std::string> figrAIName(ByteView raw) {
    const auto cams = figrViewCams(raw);
    if (!cams) return std::nullopt;
    // The 25-byte name field starts 110 bytes plus 9 per camera before the end, e.g. n = 200 with
    // two cameras gives 72.
    const std::int64_t start = static_cast<std::int64_t>(raw.size()) - 9 * static_cast<std::int64_t>(cams->size()) - 110;
    if (start < 0) return std::nullopt;
    return plainName(raw, start, 25);
}

std::int64_t figrAIOff(ByteView raw) {
    const auto n = static_cast<std::int64_t>(raw.size());
    // Records under 79 bytes give 0 rather than a read before the start.
    return n < 79 ? 0 : s16(raw, n - 79);
}

Phys::Phys(std::string name, Vec3d lo, Vec3d hi, std::int64_t state, Bytes raw)
    : name(std::move(name)), lo(lo), hi(hi), state(state), raw(std::move(raw)),
      spaceGlobal_("_" + latin1LowerCased(this->name) + "_space") {}

bool Phys::climbable() const { return (byteOrZero(raw, 21) & climbableFlag) != 0; }

bool Phys::reflecting() const { return (byteOrZero(raw, 21) & reflectingFlag) != 0; }

std::string Phys::surface() const { return cString(raw, 45, 54); }

LevelData LevelData::from(std::vector<LevelObject> objects) {
    LevelData data;
    data.objs = std::move(objects);

    for (const LevelObject& object : data.objs) {
        const std::string name = latin1UpperCased(object.name);
        if (object.tag == "PHYS") {
            const auto [lo, hi] = corners(object);
            // state is the last raw byte, or 0 for an empty record.
            data.phys.emplace_back(name, asDoubles(lo), asDoubles(hi), object.raw.empty() ? 0 : object.raw.back(), object.raw);
        } else if (object.tag == "IMAG") {
            const auto [lo, hi] = corners(object);
            // once comes from bit 0 of byte 21. The camera name is upper-cased to match the keys
            // of cameras.
            data.triggers.push_back(Trigger{name, lo, hi, (byteOrZero(object.raw, 21) & 1) != 0,
                                            latin1UpperCased(cString(object.raw, 45, 54))});
        } else if (object.tag == "CAMR") {
            if (auto camera = Camera::from(object)) {
                // A repeated camera name keeps its first place in cameraOrder, but the later
                // object's camera replaces the earlier one.
                if (!data.cameras.count(name)) data.cameraOrder.push_back(name);
                data.cameras.insert_or_assign(name, std::move(*camera));
            }
        } else if (object.tag == "WAYP") {
            // try_emplace keeps the first way point of a name.
            data.waypoints.try_emplace(name, asDoubles(object.pos));
        }
    }

    // Way points first, so that a way point wins over any other object of the same name.
    for (const LevelObject& object : data.objs)
        if (object.tag == "WAYP") data.points.try_emplace(latin1UpperCased(object.name), asDoubles(object.pos));
    for (const LevelObject& object : data.objs)
        if (object.tag != "WAYP") data.points.try_emplace(latin1UpperCased(object.name), asDoubles(object.pos));

    for (const LevelObject& object : data.objs) {
        if (object.tag != "FIGR") continue;
        // FIGR objects are keyed by the instance name in bytes 33 to 41; the object's own name
        // becomes the figure type.
        const std::string instance = latin1UpperCased(cString(object.raw, 33, 42));
        if (!data.figDefs.count(instance)) {
            data.figDefs.emplace(instance, FigureDef{latin1UpperCased(object.name), asDoubles(object.pos),
                                                     figrViewCams(object.raw), byteOrZero(object.raw, 21),
                                                     figrAIName(object.raw), figrAIOff(object.raw)});
            data.figDefOrder.push_back(instance);
        }
        // Each table keeps the first object of an instance on its own, so a later duplicate can
        // still supply a record or locals that the first lacked.
        if (!data.figRecs.count(instance))
            if (auto record = makeRecord("FIGR", object.raw)) data.figRecs.emplace(instance, std::move(*record));
        // 146 bytes covers the ten 32-bit locals at 106 to 145.
        if (!data.recordLocals.count(instance) && object.raw.size() >= 146) {
            std::vector<ScriptValue> locals;
            for (std::int64_t i = 0; i < 10; ++i) locals.push_back(ScriptValue::ofInt(s32(object.raw, 106 + 4 * i)));
            data.recordLocals.emplace(instance, std::move(locals));
        }
    }

    // objIds stays empty unless at least one FIGR record was made.
    if (!data.figRecs.empty()) {
        for (const LevelObject& object : data.objs) {
            std::string name = object.name;
            if (ObjRec::tags().count(object.tag)) {
                // An object with a record tag is named by its instance field (bytes 33 to 57) when
                // that field is non-empty and a record builds from its bytes; otherwise by its own
                // name.
                const std::string inst = cString(object.raw, 33, 58);
                if (!inst.empty() && makeRecord(object.tag, object.raw)) name = inst;
            }
            data.objIds.push_back(ObjectId{object.tag, latin1UpperCased(name)});
        }
    }
    return data;
}

}  // namespace quarvane
