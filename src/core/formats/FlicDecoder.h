#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane {

// One decoded picture of an FLC animation: width x height palette indices row by row, and 256
// colours of 8-bit red, green and blue.
struct FlicFrame {
    Bytes pixels;
    Bytes palette;

    bool operator==(const FlicFrame&) const = default;
};

// Plays an FLC animation (8-bit indexed, magic 0xAF12) frame by frame. Every frame is decoded on
// top of the previous one, so frames must be taken in order; to start over, build a new decoder
// over the same bytes. The decoder does not loop.
class FlicDecoder {
public:
    // Checks the header and indexes the frames; throws FormatError for a malformed file.
    explicit FlicDecoder(Bytes data);

    // Decodes the next frame and returns a copy of the picture and palette, or nothing once every
    // frame was returned. On FormatError the frame is not counted: the next call retries it, and
    // the picture keeps whatever the frame had already changed.
    std::optional<FlicFrame> nextFrame();
    // Passes over the next frame without decoding it (a player skips a damaged frame this way);
    // the picture keeps whatever a failed attempt had already changed.
    void skipFrame() {
        if (index_ < static_cast<std::int64_t>(frames_.size())) ++index_;
    }

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }
    std::int64_t frameCount() const { return frameCount_; }
    std::int64_t speed() const { return speed_; }

    // The largest picture accepted, in pixels (4096 x 4096): a 128-byte header must not be able to
    // claim gigabytes of picture.
    static constexpr std::int64_t maxPixels = 4096 * 4096;

private:
    struct FrameChunk {
        std::int64_t offset;
        std::int64_t size;
    };
    struct Payload;

    void decodeChunk(std::int64_t type, Payload& in);
    void decodePalette(Payload& in, bool sixBit);
    void decodeByteRun(Payload& in);
    void decodeLineDelta(Payload& in);
    void decodeWordDelta(Payload& in);
    void decodeCopy(Payload& in);

    std::int64_t width_ = 0;
    std::int64_t height_ = 0;
    std::int64_t frameCount_ = 0;
    std::int64_t speed_ = 0;
    Bytes data_;
    std::vector<FrameChunk> frames_;
    std::int64_t index_ = 0;
    Bytes pixels_;
    Bytes palette_;
};

}  // namespace quarvane
