// The effects mixer's reading of a world: its sync with the world's sound logs and the offline mix
// of a world's whole sound history. They live here because the mixer (audio/) never includes the
// world.
#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/SoundBank.h"
#include "audio/SoundMixer.h"
#include "formats/IntMath.h"
#include "world/World.h"

namespace quarvane {

void SoundMixer::sync(const World& world) {
    const std::shared_ptr<const SoundBank> bank = world.soundBank();
    Fed from;
    {
        const std::lock_guard guard(lock_);
        from = fed_;
    }
    // Every call below takes the lock for its one entry only, so the audio thread never waits
    // for a whole sync. Starts come before volume changes, volumes before rates, rates before
    // releases, releases before stops, whatever their ticks.
    for (std::size_t i = from.sfx; i < world.sfxLog.size(); ++i) setLevel(world.sfxLog[i].tick, world.sfxLog[i].sfx);
    const auto samples = static_cast<std::int64_t>(bank->samples.size());
    for (std::size_t i = from.log; i < world.soundLog.size(); ++i) {
        const SoundEvent& e = world.soundLog[i];
        // A sound started in the bank of another language (the language changed since) may name
        // no sample of this one: it is skipped rather than read out of the bank.
        if (e.index < 0 || e.index >= samples) continue;
        play(bank->samples[static_cast<std::size_t>(e.index)], bank->pcm(e.index), e.tick, e.volume, e.pitch, e.handle,
             world.soundLoops.contains(e.handle));
    }
    for (std::size_t i = from.volumes; i < world.soundVolumes.size(); ++i)
        setVolume(world.soundVolumes[i].handle, world.soundVolumes[i].tick, world.soundVolumes[i].volume);
    for (std::size_t i = from.rates; i < world.soundRates.size(); ++i)
        setRate(world.soundRates[i].handle, world.soundRates[i].tick, world.soundRates[i].rate);
    for (std::size_t i = from.releases; i < world.soundReleases.size(); ++i)
        release(world.soundReleases[i].handle, world.soundReleases[i].tick);
    for (std::size_t i = from.stops; i < world.soundStops.size(); ++i)
        stop(world.soundStops[i].handle, world.soundStops[i].tick);

    const Fed taken{world.soundLog.size(),  world.soundVolumes.size(), world.soundRates.size(),
                    world.soundStops.size(), world.sfxLog.size(),      world.soundReleases.size()};
    const std::lock_guard guard(lock_);
    fed_ = taken;
}

std::vector<std::int16_t> SoundMixer::mix(const World& world, std::int64_t endTick) {
    SoundMixer mixer(0);
    mixer.sync(world);
    const double samples = std::ceil(static_cast<double>(std::max<std::int64_t>(endTick, 0)) / 30.0 * static_cast<double>(rate));
    std::vector<std::int16_t> out(static_cast<std::size_t>(truncToInt64(samples)));
    // Rendered in feed-sized blocks: the same samples as one block, without a mixing buffer of
    // the whole history.
    const std::span<std::int16_t> all(out);
    for (std::size_t at = 0; at < out.size(); at += scratchSamples)
        mixer.render(all.subspan(at, std::min(scratchSamples, out.size() - at)));
    return out;
}

}  // namespace quarvane
