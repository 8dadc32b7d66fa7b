// Monitor screen texts: fonts, widths, wrapping, list rows, expansion and palette colours.
#include <gtest/gtest.h>

#include "formats/Framebuffer.h"
#include "render/MonitorScreen.h"
#include "support/MiniGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::MiniGameFolder;
using Lines = std::vector<std::string>;

// Builds one MiniGame folder on first call and shares it among the tests that only read from it,
// so the files are written once rather than in every test.
const MiniGameFolder& folder() {
    static const MiniGameFolder mini;
    return mini;
}

// DATA/0.FNT of the MiniGame: the space 2 pixels wide, other glyphs 4, line height 8.
const CaptionFont& monitorFont() {
    // Parses the MiniGame monitor font bytes once and hands every test the same read-only font.
    static const CaptionFont font(MiniGame::monitorFontFile());
    return font;
}

TEST(MonitorText, FontsLoadByNumberAndOnlySuccessfulLoadsAreCached) {
    MiniGame game = MiniGame::standard();
    // Dropping the monitor font makes font 0 fail at first, so the later write can show that a
    // failed load is tried again rather than remembered.
    game.monitorFont.reset();
    MiniGameFolder mini(game);
    MonitorScreen screen("DESK", mini.game());
    EXPECT_EQ(screen.font(0), nullptr);
    EXPECT_NE(screen.font(1), nullptr);  // DATA/1.FNT
    EXPECT_EQ(screen.font(7), nullptr);
    mini.folder.write("DATA/0.FNT", MiniGame::monitorFontFile());
    // Numbers 128 and 200 both resolve to the same font as 0 here, which is why writing DATA/0.FNT
    // makes this lookup succeed.
    const CaptionFont* zero = screen.font(128);  // tried again, now found
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->height, 8);
    EXPECT_EQ(screen.font(200), zero);
    EXPECT_EQ(screen.font(0), zero);
    mini.folder.write("DATA/0.FNT", Bytes{1, 2});
    // The corrupt bytes are never read, because the first successful load stays cached.
    EXPECT_EQ(screen.font(0), zero);  // cached
}

TEST(MonitorText, WidthAddsSpacingBetweenScalars) {
    const CaptionFont& font = monitorFont();
    // Worked widths: "abc" is 4 + 4 + 4 plus two gaps of 1, giving 14. "a b" is 4 + 2 + 4, giving
    // 10. A single scalar gets no spacing at all.
    EXPECT_EQ(MonitorScreen::width("abc", font, 1), 14);
    EXPECT_EQ(MonitorScreen::width("a b", font, 0), 10);
    EXPECT_EQ(MonitorScreen::width("a", font, 5), 4);
    EXPECT_EQ(MonitorScreen::width("", font, 5), 0);
    // Scalars without a glyph (control characters, beyond the table) count 0 but are spaced.
    EXPECT_EQ(MonitorScreen::width("a\ré", font, 1), 6);
}

TEST(MonitorText, WrapBreaksAtSpacesAndLineFeeds) {
    struct Case {
        const char* text;
        std::int64_t width;
        Lines lines;
    };
    // Each case is wrapped with spacing 1, so "aaa" measures 3 × 4 + 2 = 14.
    for (const Case& c : std::vector<Case>{
             {"aaa bbb", 20, {"aaa", "bbb"}},  // each fits, together (32) they do not
             {"aaa bbb", 32, {"aaa bbb"}},
             {"aaaaaaaa", 10, {"aaaaaaaa"}},  // a word wider than the line stands alone
             {"a aaaaaaaa b", 10, {"a", "aaaaaaaa", "b"}},
             {"aa\n\nbb", 100, {"aa", "", "bb"}},
             {" aa", 100, {"aa"}},  // the leading space's empty word gives way
             {"a  b", 100, {"a  b"}},
             {"a\tb", 100, {"a  b"}},
             {"a\r\nb", 100, {"a\r\nb"}},  // CR LF is one character, not a line feed
             {"", 100, {""}},
         }) {
        EXPECT_EQ(MonitorScreen::wrap(c.text, monitorFont(), c.width, 1), c.lines) << c.text;
    }
}

TEST(MonitorText, ExpandFillsVariablesAndTimesAndKeepsTheRest) {
    MonitorScreen screen("DESK", folder().game());
    for (const auto& [text, out] : std::vector<std::pair<std::string, std::string>>{
             {"100%%", "100%"}, {"%time%", "%time%"}, {"a %name", "a %name"}, {"50%", "50%"}, {"%x%%%", "%x%%"}}) {
        // Without a resolver, only "%%" collapses to one "%". In "%x%%%" the name x is kept as
        // "%x%" and the trailing "%%" becomes "%".
        EXPECT_EQ(screen.expand(text, 5), out) << text;
    }
    std::vector<std::string> asked;
    // The three callbacks are a variable lookup, a formatter for a given time stamp, and a
    // provider of the current time.
    screen.setVariableResolver(
        [&](const std::string& name) -> std::optional<std::string> {
            asked.push_back(name);
            if (name == "Score") return "12";
            return std::nullopt;
        },
        [](std::int64_t stamp) { return "T" + std::to_string(stamp); }, [] { return std::string("NOW"); });
    // TIME and Time both match, so time names are compared without case. Unresolved names are
    // written back unchanged.
    EXPECT_EQ(screen.expand("%TIME% %Score% %none%", 5), "T5 12 %none%");
    EXPECT_EQ(screen.expand("at %Time%", std::nullopt), "at NOW");
    // Time names never reach the variable lookup; only Score and none were asked for.
    EXPECT_EQ(asked, (std::vector<std::string>{"Score", "none"}));
}

TEST(MonitorText, ListRowsAreExpandedWrappedAndHighlighted) {
    MonitorScreen screen("DESK", folder().game());
    // Only the stamp formatter is given; the variable lookup and current-time provider are null.
    screen.setVariableResolver(nullptr, [](std::int64_t stamp) { return std::to_string(stamp); }, nullptr);
    MonitorScreen::Element& list = *screen.element("INVT");  // 100 pixels wide
    list.entries = {{"A", "at %time%"}, {"B", "bbbbbbbbbb bbbbbbbbbb cc"}};
    // Only the first entry has a stamp, so its "%time%" becomes "at 7".
    list.entryTimes = {7};
    using Rows = std::vector<MonitorScreen::Row>;
    const auto normal = MonitorScreen::State::normal;
    const auto highlight = MonitorScreen::State::highlight;
    // Traced at spacing 1 on a 100-pixel list: ten b's measure 40 + 9 = 49. Two such words with
    // the space come to 49 + 1 + 2 + 1 + 49 = 102, so they split. "bbbbbbbbbb cc" fits at 49 + 4 +
    // 9 = 62.
    EXPECT_EQ(screen.wrappedRows(list, monitorFont(), 1),
              (Rows{{"at 7", normal}, {"bbbbbbbbbb", normal}, {"bbbbbbbbbb cc", normal}}));
    list.selectable = true;
    list.selected = 1;
    // The selected index marks every wrapped row of that entry, not just its first.
    EXPECT_EQ(screen.wrappedRows(list, monitorFont(), 1),
              (Rows{{"at 7", normal}, {"bbbbbbbbbb", highlight}, {"bbbbbbbbbb cc", highlight}}));
}

// A palette of black entries with the given greys (index, level) and other colours.
Bytes palette(const std::vector<std::pair<int, std::array<std::uint8_t, 3>>>& colours) {
    // Builds 256 RGB triples of three bytes each.
    Bytes out(768, 0);
    // A red of 1 keeps every entry out of any grey run unless a colour overwrites it.
    for (int i = 0; i < 256; ++i) out[static_cast<std::size_t>(i * 3)] = 1;  // not grey
    for (const auto& [index, rgb] : colours) std::copy(rgb.begin(), rgb.end(), out.begin() + index * 3);
    return out;
}

// Gives each index in a run the grey level equal to its own index, so every run is a sequence of
// consecutive greys.
Bytes greyRuns(const std::vector<std::pair<int, int>>& runs) {
    std::vector<std::pair<int, std::array<std::uint8_t, 3>>> colours;
    for (const auto& [start, length] : runs)
        for (int i = start; i < start + length; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            colours.push_back({i, {v, v, v}});
        }
    return palette(colours);
}

Bytes indices(int start, int count) {
    Bytes out;
    for (int i = start; i < start + count; ++i) out.push_back(static_cast<std::uint8_t>(i));
    return out;
}

TEST(MonitorText, GreyRampTakesLongRunsAndTheLast32) {
    // Of two runs, the 20-long one is taken over the 10-long one.
    EXPECT_EQ(MonitorScreen::greyRamp(greyRuns({{10, 10}, {30, 20}})), indices(30, 20));
    EXPECT_EQ(MonitorScreen::greyRamp(greyRuns({{100, 16}, {200, 32}})), indices(200, 32));  // 48: the last 32
    EXPECT_EQ(MonitorScreen::greyRamp(greyRuns({{100, 16}, {200, 8}})), indices(100, 16));
    EXPECT_EQ(MonitorScreen::greyRamp(greyRuns({{240, 16}})), indices(240, 16));  // a run up to the end
    // A run of 15 yields no ramp, while the runs of 16 above are taken.
    EXPECT_TRUE(MonitorScreen::greyRamp(greyRuns({{0, 15}})).empty());
    EXPECT_TRUE(MonitorScreen::greyRamp(Bytes{}).empty());
}

TEST(MonitorText, GreyIndexFollowsLuma) {
    MonitorScreen screen("DESK", folder().game());
    const Bytes& ramp = screen.greyRamp();
    ASSERT_EQ(ramp.size(), 32u);
    Framebuffer picture;
    picture.palette = palette({{1, {255, 255, 255}}, {2, {128, 128, 128}}, {3, {0, 0, 255}}});
    EXPECT_EQ(screen.greyIndex(picture, 0), ramp[0]);  // (1, 0, 0)
    // White has full luma, so it lands on the top of the 32-step ramp.
    EXPECT_EQ(screen.greyIndex(picture, 1), ramp[31]);
    EXPECT_EQ(screen.greyIndex(picture, 2), ramp[16]);  // 128 x 31 / 255 = 15.56
    EXPECT_EQ(screen.greyIndex(picture, 3), ramp[4]);   // 0.114 x 31 = 3.53
    // The MAP screen's palette has no grey run: an empty ramp answers 0.
    MonitorScreen map(MiniGame::mapScreen, folder().game());
    EXPECT_TRUE(map.greyRamp().empty());
    EXPECT_EQ(map.greyIndex(picture, 1), 0);
}

TEST(MonitorText, DarkestAndBrighterColours) {
    // Entries 3 to 255 share the lowest luma, and the first of them, 3, is chosen.
    EXPECT_EQ(MonitorScreen::darkestIndexByLuma(palette({{0, {10, 10, 10}}, {1, {0, 0, 5}}, {2, {0, 0, 5}}})), 3);  // (1, 0, 0)
    // A palette of a single colour answers its only index, 0.
    EXPECT_EQ(MonitorScreen::darkestIndexByLuma(Bytes{9, 9, 9}), 0);
    MonitorScreen screen("DESK", folder().game());
    EXPECT_EQ(screen.shadowColour(), 0);

    const Bytes colours = palette({
        {1, {100, 50, 0}},
        {2, {200, 100, 0}},  // same hue, further from the target (250, 125, 0)
        {3, {240, 120, 10}},
        {4, {250, 250, 0}},  // another hue
        {5, {90, 45, 0}},    // darker
        {6, {255, 128, 0}},  // the nearest
        {7, {255, 128, 0}},  // as near, a later index
        {8, {250, 0, 0}},
        {9, {0, 0, 0}},
    });
    // Index 6 wins over the equally near 7, so among ties the earlier index is kept.
    EXPECT_EQ(MonitorScreen::brighterIndex(1, colours), 6);
    EXPECT_EQ(MonitorScreen::brighterIndex(8, colours), 8);  // a channel at 250
    EXPECT_EQ(MonitorScreen::brighterIndex(9, colours), 9);  // black
    // A colour that is already the nearest bright one maps to itself.
    EXPECT_EQ(MonitorScreen::brighterIndex(6, colours), 6);
    EXPECT_EQ(MonitorScreen::brighterIndex(5, palette({{5, {90, 45, 0}}})), 5);  // nothing brighter
}

}  // namespace
}  // namespace quarvane
