// Decodes any bytes as a motion file.
#include <cstddef>
#include <cstdint>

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
    return 0;
}
