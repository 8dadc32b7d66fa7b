#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Bytes.h"
#include "formats/CAMFile.h"
#include "formats/CAMFrame.h"
#include "formats/GameFolder.h"
#include "hires/Upscaler.h"

namespace quarvane {

// Builds an art pack of one scale: every cel is a game picture upscaled `factor` times, written as
// one .frm file under `root` (see HiResPack for the format and HDArt for the file names).
//
// One cel goes through the upscaled image pipeline: the upscaler's picture is only a guide; each
// high-resolution pixel takes a palette index from around its source pixel (PixelFilter), half of
// every block keeps the source pixel's own index, and the outline is enlarged with Scale2x.
struct PixelPackBuilder {
    // A picture of its own: a mesh texture (palette indices, 255 transparent) or a monitor element.
    struct Texture {
        std::string rel;  // the art key
        int width = 0;
        int height = 0;
        Bytes pixels;
    };

    // One image of a room picture: its upper-case name and its frames.
    struct RoomEntry {
        std::string name;
        std::vector<CAMFrame> frames;
    };

    // One cel of a monitor screen: the screen's whole background picture, or one frame of the
    // screen's element image.
    struct MonitorWork {
        enum class Kind { background, element };
        Kind kind = Kind::background;
        CAMFrame frame;

        static MonitorWork background(CAMFrame frame) { return {Kind::background, std::move(frame)}; }
        static MonitorWork element(CAMFrame frame) { return {Kind::element, std::move(frame)}; }
    };

    // One cel of a monitor screen to build: its art key and what it is built from.
    struct MonitorTask {
        std::string rel;
        MonitorWork work;
    };

    // One room cel to build: the index of a room entry and of one of its frames.
    struct RoomItem {
        int entry = 0;
        int frame = 0;

        bool operator==(const RoomItem&) const = default;
    };

    // The rooms of the first level, then all others, each in listing order.
    struct RoomNames {
        std::vector<std::string> first;
        std::vector<std::string> rest;
    };

    // A room picture's palette and its images in drawing order (deepest first).
    struct RoomPicture {
        Bytes palette;
        std::vector<RoomEntry> entries;
    };

    // A high-resolution picture and its outline, both (w x factor) x (h x factor).
    struct Smoothed {
        Bytes pixels;
        Bytes mask;
    };

    GameFolder game;
    std::filesystem::path root;
    int factor = 2;  // 2 or 4
    std::shared_ptr<Upscaler> upscaler;
    std::optional<std::string> firstLevel;
    std::optional<std::set<std::string>> rooms;     // upper case; none = all
    std::optional<std::set<std::string>> monitors;  // upper case; none = all
    std::optional<int> textureLimit;
    std::int64_t memoryLimit = 0;
    int pad = 24;  // screen pixels of surroundings a room sprite takes along to the upscaler

    // Stores the values; the room and monitor names become sets of their upper-case forms. Throws
    // std::invalid_argument for a factor other than 2 or 4, or no upscaler.
    PixelPackBuilder(GameFolder game, std::filesystem::path root, int factor, std::shared_ptr<Upscaler> upscaler,
                     std::optional<std::string> firstLevel, const std::optional<std::vector<std::string>>& rooms,
                     const std::optional<std::vector<std::string>>& monitors, std::optional<int> textureLimit,
                     std::int64_t memoryLimit, int pad);

    // ---- The build ----

    // Builds every cel that is not in the pack yet: textures, the rooms of the first level, the
    // monitor screens, the other rooms; then writes the completion marker. Returns without a marker
    // as soon as `isCancelled` answers true (it is asked before every cel). `progress` gets the
    // fraction of the work done after every cel; `roomDone` gets a room's name after its last cel
    // (and the empty name after the textures, when any was built), `monitorDone` a screen's name
    // after its last cel. Everything runs on the calling thread. Throws FormatError for unreadable
    // game files, a missing PALT chunk or memory use over `memoryLimit`; the upscaler's and the
    // file writes' failures pass through. Cels written before a failure stay.
    void run(const std::function<bool()>& isCancelled, const std::function<void(double)>& progress,
             const std::function<void(const std::string&)>& roomDone,
             const std::function<void(const std::string&)>& monitorDone) const;

    // The steps of `run`, public for the tests.

    // The palette of the PALT chunk of DATA/PALETTE.IFF, widened to 8 bits per channel.
    Bytes basePalette() const;
    // The distinct mesh textures of BODY/*.EOR and ITEMS/*.IFF (animation frames included) that
    // are not all transparent, at most `textureLimit` of them. Meshes that do not read are skipped.
    std::vector<Texture> textureFrames() const;
    RoomNames roomNames() const;
    std::vector<std::string> monitorNames() const;
    RoomPicture roomEntries(const std::string& room) const;
    // The cels of a room still to build, each key once (from the first entry of a name).
    std::vector<RoomItem> roomTodo(const std::string& room, const std::vector<RoomEntry>& entries) const;
    // The cels of a monitor screen still to build: the background (the image named like the
    // screen, frame 0) or else the frames of the first image.
    std::vector<MonitorTask> monitorTodo(const std::string& name, const CAMFile& picture) const;
    // The memory use the guard compares with `memoryLimit`: the process's resident set size, 0
    // where it cannot be read.
    static std::int64_t memoryUse();

    // ---- The pack's files ----

    // The .frm file of a cel: "QVX3", width and height as little-endian u16, then pixels and mask as
    // one raw deflate stream at level 9. Throws FormatError "a High-Resolution Art frame couldn’t be
    // compressed" when compression fails, std::invalid_argument for a size over 65535 or pixels or
    // mask of another size than width x height.
    static Bytes encode(int width, int height, ByteView pixels, ByteView mask);
    // Whether the cel's file is there to skip: a file that opens and does not begin with "QVX2" (so
    // the next build rewrites older files as "QVX3").
    bool exists(std::string_view key) const;
    // Whether the pack folder holds the completion marker "complete" with a number of 3 or more.
    static bool isComplete(const std::filesystem::path& root);
    // The marker test on the marker file's bytes: UTF-8 text whose trimmed content is a decimal
    // integer (optional sign) of 3 or more; text that is no integer counts as 1.
    static bool isCompleteMarker(ByteView text);
    // Writes one cel: its folders are made, and the encoded file replaces any old one atomically.
    void writeCel(std::string_view key, int width, int height, ByteView pixels, ByteView mask) const;

    // ---- The pipeline of one cel (pictures are row by row) ----

    // Every pixel of a w x h picture as a factor x factor block.
    Bytes enlarge(ByteView picture, int width, int height) const;
    // The guide of a w x h RGB picture: (w x factor) x (h x factor) pixels of three integers 0-255,
    // from the upscaler. Its input is padded (last row and column repeated) to sides that are
    // multiples of 32, or 320 x 200, or the picture's own side where that is larger. The upscaler's
    // failures pass through.
    std::vector<std::int32_t> guide(ByteView rgb, int width, int height) const;
    // The (2w) x (2h) Scale2x enlargement of a byte picture.
    static Bytes scale2x(ByteView picture, int width, int height);
    // A high-resolution index picture with the smoothed outline of the w x h source mask: the mask
    // goes through Scale2x (once at 2x, twice at 4x) and the pixels it gains take the colours of
    // their drawn neighbours.
    Smoothed smoothed(ByteView pixels, ByteView mask, int width, int height) const;
    // The RGB picture with every pixel that is not solid (non-zero) coloured from its nearest solid
    // neighbours, wrapping around the edges. Unchanged when no pixel or every pixel is solid.
    static Bytes dilate(ByteView rgb, ByteView solid, int width, int height);
    // The span lo..hi (hi exclusive) grown to a multiple of 32, or to the whole 0..limit, first
    // toward the end.
    static std::pair<int, int> grow(int lo, int hi, int limit);

    // One cel of a room sprite: frame `frame` of entry `entry`, upscaled with up to `pad` pixels of
    // the room's finished 320 x 200 picture around it; key prefix + "/" + name + "." + frame.
    void buildRoomFrame(std::string_view prefix, ByteView palette, const std::vector<RoomEntry>& entries,
                        ByteView finished, int entry, int frame) const;
    // One cel of a mesh texture (255 transparent) in the base palette.
    void buildTexture(const Texture& texture, ByteView palette) const;
    // One cel of a monitor screen in the palette of its picture.
    void buildMonitorFrame(std::string_view name, ByteView palette, std::string_view rel, const MonitorWork& work) const;
    // One cel of a picture upscaled alone: its pixels that are not solid are coloured from their
    // neighbours first, and stay transparent (255) in the cel.
    void buildStandalone(const Texture& picture, ByteView solid, ByteView palette) const;
};

}  // namespace quarvane
