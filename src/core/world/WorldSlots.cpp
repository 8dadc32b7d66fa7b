// The save slots: slot N is the archive "GAME<N>.IM1" in the saves folder, unpacked into the
// folder "GAME<N>.d" beside it when it is loaded.
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "formats/FormatError.h"
#include "formats/Framebuffer.h"
#include "formats/GameFolder.h"
#include "save/ExportedState.h"
#include "save/Im1.h"
#include "save/LevelIff.h"
#include "save/SaveFiles.h"
#include "save/SaveState.h"
#include "save/SaveWrite.h"
#include "save/SaveWriteFiles.h"
#include "world/GameResources.h"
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

// The PLAY record a level file without one gives the player: the first of the shipped template
// level GAMEDAT/CHAOS.IFF. None without the folder, the file or the record; a file that cannot be
// read or parsed fails the save.
std::optional<Bytes> playerTemplate(const GameFolder& game) {
    const std::optional<fs::path> gamedat = game.gamedat();
    if (!gamedat) return std::nullopt;
    const std::optional<fs::path> chaos = GameFolder(*gamedat).resolve("CHAOS.IFF");
    if (!chaos) return std::nullopt;
    for (LevelIff::Chunk& chunk : LevelIff::parse(readWholeFile(*chaos)).chunks)
        if (chunk.id == "PLAY") return std::move(chunk.data);
    return std::nullopt;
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
    try {
        // Slot numbers are never negative, so that every archive a save writes can be loaded.
        if (slot < 0) throw FormatError("no save slot has a negative number");
        const GameFolder& game = resources->game();
        // A new game's level files come from INITGAME; a loaded one's from its save folder, which
        // is also the base of the save when it holds all the fixed files.
        fs::path levelDir;
        std::optional<SaveState> base;
        if (!stateDirectory) {
            const std::optional<fs::path> initgame = game.initgame();
            if (!initgame) throw FormatError("INITGAME not found");
            levelDir = *initgame;
        } else {
            levelDir = *stateDirectory;
            const GameFolder loaded(*stateDirectory);
            bool whole = true;
            for (const std::string_view name : SaveState::fixedFiles) whole = whole && loaded.resolve(name).has_value();
            if (whole) base = SaveState::load(*stateDirectory, std::nullopt);
        }

        ExportedState state = exportState();
        for (const ExportedState::DroppedTask& task : state.droppedTasks)
            warn("save: task " + std::to_string(task.handle) + " (" + task.block + ") not saved: its script has no source");
        const std::map<std::string, Bytes> files = SaveWrite::buildFiles(SaveWriteInputs::fromExport(
            std::move(state), slotArchive(slot), game, std::move(levelDir), std::move(base), playerTemplate(game)));

        Framebuffer picture;
        render(picture);  // the open show's frame, else the current camera's room
        const fs::path archive = *savesDir / slotArchive(slot);
        SaveWrite::writeIM1(archive, files, picture);
        return archive;
    } catch (const std::exception&) {
        slotFailure(false, slot);
        return std::nullopt;
    }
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
