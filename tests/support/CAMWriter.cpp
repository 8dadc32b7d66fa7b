/*
 * Writes the little-endian bytes of CAM data for tests. Frame bytes, from the real encoder or from
 * hand-laid rows, are gathered by camImage into an image entry behind an offset table, and camFile
 * stores a palette and such images as flex entries.
 */
#include "support/CAMWriter.h"

#include "formats/CAMImage.h"

namespace quarvane::testing {

namespace {
void put16(Bytes& out, std::int64_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(Bytes& out, std::int64_t v) {
    // Low half first, so 0x00012345 comes out as 45 23 01 00.
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}
}  // namespace

Bytes camFrame(const CAMFrame& frame, bool rle, int minRun) {
    return CAMImage::encodeFrame(frame.width, frame.height, frame.pixels, frame.hotX, frame.hotY, rle,
                                 ByteView(frame.mask), minRun);
}

Bytes camRawFrame(bool rle, int width, int height, int hotX, int hotY, const std::vector<Bytes>& rows) {
    Bytes out;
    put16(out, rle ? 1 : 0);
    put16(out, width);
    put16(out, height);
    put16(out, hotX);
    put16(out, hotY);
    std::int64_t before = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Each offset counts from its own slot: 2 bytes for every slot from here to the table's
        // end, plus the bytes of earlier rows. With rows of 3 and 5 bytes, row 0 gets 2*2+0 = 4
        // and row 1 gets 2*1+3 = 5, and both land just past the table.
        put16(out, static_cast<std::int64_t>(2 * (rows.size() - r)) + before);
        before += static_cast<std::int64_t>(rows[r].size());
    }
    for (const Bytes& row : rows) out.insert(out.end(), row.begin(), row.end());
    return out;
}

Bytes camImage(const std::vector<Bytes>& frames) {
    Bytes out(4, 0);
    put16(out, static_cast<std::int64_t>(frames.size()));
    // Frames start after the 6-byte head and 6 bytes per table entry; two frames of 10 and 20
    // bytes get offsets 18 and 28.
    std::int64_t offset = 6 + 6 * static_cast<std::int64_t>(frames.size());
    for (const Bytes& f : frames) {
        put32(out, offset);
        put16(out, 0);
        offset += static_cast<std::int64_t>(f.size());
    }
    for (const Bytes& f : frames) out.insert(out.end(), f.begin(), f.end());
    return out;
}

Bytes camFile(const Bytes& palette, const std::vector<FlexWriter::Entry>& images) {
    FlexWriter writer(21);
    // The palette is always entry 0, so the images' entry numbers start at 1.
    writer.add(palette, "PALETTE");
    for (const auto& e : images) writer.add(e.data, e.name, e.depth);
    return writer.write();
}

CAMFrame solidFrame(int width, int height, std::uint8_t value, int hotX, int hotY) {
    // The area is computed in size_t, and a mask of 1 makes every pixel opaque.
    const auto n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return CAMFrame{width, height, hotX, hotY, Bytes(n, value), Bytes(n, 1)};
}

}  // namespace quarvane::testing
