#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/Bytes.h"
#include "render/PresentationState.h"

namespace quarvane {

// The presentation's helpers that need no world: the output palette, the picture shake and the
// texts of captions. Integer arithmetic throughout.
struct Presentation {
    // The output palette: every byte of the source (8-bit red, green, blue triples; any length)
    // through the table of its channel, built with the gamma offset plus that channel's CHANGEPALETTE
    // offset (cp: red, green, blue; missing ones count as 0) and the fade. Same length as the source.
    static Bytes palette(ByteView source, std::int64_t gamma, std::span<const std::int64_t> cp,
                         std::optional<PaletteFade> fade);
    // One channel's mapping: 0 throughout for `black`; otherwise the 8-bit value rounded up to 6 bits,
    // scaled by the fade, moved by the offset and clamped to 0 ... 63, then widened back to 8 bits.
    static std::array<std::uint8_t, 256> channelLUT(std::int64_t offset, std::optional<PaletteFade> fade);

    // The picture shaken by (x, y) with the alternate-row sideways offset xp, as shiftPicture does
    // at scale 1 (formats/PictureShift.h): a shifted copy. Throws std::invalid_argument when the
    // pixels are not width x height.
    static Bytes shiftFrame(ByteView pixels, int width, int height, std::int64_t x, std::int64_t y, std::int64_t xp,
                            std::uint8_t fill);
    // The index of the darkest colour of a palette (the smallest r^2 + g^2 + b^2, the first on
    // ties): the fill of the rows a shake uncovers. 0 for a palette without a whole colour.
    static std::uint8_t darkestIndexByEnergy(ByteView palette);

    // The old game's 16-bit printf: the first 10 numbers, each cut to 32 bits, give 20 16-bit words
    // (low half first) that conversions take in turn, one word each or two with "l"; words past the
    // 20th are 0. Conversions: flags "-" and "0", a width (capped at 351), an optional "l", then d, i
    // (signed), u, x, X (unsigned), c (a Latin-1 character) or "%". Anything else after a "%" is
    // copied as it stands, the "%" included.
    static std::string sprintf16(std::string_view format, std::span<const std::int64_t> nums);

    // The section of one language of a caption string that may hold several, each introduced by
    // "/" and a one-letter code ("/E" English): the text after the first "/" + language, else after
    // the first "/E", else the whole text (less its first two characters when it starts with "/"),
    // cut before its next "/". The search is literal and case-sensitive.
    static std::string captionText(std::string_view text, std::string_view language);
};

}  // namespace quarvane
