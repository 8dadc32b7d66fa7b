#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/Vec3.h"

namespace quarvane {

// One frame of a motion: the root position and rotation and one rotation per limb, in limb order.
// Angles are in 1/256 of a turn.
struct MotionFrame {
    Vec3i pos{};                // root position; z is the root height of the pose
    Vec3i rootAngle{};          // stored as signed 16-bit values
    std::vector<Vec3i> limbs;   // -128..127 in compressed frames, -32768..32767 in raw ones

    bool operator==(const MotionFrame&) const = default;

    // Byte i (0..5) of the root rotation as stored: component i / 2, low byte for even i and high
    // byte for odd i.
    std::uint8_t guardByte(int i) const;
};

// The fixed fields of a motion's header chunk. The same header layout is read by every user of
// motion headers, through `read`.
struct MotionHeader {
    // The header chunk must hold at least this many bytes (up to the frame count).
    static constexpr std::int64_t minimumSize = 83;

    std::string name;              // +0, 16 bytes, up to the first zero byte
    std::int32_t strength = 0;     // +24
    std::int32_t strikeLimb = 0;   // +25
    // +28 is read two ways, both kept here so that this one file knows the header layout. `read`
    // takes a one-byte count of the marker bytes that follow at +32 (so +29 is never read), which
    // decides whether a motion loops; `readEvents` takes +28 and +29 as a 16-bit length of the
    // item event list at +32. The two agree unless byte +29 is not 0.
    std::int32_t markerCount = 0;
    std::int32_t flags = 0;        // +30
    std::int32_t kind = 0;         // +31
    Bytes markers;                 // markerCount bytes from +32
    std::int32_t frameTime = 0;    // +76
    std::int32_t limbCount = 0;    // +77, n: limbs per frame
    std::int32_t recordSize = 0;   // +79, r: bytes of one raw frame record
    std::int32_t frameCount = 0;   // +81, f

    // Reads the header from its chunk's bytes. Throws the bounds FormatError for a field or marker
    // byte outside the chunk.
    static MotionHeader read(ByteView chunk);

    // The header chunk must hold at least this many bytes for its event list to be read.
    static constexpr std::int64_t eventsMinimumSize = 30;
    // The name and the item event list of a header chunk: the name as `read` takes it, upper-cased
    // (Latin-1); the list of the 16-bit length at +28, cut at the chunk's end. None for a chunk of
    // fewer than eventsMinimumSize bytes. Never throws.
    struct Events {
        std::string name;
        Bytes list;
        bool operator==(const Events&) const = default;
    };
    static std::optional<Events> readEvents(ByteView chunk);
};

// One animation of a figure type.
struct Motion {
    std::string name;              // as stored (at most 16 characters)
    std::vector<MotionFrame> frames;
    std::int32_t frameTime = 0;
    std::int32_t flags = 0;
    std::int32_t strength = 0;
    std::int32_t strikeLimb = 0;
    std::int32_t kind = 0;
    // Absent without a marker list; true when the list holds the loop marker 254.
    std::optional<bool> loops;

    bool operator==(const Motion&) const = default;

    // Decodes one MTN file: an IFF file whose first top-level container holds pairs of header and
    // frame chunks, one motion per pair. Throws FormatError; returns nothing partial.
    static std::vector<Motion> load(ByteView data);
};

// Decodes the PRLE stream of signed bytes that runs from `start` to the end of `chunk`: a control
// byte below 128 is followed by that many literal values (cut at the end of the stream); a control
// byte c of 128 or more is followed by one value repeated c - 128 times. Only the first `keep`
// values are stored, but the whole stream is walked, so a repeat whose value byte lies past the end
// fails with the bounds FormatError whatever `keep`; its offset counts from the start of `chunk`.
std::vector<std::int8_t> decodePRLE(ByteView chunk, std::size_t keep = SIZE_MAX, std::int64_t start = 0);

}  // namespace quarvane
