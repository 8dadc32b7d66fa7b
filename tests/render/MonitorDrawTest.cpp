// Monitor screen drawing: golden pictures of a screen with every element kind, frame choice, text
// placement, lists, readable text, the pointer, the viewport, the grey underlay, and the
// high-resolution render against the enlarged indexed picture.
#include <gtest/gtest.h>

#include "TestPaths.h"

#include <memory>
#include <stdexcept>

#include "render/MonitorScreen.h"
#include "support/CAMWriter.h"
#include "support/FNTWriter.h"
#include "support/GoldenPicture.h"
#include "support/MonitorShowcase.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::MonitorShowcase;
using State = MonitorScreen::State;

const std::filesystem::path goldens = std::filesystem::path(QUARVANE_SOURCE_DIR) / "tests" / "render" / "golden";

// Line height `height`; glyphs 33 to 127 solid 4 x height with the baseline on their last row, the
// space 2 pixels wide.
Bytes solidFont(int height) {
    std::vector<Bytes> glyphs;
    for (int code = 0; code < 128; ++code) {
        CaptionFont::Glyph glyph;
        glyph.width = code == ' ' ? 2 : 4;
        glyph.height = height;
        glyph.baseline = height - 1;
        glyph.rows.assign(static_cast<std::size_t>(height), Bytes(static_cast<std::size_t>(glyph.width), code > ' ' ? 15 : 0));
        glyphs.push_back(testing::fntGlyph(glyph));
    }
    return testing::fntFile(height, 4, glyphs);
}

// The showcase, the solid fonts DATA/3.FNT (height 8) and DATA/4.FNT (height 9), and the screens
// the tests write.
testing::TempGameFolder& folder() {
    struct Files {
        testing::TempGameFolder folder;
        Files() {
            MonitorShowcase::writeTo(folder);
            folder.write("DATA/3.FNT", solidFont(8));
            folder.write("DATA/4.FNT", solidFont(9));
        }
    };
    static Files files;
    return files.folder;
}

struct Image {
    std::string name;
    std::vector<CAMFrame> frames;
};

// A frame of w x h pixels of `value` with its top-left at (x, y) of the screen.
CAMFrame at(int x, int y, int w, int h, std::uint8_t value) { return testing::solidFrame(w, h, value, -x, -y); }
// The unused frame 0 of an element.
CAMFrame cel0() { return testing::solidFrame(1, 1, 1, -319, -199); }
// A label or list frame carrying a style: five colours and a font number.
CAMFrame styled(int x, int y, int w, int h, std::array<std::uint8_t, 5> colours, std::uint8_t font) {
    CAMFrame f = at(x, y, w, h, 6);
    std::copy(colours.begin(), colours.end(), f.pixels.begin());
    f.pixels[5] = font;
    return f;
}
CAMFrame background(std::uint8_t value) { return testing::solidFrame(320, 200, value); }

// A screen file of these images in the showcase palette, opened.
std::unique_ptr<MonitorScreen> openScreen(const std::string& name, const std::vector<Image>& images) {
    std::vector<testing::FlexWriter::Entry> entries;
    for (const Image& image : images) {
        std::vector<Bytes> frames;
        for (const CAMFrame& f : image.frames) frames.push_back(testing::camFrame(f));
        entries.push_back({testing::camImage(frames), image.name, 0});
    }
    folder().write("MONITORS/" + name + ".CAM", testing::camFile(MonitorShowcase::palette(), entries));
    return std::make_unique<MonitorScreen>(name, GameFolder(folder().path()));
}

std::unique_ptr<MonitorScreen> showcase(bool readable) {
    auto screen = std::make_unique<MonitorScreen>(MonitorShowcase::screen, GameFolder(folder().path()));
    MonitorShowcase::stage(*screen);
    screen->readableText = readable;
    return screen;
}

Framebuffer rendered(MonitorScreen& screen, const Framebuffer* underlay = nullptr) {
    Framebuffer picture;
    screen.render(picture, underlay);
    return picture;
}

std::uint8_t pixel(const Framebuffer& picture, int x, int y) { return picture.pixels[static_cast<std::size_t>(y * 320 + x)]; }

// The pixels of a row from x0, n of them.
Bytes row(const Framebuffer& picture, int y, int x0, int n) {
    const auto begin = picture.pixels.begin() + y * 320 + x0;
    return Bytes(begin, begin + n);
}

// `n` pixels of `value` and then one of `after`.
Bytes run(int n, std::uint8_t value, std::uint8_t after) {
    Bytes out(static_cast<std::size_t>(n), value);
    out.push_back(after);
    return out;
}

struct Put {
    std::int64_t x;
    std::int64_t y;
    std::uint8_t colour;
    bool operator==(const Put&) const = default;
};

class RecordingSink final : public GlyphSink {
public:
    std::vector<Put> puts;
    void put(const CaptionFont::Glyph&, std::int64_t x, std::int64_t y, std::uint8_t colour) override { puts.push_back({x, y, colour}); }
};

TEST(MonitorDraw, GoldenPicturesOfEveryElementKind) {
    for (const bool readable : {false, true}) {
        auto screen = showcase(readable);
        EXPECT_EQ(testing::goldenMismatch(rendered(*screen), goldens / (readable ? "monitor-readable.png" : "monitor.png")), "");
    }
}

TEST(MonitorDraw, ButtonsGaugesScaleBarsAndPicturesPickTheirFrames) {
    const std::vector<Image> images{
        {"THRB", {cel0(), at(0, 0, 10, 2, 11), at(0, 0, 10, 2, 12)}},
        {"ONEB", {testing::solidFrame(1, 1, 99, -300, -5)}},
        {"SIXB", {cel0(), at(0, 10, 10, 2, 21), at(0, 10, 10, 2, 22), at(0, 10, 10, 2, 23), at(0, 10, 10, 2, 24), at(0, 10, 10, 2, 25)}},
        {"GAUG", {cel0(), at(0, 20, 30, 2, 31), at(0, 20, 20, 2, 32), at(0, 20, 10, 2, 33), at(0, 20, 5, 2, 34)}},
        {"BARS", {testing::solidFrame(1, 1, 43, -310, -195), at(0, 30, 41, 2, 41), at(0, 40, 10, 2, 42)}},
        {"LABL", {cel0(), at(0, 50, 10, 2, 51)}},
    };
    struct Case {
        const char* what;
        std::function<void(MonitorScreen&)> setup;
        int y;
        Bytes expected;  // row y from column 0
    };
    const auto show = [](MonitorScreen& s, const char* name, State state) -> MonitorScreen::Element& {
        MonitorScreen::Element& e = *s.element(name);
        e.active = true;
        e.state = state;
        return e;
    };
    const std::vector<Case> cases{
        {"a button shows its state's frame", [&](MonitorScreen& s) { show(s, "THRB", State::normal); }, 0, run(10, 11, 0)},
        {"a state past the last frame shows the last", [&](MonitorScreen& s) { show(s, "THRB", State::selected); }, 0, run(10, 12, 0)},
        {"disabled with 3 frames shows frame 1", [&](MonitorScreen& s) { show(s, "THRB", State::disabled); }, 0, run(10, 11, 0)},
        {"disabled with 6 frames shows frame 5", [&](MonitorScreen& s) { show(s, "SIXB", State::disabled); }, 10, run(10, 25, 0)},
        {"an invisible button shows nothing", [&](MonitorScreen& s) { show(s, "SIXB", State::invisible); }, 10, run(10, 0, 0)},
        {"an inactive button shows nothing", [&](MonitorScreen& s) { show(s, "SIXB", State::highlight).active = false; }, 10, run(10, 0, 0)},
        {"a button of one frame shows nothing", [&](MonitorScreen& s) { show(s, "ONEB", State::disabled); }, 5, Bytes(320, 0)},
        {"a gauge at 3 stacks frames 1, 2 and 3",
         [&](MonitorScreen& s) {
             auto& e = show(s, "GAUG", State::normal);
             e.gauge = true;
             e.frame = 3;
         },
         20, [] {
             Bytes b = run(10, 33, 32);
             b.insert(b.end(), 9, 32);
             b.insert(b.end(), 10, 31);
             b.push_back(0);
             return b;
         }()},
        {"a gauge at 0 shows nothing",
         [&](MonitorScreen& s) {
             auto& e = show(s, "GAUG", State::normal);
             e.gauge = true;
             e.frame = 0;
         },
         20, run(30, 0, 0)},
        {"a gauge past its frames stacks them all",
         [&](MonitorScreen& s) {
             auto& e = show(s, "GAUG", State::normal);
             e.gauge = true;
             e.frame = 9;
         },
         20, run(5, 34, 33)},
        {"a picture shows only its frame", [&](MonitorScreen& s) { show(s, "GAUG", State::normal).frame = 3; }, 20, run(10, 33, 0)},
        {"a scale bar at 50 percent of 41 pixels draws 20 columns",
         [&](MonitorScreen& s) { show(s, "BARS", State::normal).scale = {{1, 50}}; }, 30, run(20, 41, 0)},
        {"a scale bar at 0 percent draws nothing", [&](MonitorScreen& s) { show(s, "BARS", State::normal).scale = {{2, 0}, {7, 100}}; },
         40, run(10, 0, 0)},
        {"a label's frames show only as a gauge", [&](MonitorScreen& s) { show(s, "LABL", State::normal).frame = 1; }, 50,
         run(10, 0, 0)},
        {"a label gauge shows its frames",
         [&](MonitorScreen& s) {
             auto& e = show(s, "LABL", State::normal);
             e.gauge = true;
             e.frame = 1;
         },
         50, run(10, 51, 0)},
    };
    for (const Case& c : cases) {
        auto screen = openScreen("PICK", images);
        c.setup(*screen);
        EXPECT_EQ(row(rendered(*screen), c.y, 0, static_cast<int>(c.expected.size())), c.expected) << c.what;
    }
    // Frame 0 is drawn by scale bars alone.
    auto screen = openScreen("PICK", images);
    show(*screen, "BARS", State::normal).scale = {{0, 100}};
    EXPECT_EQ(pixel(rendered(*screen), 310, 195), 43);
}

std::vector<Image> textImages() {
    return {
        {"TEXT", {background(140)}},
        {"BA8L", {cel0(), styled(50, 10, 40, 20, {20, 21, 22, 23, 24}, 3)}},
        {"BA9L", {cel0(), styled(50, 10, 40, 20, {20, 21, 22, 23, 24}, 4)}},
        {"WIDL", {cel0(), styled(100, 100, 9, 10, {20, 21, 22, 23, 24}, 3)}},
        {"EDGL", {cel0(), styled(0, 150, 4, 10, {20, 21, 22, 23, 24}, 3)}},
        {"NOFL", {cel0(), styled(0, 0, 40, 10, {20, 21, 22, 23, 24}, 77)}},
        {"LSTT", {cel0(), styled(10, 60, 100, 30, {40, 41, 42, 43, 44}, 3)}},
        {"NART", {cel0(), styled(10, 60, 10, 30, {40, 41, 42, 43, 44}, 3)}},
    };
}

TEST(MonitorDraw, LabelsAreCentredOnTheirBoxAndBaseline) {
    auto screen = openScreen("TEXT", textImages());
    const auto puts = [&](const char* label, const std::string& text) {
        RecordingSink sink;
        screen->draw(text, *screen->element(label), sink);
        return sink.puts;
    };
    // A box at y 10 of height 20: the baseline lies on row 23 for a font of height 8, 24 for 9.
    EXPECT_EQ(puts("BA8L", "A"), (std::vector<Put>{{68, 23 - 7, 20}}));
    EXPECT_EQ(puts("BA9L", "A"), (std::vector<Put>{{68, 24 - 8, 20}}));
    // Text wider than its box starts left of it (rounding down): 9 - 20 = -11 pixels to share.
    EXPECT_EQ(puts("WIDL", "ABCDE"), (std::vector<Put>{{94, 101, 20}, {98, 101, 20}, {102, 101, 20}, {106, 101, 20}, {110, 101, 20}}));
    // Scalars without a glyph take no room; the space has its own width.
    EXPECT_EQ(puts("BA8L", "A\tB C"), (std::vector<Put>{{63, 16, 20}, {67, 16, 20}, {71, 16, 20}, {73, 16, 20}}));
    EXPECT_TRUE(puts("NOFL", "A").empty());  // its font does not load

    // The colour follows the state.
    const std::vector<std::pair<State, std::uint8_t>> colours{{State::invisible, 20}, {State::normal, 20}, {State::highlight, 21},
                                                              {State::selected, 22}, {State::selectedHighlight, 23}, {State::disabled, 24}};
    for (const auto& [state, colour] : colours) {
        screen->element("BA8L")->state = state;
        EXPECT_EQ(puts("BA8L", "A").front().colour, colour) << static_cast<int>(state);
    }
    screen->element("BA8L")->state = State::normal;

    // Readable text spaces its letters by one pixel where the text still fits.
    screen->readableText = true;
    EXPECT_EQ(puts("BA8L", "AB")[2], (Put{65, 16, MonitorScreen::brighterIndex(20, screen->palette())}));
    EXPECT_EQ(puts("BA8L", "AB")[3].x, 70);
    EXPECT_EQ(puts("WIDL", "ABCDE")[5].x, 94);
    screen->readableText = false;

    // Only the screen clips a label: 24 pixels of text centred on a 4-pixel box at the left edge.
    MonitorScreen::Element& edge = *screen->element("EDGL");
    edge.active = true;
    edge.text = "ABCDEF";
    EXPECT_EQ(row(rendered(*screen), 151, 0, 15), run(14, 20, 140));
    edge.state = State::invisible;  // an invisible label is not drawn
    EXPECT_EQ(row(rendered(*screen), 151, 0, 15), run(14, 140, 140));
}

TEST(MonitorDraw, ListsShowTheirRowsFromTheTopRow) {
    auto screen = openScreen("TEXT", textImages());
    MonitorScreen::Element& list = *screen->element("LSTT");
    const auto show = [&](std::vector<std::string> texts, std::int64_t top) {
        list.entries.clear();
        for (const std::string& t : texts) list.entries.push_back({"", t});
        list.entryTimes.assign(list.entries.size(), std::nullopt);
        list.top = top;
        RecordingSink sink;
        screen->drawList(list, sink);
        return sink.puts;
    };
    list.selectable = true;
    list.selected = 1;
    // Font height 8: rows 9 pixels apart, the ascent 7; a 30-pixel box shows rows at 0, 9, 18, 27.
    const std::vector<std::string> six{"A", "B", "C", "D", "E", "F"};
    EXPECT_EQ(show(six, 0), (std::vector<Put>{{10, 60, 40}, {10, 69, 41}, {10, 78, 40}, {10, 87, 40}}));
    EXPECT_EQ(show(six, 5), (std::vector<Put>{{10, 60, 40}}));
    EXPECT_TRUE(show(six, 6).empty());
    EXPECT_TRUE(show(six, 99).empty());
    EXPECT_EQ(show({"A", "", "B"}, 0), (std::vector<Put>{{10, 60, 40}, {10, 78, 40}}));  // an empty row keeps its line

    // Readable text: "A A" takes 10 pixels, 12 with spacing. In a 10-pixel list four entries wrap
    // to eight rows with spacing, which overflow, so the rows without spacing are drawn...
    MonitorScreen::Element& narrow = *screen->element("NART");
    screen->readableText = true;
    narrow.entries.assign(4, {"", "A A"});
    RecordingSink four;
    screen->drawList(narrow, four);
    ASSERT_EQ(four.puts.size(), 24u);  // 12 shadows, then 12 glyphs (the spaces too)
    EXPECT_EQ(four.puts[14].x - four.puts[12].x, 6);
    EXPECT_EQ(four.puts[23].y, 60 + 27);
    // ...unless those overflow too: then the spaced rows stay.
    narrow.entries.assign(5, {"", "A A"});
    RecordingSink five;
    screen->drawList(narrow, five);
    ASSERT_EQ(five.puts.size(), 8u);
    EXPECT_EQ(five.puts[5].y - five.puts[4].y, 9);
}

TEST(MonitorDraw, ReadableTextPutsEveryShadowBeforeAnyLetter) {
    auto screen = openScreen("TEXT", textImages());
    screen->readableText = true;
    const std::uint8_t shadow = screen->shadowColour();
    const std::uint8_t bright = MonitorScreen::brighterIndex(20, screen->palette());
    ASSERT_NE(bright, 20);
    // "ABCDE" is too wide for spaced letters in WIDL: its letters touch.
    RecordingSink sink;
    screen->draw("ABCDE", *screen->element("WIDL"), sink);
    ASSERT_EQ(sink.puts.size(), 10u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sink.puts[i], (Put{sink.puts[i + 5].x + 1, sink.puts[i + 5].y + 1, shadow}));
        EXPECT_EQ(sink.puts[i + 5].colour, bright);
    }
    EXPECT_EQ(screen->brighterColours.at(20), bright);
    // In the picture no shadow lies on a letter: the letters' rows are whole, the shadow shows
    // only right of and below them.
    MonitorScreen::Element& label = *screen->element("WIDL");
    label.active = true;
    label.text = "ABCDE";
    const Framebuffer picture = rendered(*screen);
    EXPECT_EQ(row(picture, 101, 94, 21), run(20, bright, 140));
    EXPECT_EQ(row(picture, 102, 94, 21), run(20, bright, shadow));
    EXPECT_EQ(row(picture, 109, 94, 22), [&] {
        Bytes b{140};
        b.insert(b.end(), 20, shadow);
        b.push_back(140);
        return b;
    }());
}

TEST(MonitorDraw, ThePointerDrawsFramesFromOneAtItsOffset) {
    auto screen = openScreen("BARE", {});
    screen->pointer = {150, 100};
    screen->pointerFrame = 0;
    EXPECT_EQ(rendered(*screen).pixels, Bytes(64000, 0));
    screen->pointerFrame = 4;  // past the pointer's four frames
    EXPECT_EQ(rendered(*screen).pixels, Bytes(64000, 0));
    screen->pointerFrame = 2;
    const Framebuffer picture = rendered(*screen);
    EXPECT_EQ(row(picture, 87, 27, 6), (Bytes{0, 102, 102, 102, 102, 0}));
    EXPECT_EQ(row(picture, 90, 28, 4), Bytes(4, 102));
    EXPECT_EQ(pixel(picture, 28, 86), 0);
    EXPECT_EQ(pixel(picture, 28, 91), 0);
}

TEST(MonitorDraw, TheViewportShowsItsCameraInTheScreensGreys) {
    auto screen = openScreen("VIEW", {{"VIEW", {background(140)}}, {"CAMV", {cel0(), at(100, 50, 64, 40, 9)}}});
    MonitorScreen::Element& box = *screen->element("CAMV");
    box.active = true;
    screen->viewport = std::make_pair(std::string("CAMV"), std::string("YARD"));
    // Without a callback or a picture of the camera, the box shows what lies beneath.
    Framebuffer picture = rendered(*screen);
    EXPECT_EQ(pixel(picture, 100, 50), 140);
    EXPECT_FALSE(screen->drawViewport("YARD", box, picture));
    int calls = 0;
    Framebuffer camera;
    camera.palette[3] = camera.palette[4] = camera.palette[5] = 255;  // 1 white, 2 black
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) camera.pixels[static_cast<std::size_t>(y * 320 + x)] = x < 160 ? 1 : 2;
    screen->viewportFrame = [&](const std::string& name) -> std::optional<Framebuffer> {
        ++calls;
        if (name != "YARD") return std::nullopt;
        return camera;
    };
    screen->viewport->second = "ELSEWHERE";
    EXPECT_EQ(pixel(rendered(*screen), 100, 50), 140);
    EXPECT_EQ(calls, 1);

    // The whole picture scaled into the box: the white half maps to the ramp's top, the black to
    // its bottom.
    screen->viewport->second = "YARD";
    picture = rendered(*screen);
    const std::uint8_t white = screen->greyRamp().back(), black = screen->greyRamp().front();
    EXPECT_EQ(white, 159);
    EXPECT_EQ(black, 128);
    EXPECT_EQ(row(picture, 50, 99, 66), [&] {
        Bytes b{140};
        b.insert(b.end(), 32, white);
        b.insert(b.end(), 32, black);
        b.push_back(140);
        return b;
    }());
    EXPECT_EQ(pixel(picture, 163, 89), black);
    EXPECT_EQ(pixel(picture, 163, 90), 140);
    // Only the named element shows the viewport.
    screen->viewport->first = "VIEW";
    EXPECT_EQ(pixel(rendered(*screen), 100, 50), 140);
}

TEST(MonitorDraw, TheUnderlayShowsInGreysWhereTheScreenLeavesRoom) {
    auto screen = openScreen("BARE", {});
    Framebuffer underlay;
    underlay.palette = Bytes(768, 0);
    for (int k = 0; k < 3; ++k) underlay.palette[static_cast<std::size_t>(3 + k)] = 255;
    underlay.palette[6] = 128, underlay.palette[7] = 10, underlay.palette[8] = 10;
    underlay.pixels[0] = 1;
    underlay.pixels[1] = 2;
    const Framebuffer picture = rendered(*screen, &underlay);
    EXPECT_EQ(row(picture, 0, 0, 3), (Bytes{145, 137, 128}));  // white, a dark red, black
    EXPECT_EQ(picture.palette, screen->palette());
}

// The high-resolution render of the screen as it stands, into a fresh frame.
HiResFrame renderedHi(MonitorScreen& screen, int scale, HiResPack& pack, const Framebuffer* underlay = nullptr,
                      const HiResFrame* underlayHi = nullptr) {
    HiResFrame frame(Framebuffer{}, scale);
    frame.pixels.clear();
    screen.render(frame, pack, underlay, underlayHi);
    return frame;
}

TEST(MonitorDraw, WithoutArtTheHighResolutionPictureIsTheEnlargedIndexedOne) {
    Framebuffer underlay;
    for (std::size_t i = 0; i < underlay.palette.size(); ++i) underlay.palette[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t i = 0; i < underlay.pixels.size(); ++i) underlay.pixels[i] = static_cast<std::uint8_t>(i * 13 / 7);
    std::vector<std::unique_ptr<MonitorScreen>> screens;
    screens.push_back(showcase(false));
    screens.push_back(showcase(true));
    // The showcase with a hole in its background: the underlay shows through.
    screens.push_back(openScreen("HOLE", {{"HOLE", {at(40, 30, 200, 120, 140)}}, {"LOGP", {cel0(), at(20, 20, 40, 40, 60)}}}));
    screens.back()->element("LOGP")->active = true;
    screens.back()->element("LOGP")->frame = 1;
    for (auto& screen : screens) {
        screen->translucentKinds.clear();
        const Framebuffer indexed = rendered(*screen, &underlay);
        for (const int s : {2, 4}) {
            HiResPack empty(s);
            const HiResFrame enlarged(indexed, s);
            EXPECT_TRUE(renderedHi(*screen, s, empty, &underlay) == enlarged) << screen->name() << " at " << s;
            const HiResFrame underlayHi(underlay, s);
            EXPECT_TRUE(renderedHi(*screen, s, empty, &underlay, &underlayHi) == enlarged) << screen->name() << " at " << s;
        }
    }
    // The high-resolution underlay counts only at the frame's own scale.
    auto& hole = *screens.back();
    HiResPack empty(2);
    HiResFrame otherUnderlay(Framebuffer{}, 2);
    std::fill(otherUnderlay.pixels.begin(), otherUnderlay.pixels.end(), 1);
    // Entry 1 of the underlay's palette is (21, 28, 35): 6-bit 9, grey 128 + 81 / 32.
    EXPECT_EQ(renderedHi(hole, 2, empty, &underlay, &otherUnderlay).pixels[0], 130);
    const HiResFrame quad(Framebuffer{}, 4);
    EXPECT_EQ(renderedHi(hole, 2, empty, &underlay, &quad).pixels, HiResFrame(rendered(hole, &underlay), 2).pixels);

    HiResFrame odd(Framebuffer{}, 2);
    odd.scale = 3;
    EXPECT_THROW(hole.render(odd, empty, nullptr, nullptr), std::invalid_argument);
}

TEST(MonitorDraw, PackArtCountsOnlyAtExactlyTheFramesScale) {
    auto screen = showcase(false);
    const CAMFrame& bg = *screen->background();
    // The pointer's frame 2 (4 x 4 of 102) at (300, 170) lies at (178, 157) of the indexed picture.
    const auto art = [&](int backgroundWidth, int pointerWidth, int s) {
        std::map<std::string, CAMFrame, std::less<>> frames;
        frames.emplace("monitors/GOLD/GOLD.0", testing::solidFrame(backgroundWidth, bg.height * s, 77));
        frames.emplace("monitors/POINTER/ARROW.2", testing::solidFrame(pointerWidth, 4 * s, 99));
        return std::make_unique<HiResPack>(s, std::move(frames));
    };
    for (const int s : {2, 4}) {
        const auto exact = art(bg.width * s, 4 * s, s);
        HiResFrame hi = renderedHi(*screen, s, *exact);
        const auto at = [&](int x, int y) { return hi.pixels[static_cast<std::size_t>(y * 320 * s + x)]; };
        EXPECT_EQ(at(0, 0), 77) << s;
        EXPECT_EQ(at(320 * s - 1, 200 * s - 1), 77) << s;
        EXPECT_EQ(at(178 * s, 157 * s), 99) << s;
        EXPECT_EQ(at(182 * s - 1, 161 * s - 1), 99) << s;
        EXPECT_EQ(at(182 * s, 157 * s), 77) << s;

        const auto narrower = art(bg.width * s - 1, 4 * s - 1, s);
        hi = renderedHi(*screen, s, *narrower);
        EXPECT_EQ(at(0, 0), 140) << s;
        EXPECT_EQ(at(178 * s, 157 * s), 102) << s;
        EXPECT_EQ(at(182 * s - 1, 161 * s - 1), 102) << s;
    }
}

TEST(MonitorDraw, HighResolutionShadesEveryFrameOfATranslucentKind) {
    auto screen = openScreen("GLAS", {{"GLAS", {background(140)}},
                                      {"GLSB", {cel0(), at(0, 0, 10, 2, 40)}},
                                      {"GLSP", {cel0(), at(0, 10, 10, 2, 40), at(0, 10, 10, 2, 255)}}});
    screen->element("GLSB")->active = true;
    screen->element("GLSP")->active = true;
    screen->element("GLSP")->frame = 1;
    screen->translucentKinds = {'B', 'P'};
    const auto shaded = static_cast<std::uint8_t>(32 + Framebuffer::translucent()[8][12]);
    ASSERT_NE(shaded, 40);
    // The indexed picture shades pictures only; the high-resolution one buttons too.
    const Framebuffer indexed = rendered(*screen);
    EXPECT_EQ(pixel(indexed, 0, 0), 40);
    EXPECT_EQ(pixel(indexed, 0, 10), shaded);
    HiResPack empty(2);
    const HiResFrame hi = renderedHi(*screen, 2, empty);
    EXPECT_EQ(hi.pixels[0], shaded);
    EXPECT_EQ(hi.pixels[20 * 640], shaded);
    // Source 255 is see-through.
    screen->element("GLSP")->frame = 2;
    EXPECT_EQ(pixel(rendered(*screen), 0, 10), 140);
    EXPECT_EQ(renderedHi(*screen, 2, empty).pixels[20 * 640], 140);
}

}  // namespace
}  // namespace quarvane
