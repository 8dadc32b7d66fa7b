#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// A body definition: the "KEY = value" lines of a figure type's .BED file. Keys are upper-case;
// each value is the list of its "+"-separated names, in their own case and order.
struct Bed {
    std::map<std::string, std::vector<std::string>> entries;

    // Parses UTF-8 text. Never fails: lines it cannot use are skipped.
    explicit Bed(std::string_view text);
    // Parses a file's bytes, one Latin-1 character per byte. Never fails.
    explicit Bed(ByteView data);

    // The values of a key, or null when the key is absent.
    const std::vector<std::string>* find(std::string_view key) const;

private:
    explicit Bed(const std::u32string& text);
};

}  // namespace quarvane
