#include "save/StagedSaveFolder.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "save/Im1.h"
#include "save/SaveFiles.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// Every entry of a folder; none when it cannot be read.
std::vector<fs::directory_entry> entriesOf(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    return entries;
}

// By the entry's own type: a link is not the file it points to.
bool isRegularFile(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.symlink_status(ec).type() == fs::file_type::regular;
}

// False when the folder cannot be read through.
bool holdsRegularFilesOnly(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!isRegularFile(*it)) return false;
    return !ec;
}

// The old folder in a leftover that a commit set it aside in: its only entry, of the folder's name.
std::optional<fs::directory_entry> setAsideIn(const fs::path& leftover, const fs::path& name) {
    const std::vector<fs::directory_entry> entries = entriesOf(leftover);
    if (entries.size() != 1 || entries.front().path().filename() != name) return std::nullopt;
    return entries.front();
}

// Puts back what a load killed part-way took out of `folder`, then removes the leftovers beside it
// that hold nothing of the player's. Throws the file system's error when a set-aside old folder
// cannot be put back.
void recoverLeftovers(const fs::path& folder) {
    const fs::path name = folder.filename();
    // The loads' fresh folders and the commits' set-aside ones have the same form.
    const std::vector<fs::path> leftovers = temporaryLeftovers(
        folder.parent_path(), fs::file_type::directory, [&](std::string_view base) { return base == name.string(); });
    std::error_code ec;
    if (fs::symlink_status(folder, ec).type() == fs::file_type::not_found) {
        // A commit cut off between setting the old folder aside and moving the new one in (or whose
        // swap and move back both failed): the old folder goes back before anything else is done.
        // Of several, the latest set aside is the one the slot last had.
        std::optional<fs::path> old;
        fs::file_time_type oldTime{};
        for (const fs::path& leftover : leftovers) {
            if (!setAsideIn(leftover, name)) continue;
            fs::file_time_type time = fs::last_write_time(leftover, ec);
            if (ec) time = fs::file_time_type::min();
            if (!old || time > oldTime) {
                old = leftover / name;
                oldTime = time;
            }
        }
        // When it cannot go back, the load is refused and every leftover stays as it was.
        if (old) fs::rename(*old, folder);
    }
    const fs::file_status standing = fs::symlink_status(folder, ec);
    // Without the folder this is the slot's first load, and leftovers wait until it stands.
    if (!fs::exists(standing)) return;
    if (fs::is_directory(standing)) {
        // A commit cut off part-way leaves the old folder's subfolders, links and other entries in
        // its fresh folder; unpacking writes regular files only, so whatever else a leftover holds
        // was carried out of the folder and goes back where its name is free.
        for (const fs::path& leftover : leftovers) {
            if (setAsideIn(leftover, name)) continue;  // an old folder, never put inside the new one
            for (const fs::directory_entry& entry : entriesOf(leftover)) {
                if (isRegularFile(entry)) continue;
                const fs::path back = folder / entry.path().filename();
                std::error_code failed;
                if (fs::symlink_status(back, failed).type() == fs::file_type::not_found) fs::rename(entry.path(), back, failed);
            }
        }
    }
    // Each leftover is as large as a save, and goes when it holds regular files only (an unpack cut
    // off, or a fresh folder whose carried entries all went back). One that still holds anything
    // else stays, so that nothing of the player's is lost: what could not go back (its name taken
    // in the folder, the move failed, or the folder is a link) waits there. An old folder that a
    // commit set aside and was cut off before removing goes only beside the new folder and when it
    // holds regular files only: the save the commit replaced.
    for (const fs::path& leftover : leftovers) {
        const std::optional<fs::directory_entry> old = setAsideIn(leftover, name);
        const bool spare = old ? fs::is_directory(standing) && old->symlink_status(ec).type() == fs::file_type::directory &&
                                     holdsRegularFilesOnly(old->path())
                               : holdsRegularFilesOnly(leftover);
        std::error_code ignored;
        if (spare) fs::remove_all(leftover, ignored);
    }
}

}  // namespace

StagedSaveFolder::StagedSaveFolder(ByteView archive, fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    recoverLeftovers(folder_);
    if (fs::exists(fs::symlink_status(folder_, ec)) && !fs::is_directory(fs::status(folder_, ec)))
        throw fs::filesystem_error("cannot unpack a save into", folder_, std::make_error_code(std::errc::not_a_directory));
    const fs::path parent = folder_.parent_path();
    if (!parent.empty()) fs::create_directories(parent);
    fresh_ = makeTemporaryFolderBeside(folder_);
    try {
        Im1::unpackKeepingOthers(archive, fresh_);
    } catch (...) {
        fs::remove_all(fresh_, ec);
        throw;
    }
}

StagedSaveFolder::~StagedSaveFolder() {
    if (committed_ || keepFresh_ || fresh_.empty()) return;
    std::error_code ignored;
    fs::remove_all(fresh_, ignored);
}

void StagedSaveFolder::commit() {
    if (committed_) return;
    std::error_code ec;
    const fs::file_status old = fs::symlink_status(folder_, ec);
    const fs::path name = folder_.filename();
    std::vector<fs::path> carried;  // names moved from the old folder into the new one
    fs::path aside;
    try {
        if (fs::is_directory(old)) {
            const std::vector<fs::directory_entry> entries(fs::directory_iterator(folder_), fs::directory_iterator{});
            for (const fs::directory_entry& entry : entries) {
                const fs::file_type type = entry.symlink_status().type();
                if (type == fs::file_type::regular) continue;  // the old save's files and stale ones
                const fs::path entryName = entry.path().filename();
                if (fs::exists(fs::symlink_status(fresh_ / entryName, ec))) {
                    // A member's file takes the place of a link or the like, never of a folder.
                    if (type == fs::file_type::directory)
                        throw fs::filesystem_error("cannot put a save's file in the place of", entry.path(),
                                                   std::make_error_code(std::errc::is_a_directory));
                    continue;
                }
                fs::rename(entry.path(), fresh_ / entryName);
                carried.push_back(entryName);
            }
        }
        if (fs::exists(old)) {
            // Moved into a folder of its own, so that whatever stands there (a folder or a link) goes
            // aside by one rename and comes back by one.
            aside = makeTemporaryFolderBeside(folder_);
            fs::rename(folder_, aside / name);
        }
        try {
            fs::rename(fresh_, folder_);
        } catch (...) {
            if (!aside.empty()) fs::rename(aside / name, folder_, ec);
            throw;
        }
    } catch (...) {
        for (const fs::path& entryName : carried) {
            std::error_code back;
            fs::rename(fresh_ / entryName, folder_ / entryName, back);
            if (back) keepFresh_ = true;  // it holds what was the old folder's: never removed
        }
        if (!aside.empty()) fs::remove(aside, ec);  // only when empty: the old folder is never lost
        throw;
    }
    committed_ = true;
    if (!aside.empty()) fs::remove_all(aside, ec);
}

}  // namespace quarvane
