/*
 * Registers two script data seeds: the script file of the mini game's standard save, and the
 * handlers file from ScriptDatBuilder.
 */
#include "Seeds.h"
#include "support/MiniGame.h"

namespace {
using namespace quarvane::testing;

[[maybe_unused]] const int registered = quarvane::seeds::add("scriptdat", [] {
    return std::vector<quarvane::seeds::Seed>{
        {"tasks.dat", MiniGame::standardSave().script.file()},
        {"handlers.dat", ScriptDatBuilder::handlers().file()},
    };
});

}  // namespace
