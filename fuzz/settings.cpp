// Decodes any bytes as settings.json. Whatever decodes must encode and decode again to the same
// members, and survive the trip through the plain settings values the store's mirror holds.
#include <cstddef>
#include <cstdint>

#include "host/JSONValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarvane;
    JSONValue::Object members;
    try {
        members = decodeSettingsFile(ByteView(data, size));
    } catch (const SettingsFileError&) {
        return 0;
    }
    const Bytes encoded = encodeSettingsFile(members);
    if (decodeSettingsFile(encoded) != members) __builtin_trap();
    for (const auto& [key, value] : members) {
        if (!isValidUtf8(key)) __builtin_trap();
        if (JSONValue::from(value.native()) != value) __builtin_trap();
    }
    return 0;
}
