// The input router on a real world of the MiniGame, through the world's GameInput adapter.
#include <gtest/gtest.h>

#include "host/InputRouter.h"
#include "host/WorldGameInput.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "support/FlexWriter.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldHarness;

constexpr std::uint16_t upArrow = 82, leftShift = 225, escape = 41, keyR = 21, keyQ = 20;

KeyEvent press(std::uint16_t usage) { return KeyEvent{usage, KeyEvent::Kind::down, false, false, {}}; }
KeyEvent release(std::uint16_t usage) { return KeyEvent{usage, KeyEvent::Kind::up, false, false, {}}; }

// The MiniGame with credits of three lines, fewer than the credits page shows at once.
MiniGame shortCredits() {
    MiniGame mini = MiniGame::standard();
    const std::string credits = "\x02QUARVANE\r\nCode\tA. Writer\r\nThanks\r\n";
    testing::FlexWriter archive(21);
    archive.add(Bytes(credits.begin(), credits.end()), "CREDITS");
    mini.monitorTexts = archive.write();
    return mini;
}

TEST(InputRouter, KeysReachTheWorld) {
    WorldHarness h;
    WorldGameInput game(h.session->sharedWorld());
    World& w = h.world();
    InputRouter router;

    router.handleKey(press(leftShift), &game);
    router.handleKey(press(upArrow), &game);
    EXPECT_EQ(w.keysHeld, (std::vector<std::int64_t>{72}));
    EXPECT_EQ(w.keyMods, 0x0C);
    router.handleKey(release(upArrow), &game);
    router.handleKey(release(leftShift), &game);
    EXPECT_TRUE(w.keysHeld.empty());
    EXPECT_EQ(w.keyMods, 0);

    // Escape in play taps the options key, which opens the options menu; there Escape goes to the
    // menu, which closes.
    router.handleKey(press(escape), &game);
    router.handleKey(release(escape), &game);
    EXPECT_TRUE(game.isOptionsOpen());
    EXPECT_TRUE(w.keysHeld.empty());
    h.tick();
    router.handleKey(press(escape), &game);
    EXPECT_FALSE(game.isOptionsOpen());

    // A monitor screen takes keys by the monitor table.
    w.setMonitor(std::make_shared<MonitorScreen>("TEST", h.folder.game()));
    EXPECT_TRUE(game.isMonitorRunning());
    router.handleKey(press(keyQ), &game);
    EXPECT_EQ(w.keysHeld, std::vector<std::int64_t>{});
    w.setMonitor(nullptr);

    // A script captures the keyboard: Escape reaches its key hook as key code 1, and a bound key
    // as its code with the held modifiers.
    h.addScript("{ HOOK\n\tWAIT 1000\n}\n{ CAPTURE\n\tCAPTUREKEYBOARD HOOK\n\tWAIT 100000\n}\n");
    h.run("CAPTURE");
    ASSERT_TRUE(game.keyboardCaptured());
    router.handleKey(press(escape), &game);
    ASSERT_TRUE(w.show.keyHookProc);
    EXPECT_EQ(w.show.keyHookProc->locals[0], ScriptValue::ofInt(1));
    router.handleKey(press(leftShift), &game);
    router.handleKey(press(upArrow), &game);
    EXPECT_EQ(w.show.keyHookProc->locals[0], ScriptValue::ofInt(72));
    EXPECT_EQ(w.show.keyHookProc->locals[1], ScriptValue::ofInt(0x0C));
    EXPECT_EQ(w.keysCaptured, (std::vector<std::int64_t>{1, 72}));
    router.handleKey(release(escape), &game);
    router.handleKey(release(upArrow), &game);
    EXPECT_TRUE(w.keysCaptured.empty());
    EXPECT_TRUE(w.keysHeld.empty());
}

TEST(InputRouter, ShortCreditsStayLeavable) {
    WorldHarness h(shortCredits());
    WorldGameInput game(h.session->sharedWorld());
    World& w = h.world();
    InputRouter router;

    // R opens the options menu on its credits page.
    router.handleKey(press(keyR), &game);
    router.handleKey(release(keyR), &game);
    ASSERT_TRUE(game.isOptionsOpen());
    const std::shared_ptr<Options> menu = w.options();
    EXPECT_EQ(menu->screen, "credits");
    EXPECT_EQ(menu->creditsLines.size(), 3u);

    // Before the first step the page waits for its roll; with three lines the roll is over at once.
    router.handleKey(press(escape), &game);
    router.handleKey(release(escape), &game);
    EXPECT_EQ(menu->screen, "credits");
    h.tick();
    EXPECT_EQ(menu->creditsState, 2);
    router.handleKey(press(escape), &game);
    EXPECT_FALSE(game.isOptionsOpen());
    EXPECT_TRUE(menu->closed);
}

}  // namespace
}  // namespace quarvane
