#pragma once

#include "support/WorldHarness.h"

namespace quarvane::testing {

// Stages MiniGame's STUDIO (the harness is on that level) as the room view, caption and
// composition tests and the benchmark draw it: DANCER walking a quarter into its first frame with
// its GLOW texture on frame 1, HOLDER standing with a BANNER in its left hand, POSER held in the
// second frame of its walk while its running motion stands, GUEST standing; then STUDIO_SHOW (the
// flat object SPARK and a caption). The camera is STUDIO.
void stageStudio(WorldHarness& h);

}  // namespace quarvane::testing
