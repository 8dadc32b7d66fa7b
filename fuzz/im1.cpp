// Lists and unpacks (to memory) any bytes as an .IM1 save archive.
#include <cstddef>
#include <cstdint>

#include "save/Im1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quarvane::ByteView bytes(data, size);
    try {
        const quarvane::Im1::Listing listing = quarvane::Im1::entries(bytes);
        // A listing holds exactly one archive entry more than its members.
        if (listing.members.size() + 1 != listing.flex.entries.size()) __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    // This read has its own try, so a rejected listing does not stop the unpack, and unpack must
    // give no more files than names.
    try {
        const quarvane::Im1::Unpacked unpacked = quarvane::Im1::unpack(bytes);
        if (unpacked.files.size() > unpacked.names.size()) __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
