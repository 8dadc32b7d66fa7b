// The input router against a fake game that logs every call it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "host/InputRouter.h"

namespace quarvane {
namespace {

using Calls = std::vector<std::string>;

// Stands in for the game: the four mode flags answer the router's queries, and every input call is
// recorded as formatted text in arrival order so a test can compare the whole sequence. optionKey
// always returns a value, while the other two option calls return nothing.
class FakeGame : public GameInput {
public:
    bool captured = false;
    bool options = false;
    bool monitor = false;
    bool flic = false;
    Calls calls;

    bool keyboardCaptured() const override { return captured; }
    bool isOptionsOpen() const override { return options; }
    bool isMonitorRunning() const override { return monitor; }
    bool flicOpen() const override { return flic; }

    void keyDown(std::int64_t scan, std::int64_t mods) override { log("keyDown({}, {})", scan, mods); }
    void keyUp(std::int64_t scan, std::optional<std::int64_t> mods) override {
        log("keyUp({}, {})", scan, mods ? std::to_string(*mods) : "none");
    }
    void keyEvent(std::int64_t scan, std::int64_t mods) override { log("keyEvent({}, {})", scan, mods); }
    void setKeyMods(std::int64_t mods) override { log("setKeyMods({})", mods); }
    void releaseKeys() override { log("releaseKeys"); }
    std::optional<std::string> optionKey(const std::string& name) override {
        log("optionKey({})", name);
        return "action";
    }
    std::optional<std::string> optionPointerMove(std::int64_t x, std::int64_t y) override {
        log("optionPointerMove({}, {})", x, y);
        return std::nullopt;
    }
    void optionMouseDown() override { log("optionMouseDown"); }
    void optionMouseUp() override { log("optionMouseUp"); }
    std::optional<std::string> optionRightClick() override {
        log("optionRightClick");
        return std::nullopt;
    }
    void monitorKey(const std::string& name) override { log("monitorKey({})", name); }
    void monitorPointerMove(std::int64_t x, std::int64_t y) override { log("monitorPointerMove({}, {})", x, y); }
    void monitorMouseDown() override { log("monitorMouseDown"); }
    void monitorMouseUp() override { log("monitorMouseUp"); }
    void monitorRightClick() override { log("monitorRightClick"); }

    // The calls since the last take.
    Calls take() { return std::exchange(calls, {}); }

private:
    template <class... Args>
    void log(fmt::format_string<Args...> format, Args&&... args) {
        calls.push_back(fmt::format(format, std::forward<Args>(args)...));
    }
};

// Key usages as the router receives them; the numbers in the logged calls are the codes the router
// sends on, which differ.
constexpr std::uint16_t up = 82, leftShift = 225, leftAlt = 226, escape = 41, keyQ = 20, keyX = 27, space = 44,
                        keyW = 26, keyA = 4;

// The command flag is false and the modifiers state is left empty.
KeyEvent press(std::uint16_t usage, bool repeat = false) { return KeyEvent{usage, KeyEvent::Kind::down, repeat, false, {}}; }
KeyEvent release(std::uint16_t usage) { return KeyEvent{usage, KeyEvent::Kind::up, false, false, {}}; }

// One table row: a name for the trace, a function that sets the mode flags, the events to send and
// the calls expected.
struct KeyCase {
    const char* name;
    void (*mode)(FakeGame&);
    std::vector<KeyEvent> events;
    Calls calls;
};

// Each row runs on a fresh game and router, so no held key or modifier carries between rows.
TEST(InputRouter, KeysInEachMode) {
    const auto play = [](FakeGame&) {};
    const auto options = [](FakeGame& g) { g.options = true; };
    const auto monitor = [](FakeGame& g) { g.monitor = true; };
    const auto captured = [](FakeGame& g) { g.captured = true; };
    const auto film = [](FakeGame& g) { g.flic = true; };
    // Rules these rows pin down: a repeat is dropped in every mode; releasing up sends its keyUp
    // twice; escape in play sends down and up on the press, with mods 0 even while shift is held,
    // and nothing on release; a modifier press only changes the mask, 12 for shift, and A in the
    // default bindings adds 48 to make 60; the options menu wins over a captured keyboard; in a
    // film only releases get through.
    const std::vector<KeyCase> cases{
        {"up arrow in play", play, {press(up), release(up)}, {"keyDown(72, 0)", "keyUp(72, 0)", "keyUp(72, 0)"}},
        {"shift in play", play, {press(leftShift), release(leftShift)}, {"setKeyMods(12)", "setKeyMods(0)"}},
        {"a held modifier goes with keys", play, {press(leftShift), press(up), press(keyA)},
         {"setKeyMods(12)", "keyDown(72, 12)", "setKeyMods(60)"}},
        {"a repeat in play", play, {press(up), press(up, true)}, {"keyDown(72, 0)"}},
        {"escape in play", play, {press(escape), press(escape, true), release(escape)}, {"keyDown(24, 0)", "keyUp(24, 0)"}},
        {"escape in play with shift held", play, {press(leftShift), press(escape)},
         {"setKeyMods(12)", "keyDown(24, 0)", "keyUp(24, 0)"}},
        {"an unbound key in play", play, {press(57), release(57)}, {}},
        {"options menu", options, {press(escape), press(escape, true), press(keyQ)}, {"optionKey(ESCAPE)", "keyDown(16, 0)"}},
        {"options menu releases", options, {release(keyQ), release(up)}, {"keyUp(16, 0)", "keyUp(72, 0)", "keyUp(72, 0)"}},
        {"options menu has the monitor keys only", options, {press(leftShift), press(56)}, {}},
        {"monitor screen", monitor, {press(keyX), press(space), press(space, true)}, {"keyDown(45, 0)", "keyDown(57, 0)"}},
        // The exit key's release: its bound code, the monitor table's code, then its bound code again.
        {"monitor screen exit release", monitor, {release(keyX)}, {"keyUp(45, 0)", "keyUp(45, 0)", "keyUp(45, 0)"}},
        {"monitor screen escape", monitor, {press(escape)}, {"keyDown(1, 0)"}},
        {"captured keyboard", captured, {press(escape), press(up), press(up, true), release(up), press(leftShift)},
         {"keyEvent(1, 0)", "keyEvent(72, 0)", "keyUp(72, 0)", "keyUp(72, 0)"}},
        {"captured keyboard under the options menu", [](FakeGame& g) { g.captured = g.options = true; },
         {press(escape)}, {"optionKey(ESCAPE)"}},
        {"film", film, {press(up), release(up), press(escape), release(escape), press(keyQ), release(keyQ), press(leftShift)},
         {"keyUp(72, 0)"}},
    };
    for (const KeyCase& c : cases) {
        // Names the failing row in any failure message.
        SCOPED_TRACE(c.name);
        FakeGame game;
        c.mode(game);
        InputRouter router;
        for (const KeyEvent& event : c.events) router.handleKey(event, &game);
        EXPECT_EQ(game.calls, c.calls);
    }
}

TEST(InputRouter, HeldKeysAndCallbacks) {
    FakeGame game;
    InputRouter router;
    int playKeys = 0, optionActions = 0;
    // The callbacks only count how often the router reports a play key press and an options
    // action.
    router.onPlayKeyDown = [&] { ++playKeys; };
    router.onOptionsAction = [&] { ++optionActions; };

    router.handleKey(press(leftShift), &game);
    EXPECT_EQ(router.heldKeys(), (std::set<std::uint16_t>{leftShift}));
    router.handleKey(press(up), &game);
    // A press without a game only updates held keys; of the three presses just one reaches the
    // play-key callback.
    router.handleKey(press(leftShift), nullptr);  // no world: only bookkeeping
    EXPECT_EQ(playKeys, 1);

    game.options = true;
    // Escape and the right button under the options menu each count once, giving two.
    router.handleKey(press(escape), &game);
    router.handlePointer(std::nullopt, std::nullopt, PointerPhase::rightDown, &game);
    EXPECT_EQ(optionActions, 2);

    // A key pressed with the command modifier is neither held nor sent.
    game.options = false;
    game.take();
    // The fourth field marks the command modifier as down.
    router.handleKey(KeyEvent{keyW, KeyEvent::Kind::down, false, true, {}}, &game);
    EXPECT_FALSE(router.heldKeys().contains(keyW));
    EXPECT_TRUE(game.calls.empty());
}

TEST(InputRouter, CommandModifierReleasesHeldKeysButModifiers) {
    FakeGame game;
    InputRouter router;
    // Escape is held without a game, so the router tracks it although the game never saw its
    // press.
    for (const std::uint16_t usage : {std::uint16_t{leftAlt}, up, keyQ, std::uint16_t{96}}) router.handleKey(press(usage), &game);
    router.handleKey(press(escape), nullptr);
    game.take();
    // The command key itself comes as a modifiers event of a host that reports them.
    router.handleKey(KeyEvent{227, KeyEvent::Kind::modifiers, false, true, true}, &game);
    // Ascending usages: Escape (1), Q (unbound, skipped), Up Arrow, Keypad 8; then the mask, then
    // the modifiers event's own step.
    EXPECT_EQ(game.take(), (Calls{"keyUp(1, 192)", "keyUp(72, 192)", "keyUp(72, 192)", "setKeyMods(192)", "setKeyMods(192)"}));
    EXPECT_EQ(router.heldKeys(), (std::set<std::uint16_t>{leftAlt, 227}));

    // An up event with the command modifier goes on as usual.
    router.handleKey(KeyEvent{leftAlt, KeyEvent::Kind::up, false, true, {}}, &game);
    EXPECT_EQ(game.take(), (Calls{"setKeyMods(0)"}));
    // A modifiers event without a state changes nothing held.
    router.handleKey(KeyEvent{leftShift, KeyEvent::Kind::modifiers, false, false, {}}, &game);
    EXPECT_EQ(game.take(), (Calls{"setKeyMods(0)"}));
}

TEST(InputRouter, DropReleasedModifiers) {
    FakeGame game;
    InputRouter router;
    router.handleKey(press(leftShift), &game);
    router.handleKey(press(leftAlt), &game);
    game.take();
    // The map gives, for each usage, whether it is still down.
    router.dropReleasedModifiers({}, game);
    EXPECT_TRUE(game.calls.empty());
    // Shift reported down and up, which is not held, leave the mask as it is.
    router.dropReleasedModifiers({{leftShift, true}, {up, false}}, game);
    EXPECT_TRUE(game.calls.empty());
    // Shift reported up is dropped and the mask is resent with alt alone, 192.
    router.dropReleasedModifiers({{leftShift, false}}, game);
    EXPECT_EQ(game.take(), (Calls{"setKeyMods(192)"}));
    EXPECT_EQ(router.heldKeys(), (std::set<std::uint16_t>{leftAlt}));
}

TEST(InputRouter, PointerOnScreens) {
    FakeGame game;
    InputRouter router;
    // In play the position and the button are kept, and nothing reaches the game.
    router.handlePointer(10, 20, PointerPhase::down, &game);
    EXPECT_TRUE(router.pointerHeld());
    EXPECT_EQ(router.pointerPosition(), (InputRouter::PointerPosition{10, 20}));
    EXPECT_TRUE(game.calls.empty());

    game.options = true;
    // A down with only y given sends nothing and leaves the button held.
    router.handlePointer(std::nullopt, 5, PointerPhase::down, &game);
    EXPECT_TRUE(router.pointerHeld());
    EXPECT_TRUE(game.calls.empty());
    router.handlePointer(30, 40, PointerPhase::down, &game);
    router.handlePointer(31, 41, PointerPhase::move, &game);
    // A move without coordinates sends nothing, while an up without them still sends the button
    // release.
    router.handlePointer(std::nullopt, std::nullopt, PointerPhase::move, &game);
    router.handlePointer(std::nullopt, std::nullopt, PointerPhase::up, &game);
    EXPECT_EQ(game.take(), (Calls{"optionPointerMove(30, 40)", "optionMouseDown", "optionPointerMove(31, 41)", "optionMouseUp"}));
    EXPECT_EQ(router.pointerPosition(), (InputRouter::PointerPosition{31, 41}));

    game.options = false;
    game.monitor = true;
    // On the monitor screen a down sends the move first and then the button, as on the options
    // menu.
    router.handlePointer(1, 2, PointerPhase::down, &game);
    router.handlePointer(std::nullopt, std::nullopt, PointerPhase::rightDown, &game);
    // releasePointer sends the up only while the button is held, so the second call sends nothing.
    router.releasePointer(&game);
    router.releasePointer(&game);  // no longer held
    EXPECT_EQ(game.take(), (Calls{"monitorPointerMove(1, 2)", "monitorMouseDown", "monitorRightClick", "monitorMouseUp"}));
    EXPECT_FALSE(router.pointerHeld());
}

TEST(InputRouter, PadMovesThePointer) {
    FakeGame game;
    InputRouter router;
    // The pointer starts at 160, 100 and stays there while the pad does not drive it.
    router.movePointerWithPad(1, 1, game);  // in play the pad does not drive the pointer
    EXPECT_EQ(router.pointerPosition(), (InputRouter::PointerPosition{160, 100}));

    game.options = true;
    router.handlePointer(318, 5, PointerPhase::move, &game);
    game.take();
    // Each unit of stick is four pixels: x goes from 318 to 322 and stops at 319, and a positive y
    // moves up, 5 to 1.
    router.movePointerWithPad(1, 1, game);
    EXPECT_EQ(router.pointerPosition(), (InputRouter::PointerPosition{319, 1}));
    EXPECT_EQ(game.take(), (Calls{"optionPointerMove(319, 1)"}));
    // Pushes of 0.2 fall in the dead zone: no move and no call.
    router.movePointerWithPad(0.2, 0.2, game);  // inside the dead zone
    EXPECT_EQ(router.pointerPosition(), (InputRouter::PointerPosition{319, 1}));
    EXPECT_TRUE(game.calls.empty());

    game.options = false;
    game.monitor = true;
    router.handlePointer(100, 100, PointerPhase::move, &game);
    game.take();
    for (int i = 1; i <= 3; ++i) {
        // Each 0.5 push is exactly two pixels, so nothing is left in the remainder.
        router.movePointerWithPad(0.5, 0, game);
        EXPECT_EQ(router.pointerPosition().x, 100 + 2 * i);
        EXPECT_EQ(router.pointerRemainder().x, 0.0);
    }
    EXPECT_EQ(game.take(), (Calls{"monitorPointerMove(102, 100)", "monitorPointerMove(104, 100)", "monitorPointerMove(106, 100)"}));
    // Fractions carry over: 0.4 x 4 = 1.6 moves one pixel and keeps 0.6, the next call two.
    router.movePointerWithPad(0, -0.4, game);
    router.movePointerWithPad(0, -0.4, game);
    // Negative y moves down, three pixels from the two pushes.
    EXPECT_EQ(router.pointerPosition().y, 103);

    game.flic = true;  // a film takes the pad back
    EXPECT_FALSE(InputRouter::padDrivesPointer(game));
    router.movePointerWithPad(1, 0, game);
    EXPECT_EQ(router.pointerPosition().x, 106);
}

TEST(InputRouter, PadButtonsAndStick) {
    using Event = PadTracker::Event;
    FakeGame game;
    InputRouter router;
    // Play: bound buttons press and release their controls; the stick drives the movement.
    router.handlePad(Event::buttonEvent(PadButton::a, true), game);
    router.handlePad(Event::buttonEvent(PadButton::rightTrigger, true), game);
    router.handlePad(Event::directionEvent(std::nullopt, "forward"), game);
    router.handlePad(Event::directionEvent("forward", "turnRight"), game);
    router.handlePad(Event::buttonEvent(PadButton::rightTrigger, false), game);
    router.handlePad(Event::buttonEvent(PadButton::leftTrigger, true), game);  // unbound
    router.handlePad(Event::buttonEvent(PadButton::a, false), game);
    EXPECT_EQ(game.take(), (Calls{"keyDown(57, 0)", "setKeyMods(12)", "keyDown(72, 12)", "keyUp(72, 12)", "keyDown(77, 12)",
                                  "setKeyMods(0)", "keyUp(57, 0)"}));
    EXPECT_EQ(router.padMods(), 0);

    // A captured keyboard takes pad presses as key events; a film lets only releases through.
    game.captured = true;
    // Under a captured keyboard the press goes as keyEvent and the release as keyUp.
    router.handlePad(Event::buttonEvent(PadButton::x, true), game);
    router.handlePad(Event::buttonEvent(PadButton::x, false), game);
    game.captured = false;
    game.flic = true;
    // In a film the press is dropped but the release still sends keyUp.
    router.handlePad(Event::buttonEvent(PadButton::x, true), game);
    router.handlePad(Event::buttonEvent(PadButton::x, false), game);
    EXPECT_EQ(game.take(), (Calls{"keyEvent(76, 0)", "keyUp(76, 0)", "keyUp(76, 0)"}));

    // Pointer mode: A clicks at the router's pointer, B escapes, other presses and stick
    // pushes do nothing, releases still release.
    game.flic = false;
    game.options = true;
    // On the options menu A moves the options pointer to the router's position, 160, 100, clicks,
    // and its release also releases A's key.
    router.handlePad(Event::buttonEvent(PadButton::a, true), game);
    router.handlePad(Event::buttonEvent(PadButton::a, false), game);
    router.handlePad(Event::buttonEvent(PadButton::b, true), game);
    // The shoulder press sends nothing, but its release still resends the mask.
    router.handlePad(Event::buttonEvent(PadButton::leftShoulder, true), game);
    router.handlePad(Event::buttonEvent(PadButton::leftShoulder, false), game);
    // The change only releases turnRight; back is not pressed.
    router.handlePad(Event::directionEvent("turnRight", "back"), game);
    game.options = false;
    game.monitor = true;
    // On the monitor screen B goes as monitorKey rather than optionKey.
    router.handlePad(Event::buttonEvent(PadButton::b, true), game);
    EXPECT_EQ(game.take(), (Calls{"optionPointerMove(160, 100)", "optionMouseDown", "optionMouseUp", "keyUp(57, 0)",
                                  "optionKey(ESCAPE)", "setKeyMods(0)", "keyUp(77, 0)", "monitorKey(ESCAPE)"}));
}

TEST(InputRouter, ReleasesAndNewBindings) {
    FakeGame game;
    InputRouter router;
    router.handleKey(press(leftShift), &game);
    router.handlePad(PadTracker::Event::buttonEvent(PadButton::leftShoulder, true), game);
    // 0x3C is shift's 12 plus the left shoulder's 48.
    EXPECT_EQ(router.pcMods(), 0x3C);
    // releaseAll sends one releaseKeys and clears held keys and the mask.
    router.releaseAll(&game);
    EXPECT_TRUE(router.heldKeys().empty());
    EXPECT_EQ(router.pcMods(), 0);

    KeyBindings bindings;
    bindings.bind(keyW, "forward", 0);
    router.handleKey(press(up), nullptr);
    // Changing the key bindings sends releaseKeys and drops every held key, including up held
    // without a game.
    router.setBindings(bindings, &game);
    EXPECT_TRUE(router.heldKeys().empty());
    // The pad bindings are still the defaults, so the shoulder sets the mask to 48.
    router.handlePad(PadTracker::Event::buttonEvent(PadButton::leftShoulder, true), game);
    PadBindings pad;
    pad.bind(std::nullopt, "use");
    // With no game the new pad bindings reset padMods to 0 without any call.
    router.setPadBindings(pad, nullptr);
    EXPECT_EQ(router.padMods(), 0);
    // A has no binding in the new pad table, so its press sends nothing; W now sends forward's
    // code, 72, with mods 0.
    router.handlePad(PadTracker::Event::buttonEvent(PadButton::a, true), game);
    router.handleKey(press(keyW), &game);
    EXPECT_EQ(game.take(), (Calls{"setKeyMods(12)", "setKeyMods(60)", "releaseKeys", "releaseKeys", "setKeyMods(48)",
                                  "keyDown(72, 0)"}));
}

}  // namespace
}  // namespace quarvane
