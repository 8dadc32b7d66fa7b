// The save writer's object records: figure, player and item records patched from the world's
// states, new records made from the level folder's templates, and trigger bytes resized to a
// level's camera triggers.
#include <algorithm>

#include "formats/Latin1Case.h"
#include "save/ObjRec.h"
#include "save/SaveWrite.h"
#include "save/SaveWriteNumbers.h"

namespace quarvane {

namespace {

constexpr std::int64_t itemSize = ObjRec::headSize;

// The offset of a tail field, 0 when the record lacks it.
std::int64_t offsetOf(const ObjRec& rec, std::string_view key) {
    const auto found = rec.t().find(key);
    return found == rec.t().end() ? 0 : found->second;
}

void append(Bytes& out, ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Stores the part of the bytes that lies inside the buffer.
void putInside(Bytes& buffer, std::int64_t offset, ByteView bytes) {
    const auto size = static_cast<std::int64_t>(buffer.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::int64_t at = offset + static_cast<std::int64_t>(i);
        if (at >= 0 && at < size) buffer[static_cast<std::size_t>(at)] = bytes[i];
    }
}

Bytes latin1Field(std::string_view text, std::size_t width) { return padded(latin1Bytes(text), width); }

std::vector<std::string> upperCased(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const std::string& text : texts) out.push_back(latin1UpperCased(text));
    return out;
}

std::int64_t objectNumber(const std::map<std::string, std::int64_t>& oids, const std::string& name) {
    const auto found = oids.find(name);
    return found == oids.end() ? 0 : found->second;
}

// The record with `triggers` zero trigger bytes in place of the `stored` ones, checked against the
// layout under `tag`.
Bytes withTriggers(const ObjRec& rec, std::string_view tag, std::int64_t stored, std::int64_t triggers) {
    // The count is a u16 of the record; a level would need 65536 camera triggers to exceed it.
    if (triggers < 0 || triggers > 0xFFFF)
        throw FormatError(std::string(tag) + " record cannot hold " + std::to_string(triggers) + " trigger bytes");
    const ByteView raw = rec.buf();
    const std::int64_t p = offsetOf(rec, "L");
    const std::int64_t s = offsetOf(rec, "intrig");
    Bytes out = slice(raw, 0, p);
    append(out, le(triggers, 2));
    out.resize(out.size() + static_cast<std::size_t>(triggers), 0);
    append(out, clampedRange(raw, s + stored, static_cast<std::int64_t>(raw.size())));
    return ObjRec(std::string(tag), std::move(out)).encode();
}

// The text of the first nine bytes, up to the first zero: a record's type.
std::string typeOf(ByteView data) { return cString(data, 0, 9); }

}  // namespace

Bytes SaveWrite::patchFigure(ByteView data, std::string_view tag, const FigureState& state,
                             const std::map<std::string, std::int64_t>& oids) {
    ObjRec rec(std::string(tag), Bytes(data.begin(), data.end()));

    if (tag == "FIGR" && state.viewCams && *state.viewCams != upperCased(rec.viewCams())) {
        const ByteView raw = rec.buf();
        const std::int64_t ncams = offsetOf(rec, "ncams");
        const std::int64_t stored = u16(raw, ncams);
        const std::int64_t rest = offsetOf(rec, "cams") + 9 * stored;
        check(raw, rest, 0);
        Bytes out = slice(raw, 0, ncams);
        append(out, le(static_cast<std::int64_t>(state.viewCams->size()), 2));
        for (const std::string& camera : *state.viewCams) append(out, padded(latin1Field(camera, 8), 9));
        append(out, clampedRange(raw, rest, static_cast<std::int64_t>(raw.size())));
        rec = ObjRec(std::string(tag), std::move(out));
    }

    if (!state.ai.empty()) rec.setAIName(state.ai);
    const std::array<std::int64_t, 3> pos{savedInt32(state.pos[0]), savedInt32(state.pos[1]), savedInt32(state.pos[2])};
    rec.setPos(pos);
    if (state.vel) rec.setVelocity(*state.vel);
    rec.setHeading(state.heading);
    // Bits 32 and 128 are the record's own; the world owns the others.
    rec.setFlags((rec.flags() & 0xA0) | (state.flags & 0xFF));
    rec.setLocals(state.locals);
    rec.setMotion(state.motion);
    rec.setEnemy(state.enemy.empty() ? 0 : objectNumber(oids, state.enemy));
    rec.setMotionTask(state.motionSlot);
    rec.setAiTask(state.aiSlot);
    if (state.teeter) rec.setTeeter(*state.teeter);
    if (state.zCap) rec.setZCap(*state.zCap);
    if (state.foot) rec.setFoot(*state.foot);
    if (state.avoid) {
        std::vector<ObjRec::Avoid> slots;
        for (const FigureState::Avoid& entry : *state.avoid) {
            const auto found = oids.find(entry.name);
            if (found != oids.end()) slots.push_back({found->second, entry.radius});
        }
        rec.setAvoid(slots);
    }
    if (tag == "PLAY" && state.hookSlot) rec.setHookTask(*state.hookSlot);
    rec.setAiOff(state.hold);
    if (state.inTrig) rec.setInTrig(*state.inTrig);
    return rec.encode();
}

Bytes SaveWrite::patchItem(ByteView data, const ItemState& state, const std::map<std::string, std::int64_t>& oids) {
    Bytes out(data.begin(), data.end());
    if (static_cast<std::int64_t>(out.size()) < itemSize) return out;

    std::int64_t holder = 0;
    Bytes hand;
    if (state.owner) {
        const auto found = oids.find(*state.owner);
        if (found == oids.end()) return out;
        holder = found->second;
        if (state.slot && *state.slot != "INVENTORY") hand = padded(latin1Bytes(*state.slot), 8);
        hand.erase(std::find(hand.begin(), hand.end(), 0), hand.end());
    } else {
        if (state.pos)
            for (std::size_t i = 0; i < 3; ++i) put(out, 9 + 4 * static_cast<std::int64_t>(i), le(savedInt32((*state.pos)[i]), 4));
        if (state.matrix) {
            // Nine values fill the orientation field; more would spill into the bytes after it.
            std::int64_t at = 147;
            for (const std::vector<double>& row : *state.matrix)
                for (const double value : row)
                    if (at < 183) {
                        put(out, at, le(savedInt32(value * 256.0), 4));
                        at += 4;
                    }
        }
    }

    if (u16(out, 22) != holder) put(out, 22, le(holder, 2));
    if (cString(out, 24, 33) != latin1ToUtf8(hand)) put(out, 24, padded(hand, 9));
    return out;
}

std::optional<Bytes> SaveWrite::figureTemplate(const std::filesystem::path& levelDir, std::string_view kind) {
    const std::string wanted = latin1UpperCased(kind);
    std::optional<Bytes> first;
    for (const auto& [name, level] : levelFiles(levelDir)) {
        for (const LevelIff::Chunk& chunk : level.chunks) {
            if (chunk.id != "FIGR") continue;
            // The type is the 9-byte name field: a type of nine letters fills it without a zero.
            if (latin1UpperCased(typeOf(chunk.data)) == wanted) return chunk.data;
            if (!first) first = chunk.data;
        }
    }
    return first;
}

std::optional<Bytes> SaveWrite::itemTemplate(const std::filesystem::path& levelDir) {
    for (const auto& [name, level] : levelFiles(levelDir))
        for (const LevelIff::Chunk& chunk : level.chunks)
            if (chunk.id == "ITEM" && static_cast<std::int64_t>(chunk.data.size()) == itemSize) return chunk.data;
    return std::nullopt;
}

Bytes SaveWrite::newItemRecord(ByteView itemTemplate, std::string_view name, std::string_view kind,
                               std::span<const std::int64_t> locals) {
    Bytes out(itemTemplate.begin(), itemTemplate.end());
    putInside(out, 0, latin1Field(latin1UpperCased(kind), 9));
    putInside(out, 33, latin1Field(latin1UpperCased(name), 25));
    putInside(out, 21, Bytes(12, 0));  // flags, holder and hand
    for (std::size_t i = 0; i < 10; ++i)
        putInside(out, 106 + 4 * static_cast<std::int64_t>(i), le(i < locals.size() ? locals[i] : 0, 4));
    return out;
}

Bytes SaveWrite::playerRecord(ByteView playerTemplate, std::int64_t triggers) {
    const ObjRec rec("PLAY", Bytes(playerTemplate.begin(), playerTemplate.end()));
    return withTriggers(rec, "PLAY", static_cast<std::int64_t>(rec.inTrig().size()), triggers);
}

Bytes SaveWrite::resizeInTrig(ByteView raw, std::string_view tag, std::int64_t triggers) {
    const ObjRec rec(std::string(tag), Bytes(raw.begin(), raw.end()));
    return withTriggers(rec, tag, u16(raw, offsetOf(rec, "L")), triggers);
}

}  // namespace quarvane
