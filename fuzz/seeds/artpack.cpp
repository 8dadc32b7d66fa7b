/*
 * Registers seeds for the artpack target. A valid 24×10 pack from PixelPackBuilder is the base,
 * and copies of it are cut to eight bytes, cut short by three, given a wrong first byte, a header
 * filled with 0xFF, or a row count one above or below 10. An empty 0×0 pack and short text markers
 * are added alongside.
 */
#include <string_view>

#include "Seeds.h"
#include "hires/PixelPackBuilder.h"

namespace {

using quarvane::Bytes;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

const int registered = quarvane::seeds::add("artpack", [] {
    Bytes pixels(24 * 10), mask(24 * 10);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // i*37 wraps into a byte and gives varied pixel values; the mask is clear at every fifth
        // pixel (i = 0, 5, 10, …).
        pixels[i] = static_cast<std::uint8_t>(i * 37);
        mask[i] = i % 5 != 0;
    }
    const Bytes good = quarvane::PixelPackBuilder::encode(24, 10, pixels, mask);
    Bytes older = good;
    older[3] = '2';
    Bytes eight(good.begin(), good.begin() + 8);
    Bytes cut(good.begin(), good.end() - 3);
    Bytes wrongMagic = good;
    wrongMagic[0] = 'X';
    Bytes huge = good;
    huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;
    Bytes tooShort = good;
    tooShort[6] = 11;  // one row more than the stream holds
    Bytes tooLong = good;
    tooLong[6] = 9;
    return std::vector<quarvane::seeds::Seed>{
        {"frame", good},      {"frame_qvx2", older}, {"eight_bytes", eight},   {"truncated", cut},
        {"wrong_magic", wrongMagic}, {"huge_header", huge}, {"too_short", tooShort}, {"too_long", tooLong},
        {"empty_frame", quarvane::PixelPackBuilder::encode(0, 0, {}, {})},
        {"marker", text("3\n")},  {"marker_blanks", text(" 3 \n")}, {"marker_two", text("2")},
        {"marker_word", text("complete")},
    };
});

}  // namespace
