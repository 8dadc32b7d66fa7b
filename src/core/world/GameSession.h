#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quarvane {

class GameResources;
class ScriptVM;
class World;

// One running game: a World and the ScriptVM attached to it for the session's whole life. The
// session owns both; the VM keeps its engine (the world) alive and the world holds the VM only
// weakly, so releasing the session releases the world, the VM and everything they hold. A new
// game or a load replaces the whole session. Held by std::shared_ptr (a load parks the new session
// in the old world). Game thread only.
class GameSession {
public:
    // How long the host holds the shown picture after the options screen closes over it, in seconds.
    static constexpr double pictureHold = 2.0;

    // Builds the world (which loads the level), reads the script definitions, builds the VM (which
    // attaches itself to the world) and loads the level's scripts. No script runs. Throws the first
    // failure (FormatError, FileReadError, or the script loader's).
    GameSession(std::shared_ptr<GameResources> resources, const std::string& level, std::optional<std::string> camera,
                std::optional<std::filesystem::path> stateDirectory);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // A session on the level "TITLE": `configure` sees it first, then "TITLE_LOAD" fires and the
    // block "GAME" starts with owner "global". Throws as the constructor does.
    static std::shared_ptr<GameSession> newGame(std::shared_ptr<GameResources> resources,
                                                const std::function<void(GameSession&)>& configure = {});

    World& world() const { return *world_; }
    const std::shared_ptr<World>& sharedWorld() const { return world_; }
    ScriptVM& vm() const { return *vm_; }
    // The save folder the session was loaded from; none for a new game.
    const std::optional<std::filesystem::path>& loadedFrom() const { return loadedFrom_; }
    // Whether the options screen was open at the last pictureHoldDue.
    bool dialogWasOpen() const { return dialogWasOpen_; }

    // While set, each tick picks the medium difficulty when the options screen asks for one. An
    // interactive host clears it; a replay sets it from its recording.
    bool autoDifficulty = true;

    // One game tick: the VM's processes, then the world's step, then the automatic difficulty.
    void tick();
    // Asked by the host before each tick: true once, on the first call after the options screen
    // closed, when no film is open and a still picture is shown.
    bool pictureHoldDue();

private:
    std::shared_ptr<World> world_;
    std::unique_ptr<ScriptVM> vm_;  // destroyed first: the VM's references end before the world goes
    std::optional<std::filesystem::path> loadedFrom_;
    bool dialogWasOpen_ = false;
};

}  // namespace quarvane
