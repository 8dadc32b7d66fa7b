#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "formats/CAMFrame.h"

namespace quarvane {

// Read access to one art pack of one scale: the high-resolution pictures of room layers, monitor
// screens and mesh textures, by art key ("rooms/HALL/FLOOR.0"). Frames are answered from the
// pack's cache, which one lock guards (the main thread reads while the art build may drop
// entries).
//
// So far the cache is all there is: a pack starts empty or from given frames, and a key the cache
// lacks has no frame. Reading the pack's files on a miss comes with the art pack reader.
class HiResPack {
public:
    // An empty pack of the given scale (2 or 4).
    explicit HiResPack(int scale = 2) : scale_(scale) {}
    // A pack holding exactly these frames.
    HiResPack(int scale, std::map<std::string, CAMFrame, std::less<>> frames);

    HiResPack(const HiResPack&) = delete;
    HiResPack& operator=(const HiResPack&) = delete;

    int scale() const { return scale_; }

    // The frame stored under an art key; none when the pack has none. The caller checks its size.
    std::optional<CAMFrame> frame(std::string_view key);

private:
    int scale_;
    // A frame, or none for a key known to have no picture.
    std::map<std::string, std::optional<CAMFrame>, std::less<>> cache_;
    std::mutex lock_;
};

}  // namespace quarvane
