/*
 * Turns MIDI channel messages into OPL2 register writes, appended in order to writes. send routes
 * each message to the note and controller handlers. A note fills a slot with its timbre's operator
 * values, and update writes a slot that holds a voice, touching only the register groups flagged
 * on it before clearing the flags. Voices go out round robin; a note that finds none waits, and
 * priority hands voices from the least important sounding notes to the most important waiting
 * ones, on each shortage and on every 24th serve call.
 */
#include "audio/AdLibDriver.h"

#include <algorithm>

namespace quarvane {

namespace {

// Entries below index 110 are about twice those from 110 on (1022 against 513 at the split), which
// is why frequency takes the block one lower for them.
static_assert(AdLibDriver::freq[109] == 1022 && AdLibDriver::freq[110] == 513 && AdLibDriver::freq[191] == 687);

constexpr int lastRegister = 0xF5;
constexpr int sustainDown = 64;
// A note's starting priority; a channel whose controller 112 is 64 or more uses protectedPriority
// instead.
constexpr int basePriority = 0x7FFF;
constexpr int protectedPriority = 0xFFFF;
constexpr int servesPerRebalance = 24;
// Bit 5 of the B0 register; update clears it with & 0xDF to end a note.
constexpr int keyOn = 0x20;

// The chip's start-up value of a register.
int defaultRegister(int reg) {
    if (reg == 0x01) return 0x20;  // waveform select on
    if (reg == 0x04) return 0x60;  // both timers masked
    if (reg == 0xBD) return 0xC0;  // deep tremolo and vibrato, rhythm off
    if (reg >= 0x20 && reg <= 0x35) return 0x01;
    if (reg >= 0x40 && reg <= 0x55) return 0x3F;
    if (reg >= 0x60 && reg <= 0x75) return 0xFF;
    if (reg >= 0x80 && reg <= 0x95) return 0x0F;
    return 0;
}

}  // namespace

AdLibDriver::AdLibDriver(AdLibBank bank) : bank(std::move(bank)) {
    owner.fill(noVoice);
    // Every register from 0x01 to 0xF5 is written, so the log opens with the whole start-up state.
    for (int reg = 0x01; reg <= lastRegister; ++reg) write(reg, defaultRegister(reg));
    for (int ch = 1; ch <= percussionChannel; ++ch)
        for (const auto& [controller, value] : initControllers)
            send(Bytes{static_cast<std::uint8_t>(0xB0 + ch), static_cast<std::uint8_t>(controller),
                       static_cast<std::uint8_t>(value)});
    for (int ch = 1; ch <= percussionChannel; ++ch) {
        // LSB 0 and MSB 0x40 give a bend of (64 * 128 | 0) - 8192 = 0, the centre.
        send(Bytes{static_cast<std::uint8_t>(0xE0 + ch), 0x00, 0x40});
        // Programs are sent after all controllers, so a timbre bank set by controller 114 already
        // applies to the lookup at 0xC0.
        for (const auto& [channel, program] : initPrograms)
            if (channel == ch)
                send(Bytes{static_cast<std::uint8_t>(0xC0 + ch), static_cast<std::uint8_t>(program)});
    }
}

void AdLibDriver::send(ByteView message) {
    if (message.empty()) return;
    const int s = message[0];
    const int d1 = message.size() > 1 ? message[1] : 0;
    const int d2 = message.size() > 2 ? message[2] : 0;
    if (s < 0x80 || s > 0xEF) return;
    const int ch = s & 0x0F;
    switch (s & 0xF0) {
    case 0x80:
        noteOff(ch, d1);
        break;
    case 0x90:
        if (ch < 1 || ch > percussionChannel) break;
        if (d2 == 0) noteOff(ch, d1);
        else noteOn(ch, d1, d2);
        break;
    case 0xB0:
        controlChange(ch, d1, d2);
        break;
    case 0xC0: {
        // The key is the program in the low byte with the channel's timbre bank above it: program
        // 19 in bank 1 gives 275. An unknown key clears the timbre, so later notes on the channel
        // stay silent.
        const Bytes* record = timbreFor(d1 | tbank[ch] << 8);
        timbre[ch] = record ? std::optional<Bytes>(*record) : std::nullopt;
        break;
    }
    case 0xE0:
        bendLSB[ch] = d1;
        bendMSB[ch] = d2;
        refresh(ch, flagFrequency);
        break;
    default:  // 0xA0 and 0xD0: aftertouch is not played
        break;
    }
}

void AdLibDriver::serve() {
    if (++serves < servesPerRebalance) return;
    serves = 0;
    priority();
}

void AdLibDriver::controlChange(int ch, int controller, int value) {
    switch (controller) {
    case 1:
        mod[ch] = value;
        // Only whether mod reaches 64 matters: update sets the vibrato bit from it.
        refresh(ch, flagAvekm);
        break;
    case 7:
        vol[ch] = value;
        refresh(ch, flagLevel);
        break;
    case 10:
        pan[ch] = value;
        refresh(ch, flagLevel);
        break;
    case 11:
        expr[ch] = value;
        refresh(ch, flagLevel);
        break;
    case 64:
        sus[ch] = value;
        // The value is stored before endSustained runs, so noteOff no longer sees the pedal down
        // and truly releases the held notes.
        if (value < sustainDown) endSustained(ch);
        break;
    case 112:
        vprot[ch] = value;
        break;
    case 114:
        tbank[ch] = value;
        break;
    case 121:  // reset controllers
        // Volume, pan, vprot and the timbre bank are left as they are; sus is cleared first so
        // endSustained really ends the held notes.
        sus[ch] = 0;
        endSustained(ch);
        mod[ch] = 0;
        expr[ch] = 127;
        bendLSB[ch] = 0;
        bendMSB[ch] = 64;
        refresh(ch, flagAvekm | flagLevel | flagFrequency);
        break;
    case 123:  // all notes off; with the pedal down they only become sustained
        for (Slot& slot : slots)
            if (slot.status == 1 && slot.chan == ch) noteOff(ch, slot.key);
        break;
    default:
        break;
    }
}

void AdLibDriver::refresh(int ch, int flags) {
    for (Slot& slot : slots) {
        // Waiting slots take the flags too, but update leaves them until the slot gets a voice,
        // and take then sets the flags afresh.
        if (slot.status == 0 || slot.chan != ch) continue;
        slot.flags |= flags;
        update(slot);
    }
}

void AdLibDriver::endSustained(int ch) {
    for (Slot& slot : slots)
        if (slot.status != 0 && slot.chan == ch && slot.sustained) noteOff(ch, slot.key);
}

const Bytes* AdLibDriver::timbreFor(std::int64_t key) const {
    const auto found = bank.timbres.find(key);
    return found == bank.timbres.end() ? nullptr : &found->second;
}

void AdLibDriver::write(int reg, int value) {
    // Data bytes of 128 or more (only malformed songs carry them) can push a computed level out of
    // a byte; the chip's data port takes the low eight bits.
    writes.emplace_back(reg, value & 0xFF);
}

void AdLibDriver::noteOn(int ch, int key, int level) {
    // Percussion looks its timbre up by key in bank 127 on every note; other channels use the copy
    // taken at their last program change.
    const Bytes* t = ch == percussionChannel ? timbreFor(key | 127 << 8) : (timbre[ch] ? &*timbre[ch] : nullptr);
    // The bank keeps only records of 14 bytes or more; a shorter one (a bank made by hand) is no
    // timbre.
    if (!t || t->size() < 14) return;
    const auto free = std::ranges::find(slots, 0, &Slot::status);
    if (free == slots.end()) return;
    const Bytes& r = *t;
    Slot& slot = *free;
    const bool percussion = ch == percussionChannel;
    slot.status = 1;
    slot.chan = ch;
    slot.key = key;
    // A percussion note sounds the record's byte 2 with no transpose; a melodic note transposes
    // its key by byte 2, taken as signed.
    slot.note = percussion ? r[2] : key;
    slot.transpose = percussion ? 0 : static_cast<std::int8_t>(r[2]);
    // Only malformed songs carry a velocity of 128 or more: it takes the loudest level.
    slot.vel = velocity[static_cast<std::size_t>(std::min(level >> 3, 15))];
    slot.sustained = false;
    slot.voice = noVoice;
    slot.flags = 0xF9;
    slot.kon = keyOn;
    // Bit 0 of byte 8 is the connection; mask carries it, and update scales the modulator's level
    // with the note only when it is set.
    slot.conn = r[8] & 1;
    slot.mask = slot.conn | 2;
    slot.fb = r[8] & 0x0F;
    slot.prio = basePriority;
    slot.eff = 0;
    slot.ksl = {r[4] & 0xC0, r[10] & 0xC0};
    slot.avekm = {r[3] & 0xF0, r[9] & 0xF0};
    slot.ad = {r[5], r[11]};
    slot.sr = {r[6], r[12]};
    // Levels are kept as loudness, 63 minus the record's attenuation, so update can scale them
    // down.
    slot.tl = {63 - (r[4] & 0x3F), 63 - (r[10] & 0x3F)};
    slot.mult = {r[3] & 0x0F, r[9] & 0x0F};
    slot.ws = {r[7], r[13]};

    for (int tries = 0; tries < voiceCount; ++tries) {
        rr = (rr + 1) % voiceCount;
        if (owner[static_cast<std::size_t>(rr)] == noVoice) {
            take(slot, rr);
            update(slot);
            return;
        }
    }
    // Every voice is busy: the note may take one from a note of lower priority, or wait.
    priority();
}

void AdLibDriver::noteOff(int ch, int key) {
    for (Slot& slot : slots) {
        if (slot.status != 1 || slot.chan != ch || slot.key != key) continue;
        if (sus[ch] >= sustainDown) {
            slot.sustained = true;
            continue;
        }
        release(slot);
        // release clears status only for a slot with a voice; this line frees a waiting slot too.
        slot.status = 0;
        // Only the first waiting note may take a voice this frees.
        const auto waiting = std::ranges::find_if(
            slots, [](const Slot& other) { return other.status != 0 && other.voice == noVoice; });
        const auto voice = std::ranges::find(owner, noVoice);
        if (waiting != slots.end() && voice != owner.end()) {
            take(*waiting, static_cast<int>(voice - owner.begin()));
            update(*waiting);
            priority();
        }
    }
}

void AdLibDriver::take(Slot& slot, int voice) {
    slot.voice = voice;
    // voices counts what each channel holds; each one lowers the channel's notes by one in
    // priority.
    ++voices[static_cast<std::size_t>(slot.chan)];
    owner[static_cast<std::size_t>(voice)] = slot.chan;
    slot.flags = 0xF9;
}

void AdLibDriver::release(Slot& slot) {
    if (slot.voice == noVoice) return;
    slot.kon = 0;
    slot.flags |= flagFrequency;
    // With kon 0 the flagged update rewrites the last B0 value without the key bit, keeping block
    // and F-number, so the release sounds at the note's pitch.
    update(slot);
    --voices[static_cast<std::size_t>(slot.chan)];
    owner[static_cast<std::size_t>(slot.voice)] = noVoice;
    slot.voice = noVoice;
    slot.status = 0;
}

void AdLibDriver::update(Slot& slot) {
    if (slot.voice == noVoice) return;
    const int v = slot.voice;
    const int m = opReg[static_cast<std::size_t>(modOp[static_cast<std::size_t>(v)])];
    const int c = opReg[static_cast<std::size_t>(carOp[static_cast<std::size_t>(v)])];
    const auto ch = static_cast<std::size_t>(slot.chan & 0x0F);

    if (slot.flags & flagAvekm) {
        const int vib = mod[ch] >= 64 ? 0x40 : 0;
        write(0x20 + m, slot.avekm[0] | slot.mult[0] | vib);
        write(0x20 + c, slot.avekm[1] | slot.mult[1] | vib);
    }
    if (slot.flags & flagLevel) {
        // The channel's volume and expression, then the note's velocity level, scaled to 0..127.
        const int a = vol[ch] * expr[ch];
        // Worked example: volume 127 and expression 127 give a = 16129 and l = 127; with vel 127,
        // b = 126 and e = 127, so l1 equals tl.
        const int l = a < 128 ? 0 : (a >> 7) + 1;
        const int b = (l * slot.vel) >> 7;
        const int e = b == 0 ? 0 : b + 1;
        const int l0 = (slot.mask & 1) ? slot.tl[0] * e / 127 : slot.tl[0];
        write(0x40 + m, slot.ksl[0] | (63 - l0));
        const int l1 = slot.tl[1] * e / 127;
        write(0x40 + c, slot.ksl[1] | (63 - l1));
    }
    if (slot.flags & flagEnvelope) {
        write(0x60 + m, slot.ad[0]);
        write(0x60 + c, slot.ad[1]);
        write(0x80 + m, slot.sr[0]);
        write(0x80 + c, slot.sr[1]);
    }
    if (slot.flags & flagWave) {
        write(0xE0 + c, slot.ws[1]);
        write(0xE0 + m, slot.ws[0]);
    }
    if (slot.flags & flagFeedback) write(0xC0 + v, slot.fb);
    if (slot.flags & flagFrequency) {
        if (slot.kon == 0) {
            write(0xB0 + v, slot.b0 & 0xDF);
        } else {
            const auto [f, hi] = frequency(slot);
            write(0xA0 + v, f & 0xFF);
            slot.b0 = hi | slot.kon;
            write(0xB0 + v, slot.b0);
        }
    }
    slot.flags = 0;
}

std::pair<int, int> AdLibDriver::frequency(const Slot& slot) const {
    const auto ch = static_cast<std::size_t>(slot.chan & 0x0F);
    const int bend = (bendMSB[ch] * 128 | bendLSB[ch]) - 8192;
    // The note within the chip's eight octaves: it sounds an octave below its MIDI number.
    int n = slot.note + slot.transpose;
    while (n < 12) n += 12;
    n -= 12;
    while (n > 95) n -= 12;
    // The pitch in 1/16 semitone; the bend spans 12 semitones either way.
    int p = (n * 256 + (bend >> 5) * 12 + 8) >> 4;
    while (p < 0) p += 192;
    while (p >= 1536) p -= 192;
    // Worked example: note 60 with no transpose or bend gives n = 48 and p = (12288 + 8) >> 4 =
    // 768, so octave 4 and i 0; since i < 110 the block is 3.
    const int octave = p / 192;
    const int i = p % 192;
    const int f = freq[static_cast<std::size_t>(i)];
    if (i >= 110) return {f, octave * 4 + (f >> 8)};
    if (octave == 0) return {f / 2, (f / 2) >> 8};
    return {f, (octave - 1) * 4 + (f >> 8)};
}

void AdLibDriver::priority() {
    int counted = 0;
    for (Slot& slot : slots) {
        if (slot.status == 0) continue;
        ++counted;
        const auto ch = static_cast<std::size_t>(slot.chan);
        // With base 0x7FFF and three voices held by the channel, eff is 32764.
        const int base = vprot[ch] < 64 ? slot.prio : protectedPriority;
        slot.eff = std::max(base - voices[ch], 0);
    }
    // Hand the voices of the least important notes to the most important waiting ones; the
    // priorities are those of the start of the rebalance.
    for (int round = 0; round < counted; ++round) {
        Slot* waiting = nullptr;
        Slot* voiced = nullptr;
        for (Slot& slot : slots) {
            if (slot.status == 0) continue;
            if (slot.voice == noVoice) {
                if (!waiting || slot.eff >= waiting->eff) waiting = &slot;
            } else if (!voiced || slot.eff <= voiced->eff) {
                voiced = &slot;
            }
        }
        // A tie still moves the voice, and the voiced note is ended rather than sent back to wait;
        // a waiting note of priority 0 never takes one.
        if (!waiting || !voiced || waiting->eff == 0 || waiting->eff < voiced->eff) return;
        const int voice = voiced->voice;
        release(*voiced);
        take(*waiting, voice);
        update(*waiting);
    }
}

}  // namespace quarvane
