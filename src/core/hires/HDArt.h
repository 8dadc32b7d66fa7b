#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "formats/Bytes.h"

namespace quarvane {

// Names of art pack cels. Keys are slash-separated: "rooms/ROOM/SPRITE.N", "monitors/SCREEN/NAME.N"
// and "tex/" + eight lower-case hex digits of `key` of the texture's pixels.
struct HDArt {
    // The 32-bit FNV-1a hash of the bytes (no bytes give 0x811C9DC5).
    static std::uint32_t key(ByteView bytes);
    // The art key of a mesh texture: "tex/" and `key` of its pixels in eight lower-case hex digits.
    static std::string textureKey(ByteView pixels);

    // The file of a key, relative to the pack folder: every component whose part before its first
    // "." is a reserved device name (in any letter case), or that is "." or "..", gets a "_" in
    // front; "\" and NUL inside a component become "_"; ".frm" is appended. So keys from real game
    // files keep their plain names, and no picture name can reach outside the pack folder.
    static std::string file(std::string_view key);

    // The device names Windows reserves in every folder: CON, PRN, AUX, NUL, COM1-9, LPT1-9.
    static const std::set<std::string, std::less<>> deviceNames;
};

}  // namespace quarvane
