/*
 * Assembles FLC animation files for tests. FlcWriter appends each frame or top-level chunk to a
 * body buffer as it is added. bytes() then puts the 128-byte header in front, deriving the file
 * size, frame count and frame offsets from that buffer, so it belongs after the last frame. The
 * static encoders turn whole palette-index pictures into chunk payloads, sharing SpanEncoder for
 * the run and literal packets.
 */
#include "support/FlcWriter.h"

#include <cstring>
#include <stdexcept>

namespace quarvane::testing {

void putU16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putU32(Bytes& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

namespace {

void setU16(Bytes& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void setU32(Bytes& out, std::size_t at, std::uint32_t value) {
    setU16(out, at, value & 0xFFFF);
    setU16(out, at + 2, value >> 16);
}

// The size field counts the 6-byte head, so a 10-byte payload is written with size 16.
void putChunk(Bytes& out, std::uint16_t type, const Bytes& payload) {
    putU32(out, static_cast<std::uint32_t>(payload.size() + 6));
    putU16(out, type);
    out.insert(out.end(), payload.begin(), payload.end());
}

// Packets of a row span of units (1 byte for the byte-oriented chunks, 2 for the word delta):
// runs of equal units and literals, with an optional leading skip byte per packet. In byte runs
// a positive count is a run; in the deltas a negative count is.
struct SpanEncoder {
    int unit;
    bool runsNegative;
    bool withSkip;
    Bytes& out;
    // Counts every packet written, including the empty-literal packets that head() emits for long
    // skips.
    int packets = 0;

    bool same(const std::uint8_t* row, int a, int b) const {
        return std::memcmp(row + a * unit, row + b * unit, static_cast<std::size_t>(unit)) == 0;
    }
    int runAt(const std::uint8_t* row, int i, int end, int limit) const {
        int k = 1;
        while (i + k < end && k < limit && same(row, i, i + k)) ++k;
        return k;
    }
    void head(int& skip) {
        if (!withSkip) return;
        // A skip byte holds bytes, not units, so for words the most per packet is 127 units (254
        // bytes). For bytes, a skip of 300 writes 255 and an empty literal, then 45.
        const int maxSkip = 255 / unit;
        while (skip > maxSkip) {  // an empty literal moves on without writing
            out.push_back(static_cast<std::uint8_t>(maxSkip * unit));
            out.push_back(0);
            ++packets;
            skip -= maxSkip;
        }
        out.push_back(static_cast<std::uint8_t>(skip * unit));
        skip = 0;
    }
    void encode(const std::uint8_t* row, int start, int end, int skip) {
        const int maxRun = runsNegative ? 128 : 127;
        const int maxLiteral = runsNegative ? 127 : 128;
        // In byte runs, counts 1..127 mean a run and -1..-128 a literal; deltas use the opposite
        // signs. Runs shorter than minRun go into literals instead. Example in byte-run mode: 1 2
        // 2 2 3 becomes literal -1 {1}, run 3 {2}, literal -1 {3}.
        const int minRun = unit == 1 ? 3 : 2;
        int i = start;
        while (i < end) {
            const int run = runAt(row, i, end, maxRun);
            // Only the first packet of a span carries the pending skip; head() zeroes it, so later
            // packets in the span get a skip byte of 0.
            head(skip);
            if (run >= minRun) {
                out.push_back(static_cast<std::uint8_t>(runsNegative ? -run : run));
                out.insert(out.end(), row + i * unit, row + (i + 1) * unit);
                i += run;
            } else {
                int j = i;
                while (j < end && j - i < maxLiteral && (j == i || runAt(row, j, end, minRun) < minRun)) ++j;
                out.push_back(static_cast<std::uint8_t>(runsNegative ? j - i : i - j));
                out.insert(out.end(), row + i * unit, row + j * unit);
                i = j;
            }
            ++packets;
        }
    }
    // Packets for the units of `after` that differ from `before`, nearby changes merged.
    void encodeChanges(const std::uint8_t* before, const std::uint8_t* after, int units) {
        auto changed = [&](int i) { return std::memcmp(before + i * unit, after + i * unit, unit) != 0; };
        int x = 0;
        for (int p = 0; p < units; ++p) {
            if (!changed(p)) continue;
            int last = p;
            // Changes up to 3 units apart share one span, so the unchanged units between them are
            // re-sent rather than skipped. Example: changes at 0, 2 and 7 give spans 0..2 and
            // 7..7, the second with skip 4.
            for (int e = p + 1; e < units && e - last <= 3; ++e) {
                if (changed(e)) last = e;
            }
            encode(after, p, last + 1, p - x);
            x = last + 1;
            p = last;
        }
    }
};

bool rowsDiffer(const std::uint8_t* a, const std::uint8_t* b, int width) {
    return std::memcmp(a, b, static_cast<std::size_t>(width)) != 0;
}

}  // namespace

FlcWriter& FlcWriter::speed(std::uint32_t value) {
    speed_ = value;
    return *this;
}

FlcWriter& FlcWriter::depth(std::uint16_t value) {
    depth_ = value;
    return *this;
}

FlcWriter& FlcWriter::declaredFrames(std::uint16_t count) {
    declared_ = count;
    return *this;
}

FlcWriter& FlcWriter::frame(const std::vector<FlcChunk>& chunks) {
    Bytes payload;
    putU16(payload, static_cast<std::uint32_t>(chunks.size()));
    payload.resize(payload.size() + 8, 0);  // delay, reserved, width and height overrides
    for (const auto& c : chunks) putChunk(payload, c.type, c.payload);
    // Frame offsets are positions in the final file, which has the 128-byte header in front of the
    // body, so top-level chunks added earlier shift them.
    frameOffsets_.push_back(static_cast<std::uint32_t>(128 + body_.size()));
    putChunk(body_, frameType, payload);
    ++frames_;
    return *this;
}

FlcWriter& FlcWriter::topLevel(std::uint16_t type, const Bytes& payload) {
    putChunk(body_, type, payload);
    return *this;
}

Bytes FlcWriter::bytes() const {
    Bytes out(128, 0);
    setU32(out, 0, static_cast<std::uint32_t>(128 + body_.size()));
    setU16(out, 4, 0xAF12);
    // A declared count overrides the real one; declared_ stays -1 until declaredFrames is called.
    setU16(out, 6, static_cast<std::uint32_t>(declared_ >= 0 ? declared_ : frames_));
    setU16(out, 8, static_cast<std::uint32_t>(width_));
    setU16(out, 10, static_cast<std::uint32_t>(height_));
    setU16(out, 12, depth_);
    setU16(out, 14, 3);  // flags: finished and looped, as Animator Pro leaves them
    setU32(out, 16, speed_);
    setU16(out, 50, 1);  // aspect ratio 1:1
    setU16(out, 52, 1);
    // Only the first two frames' offsets go in the header; with no frames these fields stay 0.
    if (!frameOffsets_.empty()) setU32(out, 80, frameOffsets_[0]);
    if (frameOffsets_.size() > 1) setU32(out, 84, frameOffsets_[1]);
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

FlcChunk FlcWriter::palette(std::uint16_t type, const std::vector<FlcPalettePacket>& packets) {
    Bytes p;
    putU16(p, static_cast<std::uint32_t>(packets.size()));
    for (const auto& packet : packets) {
        p.push_back(packet.skip);
        // The count byte is size/3 cut to 8 bits, so 768 bytes give 0.
        p.push_back(static_cast<std::uint8_t>(packet.rgb.size() / 3));  // 256 colours are written as 0
        p.insert(p.end(), packet.rgb.begin(), packet.rgb.end());
    }
    return {type, p};
}

FlcChunk FlcWriter::fullPalette(const Bytes& rgb, std::uint16_t type) { return palette(type, {{0, rgb}}); }

FlcChunk FlcWriter::runs(ByteView picture, int width, int height) {
    Bytes p;
    for (int y = 0; y < height; ++y) {
        const std::size_t countAt = p.size();
        p.push_back(0);
        SpanEncoder e{1, false, false, p};
        e.encode(picture.data() + static_cast<std::size_t>(y) * width, 0, width, 0);
        // A row needing more than 255 packets records 255, while all of its packets stay in the
        // payload.
        p[countAt] = static_cast<std::uint8_t>(e.packets > 255 ? 255 : e.packets);
    }
    return {byteRun, p};
}

FlcChunk FlcWriter::lineDelta(ByteView before, ByteView after, int width, int height) {
    int first = 0;
    while (first < height && !rowsDiffer(before.data() + first * width, after.data() + first * width, width)) ++first;
    int last = height - 1;
    while (last >= first && !rowsDiffer(before.data() + last * width, after.data() + last * width, width)) --last;
    Bytes p;
    putU16(p, static_cast<std::uint32_t>(first < height ? first : 0));
    putU16(p, static_cast<std::uint32_t>(last >= first ? last - first + 1 : 0));
    // Unchanged rows between the first and last changed ones still get a line, with packet count
    // 0.
    for (int y = first; y <= last; ++y) {
        const std::size_t countAt = p.size();
        p.push_back(0);
        SpanEncoder e{1, true, true, p};
        e.encodeChanges(before.data() + y * width, after.data() + y * width, width);
        if (e.packets > 255) throw std::length_error("line needs more than 255 packets");
        p[countAt] = static_cast<std::uint8_t>(e.packets);
    }
    return {deltaFli, p};
}

FlcChunk FlcWriter::wordDelta(ByteView before, ByteView after, int width, int height) {
    Bytes p;
    putU16(p, 0);  // line count, set at the end
    int lines = 0;
    int next = 0;  // the line the decoder is at
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* b = before.data() + y * width;
        const std::uint8_t* a = after.data() + y * width;
        if (!rowsDiffer(b, a, width)) continue;
        // Unchanged rows before this one are skipped with words whose signed value is minus the
        // gap, at most 16384 each. A gap of 20000 writes 0xC000, then 0xF1E0.
        for (int skip = y - next; skip > 0; skip -= 16384) putU16(p, 65536 - (skip > 16384 ? 16384 : skip));
        // An odd width leaves a last byte outside the words; it is sent in a word flagged with
        // 0x8000, and only when it changed.
        if (width % 2 == 1 && a[width - 1] != b[width - 1]) putU16(p, 0x8000u | a[width - 1]);
        const std::size_t countAt = p.size();
        putU16(p, 0);
        SpanEncoder e{2, true, true, p};
        e.encodeChanges(b, a, width / 2);
        if (e.packets >= 0x4000) throw std::length_error("line needs too many packets");
        setU16(p, countAt, static_cast<std::uint32_t>(e.packets));
        // Only changed rows count as lines; trailing unchanged rows emit nothing.
        ++lines;
        next = y + 1;
    }
    setU16(p, 0, static_cast<std::uint32_t>(lines));
    return {deltaFlc, p};
}

FlcChunk FlcWriter::copyOf(ByteView picture) { return {copy, Bytes(picture.begin(), picture.end())}; }

FlcChunk FlcWriter::clear() { return {black, {}}; }

}  // namespace quarvane::testing
