#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "formats/CAMFrame.h"
#include "formats/Flex.h"

namespace quarvane {

// A CAM picture file: a Flex archive whose entry 0 is a 6-bit VGA palette and whose other entries
// with data are images (lists of frames). Room pictures name their sprite layers and give each a
// drawing depth in the archive's table.
struct CAMFile {
    // Reads the archive; throws FormatError for a bad table or an archive without entries.
    explicit CAMFile(Bytes data);

    Flex flex;
    Bytes palette;                  // entry 0 widened to 8 bits per channel
    std::vector<FlexEntry> images;  // entries 1 ... with at least one byte, in table order

    // The decoded frames of one image entry.
    std::vector<CAMFrame> frames(const FlexEntry& entry) const;

    // The image whose name equals `name` ignoring letter case (the first such); otherwise the
    // largest image (the first of equal largest); absent without images.
    std::optional<FlexEntry> background(std::string_view name) const;
};

}  // namespace quarvane
