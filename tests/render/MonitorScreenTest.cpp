// The monitor screen: loading, elements, languages and texts, polls and the pointer.
#include <gtest/gtest.h>

#include "formats/IntMath.h"
#include "render/MonitorScreen.h"
#include "support/Errors.h"
#include "support/MiniGame.h"
#include "support/MonitorScreenWriter.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::MiniGameFolder;

using Entries = std::vector<MonitorScreen::Entry>;
using Times = std::vector<std::optional<std::int64_t>>;

// Built once on the first call and shared by every test in this file; tests that need a changed
// game build their own MiniGameFolder instead, as the damaged and doubled-record cases do.
const MiniGameFolder& folder() {
    static const MiniGameFolder mini;
    return mini;
}

TEST(MonitorScreen, AScreenListsItsElementsByUpperCaseName) {
    // The screen is opened with a lower-case name, and name() answers it upper-cased.
    MonitorScreen screen("test", folder().game());
    EXPECT_EQ(screen.name(), "TEST");
    // The first image named like the screen is the background; a second one is an element.
    EXPECT_EQ(screen.order(), (std::vector<std::string>{"YESB", "LSTT", "VOLS", "TEST", "CAMV"}));
    // background() is optional, so it is asserted before its width is read.
    ASSERT_TRUE(screen.background().has_value());
    EXPECT_EQ(screen.background()->width, 320);
    EXPECT_EQ(screen.palette().size(), 768u);
    // Look-ups ignore case: "lstt" finds the element stored as LSTT.
    MonitorScreen::Element* list = screen.element("lstt");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, screen.element("LSTT"));  // every look-up answers the same element
    EXPECT_EQ(list->name, "LSTT");
    EXPECT_EQ(list->frames.size(), 2u);
    // A freshly loaded element starts inactive, on frame 0, with row 0 selected.
    EXPECT_FALSE(list->active);
    EXPECT_EQ(list->frame, 0);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(screen.element("TEST")->frames.size(), 1u);
    // An unknown name answers nullptr rather than failing.
    EXPECT_EQ(screen.element("NONE"), nullptr);

    // The pointer starts at (160, 100), the middle of the 320 by 200 range that pointerMove clamps
    // to.
    EXPECT_EQ(screen.pointer, (ScreenPoint{160, 100}));
    EXPECT_EQ(screen.pointerFrame, 1);
    EXPECT_TRUE(screen.inputEnabled);
    EXPECT_EQ(screen.language(), "E");
}

TEST(MonitorScreen, MissingScreensFailWithTheFoldersText) {
    const GameFolder game = folder().game();
    // The common suffix of every missing-screen error, built from the game folder's display path.
    const std::string where = " not found in " + displayPath(game.url());
    // The name is upper-cased and looked up as MONITORS/NOPE.CAM.
    EXPECT_EQ(testing::errorOf([&] { MonitorScreen opened("nope", game); }), "MONITORS/NOPE.CAM" + where);
    // A screen name is one file name of MONITORS: nothing else is reached through it.
    for (const char* name : {"../OPTS", "/OPTS", "C:OPTS", "MONITORS/OPTS", ""}) {
        // Each of these names, the empty one included, must fail as a missing screen with the same
        // suffix rather than open a file somewhere else.
        const std::string error = testing::errorOf([&] { MonitorScreen opened(name, game); });
        EXPECT_TRUE(error.ends_with(where)) << name << ": " << error;
    }
    // A standard game whose TEST screen is three stray bytes; comparing against "(no error)" only
    // checks that opening it fails, not what the message says.
    MiniGame damaged = MiniGame::standard();
    damaged.monitors["TEST"] = Bytes{1, 2, 3};
    const MiniGameFolder spoiled(damaged);
    EXPECT_NE(testing::errorOf([&] { MonitorScreen opened("TEST", spoiled.game()); }), "(no error)");
}

TEST(MonitorScreen, PollReportsTheFirstPendingEvent) {
    MonitorScreen screen("TEST", folder().game());
    // Each poll consumes what it reports, so the helper collects successive answers in order.
    const auto polls = [&](int count) {
        std::vector<ScreenPoll> out;
        for (int i = 0; i < count; ++i) out.push_back(screen.poll());
        return out;
    };
    // With nothing pending, a poll answers no label and 0.
    EXPECT_EQ(polls(1), (std::vector<ScreenPoll>{{std::nullopt, 0}}));

    // A held button: its event, the pause before repeating, then repeats.
    screen.pressed = "YESB";
    // Setting pressed directly is enough: the first poll reports the press with 1, the second
    // answers no label with 10, and each later poll reports a repeat.
    EXPECT_EQ(polls(4), (std::vector<ScreenPoll>{{"YESB_BUTTON", 1}, {std::nullopt, 10}, {"YESB_REPEAT", 1}, {"YESB_REPEAT", 1}}));
    // Its release ends the press.
    screen.released = "YESB";
    // Setting released makes the next poll report the release, which also clears pressed and
    // repeatState.
    EXPECT_EQ(polls(2), (std::vector<ScreenPoll>{{"YESB_RELEASED", 0}, {std::nullopt, 0}}));
    EXPECT_EQ(screen.pressed, "");
    EXPECT_EQ(screen.repeatState, 0);

    // A press and release between two polls: the owed click first, the release next; a highlight
    // comes before both.
    screen.pressed = "YESB";
    screen.released = "YESB";
    // clickPending marks a click owed although pressed and released are both already set, so the
    // poll must report the press before the release.
    screen.clickPending = true;
    screen.highlightPending = "A";
    EXPECT_EQ(polls(3), (std::vector<ScreenPoll>{{"A_HIGHLIGHT", 0}, {"YESB_BUTTON", 1}, {"YESB_RELEASED", 0}}));

    // A right click is reported as a press of ESCAPE.
    screen.rightClick();
    EXPECT_EQ(polls(1), (std::vector<ScreenPoll>{{"ESCAPE_BUTTON", 1}}));
    screen.pressed.clear();
    screen.repeatState = 0;
    // With input disabled the second right click leaves pressed empty.
    screen.inputEnabled = false;
    screen.rightClick();
    EXPECT_EQ(screen.pressed, "");
}

TEST(MonitorScreen, PointerMovesClampedWhileInputIsEnabled) {
    MonitorScreen screen("TEST", folder().game());
    // A default Glide is installed so the next move can show that a pointer move drops it.
    screen.glide = MonitorScreen::Glide{};
    // x is clamped to 0 but y to 14, not 0: the top rows are off-limits.
    screen.pointerMove(-5, 3);
    EXPECT_EQ(screen.pointer, (ScreenPoint{0, 14}));
    EXPECT_FALSE(screen.glide.has_value());
    screen.pointerMove(400, 250);
    EXPECT_EQ(screen.pointer, (ScreenPoint{319, 199}));
    // The extreme 64-bit values clamp to the edges without overflowing.
    screen.pointerMove(kInt64Min, kInt64Max);
    EXPECT_EQ(screen.pointer, (ScreenPoint{0, 199}));
    screen.pointerState = 1;  // a press animation holds the pointer
    screen.pointerMove(50, 50);
    EXPECT_EQ(screen.pointer, (ScreenPoint{0, 199}));
    screen.pointerState = 0;
    // Disabled input holds the pointer just as a press animation does.
    screen.inputEnabled = false;
    screen.pointerMove(50, 50);
    EXPECT_EQ(screen.pointer, (ScreenPoint{0, 199}));
}

TEST(MonitorScreen, ScaleBarsAreClamped) {
    MonitorScreen screen("TEST", folder().game());
    // Each call stores one value under the key given last, clamped into 0 to 100: -3 becomes 0
    // under key 0 and 140 becomes 100 under key 1.
    screen.setScale("vols", -3, 0);
    screen.setScale("VOLS", 140, 1);
    // Even the largest key is stored as given; 40 already lies in range.
    screen.setScale("VOLS", 40, kInt64Max);
    screen.setScale("NONE", 40, 0);  // no such element: nothing
    const MonitorScreen::Element* bar = screen.element("VOLS");
    // Setting a scale also makes the bar active.
    EXPECT_TRUE(bar->active);
    EXPECT_EQ(bar->scale, (std::map<std::int64_t, std::int64_t>{{0, 0}, {1, 100}, {kInt64Max, 40}}));
}

TEST(MonitorDefine, ListsKeepTheirEntriesKeysAndSelection) {
    // Text before the first bracket is dropped, CRLF ends each entry, later brackets stay part of
    // the text, and an empty key is kept.
    EXPECT_EQ(MonitorScreen::entries("skipped [A] one\r\n[B] two [x]\r\n[] always\r\n"),
              (Entries{{"A", "one"}, {"B", "two [x]"}, {"", "always"}}));
    // A bare newline also ends an entry; the key is trimmed and upper-cased, and an unclosed
    // bracket yields no entry.
    EXPECT_EQ(MonitorScreen::entries("[ a ]x\n[unclosed"), (Entries{{"A", "x"}}));

    MonitorScreen screen("TEST", folder().game());
    MonitorScreen::Element& list = *screen.element("LSTT");
    // The record name is matched case-insensitively; the head entry with the empty key comes with
    // the requested A entry.
    screen.defineList("LSTT", "items", {"A"});
    EXPECT_TRUE(list.active);
    EXPECT_EQ(list.entries, (Entries{{"", "head"}, {"A", "first"}}));
    // Redefining replaces the entries: "*a" brings every A entry, NONE matches nothing, and the
    // single time 5 goes to both entries of the first key while B and the head get none.
    screen.defineList("LSTT", "ITEMS", {"*a", "B", "NONE"}, {5});
    EXPECT_EQ(list.entries, (Entries{{"", "head"}, {"A", "first"}, {"A", "third"}, {"B", "second"}}));
    EXPECT_EQ(list.entryTimes, (Times{std::nullopt, 5, 5, std::nullopt}));

    // Code 43 moves the selection down a row and posts the new row's highlight.
    screen.scrollList("LSTT", 43);
    EXPECT_EQ(list.selected, 1);
    EXPECT_EQ(screen.poll(), (ScreenPoll{"A_HIGHLIGHT", 0}));
    screen.scrollList("LSTT", 45);
    screen.scrollList("LSTT", 45);  // at the top: nothing more
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(screen.poll(), (ScreenPoll{std::nullopt, 0}));  // the head's empty key reports nothing
    // On the last row, code 43 changes nothing.
    list.selected = 3;
    screen.scrollList("LSTT", 43);  // at the end: nothing
    screen.scrollList("LSTT", 208);  // row scrolling needs a style, which LSTT lacks
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(list.top, 0);

    // Both A entries go with their times, and the selection follows B from row 3 to row 1.
    screen.removeEntry("LSTT", "a");
    EXPECT_EQ(list.entries, (Entries{{"", "head"}, {"B", "second"}}));
    EXPECT_EQ(list.entryTimes, (Times{std::nullopt, std::nullopt}));
    EXPECT_EQ(list.selected, 1);
    // "key" appends the KEY record's entry; NONE has no record and adds nothing.
    screen.addEntry("LSTT", "key");
    screen.addEntry("LSTT", "NONE");
    EXPECT_EQ(list.entries.back(), (MonitorScreen::Entry{"KEY", "a key"}));
    // "*+b" leaves only the B entry, which becomes row 0.
    screen.removeEntry("LSTT", "*+b");
    EXPECT_EQ(list.entries, (Entries{{"B", "second"}}));
    EXPECT_EQ(list.selected, 0);
    // A lone "*" removes every entry.
    screen.removeEntry("LSTT", "*");
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(screen.selectedItem("LSTT"), std::nullopt);  // no item keys

    // ROCK's entry comes from B, named in its second field; SPOON finds no record and is left out
    // together with its item key.
    screen.makeInventory("LSTT", {{"KEY", "THING", "KEY#1"}, {"ROCK", "b", "ROCK#2"}, {"SPOON", "SPOON", "SPOON#3"}});
    EXPECT_EQ(list.entries, (Entries{{"KEY", "a key"}, {"B", "second"}}));
    EXPECT_EQ(list.items, (std::vector<std::string>{"KEY#1", "ROCK#2"}));
    EXPECT_TRUE(list.selectable);
    // Making an inventory posts the highlight of the selected first entry, KEY.
    EXPECT_EQ(screen.poll(), (ScreenPoll{"KEY_HIGHLIGHT", 0}));
    EXPECT_EQ(screen.selectedItem("lstt"), "KEY#1");
    // Renaming rewrites the stored item key, so the selection answers the new one.
    screen.renameItemKey("KEY#1", "KEY#9");
    EXPECT_EQ(screen.selectedItem("LSTT"), "KEY#9");

    // A viewport is set only so that hideAll can be seen clearing it.
    screen.viewport = std::make_pair(std::string("LSTT"), std::string("HALL"));
    screen.hideAll();
    // hideAll deactivates the list and empties its entries, items and selectability.
    EXPECT_FALSE(list.active);
    EXPECT_TRUE(list.entries.empty() && list.items.empty() && !list.selectable);
    EXPECT_EQ(list.source.size(), 5u);  // the source stays
    EXPECT_FALSE(screen.viewport.has_value());
}

using State = MonitorScreen::State;

TEST(MonitorScreen, ElementsTakeKindBoxAndStyleFromTheirFrames) {
    MonitorScreen screen("desk", folder().game());
    EXPECT_EQ(screen.name(), "DESK");
    struct Case {
        const char* name;
        char kind;
        std::int64_t x, y, width, height;
        std::optional<MonitorScreen::Style> style;
    };
    const std::vector<Case> cases{
        {"OKAB", 'B', 20, 30, 40, 12, std::nullopt},
        {"OKAL", 'L', 20, 50, 40, 10, MonitorScreen::Style{{10, 11, 12, 13, 14}, 0}},
        {"INVT", 'T', 100, 40, 100, 40, MonitorScreen::Style{{20, 21, 22, 23, 24}, 128}},
        {"VOLS", 'S', 10, 180, 50, 8, std::nullopt},
        {"CAMV", 'V', 200, 120, 64, 40, std::nullopt},
        {"LOGO", 'O', 0, 14, 30, 20, std::nullopt},
        {"SMLL", 'L', 5, 5, 3, 2, std::nullopt},  // 6 pixels hold no style
        {"SLIM", 'M', 0, 0, 0, 0, std::nullopt},  // 1-pixel frames are not usable
        {"ABC", '?', 60, 60, 10, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        const MonitorScreen::Element* e = screen.element(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        // The kind is the name's fourth letter, so a three-letter name such as ABC gets '?'.
        EXPECT_EQ(e->kind, c.kind) << c.name;
        EXPECT_EQ((std::vector<std::int64_t>{e->x, e->y, e->width, e->height}),
                  (std::vector<std::int64_t>{c.x, c.y, c.width, c.height}))
            << c.name;
        EXPECT_EQ(e->style, c.style) << c.name;
        // Every element starts in the normal state.
        EXPECT_EQ(e->state, State::normal);
    }
    const MonitorScreen::Element& button = *screen.element("OKAB");
    // The box is half-open: x runs over 20 to 59 and y over 30 to 41.
    EXPECT_TRUE(button.hit(20, 30));
    EXPECT_TRUE(button.hit(59, 41));
    EXPECT_FALSE(button.hit(60, 30));  // right and bottom edges are outside
    EXPECT_FALSE(button.hit(20, 42));
    EXPECT_FALSE(button.hit(19, 30));
    // The button's label is the element OKAL; INVT has none.
    EXPECT_EQ(screen.label(button), screen.element("OKAL"));
    EXPECT_EQ(screen.label(*screen.element("INVT")), nullptr);
    // A zero-size box hits nowhere, not even at its own origin.
    EXPECT_FALSE(screen.element("SLIM")->hit(5, 5));
    EXPECT_FALSE(screen.element("SLIM")->hit(0, 0));
    // The single-frame TEST element of the TEST screen has no box and never hits.
    MonitorScreen test("TEST", folder().game());
    const MonitorScreen::Element& single = *test.element("TEST");
    EXPECT_EQ((std::vector<std::int64_t>{single.x, single.y, single.width, single.height}),
              (std::vector<std::int64_t>{0, 0, 0, 0}));
    EXPECT_FALSE(single.hit(0, 0));

    // stateFrom accepts values up to 5 and answers nullopt outside that range.
    EXPECT_EQ(MonitorScreen::stateFrom(5), State::disabled);
    EXPECT_EQ(MonitorScreen::stateFrom(6), std::nullopt);
    EXPECT_EQ(MonitorScreen::stateFrom(-1), std::nullopt);

    // The pointer shape POINTER opens with the screen; the grey ramp comes from the palette.
    EXPECT_EQ(screen.pointerCAM(), "POINTER");
    EXPECT_EQ(screen.pointerEntry(), "ARROW");
    // The four frames make the press animation seen in the pointer tests possible.
    EXPECT_EQ(screen.pointerFrames().size(), 4u);
    EXPECT_EQ(screen.greyRamp().size(), 32u);
    EXPECT_EQ(screen.greyRamp().back(), 129);  // entries 128 and 129 are black, a grey too
    EXPECT_EQ(screen.pointerPressTime, (MonitorScreen::PressTime{14, 5, 14}));
    EXPECT_EQ(screen.pointerMovement, (MonitorScreen::PointerMovement{320, 2}));
}

TEST(MonitorScreen, MissingScreenNamesTheFolderWithBackslashes) {
    const GameFolder game = folder().game();
    const std::string error = testing::errorOf([&] { MonitorScreen opened("nope", game); });
    EXPECT_TRUE(error.starts_with("MONITORS/NOPE.CAM not found in ")) << error;
    // The folder part of the message follows the fixed prefix, whose own path keeps a forward
    // slash.
    const std::string where = error.substr(std::string("MONITORS/NOPE.CAM not found in ").size());
    // Within the folder part only backslashes separate names.
    EXPECT_EQ(where.find('/'), std::string::npos) << where;
    EXPECT_NE(where.find('\\'), std::string::npos) << where;
}

// The same inputs go through the monitor rule here; captions and the menu strings choose their
// parts by their own rules ("/E/GJa" gives "GJa" here and nothing as a caption).
TEST(MonitorScreen, LanguageSelectionTakesTheRunAfterTheMarker) {
    struct Case {
        const char* text;
        const char* english;
        const char* german;
    };
    for (const Case& c : std::vector<Case>{
             {"/EYes/GJa", "Yes", "Ja"},
             {"/GJa", "Ja", "Ja"},
             {"Hello/x", "Hello", "Hello"},
             {"/E/GJa", "GJa", "Ja"},
             {"", "", ""},
             {"/X", "", ""},
             {"/E", "", ""},
         }) {
        // "/GJa" still answers "Ja" for E, "Hello/x" answers "Hello" in both languages, and empty
        // or marker-only texts answer empty.
        EXPECT_EQ(MonitorScreen::languageText(c.text, "E"), c.english) << c.text;
        EXPECT_EQ(MonitorScreen::languageText(c.text, "G"), c.german) << c.text;
    }
}

TEST(MonitorScreen, SwitchingLanguageReloadsTextsAndRelocalizes) {
    MonitorScreen screen("DESK", folder().game());
    // The button text carries both languages, so a language switch can re-pick it.
    screen.defineButton("OKAB", "/EYes/GJa", 0, 0);
    screen.defineList("INVT", "ITEMS", {"*A", "KEY"});
    MonitorScreen::Element& list = *screen.element("INVT");
    list.selected = 2;
    EXPECT_EQ(list.entries, (Entries{{"", "head"}, {"A", "first"}, {"A", "third"}, {"KEY", "a key"}}));

    screen.element("OKAB")->text = "kept";
    screen.setLanguage("E");  // the same language: nothing happens
    EXPECT_EQ(screen.element("OKAB")->text, "kept");

    // The switch re-picks the button text and copies it to the button's label OKAL.
    screen.setLanguage("G");
    EXPECT_EQ(screen.element("OKAB")->text, "Ja");
    EXPECT_EQ(screen.element("OKAL")->text, "Ja");
    // One German entry of key A stands for both English ones.
    EXPECT_EQ(list.entries, (Entries{{"", "Kopf"}, {"A", "erste"}, {"A", "erste"}, {"KEY", "ein Schlüssel"}}));
    // The source now holds the four German records, so one record of key A serves both A entries.
    EXPECT_EQ(list.source.size(), 4u);
    // The selection index survives the reload.
    EXPECT_EQ(list.selected, 2);
    // Records are looked up case-insensitively and returned raw, CRLF line ends included.
    EXPECT_EQ(screen.textRecords("items"), "[] Kopf\r\n[A] erste\r\n[B] zweite\r\n[KEY] ein Schlüssel\r\n");

    // French lacks KEY: that entry stays as it was.
    screen.setLanguage("F");
    EXPECT_EQ(list.entries, (Entries{{"", "tête"}, {"A", "premier"}, {"A", "premier"}, {"KEY", "ein Schlüssel"}}));
    // The button text has no F run and falls back to the English text.
    EXPECT_EQ(screen.element("OKAB")->text, "Yes");

    // A language without an archive has no records.
    screen.setLanguage("X");
    // Language X finds no records, and the list keeps its four entries unchanged.
    EXPECT_EQ(screen.textRecords("ITEMS"), std::nullopt);
    EXPECT_EQ(list.entries.size(), 4u);
}

TEST(MonitorScreen, TheLaterOfTwoRecordsOfOneNameCounts) {
    MiniGame game = MiniGame::standard();
    // Two records whose names differ only in case; the later one replaces the earlier.
    game.monitorTexts = testing::monitorTextFile({{"ITEMS", "[X] one"}, {"items", "[X] two"}, {"OTHER", ""}});
    const MiniGameFolder twice(game);
    MonitorScreen screen("DESK", twice.game());
    EXPECT_EQ(screen.textRecords("Items"), "[X] two");
    // An empty record answers an empty string, unlike a missing name, which answers nullopt.
    EXPECT_EQ(screen.textRecords("OTHER"), "");
    EXPECT_EQ(screen.textRecords("NONE"), std::nullopt);
}

}  // namespace
}  // namespace quarvane
