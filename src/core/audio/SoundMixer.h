#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace quarvane {

struct SoundBank;
struct SoundLogs;
struct SoundSample;

// The sound effects of a running game mixed into one stream of 16-bit mono samples at 22050 a
// second. Every event of its sound logs (SoundLogs) is placed on the mixer's own sample timeline,
// ahead of the sample the audio thread renders next; voices play their 8-bit PCM with linear
// interpolation, rate segments, loops and loop releases, volume envelopes and the effects level.
//
// Threads: the main thread calls reset, keepUp and sync after each world tick; the audio thread
// calls render. One lock guards the mixer. sync takes it once per log entry it hands on (never
// while it reads the logs), so the audio thread waits at most for one entry; playhead() reads an
// atomic without it. render allocates nothing once `scratch` has the size of the block (it starts
// with room for `scratchSamples`): voices, envelopes and segments are all built on the main thread.
class SoundMixer {
public:
    static constexpr std::int64_t rate = 22050;
    static constexpr std::size_t scratchSamples = 4096;  // the largest chunk an audio feed asks for

    // A rate change: from `frame` samples after the voice's start on, the raw PCM position is
    // base + (offset - frame) x step.
    struct Segment {
        std::int64_t frame = 0;
        double base = 0;
        double step = 0;
    };
    // The loop-folded and the raw PCM position at a loop's release.
    struct Released {
        double base = 0;
        double raw = 0;
    };

    // One sound being mixed.
    struct Voice {
        std::int64_t handle = 0;
        std::vector<std::int8_t> pcm;  // at least 2 values
        std::int64_t loopStart = 0;
        std::int64_t loopEnd = 0;
        bool loops = false;      // started as a loop
        std::int64_t start = 0;  // sample number of its first sample
        std::int64_t volume = 0;  // level at the start, after the level table (0 to 254)
        std::int64_t tick0 = 0;
        double step = 0;  // PCM positions per output sample before any rate change
        std::int64_t end = std::numeric_limits<std::int64_t>::max();      // cut off from this sample on
        std::int64_t release = std::numeric_limits<std::int64_t>::max();  // loop released from here on
        std::optional<Released> released;  // worked out at the first sample after the release
        std::vector<Segment> segs;
        std::int64_t seg = -1;  // the segment in use, -1 before the first
        std::vector<double> xs;  // envelope times in seconds since tick 0
        std::vector<double> ys;  // envelope levels
        std::size_t cursor = 0;  // the envelope point in use
        std::int64_t lastTick = -1;  // tick of the last volume change

        // The raw PCM position `frame` samples after the start.
        double rawPos(std::int64_t frame) const;
        // Adds samples from..to-1 of the voice to `into` (whose element 0 is sample `from`), with
        // tick 0 at sample `zeroSample`; answers whether the voice has finished.
        bool mix(std::span<double> into, std::int64_t from, std::int64_t to, std::int64_t zeroSample);
    };

    explicit SoundMixer(std::int64_t zeroSample = 0);

    // The number of the next sample to render.
    std::int64_t playhead() const { return playhead_.load(std::memory_order_acquire); }
    // Drops every voice and everything taken of the logs, the effects level back to 100, and tick
    // 0 `pad` samples after the playhead.
    void reset(std::int64_t pad);
    // When the sample of `tick` lies before the playhead, moves tick 0 so that it lies `pad`
    // samples after it.
    void keepUp(std::int64_t tick, std::int64_t pad);
    // The effects level in percent from `tick` on.
    void setLevel(std::int64_t tick, std::int64_t sfx);
    // Starts a voice of the sample at `tick`; a PCM of fewer than 2 values plays nothing.
    void play(const SoundSample& sample, std::vector<std::int8_t> pcm, std::int64_t tick, std::int64_t volume,
              std::int64_t pitch, std::int64_t handle, bool looped);
    // The newest voice with the handle (nothing when there is none): a volume glided to over the
    // tick before `tick`, a new playback rate, its cut-off, its loop's release.
    void setVolume(std::int64_t handle, std::int64_t tick, std::int64_t volume);
    void setRate(std::int64_t handle, std::int64_t tick, std::int64_t rate);
    void stop(std::int64_t handle, std::int64_t tick);
    void release(std::int64_t handle, std::int64_t tick);
    // Takes the new entries of the logs (by the counts already taken), reading the samples from
    // `bank`. Main thread.
    void sync(const SoundLogs& logs, const SoundBank& bank);
    // Fills `into` with the next samples and advances the playhead by its length. Audio thread.
    void render(std::span<std::int16_t> into);
    // A whole sound history rendered offline: tick 0 at sample 0, up to `endTick`.
    static std::vector<std::int16_t> mix(const SoundLogs& logs, const SoundBank& bank, std::int64_t endTick);

    // Voices being mixed (a copy, for inspection).
    std::vector<Voice> voiceList();

private:
    // Log entries already taken, by log.
    struct Fed {
        std::size_t log = 0, volumes = 0, rates = 0, stops = 0, sfx = 0, releases = 0;
    };
    struct Level {
        std::int64_t tick = 0;
        std::int64_t sfx = 0;
    };

    // The level of a volume at a tick through the effects level's table. Under the lock.
    std::int64_t master(std::int64_t tick, std::int64_t volume);
    // The newest voice with the handle, or none. Under the lock.
    Voice* newest(std::int64_t handle);
    // The sample number of a tick under the current tick 0. Under the lock.
    std::int64_t sampleOf(std::int64_t tick) const;

    std::mutex lock_;
    std::vector<Voice> voices_;
    std::vector<double> scratch_;
    std::int64_t zeroSample_ = 0;
    Fed fed_;
    std::vector<Level> levels_{Level{0, 100}};
    std::map<std::int64_t, std::array<std::int32_t, 256>> tables_;
    std::atomic<std::int64_t> playhead_{0};
};

}  // namespace quarvane
