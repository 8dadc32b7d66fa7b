#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "audio/AdLibBank.h"
#include "formats/Bytes.h"

namespace quarvane {

// Turns MIDI channel messages into OPL2 register writes. Sixteen note slots share the chip's nine
// melodic voices; every MIDI channel keeps its controllers and its chosen timbre. Voices are handed
// out round robin and, when all are busy, by priority, with a rebalance every 24 services.
// Channels 1 to 9 play (counting from 0); channel 9 is percussion and takes its timbres from bank
// 127 by key. Rhythm mode and the chip's timers are never used.
//
// The driver keeps no register image: every write is appended to `writes`, in the order made, and
// the AdLib sequencer stamps and empties that list after each service. Used from one thread only.
class AdLibDriver {
public:
    // One note slot. A free slot has status 0, all numbers 0, voice 255 and zero operator pairs.
    struct Slot {
        int status = 0;     // 0 free, 1 holding a note
        int chan = 0;       // MIDI channel
        int key = 0;        // MIDI key of the note-on
        int note = 0;       // the note to sound: the key, or for percussion the timbre's note byte
        int transpose = 0;  // signed semitones from the timbre (0 for percussion)
        int vel = 0;        // the note's level from the velocity table
        bool sustained = false;  // the note-off came while the sustain pedal was down
        int voice = 255;    // 0 to 8, or 255 while the note waits for a voice
        int flags = 0;      // register groups to rewrite at the next update
        int b0 = 0;         // last value written to 0xB0 + voice; a new note keeps the previous one's
        int kon = 0;        // 0x20 while keyed on, 0 after release
        int conn = 0;       // connection bit (timbre byte 8 bit 0)
        int mask = 0;       // operators that follow the volume: bit 1 carrier, bit 0 modulator
        int fb = 0;         // timbre byte 8 AND 0x0F, for 0xC0 + voice
        int prio = 0;       // base priority
        int eff = 0;        // effective priority from the last rebalance
        // Per operator, [modulator, carrier].
        std::array<int, 2> ksl{};
        std::array<int, 2> avekm{};
        std::array<int, 2> ad{};
        std::array<int, 2> sr{};
        std::array<int, 2> tl{};
        std::array<int, 2> mult{};
        std::array<int, 2> ws{};

        bool operator==(const Slot&) const = default;
    };

    // Bits of Slot::flags: the register groups update writes.
    static constexpr int flagAvekm = 0x80;     // 0x20 + operator, both operators
    static constexpr int flagLevel = 0x40;     // 0x40 + operator, both operators
    static constexpr int flagEnvelope = 0x20;  // 0x60 and 0x80 + operator, both operators
    static constexpr int flagWave = 0x10;      // 0xE0 + operator, both operators
    static constexpr int flagFeedback = 0x08;  // 0xC0 + voice
    static constexpr int flagFrequency = 0x01; // 0xA0 + voice and 0xB0 + voice

    static constexpr int slotCount = 16;
    static constexpr int voiceCount = 9;
    static constexpr int channelCount = 16;
    static constexpr int noVoice = 255;
    static constexpr int percussionChannel = 9;

    // The modulator and carrier operator of voices 0 to 8.
    static constexpr std::array<int, voiceCount> modOp{0, 1, 2, 6, 7, 8, 12, 13, 14};
    static constexpr std::array<int, voiceCount> carOp{3, 4, 5, 9, 10, 11, 15, 16, 17};
    // The register offset of operators 0 to 17.
    static constexpr std::array<int, 18> opReg{0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};
    // Note levels by MIDI velocity >> 3: 82 + 3 * i.
    static constexpr std::array<int, 16> velocity{82, 85, 88, 91, 94, 97, 100, 103,
                                                  106, 109, 112, 115, 118, 121, 124, 127};
    // F-numbers of one octave in steps of 1/16 semitone, by the pitch within the octave. Entries 0
    // to 109 belong to the block below the octave, 110 to 191 to the octave's own block.
    static constexpr std::array<int, 192> freq{
        690,  692,  695,  697,  700,  702,  705,  707,  710,  713,  715,  718,  720,  723,  726,  728,
        731,  733,  736,  739,  741,  744,  747,  749,  752,  755,  758,  760,  763,  766,  769,  771,
        774,  777,  780,  783,  785,  788,  791,  794,  797,  800,  803,  806,  809,  811,  814,  817,
        820,  823,  826,  829,  832,  835,  838,  841,  844,  847,  850,  854,  857,  860,  863,  866,
        869,  872,  875,  879,  882,  885,  888,  891,  895,  898,  901,  904,  908,  911,  914,  917,
        921,  924,  927,  931,  934,  937,  941,  944,  948,  951,  955,  958,  961,  965,  968,  972,
        975,  979,  983,  986,  990,  993,  997,  1000, 1004, 1008, 1011, 1015, 1019, 1022,
        513,  515,  517,  519,  520,  522,  524,  526,  528,  530,  532,  534,  536,  538,  540,  542,
        544,  545,  547,  549,  551,  553,  555,  557,  559,  561,  564,  566,  568,  570,  572,  574,
        576,  578,  580,  582,  584,  586,  588,  591,  593,  595,  597,  599,  601,  604,  606,  608,
        610,  612,  615,  617,  619,  621,  623,  626,  628,  630,  633,  635,  637,  639,  642,  644,
        646,  649,  651,  653,  656,  658,  661,  663,  665,  668,  670,  673,  675,  677,  680,  682,
        685,  687,
    };
    // The controller values every playing channel starts with: (controller, value).
    static constexpr std::array<std::pair<int, int>, 9> initControllers{{
        {7, 127}, {1, 0}, {10, 64}, {11, 127}, {64, 0}, {114, 0}, {110, 0}, {111, 0}, {112, 0},
    }};
    // The starting programs of channels 1 to 8: (channel, program). Channel 9 gets none.
    static constexpr std::array<std::pair<int, int>, 8> initPrograms{{
        {1, 68}, {2, 48}, {3, 95}, {4, 78}, {5, 41}, {6, 3}, {7, 110}, {8, 122},
    }};

    // Builds the driver and leaves the chip's start-up writes in `writes`: registers 0x01 to 0xF5
    // in ascending order with their defaults (245 writes). The controller defaults, centred bends
    // and starting programs of channels 1 to 9 are then sent, which write nothing.
    explicit AdLibDriver(AdLibBank bank);

    // Applies one MIDI channel message (status, then up to two data bytes; missing ones count as
    // 0). Messages the driver does not handle are ignored; a note without a timbre, or beyond the
    // sixteen slots, is dropped.
    void send(ByteView message);
    // The periodic service, 60 times per second of music: every 24th call rebalances the voices.
    void serve();

    // (register, value) pairs in production order; the sequencer takes and empties the list.
    // Every value is a byte.
    std::vector<std::pair<int, int>> writes;

private:
    void noteOn(int ch, int key, int level);
    void noteOff(int ch, int key);
    void take(Slot& slot, int voice);
    void release(Slot& slot);
    void update(Slot& slot);
    // The slot's 10-bit F-number and the high byte of 0xB0 without key-on: block * 4 + (F >> 8).
    std::pair<int, int> frequency(const Slot& slot) const;
    void priority();

    void controlChange(int ch, int controller, int value);
    // Marks the groups on every slot of the channel and rewrites them.
    void refresh(int ch, int flags);
    // Ends the channel's notes held only by the sustain pedal.
    void endSustained(int ch);
    const Bytes* timbreFor(std::int64_t key) const;
    void write(int reg, int value);

    AdLibBank bank;
    std::array<Slot, slotCount> slots{};
    // The MIDI channel of the note on each voice; 255 when the voice is free.
    std::array<int, voiceCount> owner{};
    // How many voices each channel's notes hold.
    std::array<int, channelCount> voices{};
    int rr = -1;      // the voice last handed out round robin
    int serves = 0;   // services since the last rebalance
    std::array<int, channelCount> vol{};      // controller 7
    std::array<int, channelCount> expr{};     // controller 11
    std::array<int, channelCount> pan{};      // controller 10 (rewrites the levels, else unused)
    std::array<int, channelCount> mod{};      // controller 1
    std::array<int, channelCount> sus{};      // controller 64
    std::array<int, channelCount> bendLSB{};
    std::array<int, channelCount> bendMSB{};
    std::array<int, channelCount> vprot{};    // controller 112: voice protection
    std::array<int, channelCount> tbank{};    // controller 114: timbre bank
    // The timbre chosen by each channel's last program change; none silences its notes.
    std::array<std::optional<Bytes>, channelCount> timbre{};
};

}  // namespace quarvane
