#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "formats/Bytes.h"
#include "formats/CAMFrame.h"

namespace quarvane {

// Read access to one art pack of one scale: the high-resolution pictures of room layers, monitor
// screens and mesh textures, by art key ("rooms/HALL/FLOOR.0"), read from the pack folder's .frm
// files (see HDArt::file) on first use and cached, misses included.
//
// .frm file: "QVX3" (or the older "QVX2"), width and height as little-endian u16, then one raw
// deflate stream of width x height pixels followed by width x height mask bytes.
//
// The main thread draws from `frame` while the art build thread calls the forget operations; one
// lock guards the cache and is also held while a file is read and decoded, so a forget waits for
// the current read.
class HiResPack {
public:
    // A pack reading the folder `root` of the given scale (2 or 4). Touches no file.
    HiResPack(std::filesystem::path root, int scale);
    // A pack without a folder: it holds exactly these frames and reads no file (an empty pack when
    // none are given).
    explicit HiResPack(int scale = 2, std::map<std::string, CAMFrame, std::less<>> frames = {});

    HiResPack(const HiResPack&) = delete;
    HiResPack& operator=(const HiResPack&) = delete;

    const std::filesystem::path& root() const { return root_; }
    int scale() const { return scale_; }

    // The frame of an art key; none when its file is missing, unreadable or damaged. The answer,
    // none included, is cached until a forget drops it. The caller checks the frame's size.
    std::optional<CAMFrame> frame(std::string_view key);

    // The frame in the bytes of a .frm file, hot spot (0, 0); none for anything else. Allocates
    // nothing for a header whose size the stream could not possibly fill.
    static std::optional<CAMFrame> decode(ByteView bytes);

    // Drops the cached frames of a room ("rooms/" + ROOM + "/") and every cached texture miss, so
    // textures the build has just written are read. The empty name drops only the texture misses.
    void forgetRoom(std::string_view room);
    // Drops the cached frames of a monitor screen ("monitors/" + SCREEN + "/").
    void forgetMonitor(std::string_view monitor);

    // The file of an art key inside a pack folder.
    static std::filesystem::path celPath(const std::filesystem::path& root, std::string_view key);

private:
    void forgetPrefix(const std::string& prefix, bool textureMisses);

    std::filesystem::path root_;  // empty for a pack held in memory
    int scale_;
    // A frame, or none for a key known to have no picture.
    std::map<std::string, std::optional<CAMFrame>, std::less<>> cache_;
    std::mutex lock_;
};

}  // namespace quarvane
