/*
 * Registers three raw-deflate seeds: an empty input, a 64 by 64 byte pattern, and a short
 * repetitive text. seed compresses each input with qv_deflate_raw and prefixes the room size.
 */
#include <string_view>

#include "Seeds.h"
#include "formats/RawDeflate.h"

namespace {

// Room size (two bytes, in fours) followed by the stream of `data`.
quarvane::Bytes seed(const quarvane::Bytes& data) {
    size_t length = 0;
    void* packed = qv_deflate_raw(data.data(), data.size(), &length);
    // Room is the size in fours, rounded up. 4096 picture bytes give 1024, written high byte first
    // as 0x04, 0x00, and 5 bytes would give 2.
    const size_t room = (data.size() + 3) / 4;
    quarvane::Bytes out{static_cast<std::uint8_t>(room >> 8), static_cast<std::uint8_t>(room)};
    const auto* bytes = static_cast<const std::uint8_t*>(packed);
    out.insert(out.end(), bytes, bytes + length);
    // The packed buffer from qv_deflate_raw goes to qv_free only after its bytes are copied into
    // out.
    qv_free(packed);
    return out;
}

const int registered = quarvane::seeds::add("raw_inflate", [] {
    quarvane::Bytes picture(64 * 64);
    // Each byte is its row XOR its column, a repeating pattern with many matches to compress.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>((i / 64) ^ (i % 64));
    quarvane::Bytes text;
    for (char c : std::string_view("a room, a corridor, a room again; a room, a corridor"))
        text.push_back(static_cast<std::uint8_t>(c));
    return std::vector<quarvane::seeds::Seed>{{"empty", seed({})}, {"picture", seed(picture)}, {"text", seed(text)}};
});

}  // namespace
