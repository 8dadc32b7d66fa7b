/*
 * Serialises Motion values into MTN files. headerOf derives each header, file swaps in event lists
 * and pairs each MHDR chunk with a POSE or PRLE chunk, header lays the fields out at fixed
 * offsets, and rawFrames or compressedFrames writes the frames. All multi-byte fields are
 * little-endian, and encodePRLE is also exposed on its own.
 */
#include "support/MotionWriter.h"

#include <algorithm>

#include "formats/Latin1Case.h"
#include "support/IFFWriter.h"

namespace quarvane::testing {

namespace {
// The buffer grows with zeros when needed, and then the width low bytes are written. Negative
// values come out in two's complement, so -1 at width 2 gives FF FF.
void putLE(Bytes& out, std::size_t at, std::int64_t value, int width) {
    if (out.size() < at + static_cast<std::size_t>(width)) out.resize(at + static_cast<std::size_t>(width), 0);
    for (int i = 0; i < width; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

// The 18-byte frame head holds three 4-byte positions at +0, +4 and +8, then three 2-byte root
// angles at +12, +14 and +16.
void putHead(Bytes& out, std::size_t at, const MotionFrame& frame) {
    for (std::size_t a = 0; a < 3; ++a) putLE(out, at + 4 * a, frame.pos[a], 4);
    for (std::size_t a = 0; a < 3; ++a) putLE(out, at + 12 + 2 * a, frame.rootAngle[a], 2);
}

// Limbs missing from a frame are written as 0, which pads short frames out to limbCount.
std::int32_t limbAngle(const MotionFrame& frame, std::size_t limb, std::size_t axis) {
    return limb < frame.limbs.size() ? frame.limbs[limb][axis] : 0;
}
}  // namespace

Bytes MotionWriter::header(const MotionHeader& h) {
    // The buffer is at least minimumSize, or longer if needed to hold every marker from +32. The
    // name is cut to 16 bytes and the rest stays zero.
    Bytes out(std::max<std::size_t>(MotionHeader::minimumSize, 32 + h.markers.size()), 0);
    std::copy(h.markers.begin(), h.markers.end(), out.begin() + 32);
    std::copy_n(h.name.begin(), std::min<std::size_t>(h.name.size(), 16), out.begin());
    // One-byte fields keep only the low byte of their value.
    putLE(out, 24, h.strength, 1);
    putLE(out, 25, h.strikeLimb, 1);
    putLE(out, 28, h.markerCount, 1);
    putLE(out, 30, h.flags, 1);
    putLE(out, 31, h.kind, 1);
    putLE(out, 76, h.frameTime, 1);
    putLE(out, 77, h.limbCount, 1);
    putLE(out, 79, h.recordSize, 2);
    putLE(out, 81, h.frameCount, 2);
    return out;
}

Bytes MotionWriter::rawFrames(const std::vector<MotionFrame>& frames, std::int32_t limbCount, std::int32_t recordSize) {
    const auto n = static_cast<std::size_t>(limbCount);
    // Each record is an 18-byte head followed by 8 bytes per limb, of which 6 hold the three
    // 2-byte angles and 2 stay zero; four limbs give 50 bytes.
    const std::size_t r = recordSize > 0 ? static_cast<std::size_t>(recordSize) : 18 + 8 * n;
    Bytes out(frames.size() * r, 0);
    for (std::size_t t = 0; t < frames.size(); ++t) {
        putHead(out, t * r, frames[t]);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t a = 0; a < 3; ++a) putLE(out, t * r + 18 + 8 * i + 2 * a, limbAngle(frames[t], i, a), 2);
        }
    }
    return out;
}

Bytes MotionWriter::compressedFrames(const std::vector<MotionFrame>& frames, std::int32_t limbCount) {
    const auto n = static_cast<std::size_t>(limbCount);
    // All the frame heads come first, 18 bytes each, and the PRLE stream follows them.
    Bytes out(frames.size() * 18, 0);
    for (std::size_t t = 0; t < frames.size(); ++t) putHead(out, t * 18, frames[t]);
    std::vector<std::int8_t> planes;
    // The planes are ordered axis, then limb, then frame. With two limbs and three frames the
    // stream runs: x of limb 0 for frames 0 to 2, x of limb 1, then y.
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t i = 0; i < n; ++i) {
            for (const MotionFrame& frame : frames) planes.push_back(static_cast<std::int8_t>(limbAngle(frame, i, a)));
        }
    }
    const Bytes stream = encodePRLE(planes);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

MotionHeader MotionWriter::headerOf(const Motion& motion, Frames encoding) {
    MotionHeader h;
    h.name = motion.name;
    h.strength = motion.strength;
    h.strikeLimb = motion.strikeLimb;
    h.flags = motion.flags;
    h.kind = motion.kind;
    h.frameTime = motion.frameTime;
    // When loops is unset, no marker is written at all.
    if (motion.loops) h.markers = {static_cast<std::uint8_t>(*motion.loops ? 254 : 0)};
    h.markerCount = static_cast<std::int32_t>(h.markers.size());
    // The limb count comes from the first frame, and an empty motion gets 0.
    h.limbCount = motion.frames.empty() ? 0 : static_cast<std::int32_t>(motion.frames.front().limbs.size());
    h.recordSize = encoding == Frames::raw ? 18 + 8 * h.limbCount : 0;
    h.frameCount = static_cast<std::int32_t>(motion.frames.size());
    return h;
}

Bytes MotionWriter::file(const std::vector<Motion>& motions, Frames encoding, const std::map<std::string, Bytes>& eventLists) {
    std::vector<Bytes> chunks;
    for (const Motion& motion : motions) {
        MotionHeader h = headerOf(motion, encoding);
        // The lookup key is the upper-cased motion name, so the keys of eventLists must be upper
        // case to match.
        if (const auto events = eventLists.find(latin1UpperCased(motion.name)); events != eventLists.end()) {
            h.markers = events->second;
            h.markerCount = static_cast<std::int32_t>(h.markers.size());
        }
        chunks.push_back(IFFWriter::chunk("MHDR", header(h)));
        // rawFrames gets no recordSize, so it falls back to 18 + 8n, which is the same value
        // headerOf stored.
        chunks.push_back(encoding == Frames::raw ? IFFWriter::chunk("POSE", rawFrames(motion.frames, h.limbCount))
                                                 : IFFWriter::chunk("PRLE", compressedFrames(motion.frames, h.limbCount)));
    }
    return IFFWriter::form("MTN ", chunks);
}

Bytes encodePRLE(const std::vector<std::int8_t>& values) {
    Bytes out;
    std::vector<std::int8_t> literal;
    // A literal block is a count byte of at most 127, followed by that many values.
    const auto flushLiteral = [&] {
        out.push_back(static_cast<std::uint8_t>(literal.size()));
        for (auto v : literal) out.push_back(static_cast<std::uint8_t>(v));
        literal.clear();
    };
    for (std::size_t i = 0; i < values.size();) {
        std::size_t run = 1;
        while (i + run < values.size() && run < 127 && values[i + run] == values[i]) ++run;
        // Runs of one or two values go into the literal block instead. For example, [5,5,5,5,1,2]
        // encodes as 132 5, then 2 1 2.
        if (run >= 3) {
            if (!literal.empty()) flushLiteral();
            out.push_back(static_cast<std::uint8_t>(128 + run));
            out.push_back(static_cast<std::uint8_t>(values[i]));
            i += run;
        } else {
            literal.push_back(values[i++]);
            // Capping literals at 127 keeps their count byte below 128, so it can never be read as
            // a run code, which is always 131 or more.
            if (literal.size() == 127) flushLiteral();
        }
    }
    // The trailing literal is flushed here, and empty input gives empty output.
    if (!literal.empty()) flushLiteral();
    return out;
}

}  // namespace quarvane::testing
