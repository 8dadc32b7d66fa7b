#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarvane::testing {

// Measures of rendered or stored audio that every audio test shares: any sized range of numbers
// (signed 8-bit PCM, 16-bit output, float frames of one channel) in, plain figures out.

// Sign changes between neighbours (a sample below 0 against one of 0 or more).
template <typename Samples>
std::int64_t zeroCrossings(const Samples& samples) {
    std::int64_t count = 0;
    bool first = true, below = false;
    for (const auto x : samples) {
        const bool now = x < 0;
        if (!first && now != below) ++count;
        below = now;
        first = false;
    }
    return count;
}

// The frequency in Hz of a periodic signal at `rate` samples per second: the number of whole periods
// between its first and last rising zero crossing (each placed between its two samples by linear
// interpolation) over the time between them; 0 with fewer than two rising crossings.
template <typename Samples>
double frequency(const Samples& samples, double rate) {
    std::optional<double> firstRise;
    double lastRise = 0;
    std::int64_t rises = 0;
    double previous = 0;
    std::size_t i = 0;
    for (const auto sample : samples) {
        const auto x = static_cast<double>(sample);
        if (i > 0 && previous < 0 && x >= 0) {
            const double at = static_cast<double>(i - 1) + (-previous) / (x - previous);
            if (!firstRise) firstRise = at;
            lastRise = at;
            ++rises;
        }
        previous = x;
        ++i;
    }
    if (rises < 2) return 0;
    return static_cast<double>(rises - 1) * rate / (lastRise - *firstRise);
}

// The position of the first sample whose magnitude is above the threshold; none when there is none.
template <typename Samples>
std::optional<std::size_t> onset(const Samples& samples, double threshold) {
    std::size_t i = 0;
    for (const auto x : samples) {
        if (std::fabs(static_cast<double>(x)) > threshold) return i;
        ++i;
    }
    return std::nullopt;
}

// The root mean square; 0 for no samples.
template <typename Samples>
double rms(const Samples& samples) {
    double sum = 0;
    std::size_t n = 0;
    for (const auto x : samples) {
        sum += static_cast<double>(x) * static_cast<double>(x);
        ++n;
    }
    return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
}

// The largest magnitude; 0 for no samples.
template <typename Samples>
double peak(const Samples& samples) {
    double most = 0;
    for (const auto x : samples) most = std::fmax(most, std::fabs(static_cast<double>(x)));
    return most;
}

}  // namespace quarvane::testing
