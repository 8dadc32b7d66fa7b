/*
 * Builds the output palette from per-channel lookup tables, shakes a picture copy, finds the fill
 * colour for uncovered rows, and formats and selects caption text. None of these functions keeps
 * state between calls. palette builds one channelLUT per channel and then maps the source bytes
 * through those tables. sprintf16 first packs its numbers into 16-bit words and then consumes them
 * in format order. captionText only slices the string it is given.
 */
#include "render/Presentation.h"

#include <algorithm>
#include <array>

#include "formats/IntMath.h"
#include "formats/Latin1Case.h"
#include "formats/PictureShift.h"
#include "game/Settings.h"

namespace quarvane {

namespace {

// A width past this only makes a caption that is dropped for its length anyway (350 scalars is
// the longest shown), so nothing visible changes while "%999999999d" no longer asks for gigabytes.
constexpr std::int64_t kMaxWidth = 351;

// Digits are produced from the lowest nibble up and prepended, and the do/while still emits "0"
// for a zero value.
std::string hex(std::uint64_t value, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return out;
}

}  // namespace

std::array<std::uint8_t, 256> Presentation::channelLUT(std::int64_t offset, std::optional<PaletteFade> fade) {
    std::array<std::uint8_t, 256> table{};
    // A black fade returns an all-zero table, so the gamma and CHANGEPALETTE offsets have no
    // effect under it.
    if (fade && fade->kind == PaletteFade::Kind::black) return table;
    for (std::int64_t c = 0; c < 256; ++c) {
        // Rounds up to 6 bits: 255 gives 63, 1 gives 1 and 0 gives 0. Worked case: 128 gives 32;
        // with fade n 128 it becomes 16; offset 0 keeps 16; widened, 16 * 255 / 63 gives 64.
        std::int64_t v = (63 * c + 254) / 255;
        if (fade) v = shr(wrapMul(v, fade->n), 8);
        v = std::clamp<std::int64_t>(satAdd(v, offset), 0, 63);
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(v * 255 / 63);
    }
    return table;
}

Bytes Presentation::palette(ByteView source, std::int64_t gamma, std::span<const std::int64_t> cp,
                            std::optional<PaletteFade> fade) {
    const std::int64_t g = Gamma::offset(gamma);
    std::array<std::array<std::uint8_t, 256>, 3> tables;
    // Each table is built once per call, and every source byte then costs a single lookup.
    for (std::size_t c = 0; c < 3; ++c) tables[c] = channelLUT(satAdd(g, c < cp.size() ? cp[c] : 0), fade);
    Bytes out(source.size());
    // The channel is chosen by byte position, so a trailing partial triple is still mapped as red
    // or red and green.
    for (std::size_t i = 0; i < source.size(); ++i) out[i] = tables[i % 3][source[i]];
    return out;
}

Bytes Presentation::shiftFrame(ByteView pixels, int width, int height, std::int64_t x, std::int64_t y,
                               std::int64_t xp, std::uint8_t fill) {
    Bytes out(pixels.begin(), pixels.end());
    // The shift works in place, so it operates on the copy and leaves the caller's pixels
    // untouched.
    shiftPicture(out, width, height, 1, x, y, xp, fill);
    return out;
}

std::uint8_t Presentation::darkestIndexByEnergy(ByteView palette) {
    std::size_t best = 0;
    // The -1 value means nothing has been seen yet, so the first colour always sets the minimum.
    std::int64_t least = -1;
    // Only whole triples are scanned and at most 256 of them, so the result always fits a uint8_t.
    // An empty palette skips the loop and returns 0.
    for (std::size_t i = 0; i < std::min<std::size_t>(palette.size() / 3, 256); ++i) {
        const std::int64_t r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
        const std::int64_t energy = r * r + g * g + b * b;
        // The strict comparison keeps the earlier index on ties.
        if (least < 0 || energy < least) {
            least = energy;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

std::string Presentation::sprintf16(std::string_view format, std::span<const std::int64_t> nums) {
    std::array<std::uint16_t, 20> words{};
    for (std::size_t i = 0; i < 10 && i < nums.size(); ++i) {
        // Narrowing through uint64 keeps the low 32 bits of the two's complement, so -1 becomes
        // words 0xFFFF and 0xFFFF. Each number fills two words, so "%d %d" with numbers 5 and 7
        // prints "5 0", while "%ld %ld" prints "5 7".
        const auto v = static_cast<std::uint32_t>(static_cast<std::uint64_t>(nums[i]));
        words[2 * i] = static_cast<std::uint16_t>(v & 0xFFFF);
        words[2 * i + 1] = static_cast<std::uint16_t>(v >> 16);
    }
    std::size_t next = 0;
    const auto take = [&]() -> std::uint32_t { return next < words.size() ? words[next++] : 0u; };

    const std::u32string text = decodeUtf8(format);
    const std::size_t n = text.size();
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] != U'%') {
            appendUtf8(out, text[i]);
            continue;
        }
        std::size_t j = i + 1;
        bool left = false, zeros = false;
        // Any run of "-" and "0" counts as flags, so "%05d" sets zeros and then reads width 5.
        for (; j < n && (text[j] == U'-' || text[j] == U'0'); ++j) (text[j] == U'-' ? left : zeros) = true;
        std::int64_t width = 0;
        for (; j < n && text[j] >= U'0' && text[j] <= U'9'; ++j)
            width = std::min<std::int64_t>(width * 10 + (text[j] - U'0'), kMaxWidth);  // saturates
        const bool isLong = j < n && text[j] == U'l';
        if (isLong) ++j;
        const char32_t conv = j < n ? text[j] : U'\0';
        if (j >= n || std::u32string_view(U"diuxXc%").find(conv) == std::u32string_view::npos) {
            // The index i is not advanced, so the loop resumes at the character after "%". For
            // example, "%q" comes out as "%q" and a trailing "%5" as "%5".
            out += '%';  // not a conversion: the rest is copied as text from the next character on
            continue;
        }
        // The loop's ++i then steps past the conversion letter.
        i = j;
        if (conv == U'%') {
            out += '%';
            continue;
        }
        std::uint32_t word = take();
        // With "l", the low word is taken first and the next word supplies the high half.
        if (isLong) word |= take() << 16;
        std::string converted;
        switch (conv) {
            case U'd':
            case U'i':
                // Without "l" only 16 bits are signed, so word 0xFFFF prints -1 under "%d" and
                // 65535 under "%u".
                converted = std::to_string(isLong ? static_cast<std::int64_t>(static_cast<std::int32_t>(word))
                                                  : static_cast<std::int64_t>(static_cast<std::int16_t>(word)));
                break;
            case U'u': converted = std::to_string(word); break;
            case U'x':
            case U'X': converted = hex(word, conv == U'X'); break;
            default: appendUtf8(converted, static_cast<char32_t>(word & 0xFF)); break;  // 'c', Latin-1
        }
        // Padding is measured in scalars, so a "c" of 0xE9, which takes two UTF-8 bytes, counts as
        // one character.
        const std::int64_t length = static_cast<std::int64_t>(decodeUtf8(converted).size());
        const auto pad = static_cast<std::size_t>(std::max<std::int64_t>(width - length, 0));
        if (left) out += converted + std::string(pad, ' ');
        else out += std::string(pad, zeros && conv != U'c' ? '0' : ' ') + converted;
    }
    return out;
}

std::string Presentation::captionText(std::string_view text, std::string_view language) {
    std::string_view rest = text;
    const std::string tag = "/" + std::string(language);
    // For example, with "/Ehello/Fbonjour", language "F" finds "/F" and yields "bonjour", while
    // language "G" falls back to "/E" and yields "hello".
    if (const std::size_t at = text.find(tag); at != std::string_view::npos) {
        rest = text.substr(at + tag.size());
    } else if (const std::size_t english = text.find("/E"); english != std::string_view::npos) {
        rest = text.substr(english + 2);
    } else if (text.starts_with('/')) {
        // Two characters, not bytes: the code letter may take more than one byte.
        std::size_t i = 1;
        // This steps over the whole UTF-8 sequence of the code letter. A lone "/" leaves i at 1
        // and gives an empty caption.
        if (i < text.size()) nextUtf8Scalar(text, i);
        rest = text.substr(i);
    }
    // When no further "/" follows, the whole remainder is returned.
    return std::string(rest.substr(0, rest.find('/')));
}

}  // namespace quarvane
