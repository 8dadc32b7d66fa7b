#include "render/FlicPlayer.h"

namespace quarvane {

FlicPlayer::FlicPlayer(std::string name_, Bytes data_) : name(std::move(name_)), data(std::move(data_)), decoder(data) {}

void FlicPlayer::draw() {
    try {
        if (auto next = decoder.nextFrame()) frame = std::move(*next);
    } catch (const FormatError&) {
        // A damaged frame is skipped: the previous picture stays on screen and the film goes on.
        decoder.skipFrame();
    }
    ++index;
}

void FlicPlayer::rewind(std::int64_t n) {
    try {
        decoder = FlicDecoder(data);
    } catch (const FormatError&) {
        return;
    }
    index = 0;
    for (std::int64_t i = 0; i < n; ++i) draw();
}

}  // namespace quarvane
