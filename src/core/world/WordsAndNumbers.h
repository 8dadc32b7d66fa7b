#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvane {

// The texts and the integers of script arguments, each in argument order: the answer of
// World::wordsAndNumbers.
struct WordsAndNumbers {
    std::vector<std::string> words;
    std::vector<std::int64_t> nums;
};

}  // namespace quarvane
