/*
 * Reads MISC.DAT into named fields at fixed offsets and writes them back over a copy of the bytes
 * as read. The constructor keeps those bytes as raw and decodes the texts and the little-endian
 * numbers. encode starts from raw, rewrites a text only when it differs from what raw holds, and
 * writes every numeric field at its offset.
 */
#include "save/Misc.h"

#include <algorithm>

namespace quarvane {

namespace {

// The text runs up to the first zero inside the field: the level, for example, is read from bytes
// 13 to 26.
std::string textOf(ByteView bytes, const Misc::TextField& field) {
    return cString(bytes, field.offset, field.offset + field.width);
}

}  // namespace

Misc::Misc(ByteView bytes) {
    if (static_cast<std::int64_t>(bytes.size()) != size) throw FormatError("MISC.DAT must be 449 bytes");
    raw.assign(bytes.begin(), bytes.end());
    saveName = textOf(raw, strings[0]);
    level = textOf(raw, strings[1]);
    camera = textOf(raw, strings[2]);
    flag50bd = u8(raw, 35);
    autoCamera = u8(raw, 36);
    zero1 = u16(raw, 37);
    zero2 = u16(raw, 39);
    nextSerial = u32(raw, 41);
    serials.reserve(100);
    // The 100 four-byte serials fill bytes 45 to 444, followed by objA at 445 and objB at 447.
    for (std::int64_t i = 0; i < 100; ++i) serials.push_back(u32(raw, 45 + 4 * i));
    objA = u16(raw, 445);
    objB = u16(raw, 447);
}

Misc Misc::create(std::string saveName, std::string level, std::string camera) {
    // Parsing zero bytes sets every number to 0 and gives 100 zero serials.
    Misc misc(Bytes(size, 0));
    misc.saveName = std::move(saveName);
    misc.level = std::move(level);
    misc.camera = std::move(camera);
    return misc;
}

Bytes Misc::encode() const {
    Bytes out = raw;
    const std::array<const std::string*, 3> texts{&saveName, &level, &camera};
    for (std::size_t k = 0; k < strings.size(); ++k) {
        const TextField& field = strings[k];
        if (textOf(out, field) == *texts[k]) continue;
        Bytes text = latin1Bytes(*texts[k]);
        // A long text is cut to width - 1 bytes so a terminator remains: a 15-byte save name keeps
        // its first 12 bytes.
        if (static_cast<std::int64_t>(text.size()) > field.width - 1) text.resize(static_cast<std::size_t>(field.width - 1));
        // The padding zeroes the rest of the field, so a changed text erases any old bytes after
        // its terminator.
        put(out, field.offset, padded(text, static_cast<std::size_t>(field.width)));
    }
    put(out, 35, le(flag50bd, 1));
    put(out, 36, le(autoCamera, 1));
    put(out, 37, le(zero1, 2));
    put(out, 39, le(zero2, 2));
    put(out, 41, le(nextSerial, 4));
    // At most 100 serials are written; any beyond that are ignored.
    for (std::size_t i = 0; i < std::min<std::size_t>(serials.size(), 100); ++i)
        put(out, 45 + 4 * static_cast<std::int64_t>(i), le(serials[i], 4));
    put(out, 445, le(objA, 2));
    put(out, 447, le(objB, 2));
    return out;
}

}  // namespace quarvane
