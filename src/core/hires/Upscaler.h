#pragma once

#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// An image upscaler: the art build's one service from outside the core (the shell supplies it).
class Upscaler {
public:
    virtual ~Upscaler() = default;

    // Takes width x height pixels of interleaved 8-bit RGB (3 x width x height bytes, row by row) and
    // gives (4 x width) x (4 x height) pixels of interleaved RGB, each value 0 to 255
    // (48 x width x height floats, row by row). Failures are exceptions whose text the build reports.
    virtual std::vector<float> upscale(ByteView rgb, int width, int height) = 0;

    // Asks an upscale in progress, and every later one, to give up as soon as it can; they then
    // fail. Called from another thread than the one upscaling, to stop an art build quickly, and
    // under the build's lock, so it only raises a flag and returns. An upscaler that cannot be
    // interrupted does nothing: its current picture then runs to its end.
    virtual void cancel() {}
};

}  // namespace quarvane
