#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane::testing {

// One element of a monitor-screen file: frame 0 is a 1 x 1 cel the screen never shows, then
// `frames` usable frames of width x height at (x, y) (the position carried in the hot spot as
// (-x, -y)), the first filled with `fill` and each further one with `step` more (so the frames of
// a button or gauge tell apart). A style writes its five colours and font number into the first
// pixels of the first usable frame.
struct MonitorElementSpec {
    std::string name;  // the fourth character is the kind: B, L, T, S, V or any other (a picture)
    int x = 0;
    int y = 0;
    int width = 2;
    int height = 2;
    std::uint8_t fill = 1;
    int frames = 1;
    std::optional<std::pair<std::array<std::uint8_t, 5>, std::uint8_t>> style = std::nullopt;
    std::uint8_t step = 0;
};

// A screen CAM: `palette` (6-bit, 768 bytes) as entry 0, the background named like the screen
// (a 320 x 200 cel of `background`), then the elements in order.
Bytes monitorScreenFile(const std::string& screen, const Bytes& palette, std::uint8_t background,
                        const std::vector<MonitorElementSpec>& elements);

// A pointer CAM: one image `name` of `frames` cels (frame i a 4 x 4 cel of value 100 + i).
Bytes monitorPointerFile(const std::string& name, int frames);

// A monitor text archive (TEXT.FLX, GTEXT.FLX, FTEXT.FLX): one entry per (record, text), the text
// given in UTF-8 and written in Latin-1.
Bytes monitorTextFile(const std::vector<std::pair<std::string, std::string>>& records);

}  // namespace quarvane::testing
