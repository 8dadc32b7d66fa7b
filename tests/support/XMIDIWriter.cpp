/*
 * Builds XMIDI test data. XMIDIWriter appends event bytes through chained calls, and the free
 * functions wrap event streams and timbre lists into XMID forms. Those forms are gathered under an
 * XDIR header and a CAT container through IFFWriter.
 */
#include "support/XMIDIWriter.h"

#include "audio/XMIDI.h"
#include "support/IFFWriter.h"

namespace quarvane::testing {

namespace {

std::uint8_t byte(int value) { return static_cast<std::uint8_t>(value); }

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

}  // namespace

XMIDIWriter& XMIDIWriter::delay(std::int64_t ticks) {
    // A delay is written as bytes of at most 127 each, so 300 ticks gives 127, 127, 46, and 0
    // ticks writes nothing.
    for (; ticks > 0; ticks -= 127) bytes.push_back(byte(ticks > 127 ? 127 : ticks));
    return *this;
}

XMIDIWriter& XMIDIWriter::note(int channel, int key, int velocity, std::int64_t duration) {
    // The note-on status byte carries the channel in its low nibble, followed by key and velocity.
    append(bytes, {byte(0x90 | channel), byte(key), byte(velocity)});
    // The note's duration follows as a variable-length number, with no separate note-off event.
    append(bytes, XMIDI::putVarlen(static_cast<std::uint64_t>(duration)));
    return *this;
}

XMIDIWriter& XMIDIWriter::controller(int channel, int number, int value) {
    return raw({byte(0xB0 | channel), byte(number), byte(value)});
}

XMIDIWriter& XMIDIWriter::program(int channel, int number) { return raw({byte(0xC0 | channel), byte(number)}); }

XMIDIWriter& XMIDIWriter::raw(const Bytes& more) {
    append(bytes, more);
    return *this;
}

XMIDIWriter& XMIDIWriter::meta(int type, const Bytes& payload) {
    // A meta event is written as FF, the type, the payload length as a variable-length number,
    // then the payload.
    append(bytes, {0xFF, byte(type)});
    append(bytes, XMIDI::putVarlen(payload.size()));
    return raw(payload);
}

XMIDIWriter& XMIDIWriter::sysex(const Bytes& payload, std::uint8_t status) {
    bytes.push_back(status);
    append(bytes, XMIDI::putVarlen(payload.size()));
    return raw(payload);
}

Bytes xmidForm(const Bytes& evnt, const Bytes& timb) {
    const std::size_t pairs = timb.size() / 2;
    // TIMB begins with its pair count as two little-endian bytes; 6 bytes of pairs give 03 00.
    Bytes timbre{byte(pairs), byte(pairs >> 8)};
    append(timbre, timb);
    return IFFWriter::form("XMID", {IFFWriter::chunk("TIMB", timbre), IFFWriter::chunk("EVNT", evnt)});
}

Bytes timbreKeys(const std::vector<int>& keys) {
    Bytes pairs;
    // Each key is stored as one 2-byte little-endian pair, so the count in xmidForm equals the
    // number of keys.
    for (const int key : keys) append(pairs, {byte(key), byte(key >> 8)});
    return pairs;
}

Bytes xmidiFile(const std::vector<Bytes>& evnts, const std::vector<std::vector<int>>& timbres) {
    std::vector<Bytes> forms;
    for (std::size_t i = 0; i < evnts.size(); ++i)
        forms.push_back(xmidForm(evnts[i], i < timbres.size() ? timbreKeys(timbres[i]) : Bytes{}));
    // INFO holds the sequence count as two little-endian bytes.
    const Bytes info{byte(evnts.size()), byte(evnts.size() >> 8)};
    return IFFWriter::concat({IFFWriter::form("XDIR", {IFFWriter::chunk("INFO", info)}),
                              IFFWriter::container("CAT ", "XMID", forms)});
}

}  // namespace quarvane::testing
