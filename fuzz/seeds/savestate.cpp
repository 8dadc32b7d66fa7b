/*
 * Registers two whole save folders flattened by packFileMap: the mini game's standard save, and a
 * folder whose file names mix upper and lower case.
 */
#include "Seeds.h"
#include "support/MiniGame.h"

namespace {
using namespace quarvane::testing;

[[maybe_unused]] const int registered = quarvane::seeds::add("savestate", [] {
    SaveFolderBuilder mixedCase;
    // The Misc record names cellar.iff while the level is stored as Cellar.iff, so the two differ
    // only in case.
    mixedCase.misc = quarvane::Misc::create("SAVE", "cellar.iff", "");
    mixedCase.levels["Cellar.iff"] = MiniGame::cellarLevel();
    mixedCase.lists = {{"A", {{"X", 1}}}, {"B", {}}};
    return std::vector<quarvane::seeds::Seed>{
        {"standard.map", packFileMap(MiniGame::standardSave().files())},
        {"mixedcase.map", packFileMap(mixedCase.files())},
    };
});

}  // namespace
