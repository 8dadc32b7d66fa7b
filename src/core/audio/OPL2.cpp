#include "audio/OPL2.h"

#include <algorithm>

#include "formats/IntMath.h"

namespace quarvane {

namespace {

constexpr int silentEnv = 511;
constexpr int phaseMask = 0x7FFFF;  // 19 bits
constexpr int maxLevel = 8191;
constexpr int instantRate = 60;
constexpr int attackState = static_cast<int>(OPL2::State::attack);
constexpr int decayState = static_cast<int>(OPL2::State::decay);
constexpr int sustainState = static_cast<int>(OPL2::State::sustain);
constexpr int releaseState = static_cast<int>(OPL2::State::release);

// The operator of an operator register's slot (its low five bits), or -1 for slots without one.
int operatorOfSlot(int slot) {
    const int k = slot & 7;
    if (slot >= 22 || k >= 6) return -1;
    const int channel = 3 * (slot / 8) + k % 3;
    return 2 * channel + (k >= 3 ? 1 : 0);
}

// The output magnitude of every level L (0 to 8191): ((exp[255 - (L AND 0xFF)] x 2) OR 0x800)
// shifted right by L / 256, built at compile time from the committed exponent table. Every level
// from 3072 up gives 0, so the table goes on with zeros far enough for any unlimited attenuation
// (up to 252 + 224 + 26 + 511): the sample loop need not limit the attenuation to 511.
constexpr int tableLevels = 16384;
constexpr std::array<std::int16_t, tableLevels> magnitudes = [] {
    std::array<std::int16_t, tableLevels> table{};
    for (int l = 0; l <= maxLevel; ++l)
        table[static_cast<std::size_t>(l)] = static_cast<std::int16_t>(
            ((OPL2::exp[static_cast<std::size_t>(255 - (l & 0xFF))] * 2) | 0x800) >> (l >> 8));
    return table;
}();
static_assert(magnitudes[0] == 4084 && magnitudes[3071] != 0);
static_assert([] {
    for (int l = 3072; l < tableLevels; ++l)
        if (magnitudes[static_cast<std::size_t>(l)] != 0) return false;
    return true;
}());
constexpr int largestAttenuation = 63 * 4 + 224 + 26 + 511;

// Each waveform over the low 10 bits of the phase index: the log-sine value of the quarter-wave
// lookup, with `negated` set where the output is complemented. Where a waveform is silent the
// entry is `silentLevel`, whose magnitude is 0 at any attenuation. No level reaches the limit of
// 8191 with an attenuation of 511 or less, and none leaves the table with any.
constexpr int negated = 0x8000;
constexpr int silentLevel = 4096;
static_assert(OPL2::logsin[0] + 8 * silentEnv <= maxLevel);
static_assert(silentLevel + 8 * largestAttenuation < tableLevels);
constexpr std::array<std::array<std::uint16_t, 1024>, 4> waveforms = [] {
    std::array<std::array<std::uint16_t, 1024>, 4> table{};
    for (int w = 0; w < 4; ++w) {
        for (int x = 0; x < 1024; ++x) {
            int q = x & 0xFF;
            const bool mirrored = (x & 0x100) != 0;
            const bool negativeHalf = (x & 0x200) != 0;
            bool silent = false;
            bool negate = false;
            switch (w) {
                case 0:
                    negate = negativeHalf;
                    break;
                case 1:
                    silent = negativeHalf;
                    break;
                case 2:
                    break;
                default:
                    silent = mirrored;
                    break;
            }
            if (mirrored && w != 3) q = 255 - q;
            const int entry = silent ? silentLevel : OPL2::logsin[static_cast<std::size_t>(q)] | (negate ? negated : 0);
            table[static_cast<std::size_t>(w)][static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(entry);
        }
    }
    return table;
}();

// One operator output for attenuation a, 0 to largestAttenuation (beyond 511 as silent as 511).
inline int output(int x, int w, int a) {
    const int entry = waveforms[static_cast<std::size_t>(w & 3)][static_cast<std::size_t>(x & 0x3FF)];
    const int magnitude = magnitudes[static_cast<std::size_t>((entry & ~negated) + 8 * a)];
    return magnitude ^ -(entry >> 15);  // the complement where negated
}

// For each effective rate below 48, the envelope counter bits that must be 0 for a step to act
// (2^(11 - rate / 4) - 1); 0 for faster rates. Lets the sample loop pass over the idle ticks.
constexpr int rateCount = 4 * 15 + 2 * 7 + 1 + 1;  // effective rates 0 to 75
constexpr std::array<std::int64_t, rateCount> idleTicks = [] {
    std::array<std::int64_t, rateCount> table{};
    for (int r = 0; r < 48; ++r) table[static_cast<std::size_t>(r)] = (std::int64_t{1} << (11 - r / 4)) - 1;
    return table;
}();

// One envelope step of an operator at effective rate r (not 0) in its state, at envelope
// counter `counter`.
void step(int& env, OPL2::State& state, int sl, int r, std::int64_t counter) {
    using State = OPL2::State;
    if (state == State::release && env == silentEnv) return;
    int increment = 0;
    if (r >= instantRate) {
        increment = 8;
    } else if (r >= 48) {
        increment = OPL2::fastSteps[static_cast<std::size_t>(r & 3)][static_cast<std::size_t>(counter & 7)] << (r / 4 - 12);
    } else {
        const int s = 11 - r / 4;
        if ((counter & ((std::int64_t{1} << s) - 1)) != 0) return;
        increment = OPL2::slowSteps[static_cast<std::size_t>(r & 3)][static_cast<std::size_t>((counter >> s) & 7)];
    }
    if (increment == 0) return;
    if (state == State::attack) {
        env += static_cast<int>(shr(-(env + 1) * increment, 3));
        if (env <= 0 || r >= instantRate) {
            env = 0;
            state = State::decay;
        }
        return;
    }
    env = std::min(env + increment, silentEnv);
    if (state == State::decay && env >= sl * 16) state = State::sustain;
}

}  // namespace

void OPL2::write(int reg, int value) {
    reg &= 0xFF;
    value &= 0xFF;
    if (reg == 0x01) {
        wse = (value & 0x20) != 0;
        return;
    }
    if (reg == 0xBD) {
        amDeep = (value & 0x80) != 0;
        vibDeep = (value & 0x40) != 0;
        for (int op = 0; op < opCount; ++op) deriveIncrement(op);
        return;
    }
    const int group = reg & 0xE0;
    if (group == 0x20 || group == 0x40 || group == 0x60 || group == 0x80 || group == 0xE0) {
        const int index = operatorOfSlot(reg & 0x1F);
        if (index < 0) return;
        Op& op = ops[static_cast<std::size_t>(index)];
        switch (group) {
            case 0x20:
                op.am = (value & 0x80) != 0;
                op.vib = (value & 0x40) != 0;
                op.egt = (value & 0x20) != 0;
                op.ksr = (value & 0x10) != 0;
                op.mult = value & 0x0F;
                break;
            case 0x40:
                op.ksl = value >> 6;
                op.tl = value & 0x3F;
                break;
            case 0x60:
                op.ar = value >> 4;
                op.dr = value & 0x0F;
                break;
            case 0x80:
                op.sl = value >> 4;
                op.rr = value & 0x0F;
                break;
            default:
                op.ws = value & 0x03;
                break;
        }
        derive(index);
        return;
    }
    const int channel = reg & 0x0F;
    if (channel >= channelCount) return;
    const auto c = static_cast<std::size_t>(channel);
    switch (reg & 0xF0) {
        case 0xA0:
            fnum[c] = (fnum[c] & 0x300) | value;
            derive(2 * channel);
            derive(2 * channel + 1);
            break;
        case 0xB0: {
            fnum[c] = (fnum[c] & 0xFF) | (value & 0x03) << 8;
            block[c] = (value >> 2) & 0x07;
            derive(2 * channel);
            derive(2 * channel + 1);
            const bool key = (value & 0x20) != 0;
            if (key && !kon[c]) keyOn(channel);
            if (!key && kon[c]) {
                ops[2 * c].state = State::release;
                ops[2 * c + 1].state = State::release;
            }
            kon[c] = key;
            break;
        }
        case 0xC0:
            fb[c] = (value >> 1) & 0x07;
            con[c] = value & 0x01;
            break;
        default:
            break;
    }
}

void OPL2::keyOn(int channel) {
    for (int i = 0; i < 2; ++i) {
        Op& op = ops[static_cast<std::size_t>(2 * channel + i)];
        op.phase = 0;
        op.state = State::attack;  // from the current level
        if (op.ar != 0 && 4 * op.ar + keyScaleOffset(channel, op.ksr) >= instantRate) {
            op.env = 0;
            op.state = State::decay;
        }
    }
}

int OPL2::keyScaleOffset(int channel, bool ksr) const {
    const auto c = static_cast<std::size_t>(channel);
    return ksr ? 2 * block[c] + ((fnum[c] >> 9) & 1) : block[c] / 2;
}

int OPL2::kslBase(int channel) const {
    const auto c = static_cast<std::size_t>(channel);
    return std::max(0, 4 * kslTable[static_cast<std::size_t>(fnum[c] >> 6)] - 32 * (8 - block[c]));
}

void OPL2::derive(int index) {
    const Op& op = ops[static_cast<std::size_t>(index)];
    Derived& d = derived_[static_cast<std::size_t>(index)];
    const int channel = index / 2;
    const int shift = kslShift[static_cast<std::size_t>(op.ksl)];
    d.fixedLevel = op.tl * 4 + (shift == kslNone ? 0 : static_cast<int>(shr(kslBase(channel), shift)));
    const int offset = keyScaleOffset(channel, op.ksr);
    const auto effective = [offset](int rate) { return rate == 0 ? 0 : 4 * rate + offset; };
    d.rate[attackState] = effective(op.ar);
    d.rate[decayState] = effective(op.dr);
    d.rate[sustainState] = op.egt ? 0 : effective(op.rr);
    d.rate[releaseState] = effective(op.rr);
    deriveIncrement(index);
}

void OPL2::deriveIncrement(int index) {
    const Op& op = ops[static_cast<std::size_t>(index)];
    const auto c = static_cast<std::size_t>(index / 2);
    const int f = op.vib ? vibrato(fnum[c], vibratoPosition_, vibDeep) : fnum[c];
    derived_[static_cast<std::size_t>(index)].increment = phaseIncrement(f, block[c], op.mult);
}

int OPL2::phaseIncrement(int f, int block, int mult) {
    return static_cast<int>(shr(shr(shl(f, block), 1) * multiplier[static_cast<std::size_t>(mult)], 1));
}

int OPL2::attenuation(int channel, int op, int tremoloValue) const {
    const auto index = static_cast<std::size_t>(2 * channel + op);
    const Op& o = ops[index];
    return std::min(derived_[index].fixedLevel + o.env + (o.am ? tremoloValue : 0), silentEnv);
}

int OPL2::wave(int x, int w, int a) { return output(x, w, std::clamp(a, 0, silentEnv)); }

int OPL2::tremolo(std::int64_t n, bool deep) {
    const auto t = static_cast<int>((n / 64) % 210);
    const int triangle = t < 105 ? t : 210 - t;
    return deep ? triangle / 4 : triangle / 16;
}

int OPL2::vibrato(int fnum, int p, bool deep) {
    int r = (fnum / 128) & 7;
    if ((p & 3) == 0) {
        r = 0;
    } else if ((p & 1) != 0) {
        r /= 2;
    }
    if (!deep) r /= 2;
    return p >= 4 ? fnum - r : fnum + r;
}

void OPL2::envelope(int channel, int op) {
    const auto index = static_cast<std::size_t>(2 * channel + op);
    Op& o = ops[index];
    const int r = derived_[index].rate[static_cast<std::size_t>(o.state)];
    if (r != 0) step(o.env, o.state, o.sl, r, egCounter);
}


namespace {

// The working copy of one operator over a stretch of samples.
struct Unit {
    int phase = 0;
    int increment = 0;
    int fixed = 0;  // fixed level plus the stretch's tremolo
    int wave = 0;
    int env = silentEnv;
    OPL2::State state = OPL2::State::release;
    int sl = 0;
    const std::array<int, 4>* rate = nullptr;  // effective envelope rate by state
    bool on = false;                           // not silent

    Unit() = default;
    Unit(const OPL2::Op& op, int increment, int fixedLevel, const std::array<int, 4>& rates, int tremolo, bool wse)
        : phase(op.phase), increment(increment), fixed(fixedLevel + (op.am ? tremolo : 0)), wave(wse ? op.ws : 0),
          env(op.env), state(op.state), sl(op.sl), rate(&rates), on(!op.silent()) {}

    void storeTo(OPL2::Op& op) const {
        op.phase = phase;
        op.env = env;
        op.state = state;
    }

    int sound(int x) const { return output(x, wave, fixed + env); }

    template <bool Odd>
    void advance(std::int64_t counter) {
        phase = (phase + increment) & phaseMask;
        if constexpr (Odd) {
            // Sustain with egt set, and any register rate of 0, have rate 0: nothing to do; nor
            // is there on the idle ticks of a slow rate.
            const int r = (*rate)[static_cast<std::size_t>(state)];
            if (r != 0 && (counter & idleTicks[static_cast<std::size_t>(r)]) == 0) {
                step(env, state, sl, r, counter);
                on = !(state == OPL2::State::release && env == silentEnv);
            }
        }
    }
};

// The working copy of one sounding channel over a stretch, held apart from the chip so that the
// compiler keeps it close and runs the channels' independent chains side by side.
struct Lane {
    Unit modulator;
    Unit carrier;
    int older = 0;  // the last two modulator outputs
    int newer = 0;
    int feedbackShift = 0;  // 0: no feedback
    bool additive = false;
    int channel = 0;

    // One sample of the channel; envelopes step on odd samples.
    template <bool Odd>
    int sample(std::int64_t counter) {
        int m = 0;
        if (modulator.on) {
            const int feedback = feedbackShift > 0 ? static_cast<int>(shr(older + newer, feedbackShift)) : 0;
            m = modulator.sound(feedback + (modulator.phase >> 9));
            older = newer;
            newer = m;
            // Advancing the modulator before the carrier's output changes nothing: the carrier
            // reads only the modulator's output.
            modulator.advance<Odd>(counter);
        }
        int k = 0;
        if (carrier.on) {
            k = carrier.sound((carrier.phase >> 9) + (additive ? 0 : m));
            carrier.advance<Odd>(counter);
        }
        return additive ? k + m : k;
    }
};

template <bool Odd>
std::int16_t mixed(std::array<Lane, OPL2::channelCount>& lanes, std::size_t count, std::int64_t counter) {
    int mix = 0;
    for (std::size_t l = 0; l < count; ++l) mix += lanes[l].template sample<Odd>(counter);
    return static_cast<std::int16_t>(std::clamp(mix, -32768, 32767));
}

}  // namespace

void OPL2::generate(std::size_t count, std::vector<std::int16_t>& into) {
    const std::size_t start = into.size();
    into.resize(start + count);
    std::int16_t* out = into.data() + start;
    // Work goes in stretches of samples that share one tremolo value and one vibrato position (up
    // to the next multiple of 64 of n), with the sounding channels copied out for the stretch.
    std::array<Lane, channelCount> lanes;
    for (std::size_t done = 0; done < count;) {
        const std::size_t length = std::min<std::size_t>(count - done, stretch - static_cast<std::size_t>(n & 63));
        const int p = static_cast<int>((n / 1024) % 8);
        if (p != vibratoPosition_) {
            vibratoPosition_ = p;
            for (int op = 0; op < opCount; ++op)
                if (ops[static_cast<std::size_t>(op)].vib) deriveIncrement(op);
        }
        const int trem = tremolo(n, amDeep);
        std::size_t laneCount = 0;
        for (std::size_t c = 0; c < channelCount; ++c) {
            const Op& modulator = ops[2 * c];
            const Op& carrier = ops[2 * c + 1];
            if (modulator.silent() && carrier.silent()) continue;
            const Derived& dm = derived_[2 * c];
            const Derived& dc = derived_[2 * c + 1];
            lanes[laneCount++] = Lane{
                Unit(modulator, dm.increment, dm.fixedLevel, dm.rate, trem, wse),
                Unit(carrier, dc.increment, dc.fixedLevel, dc.rate, trem, wse),
                fbuf[2 * c], fbuf[2 * c + 1], fb[c] == 0 ? 0 : 9 - fb[c], con[c] == 1, static_cast<int>(c),
            };
        }
        std::int16_t* to = out + done;
        std::int64_t counter = egCounter;
        std::size_t i = 0;
        if ((n & 1) != 0) to[i++] = mixed<true>(lanes, laneCount, counter++);
        for (; i + 1 < length; i += 2) {
            to[i] = mixed<false>(lanes, laneCount, counter);
            to[i + 1] = mixed<true>(lanes, laneCount, counter++);
        }
        if (i < length) to[i] = mixed<false>(lanes, laneCount, counter);
        for (std::size_t l = 0; l < laneCount; ++l) {
            const Lane& lane = lanes[l];
            const auto c = static_cast<std::size_t>(lane.channel);
            lane.modulator.storeTo(ops[2 * c]);
            lane.carrier.storeTo(ops[2 * c + 1]);
            fbuf[2 * c] = lane.older;
            fbuf[2 * c + 1] = lane.newer;
        }
        egCounter = counter;
        n += static_cast<std::int64_t>(length);
        done += length;
    }
}

}  // namespace quarvane
