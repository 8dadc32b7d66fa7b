/*
 * Builds, reads and writes a Flex archive: a header, then one record of esz bytes per entry
 * (offset u32, size u32 and esz - 8 tail bytes), then the entries' data back to back. parse checks
 * the magic and the header checksum, and checks that the non-empty data spans fill the area after
 * the records with no gap or overlap. It keeps the order the data appears in when that differs
 * from entry order. encode lays the data out again in that order, recomputing count, esz, checksum
 * and every offset.
 */
#include "save/SaveFlex.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quarvane {

namespace {

constexpr std::int64_t countAt = 84;
constexpr std::int64_t markerAt = 88;
constexpr std::int64_t eszAt = 96;
constexpr std::int64_t checksumAt = 100;
constexpr std::int64_t commentSize = 80;

// One entry with non-empty data, as it lies in the file. index names the entry in errors and in
// the recovered data order.
struct Span {
    std::int64_t offset;
    std::int64_t size;
    std::int64_t index;
};

}  // namespace

SaveFlex SaveFlex::create(std::string_view comment, std::int64_t esz, std::vector<SaveFlexEntry> entries) {
    if (static_cast<std::int64_t>(comment.size()) > commentSize)
        throw std::invalid_argument("Flex comment of " + std::to_string(comment.size()) + " bytes is longer than 80");
    Bytes hdr(headerSize, 0);
    // The comment goes at the start and the remaining bytes stay zero.
    std::copy(comment.begin(), comment.end(), hdr.begin());
    put(hdr, 80, magic);
    // Writes the value 6 as two little-endian bytes at markerAt.
    put(hdr, markerAt, le(6, 2));
    return SaveFlex{std::move(hdr), std::move(entries), esz, std::nullopt};
}

std::int64_t SaveFlex::checksum(ByteView header) {
    std::int64_t sum = 0;
    // Only the u16 at the start of each 4-byte step counts, skipping the checksum field, and the
    // sum keeps its low 16 bits.
    for (std::int64_t at = 0; at < headerSize; at += 4)
        if (at != checksumAt) sum += u16(header, at);
    return sum & 0xFFFF;
}

SaveFlex SaveFlex::parse(ByteView bytes) {
    const auto n = static_cast<std::int64_t>(bytes.size());
    const Bytes found = slice(bytes, 80, 84);
    if (!std::equal(found.begin(), found.end(), magic.begin(), magic.end()))
        throw FormatError("not a Flex archive (magic)");
    const std::int64_t count = u32(bytes, countAt);
    const std::int64_t esz = u32(bytes, eszAt);
    const std::int64_t stored = u16(bytes, checksumAt);
    // A header shorter than headerSize is summed over the bytes that are there.
    if (checksum(bytes.first(static_cast<std::size_t>(std::min(n, headerSize)))) != stored)
        throw FormatError("Flex header checksum mismatch");
    // Records shorter than their own offset and size would overlap, and a huge count of them
    // would walk for minutes over a tiny file.
    if (esz < 8) throw FormatError("Flex entry size " + std::to_string(esz) + " is below 8");

    // Every record's offset and size must lie in the file. The first one that does not fails as its
    // read would; after this the count is bounded by the file's size.
    if (count > 0) {
        // Index of the first record whose 8 bytes do not fit. E.g. with n = headerSize + 28 and
        // esz = 16, (28 − 8) / 16 + 1 = 2: record 1 ends at headerSize + 24 and fits, record 2
        // starts at headerSize + 32 and does not.
        const std::int64_t firstOutside = n < headerSize + 8 ? 0 : (n - headerSize - 8) / esz + 1;
        if (firstOutside < count) {
            const std::int64_t record = headerSize + firstOutside * esz;
            u32(bytes, record);
            u32(bytes, record + 4);
        }
    }

    std::vector<Span> spans;
    std::vector<std::int64_t> offsets(static_cast<std::size_t>(count));
    std::vector<std::int64_t> sizes(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t record = headerSize + i * esz;
        offsets[static_cast<std::size_t>(i)] = u32(bytes, record);
        sizes[static_cast<std::size_t>(i)] = u32(bytes, record + 4);
        // Entries with no data get no span, so their stored offset is never checked.
        if (sizes[static_cast<std::size_t>(i)] > 0)
            spans.push_back({offsets[static_cast<std::size_t>(i)], sizes[static_cast<std::size_t>(i)], i});
    }
    // Ties on offset are broken by size and then index, so the sort and the error it leads to are
    // deterministic.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        if (a.offset != b.offset) return a.offset < b.offset;
        if (a.size != b.size) return a.size < b.size;
        return a.index < b.index;
    });
    // Data must start right after the record table, and each span must begin where the previous
    // one ended.
    std::int64_t expected = headerSize + count * esz;
    for (const Span& span : spans) {
        if (span.offset != expected)
            throw FormatError("entry " + std::to_string(span.index) + ": data not contiguous (" +
                              std::to_string(span.offset) + " != " + std::to_string(expected) + ")");
        expected += span.size;
    }
    // Also what data running past the end of the file reports.
    if (expected != n) throw FormatError("trailing bytes after the last Flex entry");

    SaveFlex flex;
    flex.hdr = slice(bytes, 0, headerSize);
    flex.esz = esz;
    flex.entries.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t record = headerSize + i * esz;
        const std::int64_t offset = offsets[static_cast<std::size_t>(i)];
        const std::int64_t size = sizes[static_cast<std::size_t>(i)];
        // An empty entry's data is empty whatever its stored offset. The tail is the record's last
        // esz - 8 bytes.
        flex.entries.push_back({size > 0 ? slice(bytes, offset, offset + size) : Bytes{},
                                slice(bytes, record + 8, record + esz)});
    }
    std::vector<std::int64_t> order;
    order.reserve(spans.size());
    for (const Span& span : spans) order.push_back(span.index);
    // order is kept only when the data is not in entry order, so a plain archive is read with no
    // order and encode falls back to entry order.
    if (!std::is_sorted(order.begin(), order.end())) flex.order = std::move(order);
    return flex;
}

Bytes SaveFlex::encode() const {
    if (static_cast<std::int64_t>(hdr.size()) != headerSize)
        throw std::invalid_argument("Flex header of " + std::to_string(hdr.size()) + " bytes, not 128");
    if (esz < 8) throw std::invalid_argument("Flex entry size " + std::to_string(esz) + " is below 8");
    const auto count = static_cast<std::int64_t>(entries.size());

    std::vector<std::int64_t> dataOrder;
    // An empty order is treated like none.
    if (order && !order->empty()) {
        dataOrder = *order;
        std::vector<bool> named(entries.size(), false);
        for (std::int64_t index : dataOrder) {
            // Indices that repeat or lie outside the entries are rejected. Entries with empty data
            // may be left out, because they take no bytes.
            if (index < 0 || index >= count || named[static_cast<std::size_t>(index)])
                throw std::invalid_argument("Flex data order names entry " + std::to_string(index) +
                                            " twice or outside the entries");
            named[static_cast<std::size_t>(index)] = true;
        }
        for (std::int64_t i = 0; i < count; ++i)
            if (!named[static_cast<std::size_t>(i)] && !entries[static_cast<std::size_t>(i)].data.empty())
                throw std::invalid_argument("Flex data order leaves out entry " + std::to_string(i));
    } else {
        for (std::int64_t i = 0; i < count; ++i)
            if (!entries[static_cast<std::size_t>(i)].data.empty()) dataOrder.push_back(i);
    }

    const std::int64_t dataStart = headerSize + count * esz;
    // Entries not in dataOrder, which are only the empty ones, get offset 0.
    std::vector<std::int64_t> offsets(entries.size(), 0);
    std::int64_t total = dataStart;
    for (std::int64_t index : dataOrder) {
        offsets[static_cast<std::size_t>(index)] = total;
        total += static_cast<std::int64_t>(entries[static_cast<std::size_t>(index)].data.size());
    }

    Bytes out = hdr;
    out.reserve(static_cast<std::size_t>(total));
    put(out, countAt, le(count, 4));
    put(out, eszAt, le(esz, 4));
    // The checksum is computed after count and esz are written, because their offsets 84 and 96
    // are among the summed 4-byte steps.
    put(out, checksumAt, le(checksum(out), 2));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Bytes offset = le(offsets[i], 4);
        const Bytes size = le(static_cast<std::int64_t>(entries[i].data.size()), 4);
        // The tail is made esz - 8 bytes long by padded, so every record takes exactly esz bytes.
        const Bytes tail = padded(entries[i].tail, static_cast<std::size_t>(esz - 8));
        out.insert(out.end(), offset.begin(), offset.end());
        out.insert(out.end(), size.begin(), size.end());
        out.insert(out.end(), tail.begin(), tail.end());
    }
    for (std::int64_t index : dataOrder) {
        const Bytes& data = entries[static_cast<std::size_t>(index)].data;
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

}  // namespace quarvane
