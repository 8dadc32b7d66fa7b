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
#include "save/LevelIff.h"
#include "save/SaveFiles.h"
#include "save/SaveState.h"
#include "save/SaveWrite.h"
#include "save/SaveWriteFiles.h"
#include "save/StagedSaveFolder.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

std::string slotArchive(std::int64_t slot) { return "GAME" + std::to_string(slot) + ".IM1"; }
std::string slotFolder(std::int64_t slot) { return "GAME" + std::to_string(slot) + ".d"; }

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
    return saveNative(slot, *savesDir / slotArchive(slot));
}

std::optional<fs::path> World::saveNative(std::int64_t slot, const fs::path& archive) {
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
        renderFilmOrRoom(picture);  // the open show's frame, else the current camera's room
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
        // The slot's folder may be the running game's own (loaded from this slot, it reads its other
        // levels there and bases its saves on it): it changes only once the new session is built.
        StagedSaveFolder staged(readWholeFile(*savesDir / slotArchive(slot)), *savesDir / slotFolder(slot));
        std::shared_ptr<GameSession> loaded;
        try {
            loaded = GameSession::fromNativeState(resources, staged.path());
        } catch (const FormatError& e) {
            // The player knows the slot's folder, not the fresh one beside it.
            std::string text = e.what();
            const std::string fresh = displayPath(staged.path()), shown = displayPath(staged.folder());
            for (std::size_t at = text.find(fresh); at != std::string::npos; at = text.find(fresh, at + shown.size()))
                text.replace(at, fresh.size(), shown);
            throw FormatError(text);
        }
        World& next = loaded->world();
        next.savesDir = savesDir;
        if (settings) next.configureSettings(settings);
        staged.commit();
        loaded->saveFolderMoved(staged.folder());
        pendingLoad = loaded;
        return loaded;
    } catch (const std::exception&) {
        slotFailure(true, slot);
        return nullptr;
    }
}

}  // namespace quarvane
