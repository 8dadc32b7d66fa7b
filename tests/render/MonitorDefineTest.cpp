// What scripts define on a monitor screen: texts, buttons, states, lists, scrolling and the pointer.
#include <gtest/gtest.h>

#include "render/MonitorScreen.h"
#include "support/MiniGame.h"

namespace quarvane {
namespace {

using testing::MiniGameFolder;
using Entries = std::vector<MonitorScreen::Entry>;
using State = MonitorScreen::State;

// Function-local static, so the mini game folder is built once, on the first call, and then shared
// by every test in this file.
const MiniGameFolder& folder() {
    static const MiniGameFolder mini;
    return mini;
}

TEST(MonitorDefine, TextsTakeScriptStateNumbers) {
    MonitorScreen screen("DESK", folder().game());
    MonitorScreen::Element& label = *screen.element("OKAL");
    // The pairs fix how script numbers map to states: 1 and the negative -3 both give invisible, 9
    // gives disabled, and every number leaves the label active.
    for (const auto& [number, state] : std::vector<std::pair<std::int64_t, State>>{
             {0, State::normal}, {1, State::invisible}, {2, State::normal}, {3, State::highlight},
             {9, State::disabled}, {-3, State::invisible}}) {
        // A lower-case element name still reaches OKAL.
        screen.defineText("okal", "/EYes/GJa", number);
        EXPECT_EQ(label.state, state) << number;
        EXPECT_TRUE(label.active) << number;
    }
    // The text field holds what is shown, while raw keeps the string exactly as it was passed.
    EXPECT_EQ(label.text, "Yes");
    EXPECT_EQ(label.raw, "/EYes/GJa");
    screen.defineText("NONE", "x", 0);  // no such element: nothing

    screen.setFrame("LOGO", 1);
    screen.setGauge("VOLS", 40);
    screen.defineViewport("camv", "hall");
    // Both names are stored upper-cased.
    EXPECT_EQ(screen.viewport, std::make_pair(std::string("CAMV"), std::string("HALL")));
    // setFrame only activates the element, while setGauge also sets the gauge flag and stores its
    // value in frame.
    EXPECT_TRUE(screen.element("LOGO")->active && !screen.element("LOGO")->gauge);
    EXPECT_TRUE(screen.element("VOLS")->gauge);
    EXPECT_EQ(screen.element("VOLS")->frame, 40);

    // The hover is set here only so that its clearing by hideAll can be checked.
    screen.hovered = "OKAB";
    screen.hideAll();
    EXPECT_FALSE(label.active);
    EXPECT_EQ(label.text, "");
    EXPECT_EQ(label.raw, std::nullopt);
    EXPECT_EQ(label.state, State::normal);
    EXPECT_TRUE(screen.element("VOLS")->gauge);  // the gauge flag stays
    EXPECT_EQ(screen.hovered, std::nullopt);
    EXPECT_EQ(screen.viewport, std::nullopt);
}

TEST(MonitorDefine, ButtonsCarryTheirLabels) {
    MonitorScreen screen("DESK", folder().game());
    MonitorScreen::Element& button = *screen.element("OKAB");
    MonitorScreen::Element& label = *screen.element("OKAL");
    // The state number 4 gives selected, and the label OKAL follows its button OKAB in activity,
    // state and text.
    screen.defineButton("OKAB", "/EOK/GJa", 4, 1);
    EXPECT_EQ(button.text, "OK");
    EXPECT_EQ(button.mode, 1);
    EXPECT_EQ(button.state, State::selected);
    EXPECT_TRUE(label.active);
    EXPECT_EQ(label.state, State::selected);
    EXPECT_EQ(label.text, "OK");

    // An empty text keeps the button's text and still copies it to the label.
    label.text = "stale";
    screen.defineButton("OKAB", "", 0, 0);
    EXPECT_EQ(button.text, "OK");
    EXPECT_EQ(button.raw, "/EOK/GJa");
    EXPECT_EQ(label.text, "OK");
    // An invisible button deactivates its label.
    screen.defineButton("OKAB", "", 1, 0);
    EXPECT_FALSE(label.active);
    EXPECT_EQ(label.state, State::invisible);

    // Control states: the raw value itself, normal outside 0...5; an active label follows.
    screen.defineButton("OKAB", "", 0, 0);
    // The raw number is stored in frame even when it maps to no state.
    screen.setControlState("OKAB", 7);
    EXPECT_EQ(button.frame, 7);
    EXPECT_EQ(button.state, State::normal);
    screen.setControlState("OKAB", 3);
    EXPECT_EQ(button.state, State::selected);
    EXPECT_EQ(label.state, State::selected);
    // An inactive label stops following, so it keeps its earlier selected state.
    label.active = false;
    screen.setControlState("OKAB", 5);
    EXPECT_EQ(label.state, State::selected);
    EXPECT_EQ(button.state, State::disabled);
}

TEST(MonitorDefine, RemovingFromAnInventoryKeepsItemKeysInStep) {
    MonitorScreen screen("DESK", folder().game());
    MonitorScreen::Element& list = *screen.element("INVT");
    screen.defineList("INVT", "ITEMS");
    EXPECT_EQ(screen.selectedItem("INVT"), std::nullopt);  // no item keys
    // Each triple's third field becomes the item key in items, kept at the same index as its
    // entry.
    screen.makeInventory("INVT", {{"KEY", "THING", "KEY#1"}, {"ROCK", "a", "ROCK#2"}, {"KEY", "", "KEY#3"}});
    EXPECT_EQ(list.items, (std::vector<std::string>{"KEY#1", "ROCK#2", "KEY#3"}));
    list.selected = 2;
    // Both KEY entries go, whatever their case, and their keys go with them; the selection of 2
    // falls back to 0 because only one entry is left.
    screen.removeEntry("INVT", "key");
    EXPECT_EQ(list.entries, (Entries{{"A", "first"}}));
    EXPECT_EQ(list.items, (std::vector<std::string>{"ROCK#2"}));
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(screen.selectedItem("INVT"), "ROCK#2");
    EXPECT_EQ(screen.selectedIndex("INVT"), 0);
    // An unknown element reports index 0.
    EXPECT_EQ(screen.selectedIndex("NONE"), 0);
    // The name "*" empties entries and items together.
    screen.removeEntry("INVT", "*");
    EXPECT_TRUE(list.items.empty() && list.entries.empty());
}

TEST(MonitorDefine, RowScrollingGoesByTheListsFont) {
    MonitorScreen screen("DESK", folder().game());
    MonitorScreen::Element& list = *screen.element("INVT");  // 40 pixels high, font 128: DATA/0.FNT, 8 high
    screen.scrollList("INVT", 209);  // an empty list: nothing
    EXPECT_EQ(list.top, 0);
    screen.defineList("INVT", "ITEMS", {"A", "B"});
    screen.scrollList("INVT", 200);
    EXPECT_EQ(list.top, 0);
    // Each code acts on the top left by the code before it, so the order of the pairs matters: 201
    // takes 5 to 1 but leaves 0 at 0, and 7 changes nothing.
    for (const auto& [code, top] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {209, 4}, {208, 5}, {201, 1}, {200, 0}, {201, 0}, {7, 0}}) {
        screen.scrollList("INVT", code);
        EXPECT_EQ(list.top, top) << code;
    }
    list.selected = 2;
    screen.scrollList("INVT", 43);  // on the last entry: nothing, and nothing reported
    EXPECT_EQ(list.selected, 2);
    // The poll reports no label and a wait of 0.
    EXPECT_EQ(screen.poll(), (ScreenPoll{std::nullopt, 0}));
    // The values are clamped per index: 150 is stored as 100 and -5 as 0.
    screen.setScale("VOLS", 150, 0);
    screen.setScale("VOLS", -5, 1);
    EXPECT_EQ(screen.element("VOLS")->scale, (std::map<std::int64_t, std::int64_t>{{0, 100}, {1, 0}}));
}

TEST(MonitorDefine, PointerShapesComeFromMonitorsFiles) {
    MonitorScreen screen("DESK", folder().game());
    // An unknown name is still upper-cased and kept, but it yields no frames and an empty entry.
    screen.setPointer("nope");
    EXPECT_EQ(screen.pointerCAM(), "NOPE");
    EXPECT_TRUE(screen.pointerFrames().empty());
    EXPECT_EQ(screen.pointerEntry(), "");
    // The ".cam" ending is dropped from the CAM name.
    screen.setPointer("pointer.cam");
    EXPECT_EQ(screen.pointerCAM(), "POINTER");
    EXPECT_EQ(screen.pointerEntry(), "ARROW");
    ASSERT_EQ(screen.pointerFrames().size(), 4u);
    EXPECT_EQ(screen.pointerFrames()[3].pixels.front(), 103);
    screen.setPointer("../DESK");  // one file name of MONITORS only
    EXPECT_TRUE(screen.pointerFrames().empty());
    screen.setPointer("desk");  // a screen file: its first image is the pointer
    EXPECT_EQ(screen.pointerEntry(), "DESK");
}

}  // namespace
}  // namespace quarvane
