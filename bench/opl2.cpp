// The AdLib music's per-sample work on the audio thread: the OPL2 emulation with every channel
// keyed (feedback, vibrato and tremolo on) and with every channel silent, and the register
// stream's render of one 4096-sample feed chunk with a burst of 245 writes at one sample and with
// one write per driver service. "realtime" is the multiple of real time (49716 samples a second)
// that one core reaches.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "audio/OPL2.h"
#include "audio/OPL2Stream.h"

namespace {

using namespace quarvane;
using Write = AdLibSequencer::Write;

constexpr std::size_t chunk = 4096;

// Registers 0x01 to 0xF5 of a chip playing nine held notes with feedback, vibrato and tremolo on
// both operators (modulators at half level, carriers full), frequency modulation on even
// channels and additive on odd ones, deep depths.
std::array<int, 0x100> busyImage() {
    std::array<int, 0x100> regs{};
    regs[0x01] = 0x20;
    regs[0xBD] = 0xC0;
    constexpr std::array<int, 9> modulatorSlot{0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
    for (int c = 0; c < 9; ++c) {
        const int m = modulatorSlot[static_cast<std::size_t>(c)];
        for (const int op : {m, m + 3}) {
            regs[static_cast<std::size_t>(0x20 + op)] = 0xE0 | (op == m ? 2 : 1);  // am, vib, egt
            regs[static_cast<std::size_t>(0x40 + op)] = op == m ? 0x50 : 0x40;
            regs[static_cast<std::size_t>(0x60 + op)] = 0xF4;
            regs[static_cast<std::size_t>(0x80 + op)] = 0x23;
            regs[static_cast<std::size_t>(0xE0 + op)] = c % 4;
        }
        const int fnum = 400 + 60 * c;
        regs[static_cast<std::size_t>(0xA0 + c)] = fnum & 0xFF;
        regs[static_cast<std::size_t>(0xB0 + c)] = 0x20 | (2 + c % 4) << 2 | fnum >> 8;
        regs[static_cast<std::size_t>(0xC0 + c)] = 0x0C | (c & 1);  // feedback 6
    }
    return regs;
}

OPL2 busyChip() {
    OPL2 chip;
    const std::array<int, 0x100> regs = busyImage();
    for (int r = 0x01; r <= 0xF5; ++r) chip.write(r, regs[static_cast<std::size_t>(r)]);
    return chip;
}

void report(benchmark::State& state, std::size_t samplesPerIteration) {
    const double samples = static_cast<double>(state.iterations()) * static_cast<double>(samplesPerIteration);
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.counters["realtime"] = benchmark::Counter(samples / OPL2::rate, benchmark::Counter::kIsRate);
}

void BM_OPL2GenerateAllKeyed(benchmark::State& state) {
    OPL2 chip = busyChip();
    std::vector<std::int16_t> out;
    chip.generate(OPL2::rate / 4, out);  // past the attack and into the decay
    out.clear();
    out.reserve(chunk);
    for (auto _ : state) {
        out.clear();
        chip.generate(chunk, out);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, chunk);
}
BENCHMARK(BM_OPL2GenerateAllKeyed);

void BM_OPL2GenerateSilent(benchmark::State& state) {
    OPL2 chip;
    std::vector<std::int16_t> out;
    out.reserve(chunk);
    for (auto _ : state) {
        out.clear();
        chip.generate(chunk, out);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, chunk);
}
BENCHMARK(BM_OPL2GenerateSilent);

// Renders chunks of the busy chip; before each, `writesFor(clock)` gives the writes to queue.
template <typename Writes>
void renderChunks(benchmark::State& state, Writes&& writesFor) {
    OPL2Stream stream;
    stream.push(writesFor(0));
    std::vector<float> out(chunk);
    stream.render(out.data(), chunk);
    std::int64_t clock = chunk;
    for (auto _ : state) {
        state.PauseTiming();
        stream.push(writesFor(clock));
        state.ResumeTiming();
        stream.render(out.data(), chunk);
        clock += static_cast<std::int64_t>(chunk);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, chunk);
}

// The whole register image again, all at one sample (as after a driver start-up).
void BM_OPL2StreamRenderBurst(benchmark::State& state) {
    const std::array<int, 0x100> regs = busyImage();
    renderChunks(state, [&](std::int64_t clock) {
        std::vector<Write> writes;
        for (int r = 0x01; r <= 0xF5; ++r)
            writes.push_back(Write{clock + 100, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(regs[static_cast<std::size_t>(r)])});
        return writes;
    });
}
BENCHMARK(BM_OPL2StreamRenderBurst);

// One F-number write at every service start (every 828 or 829 samples) of the chunk.
void BM_OPL2StreamRenderPerService(benchmark::State& state) {
    const std::array<int, 0x100> regs = busyImage();
    bool first = true;
    renderChunks(state, [&](std::int64_t clock) {
        std::vector<Write> writes;
        if (first) {
            for (int r = 0x01; r <= 0xF5; ++r)
                writes.push_back(Write{0, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(regs[static_cast<std::size_t>(r)])});
            first = false;
        }
        for (std::int64_t s = clock * 60 / OPL2::rate + 1; s * OPL2::rate / 60 < clock + static_cast<std::int64_t>(chunk); ++s)
            writes.push_back(Write{s * OPL2::rate / 60, static_cast<std::uint8_t>(0xA0 + s % 9), static_cast<std::uint8_t>(s)});
        return writes;
    });
}
BENCHMARK(BM_OPL2StreamRenderPerService);

}  // namespace
