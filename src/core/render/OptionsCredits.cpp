// The options menu's credits: the page, its roll, the lines of the CREDITS text and their drawing
// over the picture beneath the menu.
#include <algorithm>

#include "render/GlyphSink.h"
#include "render/Options.h"

namespace quarvane {

namespace {

// The glyph that stands in for bytes without a glyph of their own.
constexpr std::size_t standIn = 65;
constexpr std::uint8_t tab = 9;
// Lines on the screen at the end of the roll.
constexpr std::int64_t linesShown = 19;

}  // namespace

void Options::creditsScreen() {
    creditsMode = true;
    creditsPos = 0;
    creditsState = 0;
    creditsLockout = true;
    begin();
    controls.clear();
    screen = "credits";
    // The hook may reopen or replace the menu: it runs last, from a copy.
    if (onCreditsPage) {
        const std::function<void()> hook = onCreditsPage;
        hook();
    }
}

void Options::creditsUpdate() {
    const std::int64_t end = (static_cast<std::int64_t>(creditsLines.size()) - linesShown) * creditsLineHeight;
    if (creditsPos >= end) {
        creditsState = 2;
        // Short credits end at once: the page must still be leavable.
        creditsLockout = false;
        return;
    }
    creditsState = 1;
    creditsLockout = false;
    ++creditsPos;
}

std::optional<std::string> Options::onCredits(const std::string& n) {
    if (creditsLockout) return std::nullopt;
    if (n != "RETURN" && n != "CANCEL" && n != "ESCAPE") return std::nullopt;
    return escaping ? close("return") : leave("return");
}

std::vector<Options::CreditsLine> Options::creditsLinesFrom(ByteView text) {
    std::vector<CreditsLine> lines;
    const std::size_t n = text.size();
    std::size_t pos = 0;
    while (pos < n) {
        CreditsLine line;
        while (pos < n) {
            const std::uint8_t b = text[pos++];
            if (b == 2) {
                line.heading = true;
            } else if (b == tab || (b >= 32 && b <= 225)) {
                line.text.push_back(b);
            } else {
                // CR takes the byte after it along (the LF of a CR LF).
                if (b == 13 && pos < n) ++pos;
                break;
            }
        }
        // One line break more is skipped: a blank line between two lines is absorbed.
        if (pos + 1 < n && text[pos] == 13 && text[pos + 1] == 10)
            pos += 2;
        else if (pos < n && (text[pos] == 13 || text[pos] == 10))
            ++pos;
        lines.push_back(std::move(line));
    }
    return lines;
}

// How far the pen moves for a byte, the column of spacing included.
std::int64_t Options::creditsAdvance(std::uint8_t byte) const {
    const std::vector<CaptionFont::Glyph>& glyphs = creditsFont->glyphs;
    if (byte == tab) return 60 + 1;
    // A font without the stand-in glyph gives it no width.
    const std::int64_t standInWidth = standIn < glyphs.size() ? glyphs[standIn].width : 0;
    if (byte < 32 || byte >= glyphs.size()) return standInWidth + 1;
    return std::int64_t{glyphs[byte].width} + 1;
}

void Options::drawCreditsLine(Framebuffer& into, const CreditsLine& line, std::int64_t x0, std::int64_t baseline,
                              std::int64_t offset, std::uint8_t colour) const {
    PictureGlyphSink sink(into);
    const std::vector<CaptionFont::Glyph>& glyphs = creditsFont->glyphs;
    std::int64_t x = x0 + offset;
    for (const std::uint8_t b : line.text) {
        if (b == tab) {
            const auto stop = std::find_if(creditsStops.begin(), creditsStops.end(), [&](std::int64_t s) { return s > x; });
            x = stop != creditsStops.end() ? *stop + 1 : x + 1;
        } else if (b >= 32 && b < glyphs.size()) {
            const CaptionFont::Glyph& g = glyphs[b];
            sink.put(g, x - g.xAnchor, baseline + offset - g.baseline, colour);
            x += std::int64_t{g.width} + 1;
        } else {
            x += creditsAdvance(b);
        }
    }
}

void Options::drawCredits(Framebuffer& into, std::optional<std::int64_t> at) const {
    if (!creditsFont) return;
    const std::int64_t p = at.value_or(creditsPos);
    const auto count = static_cast<std::int64_t>(creditsLines.size());
    const std::int64_t first = p / creditsLineHeight;
    // A position before the first line shows nothing rather than reading before the lines.
    if (p < 0 || first >= count) return;
    std::int64_t baseline = 8 - p % creditsLineHeight;
    for (std::int64_t i = first; i < count; ++i) {
        const CreditsLine& line = creditsLines[static_cast<std::size_t>(i)];
        // The width counts one line feed after the text, as the game measures its lines.
        std::int64_t width = creditsAdvance(10) - 1;
        for (const std::uint8_t b : line.text) width += creditsAdvance(b);
        const std::int64_t x0 = width >= 322 ? 0 : 160 - std::max<std::int64_t>(width, 0) / 2;
        drawCreditsLine(into, line, x0, baseline, 1, 0);
        drawCreditsLine(into, line, x0, baseline, 0, creditsColours[line.heading ? 1 : 0]);
        if (baseline + creditsLineHeight >= 209) break;
        baseline += creditsLineHeight;
    }
}

}  // namespace quarvane
