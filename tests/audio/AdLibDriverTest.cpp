#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "audio/AdLibDriver.h"
#include "audio/MusicLibrary.h"
#include "support/MiniGame.h"
#include "support/MusicArchiveWriter.h"
#include "support/XMIDIWriter.h"

namespace quarvane {
namespace {

using testing::AdLibTimbreLibrary;
using testing::MusicArchiveWriter;
using testing::XMIDIWriter;
using testing::xmidiFile;

using Writes = std::vector<std::pair<int, int>>;

constexpr std::array<int, 5> modulator{0x21, 0x1F, 0xF2, 0x54, 0x01};
// Key-scale level 0x80 and the loudest level, so that the carrier's level register shows the
// note's level on its own.
constexpr std::array<int, 5> carrier{0x22, 0x80, 0xF3, 0x35, 0x02};

// The bank of these tests: program 5 (and 68, channel 1's starting program) a plain timbre,
// program 6 the same an octave down (transpose -12), program 7 additive, bank 3 program 5 the
// plain timbre an octave up, and percussion key 36 sounding note 48.
AdLibBank testBank() {
    const Bytes plain = AdLibTimbreLibrary::record(0, modulator, 0x0E, carrier);
    AdLibTimbreLibrary library;
    library.add(5, 0, plain)
        .add(68, 0, plain)
        .add(6, 0, AdLibTimbreLibrary::record(-12, modulator, 0x0E, carrier))
        .add(7, 0, AdLibTimbreLibrary::record(0, modulator, 0x0F, carrier))
        .add(5, 3, AdLibTimbreLibrary::record(12, modulator, 0x0E, carrier))
        .add(36, 127, AdLibTimbreLibrary::record(48, modulator, 0x0E, carrier));
    MusicArchiveWriter writer = MusicArchiveWriter::simple();
    writer.timbres = library.write();
    writer.adlib[0] = xmidiFile({XMIDIWriter().bytes}, {{5, 68, 6, 7, 5 | 3 << 8, 36 | 127 << 8}});
    return AdLibBank(writer.write());
}

// Register offsets of the two operators of each voice on the chip.
constexpr std::array<int, 9> modulatorOffset{0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
int carrierOffset(int voice) { return modulatorOffset[static_cast<std::size_t>(voice)] + 3; }

// Everything a new note of the plain timbre writes on voice v, at full channel volume and
// expression, with the carrier level register `level` and the frequency registers a0 and b0.
Writes noteWrites(int v, int a0, int b0, int level = 0x80) {
    const int m = modulatorOffset[static_cast<std::size_t>(v)];
    const int c = carrierOffset(v);
    return {{0x20 + m, 0x21}, {0x20 + c, 0x22}, {0x40 + m, 0x1F}, {0x40 + c, level}, {0x60 + m, 0xF2},
            {0x60 + c, 0xF3}, {0x80 + m, 0x54}, {0x80 + c, 0x35}, {0xE0 + c, 0x02}, {0xE0 + m, 0x01},
            {0xC0 + v, 0x0E}, {0xA0 + v, a0},   {0xB0 + v, b0}};
}

Writes concat(Writes a, const Writes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A driver over the test bank, its start-up writes taken.
struct Fixture {
    Fixture() { driver.writes.clear(); }

    // Sends one message and returns what it wrote.
    Writes sent(std::initializer_list<int> message) {
        Bytes bytes;
        for (const int b : message) bytes.push_back(static_cast<std::uint8_t>(b));
        driver.writes.clear();
        driver.send(bytes);
        return std::exchange(driver.writes, {});
    }

    AdLibDriver driver{testBank()};
};

TEST(AdLibDriver, ConstructionWritesTheChipDefaultsOnly) {
    AdLibDriver driver(testBank());
    ASSERT_EQ(driver.writes.size(), 245u);
    for (int reg = 0x01; reg <= 0xF5; ++reg) {
        int value = 0;
        if (reg >= 0x20 && reg <= 0x35) value = 0x01;
        else if (reg >= 0x40 && reg <= 0x55) value = 0x3F;
        else if (reg >= 0x60 && reg <= 0x75) value = 0xFF;
        else if (reg >= 0x80 && reg <= 0x95) value = 0x0F;
        else if (reg == 0x01) value = 0x20;
        else if (reg == 0x04) value = 0x60;
        else if (reg == 0xBD) value = 0xC0;
        EXPECT_EQ(driver.writes[static_cast<std::size_t>(reg - 1)], std::make_pair(reg, value)) << reg;
    }
    // Controllers, bends and program changes touch no register while no note sounds.
    driver.writes.clear();
    for (const Bytes& message : {Bytes{0xB1, 7, 100}, Bytes{0xB2, 1, 90}, Bytes{0xB3, 121, 0}, Bytes{0xE4, 0, 0},
                                 Bytes{0xC5, 5}, Bytes{0xB9, 123, 0}})
        driver.send(message);
    EXPECT_TRUE(driver.writes.empty());
}

TEST(AdLibDriver, NoteOnEachVoice) {
    Fixture f;
    // Channel 1 starts with program 68; nine notes take the nine voices in turn.
    for (int v = 0; v < 9; ++v) EXPECT_EQ(f.sent({0x91, 69, 127}), noteWrites(v, 0x44, 0x32)) << v;
}

TEST(AdLibDriver, PitchBend) {
    Fixture f;
    f.sent({0x91, 69, 127});
    EXPECT_EQ(f.sent({0xE1, 127, 127}), (Writes{{0xA0, 0x42}, {0xB0, 0x36}}));  // F 578, block 5
    EXPECT_EQ(f.sent({0xE1, 0, 0}), (Writes{{0xA0, 0x44}, {0xB0, 0x2E}}));      // 220 Hz: F 580, block 3
    EXPECT_EQ(f.sent({0xE1, 0, 64}), (Writes{{0xA0, 0x44}, {0xB0, 0x32}}));
    // A bend of 3/4 of a sixteenth of a semitone rounds up to the next step: F 582.
    EXPECT_EQ(f.sent({0xE1, 32, 64}), (Writes{{0xA0, 0x46}, {0xB0, 0x32}}));
    EXPECT_TRUE(f.sent({0xE2, 0, 0}).empty());  // another channel
}

TEST(AdLibDriver, FrequencyOfNotes) {
    struct Case {
        int program;
        int key;
        int a0;
        int b0;
    };
    // The chip sounds each note an octave below its MIDI number; notes below the chip's range
    // take half the F-number in block 0, notes above it fold down by octaves.
    const std::vector<Case> cases{
        {5, 69, 0x44, 0x32}, {6, 81, 0x44, 0x32}, {5, 60, 0xB2, 0x2E}, {5, 61, 0xDB, 0x2E},
        {5, 70, 0x67, 0x32}, {5, 12, 0x59, 0x21}, {5, 0, 0x59, 0x21},  {5, 127, 0x05, 0x3E},
    };
    for (const Case& c : cases) {
        AdLibDriver driver(testBank());
        driver.send(Bytes{0xC1, static_cast<std::uint8_t>(c.program)});
        driver.writes.clear();
        driver.send(Bytes{0x91, static_cast<std::uint8_t>(c.key), 100});
        ASSERT_GE(driver.writes.size(), 2u);
        EXPECT_EQ(Writes(driver.writes.end() - 2, driver.writes.end()), (Writes{{0xA0, c.a0}, {0xB0, c.b0}}))
            << c.program << " " << c.key;
    }
}

TEST(AdLibDriver, OnlyChannelsOneToNinePlay) {
    Fixture f;
    for (const int ch : {0, 10, 11, 15}) {
        EXPECT_TRUE(f.sent({0xC0 + ch, 5}).empty());
        EXPECT_TRUE(f.sent({0x90 + ch, 60, 100}).empty()) << ch;
        EXPECT_TRUE(f.sent({0x80 + ch, 60, 0}).empty()) << ch;
    }
    // Aftertouch, system messages, data bytes and empty messages are ignored.
    f.sent({0x91, 69, 127});
    for (const auto& message : {Bytes{}, Bytes{0x45, 1, 2}, Bytes{0xA1, 69, 10}, Bytes{0xD1, 10}, Bytes{0xF0, 1},
                                Bytes{0xFF, 0x2F, 0}, Bytes{0xB1, 122, 0}, Bytes{0x91}}) {
        f.driver.writes.clear();
        f.driver.send(message);
        EXPECT_TRUE(f.driver.writes.empty()) << message.size();
    }
}

TEST(AdLibDriver, NoteOffAndVelocityZero) {
    Fixture f;
    f.sent({0x91, 69, 127});
    EXPECT_EQ(f.sent({0x91, 69, 0}), (Writes{{0xB0, 0x12}}));  // key-on bit cleared
    EXPECT_TRUE(f.sent({0x81, 69, 0}).empty());                // already off
    f.sent({0x91, 60, 127});                                   // voice 1
    EXPECT_TRUE(f.sent({0x82, 60, 0}).empty());                // another channel's key
    EXPECT_EQ(f.sent({0x81, 60, 64}), (Writes{{0xB1, 0x0E}}));
}

TEST(AdLibDriver, VelocityLevels) {
    struct Case {
        int program;
        int velocity;
        int modulatorLevel;
        int carrierLevel;
    };
    // Carrier level 63 - 63 * e / 127 over the key-scale bits 0x80, where e follows the velocity
    // table; an additive timbre (program 7) scales its modulator (level 32) too.
    const std::vector<Case> cases{
        {5, 127, 0x1F, 0x80}, {5, 120, 0x1F, 0x80}, {5, 119, 0x1F, 0x82}, {5, 64, 0x1F, 0x8B},
        {5, 1, 0x1F, 0x97},   {7, 64, 0x25, 0x8B},
        // Only malformed songs carry these: they take the last table entry.
        {5, 200, 0x1F, 0x80}, {5, 255, 0x1F, 0x80},
    };
    for (const Case& c : cases) {
        AdLibDriver driver(testBank());
        driver.send(Bytes{0xC1, static_cast<std::uint8_t>(c.program)});
        driver.writes.clear();
        driver.send(Bytes{0x91, 69, static_cast<std::uint8_t>(c.velocity)});
        ASSERT_EQ(driver.writes.size(), 13u);
        EXPECT_EQ(driver.writes[2], std::make_pair(0x40, c.modulatorLevel)) << c.program << " " << c.velocity;
        EXPECT_EQ(driver.writes[3], std::make_pair(0x43, c.carrierLevel)) << c.program << " " << c.velocity;
    }
}

TEST(AdLibDriver, ChannelControllersRewriteTheirNotes) {
    Fixture f;
    f.sent({0x91, 69, 127});
    f.sent({0x92, 60, 127});  // voice 1, another channel
    EXPECT_EQ(f.sent({0xB1, 1, 64}), (Writes{{0x20, 0x61}, {0x23, 0x62}}));  // vibrato on
    EXPECT_EQ(f.sent({0xB1, 1, 63}), (Writes{{0x20, 0x21}, {0x23, 0x22}}));
    EXPECT_EQ(f.sent({0xB1, 11, 50}), (Writes{{0x40, 0x1F}, {0x43, 0xA7}}));
    EXPECT_EQ(f.sent({0xB1, 10, 0}), (Writes{{0x40, 0x1F}, {0x43, 0xA7}}));  // pan only rewrites the levels
    EXPECT_EQ(f.sent({0xB1, 7, 0}), (Writes{{0x40, 0x1F}, {0x43, 0xBF}}));   // silent
    // Values of 128 and more (malformed songs) still write bytes.
    for (const auto& [reg, value] : f.sent({0xB1, 7, 255})) EXPECT_TRUE(value >= 0 && value <= 255) << reg;
}

TEST(AdLibDriver, TenthNoteTakesTheVoiceOfTheHighestSlot) {
    Fixture f;
    for (int key = 60; key < 69; ++key) f.sent({0x91, key, 127});  // voices 0 to 8
    // All notes of one channel share one priority: the note in the highest slot (key 68, voice 8)
    // ends and the new note takes its voice.
    EXPECT_EQ(f.sent({0x91, 70, 127}), concat({{0xB8, 0x12}}, noteWrites(8, 0x67, 0x32)));
    EXPECT_TRUE(f.sent({0x81, 68, 0}).empty());
    EXPECT_EQ(f.sent({0x81, 70, 0}), (Writes{{0xB8, 0x12}}));
    EXPECT_EQ(f.sent({0x81, 60, 0}), (Writes{{0xB0, 0x0E}}));
}

TEST(AdLibDriver, ProtectedNotesKeepTheirVoicesUntilTheyEnd) {
    Fixture f;
    f.sent({0xC2, 5});
    f.sent({0xB2, 112, 127});
    for (int key = 60; key < 69; ++key) f.sent({0x92, key, 127});
    // The new note waits; the rebalance every 24 services leaves the protected notes alone.
    EXPECT_TRUE(f.sent({0x91, 70, 127}).empty());
    for (int i = 0; i < 48; ++i) f.driver.serve();
    EXPECT_TRUE(f.driver.writes.empty());
    // A note that ends hands its voice to the waiting note.
    EXPECT_EQ(f.sent({0x82, 64, 0}), concat({{0xB4, 0x0F}}, noteWrites(4, 0x67, 0x32)));
}

TEST(AdLibDriver, RebalanceGivesAWaitingNoteAVoice) {
    Fixture f;
    f.sent({0xC2, 5});
    f.sent({0xB2, 112, 127});
    for (int key = 60; key < 69; ++key) f.sent({0x92, key, 127});
    f.sent({0x91, 70, 127});
    for (int i = 0; i < 5; ++i) f.driver.serve();
    // Protection lifted: the next rebalance (at the 24th service) lets the waiting note, whose
    // channel holds no voice, take the voice of channel 2's note in the highest slot.
    EXPECT_TRUE(f.sent({0xB2, 112, 0}).empty());
    for (int i = 5; i < 23; ++i) f.driver.serve();
    EXPECT_TRUE(f.driver.writes.empty());
    f.driver.serve();
    EXPECT_EQ(f.driver.writes, concat({{0xB8, 0x32 & 0xDF}}, noteWrites(8, 0x67, 0x32)));
}

TEST(AdLibDriver, RebalanceTieBetweenWaitingNotesGoesToTheLaterSlot) {
    Fixture f;
    f.sent({0xC2, 5});
    f.sent({0xB2, 112, 127});
    for (int key = 60; key < 69; ++key) f.sent({0x92, key, 127});
    f.sent({0x91, 70, 127});  // slot 9
    f.sent({0x91, 71, 127});  // slot 10, the same priority
    f.sent({0xB2, 112, 0});
    for (int i = 0; i < 23; ++i) f.driver.serve();
    f.driver.writes.clear();
    f.driver.serve();
    // The later waiting note (key 71) goes first and takes the voice of the highest voiced slot;
    // key 70 then takes the next one.
    EXPECT_EQ(f.driver.writes, concat(concat({{0xB8, 0x12}}, noteWrites(8, 0x8B, 0x32)),
                                      concat({{0xB7, 0x12}}, noteWrites(7, 0x67, 0x32))));
}

TEST(AdLibDriver, SustainPedal) {
    Fixture f;
    f.sent({0x91, 69, 127});
    f.sent({0xB1, 64, 64});
    EXPECT_TRUE(f.sent({0x81, 69, 0}).empty());
    EXPECT_TRUE(f.sent({0xB1, 64, 100}).empty());
    EXPECT_EQ(f.sent({0xB1, 64, 63}), (Writes{{0xB0, 0x12}}));
    EXPECT_TRUE(f.sent({0xB1, 64, 0}).empty());

    // All notes off with the pedal down only sustains them.
    f.sent({0x91, 60, 127});  // voice 1
    f.sent({0xB1, 64, 127});
    EXPECT_TRUE(f.sent({0xB1, 123, 0}).empty());
    EXPECT_EQ(f.sent({0xB1, 64, 0}), (Writes{{0xB1, 0x0E}}));
}

TEST(AdLibDriver, ResetControllers) {
    Fixture f;
    f.sent({0x91, 69, 127});  // voice 0, held
    f.sent({0x91, 60, 127});  // voice 1, ended under the pedal below
    f.sent({0xB1, 11, 50});
    f.sent({0xB1, 1, 100});
    f.sent({0xE1, 0, 0});
    f.sent({0xB1, 64, 127});
    f.sent({0x81, 60, 0});
    // The sustained note ends (still bent down to block 2); the held one gets full expression, no
    // vibrato and a centred bend.
    EXPECT_EQ(f.sent({0xB1, 121, 0}),
              (Writes{{0xB1, 0x0A}, {0x20, 0x21}, {0x23, 0x22}, {0x40, 0x1F}, {0x43, 0x80}, {0xA0, 0x44},
                      {0xB0, 0x32}}));
    EXPECT_EQ(f.sent({0x81, 69, 0}), (Writes{{0xB0, 0x12}}));  // the pedal is up
}

TEST(AdLibDriver, ProgramMissingFromTheBankSilencesLaterNotesOnly) {
    Fixture f;
    f.sent({0xC1, 5});
    f.sent({0x91, 69, 127});
    EXPECT_TRUE(f.sent({0xC1, 99}).empty());
    EXPECT_TRUE(f.sent({0x91, 72, 127}).empty());
    EXPECT_EQ(f.sent({0xE1, 0, 0}), (Writes{{0xA0, 0x44}, {0xB0, 0x2E}}));  // the old note still follows
    EXPECT_EQ(f.sent({0x81, 69, 0}), (Writes{{0xB0, 0x0E}}));
    EXPECT_TRUE(f.sent({0x81, 72, 0}).empty());
}

TEST(AdLibDriver, TimbreBankController) {
    Fixture f;
    f.sent({0xB1, 114, 3});
    f.sent({0xC1, 5});  // bank 3: an octave up, so key 57 sounds as key 69
    EXPECT_EQ(f.sent({0x91, 57, 127}), noteWrites(0, 0x44, 0x32));
    f.sent({0xB1, 114, 4});
    EXPECT_TRUE(f.sent({0xC1, 5}).empty());
    EXPECT_TRUE(f.sent({0x91, 57, 127}).empty());  // bank 4 has no program 5
}

TEST(AdLibDriver, PercussionTakesItsTimbreByKey) {
    Fixture f;
    EXPECT_TRUE(f.sent({0xC9, 5}).empty());
    // Key 36 sounds the timbre's note 48: F 690 in block 2.
    EXPECT_EQ(f.sent({0x99, 36, 127}), noteWrites(0, 0xB2, 0x2A));
    EXPECT_TRUE(f.sent({0x99, 37, 127}).empty());  // no timbre for key 37
    EXPECT_EQ(f.sent({0x89, 36, 0}), (Writes{{0xB0, 0x0A}}));
}

TEST(AdLibDriver, PlaysTheMiniGamesAdLibSong) {
    const testing::MiniGameFolder folder;
    MusicLibrary library(folder.game(), MusicArrangement::adlib);
    AdLibDriver driver{AdLibBank(folder.game())};
    driver.writes.clear();
    for (const Sequence::Item& item : library.song(0)->items)
        if (item.kind == Sequence::Kind::message || item.kind == Sequence::Kind::note) driver.send(item.bytes);
    // Key 60 of program 5 on voice 0, then the percussion key 36 sounding note 48 on voice 1.
    ASSERT_EQ(driver.writes.size(), 26u);
    EXPECT_EQ(Writes(driver.writes.begin() + 11, driver.writes.begin() + 13), (Writes{{0xA0, 0xB2}, {0xB0, 0x2E}}));
    EXPECT_EQ(Writes(driver.writes.end() - 2, driver.writes.end()), (Writes{{0xA1, 0xB2}, {0xB1, 0x2A}}));
}

}  // namespace
}  // namespace quarvane
