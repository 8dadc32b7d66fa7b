// The game folder of the monitor pointer and key tests: the mini game with the screen PADS and a
// pointer of one frame beside its standard screens.
#pragma once

#include <ostream>

#include "render/MonitorScreen.h"
#include "support/MiniGame.h"
#include "support/MonitorScreenWriter.h"

namespace quarvane {

// Polls read as label and wait in failure messages.
inline void PrintTo(const ScreenPoll& poll, std::ostream* os) {
    *os << "{" << poll.label.value_or("(none)") << ", " << poll.wait << "}";
}

}  // namespace quarvane

namespace quarvane::testing {

// PADS, every box (x, y, width, height) and its centre:
//   FOCB (150, 95, 20, 10) centre (160, 100)       UP1B (150, 55, 20, 10) centre (160, 60)
//   UP2B (150, 75, 20, 10) centre (160, 80)        ULFB (110, 65, 20, 10) centre (120, 70)
//   URTB (180, 75, 20, 10) centre (190, 80)        EDGB (160, 40, 20, 10) centre (170, 45), its
//   DN1B (150, 135, 20, 10) centre (160, 140)          left edge on column 160
//   DN2B (150, 155, 20, 10) centre (160, 160)      G1AB (105, 95, 10, 10) and its label G1AL
//   G2AB (125, 95, 10, 10)                         UNDB (10, 120, 100, 40), a button under
//   LSTT (10, 120, 100, 40), a list in font 0 (rows 9 pixels apart)
// and PTR1: a pointer of one frame.
inline const MiniGameFolder& inputFolder() {
    static const MiniGameFolder folder([] {
        MiniGame game = MiniGame::standard();
        const auto button = [](const char* name, int x, int y, int width, int height) {
            return MonitorElementSpec{.name = name, .x = x, .y = y, .width = width, .height = height, .fill = 5};
        };
        game.monitors["PADS"] = monitorScreenFile(
            "PADS", Bytes(768, 0), 3,
            {button("FOCB", 150, 95, 20, 10), button("UP1B", 150, 55, 20, 10), button("UP2B", 150, 75, 20, 10),
             button("ULFB", 110, 65, 20, 10), button("URTB", 180, 75, 20, 10), button("EDGB", 160, 40, 20, 10),
             button("DN1B", 150, 135, 20, 10), button("DN2B", 150, 155, 20, 10), button("G1AB", 105, 95, 10, 10),
             button("G1AL", 0, 190, 10, 5), button("G2AB", 125, 95, 10, 10), button("UNDB", 10, 120, 100, 40),
             MonitorElementSpec{.name = "LSTT", .x = 10, .y = 120, .width = 100, .height = 40, .fill = 7,
                                .style = std::pair<std::array<std::uint8_t, 5>, std::uint8_t>{{1, 2, 3, 4, 5}, 0}}});
        game.monitors["PTR1"] = monitorPointerFile("ONE", 1);
        return game;
    }());
    return folder;
}

// A screen of the input folder with only the named buttons shown, in state normal and momentary.
inline void showOnly(MonitorScreen& screen, const std::vector<std::string>& buttons) {
    screen.hideAll();
    for (const std::string& name : buttons) screen.defineButton(name, "", 0, 0);
}

}  // namespace quarvane::testing
