#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/Bytes.h"
#include "formats/CAMFrame.h"

namespace quarvane {

// The frame codec of CAM pictures. An image entry holds a frame count at 4 and a table of frame
// offsets (6 bytes apart from 6); each frame is a 10-byte header (flag, width, height, hot spot),
// one 16-bit row offset per row, and rows of (skip, count, data) items, plain or run-length coded.
struct CAMImage {
    // Rows, and frames, may share their bytes, so a few hundred bytes can describe a frame of
    // 65535 x 65535 pixels. Decoding refuses what no picture of a 320 x 200 game comes near: a frame
    // of more than maxFramePixels pixels (16 screens), and an image whose frames together cost more
    // than maxImageCost ((width + 1) x height summed over its frames; 256 screens).
    static constexpr std::int64_t maxFramePixels = std::int64_t{1} << 20;
    static constexpr std::int64_t maxImageCost = std::int64_t{1} << 24;

    // A 6-bit VGA palette (the first 768 bytes at most) widened to 8 bits per channel.
    static Bytes palette(ByteView bytes);

    static std::vector<std::int64_t> frameOffsets(ByteView image);
    static CAMFrame decodeFrame(ByteView image, std::int64_t at);
    // One frame per offset, in order; the first bad frame fails the whole image.
    static std::vector<CAMFrame> frames(ByteView image);

    // The bytes of one frame. `pixels` (and `mask`, when given; non-zero = opaque) hold at least
    // width x height bytes; `rle` chooses run-length rows; `minRun` is the shortest run worth a
    // run item. Throws FormatError "row offset <n> does not fit a u16" when the rows are too long
    // for 16-bit row offsets.
    static Bytes encodeFrame(int width, int height, ByteView pixels, int hotX, int hotY, bool rle,
                             std::optional<ByteView> mask, int minRun);
};

}  // namespace quarvane
