#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvane {
class World;
}

namespace quarvane::testing {

// The host's side of the headless MiniGame run (MiniGame::headless()): the keys, continuous input,
// options menu and monitor pointer the run feeds the world before each tick. Shared by the
// headless end-to-end test and the recording and replay of that run.
struct HeadlessInput {
    // Scan codes the run presses.
    static constexpr std::int64_t keyC = 46, keyO = 24, pad1 = 79;

    std::vector<std::optional<std::string>> optionAnswers;  // what optionKey answered
    std::optional<std::int64_t> monitorSince;               // the tick the monitor screen was first seen

    // The input before tick t.
    void operator()(World& w, std::int64_t t);
};

}  // namespace quarvane::testing
