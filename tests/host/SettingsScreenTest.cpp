/*
 * Drives the settings overlay through its action handler over a fake host, which records each
 * setting the overlay changes as a string in `assignments`, and checks cursor movement, paging,
 * value cycling and key and button capture. The main page has rows that open a keyboard page and a
 * controller page, and back returns to the row that opened the page. Back on the main page closes
 * the overlay. On the other pages, activate starts a capture that waits for one key or button. A
 * refused key keeps the capture waiting, while escape, back or close end it.
 */
#include <gtest/gtest.h>

#include "host/SettingsScreen.h"
#include "support/FakeSettingsHost.h"

namespace quarvane {
namespace {

using testing::FakeSettingsHost;
using Action = SettingsScreen::Action;
using Page = SettingsScreen::Page;
using Row = SettingsScreen::MainRow;
using Capture = SettingsScreen::Capture;

// f1 and f11 are the keys every Overlay hands the screen. Key capture refuses f1, along with usage
// 0 and caps lock.
constexpr std::uint16_t f1 = 58, f11 = 68, capsLock = 57, escape = 41, keyP = 19;

// An open overlay over a fake host (kept reachable as `host`), with the SDL shell's keys.
struct Overlay {
    // The screen takes ownership of the fake host. `host` stays a raw pointer to it, valid only
    // while `screen` lives.
    explicit Overlay(bool hasArt = false) {
        auto owned = std::make_unique<FakeSettingsHost>();
        owned->hasArt = hasArt;
        host = owned.get();
        screen = std::make_unique<SettingsScreen>(std::move(owned), std::set<std::uint16_t>{f1, f11});
        screen->open();
    }
    // Moves the cursor to a main row by `down` presses.
    void select(Row row) {
        const auto rows = screen->mainRows();
        // A row's index is its position in mainRows. With art, an art row comes ahead of the
        // keyboard row and shifts it down by one.
        const auto at = static_cast<int>(std::find(rows.begin(), rows.end(), row) - rows.begin());
        while (screen->cursor != at) screen->handle(Action::down);
    }
    // Opens a page from the main page, the cursor moved to row `at` or to the control `id`.
    void openPage(Row row, int at = 0) {
        select(row);
        screen->handle(Action::activate);
        for (int i = 0; i < at; ++i) screen->handle(Action::down);
    }
    void openPage(Row row, std::string_view id) {
        openPage(row);
        // rowOf gives -1 for an id that is not on the page, and then the cursor stays on row 0.
        for (int i = rowOf(id); i > 0; --i) screen->handle(Action::down);
    }
    int rowOf(std::string_view id) const {
        // control is null for rows that are not controls, such as Reset to Defaults and Back.
        for (int i = 0; i < screen->rowCount(); ++i)
            if (const auto* c = screen->control(i); c && c->id == id) return i;
        return -1;
    }

    FakeSettingsHost* host = nullptr;
    std::unique_ptr<SettingsScreen> screen;
};

TEST(SettingsScreen, InitialStateAndOpenClose) {
    // Before any render, capacity is 12 visible rows. handle does nothing while the overlay is
    // closed, and open resets the cursor to 0 and the page to main.
    SettingsScreen screen(std::make_unique<FakeSettingsHost>(), {});
    EXPECT_FALSE(screen.isOpen);
    EXPECT_EQ(screen.capacity, 12);
    screen.handle(Action::down);  // closed: nothing happens
    EXPECT_EQ(screen.cursor, 0);

    screen.open();
    EXPECT_TRUE(screen.isOpen);
    EXPECT_EQ(screen.page, Page::main);
    screen.handle(Action::down);
    screen.close();
    EXPECT_FALSE(screen.isOpen);
    EXPECT_EQ(screen.cursor, 1) << "closing keeps the cursor until the next open";
    screen.open();
    EXPECT_EQ(screen.cursor, 0);
}

TEST(SettingsScreen, RowsOfThePages) {
    Overlay plain;
    const auto rows = plain.screen->mainRows();
    // Without art the main page has 9 rows, and with art it has 10. The keyboard page has the 27
    // controls, then Reset to Defaults at 27 and Back at 28.
    ASSERT_EQ(rows.size(), 9U);
    EXPECT_EQ(rows[6], Row::keyboard);
    EXPECT_EQ(SettingsScreen::rawValue(rows[6]), "Keyboard Controls\u2026");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), Row::art), 0);
    EXPECT_EQ(Overlay(true).screen->mainRows().size(), 10U);

    // Every control but the eight stick directions on the controller page, in table order.
    const auto& pad = SettingsScreen::padControls();
    ASSERT_EQ(pad.size(), KeyBindings::controls().size() - 8);
    EXPECT_EQ(pad.front()->id, "run");
    EXPECT_EQ(pad.back()->id, "gammaUp");

    plain.openPage(Row::keyboard);
    EXPECT_EQ(plain.screen->rowCount(), 29);
    EXPECT_EQ(plain.screen->control(0)->id, "forward");
    EXPECT_EQ(plain.screen->control(27), nullptr);
    EXPECT_EQ(plain.screen->control(-1), nullptr);
}

TEST(SettingsScreen, UpWrapsToTheLastRowAndScrolls) {
    Overlay o;
    // Up from row 0 wraps to Done. On the 29-row keys page, up scrolls so the cursor is the bottom
    // visible row, giving top = 28 - 12 + 1 = 17. Down from there wraps to row 0, and top returns
    // to 0.
    o.screen->handle(Action::up);
    EXPECT_EQ(o.screen->mainRows()[static_cast<std::size_t>(o.screen->cursor)], Row::done);
    o.screen->handle(Action::down);
    EXPECT_EQ(o.screen->cursor, 0);

    // Back on the main page closes the overlay, and open starts it again on the main page.
    o.screen->handle(Action::back);
    o.screen->open();
    o.openPage(Row::keyboard);
    EXPECT_EQ(o.screen->page, Page::keys);
    o.screen->handle(Action::up);
    EXPECT_EQ(o.screen->cursor, 28) << "Back";
    EXPECT_EQ(o.screen->top, 28 - 12 + 1);
    o.screen->handle(Action::down);
    EXPECT_EQ(o.screen->cursor, 0);
    EXPECT_EQ(o.screen->top, 0);
}

TEST(SettingsScreen, BackReturnsToTheRowThatLedThere) {
    for (bool hasArt : {false, true}) {
        Overlay o(hasArt);
        o.openPage(Row::keyboard, 3);
        // Right sets the slot to 1. Back then returns to the keyboard row, 7 with art and 6
        // without, and resets the slot to 0.
        o.screen->handle(Action::right);
        o.screen->handle(Action::back);
        EXPECT_EQ(o.screen->page, Page::main);
        EXPECT_EQ(o.screen->cursor, hasArt ? 7 : 6);
        EXPECT_EQ(o.screen->slot, 0);

        o.openPage(Row::controller);
        o.screen->handle(Action::up);  // the row "Back"
        o.screen->handle(Action::activate);
        EXPECT_EQ(o.screen->page, Page::main);
        EXPECT_EQ(o.screen->cursor, hasArt ? 8 : 7);
        EXPECT_TRUE(o.screen->isOpen);

        o.screen->handle(Action::back);
        EXPECT_FALSE(o.screen->isOpen);
    }
    Overlay o;
    o.select(Row::done);
    // On Done, right does nothing; only activate, or back as above, closes the overlay.
    o.screen->handle(Action::right);
    EXPECT_TRUE(o.screen->isOpen);
    o.screen->handle(Action::activate);
    EXPECT_FALSE(o.screen->isOpen);
}

TEST(SettingsScreen, TogglesAndCycles) {
    Overlay o;
    o.select(Row::fullScreen);
    // Left, right and activate each flip a toggle row, while clear leaves it alone, so fullScreen
    // is assigned three times.
    for (Action a : {Action::left, Action::right, Action::activate, Action::clear}) o.screen->handle(a);
    o.select(Row::aspect);
    o.screen->handle(Action::activate);
    o.select(Row::mute);
    o.screen->handle(Action::right);
    o.select(Row::readableText);
    o.screen->handle(Action::left);
    EXPECT_EQ(o.host->assignments, (std::vector<std::string>{"fullScreen=true", "fullScreen=false", "fullScreen=true",
                                                             "correctAspect=false", "muted=true", "readableText=true"}));

    // Music: General MIDI, FM music, off, round in both directions.
    o.host->assignments.clear();
    o.select(Row::music);
    // Music steps through three values and wraps. Left steps back, right and activate step
    // forward, and clear assigns nothing.
    o.screen->handle(Action::left);
    EXPECT_EQ(o.host->musicValue, std::nullopt);
    EXPECT_EQ(o.screen->mainValue(o.screen->cursor), "Off");
    o.screen->handle(Action::right);
    EXPECT_EQ(o.host->musicValue, MusicArrangement::generalMIDI);
    EXPECT_EQ(o.screen->mainValue(o.screen->cursor), "General MIDI");
    o.screen->handle(Action::activate);
    EXPECT_EQ(o.screen->mainValue(o.screen->cursor), "FM Music");
    o.screen->handle(Action::clear);
    EXPECT_EQ(o.host->assignments, (std::vector<std::string>{"music=off", "music=generalMIDI", "music=adlib"}));

    // Language: E, G, F; a code not in the list counts as E.
    o.select(Row::language);
    o.host->languageValue = "X";
    // A code not in the cycle is shown as it is, and right from it gives G, the step after E.
    EXPECT_EQ(o.screen->mainValue(o.screen->cursor), "X");
    o.screen->handle(Action::right);
    EXPECT_EQ(o.host->languageValue, "G");
    EXPECT_EQ(o.screen->mainValue(o.screen->cursor), "Deutsch");
    o.screen->handle(Action::right);
    EXPECT_EQ(o.screen->mainValue(o.screen->cursor), "Fran\u00e7ais");
    o.screen->handle(Action::right);
    EXPECT_EQ(o.host->languageValue, "E");
    o.screen->handle(Action::left);
    EXPECT_EQ(o.host->languageValue, "F");
}

TEST(SettingsScreen, ArtRow) {
    Overlay o(true);
    // Art scale steps 0, 2, 4 and wraps in both directions, with the value shown as "4x" and
    // "Off".
    o.select(Row::art);
    EXPECT_EQ(o.screen->mainValue(o.screen->cursor), "Off");
    o.screen->handle(Action::right);
    EXPECT_EQ(o.host->artScaleValue, 2);
    o.screen->handle(Action::right);
    EXPECT_EQ(o.screen->mainValue(o.screen->cursor), "4x");
    o.screen->handle(Action::right);
    EXPECT_EQ(o.host->artScaleValue, 0);
    o.screen->handle(Action::left);
    EXPECT_EQ(o.host->artScaleValue, 4);
    o.host->artScaleValue = 3;  // not in the cycle: counts as 0
    o.screen->handle(Action::left);
    EXPECT_EQ(o.host->artScaleValue, 4);

    o.host->artBuildingValue = true;
    EXPECT_EQ(o.screen->mainValue(o.screen->cursor), "4x, building");
    o.host->assignments.clear();
    // While a build runs, activate records stopArtBuild instead of changing the scale.
    o.screen->handle(Action::activate);
    EXPECT_EQ(o.host->assignments, std::vector<std::string>{"stopArtBuild"});
    o.screen->handle(Action::right);  // only activate stops a build
    EXPECT_EQ(o.host->artScaleValue, 0);
}

TEST(SettingsScreen, MainValues) {
    Overlay o;
    const auto value = [&](Row row) {
        const auto rows = o.screen->mainRows();
        return o.screen->mainValue(static_cast<int>(std::find(rows.begin(), rows.end(), row) - rows.begin()));
    };
    EXPECT_EQ(value(Row::aspect), "4:3");
    o.host->correctAspectValue = false;
    EXPECT_EQ(value(Row::aspect), "Square Pixels");
    EXPECT_EQ(value(Row::fullScreen), "Off");
    o.host->mutedValue = true;
    EXPECT_EQ(value(Row::mute), "On");
    // Rows that open a page or close the overlay have no value, and neither do indices outside the
    // 9 rows.
    EXPECT_EQ(value(Row::keyboard), std::nullopt);
    EXPECT_EQ(value(Row::done), std::nullopt);
    EXPECT_EQ(o.screen->mainValue(9), std::nullopt);
    EXPECT_EQ(o.screen->mainValue(-1), std::nullopt);

    Overlay art(true);
    art.host->artScaleValue = 2;
    art.host->artBuildingValue = true;
    // With art, the art row is row 6, and its value adds ', building' while a build runs.
    EXPECT_EQ(art.screen->mainValue(6), "2x, building");
}

TEST(SettingsScreen, KeyCaptureBindsOrRefuses) {
    Overlay o;
    o.openPage(Row::keyboard, "use");
    // Right then activate on use starts a capture of its second slot.
    o.screen->handle(Action::right);
    o.screen->handle(Action::activate);
    ASSERT_EQ(o.screen->capturing, Capture::key("use", 1));

    // Refused keys keep the capture waiting and say so; actions other than back are ignored.
    for (std::uint16_t usage : {std::uint16_t{0}, f1, capsLock}) {
        o.screen->captureKey(usage);
        EXPECT_EQ(o.screen->message, "That key can\u2019t be used.") << usage;
        EXPECT_EQ(o.screen->capturing, Capture::key("use", 1));
    }
    // While capturing, down only clears the message: the cursor stays on use and no setting is
    // assigned.
    o.screen->handle(Action::down);
    EXPECT_EQ(o.screen->message, std::nullopt);
    EXPECT_EQ(o.screen->cursor, o.rowOf("use"));
    EXPECT_TRUE(o.host->assignments.empty());

    o.screen->captureKey(keyP);  // the default of pimm: taken from it
    EXPECT_EQ(o.screen->capturing, std::nullopt);
    // use keeps its first key, 44, in slot 0, while the captured key lands in slot 1.
    EXPECT_EQ(o.host->keys.key("use", 0), std::uint16_t{44});
    EXPECT_EQ(o.host->keys.key("use", 1), keyP);
    EXPECT_EQ(o.host->keys.key("pimm", 0), std::nullopt);

    // Escape and back cancel and bind nothing.
    o.host->assignments.clear();
    // Escape cancels even after a refused key and clears that key's message. Back cancels too but
    // leaves the keys page open, and the empty assignments at the end show that neither bound
    // anything.
    o.screen->handle(Action::activate);
    o.screen->captureKey(f1);
    o.screen->captureKey(escape);
    EXPECT_EQ(o.screen->capturing, std::nullopt);
    EXPECT_EQ(o.screen->message, std::nullopt);
    o.screen->handle(Action::activate);
    o.screen->handle(Action::back);
    EXPECT_EQ(o.screen->capturing, std::nullopt);
    EXPECT_EQ(o.screen->page, Page::keys);
    o.screen->captureKey(keyP);  // no capture: nothing
    EXPECT_TRUE(o.host->assignments.empty());
}

TEST(SettingsScreen, KeyboardPageSlotsClearAndReset) {
    Overlay o;
    o.openPage(Row::keyboard);
    o.screen->handle(Action::right);
    // A second right keeps the slot at 1, since a control has only two slots.
    o.screen->handle(Action::right);
    EXPECT_EQ(o.screen->slot, 1);
    o.screen->handle(Action::down);
    EXPECT_EQ(o.screen->slot, 1) << "the slot stays when the cursor moves";
    o.screen->handle(Action::clear);  // back's second key
    // Clear empties the chosen slot on the cursor's row and records a keyBindings assignment.
    EXPECT_EQ(o.host->keys.key("back", 1), std::nullopt);
    EXPECT_EQ(o.host->keys.key("back", 0), std::uint16_t{81});
    o.screen->handle(Action::left);
    o.screen->handle(Action::left);
    EXPECT_EQ(o.screen->slot, 0);
    o.screen->handle(Action::clear);
    EXPECT_EQ(o.host->keys.key("back", 0), std::nullopt);
    EXPECT_EQ(o.host->assignments, (std::vector<std::string>{"keyBindings", "keyBindings"}));

    o.host->keys.bind(keyP, "forward", 1);
    o.screen->handle(Action::up);
    o.screen->handle(Action::up);  // wraps to "Back"
    o.screen->handle(Action::up);  // "Reset to Defaults"
    ASSERT_EQ(o.screen->cursor, 27);
    // Left and clear on Reset to Defaults change nothing. Activate restores every control and
    // stays on the keys page.
    o.screen->handle(Action::left);
    o.screen->handle(Action::clear);
    EXPECT_NE(o.host->keys, KeyBindings());
    o.screen->handle(Action::activate);
    EXPECT_EQ(o.host->keys, KeyBindings()) << "both slots of every control";
    EXPECT_EQ(o.screen->page, Page::keys);
}

TEST(SettingsScreen, PadCapture) {
    Overlay o;
    o.openPage(Row::controller, "use");
    ASSERT_EQ(o.screen->page, Page::pad);
    o.screen->handle(Action::activate);
    ASSERT_EQ(o.screen->capturing, Capture::pad("use"));
    o.screen->handle(Action::activate);  // the A button is the button being captured
    // While a pad capture waits, clear is ignored as well, and left cancels the capture without
    // touching bindings or assignments.
    o.screen->handle(Action::clear);
    EXPECT_EQ(o.screen->capturing, Capture::pad("use"));
    o.screen->handle(Action::left);
    EXPECT_EQ(o.screen->capturing, std::nullopt);
    EXPECT_EQ(o.host->pads, PadBindings()) << "a cancelled capture changes nothing";
    EXPECT_TRUE(o.host->assignments.empty());

    // Y belongs to combat: it moves to use, and combat is left without a button.
    o.screen->handle(Action::activate);
    o.screen->capturePad(PadButton::y);
    EXPECT_EQ(o.screen->capturing, std::nullopt);
    EXPECT_EQ(o.host->pads.button("use"), PadButton::y);
    EXPECT_EQ(o.host->pads.button("combat"), std::nullopt);
    // a, use's previous button, is left with no control. This bind is the only padBindings
    // assignment, because capturePad after the capture has ended records nothing.
    EXPECT_EQ(o.host->pads.control(PadButton::a), std::nullopt);
    o.screen->capturePad(PadButton::x);  // no capture: nothing
    EXPECT_EQ(o.host->assignments, std::vector<std::string>{"padBindings"});
}

TEST(SettingsScreen, LeftRemovesAButtonOnlyOnTheControllerPage) {
    Overlay o;
    o.openPage(Row::controller, "shoot");
    // Right leaves shoot on x, its default, and assigns nothing. Left removes the button, and
    // clear removes use's button on the next row, each recorded as padBindings.
    o.screen->handle(Action::right);
    EXPECT_EQ(o.host->pads.button("shoot"), PadButton::x);
    o.screen->handle(Action::left);
    EXPECT_EQ(o.host->pads.button("shoot"), std::nullopt);
    o.screen->handle(Action::down);
    o.screen->handle(Action::clear);
    EXPECT_EQ(o.host->pads.button("use"), std::nullopt);
    EXPECT_EQ(o.host->assignments, (std::vector<std::string>{"padBindings", "padBindings"}));

    while (o.screen->cursor != o.screen->rowCount() - 2) o.screen->handle(Action::up);  // "Reset to Defaults"
    // Activate on Reset to Defaults, the second-last row, restores the default pad bindings.
    o.screen->handle(Action::activate);
    EXPECT_EQ(o.host->pads, PadBindings());

    // The keyboard page's left only moves the slot.
    Overlay keys;
    keys.openPage(Row::keyboard);
    keys.screen->handle(Action::right);
    keys.screen->handle(Action::left);
    EXPECT_EQ(keys.screen->slot, 0);
    keys.screen->handle(Action::left);
    EXPECT_EQ(keys.screen->slot, 0);
    EXPECT_TRUE(keys.host->assignments.empty());
    EXPECT_EQ(keys.host->keys, KeyBindings());
}

TEST(SettingsScreen, CloseCancelsCaptureAndMessage) {
    // Close ends a pending capture and its message but keeps the page, and the next open starts on
    // main.
    Overlay o;
    o.openPage(Row::keyboard);
    o.screen->handle(Action::activate);
    o.screen->captureKey(capsLock);
    o.screen->close();
    EXPECT_EQ(o.screen->capturing, std::nullopt);
    EXPECT_EQ(o.screen->message, std::nullopt);
    EXPECT_EQ(o.screen->page, Page::keys);
    o.screen->open();
    EXPECT_EQ(o.screen->page, Page::main);
}

}  // namespace
}  // namespace quarvane
