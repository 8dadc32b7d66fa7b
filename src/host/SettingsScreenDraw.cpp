// Drawing of the settings overlay: plain pixel writes into the RGBA picture the shell has just
// converted from the game's frame, in the game's small bitmap font.
#include <algorithm>

#include "formats/Latin1Case.h"
#include "host/SettingsScreen.h"

namespace quarvane {

namespace {

// Every index below assumes 4 bytes per pixel; text and render skip any span that is not exactly
// pictureBytes long.
constexpr std::int64_t pictureWidth = 320;
constexpr std::int64_t pictureHeight = 200;
constexpr std::size_t pictureBytes = 320 * 200 * 4;

// An accented letter, the font's code page 437 code for it, and the plain letter to use when the
// font lacks that glyph.
struct Accented {
    char32_t letter;
    char32_t cp437;
    char32_t plain;
};

// The game font is indexed by code page 437; these are the letters the settings texts can hold.
constexpr std::array<Accented, 14> accented{{
    {U'\u00e9', 0x82, U'e'},
    {U'\u00e4', 0x84, U'a'},
    {U'\u00e7', 0x87, U'c'},
    {U'\u00f6', 0x94, U'o'},
    {U'\u00fc', 0x81, U'u'},
    {U'\u00c4', 0x8E, U'A'},
    {U'\u00d6', 0x99, U'O'},
    {U'\u00dc', 0x9A, U'U'},
    {U'\u00df', 0xE1, U's'},
    {U'\u00e0', 0x85, U'a'},
    {U'\u00e8', 0x8A, U'e'},
    {U'\u00e2', 0x83, U'a'},
    {U'\u00ea', 0x88, U'e'},
    {U'\u00f4', 0x93, U'o'},
}};

constexpr char32_t ellipsis = U'\u2026';

// The codes one character of a text becomes (three for an ellipsis, which the font lacks).
void appendCodes(std::u32string& out, char32_t c, const CaptionFont& font) {
    if (c == ellipsis) {
        out.append(3, U'.');
        return;
    }
    // Characters not in the table, plain ASCII included, pass through unchanged.
    for (const Accented& a : accented)
        if (a.letter == c) {
            out.push_back(font.glyph(a.cp437) ? a.cp437 : a.plain);
            return;
        }
    out.push_back(c);
}

// Fills an inclusive rectangle, clamped to the picture, leaving alpha as it is; render checks the
// picture's size before any call.
void fill(std::span<std::uint8_t> into, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
          SettingsScreen::Colour colour) {
    x0 = std::max<std::int64_t>(x0, 0);
    y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min(x1, pictureWidth - 1);
    y1 = std::min(y1, pictureHeight - 1);
    for (std::int64_t y = y0; y <= y1; ++y)
        for (std::int64_t x = x0; x <= x1; ++x) {
            // Pixel (1, 2) starts at byte (2 * 320 + 1) * 4 = 2564.
            const auto p = static_cast<std::size_t>((y * pictureWidth + x) * 4);
            into[p] = colour.r;
            into[p + 1] = colour.g;
            into[p + 2] = colour.b;
        }
}

std::string controlTitle(std::string_view id) {
    const KeyBindings::Control* c = KeyBindings::control(id);
    // An id that is not a known control is shown as the id itself.
    return std::string(c ? c->title : id);
}

}  // namespace

std::u32string SettingsScreen::prepared(std::string_view text, const CaptionFont& font) {
    std::u32string codes;
    // Only an estimate: a multi-byte character gives one code, an ellipsis three.
    codes.reserve(text.size());
    // The loop has no step of its own; i moves forward only through nextUtf8Scalar.
    for (std::size_t i = 0; i < text.size();) appendCodes(codes, nextUtf8Scalar(text, i), font);
    return codes;
}

std::int64_t SettingsScreen::width(std::string_view text, const CaptionFont& font) {
    std::int64_t sum = 0;
    // Codes without a glyph still add their advance, as text moves the pen for them.
    for (char32_t code : prepared(text, font)) sum += font.advance(code);
    return sum;
}

// Cuts only whole source characters, so a UTF-8 sequence or the three dots of an ellipsis are
// never split. If every code advances 5 and maxWidth is 20, "Abcdef" (30) drops f and e and
// returns "Abcd".
std::string SettingsScreen::fit(std::string_view text, std::int64_t maxWidth, const CaptionFont& font) {
    // Character by character: the byte length of each and its width once prepared.
    std::vector<std::pair<std::size_t, std::int64_t>> chars;
    std::int64_t total = 0;
    std::u32string codes;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        codes.clear();
        appendCodes(codes, nextUtf8Scalar(text, i), font);
        std::int64_t w = 0;
        for (char32_t code : codes) w += font.advance(code);
        chars.emplace_back(i - start, w);
        total += w;
    }
    std::size_t length = text.size();
    // Stops once the rest fits; a maxWidth below the first character's width returns an empty
    // string.
    while (!chars.empty() && total > maxWidth) {
        length -= chars.back().first;
        total -= chars.back().second;
        chars.pop_back();
    }
    return std::string(text.substr(0, length));
}

void SettingsScreen::text(std::span<std::uint8_t> into, const CaptionFont& font, std::string_view s, std::int64_t x,
                          std::int64_t baseline, Colour colour) {
    if (into.size() != pictureBytes) return;
    std::int64_t pen = x;
    for (char32_t code : prepared(s, font)) {
        if (const CaptionFont::Glyph* g = font.glyph(code)) {
            // The glyph's anchor and baseline place its bitmap relative to the pen and the
            // baseline.
            const std::int64_t left = pen - g->xAnchor;
            const std::int64_t top = baseline - g->baseline;
            // Only the rows and columns inside the picture; a glyph may hang over any edge.
            const std::int64_t rowFirst = std::max<std::int64_t>(0, -top);
            // With top = -3, rowFirst is 3, skipping the rows above the picture; rowEnd stops at
            // the bottom edge.
            const std::int64_t rowEnd = std::min<std::int64_t>(static_cast<std::int64_t>(g->rows.size()), pictureHeight - top);
            for (std::int64_t r = rowFirst; r < rowEnd; ++r) {
                const Bytes& row = g->rows[static_cast<std::size_t>(r)];
                const std::int64_t colFirst = std::max<std::int64_t>(0, -left);
                const std::int64_t colEnd = std::min<std::int64_t>(static_cast<std::int64_t>(row.size()), pictureWidth - left);
                for (std::int64_t c = colFirst; c < colEnd; ++c) {
                    // A zero byte is transparent; any other value is painted in the colour.
                    if (row[static_cast<std::size_t>(c)] == 0) continue;
                    const auto p = static_cast<std::size_t>(((top + r) * pictureWidth + left + c) * 4);
                    into[p] = colour.r;
                    into[p + 1] = colour.g;
                    into[p + 2] = colour.b;
                }
            }
        }
        // The pen moves on even for a code with no glyph.
        pen += font.advance(code);
    }
}

void SettingsScreen::right(std::span<std::uint8_t> into, const CaptionFont& font, std::string_view s,
                           std::int64_t edge, std::int64_t baseline, Colour colour) {
    // Starts the text its own width to the left of edge, so it ends at edge.
    text(into, font, s, edge - width(s, font), baseline, colour);
}

void SettingsScreen::render(std::span<std::uint8_t> into, const CaptionFont& font) {
    if (into.size() != pictureBytes) return;
    for (std::size_t p = 0; p < into.size(); p += 4) {
        // Shifting right by 2 divides each colour channel by 4 (200 becomes 50); alpha at p + 3 is
        // left alone.
        into[p] >>= 2;
        into[p + 1] >>= 2;
        into[p + 2] >>= 2;
    }

    const std::int64_t h = font.height;
    const std::int64_t pitch = h + 3;
    // With a font height of 8, pitch is 11 and (180 - 24) / 11 gives 14 rows; a tall font still
    // gets 1.
    capacity = static_cast<int>(std::max<std::int64_t>(1, (180 - 3 * h) / pitch));
    // Runs after capacity changes, so top fits the new number of rows.
    ensureVisible();

    const std::string_view title = page == Page::main ? "Settings" : page == Page::keys ? "Keyboard Controls" : "Controller";
    text(into, font, title, 12, h + 4, white);

    const std::vector<MainRow> rows = mainRows();
    const int end = std::min(top + capacity, rowCount());
    for (int i = top; i < end; ++i) {
        // With height 8 the first row's top is 20 and its baseline 26; each later row is pitch
        // lower.
        const std::int64_t rowTop = std::int64_t{i - top} * pitch + h + 12;
        const std::int64_t baseline = rowTop + h - 2;
        const bool selected = i == cursor;
        const Colour colour = selected ? white : dim;
        if (selected) fill(into, 8, rowTop, 311, rowTop + h + 2, band);

        if (page == Page::main) {
            // On the main page rowCount equals rows.size(), so i always indexes rows.
            text(into, font, rawValue(rows[static_cast<std::size_t>(i)]), 24, baseline, colour);
            if (const auto value = mainValue(i)) right(into, font, *value, 296, baseline, colour);
            continue;
        }
        const KeyBindings::Control* c = control(i);
        if (!c) {
            text(into, font, i == rowCount() - 2 ? "Reset to Defaults" : "Back", 12, baseline, colour);
            continue;
        }
        if (page == Page::keys) {
            text(into, font, fit(c->title, 160, font), 12, baseline, colour);
            const KeyBindings bindings = host->keyBindings();
            for (int s = 0; s < KeyBindings::slots; ++s) {
                // Slot 0's box spans x 174 to 241 and its value ends at 240; slot 1's spans 244 to
                // 311 and ends at 310.
                if (selected && s == slot) fill(into, 174 + 70 * s, rowTop, 241 + 70 * s, rowTop + h + 2, slotBox);
                std::string value;
                // The whole Capture is compared, so only the slot being captured shows "...".
                if (capturing == Capture::key(std::string(c->id), s)) value = "...";
                else if (const auto usage = bindings.key(c->id, s)) value = host->keyName(*usage);
                else value = "-";
                right(into, font, fit(value, 64, font), 240 + 70 * s, baseline, colour);
            }
        } else {
            text(into, font, fit(c->title, 190, font), 12, baseline, colour);
            std::string value;
            if (capturing == Capture::pad(std::string(c->id))) value = "...";
            else if (const auto button = host->padBindings().button(c->id)) value = host->padLabel(*button);
            else value = "-";
            right(into, font, fit(value, 100, font), 308, baseline, colour);
        }
    }

    // The prompt line and the hint line sit at fixed baselines near the bottom, whatever the font.
    if (capturing && capturing->kind == Capture::Kind::pad) {
        text(into, font, "Press a button for " + controlTitle(capturing->control) + " - D-pad cancels", 12, 193, white);
    } else if (capturing) {
        text(into, font,
             "Press a key for " + controlTitle(capturing->control) + " (" + std::to_string(capturing->slot + 1) + ")" +
                 " - Escape cancels",
             12, 193, white);
    } else if (message) {
        text(into, font, *message, 12, 193, white);
    } else if (page == Page::main && cursor >= 0 && cursor < static_cast<int>(rows.size())) {
        std::optional<std::string> note;
        if (rows[static_cast<std::size_t>(cursor)] == MainRow::music) note = host->musicNote();
        else if (rows[static_cast<std::size_t>(cursor)] == MainRow::art) note = host->artNote();
        if (note) text(into, font, fit(*note, 296, font), 12, 193, dim);
    }
    text(into, font,
         lastInputWasPad ? "D-pad: choose   A: select   B: back" : "Arrows: choose and change   Enter: select   Esc: back",
         12, 197, dim);
}

}  // namespace quarvane
