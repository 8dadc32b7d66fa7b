#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// MISC.DAT, the fixed 449-byte record of a save folder: the save's name, level and camera and a
// few counters. Writing starts from the bytes as read; a text field is rewritten only when its text
// changed, so bytes after the terminator of an unchanged text survive.
struct Misc {
    struct TextField {
        std::int64_t offset;
        std::int64_t width;
    };

    static constexpr std::int64_t size = 449;
    // saveName, level, camera
    static constexpr std::array<TextField, 3> strings{{{0, 13}, {13, 13}, {26, 9}}};

    Bytes raw;
    std::string saveName;
    std::string level;  // the level's file name, "<level>.IFF"
    std::string camera;
    std::int64_t flag50bd = 0;
    std::int64_t autoCamera = 0;
    std::int64_t zero1 = 0;
    std::int64_t zero2 = 0;
    std::int64_t nextSerial = 0;
    std::vector<std::int64_t> serials;  // 100 as read; fewer leave the rest of `raw` when written
    std::int64_t objA = 0;
    std::int64_t objB = 0;

    // Throws FormatError "MISC.DAT must be 449 bytes".
    explicit Misc(ByteView bytes);
    // A record read from 449 zero bytes with the three texts then set, so `encode` writes them.
    static Misc create(std::string saveName, std::string level, std::string camera);

    Bytes encode() const;

    bool operator==(const Misc&) const = default;
};

}  // namespace quarvane
