#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/Bytes.h"
#include "formats/Motion.h"

namespace quarvane::testing {

// Writes motion (".MTN") files: an IFF FORM of header and frame chunk pairs, with raw ("POSE") or
// run-length compressed frames.
struct MotionWriter {
    enum class Frames { raw, compressed };

    // The header chunk's data: at least 83 bytes, the markers at +32 (markerCount is written as
    // given, so a test can make it disagree with the list).
    static Bytes header(const MotionHeader& header);
    // f records of the header's recordSize (18 + 8n when 0), limb slots of 8 bytes.
    static Bytes rawFrames(const std::vector<MotionFrame>& frames, std::int32_t limbCount, std::int32_t recordSize = 0);
    // Frame heads, then the limb angles plane by plane (every x, then every y, then every z) as a
    // PRLE stream; angles are cut to signed bytes.
    static Bytes compressedFrames(const std::vector<MotionFrame>& frames, std::int32_t limbCount);
    // The header a motion is written with (limb count from its first frame, no markers unless it
    // has a loop flag: [254] for true, [0] for false).
    static MotionHeader headerOf(const Motion& motion, Frames encoding);
    // A whole file holding the motions in order. A motion named (upper case) in `eventLists` gets
    // that list as its header's event list (in place of its loop marker; at most 255 bytes, so the
    // one-byte marker count and the 16-bit list length agree).
    static Bytes file(const std::vector<Motion>& motions, Frames encoding,
                      const std::map<std::string, Bytes>& eventLists = {});
};

// Run-length codes signed bytes the way the decoder reads them: runs of three or more equal values
// (up to 127) as 128 + count and the value, everything else as literal runs of up to 127.
Bytes encodePRLE(const std::vector<std::int8_t>& values);

}  // namespace quarvane::testing
