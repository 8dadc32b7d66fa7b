#include "formats/Motion.h"

#include <algorithm>

#include "formats/IFF.h"
#include "formats/IntMath.h"
#include "formats/Latin1Case.h"

namespace quarvane {

namespace {

constexpr std::int64_t frameHeadSize = 18;  // pos (3 x s32) and rootAngle (3 x s16)
constexpr std::uint8_t loopMarker = 254;

// The bytes of a chunk's data, cut to the file.
ByteView chunkBytes(ByteView data, const IFFNode& node) { return clampedRange(data, node.offset, node.offset + node.size); }

// Root position and rotation, as both frame encodings store them at the start of a frame.
MotionFrame readFrameHead(ByteView chunk, std::int64_t at) {
    MotionFrame frame;
    for (int a = 0; a < 3; ++a) frame.pos[a] = narrow(s32(chunk, at + 4 * a));
    for (int a = 0; a < 3; ++a) frame.rootAngle[a] = narrow(s16(chunk, at + 12 + 2 * a));
    return frame;
}

// A raw record: the head, then per limb three signed 16-bit angles and two unread bytes.
MotionFrame readRawFrame(ByteView chunk, std::int64_t at, std::int64_t limbCount) {
    MotionFrame frame = readFrameHead(chunk, at);
    frame.limbs.reserve(static_cast<std::size_t>(limbCount));
    for (std::int64_t i = 0; i < limbCount; ++i) {
        const std::int64_t limb = at + frameHeadSize + 8 * i;
        frame.limbs.push_back({narrow(s16(chunk, limb)), narrow(s16(chunk, limb + 2)), narrow(s16(chunk, limb + 4))});
    }
    return frame;
}

std::vector<MotionFrame> readRawFrames(ByteView chunk, const MotionHeader& header) {
    const std::int64_t count = static_cast<std::int64_t>(chunk.size());
    const std::int64_t n = header.limbCount, r = header.recordSize, f = header.frameCount;
    if (f == 0) return {};
    // The bytes one record's reads reach (the last limb's two spare bytes are never read).
    const std::int64_t reach = n > 0 ? frameHeadSize + 8 * n - 2 : frameHeadSize;
    // Find the first record that does not fit without reading all those before it: a record size
    // smaller than a record would otherwise let a tiny chunk stand for millions of frames.
    std::int64_t firstOutside = f;
    if (reach > count) firstOutside = 0;
    else if (r > 0) firstOutside = std::min(f, (count - reach) / r + 1);
    if (firstOutside < f) failAsSequentialReaderWould([&] { readRawFrame(chunk, firstOutside * r, n); });
    // Records may share bytes, but the frames they decode may not outgrow the chunk that holds them.
    if (f * reach > count) throw FormatError("MTN raw frames overlap");
    std::vector<MotionFrame> frames;
    frames.reserve(static_cast<std::size_t>(f));
    for (std::int64_t t = 0; t < f; ++t) frames.push_back(readRawFrame(chunk, t * r, n));
    return frames;
}

// Compressed frames: f frame heads, then a PRLE stream holding the limb angles plane by plane
// (every x, limb by limb with each limb's frames in order, then every y, then every z).
std::vector<MotionFrame> readCompressedFrames(ByteView chunk, const MotionHeader& header) {
    const std::int64_t count = static_cast<std::int64_t>(chunk.size());
    const std::int64_t n = header.limbCount, f = header.frameCount;
    const std::int64_t streamStart = std::min(f * frameHeadSize, count);
    const auto needed = static_cast<std::size_t>(f * n * 3);
    const auto values = decodePRLE(chunk, needed, streamStart);
    if (values.size() < needed) throw FormatError("PRLE stream too short");
    std::vector<MotionFrame> frames;
    for (std::int64_t t = 0; t < f; ++t) {
        MotionFrame frame = readFrameHead(chunk, t * frameHeadSize);
        frame.limbs.reserve(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) {
            frame.limbs.push_back({values[static_cast<std::size_t>(i * f + t)],
                                   values[static_cast<std::size_t>((n + i) * f + t)],
                                   values[static_cast<std::size_t>((2 * n + i) * f + t)]});
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

Motion readMotion(ByteView data, const IFFNode& headerNode, const IFFNode& framesNode) {
    const MotionHeader header = MotionHeader::read(chunkBytes(data, headerNode));
    const ByteView chunk = chunkBytes(data, framesNode);
    Motion motion;
    motion.frames = framesNode.id == "POSE" ? readRawFrames(chunk, header) : readCompressedFrames(chunk, header);
    motion.name = header.name;
    motion.frameTime = header.frameTime;
    motion.flags = header.flags;
    motion.strength = header.strength;
    motion.strikeLimb = header.strikeLimb;
    motion.kind = header.kind;
    if (header.markerCount > 0) {
        motion.loops = std::find(header.markers.begin(), header.markers.end(), loopMarker) != header.markers.end();
    }
    return motion;
}

}  // namespace

std::uint8_t MotionFrame::guardByte(int i) const {
    const auto stored = static_cast<std::uint16_t>(rootAngle[static_cast<std::size_t>(i / 2)]);
    return static_cast<std::uint8_t>(i % 2 == 0 ? stored & 0xFF : stored >> 8);
}

MotionHeader MotionHeader::read(ByteView chunk) {
    MotionHeader header;
    header.limbCount = narrow(u8(chunk, 77));
    header.recordSize = narrow(u16(chunk, 79));
    header.frameCount = narrow(u16(chunk, 81));
    header.markerCount = narrow(u8(chunk, 28));
    for (std::int64_t i = 0; i < header.markerCount; ++i) header.markers.push_back(static_cast<std::uint8_t>(u8(chunk, 32 + i)));
    // The rest lies below +83, which the frame count read has already shown to be in the chunk.
    header.name = cString(chunk, 0, 16);
    header.strength = narrow(u8(chunk, 24));
    header.strikeLimb = narrow(u8(chunk, 25));
    header.flags = narrow(u8(chunk, 30));
    header.kind = narrow(u8(chunk, 31));
    header.frameTime = narrow(u8(chunk, 76));
    return header;
}

std::optional<MotionHeader::Events> MotionHeader::readEvents(ByteView chunk) {
    if (static_cast<std::int64_t>(chunk.size()) < eventsMinimumSize) return std::nullopt;
    Events events;
    events.name = latin1UpperCased(cString(chunk, 0, 16));
    const auto length = static_cast<std::int64_t>(u16(chunk, 28));
    events.list = slice(chunk, 32, 32 + length);
    return events;
}

std::vector<Motion> Motion::load(ByteView data) {
    const auto top = IFF::parse(data, 0);
    if (top.empty() || !top.front().children) throw FormatError("MTN is not an IFF FORM");
    const auto& chunks = *top.front().children;
    std::vector<Motion> motions;
    // Header and frame chunks come in pairs; an unpaired last chunk is ignored.
    for (std::size_t i = 0; i + 1 < chunks.size(); i += 2) motions.push_back(readMotion(data, chunks[i], chunks[i + 1]));
    return motions;
}

std::vector<std::int8_t> decodePRLE(ByteView chunk, std::size_t keep, std::int64_t start) {
    std::vector<std::int8_t> values;
    const auto end = static_cast<std::int64_t>(chunk.size());
    const auto append = [&](std::int64_t value, std::int64_t times) {
        const std::size_t room = keep - values.size();
        values.insert(values.end(), std::min(static_cast<std::size_t>(times), room), static_cast<std::int8_t>(value));
    };
    std::int64_t pos = std::max<std::int64_t>(start, 0);
    while (pos < end) {
        const std::int64_t control = chunk[static_cast<std::size_t>(pos++)];
        if (control < 128) {
            const std::int64_t stop = std::min(end, pos + control);  // a literal run is cut at the end
            for (; pos < stop; ++pos) append(s8(chunk, pos), 1);
        } else {
            append(s8(chunk, pos), control - 128);
            ++pos;
        }
    }
    return values;
}

}  // namespace quarvane
