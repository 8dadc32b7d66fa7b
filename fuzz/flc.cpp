// FLC animations: the header, the frame index and every frame's chunks, frame by frame.
#include <cstddef>
#include <cstdint>

#include "formats/FlicDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        quarvane::FlicDecoder decoder(quarvane::Bytes(data, data + size));
        const auto pixels = static_cast<std::size_t>(decoder.width() * decoder.height());
        while (auto frame = decoder.nextFrame()) {
            if (frame->pixels.size() != pixels || frame->palette.size() != 768) __builtin_trap();
        }
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
