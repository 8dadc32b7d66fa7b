#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "audio/SoundEvents.h"

namespace quarvane {

struct TickHandle {  // a sound stopped or released
    std::int64_t tick = 0;
    std::int64_t handle = 0;
    bool operator==(const TickHandle&) const = default;
};
struct SoundVolume {
    std::int64_t tick = 0;
    std::int64_t handle = 0;
    std::int64_t volume = 0;
    bool operator==(const SoundVolume&) const = default;
};
struct SoundRate {
    std::int64_t tick = 0;
    std::int64_t handle = 0;
    std::int64_t rate = 0;
    bool operator==(const SoundRate&) const = default;
};
struct SfxLevel {
    std::int64_t tick = 0;
    std::int64_t sfx = 0;
    bool operator==(const SfxLevel&) const = default;
};

// The tick-stamped sound logs the effects mixer reads: sounds started, their volume and rate
// changes, loop releases and stops, the effects level, and which sounds loop. The world keeps
// them (a base of its audio state); logs only grow, so the mixer takes them by the count already
// taken.
struct SoundLogs {
    std::vector<SoundEvent> soundLog;
    std::vector<TickHandle> soundStops;
    std::vector<TickHandle> soundReleases;
    std::vector<SoundVolume> soundVolumes;
    std::vector<SfxLevel> sfxLog{SfxLevel{0, 100}};  // effects level changes; never empty
    std::set<std::int64_t> soundLoops;
    std::vector<SoundRate> soundRates;
};

}  // namespace quarvane
