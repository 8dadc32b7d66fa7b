/*
 * Registers seeds for the cam target: a room file holding a palette and three entries, one of them
 * empty, plus two bare image files. One image has a wide sprite, a small one with a negative
 * hotspot and a flag left false; the other is built from raw row data.
 */
#include "Seeds.h"
#include "formats/CAMImage.h"
#include "support/CAMWriter.h"

namespace {

using quarvane::Bytes;
using namespace quarvane::testing;

// The left half gets 0x40 + y % 8 and the right half 0x81; the mask is off where (x + y) % 7 == 0,
// e.g. width 12 puts x 0..5 on the left.
quarvane::CAMFrame sprite(int width, int height, int hotX, int hotY) {
    quarvane::CAMFrame f = solidFrame(width, height, 0, hotX, hotY);
    for (int i = 0; i < width * height; ++i) {
        const int x = i % width, y = i / width;
        f.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x < width / 2 ? 0x40 + y % 8 : 0x81);
        f.mask[static_cast<std::size_t>(i)] = (x + y) % 7 != 0;
    }
    return f;
}

const int registered = quarvane::seeds::add("cam", [] {
    const Bytes sprites = camImage({camFrame(sprite(12, 9, 6, 8)), camFrame(sprite(5, 3, -1, 0), false)});
    const Bytes back = camImage({camFrame(sprite(40, 25, 0, 0))});
    Bytes palette(768);
    // Each palette byte is i % 64, so all values stay within 0..63.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
    const Bytes rows = camImage({camRawFrame(false, 4, 2, 0, 0, {{1, 2, 10, 11, 1}, {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}}),
                                 camRawFrame(true, 300, 1, 0, 0, {{255, 0, 0, 7, 5, 0, 6, 1, 2, 3, 255}})});
    return std::vector<quarvane::seeds::Seed>{
        {"room.cam", camFile(palette, {{back, "BACK", 0}, {{}, "", 0}, {sprites, "LAMP", 120}})},
        {"sprites.img", sprites},
        {"rows.img", rows},
    };
});

}  // namespace
