/*
 * Builds and reads .IM1 archives on top of SaveFlex and writes their members into a save folder.
 * pack fills entry 0 with the picture and gives each file its own entry, whose tail holds the
 * size, a zero flag and a shared name field. entries reads those tails back, and unpack refuses a
 * compressed member or one whose size disagrees. unpackKeepingOthers writes the members over a
 * folder. unpackExactly first removes links standing at member names, calls unpackKeepingOthers,
 * and then deletes every other regular file.
 */
#include "save/Im1.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "formats/GameFolder.h"
#include "save/SaveFiles.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// The name's bytes go through u8string, so they are taken as UTF-8 whatever the locale.
fs::path fileIn(const fs::path& folder, const std::string& name) {
    return folder / fs::path(std::u8string(name.begin(), name.end()));
}

// Both a file's name in the folder and a member's name are plain names of one folder; on a file
// system that ignores case they may differ in case and still be one file.
bool isMember(const fs::path& file, const std::set<std::string>& members, const fs::path& folder) {
    // The name on disk is compared as UTF-8 bytes, the same form fileIn gives a member's path.
    const std::u8string raw = file.filename().u8string();
    const std::string name(raw.begin(), raw.end());
    if (members.contains(name)) return true;
    for (const std::string& member : members) {
        std::error_code ec;
        // A name that differs only in case counts only when both paths are one file. On error,
        // equivalent returns false with ec set, so the file is treated as not a member.
        if (namesEqualIgnoringCase(name, member) && fs::equivalent(file, fileIn(folder, member), ec)) return true;
    }
    return false;
}

}  // namespace

// Ties the comment text to its two lengths, 62 with a picture and 28 without.
static_assert(Im1::comment.size() == 62 && Im1::commentWithoutPicture == 28);

Bytes Im1::pack(const std::map<std::string, Bytes>& files, std::optional<ByteView> thumbnail) {
    std::size_t longest = 0;
    for (const auto& [name, data] : files) longest = std::max(longest, name.size());

    std::vector<SaveFlexEntry> entries;
    entries.reserve(files.size() + 1);
    // Entry 0 is reserved for the picture and stays empty when there is no thumbnail.
    entries.push_back({});
    // One name field for all members: a shorter name leaves the bytes of longer ones before it
    // after its terminator, as the game's own archives do.
    Bytes nameField(longest + 1, 0);
    // Entry indices for the archive's order: 1 to n in map order, then 0 when there is a picture.
    std::vector<std::int64_t> order;
    for (const auto& [name, data] : files) {
        Bytes field = latin1Bytes(name);
        field.push_back(0);
        // Overwrites from offset 0. After "MISC.DAT", a later name "X" leaves "X\0SC.DAT\0" in the
        // field.
        put(nameField, 0, field);
        // The tail is a 4-byte little-endian size, a zero flag byte (stored), then the whole name
        // field, so every tail has the same length.
        Bytes tail = le(static_cast<std::int64_t>(data.size()), 4);
        tail.push_back(0);
        tail.insert(tail.end(), nameField.begin(), nameField.end());
        order.push_back(static_cast<std::int64_t>(entries.size()));
        entries.push_back({data, std::move(tail)});
    }
    if (thumbnail) {
        entries[0].data.assign(thumbnail->begin(), thumbnail->end());
        order.push_back(0);
    }
    // The full 62-byte comment with a picture, its first 28 bytes without one.
    const std::string_view text = thumbnail ? comment : comment.substr(0, commentWithoutPicture);
    SaveFlex flex = SaveFlex::create(text, 14 + static_cast<std::int64_t>(longest), std::move(entries));
    flex.order = std::move(order);
    return flex.encode();
}

Bytes Im1::packDirectory(const fs::path& directory, std::optional<ByteView> thumbnail) {
    std::map<std::string, Bytes> files;
    // Only the folder's own items are read; subfolders are not entered.
    for (const fs::directory_entry& item : fs::directory_iterator(directory)) {
        // exists() follows links, so a dangling link is skipped while a link to a file is read as
        // that file.
        if (!item.exists() || item.is_directory()) continue;
        files[item.path().filename().string()] = readWholeFile(item.path());
    }
    return pack(files, thumbnail);
}

Im1::Listing Im1::entries(ByteView bytes) {
    Listing listing;
    listing.flex = SaveFlex::parse(bytes);
    // A Flex with no entries lacks even the picture slot.
    if (listing.flex.entries.empty()) throw FormatError("empty .IM1");
    listing.picture = listing.flex.entries[0].data;
    listing.members.reserve(listing.flex.entries.size() - 1);
    for (std::size_t i = 1; i < listing.flex.entries.size(); ++i) {
        const SaveFlexEntry& entry = listing.flex.entries[i];
        Im1Entry member;
        // The tail layout is size at 0, flag at 4, and the name from 5 up to the first zero, so
        // bytes left by longer names after the terminator are ignored.
        member.flag = static_cast<int>(u8(entry.tail, 4));
        member.unpackedSize = u32(entry.tail, 0);
        member.name = cString(entry.tail, 5, static_cast<std::int64_t>(entry.tail.size()));
        member.data = entry.data;
        listing.members.push_back(std::move(member));
    }
    return listing;
}

Im1::Unpacked Im1::unpack(ByteView bytes) {
    Listing listing = entries(bytes);
    Unpacked out;
    out.picture = std::move(listing.picture);
    for (Im1Entry& member : listing.members) {
        // A member with an empty name is left out of both names and files.
        if (member.name.empty()) continue;
        if (member.flag != 0) throw FormatError("compressed .IM1 member (codec 11c8:0837 not implemented)");
        const auto stored = static_cast<std::int64_t>(member.data.size());
        // A stored member must hold exactly its unpacked size.
        if (member.unpackedSize != stored)
            throw FormatError(member.name + ": stored size " + std::to_string(stored) + " != unpacked size " +
                              std::to_string(member.unpackedSize));
        out.names.push_back(member.name);
        // For a repeated name, names lists it each time but files keeps the last data.
        out.files[member.name] = std::move(member.data);
    }
    return out;
}

Im1::Written Im1::unpackKeepingOthers(ByteView bytes, const fs::path& directory) {
    Unpacked unpacked = unpack(bytes);
    // Every name is checked before the folder is created, so a bad name leaves nothing on disk.
    for (const std::string& name : unpacked.names)
        if (!isPlainFileName(name)) throw FormatError(".IM1 member \"" + name + "\" is not a plain file name");
    fs::create_directories(directory);
    for (const auto& [name, data] : unpacked.files) writeWholeFile(directory / fs::path(std::u8string(name.begin(), name.end())), data);
    return {std::move(unpacked.names), std::move(unpacked.picture)};
}

void Im1::unpackExactly(ByteView bytes, const fs::path& folder) {
    const Im1::Unpacked archive = Im1::unpack(bytes);
    const std::set<std::string> members(archive.names.begin(), archive.names.end());
    bool plain = true;
    // Links are removed only when every name is plain; otherwise unpackKeepingOthers throws and
    // the folder stays untouched.
    for (const std::string& name : members) plain = plain && isPlainFileName(name);
    if (plain) {
        for (const std::string& name : members) {
            const fs::path at = fileIn(folder, name);
            std::error_code ec;
            // symlink_status does not follow the link. Removing the link itself makes the later
            // write create a regular file instead of writing into the link's target.
            if (fs::is_symlink(fs::symlink_status(at, ec))) fs::remove(at);
        }
    }
    unpackKeepingOthers(bytes, folder);  // refuses a name that is not plain before writing anything

    // Stale files are gathered first and removed afterwards, so the folder is not changed while it
    // is being iterated.
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // Only regular files qualify; links, folders and other kinds stay.
        if (entry.symlink_status().type() != fs::file_type::regular) continue;
        if (!isMember(entry.path(), members, folder)) stale.push_back(entry.path());
    }
    for (const fs::path& file : stale) fs::remove(file);
}


}  // namespace quarvane
