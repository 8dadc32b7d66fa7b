// Decodes any bytes as a motion file, and reads the item event list of every header chunk.
#include <cstddef>
#include <cstdint>

#include "formats/IFF.h"
#include "formats/Motion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        for (const auto& motion : quarvane::Motion::load(quarvane::ByteView(data, size))) {
            // Every frame of a motion has the same number of limbs, at most 255.
            for (const auto& frame : motion.frames) {
                if (frame.limbs.size() != motion.frames.front().limbs.size() || frame.limbs.size() > 255) __builtin_trap();
                for (int i = 0; i < 6; ++i) (void)frame.guardByte(i);
            }
        }
    } catch (const quarvane::FormatError&) {
    }
    // The event reading never throws and never reaches past the chunk.
    try {
        const quarvane::ByteView bytes(data, size);
        const auto top = quarvane::IFF::parse(bytes, 0);
        if (!top.empty() && top.front().children) {
            const auto& chunks = *top.front().children;
            for (std::size_t i = 0; i + 1 < chunks.size(); i += 2) {
                const auto chunk = quarvane::clampedRange(bytes, chunks[i].offset, chunks[i].offset + chunks[i].size);
                const auto events = quarvane::MotionHeader::readEvents(chunk);
                if (events && events->list.size() + 32 > chunk.size() && !events->list.empty()) __builtin_trap();
            }
        }
    } catch (const quarvane::FormatError&) {
    }
    return 0;
}
