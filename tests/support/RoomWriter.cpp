/*
 * Collects named layers and writes them as one CAM file. layer() encodes its frames with camFrame
 * before storing them, while rawLayer() stores the bytes as given. write() turns each layer into
 * one image entry carrying its name and depth.
 */
#include "support/RoomWriter.h"

#include "support/CAMWriter.h"

namespace quarvane::testing {

RoomWriter& RoomWriter::layer(std::string name, std::int32_t depth, const std::vector<CAMFrame>& frames) {
    std::vector<Bytes> encoded;
    for (const CAMFrame& frame : frames) encoded.push_back(camFrame(frame));
    return rawLayer(std::move(name), depth, std::move(encoded));
}

RoomWriter& RoomWriter::rawLayer(std::string name, std::int32_t depth, std::vector<Bytes> frames) {
    layers.push_back(Layer{std::move(name), depth, std::move(frames)});
    return *this;
}

Bytes RoomWriter::write() const {
    std::vector<FlexWriter::Entry> images;
    for (const Layer& layer : layers) images.push_back({camImage(layer.frames), layer.name, layer.depth});
    return camFile(palette, images);
}

// Index i has step i % 64 and tint i / 64. A tinted entry keeps the full step on its own channel
// and a third of it on the others, so index 100 (tint 1, step 36) is 36, 12, 12.
Bytes RoomWriter::defaultPalette() {
    Bytes out;
    for (int i = 0; i < 256; ++i) {
        const auto step = static_cast<std::uint8_t>(i % 64);
        const int tint = i / 64;  // 0 grey, 1 red, 2 green, 3 blue
        for (int channel = 0; channel < 3; ++channel)
            out.push_back(tint == 0 || tint == channel + 1 ? step : static_cast<std::uint8_t>(step / 3));
    }
    return out;
}

}  // namespace quarvane::testing
