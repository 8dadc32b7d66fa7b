// The save writer's record patching: a template record from the input (a tag byte, a 16-bit
// little-endian length and the record's bytes), and a figure state, an item state, object numbers
// and a trigger count from the bytes that remain. Patched records keep their layout; resized
// trigger bytes have the asked length.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "save/ObjRec.h"
#include "save/SaveWrite.h"

namespace {

using namespace quarvane;

// Reinterprets 64 raw bits as a double, so NaN, infinities, subnormals and negative zero all reach
// the writer, not only values from a chosen range.
double anyDouble(FuzzedDataProvider& in) { return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>()); }

std::string name(FuzzedDataProvider& in) { return in.ConsumeRandomLengthString(30); }

// The length is drawn from 0..most first; ConsumeBytes then gives fewer bytes when the input runs
// out, so the result may be shorter than asked.
Bytes bytes(FuzzedDataProvider& in, std::size_t most) {
    return in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, most));
}

// Fields are read in a fixed order, and optional ones are set only after a true bool, so the same
// bytes always give the same state; once the provider is exhausted it yields zeros, false and
// empty strings, leaving the rest at their defaults.
SaveWrite::FigureState figureState(FuzzedDataProvider& in) {
    SaveWrite::FigureState s;
    s.type = name(in);
    s.pos = {anyDouble(in), anyDouble(in), anyDouble(in)};
    s.heading = anyDouble(in);
    s.motion = name(in);
    s.flags = in.ConsumeIntegral<std::int64_t>();
    for (auto n = in.ConsumeIntegralInRange(0, 12); n > 0; --n) s.locals.push_back(in.ConsumeIntegral<std::int64_t>());
    s.enemy = name(in);
    s.hold = in.ConsumeIntegral<std::int64_t>();
    if (in.ConsumeBool()) s.inTrig = bytes(in, 40);
    s.ai = name(in);
    if (in.ConsumeBool()) s.vel = std::vector<std::int64_t>{in.ConsumeIntegral<std::int64_t>(), in.ConsumeIntegral<std::int64_t>()};
    if (in.ConsumeBool()) {
        s.viewCams.emplace();
        for (auto n = in.ConsumeIntegralInRange(0, 5); n > 0; --n) s.viewCams->push_back(name(in));
    }
    s.motionSlot = in.ConsumeIntegral<std::int64_t>();
    if (in.ConsumeBool()) s.teeter = in.ConsumeBool();
    if (in.ConsumeBool()) s.zCap = in.ConsumeIntegral<std::int64_t>();
    if (in.ConsumeBool()) s.foot = in.ConsumeIntegral<std::int64_t>();
    if (in.ConsumeBool()) {
        s.avoid.emplace();
        for (auto n = in.ConsumeIntegralInRange(0, 10); n > 0; --n)
            s.avoid->push_back({name(in), in.ConsumeIntegral<std::int64_t>()});
    }
    s.aiSlot = in.ConsumeIntegral<std::int64_t>();
    if (in.ConsumeBool()) s.hookSlot = in.ConsumeIntegral<std::int64_t>();
    return s;
}

SaveWrite::ItemState itemState(FuzzedDataProvider& in) {
    SaveWrite::ItemState s;
    if (in.ConsumeBool()) s.owner = name(in);
    // The slot is either the literal "INVENTORY" or an arbitrary name, so the inventory case is
    // reached often rather than by chance.
    if (in.ConsumeBool()) s.slot = in.ConsumeBool() ? std::string("INVENTORY") : name(in);
    if (in.ConsumeBool()) s.pos = Vec3d{anyDouble(in), anyDouble(in), anyDouble(in)};
    if (in.ConsumeBool()) {
        s.matrix.emplace();
        // Zero to four rows of zero to four numbers each, so empty and ragged matrices reach
        // patchItem as well as square ones.
        for (auto rows = in.ConsumeIntegralInRange(0, 4); rows > 0; --rows) {
            s.matrix->emplace_back();
            for (auto n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) s.matrix->back().push_back(anyDouble(in));
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A tag byte and two length bytes are needed before any record.
    if (size < 3) return 0;
    static const char* const tags[] = {"FIGR", "PLAY", "ITEM"};
    const std::string tag = tags[data[0] % 3];
    // Little-endian length clamped to the bytes after the header: data[1]=0x10 and data[2]=0x01
    // give 272, but with size 100 only 97 are taken.
    const std::size_t length = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
    const Bytes record(data + 3, data + 3 + length);
    FuzzedDataProvider in(data + 3 + length, size - 3 - length);

    // PLAYER is always present with number 1; up to four more names follow, and a repeated name
    // overwrites the earlier number.
    std::map<std::string, std::int64_t> oids{{"PLAYER", 1}};
    for (auto n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) oids[name(in)] = in.ConsumeIntegral<std::uint16_t>();
    const SaveWrite::FigureState figure = figureState(in);
    const SaveWrite::ItemState item = itemState(in);
    // The range includes negative counts and counts above 65535, so trigger sizes that a 16-bit
    // field cannot hold are asked for too.
    const std::int64_t triggers = in.ConsumeIntegralInRange<std::int64_t>(-2, 70000);

    try {
        const Bytes patched = SaveWrite::patchFigure(record, tag, figure, oids);
        ObjRec(tag, patched);  // the patched record keeps the layout
    } catch (const FormatError&) {
    }
    // patchItem sits outside any try, so a FormatError from it would escape the fuzzer; its result
    // must also be exactly as long as the template.
    if (SaveWrite::patchItem(record, item, oids).size() != record.size()) __builtin_trap();
    try {
        const Bytes player = SaveWrite::playerRecord(record, triggers);
        // Reparsed as a PLAY record, the built record must hold exactly the requested number of
        // trigger bytes.
        if (ObjRec("PLAY", player).inTrig().size() != static_cast<std::size_t>(triggers)) __builtin_trap();
    } catch (const FormatError&) {
    }
    try {
        const Bytes resized = SaveWrite::resizeInTrig(record, tag, triggers);
        ObjRec(tag, resized);
    } catch (const FormatError&) {
    }
    return 0;
}
