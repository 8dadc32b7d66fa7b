#pragma once

#include <vector>

#include "formats/Bytes.h"
#include "formats/CAMFrame.h"
#include "support/FlexWriter.h"

namespace quarvane::testing {

// The bytes of a frame through the encoder, keeping its mask.
Bytes camFrame(const CAMFrame& frame, bool rle = true, int minRun = 4);

// A frame with hand-written row bytes (for rows the encoder never writes): the 10-byte header and
// row offsets pointing at the rows laid out back to back.
Bytes camRawFrame(bool rle, int width, int height, int hotX, int hotY, const std::vector<Bytes>& rows);

// An image entry: four unused bytes, the frame count, the table of frame offsets (each followed by
// two unused bytes), then the frames' bytes in order.
Bytes camImage(const std::vector<Bytes>& frames);

// A CAM file: the 6-bit palette as entry 0, then the images (with their names and depths) in
// 21-byte records.
Bytes camFile(const Bytes& palette, const std::vector<FlexWriter::Entry>& images);

// A frame of the given size whose pixels are all `value` and all opaque.
CAMFrame solidFrame(int width, int height, std::uint8_t value, int hotX = 0, int hotY = 0);

// A frame of the given size drawn by a function of (x, y): a palette index, or -1 for a
// transparent pixel.
template <typename Paint>
CAMFrame painted(int width, int height, int hotX, int hotY, Paint paint) {
    CAMFrame frame = solidFrame(width, height, 0, hotX, hotY);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = paint(x, y);
            const auto i = static_cast<std::size_t>(y * width + x);
            frame.mask[i] = v >= 0;
            frame.pixels[i] = static_cast<std::uint8_t>(v < 0 ? 0 : v);
        }
    }
    return frame;
}

}  // namespace quarvane::testing
