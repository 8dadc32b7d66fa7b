#include "formats/Flex.h"

namespace quarvane {

namespace {

// Reads one table record in the archive's field order (the depth of a 21-byte record first).
FlexEntry readRecord(ByteView data, std::int64_t index, std::int64_t recordSize) {
    const std::int64_t r = Flex::headerSize + index * recordSize;
    FlexEntry entry;
    entry.index = index;
    if (recordSize == Flex::depthRecordSize) {
        const std::int64_t depth = s32(data, r + 17);
        entry.depth = depth == 0 ? Flex::noDepth : depth;
    }
    entry.offset = u32(data, r);
    entry.size = u32(data, r + 4);
    if (recordSize >= 9) entry.name = cString(data, r + 8, r + recordSize);
    return entry;
}

}  // namespace

Flex::Flex(Bytes bytes) : data(std::move(bytes)) {
    const std::int64_t count = u32(data, 0x54);
    const std::int64_t marker = u32(data, 0x58);
    const std::int64_t recordSize = marker == 6 ? u32(data, 0x60) : defaultRecordSize;
    if (count == 0) return;

    // Records smaller than their offset and size overlap; with a record size of 0 a tiny file could
    // claim billions of entries that all read successfully.
    if (recordSize < defaultRecordSize)
        throw FormatError("Flex record size " + std::to_string(recordSize) + " is smaller than " +
                          std::to_string(defaultRecordSize) + " bytes");

    // Work out from the file size how many records fit before touching any, so that a claimed count
    // never drives a loop or an allocation. A record fits when its last field read lies in the file.
    const auto length = static_cast<std::int64_t>(data.size());
    const std::int64_t needed = recordSize == depthRecordSize ? depthRecordSize : defaultRecordSize;
    const std::int64_t fitting = length < headerSize + needed ? 0 : (length - headerSize - needed) / recordSize + 1;
    if (fitting < count) failAsSequentialReaderWould([&] { readRecord(data, fitting, recordSize); });

    entries.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) entries.push_back(readRecord(data, i, recordSize));
}

Bytes Flex::bytes(const FlexEntry& entry) const { return slice(data, entry.offset, entry.offset + entry.size); }

}  // namespace quarvane
