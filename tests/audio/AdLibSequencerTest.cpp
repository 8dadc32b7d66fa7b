#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "audio/AdLibSequencer.h"
#include "support/MiniGame.h"

namespace quarvane {
namespace {

using Write = AdLibSequencer::Write;
using Changes = std::vector<std::pair<double, bool>>;

// The MiniGame bank holds program 5 (bank 0).
AdLibBank bank() { return AdLibBank(testing::MiniGame::musicArchive()); }

MusicMIDIEvent event(double time, std::initializer_list<int> message) {
    MusicMIDIEvent e{time, {}};
    for (const int b : message) e.bytes.push_back(static_cast<std::uint8_t>(b));
    return e;
}

// Program 5 on channel 1, then note 69.
std::vector<MusicMIDIEvent> note(double time) { return {event(time, {0xC1, 5}), event(time, {0x91, 69, 100})}; }

bool allAt(const std::vector<Write>& writes, std::int64_t sample) {
    return std::all_of(writes.begin(), writes.end(), [&](const Write& w) { return w.sample == sample; });
}

// The last write keys voice 0 on.
bool keysOn(const std::vector<Write>& writes) {
    return !writes.empty() && writes.back().reg == 0xB0 && (writes.back().value & 0x20) != 0;
}

TEST(AdLibSequencer, Tick) {
    EXPECT_EQ(AdLibSequencer::tick(0.0), 0);
    EXPECT_EQ(AdLibSequencer::tick(0.010), 1);   // 1.2 + 0.5
    EXPECT_EQ(AdLibSequencer::tick(0.0125), 2);  // 1.5 + 0.5
    EXPECT_EQ(AdLibSequencer::tick(1.0 / 60), 2);
    EXPECT_EQ(AdLibSequencer::tick(-0.01), -1);
}

TEST(AdLibSequencer, StartUpWritesComeFirstAtSampleZero) {
    AdLibSequencer sequencer(bank());
    const std::vector<Write> first = sequencer.advance(note(0.010), {}, 0.0);
    ASSERT_EQ(first.size(), 245u);
    EXPECT_TRUE(allAt(first, 0));
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].reg, i + 1);
    EXPECT_EQ(first[0].value, 0x20);

    // Through time 0 no service ran, so the note at 0.010 s (tick 1) still waits; through 1/60 s
    // service 0 runs (ticks 0 and 1) and plays it at sample 0.
    const std::vector<Write> service0 = sequencer.advance({}, {}, 1.0 / 60);
    EXPECT_TRUE(keysOn(service0));
    EXPECT_TRUE(allAt(service0, 0));
    EXPECT_TRUE(sequencer.advance({}, {}, 1.0 / 60).empty());
}

TEST(AdLibSequencer, EventsActInTheServiceOfTheirTick) {
    AdLibSequencer sequencer(bank());
    sequencer.advance({}, {}, 0.0);
    // Tick 2 belongs to service 1, which runs only once tick(through) exceeds 2.
    EXPECT_TRUE(sequencer.advance(note(0.0125), {}, 1.0 / 60).empty());
    const std::vector<Write> service1 = sequencer.advance({}, {}, 2.0 / 60);
    EXPECT_TRUE(keysOn(service1));
    EXPECT_TRUE(allAt(service1, 828));

    // Service 60 begins at sample 49716.
    const std::vector<Write> later = sequencer.advance({event(1.0, {0x81, 69, 0})}, {}, 1.01);
    ASSERT_FALSE(later.empty());
    EXPECT_TRUE(allAt(later, 49716));
}

// Channel 1, protected by controller 112, holds all nine voices; a note on channel 2 then waits.
// When channel 1 gives up its protection, only the rebalance of the 24th service hands the
// waiting note a voice.
std::vector<Write> rebalanced(bool serving) {
    AdLibSequencer sequencer(bank());
    std::vector<MusicMIDIEvent> events{event(0, {0xB1, 112, 127}), event(0, {0xC1, 5}), event(0, {0xC2, 5})};
    for (int key = 60; key < 69; ++key) events.push_back(event(0, {0x91, key, 100}));
    events.push_back(event(0, {0x92, 72, 100}));
    events.push_back(event(0.1, {0xB1, 112, 0}));
    std::vector<Write> writes = sequencer.advance(events, Changes{{0.0, serving}}, 1.0);
    writes.erase(writes.begin(), writes.begin() + 245);
    return writes;
}

TEST(AdLibSequencer, ServingRunsTheRebalance) {
    const std::vector<Write> served = rebalanced(true);
    const std::vector<Write> unserved = rebalanced(false);
    // Events are sent and flushed either way: the nine notes at sample 0.
    const auto atZero = [](const std::vector<Write>& writes) {
        return std::count_if(writes.begin(), writes.end(), [](const Write& w) { return w.sample == 0; });
    };
    EXPECT_EQ(atZero(served), atZero(unserved));
    EXPECT_EQ(std::count_if(unserved.begin(), unserved.end(), [](const Write& w) { return w.reg >= 0xB0 && w.reg <= 0xB8; }), 9);
    EXPECT_TRUE(allAt(unserved, 0));
    // Service 23 (the 24th) releases one of channel 1's notes and keys channel 2's on.
    const std::vector<Write> late(served.begin() + atZero(served), served.end());
    EXPECT_TRUE(allAt(late, 23 * 49716 / 60));
    EXPECT_TRUE(std::any_of(late.begin(), late.end(), [](const Write& w) { return w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20) == 0; }));
    EXPECT_TRUE(std::any_of(late.begin(), late.end(), [](const Write& w) { return w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20) != 0; }));
}

}  // namespace
}  // namespace quarvane
