// A monitor screen opened from a screen CAM and a text archive, given as one input: a 32-bit
// little-endian size, that many bytes of CAM, then the archive. Every record is parsed into
// entries, every entry wrapped, and every list defined from it and re-localised.
#include <cstddef>
#include <cstdint>

#include "formats/Flex.h"
#include "formats/FormatError.h"
#include "formats/GameFolder.h"
#include "render/MonitorScreen.h"
#include "support/FNTWriter.h"
#include "support/TempGameFolder.h"

namespace {

// The font is built once: 128 glyphs, each two rows of g.width bytes of value 7 with a width of
// code % 5, so code 7 is two bytes wide and code 5 is empty.
const quarvane::CaptionFont& font() {
    static const quarvane::CaptionFont f = [] {
        std::vector<quarvane::Bytes> glyphs;
        for (int code = 0; code < 128; ++code) {
            quarvane::CaptionFont::Glyph g{code % 5, 2, 0, 1, {}};
            g.rows.assign(2, quarvane::Bytes(static_cast<std::size_t>(g.width), 7));
            glyphs.push_back(quarvane::testing::fntGlyph(g));
        }
        return quarvane::CaptionFont(quarvane::testing::fntFile(2, 4, glyphs));
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The folder is static, so every run overwrites the same two files in one temporary game
    // folder.
    static quarvane::testing::TempGameFolder folder;
    if (size < 4) return 0;
    // The first four bytes give the CAM length in little-endian order, clamped to what follows: a
    // 10-byte input with header FF FF FF FF gives camSize 6 and an empty archive.
    const std::size_t camSize = std::min<std::size_t>(
        size - 4, data[0] | std::size_t{data[1]} << 8 | std::size_t{data[2]} << 16 | std::size_t{data[3]} << 24);
    const quarvane::Bytes cam(data + 4, data + 4 + camSize);
    const quarvane::Bytes text(data + 4 + camSize, data + size);
    folder.write("MONITORS/FUZZ.CAM", cam);
    folder.write("MONITORS/TEXT.FLX", text);
    std::vector<std::string> records;
    // Record names come straight from the archive; if it is rejected, records stays empty and the
    // screen is still opened.
    try {
        for (const quarvane::FlexEntry& entry : quarvane::Flex(text).entries) records.push_back(entry.name);
    } catch (const quarvane::FormatError&) {
    }
    try {
        // A FormatError from opening the screen or from any step below ends the run.
        quarvane::MonitorScreen screen("FUZZ", quarvane::GameFolder(folder.path()));
        for (const std::string& record : records) {
            const std::optional<std::string> body = screen.textRecords(record);
            if (!body) continue;
            for (const auto& entry : quarvane::MonitorScreen::entries(*body)) {
                // Wrapping any entry to width 40 must give at least one row, even for empty text.
                if (quarvane::MonitorScreen::wrap(entry.text, font(), 40, 1).empty()) __builtin_trap();
                (void)screen.expand(entry.text, 1);
            }
            for (const std::string& name : screen.order()) {
                // Every element in screen order is redefined as a list from the current record,
                // after which its entries and entryTimes must have the same length.
                screen.defineList(name, record, {"*A", "B"}, {3});
                const quarvane::MonitorScreen::Element& e = *screen.element(name);
                if (e.entries.size() != e.entryTimes.size()) __builtin_trap();
                (void)screen.wrappedRows(e, font(), 1);
                (void)e.hit(e.x, e.y);
            }
        }
        // Switching to G, back to E, then relocalizing runs re-localisation over the lists defined
        // above.
        screen.setLanguage("G");
        screen.setLanguage("E");
        screen.relocalize();
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
