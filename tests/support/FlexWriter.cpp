/*
 * Builds Flex archive bytes for tests and patches little-endian values into existing buffers.
 * FlexWriter collects entries through chained add calls. write lays them out in one zeroed buffer:
 * a 0x80-byte header, a table of recordSize-byte records in add order, then each entry's data back
 * to back. Each record holds its entry's data offset and size, then the name, and with 21-byte
 * records the depth.
 */
#include "support/FlexWriter.h"

#include <algorithm>
#include <stdexcept>

namespace quarvane::testing {

void putU16(Bytes& data, std::size_t offset, std::uint16_t value) {
    // Bounds check only: at throws std::out_of_range before any byte is written when both bytes do
    // not fit.
    data.at(offset + 1);
    data[offset] = static_cast<std::uint8_t>(value);
    data[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32(Bytes& data, std::size_t offset, std::uint32_t value) {
    // Same bounds check for the last of the four bytes.
    data.at(offset + 3);
    for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

FlexWriter& FlexWriter::add(Bytes data, std::string name, std::int32_t depth) {
    entries.push_back({std::move(data), std::move(name), depth});
    return *this;
}

Bytes FlexWriter::write() const {
    const std::size_t header = 0x80;
    // Data begins right after the table: two entries with 8-byte records put the first data at
    // 0x80 + 16 = 0x90.
    const std::size_t table = header + entries.size() * recordSize;
    std::size_t total = table;
    for (const auto& e : entries) total += e.data.size();
    Bytes out(total, 0);

    std::copy_n(comment.begin(), std::min<std::size_t>(comment.size(), 80), out.begin());
    const std::uint8_t signature[] = {0x00, 0x1A, 0xA1, 0xA1};
    std::copy(std::begin(signature), std::end(signature), out.begin() + 0x50);
    putU32(out, 0x54, static_cast<std::uint32_t>(entries.size()));
    putU16(out, 0x58, 6);
    putU32(out, 0x60, recordSize);
    std::uint32_t check = 0;
    // The check value sums the low 16 bits of each 4-byte header word and keeps the low 16 bits of
    // the total. It skips the word at 0x64, which is still zero here.
    for (std::size_t at = 0; at < header; at += 4)
        if (at != 0x64) check += static_cast<std::uint32_t>(out[at] | (out[at + 1] << 8));
    putU16(out, 0x64, static_cast<std::uint16_t>(check));

    std::size_t next = table;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const std::size_t r = header + i * recordSize;
        if (!e.data.empty()) {
            // Offset and size fill the first 8 bytes of a record; entries without data never reach
            // this test.
            if (recordSize < 8) throw std::logic_error("FlexWriter: record size below 8");
            putU32(out, r, static_cast<std::uint32_t>(next));
            putU32(out, r + 4, static_cast<std::uint32_t>(e.data.size()));
            std::copy(e.data.begin(), e.data.end(), out.begin() + static_cast<std::ptrdiff_t>(next));
            next += e.data.size();
        }
        if (recordSize > 8) {
            // In 21-byte records the name keeps a zero before the depth at +17.
            const std::size_t room = recordSize == 21 ? 8 : recordSize - 8;
            std::copy_n(e.name.begin(), std::min(e.name.size(), room), out.begin() + static_cast<std::ptrdiff_t>(r + 8));
        }
        // The depth follows the name's 8 bytes and the zero byte at +16.
        if (recordSize == 21) putU32(out, r + 17, static_cast<std::uint32_t>(e.depth));
    }
    return out;
}

}  // namespace quarvane::testing
