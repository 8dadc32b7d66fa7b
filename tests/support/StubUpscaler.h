#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "hires/Upscaler.h"

namespace quarvane::testing {

// An upscaler for tests and benchmarks: every pixel becomes a 4 x 4 block of its own colour. It
// records the size of every picture it is given, and can be told to fail on one call.
class StubUpscaler : public Upscaler {
public:
    // Fails (std::runtime_error "stub upscaler failed on call N") on call `failOn`, counted from 1.
    explicit StubUpscaler(std::optional<int> failOn = std::nullopt) : failOn_(failOn) {}

    std::vector<float> upscale(ByteView rgb, int width, int height) override;

    // The (width, height) of every call, in order, the failing one included.
    const std::vector<std::pair<int, int>>& inputs() const { return inputs_; }

private:
    std::optional<int> failOn_;
    std::vector<std::pair<int, int>> inputs_;
};

}  // namespace quarvane::testing
