#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvane {

// A statement's arguments flattened one level, its texts upper-cased: the answer of
// World::scriptWords.
struct ScriptWords {
    std::vector<std::string> words;
    std::vector<std::int64_t> nums;
};

}  // namespace quarvane
