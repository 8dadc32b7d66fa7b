#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/GameFolder.h"
#include "script/ScriptDetokenizer.h"

namespace quarvane {

// Every script file of one game folder, decoded. Built once per folder and only read afterwards.
class ScriptLibrary {
public:
    // Reads the definition files and decodes every SCRIPT/*.SCP; any missing or unreadable file fails
    // the whole construction (FormatError or FileReadError).
    explicit ScriptLibrary(GameFolder game);

    const GameFolder& game() const { return game_; }
    // In the order of the folder listing; each named "<base>.scr" ("GAME.scr").
    const std::vector<std::shared_ptr<const DecodedScript>>& scripts() const { return scripts_; }
    // Looks a script up by name in any case ("figures.SCR"); null when there is none.
    std::shared_ptr<const DecodedScript> script(std::string_view named) const;
    // The script names listed in SCRIPT/<LEVEL>.LVL, in file order and as written there.
    std::vector<std::string> levelScripts(std::string_view level) const;

private:
    GameFolder game_;
    std::vector<std::shared_ptr<const DecodedScript>> scripts_;
    std::map<std::string, std::shared_ptr<const DecodedScript>> byName_;
};

}  // namespace quarvane
