#include "formats/PyRandom.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

#include "formats/FormatError.h"

namespace quarvane {

PyRandom::PyRandom(std::int64_t seed) {
    // Key: the seed's magnitude in 32-bit words, least significant first, no leading zero words.
    // Negating in unsigned arithmetic gives 2^63 for the most negative seed without overflow.
    const std::uint64_t magnitude = seed < 0 ? 0 - static_cast<std::uint64_t>(seed) : static_cast<std::uint64_t>(seed);
    std::uint32_t key[2] = {static_cast<std::uint32_t>(magnitude), static_cast<std::uint32_t>(magnitude >> 32)};
    const int keyLength = key[1] != 0 ? 2 : 1;

    mt_[0] = 19650218u;
    for (int i = 1; i < stateWords; ++i)
        mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);

    int i = 1;
    int j = 0;
    for (int n = stateWords > keyLength ? stateWords : keyLength; n > 0; --n) {
        mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525u)) + key[j] + static_cast<std::uint32_t>(j);
        ++i;
        ++j;
        if (i >= stateWords) {
            mt_[0] = mt_[stateWords - 1];
            i = 1;
        }
        if (j >= keyLength) j = 0;
    }
    for (int n = stateWords - 1; n > 0; --n) {
        mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
        ++i;
        if (i >= stateWords) {
            mt_[0] = mt_[stateWords - 1];
            i = 1;
        }
    }
    mt_[0] = 0x80000000u;
    index_ = stateWords;
}

void PyRandom::regenerate() {
    // In place and in order: later words see the ones already replaced in this pass.
    for (int i = 0; i < stateWords; ++i) {
        const std::uint32_t y = (mt_[i] & 0x80000000u) | (mt_[(i + 1) % stateWords] & 0x7FFFFFFFu);
        mt_[i] = mt_[(i + 397) % stateWords] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908B0DFu : 0u);
    }
    index_ = 0;
}

std::uint32_t PyRandom::next32() {
    if (index_ >= stateWords) regenerate();
    std::uint32_t y = mt_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

std::uint64_t PyRandom::getrandbits(std::int64_t k) {
    if (k <= 0) {
        next32();
        return 0;
    }
    if (k <= 32) return next32() >> (32 - k);
    const std::uint64_t low = next32();
    if (k <= 64) return (std::uint64_t{next32() >> (64 - k)} << 32) | low;
    const std::uint64_t high = next32();
    // The rest of a k-bit value lies above the 64 bits returned: drawn only to keep the sequence.
    for (std::int64_t words = (k + 31) / 32 - 2; words > 0; --words) next32();
    return (high << 32) | low;
}

std::uint64_t PyRandom::below(std::uint64_t n) {
    if (n == 0) {
        // 2^64 has 65 bits: three words per attempt, accepted when bit 64 is clear.
        for (;;) {
            const std::uint64_t low = next32();
            const std::uint64_t high = next32();
            if ((next32() >> 31) == 0) return (high << 32) | low;
        }
    }
    const int k = std::bit_width(n);
    std::uint64_t r = getrandbits(k);
    while (r >= n) r = getrandbits(k);
    return r;
}

std::int64_t PyRandom::randbelow(std::int64_t n) {
    if (n < 1) throw std::invalid_argument("randbelow(" + std::to_string(n) + "): empty range");
    return static_cast<std::int64_t>(below(static_cast<std::uint64_t>(n)));
}

std::int64_t PyRandom::randint(std::int64_t a, std::int64_t b) {
    if (b < a)
        throw std::invalid_argument("randint(" + std::to_string(a) + ", " + std::to_string(b) + "): empty range");
    // The width b - a + 1 may exceed the signed range (and is 2^64, held as 0, for the full
    // range), so it and the sum are taken modulo 2^64; the result always lies in a ... b.
    const std::uint64_t width = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a) + 1;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + below(width));
}

PyRandom::State PyRandom::state() const { return State{{mt_.begin(), mt_.end()}, index_}; }

void PyRandom::setState(const State& state) {
    if (state.mt.size() != stateWords)
        throw FormatError("random generator state has " + std::to_string(state.mt.size()) + " words, not 624");
    if (state.index < 0 || state.index > stateWords)
        throw FormatError("random generator state index " + std::to_string(state.index) + " outside 0...624");
    std::copy(state.mt.begin(), state.mt.end(), mt_.begin());
    index_ = static_cast<int>(state.index);
}

}  // namespace quarvane
