#pragma once

#include "formats/Bytes.h"

namespace quarvane {

// One decoded picture cel: a small transparent bitmap with a hot spot. The blits place it so that
// the hot spot lands on the drawing position and write only the pixels whose mask byte is set.
struct CAMFrame {
    int width = 0;
    int height = 0;
    int hotX = 0;  // may be negative
    int hotY = 0;
    Bytes pixels;  // width x height palette indices, row by row; 0 where nothing was written
    Bytes mask;    // width x height: 1 where a pixel was written, 0 where the frame is transparent

    bool operator==(const CAMFrame&) const = default;
};

}  // namespace quarvane
