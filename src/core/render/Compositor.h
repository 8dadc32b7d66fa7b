#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "formats/CAMFile.h"
#include "formats/CAMFrame.h"

namespace quarvane {

// One room camera's picture as layers ("sprites") standing at fixed depths in front of the camera,
// built once per camera and kept for the folder's life. A plain value, immutable once built.
//
// So far it builds the layers and keeps the palette; drawing a picture (merging the layers with
// figures and flat objects by depth) comes with the room view.
class Compositor {
public:
    struct Sprite {
        std::int64_t depth = 0;  // camera-space depth units; 99999 when the room file gives none
        std::string name;        // upper-case
        std::vector<CAMFrame> frames;  // never empty
    };

    // Depth of a layer whose name has no depth in the room file.
    static constexpr std::int64_t noDepth = 99999;

    // One sprite per image entry of the room that has frames, in entry order, its depth taken from
    // the archive table entry of the same name (any case; the last such entry). Throws the
    // FormatError of the first frame that does not decode.
    explicit Compositor(const CAMFile& room);

    const std::vector<Sprite>& sprites() const { return sprites_; }
    // The room's palette, 256 entries of 8-bit red, green, blue.
    const Bytes& palette() const { return palette_; }
    // The sprites' names, in sprite order.
    std::vector<std::string> spriteNames() const;
    // The frames of the first sprite whose name equals `named` exactly; null when none does.
    const std::vector<CAMFrame>* frames(std::string_view named) const;

private:
    std::vector<Sprite> sprites_;
    Bytes palette_;
};

}  // namespace quarvane
