// The options menu's texts from arbitrary bytes: the menu strings of SCRIPT/PIMM.SCP in each
// language and the credits lines, which are then drawn at a scroll position taken from the input.
#include <cstddef>
#include <cstdint>

#include "game/Settings.h"
#include "render/Options.h"
#include "support/FNTWriter.h"
#include "support/OptionsScreenWriter.h"
#include "support/TempGameFolder.h"

namespace {

// A menu whose credits font has only 40 glyphs, so that most bytes have none.
quarvane::Options& menu() {
    // The folder and the Options are both statics, so the screen, PIMM text and font are written
    // and the menu is made on the first call only, while later runs reuse it.
    static quarvane::testing::TempGameFolder folder;
    static const std::shared_ptr<quarvane::Options> made = [] {
        folder.write("MONITORS/OPTS.CAM", quarvane::testing::OptionsScreenWriter::screenFile());
        const std::string pimm = quarvane::testing::OptionsScreenWriter::pimmText();
        folder.write("SCRIPT/PIMM.SCP", quarvane::Bytes(pimm.begin(), pimm.end()));
        std::vector<quarvane::Bytes> glyphs;
        for (int code = 0; code < 40; ++code) {
            // Forty glyphs with widths of code % 7 and three rows of value 1; the third field runs
            // through -1, 0 and 1.
            quarvane::CaptionFont::Glyph g{code % 7, 3, code % 3 - 1, 2, {}};
            g.rows.assign(3, quarvane::Bytes(static_cast<std::size_t>(g.width), 1));
            glyphs.push_back(quarvane::testing::fntGlyph(g));
        }
        folder.write("DATA/1.FNT", quarvane::testing::fntFile(3, 6, glyphs));
        // The settings pick language "E" for the menu.
        return quarvane::Options::make(quarvane::GameFolder(folder.path()), 1,
                                       std::make_shared<quarvane::Settings>(100, 100, 30, true, std::nullopt, "E"),
                                       nullptr, nullptr, nullptr);
    }();
    return *made;
}

// Accepts only non-empty strings of ASCII letters, digits and underscores: "A_1" passes, while ""
// and "a-b" fail.
bool wordKey(const std::string& key) {
    if (key.empty()) return false;
    for (const char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quarvane::ByteView text(data, size);
    // The same bytes are read as PIMM strings for each of the three languages.
    for (const char* language : {"E", "G", "F"}) {
        for (const auto& [key, value] : quarvane::Options::pimmStrings(text, language)) {
            // Keys must be word keys, values must hold no '/', and no non-empty value may begin or
            // end with a space or tab.
            if (!wordKey(key) || value.find('/') != std::string::npos) __builtin_trap();
            const auto blank = [](char c) { return c == ' ' || c == '\t'; };
            if (!value.empty() && (blank(value.front()) || blank(value.back()))) __builtin_trap();
        }
    }
    std::vector<quarvane::Options::CreditsLine> lines = quarvane::Options::creditsLinesFrom(text);
    // There are never more credits lines than input bytes.
    if (lines.size() > size) __builtin_trap();
    // Every credits byte must be a tab or lie in 32..225.
    for (const auto& line : lines)
        for (const std::uint8_t b : line.text)
            if (b != 9 && (b < 32 || b > 225)) __builtin_trap();

    quarvane::Options& options = menu();
    // The lines replace those of the previous run in the shared menu.
    options.creditsLines = std::move(lines);
    quarvane::Framebuffer picture;
    // The scroll position is the first two bytes as a signed little-endian 16-bit value: FE FF
    // gives -2, and inputs shorter than two bytes draw at 0.
    const std::int64_t at = size >= 2 ? static_cast<std::int16_t>(data[0] | data[1] << 8) : 0;
    options.drawCredits(picture, at);
    // A second draw at position 0 goes into the same framebuffer.
    options.drawCredits(picture, 0);
    return 0;
}
