// Reads any bytes as a Flex archive and every entry's bytes.
#include <cstddef>
#include <cstdint>

#include "formats/Flex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const quarvane::Flex flex(quarvane::Bytes(data, data + size));
        if (flex.entries.size() > size) __builtin_trap();  // records take bytes of their own
        for (const auto& entry : flex.entries) {
            const auto bytes = flex.bytes(entry);
            if (static_cast<std::int64_t>(bytes.size()) > entry.size) __builtin_trap();
        }
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
