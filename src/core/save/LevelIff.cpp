/*
 * Reads a level IFF FORM into its chunk list and trailer and writes it back. parse walks chunk
 * headers from offset 12 to the FORM's end, recording each chunk's id, data and pad byte, and
 * requires the walk to land exactly on that end. encode recomputes the FORM size from the chunks,
 * adding one when the pad byte was missing. objects and records give object views of the non-VERS
 * chunks.
 */
#include "save/LevelIff.h"

namespace quarvane {

namespace {

const std::string_view malformed = "malformed IFF chunk sizes";

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace

LevelIff LevelIff::parse(ByteView bytes) {
    const auto n = static_cast<std::int64_t>(bytes.size());
    if (slice(bytes, 0, 4) != bytesOf("FORM")) throw FormatError("not an IFF FORM");
    // The FORM size counts everything after its own field: a size of 100 means a 108-byte FORM.
    const std::int64_t end = u32be(bytes, 4) + 8;

    LevelIff level;
    level.shortPad = n == end - 1;
    if (n < end - 1) throw FormatError(std::string(malformed));
    // When the file is one byte short, the walk stops at the file's end instead of the FORM's end.
    const std::int64_t limit = level.shortPad ? n : end;

    // With at most one byte missing, every chunk header read below lies inside the file.
    std::int64_t pos = 12;
    bool padMissing = false;
    // Fewer than 8 bytes left ends the walk; the check on pos below then refuses any leftover
    // bytes.
    while (pos + 8 <= limit) {
        const std::int64_t size = u32be(bytes, pos + 4);
        const std::int64_t dataEnd = pos + 8 + size;
        // Odd-sized data are followed by one pad byte: size 5 puts the next chunk at pos + 14.
        const std::int64_t padSize = size % 2;
        // The data themselves must be complete; only the pad may be missing.
        if (dataEnd > n) throw FormatError(std::string(malformed));
        if (dataEnd + padSize > n) padMissing = true;  // only the last chunk can reach past n
        level.chunks.push_back({latin1ToUtf8(clampedRange(bytes, pos, pos + 4)), slice(bytes, pos + 8, dataEnd),
                                slice(bytes, dataEnd, dataEnd + padSize)});
        pos = dataEnd + padSize;
    }
    // A one-byte shortfall is accepted only where it is the last chunk's pad byte.
    if (pos != end || level.shortPad != padMissing) throw FormatError(std::string(malformed));

    level.formType = slice(bytes, 8, 12);
    // The bytes after the FORM, empty when the file is one byte short.
    level.trailer = slice(bytes, limit, n);
    return level;
}

Bytes LevelIff::encode() const {
    Bytes payload = formType;
    for (const Chunk& chunk : chunks) {
        const Bytes id = latin1Bytes(chunk.id);
        payload.insert(payload.end(), id.begin(), id.end());
        const Bytes size = be32(static_cast<std::int64_t>(chunk.data.size()));
        payload.insert(payload.end(), size.begin(), size.end());
        payload.insert(payload.end(), chunk.data.begin(), chunk.data.end());
        payload.insert(payload.end(), chunk.pad.begin(), chunk.pad.end());
    }
    Bytes file = bytesOf("FORM");
    // The 4-byte form type plus one chunk with 8 header bytes, 5 data bytes and a missing pad make
    // 17, plus 1 for shortPad gives 18, the size the file claimed.
    const Bytes formSize = be32(static_cast<std::int64_t>(payload.size()) + (shortPad ? 1 : 0));
    file.insert(file.end(), formSize.begin(), formSize.end());
    file.insert(file.end(), payload.begin(), payload.end());
    file.insert(file.end(), trailer.begin(), trailer.end());
    return file;
}

std::vector<LevelIff::Object> LevelIff::objects() const {
    std::vector<Object> list;
    for (const Chunk& chunk : chunks) {
        if (chunk.id == "VERS") continue;
        // The name comes from at most the data's first 9 bytes.
        list.push_back({chunk.id, cString(chunk.data, 0, 9), chunk.data});
    }
    return list;
}

std::vector<std::pair<LevelIff::Object, std::optional<ObjRec>>> LevelIff::records() const {
    std::vector<std::pair<Object, std::optional<ObjRec>>> list;
    for (Object& object : objects()) {
        std::optional<ObjRec> record;
        // Only known tags are typed; a record's FormatError propagates out of records.
        if (ObjRec::tags().contains(object.tag)) record.emplace(object.tag, object.raw);
        list.emplace_back(std::move(object), std::move(record));
    }
    return list;
}

}  // namespace quarvane
