#pragma once

#include <stdexcept>
#include <string>

namespace quarvane {

// The core's one error for bad or missing game data and save files. `what()` is the whole
// message the user or the log will see, unchanged.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& description) : std::runtime_error(description) {}
    std::string description() const { return what(); }
};

}  // namespace quarvane
