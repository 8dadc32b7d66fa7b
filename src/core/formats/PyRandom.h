#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quarvane {

// The simulation's one source of randomness: 32-bit Mersenne Twister (MT19937) seeded through the
// reference array routine, with integer draws by bit-length rejection. It draws exactly what
// Python's `random` module draws for the same seed, so sequences can be checked against python3.
// A plain value: copying it copies the whole state.
class PyRandom {
public:
    static constexpr int stateWords = 624;

    // The saved form, as stored in session recordings ("mt" and "index").
    struct State {
        std::vector<std::uint32_t> mt;
        std::int64_t index = stateWords;
        bool operator==(const State&) const = default;
    };

    // The seed's sign is ignored: seeds 5 and -5 give the same generator.
    explicit PyRandom(std::int64_t seed);

    std::uint32_t next32();
    // k random bits (the low 64 bits of a k-bit draw when k > 64); k <= 0 spends one word, gives 0.
    std::uint64_t getrandbits(std::int64_t k);
    // Uniform in 0 ... n-1. Throws std::invalid_argument when n < 1 (no value can be drawn).
    std::int64_t randbelow(std::int64_t n);
    // Uniform in a ... b. Throws std::invalid_argument when b < a.
    std::int64_t randint(std::int64_t a, std::int64_t b);

    State state() const;
    // Installs a saved state. A state that is not 624 words with an index in 0 ... 624 is refused
    // with FormatError and the generator is left unchanged.
    void setState(const State& state);

    // Uniform in 0 ... n-1 for any unsigned n, n == 0 standing for 2^64; randbelow(n) for n >= 1
    // draws exactly the same.
    std::uint64_t below(std::uint64_t n);

private:
    void regenerate();

    std::array<std::uint32_t, stateWords> mt_{};
    int index_ = stateWords;
};

}  // namespace quarvane
