// Pad buttons, the pad bindings and their stored form, the stick direction and the pad tracker.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/PadBindings.h"

namespace quarvane {
namespace {

using Event = PadTracker::Event;

TEST(PadBindings, ButtonNames) {
    // Every button's raw name parses back to that button. Parsing is case-sensitive, so
    // 'LeftShoulder' and 'A' give nothing.
    for (const PadButton button : allPadButtons) EXPECT_EQ(padButton(rawValue(button)), button);
    EXPECT_EQ(rawValue(PadButton::leftShoulder), "leftShoulder");
    EXPECT_EQ(title(PadButton::leftStick), "Left Stick Press");
    EXPECT_EQ(title(PadButton::options), "Options");
    EXPECT_EQ(padButton("A"), std::nullopt);
    EXPECT_EQ(padButton("LeftShoulder"), std::nullopt);
}

TEST(PadBindings, StickDirection) {
    struct Case {
        double x, y;
        std::optional<std::string_view> direction;
    };
    // Small pushes have no direction: (0.3, 0.1) lies about 0.32 from the centre and gets none,
    // while (0.36, 0) gets turnRight. Up is forward, right is turnRight, the two lower diagonals
    // sidestep, and NaN gives none.
    for (const Case c : {Case{0.3, 0.1, {}}, Case{0, 0, {}}, Case{0, 1, "forward"}, Case{1, 0, "turnRight"},
                         Case{0, -1, "back"}, Case{-1, 0, "turnLeft"}, Case{0.5, 0.5, "forwardRight"},
                         Case{-0.5, -0.5, "sidestepLeft"}, Case{0.5, -0.5, "sidestepRight"}, Case{-0.5, 0.5, "forwardLeft"},
                         Case{0.36, 0, "turnRight"}, Case{NAN, 1, {}}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(PadBindings::direction(c.x, c.y), c.direction);
    }
    // Exactly 22.5 degrees clockwise from up: y = 1 and x = tan(pi / 8), the double nearest
    // sqrt(2) - 1. atan2 of it lands within a rounding error of 22.5 degrees, on either side
    // depending on the library; the half must round away from zero all the same, to
    // forwardRight, and its mirror image to forwardLeft.
    const double x = std::tan(std::numbers::pi / 8);
    EXPECT_EQ(PadBindings::direction(x, 1), "forwardRight");
    EXPECT_EQ(PadBindings::direction(-x, 1), "forwardLeft");
    EXPECT_EQ(PadBindings::direction(0.4, 1), "forward");  // 21.8 degrees
    EXPECT_EQ(PadBindings::direction(-1e-9, -1), "back");  // -180 degrees is -4, whose low bits are 4
}

TEST(PadBindings, Tracker) {
    PadTracker tracker;
    // update gets the held buttons and the stick position and returns only what changed since the
    // previous call. Presses and releases come first, a before x whatever order they are passed
    // in, then one direction event holding the old and new directions.
    EXPECT_EQ(tracker.update({PadButton::x, PadButton::a}, 0, 1),
              (std::vector<Event>{Event::buttonEvent(PadButton::a, true), Event::buttonEvent(PadButton::x, true),
                                  Event::directionEvent(std::nullopt, "forward")}));
    // A stick move within the same sector, with the same buttons held, gives no events.
    EXPECT_TRUE(tracker.update({PadButton::x, PadButton::a}, 0.1, 0.9).empty());
    EXPECT_EQ(tracker.update({PadButton::a}, 1, 0),
              (std::vector<Event>{Event::buttonEvent(PadButton::x, false), Event::directionEvent("forward", "turnRight")}));
    // (0.1, 0) falls inside the dead zone, so the direction goes back to none.
    EXPECT_EQ(tracker.update({}, 0.1, 0),
              (std::vector<Event>{Event::buttonEvent(PadButton::a, false), Event::directionEvent("turnRight", std::nullopt)}));
    EXPECT_TRUE(tracker.update({}, 0, 0).empty());
}

TEST(PadBindings, Bind) {
    const PadBindings defaults;
    EXPECT_EQ(defaults.buttons.size(), 11u);
    EXPECT_EQ(defaults.control(PadButton::menu), "options");
    EXPECT_EQ(defaults.control(PadButton::leftTrigger), std::nullopt);
    EXPECT_EQ(defaults.button("diagnostics"), PadButton::rightStick);

    PadBindings bindings;
    // A button belongs to one control: x leaves shoot for use, and a, use's previous button, is
    // dropped, so 10 buttons remain.
    bindings.bind(PadButton::x, "use");
    EXPECT_EQ(bindings.button("shoot"), std::nullopt);
    EXPECT_EQ(bindings.button("use"), PadButton::x);
    EXPECT_EQ(bindings.control(PadButton::a), std::nullopt);
    EXPECT_EQ(bindings.buttons.size(), 10u);

    PadBindings unchanged;
    // Stick direction controls and unknown ids can neither take a button nor give one up, so these
    // three calls change nothing.
    unchanged.bind(PadButton::a, "forward");
    unchanged.bind(PadButton::a, "jump");
    unchanged.bind(std::nullopt, "sidestepLeft");
    EXPECT_EQ(unchanged, defaults);

    // Binding nothing to pimm takes options away from it.
    unchanged.bind(std::nullopt, "pimm");
    EXPECT_EQ(unchanged.control(PadButton::options), std::nullopt);
    unchanged.bind(PadButton::leftTrigger, "journal");
    EXPECT_EQ(unchanged.propertyList().at("journal"), "leftTrigger");
}

TEST(PadBindings, FromPropertyList) {
    // Unlike key bindings, the list replaces the defaults, so controls absent from it have no
    // button. When two ids name one button, only use keeps it. Entries with a wrong-case name, a
    // stick direction or an unknown id are skipped.
    const PadBindings both({{"use", "b"}, {"pickup", "b"}});
    EXPECT_EQ(both.buttons, (std::map<std::string, PadButton, std::less<>>{{"use", PadButton::b}}));

    const PadBindings skipped({{"use", "A"}, {"forward", "a"}, {"jump", "x"}, {"shoot", "rightStick"}});
    EXPECT_EQ(skipped.buttons, (std::map<std::string, PadButton, std::less<>>{{"shoot", PadButton::rightStick}}));

    const PadBindings defaults;
    EXPECT_EQ(PadBindings(defaults.propertyList()), defaults);
    EXPECT_EQ(defaults.propertyList().at("use"), "a");
}

}  // namespace
}  // namespace quarvane
