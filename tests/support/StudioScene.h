#pragma once

#include <memory>

#include "support/WorldHarness.h"

namespace quarvane {
class FlicPlayer;
}

namespace quarvane::testing {

// Stages MiniGame's STUDIO (the harness is on that level) as the room view, caption and
// composition tests and the benchmark draw it: DANCER walking a quarter into its first frame with
// its GLOW texture on frame 1, HOLDER standing with a BANNER in its left hand, POSER held in the
// second frame of its walk while its running motion stands, GUEST standing; then STUDIO_SHOW (the
// flat object SPARK and a caption). The camera is STUDIO.
void stageStudio(WorldHarness& h);

// A 320 x 200 film of one frame, drawn: diagonal bands over a red ramp palette.
std::shared_ptr<FlicPlayer> studioFilm();

}  // namespace quarvane::testing
