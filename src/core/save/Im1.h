#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"
#include "save/SaveFlex.h"

namespace quarvane {

// One member of an .IM1 archive.
struct Im1Entry {
    std::string name;  // read as Latin-1 up to the first zero byte
    int flag = 0;      // 0: stored; anything else marks a compressed member
    std::int64_t unpackedSize = 0;
    Bytes data;  // as stored

    bool operator==(const Im1Entry&) const = default;
};

// The archive of a saved game: every file of a save folder and a small picture of the moment of
// saving, in a save Flex archive. Entry 0 holds the picture (or nothing); entries 1 to n hold the
// files in byte order of their names, each record's tail carrying the unpacked size, the flag and
// the name. Members are always stored; a compressed one is refused.
struct Im1 {
    // The archive comment: all 62 bytes with a picture, its first 28 without. Readers ignore it.
    static constexpr std::string_view comment = "Quarvane saved game archive. Entry 0 is its thumbnail picture.";
    static constexpr std::size_t commentWithoutPicture = 28;

    struct Listing {
        std::vector<Im1Entry> members;  // entries 1 to n
        Bytes picture;                  // entry 0's data, possibly empty
        SaveFlex flex;
    };
    struct Unpacked {
        std::map<std::string, Bytes> files;
        std::vector<std::string> names;  // archive order; a repeated name appears each time
        Bytes picture;
    };
    struct Written {
        std::vector<std::string> names;
        Bytes picture;
    };

    // Keys of a std::map<std::string, ...> are ordered by their UTF-8 bytes, the members' order.
    static Bytes pack(const std::map<std::string, Bytes>& files, std::optional<ByteView> thumbnail);
    // Every item of the folder that is not a folder, under its own name; file-system failures pass on.
    static Bytes packDirectory(const std::filesystem::path& directory, std::optional<ByteView> thumbnail);

    static Listing entries(ByteView bytes);
    static Unpacked unpack(ByteView bytes);
    // Unpacks into a folder (created with its parents), replacing files of the members' names and
    // leaving other files alone. A faulty archive, or a member name that is not a plain file name,
    // writes nothing. For a folder made fresh for this archive (a staged load): it has nothing of
    // its own to lose and nothing stale to remove.
    static Written unpackKeepingOthers(ByteView bytes, const std::filesystem::path& directory);
    // Unpacks the archive so that the folder holds exactly its files, for a folder that may already
    // hold a save (one reused from an earlier load): a level file left by an earlier load must never
    // be read as part of this save. Only regular files directly in the folder are removed; a symbolic
    // link is never followed (one standing where a member goes is replaced, not written through, and
    // others stay), nothing is recursed into and no folder is removed.
    static void unpackExactly(ByteView bytes, const std::filesystem::path& directory);
};

}  // namespace quarvane
