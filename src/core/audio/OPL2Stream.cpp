/*
 * Feeds sample-stamped register writes to the emulated chip at their rendered sample while the
 * audio thread pulls its output. push appends writes to a queue, and render moves a head index
 * through that queue. For each step it applies every due write, then has the chip generate up to
 * the next write's sample or the block end, then converts the result to floats. reset and keepUp
 * set the pad that maps write stamps to rendered samples, and every call works under the one
 * mutex.
 */
#include "audio/OPL2Stream.h"

#include <algorithm>

namespace quarvane {

OPL2Stream::OPL2Stream() { scratch_.reserve(scratchSamples); }

void OPL2Stream::reset(std::int64_t pad) {
    const std::lock_guard guard(lock_);
    chip_ = OPL2();
    queue_.clear();
    head_ = 0;
    clock_ = 0;
    pad_ = pad;
    lead_ = pad;
}

void OPL2Stream::keepUp(std::int64_t sample) {
    const std::lock_guard guard(lock_);
    // A write that would land before the rendered clock moves the pad so it lands `lead` samples
    // after it: clock 1000, lead 256, sample 500 gives pad 756, so the write applies at 1256.
    if (sample + pad_ < clock_) pad_ = clock_ + lead_ - sample;
}

void OPL2Stream::push(const std::vector<AdLibSequencer::Write>& writes) {
    if (writes.empty()) return;
    const std::lock_guard guard(lock_);
    queue_.insert(queue_.end(), writes.begin(), writes.end());
}

void OPL2Stream::render(float* into, std::size_t count) {
    const std::lock_guard guard(lock_);
    scratch_.clear();
    const std::int64_t end = clock_ + static_cast<std::int64_t>(count);
    while (clock_ < end) {
        std::int64_t stop = end;
        while (head_ < queue_.size()) {
            const AdLibSequencer::Write& write = queue_[head_];
            const std::int64_t at = write.sample + pad_;
            // Late writes keep the condition false and apply now, before this run's output is
            // generated.
            if (at > clock_) {
                stop = std::min(at, end);
                break;
            }
            chip_.write(write.reg, write.value);
            ++head_;
        }
        chip_.generate(static_cast<std::size_t>(stop - clock_), scratch_);
        clock_ = stop;
    }
    if (head_ >= compactAt) {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    for (std::size_t i = 0; i < count; ++i) into[i] = static_cast<float>(scratch_[i]) / 32768.0F;
}

std::int64_t OPL2Stream::clock() {
    const std::lock_guard guard(lock_);
    return clock_;
}

std::int64_t OPL2Stream::pad() {
    const std::lock_guard guard(lock_);
    return pad_;
}

std::size_t OPL2Stream::queueLength() {
    const std::lock_guard guard(lock_);
    return queue_.size();
}

std::size_t OPL2Stream::head() {
    const std::lock_guard guard(lock_);
    return head_;
}

}  // namespace quarvane
