#pragma once

#include <string>

#include "formats/Bytes.h"
#include "formats/CAMFrame.h"

namespace quarvane {

// The full-screen picture being shown: its palette, art key and first frame.
struct ShownPictureArt {
    Bytes palette;     // 768 bytes, 8 bits a channel
    std::string path;  // "rooms/<PICTURE>/<IMAGE>.0"
    CAMFrame frame;

    bool operator==(const ShownPictureArt&) const = default;
};

}  // namespace quarvane
