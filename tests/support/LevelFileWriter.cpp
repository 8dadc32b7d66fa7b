/*
 * Builds level-file fixtures: little-endian object records at fixed byte offsets and the IFF file
 * that holds them. The put helpers grow a record as needed, so builders can write fields in any
 * order. levelRecord lays down the common head of name and position, and each record builder
 * starts from it and adds its own fields. LevelFileWriter wraps each record in one chunk through
 * IFFWriter, in call order, and puts them all in one container.
 */
#include "support/LevelFileWriter.h"

#include <algorithm>
#include <stdexcept>

#include "support/IFFWriter.h"

namespace quarvane::testing {

namespace {
void grow(Bytes& record, std::size_t size) {
    // Only ever enlarges, with zero bytes, so writing a field never cuts off what follows.
    if (record.size() < size) record.resize(size, 0);
}
}  // namespace

void putS32(Bytes& record, std::size_t offset, std::int32_t value) {
    grow(record, offset + 4);
    // Negative values keep their two's-complement bits: -1 is written FF FF FF FF.
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void putS16(Bytes& record, std::size_t offset, std::int16_t value) {
    grow(record, offset + 2);
    const auto v = static_cast<std::uint16_t>(value);
    record[offset] = static_cast<std::uint8_t>(v);
    record[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putText(Bytes& record, std::size_t offset, std::string_view text, std::size_t width) {
    grow(record, offset + width);
    // The field is zero-filled first. Text longer than width is cut, and text that fills width
    // gets no terminating zero.
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(offset), width, 0);
    std::copy_n(text.begin(), std::min(text.size(), width), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

Bytes levelRecord(std::string_view name, std::array<std::int32_t, 3> pos, std::size_t size) {
    Bytes record;
    putText(record, 0, name, 9);
    for (std::size_t i = 0; i < 3; ++i) putS32(record, 9 + 4 * i, pos[i]);
    // Name at 0 to 8 and position at 9, 13 and 17 make 21 bytes; resize then pads with zeros or
    // cuts to size.
    record.resize(size);
    return record;
}

Bytes cameraRecord(const CameraRecord& camera) {
    // The fields run exactly to the end: flag at 33, rotation 34 to 69, vec 70 to 81, extra 82 to
    // 97 and the two shorts at 98 and 100.
    Bytes record = levelRecord(camera.name, camera.pos, 102);
    record[33] = camera.flag;
    for (std::size_t i = 0; i < 9; ++i) putS32(record, 34 + 4 * i, camera.rotation[i]);
    for (std::size_t i = 0; i < 3; ++i) putS32(record, 70 + 4 * i, camera.vec[i]);
    for (std::size_t i = 0; i < 4; ++i) putS32(record, 82 + 4 * i, camera.extra[i]);
    putS16(record, 98, camera.extra16[0]);
    putS16(record, 100, camera.extra16[1]);
    return record;
}

Bytes figureRecord(std::string_view type, std::array<std::int32_t, 3> pos, std::string_view instance, std::size_t size) {
    // The record is built at least 42 bytes long so the instance at 33 to 41 fits, then cut to
    // size. The default 44 adds two zero bytes.
    Bytes record = levelRecord(type, pos, std::max<std::size_t>(size, 42));
    putText(record, 33, instance, 9);
    record.resize(size);
    return record;
}

Bytes figrRecord(const FigrRecord& figure) {
    int markers = 0;
    const auto putMarker = [&](Bytes& record, std::size_t offset) {
        // Markers are numbered in the order they are written, 0 to 3, and the one matching
        // reversedMarker gets the swapped value. Stored little-endian, 0x75F9 is F9 75 and 0xF975
        // is 75 F9.
        const bool reversed = figure.reversedMarker == markers++;
        putS16(record, offset, static_cast<std::int16_t>(reversed ? 0xF975 : 0x75F9));
    };
    Bytes record = levelRecord(figure.type, figure.pos, 191);
    record[21] = figure.flags;
    putS16(record, 22, static_cast<std::int16_t>(figure.holder));
    putText(record, 24, figure.hand, 9);
    putText(record, 33, figure.instance, 25);
    for (std::size_t i = 0; i < 3; ++i) putS32(record, 58 + 4 * i, figure.velocity[i]);
    for (std::size_t i = 0; i < 10; ++i) putS32(record, 106 + 4 * i, figure.locals[i]);
    for (std::size_t i = 0; i < 9; ++i) putS32(record, 147 + 4 * i, figure.matrix[i]);

    // This first marker grows the 191-byte head to 193 bytes.
    putMarker(record, 191);
    putS16(record, 202, static_cast<std::int16_t>(figure.enemy));
    putS16(record, 204, static_cast<std::int16_t>(figure.motionTask));
    putS16(record, 206, static_cast<std::int16_t>(figure.aiTask));
    putMarker(record, 210);
    putS32(record, 213, figure.teeter ? 1 : 0);
    putText(record, 217, figure.motion, 25);
    const auto L = figure.inTrig.size();
    putS16(record, 242, static_cast<std::int16_t>(L));
    // After the count at 242 the record is 244 bytes, so the trigger bytes land at 244 to 243 + L
    // and every later field shifts by L.
    record.insert(record.end(), figure.inTrig.begin(), figure.inTrig.end());
    putMarker(record, 244 + L);
    putText(record, 246 + L, figure.aiName, 25);
    putS32(record, 271 + L, figure.zCap);
    putS16(record, 275 + L, static_cast<std::int16_t>(figure.viewCams.size()));
    for (std::size_t i = 0; i < figure.viewCams.size(); ++i) putText(record, 277 + L + 9 * i, figure.viewCams[i], 9);
    // q is where the fields after the view cameras start: with no trigger bytes and no cameras it
    // is 277.
    const std::size_t q = 277 + L + 9 * figure.viewCams.size();
    putS16(record, q, figure.aiOff);
    // The stored count may differ from the slots written, which stop at eight.
    const auto avoidCount = figure.avoidCount.value_or(static_cast<std::uint16_t>(figure.avoid.size()));
    putS16(record, q + 2, static_cast<std::int16_t>(avoidCount));
    for (std::size_t i = 0; i < std::min<std::size_t>(figure.avoid.size(), 8); ++i) {
        putS16(record, q + 4 + 4 * i, static_cast<std::int16_t>(figure.avoid[i].waypoint));
        putS16(record, q + 6 + 4 * i, static_cast<std::int16_t>(figure.avoid[i].radius));
    }
    putS32(record, q + 36, figure.foot);
    putMarker(record, q + 56);
    // The tail is padded to q + 79 bytes, which is 356 with q = 277; the PLAY fields then add 8
    // more, to 364.
    record.resize(q + 79, 0);
    if (figure.player) {
        putS16(record, q + 79, static_cast<std::int16_t>(figure.hookTask));
        putS32(record, q + 81, static_cast<std::int32_t>(figure.playerClock));
        putS16(record, q + 85, static_cast<std::int16_t>(figure.playerTarget));
    }
    return record;
}

Bytes itemRecord(std::string_view kind, std::array<std::int32_t, 3> pos, std::string_view instance, std::uint8_t flags) {
    Bytes record = levelRecord(kind, pos, 191);
    record[21] = flags;
    putText(record, 33, instance, 25);
    return record;
}

Bytes physRecord(std::string_view name, std::array<std::int32_t, 3> a, std::array<std::int32_t, 3> b, std::uint8_t state) {
    Bytes record = levelRecord(name, a, 46);
    for (std::size_t i = 0; i < 3; ++i) putS32(record, 33 + 4 * i, b[i]);
    // The state takes the last byte, 45.
    record[45] = state;
    return record;
}

Bytes physRecord(std::string_view name, std::array<std::int32_t, 3> a, std::array<std::int32_t, 3> b, std::uint8_t state,
                 std::uint8_t flags, std::string_view surface) {
    Bytes record = physRecord(name, a, b, state);
    record[21] = flags;
    // The surface text at 45 to 53 overwrites the state byte, so push_back appends the state again
    // as byte 54.
    putText(record, 45, surface, 9);
    record.push_back(state);
    return record;
}

Bytes imagRecord(std::string_view name, std::array<std::int32_t, 3> a, std::array<std::int32_t, 3> b, bool once,
                 std::string_view camera) {
    Bytes record = levelRecord(name, a, 56);
    // Byte 21 is exactly 1 or 0.
    record[21] = once ? 1 : 0;
    for (std::size_t i = 0; i < 3; ++i) putS32(record, 33 + 4 * i, b[i]);
    putText(record, 45, camera, 9);
    return record;
}

// Only the 21-byte head and 12 zero bytes.
Bytes waypRecord(std::string_view name, std::array<std::int32_t, 3> pos) { return levelRecord(name, pos, 33); }

LevelFileWriter& LevelFileWriter::version(std::uint32_t number) {
    // The version is stored little-endian, unlike the big-endian chunk size: 1 becomes 01 00 00
    // 00.
    const Bytes data{static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                     static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
    chunks_.push_back(IFFWriter::chunk("VERS", data));
    return *this;
}

LevelFileWriter& LevelFileWriter::record(std::string_view tag, const Bytes& data) {
    // Each record becomes one chunk with the tag as its id, kept in call order.
    chunks_.push_back(IFFWriter::chunk(tag, data));
    return *this;
}

Bytes LevelFileWriter::file(std::string_view container, std::string_view type) const {
    // The container's size is 4 (the type) plus the length of all chunks.
    return IFFWriter::container(container, type, chunks_);
}

Bytes LevelFileWriter::fileWithoutFinalPad(std::string_view type) const {
    // A chunk as kept here is its header, data and pad: the data size is the header's.
    if (chunks_.empty() || u32be(chunks_.back(), 4) % 2 == 0)
        throw std::logic_error("fileWithoutFinalPad: the last chunk has no pad byte");
    Bytes bytes = file("FORM", type);
    // Every kept chunk has even length, so the container adds no pad and the file's last byte is
    // the last chunk's pad. Dropping it leaves the FORM size counting a byte that is no longer
    // there.
    bytes.pop_back();
    return bytes;
}

}  // namespace quarvane::testing
