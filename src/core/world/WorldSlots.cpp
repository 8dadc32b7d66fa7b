// The save slots: slot N is the archive "GAME<N>.IM1" in the saves folder, unpacked into the
// folder "GAME<N>.d" beside it when it is loaded.
#include <set>
#include <system_error>
#include <vector>

#include "formats/GameFolder.h"
#include "save/Im1.h"
#include "save/SaveFiles.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

std::string slotArchive(std::int64_t slot) { return "GAME" + std::to_string(slot) + ".IM1"; }
std::string slotFolder(std::int64_t slot) { return "GAME" + std::to_string(slot) + ".d"; }

fs::path fileIn(const fs::path& folder, const std::string& name) {
    return folder / fs::path(std::u8string(name.begin(), name.end()));
}

// Both a file's name in the folder and a member's name are plain names of one folder; on a file
// system that ignores case they may differ in case and still be one file.
bool isMember(const fs::path& file, const std::set<std::string>& members, const fs::path& folder) {
    const std::u8string raw = file.filename().u8string();
    const std::string name(raw.begin(), raw.end());
    if (members.contains(name)) return true;
    for (const std::string& member : members) {
        std::error_code ec;
        if (namesEqualIgnoringCase(name, member) && fs::equivalent(file, fileIn(folder, member), ec)) return true;
    }
    return false;
}

// Unpacks the archive so that the folder holds exactly its files: a level file left by an earlier
// load must never be read as part of this save. Only regular files directly in the folder are
// removed; a symbolic link is never followed (one standing where a member goes is replaced, not
// written through, and others stay), nothing is recursed into and no folder is removed.
void unpackSlot(ByteView bytes, const fs::path& folder) {
    const Im1::Unpacked archive = Im1::unpack(bytes);
    const std::set<std::string> members(archive.names.begin(), archive.names.end());
    bool plain = true;
    for (const std::string& name : members) plain = plain && isPlainFileName(name);
    if (plain) {
        for (const std::string& name : members) {
            const fs::path at = fileIn(folder, name);
            std::error_code ec;
            if (fs::is_symlink(fs::symlink_status(at, ec))) fs::remove(at);
        }
    }
    Im1::unpackTo(bytes, folder);  // refuses a name that is not plain before writing anything

    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.symlink_status().type() != fs::file_type::regular) continue;
        if (!isMember(entry.path(), members, folder)) stale.push_back(entry.path());
    }
    for (const fs::path& file : stale) fs::remove(file);
}

}  // namespace

void World::fileFailure(bool load, std::int64_t slot, const std::string& warning, const std::string& reason) {
    warn(warning);
    fileError = FileError{load, slot, reason};
}

void World::slotFailure(bool load, std::int64_t slot) {
    const std::string prefix = std::string(load ? "load" : "save") + ": slot " + std::to_string(slot) + ": ";
    try {
        throw;
    } catch (const fs::filesystem_error& e) {
        // The player is shown the system's own words for it; the log gets the paths as well.
        fileFailure(load, slot, prefix + e.what(), e.code().message());
    } catch (const std::exception& e) {
        fileFailure(load, slot, prefix + e.what(), e.what());
    }
}

std::optional<fs::path> World::saveNative(std::int64_t slot) {
    if (!savesDir) {
        fileFailure(false, slot, "save: no saves folder", "There is no saves folder.");
        return std::nullopt;
    }
    const std::string why = "saving games is not supported yet";
    fileFailure(false, slot, "save: slot " + std::to_string(slot) + ": " + why, why);
    return std::nullopt;
}

std::shared_ptr<GameSession> World::loadNative(std::int64_t slot) {
    std::error_code ignored;
    // Slot numbers are never negative: "GAME-1.IM1" is no slot's archive.
    if (!savesDir || slot < 0 || !fs::is_regular_file(*savesDir / slotArchive(slot), ignored)) {
        fileFailure(true, slot, "load: no save in slot " + std::to_string(slot), "There is no saved game in this slot.");
        return nullptr;
    }
    try {
        const fs::path folder = *savesDir / slotFolder(slot);
        unpackSlot(readWholeFile(*savesDir / slotArchive(slot)), folder);
        std::shared_ptr<GameSession> loaded = GameSession::fromNativeState(resources, folder);
        World& next = loaded->world();
        next.savesDir = savesDir;
        if (settings) next.configureSettings(settings);
        pendingLoad = loaded;
        return loaded;
    } catch (const std::exception&) {
        slotFailure(true, slot);
        return nullptr;
    }
}

}  // namespace quarvane
