#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/OPL2Stream.h"
#include "support/AllocationCounter.h"

namespace quarvane {
namespace {

using testing::allocationsOf;

using Write = AdLibSequencer::Write;

// A held full-level sine on the carrier of `channel`, keyed on at `keyAt` (all else at `setupAt`).
std::vector<Write> note(std::int64_t setupAt, std::int64_t keyAt, int channel = 0) {
    const auto op = static_cast<std::uint8_t>(channel / 3 * 8 + channel % 3 + 3);
    const auto c = static_cast<std::uint8_t>(channel);
    return {{setupAt, static_cast<std::uint8_t>(0x20 + op), 0x21}, {setupAt, static_cast<std::uint8_t>(0x60 + op), 0xF0},
            {setupAt, static_cast<std::uint8_t>(0x80 + op), 0x00}, {setupAt, static_cast<std::uint8_t>(0xA0 + c), 0x44},
            {keyAt, static_cast<std::uint8_t>(0xB0 + c), 0x32}};
}

std::vector<float> rendered(OPL2Stream& stream, std::size_t count) {
    std::vector<float> out(count, 99.0F);
    stream.render(out.data(), count);
    return out;
}

std::size_t firstSound(const std::vector<float>& samples) {
    std::size_t i = 0;
    while (i < samples.size() && samples[i] == 0.0F) ++i;
    return i;
}

TEST(OPL2Stream, WritesApplyAtTheirSamplePlusPad) {
    OPL2Stream stream;
    stream.reset(300);
    stream.push(note(0, 1000));
    const std::vector<float> out = rendered(stream, 2000);
    EXPECT_EQ(firstSound(out), 1300u);
    // The first sample of the note: the sine at phase 0, 12 / 32768.
    EXPECT_EQ(out[1300], 12.0F / 32768.0F);
}

TEST(OPL2Stream, KeepUpMovesLateWritesLeadSamplesAhead) {
    OPL2Stream stream;
    stream.reset(4617);
    rendered(stream, 10000);
    stream.keepUp(20000);  // on time: nothing changes
    EXPECT_EQ(stream.pad(), 4617);
    stream.keepUp(5000);  // 5000 + 4617 < 10000
    EXPECT_EQ(stream.pad(), 9617);
    stream.push(note(5000, 5000));
    EXPECT_EQ(firstSound(rendered(stream, 10000)), 4617u);
}

TEST(OPL2Stream, ResetStartsFromASilentChip) {
    OPL2Stream stream;
    stream.push(note(0, 0));
    EXPECT_NE(firstSound(rendered(stream, 1000)), 1000u);
    stream.push(note(5000, 5000));
    stream.reset(0);
    EXPECT_EQ(stream.clock(), 0);
    EXPECT_EQ(stream.queueLength(), 0u);
    EXPECT_EQ(rendered(stream, 8000), std::vector<float>(8000, 0.0F));
    EXPECT_EQ(stream.clock(), 8000);
}

TEST(OPL2Stream, RendersTheChipWithWritesOfOneSampleTogether) {
    // Writes all due at once are applied together before one block of generation: the stream
    // matches the chip given the same writes and asked for 4096 samples in one call.
    OPL2Stream stream;
    stream.push(note(0, 0));
    const std::vector<float> out = rendered(stream, 4096);
    OPL2 chip;
    for (const Write& w : note(0, 0)) chip.write(w.reg, w.value);
    std::vector<std::int16_t> expected;
    chip.generate(4096, expected);
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], expected[i] / 32768.0F) << i;
    // An empty queue renders the next 4096 as the chip's next block.
    expected.clear();
    chip.generate(4096, expected);
    const std::vector<float> next = rendered(stream, 4096);
    for (std::size_t i = 0; i < next.size(); ++i) ASSERT_EQ(next[i], expected[i] / 32768.0F) << i;
    EXPECT_EQ(stream.clock(), 8192);
}

TEST(OPL2Stream, QueueCompactsAt4097AppliedWrites) {
    OPL2Stream stream;
    stream.push(std::vector<Write>(4096, Write{0, 0xA0, 0x44}));
    rendered(stream, 10);
    EXPECT_EQ(stream.head(), 4096u);
    EXPECT_EQ(stream.queueLength(), 4096u);
    stream.push({Write{15, 0xA0, 0x44}, Write{100000, 0xA0, 0x44}});
    rendered(stream, 10);  // to sample 20: the 4097th write applies
    EXPECT_EQ(stream.head(), 0u);
    EXPECT_EQ(stream.queueLength(), 1u);  // the write still due stays
}

TEST(OPL2Stream, RenderAllocatesNothingAfterWarmUp) {
    OPL2Stream stream;
    stream.reset(4617);
    std::vector<float> out(OPL2Stream::scratchSamples);
    // Nine notes, one write per service, and a burst that makes the queue compact.
    std::vector<Write> writes;
    for (int c = 0; c < 9; ++c) {
        const std::vector<Write> one = note(0, 0, c);
        writes.insert(writes.end(), one.begin(), one.end());
    }
    for (std::int64_t s = 0; s < 600; ++s) writes.push_back(Write{s * 828, 0xA0, static_cast<std::uint8_t>(s)});
    writes.insert(writes.end(), 5000, Write{100000, 0xA1, 0x44});
    std::stable_sort(writes.begin(), writes.end(), [](const Write& a, const Write& b) { return a.sample < b.sample; });
    stream.push(writes);
    stream.render(out.data(), out.size());  // warm-up
    const int made = allocationsOf([&] {
        for (int i = 0; i < 40; ++i) stream.render(out.data(), out.size());
    });
    EXPECT_EQ(made, 0);
    EXPECT_LT(stream.queueLength(), writes.size());  // a compaction happened inside
    EXPECT_GT(allocationsOf([] { delete new std::vector<int>(10); }), 0);  // the counter counts
}

}  // namespace
}  // namespace quarvane
