#include "Seeds.h"
#include "support/MiniGame.h"
#include "support/MonitorScreenWriter.h"

namespace {

using quarvane::Bytes;
using namespace quarvane::testing;

// The fuzz input: the CAM's size (32-bit little-endian), the CAM, then the text archive.
Bytes input(const Bytes& cam, const Bytes& text) {
    Bytes out{static_cast<std::uint8_t>(cam.size()), static_cast<std::uint8_t>(cam.size() >> 8),
              static_cast<std::uint8_t>(cam.size() >> 16), static_cast<std::uint8_t>(cam.size() >> 24)};
    out.insert(out.end(), cam.begin(), cam.end());
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

const int registered = quarvane::seeds::add("monitor", [] {
    // The fuzz target opens the screen FUZZ; its background carries that name.
    const Bytes screen = monitorScreenFile("FUZZ", Bytes(768, 20), 1,
                                           {{.name = "LSTT", .x = 10, .y = 20, .width = 60, .height = 30, .fill = 4,
                                             .style = std::pair{std::array<std::uint8_t, 5>{1, 2, 3, 4, 5}, 0}},
                                            {.name = "OKAB", .x = 5, .y = 5, .width = 20, .height = 8}});
    return std::vector<quarvane::seeds::Seed>{
        {"items.bin", input(screen, MiniGame::monitorTextArchive())},
        {"german.bin", input(screen, MiniGame::localizedMonitorTexts('G'))},
        {"wrap.bin", input(screen, monitorTextFile({{"A", "[A] %time% a  b\tc\r\n[B] 50%% x\n\n[] %open"}, {"a", "[A] z"}}))},
    };
});

}  // namespace
