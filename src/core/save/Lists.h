#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "save/SaveFlex.h"

namespace quarvane {

struct LogItem {
    std::string key;
    std::int64_t stamp = 0;

    bool operator==(const LogItem&) const = default;
};

struct LogList {
    std::string name;
    std::vector<LogItem> items;

    bool operator==(const LogList&) const = default;
};

// LISTS.FLX: one save Flex entry per log list. A record's tail holds the list's name (13 bytes,
// zero-padded); the data is the items as Latin-1 text "key,stamp " one after another.
struct Lists {
    static constexpr std::int64_t entrySize = 21;
    static constexpr std::size_t nameSize = 13;

    SaveFlex flex;

    static Lists parse(ByteView bytes);
    Bytes encode() const;
    // Throws FormatError "bad list item <item>" at the first item that is not key,stamp.
    std::vector<LogList> lists() const;
    // The header comes from the template when there is one, else from a new archive with the
    // 28-byte save comment; records are 21 bytes and the data lie in list order.
    static Lists fromLists(const std::vector<LogList>& lists, const std::optional<Lists>& templateLists);

    bool operator==(const Lists&) const = default;
};

}  // namespace quarvane
