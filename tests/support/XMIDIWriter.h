#pragma once

#include <cstdint>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane::testing {

// Writes the event bytes of one XMIDI sequence (an EVNT chunk's payload). Each call appends one
// event, or the delay bytes before the next event; `bytes` is the result.
struct XMIDIWriter {
    // Delay bytes of up to 127 ticks each (nothing for 0).
    XMIDIWriter& delay(std::int64_t ticks);
    // A note-on with its variable-length duration.
    XMIDIWriter& note(int channel, int key, int velocity, std::int64_t duration);
    // A control change; 116 starts a loop (0 = endless), 117 ends it, 119 marks a bar and 120 is a
    // branch marker.
    XMIDIWriter& controller(int channel, int number, int value);
    XMIDIWriter& program(int channel, int number);
    // Any bytes as they stand (other channel messages, or deliberately broken events).
    XMIDIWriter& raw(const Bytes& bytes);
    // 0xFF, the type, the length and the payload.
    XMIDIWriter& meta(int type, const Bytes& payload);
    XMIDIWriter& endOfTrack() { return meta(0x2F, {}); }
    // 0xF0 (or 0xF7), the length and the payload.
    XMIDIWriter& sysex(const Bytes& payload, std::uint8_t status = 0xF0);

    Bytes bytes;
};

// FORM XMID holding a TIMB chunk (program and bank pairs) and the EVNT chunk.
Bytes xmidForm(const Bytes& evnt, const Bytes& timb = {});
// The program and bank pairs of a TIMB chunk, as xmidForm takes them, from timbre keys
// (patch | bank << 8).
Bytes timbreKeys(const std::vector<int>& keys);
// A music file as the game stores it: FORM XDIR with the INFO count, then CAT XMID of one
// FORM XMID per sequence. The TIMB chunk of sequence i names the keys timbres[i] (none when
// timbres has no element i).
Bytes xmidiFile(const std::vector<Bytes>& evnts, const std::vector<std::vector<int>>& timbres = {});

}  // namespace quarvane::testing
