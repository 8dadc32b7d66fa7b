// The art pack builder's run: what is built, in which order, and what is skipped.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include "formats/CAMImage.h"
#include "formats/EORMesh.h"
#include "formats/FormatError.h"
#include "formats/Framebuffer.h"
#include "formats/IFF.h"
#include "formats/Latin1Case.h"
#include "formats/LevelIndex.h"
#include "hires/HDArt.h"
#include "hires/PixelPackBuilder.h"
#include "save/SaveFiles.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// Used to skip frames whose mask has no non-zero byte, since such a frame has nothing drawn to
// upscale.
bool anySet(ByteView bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
}

// A listed file's name without its extension, in upper case.
std::string baseName(const std::string& file) {
    // The last dot is the one cut, so "A.B.EOR" gives "A.B"; a name without a dot is kept whole.
    const auto dot = file.rfind('.');
    return latin1UpperCased(dot == std::string::npos ? file : file.substr(0, dot));
}

// The names of a folder's files of one extension, upper case and without the extension, in listing
// order; only those in `only` when it is set.
std::vector<std::string> namesIn(const GameFolder& game, std::string_view folder, std::string_view ext,
                                 const std::optional<std::set<std::string>>& only) {
    std::vector<std::string> names;
    // `only` holds upper-case names and is compared with the upper-cased base name, so the filter
    // ignores the listing's case.
    for (const std::string& file : game.list(folder, ext)) {
        std::string name = baseName(file);
        if (!only || only->contains(name)) names.push_back(std::move(name));
    }
    return names;
}

// Depth-first and pre-order: a node is checked before its children, and the first match wins;
// nullptr when no node has the id.
const IFFNode* findChunk(const std::vector<IFFNode>& nodes, std::string_view id) {
    for (const IFFNode& node : nodes) {
        if (node.id == id) return &node;
        if (node.children)
            if (const IFFNode* found = findChunk(*node.children, id)) return found;
    }
    return nullptr;
}

// A monitor screen with work left: its name, its picture's palette and the cels to build.
struct MonitorRecord {
    std::string name;
    Bytes palette;
    std::vector<PixelPackBuilder::MonitorTask> work;
};

// Reads the memory page size from the auxiliary vector (AT_PAGESZ), which the kernel hands every
// process; 4096 where it cannot be read.
std::int64_t pageSize() {
    // The auxiliary vector is a run of (type, value) pairs of unsigned long; a type of 0 ends it.
    std::ifstream in("/proc/self/auxv", std::ios::binary);
    unsigned long entry[2];
    // A short or failed read ends the loop, so an unreadable file falls through to 4096.
    while (in.read(reinterpret_cast<char*>(entry), sizeof entry)) {
        if (entry[0] == 0) break;
        if (entry[0] == 6 && entry[1] > 0) return static_cast<std::int64_t>(entry[1]);
    }
    return 4096;
}

}  // namespace

std::int64_t PixelPackBuilder::memoryUse() {
    // The first two fields of statm are the program size and the resident set, both counted in
    // pages; only the second is used.
    std::ifstream in("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    // An unreadable file gives 0, which is never over a non-negative `memoryLimit`, so the guard
    // in `run` then never throws.
    if (!(in >> size >> resident) || resident < 0) return 0;
    // The page size is read once per process. For example, 30000 resident pages of 4096 bytes give
    // 122,880,000 bytes.
    static const std::int64_t page = pageSize();
    return resident * page;
}

Bytes PixelPackBuilder::basePalette() const {
    // The bytes are kept next to the tree because the chunk offsets index into them.
    const auto [data, tree] = game.parse("DATA/PALETTE.IFF", [](Bytes bytes) {
        std::vector<IFFNode> nodes = IFF::parse(bytes);
        return std::pair{std::move(bytes), std::move(nodes)};
    });
    const IFFNode* palt = findChunk(tree, "PALT");
    // The chunk needs 4 bytes and then 768 palette bytes from its offset; the test is done in
    // signed 64 bits, so a short file cannot wrap around. For example, an offset of 100 needs at
    // least 872 bytes.
    if (palt == nullptr || palt->offset < 0 || std::int64_t(data.size()) - palt->offset < 4 + 768)
        throw FormatError("no PALT chunk in DATA/PALETTE.IFF");
    // The palette starts 4 bytes past the chunk's offset.
    return CAMImage::palette(ByteView(data).subspan(std::size_t(palt->offset) + 4, 768));
}

std::vector<PixelPackBuilder::Texture> PixelPackBuilder::textureFrames() const {
    std::vector<std::string> files;
    for (const std::string& name : game.list("BODY", "EOR")) files.push_back("BODY/" + name);
    for (const std::string& name : game.list("ITEMS", "IFF")) files.push_back("ITEMS/" + name);

    std::vector<Texture> list;
    std::set<std::string> keys;
    for (const std::string& file : files) {
        EORMesh mesh;
        // Only FormatError and FileReadError skip a mesh; any other exception leaves the build.
        try {
            mesh = EORMesh(game.read(file));
        } catch (const FormatError&) {
            continue;
        } catch (const FileReadError&) {
            continue;
        }
        for (std::size_t i = 0; i < mesh.textures.size(); ++i) {
            const EORTexture& texture = mesh.textures[i];
            // Animation frames are keyed by texture index; a texture with no frames, or an empty
            // frame list, uses its own pixels.
            const auto frames = mesh.frames.find(static_cast<std::int32_t>(i));
            const std::vector<Bytes> own{texture.pixels};
            const std::vector<Bytes>& pictures =
                frames != mesh.frames.end() && !frames->second.empty() ? frames->second : own;
            const std::int64_t area = std::int64_t(texture.width) * texture.height;
            for (const Bytes& picture : pictures) {
                // Zero-area textures are skipped, and so are pictures whose size is not width x
                // height.
                if (area == 0 || std::int64_t(picture.size()) != area) continue;
                if (std::all_of(picture.begin(), picture.end(), [](std::uint8_t v) { return v == 255; })) continue;
                std::string key = HDArt::textureKey(picture);
                // The key comes from the picture's contents, so a picture shared by several meshes
                // or frames is built once, with the first one's width and height.
                if (!keys.insert(key).second) continue;
                list.push_back(Texture{std::move(key), texture.width, texture.height, picture});
            }
        }
    }
    // A negative limit becomes 0 and empties the list. The limit cuts the deduplicated list in
    // file order, so a limit of 5 with 12 textures keeps the first 5.
    if (textureLimit) list.resize(std::min(list.size(), std::size_t(std::max(*textureLimit, 0))));
    return list;
}

PixelPackBuilder::RoomNames PixelPackBuilder::roomNames() const {
    const std::vector<std::string> all = namesIn(game, "ROOMS", "CAM", rooms);
    std::set<std::string> cameras;
    // Rooms whose names match the first level's cameras go first. Without a first level, every
    // room lands in `rest`.
    if (firstLevel) {
        const std::string level = latin1UpperCased(*firstLevel);
        try {
            for (const auto& [camera, record] : Level(level, game.read("INITGAME/" + level + ".IFF")).cameras)
                cameras.insert(camera);
        } catch (const FormatError&) {
            // A first level that does not read leaves the listing's order.
        } catch (const FileReadError&) {
        }
    }
    RoomNames names;
    // Each room goes into exactly one list, and both lists keep the listing order. For example,
    // the listing A, B, C with cameras {C} gives first [C] and rest [A, B].
    for (const std::string& room : all) (cameras.contains(room) ? names.first : names.rest).push_back(room);
    return names;
}

std::vector<std::string> PixelPackBuilder::monitorNames() const { return namesIn(game, "MONITORS", "CAM", monitors); }

namespace {

// A room picture's palette and its images, deepest first, each with its decoded frames.
PixelPackBuilder::RoomPicture roomPicture(const CAMFile& picture) {
    // Depths are keyed by upper-case name; a later entry with the same name overwrites an earlier
    // one.
    std::map<std::string, std::int64_t> depths;
    for (const FlexEntry& entry : picture.flex.entries)
        if (entry.depth) depths[latin1UpperCased(entry.name)] = *entry.depth;
    auto depthOf = [&](const FlexEntry& image) {
        const auto found = depths.find(latin1UpperCased(image.name));
        return found == depths.end() ? Flex::noDepth : found->second;
    };
    std::vector<FlexEntry> images = picture.images;
    std::stable_sort(images.begin(), images.end(), [&](const FlexEntry& a, const FlexEntry& b) {
        const std::int64_t da = depthOf(a), db = depthOf(b);
        // Greater depth comes first and equal depths go by ascending index. For example, (depth
        // 10, index 3), (depth 5, index 2) and (depth 10, index 1) sort to index 1, 3, 2.
        return da != db ? da > db : a.index < b.index;
    });
    // The entries are pushed in sorted order, so every RoomItem.entry index refers to this order
    // and not to the file's.
    PixelPackBuilder::RoomPicture result{picture.palette, {}};
    for (const FlexEntry& image : images)
        result.entries.push_back(PixelPackBuilder::RoomEntry{latin1UpperCased(image.name), picture.frames(image)});
    return result;
}

}  // namespace

PixelPackBuilder::RoomPicture PixelPackBuilder::roomEntries(const std::string& room) const {
    // The whole room file is parsed on each call; `run` calls this twice per room, once to count
    // and once to build.
    return game.parse("ROOMS/" + room + ".CAM", [](Bytes bytes) { return roomPicture(CAMFile(std::move(bytes))); });
}

std::vector<PixelPackBuilder::RoomItem> PixelPackBuilder::roomTodo(const std::string& room,
                                                                   const std::vector<RoomEntry>& entries) const {
    std::vector<RoomItem> items;
    std::set<std::string> taken;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        for (std::size_t f = 0; f < entries[e].frames.size(); ++f) {
            if (!anySet(entries[e].frames[f].mask)) continue;
            // A key looks like "rooms/HALL/DOOR.2". Two entries with the same name give the same
            // key for the same frame index, so `taken` keeps only the first in depth order.
            const std::string key = "rooms/" + room + "/" + entries[e].name + "." + std::to_string(f);
            if (taken.contains(key) || exists(key)) continue;
            taken.insert(key);
            items.push_back(RoomItem{static_cast<int>(e), static_cast<int>(f)});
        }
    }
    return items;
}

std::vector<PixelPackBuilder::MonitorTask> PixelPackBuilder::monitorTodo(const std::string& name,
                                                                         const CAMFile& picture) const {
    std::vector<MonitorTask> work;
    const auto named = std::find_if(picture.images.begin(), picture.images.end(),
                                    [&](const FlexEntry& image) { return latin1UpperCased(image.name) == name; });
    if (named != picture.images.end()) {
        std::vector<CAMFrame> frames = picture.frames(*named);
        // Only frame 0 of the named image counts. With no frames or an empty mask, the screen has
        // no work, and its other images are not looked at.
        if (frames.empty() || !anySet(frames[0].mask)) return work;
        std::string key = "monitors/" + name + "/" + name + ".0";
        if (!exists(key)) work.push_back(MonitorTask{std::move(key), MonitorWork::background(std::move(frames[0]))});
        return work;
    }
    // Without an image named like the screen, the elements come from the first image in file
    // order, not by depth.
    if (picture.images.empty()) return work;
    const std::string image = latin1UpperCased(picture.images.front().name);
    std::vector<CAMFrame> frames = picture.frames(picture.images.front());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        CAMFrame& frame = frames[f];
        // Frames under 2 pixels are skipped, such as a 1 x 1 frame.
        if (std::int64_t(frame.width) * frame.height < 2 || !anySet(frame.mask)) continue;
        // The cel is named after the image but filed under the screen's folder, for example
        // "monitors/SCR1/PANEL.3".
        std::string key = "monitors/" + name + "/" + image + "." + std::to_string(f);
        if (!exists(key)) work.push_back(MonitorTask{std::move(key), MonitorWork::element(std::move(frame))});
    }
    return work;
}

void PixelPackBuilder::run(const std::function<bool()>& isCancelled, const std::function<void(double)>& progress,
                           const std::function<void(const std::string&)>& roomDone,
                           const std::function<void(const std::string&)>& monitorDone) const {
    // The palette is read first, so a missing PALT chunk throws before any cel is built.
    const Bytes palette = basePalette();

    std::vector<Texture> textures = textureFrames();
    std::erase_if(textures, [&](const Texture& texture) { return exists(texture.rel); });

    const RoomNames names = roomNames();

    std::vector<MonitorRecord> screens;
    for (const std::string& name : monitorNames()) {
        // Screens with no work are dropped here, so `monitorDone` is never called for them.
        MonitorRecord screen = game.parse("MONITORS/" + name + ".CAM", [&](Bytes bytes) {
            const CAMFile picture(std::move(bytes));
            return MonitorRecord{name, picture.palette, monitorTodo(name, picture)};
        });
        if (!screen.work.empty()) screens.push_back(std::move(screen));
    }

    // Every remaining cel is counted up front. `fraction` runs only after a cel is built, so
    // `total` is at least 1 whenever it divides.
    std::size_t total = textures.size();
    for (const MonitorRecord& screen : screens) total += screen.work.size();
    for (const auto* list : {&names.first, &names.rest})
        for (const std::string& room : *list) total += roomTodo(room, roomEntries(room).entries).size();
    // Counting starts past the textures because the texture loop reports `i + 1` itself.
    std::size_t done = textures.size();

    // Before every cel: true when the build is to stop quietly; throws when memory runs over.
    auto stopping = [&] {
        // Cancellation is checked before memory, so a cancelled build returns quietly even when it
        // is over the limit.
        if (isCancelled()) return true;
        const std::int64_t use = memoryUse();
        if (use > memoryLimit)
            throw FormatError("stopped building art: Quarvane was using " + std::to_string(use / (1024 * 1024)) +
                              " MB of memory");
        return false;
    };
    auto fraction = [&](std::size_t count) { return double(count) / double(total); };

    for (std::size_t i = 0; i < textures.size(); ++i) {
        if (stopping()) return;
        buildTexture(textures[i], palette);
        progress(fraction(i + 1));
    }
    // This is reached only when every texture was built, because a cancel returns earlier.
    if (!textures.empty()) roomDone("");

    // Returns false when the build was cancelled.
    auto buildRoom = [&](const std::string& room) {
        // The room is parsed again and its work recomputed instead of kept from the count, so only
        // one room's frames are held at a time.
        const RoomPicture picture = roomEntries(room);
        const std::vector<RoomItem> items = roomTodo(room, picture.entries);
        // A room with nothing left gets no `roomDone` call.
        if (items.empty()) return true;
        // The finished room: every entry's first frame over an empty screen, in depth order.
        Framebuffer screen;
        // The entries are deepest first, so later blits draw over earlier ones and nearer images
        // cover deeper ones.
        for (const RoomEntry& entry : picture.entries)
            if (!entry.frames.empty()) screen.blit(entry.frames.front(), 0, 0);
        const Bytes& finished = screen.pixels;
        for (const RoomItem& item : items) {
            // False makes the outer loops return, so no marker is written.
            if (stopping()) return false;
            buildRoomFrame("rooms/" + room, picture.palette, picture.entries, finished, item.entry, item.frame);
            progress(fraction(++done));
        }
        roomDone(room);
        return true;
    };

    // The order is first-level rooms, then monitor screens, then all other rooms.
    for (const std::string& room : names.first)
        if (!buildRoom(room)) return;
    for (const MonitorRecord& screen : screens) {
        for (const MonitorTask& task : screen.work) {
            if (stopping()) return;
            buildMonitorFrame(screen.name, screen.palette, task.rel, task.work);
            progress(fraction(++done));
        }
        monitorDone(screen.name);
    }
    for (const std::string& room : names.rest)
        if (!buildRoom(room)) return;

    // The marker is reached only when no loop returned early; its text "3" passes
    // `isCompleteMarker`.
    fs::create_directories(root);
    writeWholeFile(root / "complete", Bytes{'3', '\n'});
}

}  // namespace quarvane
