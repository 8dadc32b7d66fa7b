#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "audio/OPL2.h"
#include "formats/IntMath.h"
#include "formats/Sha256.h"
#include "support/AudioProbes.h"

namespace quarvane {
namespace {

using Samples = std::vector<std::int16_t>;
using State = OPL2::State;

// Register offsets of a channel's modulator; its carrier is 3 further.
constexpr std::array<int, 9> modulatorSlot{0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// The operator registers (0x20, 0x40, 0x60, 0x80, 0xE0) of one operator.
struct OpRegs {
    int avekm = 0x01;  // multiplier 1
    int level = 0x00;
    int ad = 0xF0;     // attack 15, no decay
    int sr = 0x00;
    int ws = 0x00;
};

void writeOp(OPL2& chip, int slot, const OpRegs& regs) {
    chip.write(0x20 + slot, regs.avekm);
    chip.write(0x40 + slot, regs.level);
    chip.write(0x60 + slot, regs.ad);
    chip.write(0x80 + slot, regs.sr);
    chip.write(0xE0 + slot, regs.ws);
}

// Keys channel c on at F-number 580, block 4 (440 Hz).
void keyOn(OPL2& chip, int c, int fnum = 580, int block = 4) {
    chip.write(0xA0 + c, fnum & 0xFF);
    chip.write(0xB0 + c, 0x20 | block << 2 | fnum >> 8);
}

// The carrier of channel c alone at full level, held (mult 1, ar 15, tl 0, sl 0, egt 1).
void soloCarrier(OPL2& chip, int c, int ws = 0) {
    writeOp(chip, modulatorSlot[static_cast<std::size_t>(c)] + 3, OpRegs{.avekm = 0x21, .ws = ws});
    keyOn(chip, c);
}

// Both operators of channel c heard (additive), each a held full-level sine.
void additivePair(OPL2& chip, int c) {
    writeOp(chip, modulatorSlot[static_cast<std::size_t>(c)], OpRegs{.avekm = 0x21});
    writeOp(chip, modulatorSlot[static_cast<std::size_t>(c)] + 3, OpRegs{.avekm = 0x21});
    chip.write(0xC0 + c, 0x01);
    keyOn(chip, c);
}

Samples generated(OPL2& chip, std::size_t count) {
    Samples out;
    chip.generate(count, out);
    return out;
}

TEST(OPL2, TablesFollowTheirFormulas) {
    for (int i = 0; i < 256; ++i) {
        const double logsin = -256.0 * std::log2(std::sin((i + 0.5) * M_PI / 512.0));
        const double exp = (std::pow(2.0, i / 256.0) - 1.0) * 1024.0;
        EXPECT_EQ(OPL2::logsin[static_cast<std::size_t>(i)], std::round(logsin)) << i;
        EXPECT_EQ(OPL2::exp[static_cast<std::size_t>(i)], std::round(exp)) << i;
    }
}

TEST(OPL2, WaveByPhaseWaveformAndAttenuation) {
    // x, waveform, attenuation, output; worked from logsin[0] 2137, [128] 127, [200] 22, [255] 0
    // and exp[166] 581, [128] 424, [255] 1018.
    const std::vector<std::tuple<int, int, int, int>> cases{
        {255, 0, 0, 4084},           // the peak: ((1018 * 2) | 0x800) >> 0
        {0x100, 0, 0, 4084},         // mirrored second quarter: q = 255
        {0x2FF, 0, 0, -4085},        // negative half: the complement
        {255, 0, 32, 2042},          // 8 x 32 = 256: one halving
        {255, 0, 511, 0},            // fully attenuated
        {0x2FF, 0, 511, -1},         // ... and the complement of 0 in the negative half
        {0, 0, 0, 12},               // logsin[0] 2137: (581 * 2 | 0x800) >> 8
        {-1, 0, 0, -13},             // low 10 bits 0x3FF: mirrored q 0, negative
        {128, 0, 0, 2896},
        {128, 0, 100, 332},          // L = 127 + 800
        {0x280, 0, 100, -333},
        {200, 0, 37, 1727},          // L = 22 + 296
        {0x100 | 55, 0, 37, 1727},   // mirrored: q = 255 - 55 = 200
        {0x400 | 200, 0, 37, 1727},  // only the low 10 bits count
        {0x300 | 55, 0, 37, -1728},
        {0x300 | 55, 1, 37, 0},      // half sine: nothing in the negative half
        {200, 1, 37, 1727},
        {0x300 | 55, 2, 37, 1727},   // absolute sine
        {0x300 | 55, 3, 37, 0},      // quarter sine: nothing when bit 8 is set
        {0x200 | 200, 3, 37, 1727},  // ... otherwise q unmirrored and never negated
    };
    for (const auto& [x, w, a, expected] : cases) EXPECT_EQ(OPL2::wave(x, w, a), expected) << x << " " << w << " " << a;
}

TEST(OPL2, AttenuationAddsLevelEnvelopeTremoloAndKeyScale) {
    // Channel 0 at F-number 0x3C0 (KSL table 64), block 4: kslBase = 256 - 128 = 128.
    // Operator 1 (carrier): tl 10, env 20, tremolo 13 when am is set.
    struct Case {
        int ksl;
        bool am;
        int tl;
        int block;
        int fnum;
        int expected;
        int env = 20;
    };
    const std::vector<Case> cases{
        {0, false, 10, 4, 0x3C0, 60},       // 40 + 20
        {0, true, 10, 4, 0x3C0, 73},        // + 13
        {1, true, 10, 4, 0x3C0, 137},       // + 128 >> 1
        {2, true, 10, 4, 0x3C0, 105},       // + 128 >> 2
        {3, true, 10, 4, 0x3C0, 201},       // + 128
        {3, false, 10, 1, 0x3C0, 92},       // block 1: 256 - 224 = 32
        {3, false, 10, 1, 0x0C0, 60},       // KSL table 45: 180 - 224 < 0 counts 0
        {3, true, 63, 7, 0x3FF, 509},       // 252 + 20 + 13 + (256 - 32)
        {3, true, 63, 7, 0x3FF, 511, 30},   // ... with env 30 limited to 511
    };
    for (const Case& c : cases) {
        OPL2 chip;
        chip.write(0x43, c.ksl << 6 | c.tl);
        chip.write(0x23, c.am ? 0x80 : 0);
        chip.write(0xA0, c.fnum & 0xFF);
        chip.write(0xB0, c.block << 2 | c.fnum >> 8);
        chip.ops[1].env = c.env;
        EXPECT_EQ(chip.attenuation(0, 1, 13), c.expected) << c.ksl << " " << c.am << " " << c.tl << " " << c.block;
    }
}

TEST(OPL2, OneEnvelopeTick) {
    struct Case {
        const char* what;
        State state;
        int env;
        int rate;  // ar, dr or rr as the state uses
        std::int64_t egCounter;
        int expectedEnv;
        State expectedState;
        int sl = 0;
        bool egt = false;
        bool ksr = false;
        int block = 0;
        int fnum = 0;
    };
    const std::vector<Case> cases{
        // R = 16: s = 7; at counter 128 the step (128 >> 7) & 7 = 1 of pattern 0 is 1.
        {"slow attack", State::attack, 511, 4, 128, 511 + ((-512) >> 3), State::attack},
        {"slow attack off its counter", State::attack, 511, 4, 64, 511, State::attack},
        {"slow attack on a zero step", State::attack, 511, 4, 256, 511, State::attack},
        // R = 52: fast pattern 0 shifted left by 1 gives 2; 100 + floor(-202 / 8) = 74.
        {"fast attack", State::attack, 100, 13, 3, 74, State::attack},
        {"attack reaching 0", State::attack, 0, 4, 128, 0, State::decay},
        {"instant attack", State::attack, 300, 15, 5, 0, State::decay},
        // R = 56: fast pattern 0 shifted left by 2 gives 4; 60 + 4 reaches sl 4 x 16.
        {"decay to sustain", State::decay, 60, 14, 0, 64, State::sustain, 4},
        {"decay above sustain", State::decay, 40, 14, 0, 44, State::decay, 4},
        // R = 57 (dr 14, KSR block 0 and F-number bit 9): pattern 1 step 3 is 2, shifted by 2.
        {"decay with key scaling", State::decay, 40, 14, 3, 48, State::decay, 15, false, true, 0, 0x200},
        // dr 1, KSR at block 5 with bit 9: R = 4 + 11 = 15, s = 8, pattern 3 step 2 is 1.
        {"slow decay with key scaling", State::decay, 40, 1, 512, 41, State::decay, 15, false, true, 5, 0x200},
        {"held sustain", State::sustain, 64, 15, 0, 64, State::sustain, 4, true},
        // R = 8: s = 9; counter 512 gives step 1 of pattern 0, 1.
        {"sustain decaying at rr", State::sustain, 64, 2, 512, 65, State::sustain, 4},
        {"release to 511", State::release, 505, 15, 0, 511, State::release},
        {"silent release", State::release, 511, 15, 0, 511, State::release},
        {"rate 0", State::release, 300, 0, 0, 300, State::release},
    };
    for (const Case& c : cases) {
        OPL2 chip;
        chip.write(0xA0, c.fnum & 0xFF);
        chip.write(0xB0, c.block << 2 | c.fnum >> 8);
        chip.write(0x23, (c.egt ? 0x20 : 0) | (c.ksr ? 0x10 : 0));
        chip.write(0x63, c.rate << 4 | c.rate);
        chip.write(0x83, c.sl << 4 | c.rate);
        OPL2::Op& op = chip.ops[1];
        op.state = c.state;
        op.env = c.env;
        chip.egCounter = c.egCounter;
        chip.envelope(0, 1);
        EXPECT_EQ(op.env, c.expectedEnv) << c.what;
        EXPECT_EQ(op.state, c.expectedState) << c.what;
    }
}

TEST(OPL2, VibratoAndTremolo) {
    // F-number 580: r = (580 / 128) AND 7 = 4.
    const std::vector<std::tuple<int, bool, int>> vibrato{
        {1, true, 582},  // odd p halves r
        {1, false, 581}, // ... and shallow vibrato halves it again
        {2, true, 584},
        {4, true, 580},  // p AND 3 = 0: no offset
        {6, true, 576},  // p >= 4 lowers
        {6, false, 578},
        {7, true, 578},
    };
    for (const auto& [p, deep, f] : vibrato) EXPECT_EQ(OPL2::vibrato(580, p, deep), f) << p << " " << deep;
    EXPECT_EQ(OPL2::vibrato(100, 2, true), 100);  // F-numbers below 128 have no vibrato

    EXPECT_EQ(OPL2::tremolo(0, true), 0);
    EXPECT_EQ(OPL2::tremolo(64 * 105, true), 26);
    EXPECT_EQ(OPL2::tremolo(64 * 105 + 63, false), 6);
    EXPECT_EQ(OPL2::tremolo(64 * 150, true), 15);  // 210 - 150 = 60
    EXPECT_EQ(OPL2::tremolo(64 * 210, true), 0);
}

TEST(OPL2, RegistersSetTheirFields) {
    OPL2 chip;
    chip.write(0x35, 0xFF);  // slot 21: channel 8's carrier
    chip.write(0x155, 0x3F);  // only the low 8 bits of the register count: 0x55
    chip.write(0x75, 0x1F2);  // ... and of the value
    chip.write(0x95, 0x34);
    chip.write(0xF5, 0x07);
    const OPL2::Op& op = chip.ops[17];
    EXPECT_TRUE(op.am && op.vib && op.egt && op.ksr);
    EXPECT_EQ(op.mult, 15);
    EXPECT_EQ(op.ksl, 0);
    EXPECT_EQ(op.tl, 63);
    EXPECT_EQ(op.ar, 15);
    EXPECT_EQ(op.dr, 2);
    EXPECT_EQ(op.sl, 3);
    EXPECT_EQ(op.rr, 4);
    EXPECT_EQ(op.ws, 3);
    chip.write(0xA8, 0xCD);
    chip.write(0xB8, 0x1F);  // block 7, F-number bits 8 and 9, no key
    chip.write(0xC8, 0x0F);
    EXPECT_EQ(chip.fnum[8], 0x3CD);
    EXPECT_EQ(chip.block[8], 7);
    EXPECT_FALSE(chip.kon[8]);
    EXPECT_EQ(chip.fb[8], 7);
    EXPECT_EQ(chip.con[8], 1);

    // Slot registers without an operator, and channel registers beyond channel 8, change nothing.
    const OPL2 fresh;
    OPL2 ignored;
    for (const int slot : {0x06, 0x07, 0x0E, 0x0F, 0x16, 0x17})
        for (const int group : {0x20, 0x40, 0x60, 0x80, 0xE0}) ignored.write(group + slot, 0xFF);
    for (const int reg : {0xA9, 0xB9, 0xC9, 0x00, 0x08, 0x02, 0xFF}) ignored.write(reg, 0xFF);
    EXPECT_EQ(ignored.ops, fresh.ops);
    EXPECT_EQ(ignored.fnum, fresh.fnum);
    EXPECT_EQ(ignored.kon, fresh.kon);
    EXPECT_EQ(ignored.fb, fresh.fb);
    EXPECT_FALSE(ignored.wse || ignored.amDeep || ignored.vibDeep);
}

TEST(OPL2, FreshChipIsSilentAndGenerateZeroAppendsNothing) {
    OPL2 chip;
    const Samples out = generated(chip, 5000);
    EXPECT_EQ(out, Samples(5000, 0));
    EXPECT_EQ(chip.n, 5000);

    soloCarrier(chip, 0);
    Samples some{7};
    chip.generate(0, some);
    EXPECT_EQ(some, Samples{7});
    EXPECT_EQ(chip.n, 5000);
}

TEST(OPL2, SingleCarrierSounds440HzAtFullScale) {
    OPL2 chip;
    soloCarrier(chip, 0);
    // ar 15: full level on the key-on write itself.
    EXPECT_EQ(chip.ops[1].env, 0);
    EXPECT_EQ(chip.ops[1].state, State::decay);
    const Samples out = generated(chip, OPL2::rate);
    EXPECT_NEAR(testing::zeroCrossings(out), 880, 2);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 4084);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -4085);
}

TEST(OPL2, AdditivePairsSumAndTheMixClips) {
    OPL2 pair;
    additivePair(pair, 0);
    const Samples one = generated(pair, 2000);
    EXPECT_EQ(*std::max_element(one.begin(), one.end()), 8168);

    OPL2 nine;
    for (int c = 0; c < 9; ++c) additivePair(nine, c);
    const Samples all = generated(nine, 2000);
    EXPECT_EQ(*std::max_element(all.begin(), all.end()), 32767);
    EXPECT_EQ(*std::min_element(all.begin(), all.end()), -32768);
}

TEST(OPL2, WaveformSelect) {
    for (const int ws : {1, 2}) {
        OPL2 chip;
        chip.write(0x01, 0x20);
        soloCarrier(chip, 0, ws);
        const Samples out = generated(chip, 4000);
        EXPECT_GE(*std::min_element(out.begin(), out.end()), 0) << ws;
        EXPECT_EQ(*std::max_element(out.begin(), out.end()), 4084) << ws;
    }

    // Written while waveform select is off: kept, and heard once it is switched on.
    OPL2 chip;
    soloCarrier(chip, 0, 1);
    const Samples before = generated(chip, 4000);
    EXPECT_LT(*std::min_element(before.begin(), before.end()), 0);
    chip.write(0x01, 0x20);
    const Samples after = generated(chip, 4000);
    EXPECT_GE(*std::min_element(after.begin(), after.end()), 0);
}

TEST(OPL2, RegisterBDSetsOnlyTheDepths) {
    const auto play = [](int bd) {
        OPL2 chip;
        chip.write(0xBD, bd);
        writeOp(chip, 0x03, OpRegs{.avekm = 0xE1});  // tremolo and vibrato on the carrier
        keyOn(chip, 0);
        Samples out = generated(chip, 6000);
        return std::pair{chip, out};
    };
    const auto [plain, plainOut] = play(0x00);
    const auto [rhythm, rhythmOut] = play(0x3F);
    EXPECT_EQ(rhythmOut, plainOut);
    EXPECT_EQ(rhythm.ops, plain.ops);
    const auto [deep, deepOut] = play(0xFF);
    EXPECT_TRUE(deep.amDeep && deep.vibDeep);
    EXPECT_NE(deepOut, plainOut);
}

TEST(OPL2, KeyOnTwicePlaysOneNote) {
    OPL2 once;
    OPL2 twice;
    for (OPL2* chip : {&once, &twice}) {
        writeOp(*chip, 0x03, OpRegs{.avekm = 0x01, .ad = 0x84, .sr = 0x44});  // slow enough to see a restart
        keyOn(*chip, 0);
    }
    const Samples first = generated(once, 3000);
    EXPECT_EQ(generated(twice, 3000), first);
    twice.write(0xB0, 0x32);
    EXPECT_EQ(generated(twice, 3000), generated(once, 3000));
    EXPECT_EQ(twice.ops, once.ops);
}

TEST(OPL2, ReleasedNoteDecaysToSilenceAndIsSkipped) {
    OPL2 chip;
    writeOp(chip, 0x03, OpRegs{.avekm = 0x21, .sr = 0x08});  // release rate 8
    keyOn(chip, 0);
    generated(chip, 1000);
    chip.write(0xB0, 0x12);  // key off
    EXPECT_EQ(chip.ops[1].state, State::release);
    const Samples tail = generated(chip, OPL2::rate);
    EXPECT_NE(tail.front(), 0);
    EXPECT_TRUE(chip.ops[0].silent() && chip.ops[1].silent());
    EXPECT_EQ(tail.back(), 0);
    const std::int32_t phase = chip.ops[1].phase;
    EXPECT_EQ(generated(chip, 1000), Samples(1000, 0));
    EXPECT_EQ(chip.ops[1].phase, phase);
}

TEST(OPL2, AnyWritesKeepTheChipInRange) {
    // Random registers and values (beyond 8 bits too) between random stretches of output: under the
    // sanitizers this also checks every table index of the sample loop.
    std::mt19937 random(52);
    OPL2 chip;
    Samples out;
    for (int round = 0; round < 3000; ++round) {
        for (int i = 0; i < 8; ++i) chip.write(static_cast<int>(random() % 0x200), static_cast<int>(random() % 0x200));
        chip.write(0xB0 + static_cast<int>(random() % 9), 0x20 | static_cast<int>(random() % 0x20));
        chip.generate(random() % 40, out);
        for (const OPL2::Op& op : chip.ops) {
            ASSERT_TRUE(op.env >= 0 && op.env <= 511);
            ASSERT_TRUE(op.phase >= 0 && op.phase < (1 << 19));
        }
    }
    EXPECT_EQ(chip.n, static_cast<std::int64_t>(out.size()));
    EXPECT_GT(std::count_if(out.begin(), out.end(), [](std::int16_t s) { return s != 0; }), 0);
}

// One sample of the chip worked out from its rules one call at a time, apart from its sample loop:
// each sounding operator's wave at its phase and attenuation, the modulator's feedback, frequency
// modulation or the additive sum, the phases moved on by their increments (with vibrato) and the
// envelopes stepped on odd samples.
std::int16_t ruleSample(OPL2& chip) {
    const int trem = OPL2::tremolo(chip.n, chip.amDeep);
    const int vibratoPosition = static_cast<int>((chip.n / 1024) % 8);
    const bool odd = (chip.n & 1) != 0;
    int mix = 0;
    for (int c = 0; c < OPL2::channelCount; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        OPL2::Op& modulator = chip.ops[2 * ci];
        OPL2::Op& carrier = chip.ops[2 * ci + 1];
        const auto waveform = [&](const OPL2::Op& op) { return chip.wse ? op.ws : 0; };
        const auto advance = [&](OPL2::Op& op, int which) {
            const int f = op.vib ? OPL2::vibrato(chip.fnum[ci], vibratoPosition, chip.vibDeep) : chip.fnum[ci];
            op.phase = (op.phase + OPL2::phaseIncrement(f, chip.block[ci], op.mult)) & 0x7FFFF;
            if (odd) chip.envelope(c, which);
        };
        int m = 0;
        if (!modulator.silent()) {
            int& older = chip.fbuf[2 * ci];
            int& newer = chip.fbuf[2 * ci + 1];
            const int feedback = chip.fb[ci] == 0 ? 0 : static_cast<int>(shr(older + newer, 9 - chip.fb[ci]));
            m = OPL2::wave(feedback + (modulator.phase >> 9), waveform(modulator), chip.attenuation(c, 0, trem));
            older = newer;
            newer = m;
            advance(modulator, 0);
        }
        int k = 0;
        if (!carrier.silent()) {
            k = OPL2::wave((carrier.phase >> 9) + (chip.con[ci] == 1 ? 0 : m), waveform(carrier), chip.attenuation(c, 1, trem));
            advance(carrier, 1);
        }
        mix += chip.con[ci] == 1 ? k + m : k;
    }
    if (odd) ++chip.egCounter;
    ++chip.n;
    return static_cast<std::int16_t>(std::clamp(mix, -32768, 32767));
}

// A random write to a register the chip models: operator settings of a real slot, F-numbers,
// blocks with the key on or off, feedback and connection, waveform select and the depths.
std::pair<int, int> randomWrite(std::mt19937& random) {
    const int value = static_cast<int>(random() & 0xFF);
    const int channel = static_cast<int>(random() % 9);
    const int kind = static_cast<int>(random() % 20);
    if (kind < 10) {
        constexpr std::array<int, 5> groups{0x20, 0x40, 0x60, 0x80, 0xE0};
        const int slot = modulatorSlot[static_cast<std::size_t>(channel)] + (random() % 2 == 0 ? 0 : 3);
        return {groups[static_cast<std::size_t>(kind % 5)] + slot, value};
    }
    if (kind < 12) return {0xA0 + channel, value};
    if (kind < 16) return {0xB0 + channel, value};
    if (kind < 18) return {0xC0 + channel, value};
    return {kind == 18 ? 0x01 : 0xBD, value};
}

TEST(OPL2, SampleLoopGivesWhatTheRulesGiveForRandomWrites) {
    // Runs of random length (short ones inside one 64-sample stretch, long ones across vibrato
    // positions, odd and even starts) between random writes, through the sample loop of one chip
    // and the rules of another; samples and state must agree after every run.
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        OPL2 fast;
        OPL2 rules;
        Samples fastOut;
        Samples rulesOut;
        while (fastOut.size() < static_cast<std::size_t>(OPL2::rate)) {
            for (int i = 0, writes = static_cast<int>(random() % 8); i < writes; ++i) {
                const auto [reg, value] = randomWrite(random);
                fast.write(reg, value);
                rules.write(reg, value);
            }
            const std::size_t from = fastOut.size();
            const std::size_t length = random() % 2 == 0 ? random() % 70 : random() % 3000;
            fast.generate(length, fastOut);
            for (std::size_t i = 0; i < length; ++i) rulesOut.push_back(ruleSample(rules));
            const auto differ = std::mismatch(fastOut.begin() + static_cast<std::ptrdiff_t>(from), fastOut.end(),
                                              rulesOut.begin() + static_cast<std::ptrdiff_t>(from));
            ASSERT_TRUE(differ.first == fastOut.end())
                << "seed " << seed << ", sample " << (differ.first - fastOut.begin()) << ": " << *differ.first
                << " from the loop, " << *differ.second << " by the rules";
            ASSERT_EQ(fast.ops, rules.ops) << "seed " << seed << " at sample " << fastOut.size();
            ASSERT_EQ(fast.fbuf, rules.fbuf) << "seed " << seed << " at sample " << fastOut.size();
            ASSERT_EQ(fast.egCounter, rules.egCounter);
            ASSERT_EQ(fast.n, rules.n);
        }
        // The streams must really sound, not agree on silence.
        const auto sounding = std::count_if(fastOut.begin(), fastOut.end(), [](std::int16_t s) { return s != 0 && s != -1; });
        EXPECT_GT(sounding, static_cast<std::ptrdiff_t>(fastOut.size() / 2)) << "seed " << seed;
    }
}

// Applies (sample, register, value) writes at their samples (in sample order, stable) over one second of output.
Samples script(std::vector<std::tuple<int, int, int>> writes) {
    std::stable_sort(writes.begin(), writes.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    OPL2 chip;
    Samples out;
    for (const auto& [at, reg, value] : writes) {
        chip.generate(static_cast<std::size_t>(at) - out.size(), out);
        chip.write(reg, value);
    }
    chip.generate(static_cast<std::size_t>(OPL2::rate) - out.size(), out);
    return out;
}

std::string digest(const Samples& samples) {
    Bytes bytes;
    for (const std::int16_t s : samples) {
        bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return Sha256::hex(bytes);
}

TEST(OPL2, GoldenSecondOfMusic) {
    const std::vector<std::tuple<int, int, int>> writes{
        {0, 0x01, 0x20},
        {0, 0xBD, 0xC0},
        // Channel 0: frequency modulation with feedback 5, vibrato on the carrier, KSL on both.
        {0, 0x20, 0x01}, {0, 0x40, 0x50}, {0, 0x60, 0xF3}, {0, 0x80, 0x25}, {0, 0xE0, 0x00},
        {0, 0x23, 0x61}, {0, 0x43, 0xC0}, {0, 0x63, 0xD2}, {0, 0x83, 0x35}, {0, 0xE3, 0x00},
        {0, 0xC0, 0x0A}, {0, 0xA0, 0x44}, {0, 0xB0, 0x32},
        // Channel 4: additive, tremolo on the modulator, KSR on the carrier, half and quarter sines.
        {0, 0x29, 0x82}, {0, 0x49, 0x05}, {0, 0x69, 0x8F}, {0, 0x89, 0x13}, {0, 0xE9, 0x01},
        {0, 0x2C, 0x11}, {0, 0x4C, 0x88}, {0, 0x6C, 0x74}, {0, 0x8C, 0x62}, {0, 0xEC, 0x03},
        {0, 0xC4, 0x07},
        {4000, 0xA4, 0x81}, {4000, 0xB4, 0x2D},
        // Channel 8: a low note with deep vibrato on both and feedback 7, keyed on and off twice.
        {0, 0x32, 0x43}, {0, 0x52, 0x10}, {0, 0x72, 0xA5}, {0, 0x92, 0x47}, {0, 0xF2, 0x02},
        {0, 0x35, 0x42}, {0, 0x55, 0x00}, {0, 0x75, 0xB6}, {0, 0x95, 0x28}, {0, 0xC8, 0x0E},
        {9000, 0xA8, 0x90}, {9000, 0xB8, 0x26},
        {20000, 0xB0, 0x12},  // channel 0 released
        {21000, 0xB8, 0x06},
        {26000, 0xA8, 0x20}, {26000, 0xB8, 0x2B},
        {30000, 0xBD, 0x00},  // shallow depths from here
        {38000, 0xB4, 0x0D},
        {42000, 0xA0, 0x6B}, {42000, 0xB0, 0x36},  // channel 0 again, higher
    };
    const Samples out = script(writes);
    // Cross-checked once against a separate reading of the chip's rules in Python.
    EXPECT_EQ(digest(out), "f3244538c6fc523bbabadea2dac372966639673f922c82ca688e14ccc5b01cff");
}

}  // namespace
}  // namespace quarvane
