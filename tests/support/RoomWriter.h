#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/CAMFrame.h"

namespace quarvane::testing {

// Writes room pictures: CAM files whose images are named layers with a depth in 21-byte archive
// records (a depth of 0 stands for none), each layer a list of frames.
struct RoomWriter {
    struct Layer {
        std::string name;
        std::int32_t depth = 0;
        std::vector<Bytes> frames;  // each frame's bytes
    };

    // 6-bit VGA palette entry: 64 grey steps, then the same steps tinted red, green and blue.
    Bytes palette = defaultPalette();
    std::vector<Layer> layers;

    // A layer of frames through the frame encoder (run-length rows, masks kept).
    RoomWriter& layer(std::string name, std::int32_t depth, const std::vector<CAMFrame>& frames);
    // A layer of frames written by hand (for bytes the encoder never writes).
    RoomWriter& rawLayer(std::string name, std::int32_t depth, std::vector<Bytes> frames);
    Bytes write() const;

    static Bytes defaultPalette();
};

}  // namespace quarvane::testing
