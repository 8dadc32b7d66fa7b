/*
 * Mixes the world's sound logs into 16-bit samples at the mixer's rate. sync turns log entries not
 * yet taken into voices, volume envelopes, rate segments, releases and stops, taking the lock for
 * one entry at a time. render runs on the audio thread: it mixes every voice over the block at the
 * atomic playhead and drops the finished ones. Ticks map to samples through zeroSample, which
 * reset and keepUp move so that new sounds land at or after the playhead. mix renders a whole
 * history offline with a fresh mixer.
 */
#include "audio/SoundMixer.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundBank.h"
#include "audio/SoundLogs.h"
#include "formats/IntMath.h"
#include "game/Settings.h"

namespace quarvane {

namespace {

// Samples from tick 0 to `tick`: tick / 30 x 22050 in doubles, halves to even (735 a tick). Kept
// within +-2^52 so that sums and differences of sample numbers cannot overflow (2^52 samples are
// six thousand years).
std::int64_t tickOffset(std::int64_t tick) {
    constexpr std::int64_t farthest = std::int64_t{1} << 52;
    return std::clamp(roundHalfEven(static_cast<double>(tick) / 30.0 * static_cast<double>(SoundMixer::rate)), -farthest,
                      farthest);
}

double seconds(std::int64_t tick) { return static_cast<double>(tick) / 30.0; }

// A position at or past the loop's end folded back into the loop.
double fold(double pos, double loopStart, double loopLength) { return loopStart + std::fmod(pos - loopStart, loopLength); }

}  // namespace

// Unfolded position at a frame counted from the voice's start: the latest rate segment begun by
// then extends linearly from its base, and before any segment the initial step applies. Used to
// find the position at release.
double SoundMixer::Voice::rawPos(std::int64_t frame) const {
    for (auto s = segs.rbegin(); s != segs.rend(); ++s)
        if (s->frame <= frame) return s->base + static_cast<double>(frame - s->frame) * s->step;
    return static_cast<double>(frame) * step;
}

// Adds this voice to output samples from..to (into[0] is sample `from`) and returns true when it
// is finished: played past its PCM, or its end reached by this block. seg and cursor persist
// across calls, so each block resumes both scans where the last stopped.
bool SoundMixer::Voice::mix(std::span<double> into, std::int64_t from, std::int64_t to, std::int64_t zeroSample) {
    // A sample whose loopEnd is 0 never loops, since loopStart is not below 0.
    const bool looping = loops && loopStart < loopEnd;
    const auto last = static_cast<std::int64_t>(pcm.size()) - 1;
    const double lastPos = static_cast<double>(last);
    const double loopFrom = static_cast<double>(loopStart);
    const double loopTo = static_cast<double>(loopEnd);
    const double loopLength = loopTo - loopFrom;
    // Only samples between the voice's start and its end that fall inside this block are mixed.
    const std::int64_t first = std::max(start, from);
    const std::int64_t stopAt = std::min(end, to);
    const std::int8_t* values = pcm.data();
    const std::size_t points = xs.size();
    for (std::int64_t i = first; i < stopAt; ++i) {
        const std::int64_t f = i - start;
        while (seg + 1 < static_cast<std::int64_t>(segs.size()) && segs[static_cast<std::size_t>(seg + 1)].frame <= f) ++seg;
        double raw;
        if (seg < 0) {
            raw = static_cast<double>(f) * step;
        } else {
            const Segment& s = segs[static_cast<std::size_t>(seg)];
            raw = s.base + static_cast<double>(f - s.frame) * s.step;
        }

        double pos = raw;
        bool playsOut = !looping;
        if (looping) {
            // Folding: with a loop of 100 to 300, raw 350 gives 100 + fmod(250, 200) = 150.
            if (raw >= loopTo) pos = fold(raw, loopFrom, loopLength);
            // From the release sample on, the position leaves the loop. It continues from where
            // the loop had it at release and advances at the raw rate, so it can run off the PCM
            // and finish. The release point is computed once and kept.
            if (i >= release) {
                if (!released) {
                    const double r = rawPos(release - start);
                    released = Released{r >= loopTo ? fold(r, loopFrom, loopLength) : r, r};
                }
                pos = raw - released->raw + released->base;
                playsOut = true;
            }
        }
        // Only a non-looping or released voice finishes here, at the first frame past its last PCM
        // value.
        if (playsOut && pos > lastPos) return true;

        double v;
        if (pos >= lastPos) {
            v = values[last];
        } else if (!(pos > 0)) {
            v = values[0];  // a rate change logged before the voice's start can reach back before it
        } else {
            // Linear interpolation: pos 10.25 between values 4 and 8 gives 5.
            const auto k = static_cast<std::int64_t>(pos);
            const double a = values[k];
            v = a + (pos - static_cast<double>(k)) * (static_cast<double>(values[k + 1]) - a);
        }

        double level;
        if (points == 0) {
            level = static_cast<double>(volume);
        } else {
            // Seconds since tick 0 of the log, on the same scale as the seconds(tick) points that
            // setVolume writes.
            const double t = static_cast<double>(i - zeroSample) / static_cast<double>(rate);
            while (cursor + 1 < points && xs[cursor + 1] <= t) ++cursor;
            // Before the first envelope point the first level holds; after the last point the last
            // level holds.
            if (t < xs[0]) {
                level = ys[0];
            } else if (cursor + 1 < points) {
                // xs[cursor] <= t < xs[cursor + 1]
                level = ys[cursor] + (t - xs[cursor]) / (xs[cursor + 1] - xs[cursor]) * (ys[cursor + 1] - ys[cursor]);
            } else {
                level = ys[cursor];
            }
        }
        // Signed 8-bit value scaled to the 16-bit range and then by level/255: value 100 at level
        // 255 adds 25600.
        into[static_cast<std::size_t>(i - from)] += v * 256.0 * (level / 255.0);
    }
    return end <= to;
}

// The scratch buffer is sized once, so feed-sized blocks never allocate in render.
SoundMixer::SoundMixer(std::int64_t zeroSample) : scratch_(scratchSamples, 0.0), zeroSample_(zeroSample) {}

std::int64_t SoundMixer::sampleOf(std::int64_t tick) const { return satAdd(zeroSample_, tickOffset(tick)); }

void SoundMixer::reset(std::int64_t pad) {
    const std::lock_guard guard(lock_);
    voices_.clear();
    fed_ = Fed{};
    levels_.assign(1, Level{0, 100});
    // Tick 0 maps to `pad` samples past the current playhead; voices, taken counts and level
    // history start over.
    zeroSample_ = satAdd(playhead_.load(std::memory_order_relaxed), pad);
}

void SoundMixer::keepUp(std::int64_t tick, std::int64_t pad) {
    const std::lock_guard guard(lock_);
    const std::int64_t head = playhead_.load(std::memory_order_relaxed);
    // Example: head 10000, pad 1470, tick 2 (1470 samples) gives zeroSample 10000, so tick 2 maps
    // to 11470 = head + pad.
    if (sampleOf(tick) < head) zeroSample_ = satAdd(satAdd(pad, head), -tickOffset(tick));
}

void SoundMixer::setLevel(std::int64_t tick, std::int64_t sfx) {
    const std::lock_guard guard(lock_);
    // A tick-0 level sent first replaces the initial 100 instead of adding an entry; master picks
    // the last-appended level whose tick is at or before the asked tick.
    if (levels_.size() == 1 && levels_[0].tick == 0 && tick == 0)
        levels_[0].sfx = sfx;
    else
        levels_.push_back(Level{tick, sfx});
}

// Maps a volume, clamped to 0..255, through the table of the effects percentage in force at
// `tick`, building each percentage's table once; its callers hold the lock.
std::int64_t SoundMixer::master(std::int64_t tick, std::int64_t volume) {
    std::int64_t percent = levels_.front().sfx;
    for (auto l = levels_.rbegin(); l != levels_.rend(); ++l) {
        if (l->tick <= tick) {
            percent = l->sfx;
            break;
        }
    }
    auto table = tables_.find(percent);
    if (table == tables_.end()) table = tables_.emplace(percent, MasterVolume::table(percent)).first;
    return table->second[static_cast<std::size_t>(std::clamp<std::int64_t>(volume, 0, 255))];
}

// Only the latest voice with a handle answers to it, so a reused handle controls only its last
// sound.
SoundMixer::Voice* SoundMixer::newest(std::int64_t handle) {
    for (auto v = voices_.rbegin(); v != voices_.rend(); ++v)
        if (v->handle == handle) return &*v;
    return nullptr;
}

void SoundMixer::play(const SoundSample& sample, std::vector<std::int8_t> pcm, std::int64_t tick, std::int64_t volume,
                      std::int64_t pitch, std::int64_t handle, bool looped) {
    // Interpolation reads a value and its successor, so a voice needs at least two.
    if (pcm.size() < 2) return;
    Voice voice;
    voice.handle = handle;
    voice.pcm = std::move(pcm);
    voice.loopStart = sample.loopStart;
    voice.loopEnd = sample.loopEnd;
    voice.loops = looped;
    voice.tick0 = tick;
    // Exact in doubles for every rate and pitch a sample or script can give.
    voice.step = std::max(static_cast<double>(sample.rate) - static_cast<double>(pitch), 1.0) / static_cast<double>(rate);
    // The voice is built before locking; only the tick mapping and the level tables need the lock.
    const std::lock_guard guard(lock_);
    voice.start = sampleOf(tick);
    voice.volume = master(tick, volume);
    voices_.push_back(std::move(voice));
}

void SoundMixer::setVolume(std::int64_t handle, std::int64_t tick, std::int64_t volume) {
    const std::lock_guard guard(lock_);
    Voice* v = newest(handle);
    if (!v) return;
    const std::int64_t level = master(tick, volume);
    // A second change at the same tick replaces the last target instead of adding a point.
    if (tick == v->lastTick && !v->ys.empty()) {
        v->ys.back() = static_cast<double>(level);
        return;
    }
    v->lastTick = tick;
    // The first change after the start anchors the envelope at the start volume; a change at the
    // start tick itself needs no anchor.
    if (v->xs.empty() && v->tick0 < tick) {
        v->xs.push_back(seconds(v->tick0));
        v->ys.push_back(static_cast<double>(v->volume));
    }
    if (!v->xs.empty()) {
        // Hold the old level until one tick before, then glide.
        const double held = v->ys.back();
        // A change at tick 60 from 200 to 100 adds (59/30 s, 200) then (2 s, 100).
        v->xs.push_back(seconds(std::max<std::int64_t>(tick - 1, 0)));
        v->ys.push_back(held);
    }
    v->xs.push_back(seconds(tick));
    v->ys.push_back(static_cast<double>(level));
}

void SoundMixer::setRate(std::int64_t handle, std::int64_t tick, std::int64_t newRate) {
    const std::lock_guard guard(lock_);
    Voice* v = newest(handle);
    if (!v) return;
    // Frame of the change counted from the voice's start sample: tickOffset(tick) + zeroSample -
    // start, saturating.
    const std::int64_t frame = satAdd(tickOffset(tick), satAdd(zeroSample_, -v->start));
    const Segment last = v->segs.empty() ? Segment{0, 0, v->step} : v->segs.back();
    // Not clamped: rate 0 holds the voice on one value.
    v->segs.push_back(Segment{frame, last.base + last.step * static_cast<double>(frame - last.frame),
                              static_cast<double>(newRate) / static_cast<double>(rate)});
}

void SoundMixer::stop(std::int64_t handle, std::int64_t tick) {
    const std::lock_guard guard(lock_);
    // Setting end lets mix report the voice finished once a block reaches that sample.
    if (Voice* v = newest(handle)) v->end = sampleOf(tick);
}

void SoundMixer::release(std::int64_t handle, std::int64_t tick) {
    const std::lock_guard guard(lock_);
    if (Voice* v = newest(handle)) v->release = sampleOf(tick);
}

// Each log is read from the count taken by the last sync, so a repeated call applies only new
// entries.
void SoundMixer::sync(const SoundLogs& logs, const SoundBank& bank) {
    Fed from;
    {
        const std::lock_guard guard(lock_);
        from = fed_;
    }
    // Every call below takes the lock for its one entry only, so the audio thread never waits
    // for a whole sync. Starts come before volume changes, volumes before rates, rates before
    // releases, releases before stops, whatever their ticks.
    for (std::size_t i = from.sfx; i < logs.sfxLog.size(); ++i) setLevel(logs.sfxLog[i].tick, logs.sfxLog[i].sfx);
    const auto samples = static_cast<std::int64_t>(bank.samples.size());
    for (std::size_t i = from.log; i < logs.soundLog.size(); ++i) {
        const SoundEvent& e = logs.soundLog[i];
        // A sound started in the bank of another language (the language changed since) may name
        // no sample of this one: it is skipped rather than read out of the bank.
        if (e.index < 0 || e.index >= samples) continue;
        play(bank.samples[static_cast<std::size_t>(e.index)], bank.pcm(e.index), e.tick, e.volume, e.pitch, e.handle,
             logs.soundLoops.contains(e.handle));
    }
    for (std::size_t i = from.volumes; i < logs.soundVolumes.size(); ++i)
        setVolume(logs.soundVolumes[i].handle, logs.soundVolumes[i].tick, logs.soundVolumes[i].volume);
    for (std::size_t i = from.rates; i < logs.soundRates.size(); ++i)
        setRate(logs.soundRates[i].handle, logs.soundRates[i].tick, logs.soundRates[i].rate);
    for (std::size_t i = from.releases; i < logs.soundReleases.size(); ++i)
        release(logs.soundReleases[i].handle, logs.soundReleases[i].tick);
    for (std::size_t i = from.stops; i < logs.soundStops.size(); ++i)
        stop(logs.soundStops[i].handle, logs.soundStops[i].tick);

    // Record how far each log was read; the next sync starts from these counts.
    const Fed taken{logs.soundLog.size(),  logs.soundVolumes.size(), logs.soundRates.size(),
                    logs.soundStops.size(), logs.sfxLog.size(),      logs.soundReleases.size()};
    const std::lock_guard guard(lock_);
    fed_ = taken;
}

void SoundMixer::render(std::span<std::int16_t> into) {
    const std::lock_guard guard(lock_);
    const std::size_t n = into.size();
    if (scratch_.size() < n) scratch_.assign(n, 0.0);  // only for blocks beyond scratchSamples
    std::fill_n(scratch_.begin(), n, 0.0);
    const std::span<double> block(scratch_.data(), n);
    const std::int64_t from = playhead_.load(std::memory_order_relaxed);
    const std::int64_t to = from + static_cast<std::int64_t>(n);

    // One pass: mix every voice and close the gaps of the finished ones in place, keeping the
    // order (moves only, nothing allocated).
    std::size_t kept = 0;
    for (std::size_t k = 0; k < voices_.size(); ++k) {
        // A finished voice is not moved, so erase removes it.
        if (voices_[k].mix(block, from, to, zeroSample_)) continue;
        if (kept != k) voices_[kept] = std::move(voices_[k]);
        ++kept;
    }
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(kept), voices_.end());

    for (std::size_t k = 0; k < n; ++k)
        into[k] = static_cast<std::int16_t>(std::clamp(std::nearbyint(block[k]), -32768.0, 32767.0));
    // The playhead advances by the block size; reset and keepUp read it to place new sounds.
    playhead_.store(to, std::memory_order_release);
}

std::vector<std::int16_t> SoundMixer::mix(const SoundLogs& logs, const SoundBank& bank, std::int64_t endTick) {
    // zeroSample 0 makes tick 0 sample 0 of the output.
    SoundMixer mixer(0);
    mixer.sync(logs, bank);
    // Output length rounded up: endTick 1 gives 735 samples, and a negative endTick gives none.
    const double samples = std::ceil(static_cast<double>(std::max<std::int64_t>(endTick, 0)) / 30.0 * static_cast<double>(rate));
    std::vector<std::int16_t> out(static_cast<std::size_t>(truncToInt64(samples)));
    // Rendered in feed-sized blocks: the same samples as one block, without a mixing buffer of
    // the whole history.
    const std::span<std::int16_t> all(out);
    for (std::size_t at = 0; at < out.size(); at += scratchSamples)
        mixer.render(all.subspan(at, std::min(scratchSamples, out.size() - at)));
    return out;
}

std::vector<SoundMixer::Voice> SoundMixer::voiceList() {
    const std::lock_guard guard(lock_);
    // Returns a copy taken under the lock, so the caller can read it while the audio thread keeps
    // mixing.
    return voices_;
}

}  // namespace quarvane
