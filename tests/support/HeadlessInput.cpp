#include "support/HeadlessInput.h"

#include "world/Keys.h"
#include "world/World.h"

namespace quarvane::testing {

void HeadlessInput::operator()(World& w, std::int64_t t) {
    // The fight: combat on, then the keypad swings (ATK_M1, then ATK_M2) held for a while each.
    if (t == 5) {
        w.keyDown(keyC, 0);
        w.keyUp(keyC);
    }
    if (t >= 20 && t < 260 && t % 40 == 20) w.keyDown(pad1, 0);
    if (t >= 20 && t < 260 && t % 40 == 30) w.keyUp(pad1);
    if (t == 270) {
        w.keyDown(keyC, 0);
        w.keyUp(keyC, 0);
    }
    // A walk: forward, running with Shift, turning, then standing.
    if (t == 300) w.setPlayerInput(1, 0, false, false);
    if (t == 340) w.setKeyMods(Keys::shift);
    if (t == 360) w.setPlayerInput(1, 1, true, false);
    if (t == 400) {
        w.setKeyMods(0);
        w.setPlayerInput(0, 0, false, false);
    }
    // The options menu, opened by its key and closed through its entry point.
    if (t == 450) {
        w.keyDown(keyO, 0);
        w.keyUp(keyO, 0);
    }
    if (t == 470 || (t > 470 && t % 10 == 0 && w.isOptionsOpen())) optionAnswers.push_back(w.optionKey("ESCAPE"));
    // The monitor screen the scripts start: the pointer picks the inventory list's second row.
    if (w.isMonitorRunning()) {
        if (!monitorSince) monitorSince = t;
        const std::int64_t age = t - *monitorSince;
        if (age == 2) w.monitorPointerMove(105, 50);
        if (age == 4) w.monitorMouseDown();
        if (age == 5) w.monitorMouseUp();
    }
}

}  // namespace quarvane::testing
