// Reads any bytes as a FNT font and measures a text with it.
#include <cstddef>
#include <cstdint>

#include "formats/CaptionFont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // The constructor throws FormatError for bytes it rejects, which ends the run without a
        // crash.
        const quarvane::CaptionFont font(quarvane::ByteView(data, size));
        for (const auto& g : font.glyphs) {
            if (g.rows.size() != static_cast<std::size_t>(g.height)) __builtin_trap();
            for (const auto& row : g.rows)
                if (row.size() != static_cast<std::size_t>(g.width)) __builtin_trap();
        }
        std::int64_t expected = 0;
        // The width of the UTF-8 text must equal the sum of the advances of its five code points,
        // "\xC3\xA9" being U+00E9, so the sum also checks the UTF-8 decoding.
        for (char32_t c : {U'A', U'b', U' ', U'\n', U'\u00E9'}) expected += font.advance(c);
        if (font.textWidth("Ab \n\xC3\xA9") != expected) __builtin_trap();
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
