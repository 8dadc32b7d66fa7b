// The save writer's level file encoding: the laid-out records patched from the saved states and
// written as the template's FORM, with the pad bytes the game's files have.
#include "formats/Latin1Case.h"
#include "save/SaveWrite.h"
#include "save/SaveWriteNumbers.h"

namespace quarvane {

namespace {

Bytes padFor(const Bytes& data) { return data.size() % 2 == 1 ? Bytes{0} : Bytes{}; }

}  // namespace

Bytes SaveWrite::encodeLevel(const LevelLayout& layout, const std::map<std::string, Vec3d>& positions,
                             const std::map<std::string, FigureState>& figureStates,
                             const std::optional<std::map<std::string, ItemState>>& itemStates,
                             const std::map<std::string, ItemExtra>& itemExtra,
                             const std::map<std::string, MissileState>& missiles) {
    LevelIff out;
    out.formType = layout.iff.formType;
    out.trailer = layout.iff.trailer;
    // Only the first VERS chunk is written.
    for (const LevelIff::Chunk& chunk : layout.iff.chunks)
        if (chunk.id == "VERS") {
            out.chunks.push_back(chunk);
            break;
        }
    bool changed = layout.changed;
    const bool patchItems = itemStates && !itemStates->empty();

    for (const LevelRecord& record : layout.objects) {
        Bytes data = record.data;
        if (record.id == "FIGR" || record.id == "PLAY") {
            const std::string key =
                latin1UpperCased(record.id == "FIGR" ? cString(data, 33, 42) : cString(data, 0, 9));
            if (const auto pos = positions.find(key); pos != positions.end() && data.size() > 20)
                for (std::size_t i = 0; i < 3; ++i) put(data, 9 + 4 * static_cast<std::int64_t>(i), le(savedInt32(pos->second[i]), 4));
            if (const auto state = figureStates.find(recName(record.id, data)); state != figureStates.end())
                data = patchFigure(data, record.id, state->second, layout.oids);
        } else if (patchItems && record.id == "ITEM" && data.size() == 191) {
            const std::string name = recName(record.id, data);
            if (const auto state = itemStates->find(name); state != itemStates->end()) {
                data = patchItem(data, state->second, layout.oids);
                if (const auto extra = itemExtra.find(name); extra != itemExtra.end())
                    for (std::size_t i = 0; i < 10; ++i) {
                        const auto& locals = extra->second.locals;
                        put(data, 106 + 4 * static_cast<std::int64_t>(i), le(i < locals.size() ? locals[i] : 0, 4));
                    }
                if (const auto missile = missiles.find(name); missile != missiles.end()) {
                    data[21] = static_cast<std::uint8_t>(missile->second.flags & 0xFF);
                    // An item's velocity has three components; anything after them is ignored.
                    const auto& vel = missile->second.vel;
                    for (std::size_t i = 0; i < 3 && i < vel.size(); ++i)
                        put(data, 58 + 4 * static_cast<std::int64_t>(i), le(vel[i], 4));
                }
            }
        }
        if (data.size() % 2 != record.data.size() % 2) changed = true;
        Bytes pad = record.pad ? *record.pad : padFor(data);
        out.chunks.push_back({record.id, std::move(data), std::move(pad)});
    }

    if (changed) {
        for (LevelIff::Chunk& chunk : out.chunks) chunk.pad = padFor(chunk.data);
        // The game leaves out the pad byte of an odd last chunk. With bytes after the FORM, that
        // byte would be read back from them, so it stays where a trailer follows.
        out.shortPad = !out.chunks.empty() && out.chunks.back().data.size() % 2 == 1 && out.trailer.empty();
        if (out.shortPad) out.chunks.back().pad.clear();
    } else {
        // As the template had it, as long as the last chunk written is still the one that lacks its
        // pad (a dropped second VERS chunk may have been the last).
        out.shortPad = layout.iff.shortPad && !out.chunks.empty() && out.chunks.back().data.size() % 2 == 1 &&
                       out.chunks.back().pad.empty();
    }
    return out.encode();
}

}  // namespace quarvane
