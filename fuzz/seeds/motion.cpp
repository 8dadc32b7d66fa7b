/*
 * Registers the same three motions written twice by MotionWriter, once with raw frames and once
 * with compressed frames.
 */
#include "Seeds.h"
#include "support/MotionWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::Motion;
using quarvane::MotionFrame;
using W = quarvane::testing::MotionWriter;

// frames builds count frames, each with limbs entries, derived from the frame index t. For t = 2
// the first triple is {2, 4, 98} and limb 1 is {-1, 0, -1}, because 2 % 3 is not zero.
std::vector<MotionFrame> frames(int count, int limbs) {
    std::vector<MotionFrame> out;
    for (int t = 0; t < count; ++t) {
        MotionFrame f{{t, 2 * t, 100 - t}, {t, 0, -t}, {}};
        for (int i = 0; i < limbs; ++i) f.limbs.push_back({i - t, 0, t % 3 == 0 ? 5 : -i});
        out.push_back(std::move(f));
    }
    return out;
}

const int registered = quarvane::seeds::add("motion", [] {
    // WALK has four frames, STAND has one frame and no optional last value, and KICK has only two
    // limbs per frame.
    const std::vector<Motion> motions = {
        {"WALK", frames(4, 6), 3, 1, 10, 4, 2, true},
        {"STAND", frames(1, 6), 5, 0, 0, 0, 0, std::nullopt},
        {"KICK", frames(3, 2), 2, 8, 200, 1, 3, false},
    };
    return std::vector<quarvane::seeds::Seed>{
        {"raw.mtn", W::file(motions, W::Frames::raw)},
        {"compressed.mtn", W::file(motions, W::Frames::compressed)},
    };
});

}  // namespace
