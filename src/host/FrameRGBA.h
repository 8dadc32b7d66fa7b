#pragma once

#include <span>

#include "formats/Bytes.h"

namespace quarvane {

struct Framebuffer;

// Turns an indexed picture and its 768-byte palette (8-bit red, green, blue) into the RGBA bytes
// the shell uploads: 4 bytes a pixel, red, green, blue, alpha 255, rows top to bottom, no padding.
// Runs on every redraw for the game picture and the high-resolution ones: the output is reused
// when it already has the right length, so the caller keeps one per picture size.
struct FrameRGBA {
    // Throws std::invalid_argument when the palette is shorter than 768 bytes.
    static void convert(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> palette, Bytes& into);
    static void convert(const Framebuffer& frame, Bytes& into);
};

}  // namespace quarvane
