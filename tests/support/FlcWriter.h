#pragma once

#include <cstdint>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane::testing {

// One chunk: its type and payload (the 6-byte head of size and type is added on writing).
struct FlcChunk {
    std::uint16_t type;
    Bytes payload;
};

// One palette packet: colours to skip, then the components (three per colour) to store from there.
struct FlcPalettePacket {
    std::uint8_t skip;
    Bytes rgb;
};

// Builds FLC animations (magic 0xAF12) chunk by chunk. The header is filled like Animator Pro
// writes it (file size, frame count, dimensions, depth 8, speed, offsets of the first two frames);
// the encoders below make the payload of every chunk type a player reads, from whole pictures of
// width x height palette indices.
class FlcWriter {
public:
    static constexpr std::uint16_t color256 = 4;
    static constexpr std::uint16_t deltaFlc = 7;
    static constexpr std::uint16_t color64 = 11;
    static constexpr std::uint16_t deltaFli = 12;
    static constexpr std::uint16_t black = 13;
    static constexpr std::uint16_t byteRun = 15;
    static constexpr std::uint16_t copy = 16;
    static constexpr std::uint16_t stamp = 18;
    static constexpr std::uint16_t prefix = 0xF100;
    static constexpr std::uint16_t frameType = 0xF1FA;

    FlcWriter(int width, int height) : width_(width), height_(height) {}

    FlcWriter& speed(std::uint32_t value);
    FlcWriter& depth(std::uint16_t value);
    // The header's frame count; by default the number of frames added.
    FlcWriter& declaredFrames(std::uint16_t count);
    // A frame chunk holding these sub-chunks in order.
    FlcWriter& frame(const std::vector<FlcChunk>& chunks);
    // Any other top-level chunk (a prefix chunk, a postage stamp, or something unexpected).
    FlcWriter& topLevel(std::uint16_t type, const Bytes& payload);

    Bytes bytes() const;

    // Chunk encoders.
    static FlcChunk palette(std::uint16_t type, const std::vector<FlcPalettePacket>& packets);
    // All 256 colours in one packet, components as given (768 bytes).
    static FlcChunk fullPalette(const Bytes& rgb, std::uint16_t type = color256);
    static FlcChunk runs(ByteView picture, int width, int height);
    static FlcChunk lineDelta(ByteView before, ByteView after, int width, int height);
    static FlcChunk wordDelta(ByteView before, ByteView after, int width, int height);
    static FlcChunk copyOf(ByteView picture);
    static FlcChunk clear();

private:
    int width_;
    int height_;
    std::uint32_t speed_ = 70;
    std::uint16_t depth_ = 8;
    int declared_ = -1;
    int frames_ = 0;
    Bytes body_;
    std::vector<std::uint32_t> frameOffsets_;
};

// Little-endian appenders for hand-made payloads.
void putU16(Bytes& out, std::uint32_t value);
void putU32(Bytes& out, std::uint32_t value);

}  // namespace quarvane::testing
