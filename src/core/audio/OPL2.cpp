#include "audio/OPL2.h"

#include <algorithm>

#include "formats/IntMath.h"

namespace quarvane {

namespace {

constexpr int silentEnv = 511;
constexpr int phaseMask = 0x7FFFF;  // 19 bits
constexpr int maxLevel = 8191;
constexpr int instantRate = 60;

// The operator of an operator register's slot (its low five bits), or -1 for slots without one.
int operatorOfSlot(int slot) {
    const int k = slot & 7;
    if (slot >= 22 || k >= 6) return -1;
    const int channel = 3 * (slot / 8) + k % 3;
    return 2 * channel + (k >= 3 ? 1 : 0);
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
        return;
    }
    const int channel = reg & 0x0F;
    if (channel >= channelCount) return;
    const auto c = static_cast<std::size_t>(channel);
    switch (reg & 0xF0) {
        case 0xA0:
            fnum[c] = (fnum[c] & 0x300) | value;
            break;
        case 0xB0: {
            fnum[c] = (fnum[c] & 0xFF) | (value & 0x03) << 8;
            block[c] = (value >> 2) & 0x07;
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

int OPL2::level(const Op& op, int kslBase, int tremolo) {
    int a = op.tl * 4 + op.env;
    if (op.am) a += tremolo;
    const int shift = kslShift[static_cast<std::size_t>(op.ksl)];
    if (shift != kslNone) a += static_cast<int>(shr(kslBase, shift));
    return std::min(a, silentEnv);
}

int OPL2::attenuation(int channel, int op, int tremoloValue) const {
    return level(ops[static_cast<std::size_t>(op)], kslBase(channel), tremoloValue);
}

int OPL2::wave(int x, int w, int a) {
    int q = x & 0xFF;
    const bool mirrored = (x & 0x100) != 0;
    const bool negativeHalf = (x & 0x200) != 0;
    bool negate = false;
    switch (w) {
        case 0:
            if (mirrored) q = 255 - q;
            negate = negativeHalf;
            break;
        case 1:
            if (negativeHalf) return 0;
            if (mirrored) q = 255 - q;
            break;
        case 2:
            if (mirrored) q = 255 - q;
            break;
        default:
            if (mirrored) return 0;
            break;
    }
    const int l = std::min(logsin[static_cast<std::size_t>(q)] + 8 * a, maxLevel);
    const int magnitude = ((exp[static_cast<std::size_t>(255 - (l & 0xFF))] * 2) | 0x800) >> (l >> 8);
    return negate ? ~magnitude : magnitude;
}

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

void OPL2::envelope(int channel, int index) {
    Op& op = ops[static_cast<std::size_t>(index)];
    int rateIndex = 0;
    switch (op.state) {
        case State::attack: rateIndex = op.ar; break;
        case State::decay: rateIndex = op.dr; break;
        case State::sustain:
            if (op.egt) return;
            rateIndex = op.rr;
            break;
        case State::release:
            if (op.env == silentEnv) return;
            rateIndex = op.rr;
            break;
    }
    if (rateIndex == 0) return;
    const int r = 4 * rateIndex + keyScaleOffset(channel, op.ksr);
    int increment = 0;
    if (r >= instantRate) {
        increment = 8;
    } else if (r >= 48) {
        increment = fastSteps[static_cast<std::size_t>(r & 3)][static_cast<std::size_t>(egCounter & 7)] << (r / 4 - 12);
    } else {
        const int s = 11 - r / 4;
        if ((egCounter & ((std::int64_t{1} << s) - 1)) != 0) return;
        increment = slowSteps[static_cast<std::size_t>(r & 3)][static_cast<std::size_t>((egCounter >> s) & 7)];
    }
    if (increment == 0) return;
    if (op.state == State::attack) {
        op.env += static_cast<int>(shr(-(op.env + 1) * increment, 3));
        if (op.env <= 0 || r >= instantRate) {
            op.env = 0;
            op.state = State::decay;
        }
        return;
    }
    op.env = std::min(op.env + increment, silentEnv);
    if (op.state == State::decay && op.env >= op.sl * 16) op.state = State::sustain;
}

void OPL2::advance(int channel, int index, int p, bool odd) {
    Op& op = ops[static_cast<std::size_t>(index)];
    const auto c = static_cast<std::size_t>(channel);
    const int f = op.vib ? vibrato(fnum[c], p, vibDeep) : fnum[c];
    const std::int64_t increment = shr(shr(shl(f, block[c]), 1) * multiplier[static_cast<std::size_t>(op.mult)], 1);
    op.phase = static_cast<std::int32_t>((op.phase + increment) & phaseMask);
    if (odd) envelope(channel, index);
}

void OPL2::generate(std::size_t count, std::vector<std::int16_t>& into) {
    const std::size_t start = into.size();
    into.resize(start + count);
    std::int16_t* out = into.data() + start;
    for (std::size_t i = 0; i < count; ++i) {
        const int trem = tremolo(n, amDeep);
        const int p = static_cast<int>((n / 1024) % 8);
        const bool odd = (n & 1) != 0;
        int mix = 0;
        for (int channel = 0; channel < channelCount; ++channel) {
            const auto c = static_cast<std::size_t>(channel);
            Op& modulator = ops[2 * c];
            Op& carrier = ops[2 * c + 1];
            const bool modulatorOn = !modulator.silent();
            const bool carrierOn = !carrier.silent();
            if (!modulatorOn && !carrierOn) continue;
            const int base = kslBase(channel);
            int m = 0;
            if (modulatorOn) {
                const int feedback = fb[c] == 0 ? 0 : static_cast<int>(shr(fbuf[2 * c] + fbuf[2 * c + 1], 9 - fb[c]));
                m = wave(feedback + (modulator.phase >> 9), wse ? modulator.ws : 0,
                         level(modulator, base, trem));
                fbuf[2 * c] = fbuf[2 * c + 1];
                fbuf[2 * c + 1] = m;
            }
            int k = 0;
            if (carrierOn) {
                const int x = (carrier.phase >> 9) + (con[c] == 0 ? m : 0);
                k = wave(x, wse ? carrier.ws : 0, level(carrier, base, trem));
            }
            mix += k + (con[c] == 1 ? m : 0);
            if (modulatorOn) advance(channel, static_cast<int>(2 * c), p, odd);
            if (carrierOn) advance(channel, static_cast<int>(2 * c + 1), p, odd);
        }
        if (odd) ++egCounter;
        out[i] = static_cast<std::int16_t>(std::clamp(mix, -32768, 32767));
        ++n;
    }
}

}  // namespace quarvane
