#include "save/StagedSaveFolder.h"

#include <string>
#include <system_error>
#include <vector>

#include "save/Im1.h"
#include "save/SaveFiles.h"

namespace quarvane {

namespace fs = std::filesystem;

StagedSaveFolder::StagedSaveFolder(ByteView archive, fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder_, ec)) && !fs::is_directory(fs::status(folder_, ec)))
        throw fs::filesystem_error("cannot unpack a save into", folder_, std::make_error_code(std::errc::not_a_directory));
    const fs::path parent = folder_.parent_path();
    const std::string name = folder_.filename().string();
    // Each is as large as a save; the commit's set-aside old folders have the same form.
    removeTemporaryLeftovers(parent, fs::file_type::directory, [&](std::string_view base) { return base == name; });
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
