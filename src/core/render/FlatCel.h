#pragma once

#include "formats/CAMFrame.h"

namespace quarvane {

// One flat object of a scene for the room compositor: a picture cel drawn with its hot spot at
// (x, y), ordered among the room's layers and the figures' polygons by its depth.
struct FlatCel {
    double depth = 0;  // camera-space depth, larger is farther; a depth that is not finite is not drawn
    CAMFrame frame;
    int x = 0;
    int y = 0;

    bool operator==(const FlatCel&) const = default;
};

}  // namespace quarvane
