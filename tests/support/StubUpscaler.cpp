/*
 * Stands in for a real upscaler by scaling nearest-neighbour by 4, logging each call's size and
 * optionally throwing on one chosen call.
 */
#include "support/StubUpscaler.h"

#include <stdexcept>
#include <string>

namespace quarvane::testing {

std::vector<float> StubUpscaler::upscale(ByteView rgb, int width, int height) {
    // The size is recorded before the failure check, so the failing call appears in inputs().
    inputs_.emplace_back(width, height);
    const int call = static_cast<int>(inputs_.size());
    if (failOn_ && *failOn_ == call) throw std::runtime_error("stub upscaler failed on call " + std::to_string(call));
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    if (rgb.size() != 3 * w * h) throw std::invalid_argument("stub upscaler: the pixels are not width x height");
    std::vector<float> out(48 * w * h);
    for (std::size_t y = 0; y < 4 * h; ++y)
        for (std::size_t x = 0; x < 4 * w; ++x)
            for (std::size_t c = 0; c < 3; ++c) out[3 * (y * 4 * w + x) + c] = rgb[3 * ((y / 4) * w + x / 4) + c];
    return out;
}

}  // namespace quarvane::testing
