// Reads any bytes as a saved DEF file; what it reads must read back the same when written.
#include <cstddef>
#include <cstdint>

#include "save/DefFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const quarvane::DefFile def = quarvane::DefFile::parse(quarvane::ByteView(data, size));
        if (quarvane::DefFile::parse(def.encode()) != def) __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
