// The world's side of saved games: the save slots and restoring a figure from its object record.
//
// For now a save or load gets as far as its first checks (a saves folder, a save in the slot) and
// otherwise fails plainly; writing and reading the archives joins with the save writer and loader.
// Restoring a figure is filled in by the save loader; until then a figure keeps the state its
// level definition gives it.
#include <system_error>

#include "save/ObjRec.h"
#include "world/Figure.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace {

std::string slotFile(std::int64_t slot) { return "GAME" + std::to_string(slot) + ".IM1"; }

}  // namespace

void World::fileFailure(bool load, std::int64_t slot, const std::string& warning, const std::string& reason) {
    warn(warning);
    fileError = FileError{load, slot, reason};
}

std::optional<std::filesystem::path> World::saveNative(std::int64_t slot) {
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
    if (!savesDir || !std::filesystem::is_regular_file(*savesDir / slotFile(slot), ignored)) {
        fileFailure(true, slot, "load: no save in slot " + std::to_string(slot), "There is no saved game in this slot.");
        return nullptr;
    }
    const std::string why = "loading saved games is not supported yet";
    fileFailure(true, slot, "load: slot " + std::to_string(slot) + ": " + why, why);
    return nullptr;
}

void World::applyFigureRecord(Figure& figure, const ObjRec& record, const std::string& key, const ObjectLookup& name,
                              const ObjectLookup& tag) {
    (void)figure;
    (void)record;
    (void)key;
    (void)name;
    (void)tag;
}

}  // namespace quarvane
