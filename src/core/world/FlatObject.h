#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/CAMFrame.h"
#include "world/EntityRecords.h"

namespace quarvane {

// A flat sprite animation of the room: a named sequence of a camera's CAM picture, anchored at a
// level point (projected through the camera being drawn) or at a fixed screen position. A
// sequence of three or more frames plays frames 1 to n - 1, one a tick, and then goes; one of one
// or two frames stays on its last frame until deleted or the level changes.
struct FlatObject {
    // A screen anchor in 320 x 200 picture pixels with the depth the cel is drawn at.
    struct Screen {
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::int64_t depth = 0;
        bool operator==(const Screen&) const = default;
    };

    // `frames` must not be empty; exactly one of `point` and `screen` is set. Shows frame 1 of a
    // longer sequence (its frame 0 is never shown), frame 0 of a single frame; w and h are the
    // largest width and height among the frames after the first.
    FlatObject(std::string cam, std::vector<CAMFrame> frames, std::optional<IntVec3> point,
               std::optional<Screen> screen);

    std::string cam;  // upper case: the camera whose picture supplied the frames
    std::vector<CAMFrame> frames;
    std::optional<IntVec3> point;
    std::optional<Screen> screen;
    std::int64_t frame = 0;  // the frame shown
    int w = 0;
    int h = 0;

    bool operator==(const FlatObject&) const = default;
};

}  // namespace quarvane
