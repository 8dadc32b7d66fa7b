// Reads any bytes as LISTS.FLX and its log lists; lists it reads are rebuilt to the same lists.
#include <cstddef>
#include <cstdint>

#include "save/Lists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const quarvane::Lists lists = quarvane::Lists::parse(quarvane::ByteView(data, size));
        const std::vector<quarvane::LogList> read = lists.lists();
        const quarvane::Lists rebuilt = quarvane::Lists::fromLists(read, lists);
        if (quarvane::Lists::parse(rebuilt.encode()).lists() != read) __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
