#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane::testing {

// A body definition file: one "KEY = a+b+c" line per entry, in the order given, with a comment
// line on top as the game's files have.
struct BedWriter {
    std::vector<std::pair<std::string, std::vector<std::string>>> lines;

    BedWriter& set(std::string key, std::vector<std::string> values);
    std::string text() const;
    Bytes bytes() const;
};

}  // namespace quarvane::testing
