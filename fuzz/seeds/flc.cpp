// Seeds for fuzz_flc: small animations using every chunk type the decoder reads.
#include "Seeds.h"
#include "support/FlcWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::testing::FlcWriter;

// Most bytes equal shift; where ((i + shift) / 3) % 5 == 0 the byte is i*7 + shift. With shift 0,
// i 0..2 give 0, 7, 14 and i 3..14 give 0.
Bytes pattern(int width, int height, int shift) {
    Bytes p(static_cast<std::size_t>(width * height));
    for (int i = 0; i < width * height; ++i) {
        p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(((i + shift) / 3) % 5 == 0 ? i * 7 + shift : shift);
    }
    return p;
}

// Three patterns that differ make the delta frames carry real changes; the frames follow one
// another, so wordDelta goes a→b and lineDelta b→c, and the last frame is empty.
Bytes animation(int width, int height) {
    const Bytes a = pattern(width, height, 0), b = pattern(width, height, 3), c = pattern(width, height, 8);
    Bytes pal(768);
    for (int i = 0; i < 768; ++i) pal[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 64);
    FlcWriter w(width, height);
    w.topLevel(FlcWriter::prefix, Bytes(4, 0));
    w.frame({FlcWriter::fullPalette(pal, FlcWriter::color64), FlcWriter::runs(a, width, height)});
    w.frame({FlcWriter::wordDelta(a, b, width, height)});
    w.frame({FlcWriter::lineDelta(b, c, width, height),
             FlcWriter::palette(FlcWriter::color256, {{3, {1, 2, 3}}, {7, {4, 5, 6, 7, 8, 9}}})});
    w.frame({{FlcWriter::stamp, Bytes(3, 1)}, FlcWriter::clear()});
    w.frame({FlcWriter::copyOf(a)});
    w.frame({});
    return w.bytes();
}

// Sizes cover an even grid, an odd width and a single row, plus a 320×200 file with no frames at
// all.
const int registered = quarvane::seeds::add("flc", [] {
    return std::vector<quarvane::seeds::Seed>{
        {"empty.flc", FlcWriter(320, 200).bytes()},
        {"small.flc", animation(16, 10)},
        {"odd.flc", animation(9, 5)},
        {"line.flc", animation(40, 1)},
    };
});

}  // namespace
