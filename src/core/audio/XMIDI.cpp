/*
 * Turns the game's XMIDI music into plain MIDI messages: sequences walks the IFF tree for EVNT
 * payloads, and decode reads one payload into timed Event records. Reader holds the read position
 * shared by decode's branches and its varlen and append helpers. Each branch checks the bytes left
 * before calling append, which does no checking of its own. putVarlen rebuilds the length prefix
 * of meta and sysex messages, so the emitted bytes form complete MIDI messages.
 */
#include "audio/XMIDI.h"

#include <string>

#include "formats/IFF.h"

namespace quarvane::XMIDI {

namespace {

// Depth-first in file order; inside a FORM XMID only its direct EVNT children are taken and
// nothing below them is walked.
void collect(ByteView file, const std::vector<IFFNode>& nodes, std::vector<Bytes>& out) {
    for (const IFFNode& node : nodes) {
        if (node.id == "FORM" && node.type == "XMID") {
            for (const IFFNode& child : *node.children) {
                if (child.id == "EVNT") out.push_back(slice(file, child.offset, child.offset + child.size));
            }
        } else if (node.children) {
            collect(file, *node.children, out);
        }
    }
}

struct Reader {
    ByteView data;
    std::int64_t p = 0;

    std::int64_t size() const { return static_cast<std::int64_t>(data.size()); }
    std::int64_t left() const { return size() - p; }

    // A variable-length number at p; p moves past it. Unbounded numbers would overflow, so more
    // than four bytes are refused as MIDI does.
    std::int64_t varlen() {
        // Example: bytes 0x81 0x48 give (1 << 7) | 0x48 = 200 and move p two bytes on; a fourth
        // byte with bit 7 set throws with the offset of the first byte.
        const std::int64_t start = p;
        std::int64_t value = 0;
        for (int i = 0; i < maxVarlenBytes; ++i) {
            if (p >= size()) throw FormatError("truncated XMIDI varlen");
            const std::uint8_t b = data[static_cast<std::size_t>(p++)];
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return value;
        }
        throw FormatError("bad XMIDI varlen at " + std::to_string(start));
    }

    void append(Bytes& out, std::int64_t count) {
        const auto from = data.begin() + p;
        out.insert(out.end(), from, from + count);
        p += count;
    }
};

}  // namespace

std::vector<Bytes> sequences(ByteView file) {
    std::vector<Bytes> out;
    collect(file, IFF::parse(file), out);
    return out;
}

std::vector<Event> decode(ByteView evnt) {
    std::vector<Event> events;
    Reader r{evnt};
    std::int64_t tick = 0;
    std::int64_t serial = 0;
    auto emit = [&](std::int64_t at, int order, Bytes bytes) {
        events.push_back(Event{at, order, serial++, std::move(bytes)});
    };

    while (r.p < r.size()) {
        const std::int64_t at = r.p;
        const std::uint8_t b = evnt[static_cast<std::size_t>(at)];
        // Any byte below 0x80 is taken as a delay, and several in a row add up: 0x7F then 0x10
        // advance tick by 143.
        if (b < 0x80) {
            tick += b;
            ++r.p;
        } else if (b == 0xFF) {
            if (r.left() < 2) throw FormatError("truncated XMIDI meta event");
            const std::uint8_t type = evnt[static_cast<std::size_t>(at + 1)];
            r.p += 2;
            const std::int64_t length = r.varlen();
            if (length > r.left()) throw FormatError("truncated XMIDI meta payload");
            Bytes bytes{0xFF, type};
            const Bytes count = putVarlen(static_cast<std::uint64_t>(length));
            bytes.insert(bytes.end(), count.begin(), count.end());
            r.append(bytes, length);
            emit(tick, 1, std::move(bytes));
            if (type == 0x2F) return events;
        } else if (b == 0xF0 || b == 0xF7) {
            ++r.p;
            const std::int64_t length = r.varlen();
            if (length > r.left()) throw FormatError("truncated XMIDI sysex");
            Bytes bytes{b};
            const Bytes count = putVarlen(static_cast<std::uint64_t>(length));
            bytes.insert(bytes.end(), count.begin(), count.end());
            r.append(bytes, length);
            emit(tick, 1, std::move(bytes));
        } else if ((b & 0xF0) == 0x90) {
            if (r.left() < 3) throw FormatError("truncated XMIDI note");
            const std::uint8_t key = evnt[static_cast<std::size_t>(at + 1)];
            const std::uint8_t velocity = evnt[static_cast<std::size_t>(at + 2)];
            r.p += 3;
            const std::int64_t duration = r.varlen();
            emit(tick, 2, Bytes{b, key, velocity});
            // The note-off keeps the channel of b with status 0x8n and velocity 0 at tick +
            // duration; order 3 marks the note-off of a zero-length note, which shares the
            // note-on's tick.
            emit(tick + duration, duration > 0 ? 0 : 3, Bytes{static_cast<std::uint8_t>(b & 0x8F), key, 0});
        } else {
            const auto length = channelLengths.find(static_cast<std::uint8_t>(b & 0xF0));
            if (length == channelLengths.end())
                throw FormatError("bad XMIDI status " + std::to_string(b) + " at " + std::to_string(at));
            // length->second counts only data bytes while left() still includes the status byte,
            // so status and data fit exactly when length->second < left().
            if (length->second >= r.left()) throw FormatError("truncated XMIDI channel event");
            Bytes bytes;
            r.append(bytes, 1 + length->second);
            emit(tick, 1, std::move(bytes));
        }
    }
    return events;
}

// Builds the groups from the low end and puts each higher group in front with bit 7 set, so only
// the last byte lacks it.
Bytes putVarlen(std::uint64_t n) {
    Bytes out{static_cast<std::uint8_t>(n & 0x7F)};
    for (n >>= 7; n > 0; n >>= 7) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (n & 0x7F)));
    return out;
}

}  // namespace quarvane::XMIDI
