#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "save/LevelIff.h"
#include "save/ObjRec.h"

namespace quarvane {

class Figure;
class GameResources;
class ScriptFile;
class ScriptProcess;
class ScriptVM;
class World;
struct Proc;
struct SaveState;
struct ScriptDat;
struct ScriptExpr;
struct Slot;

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

    // --- Loading a save (GameSessionLoad.cpp) ---
    // A session from an unpacked save folder: the saved level (MISC.DAT's, upper-cased, every
    // ".IFF" removed) with its level files read from the folder, the saved script variables (up to
    // case; unknown names dropped), log lists, automatic camera switch and camera, then `restore`,
    // whose processes go to the world's `resumed`. No load event fires and no GAME process starts.
    // `loadedFrom` is the folder and the world's ambient sounds are chosen anew. Throws the first
    // failure of the save readers, the session's construction or the restore.
    static std::shared_ptr<GameSession> fromNativeState(std::shared_ptr<GameResources> resources,
                                                        const std::filesystem::path& directory);

    World& world() const { return *world_; }
    const std::shared_ptr<World>& sharedWorld() const { return world_; }
    ScriptVM& vm() const { return *vm_; }
    // The save folder the session was loaded from; none for a new game.
    const std::optional<std::filesystem::path>& loadedFrom() const { return loadedFrom_; }
    // The save folder the session was built on now stands at `to`: its level files are read there
    // from now on, and it is the folder the session was loaded from.
    void saveFolderMoved(const std::filesystem::path& to);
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

    // --- Restoring a save (GameSessionRestore.cpp, GameSessionTasks.cpp) ---
    // Run once on a session built on the save folder, before its first tick: brings back the
    // current level's figures and the items held outside the level from the saved level file, the
    // script tasks of SCRIPT.DAT, the figures' motion tasks and AI processes, the keyboard hook, the
    // handle counter and the camera links. Answers the restored script processes by kernel slot
    // index. Problems with single records or slots become world warnings ("resume: ..."); a record
    // or slot that cannot be read throws FormatError, which fails the whole load.
    std::map<std::int64_t, std::shared_ptr<ScriptProcess>> restore(const SaveState& st);
    // The call expressions inside an expression, depth first (a call before the calls in its
    // arguments). Each carries its name (`s`), arguments (`items`) and call id (`id`).
    static std::vector<const ScriptExpr*> calls(const ScriptExpr& expr);

private:
    // The current level's saved objects, for the restore only.
    struct Names {
        std::vector<std::pair<LevelIff::Object, std::optional<ObjRec>>> recs;
        std::map<std::int64_t, std::string> itemKeys;  // record number -> item key

        // Record n (1-based): its own name when its typed record has one, else the object's name,
        // upper-cased; none outside the records.
        std::optional<std::string> name(std::int64_t n) const;
        // Record n's chunk tag; none outside the records.
        std::optional<std::string> tag(std::int64_t n) const;
        // Record n's typed record; null outside the records or without one.
        const ObjRec* record(std::int64_t n) const;
        std::int64_t count() const { return static_cast<std::int64_t>(recs.size()); }
    };
    using SlotTable = std::map<std::int64_t, std::shared_ptr<ScriptProcess>>;

    std::vector<std::pair<std::shared_ptr<Figure>, ObjRec>> figures(const Names& names);
    void items(Names& names);
    SlotTable processes(const SaveState& st, const Names& names);
    std::shared_ptr<ScriptProcess> process(const Slot& slot, const Proc& rec, const Names& names);
    std::shared_ptr<ScriptProcess> ramp(const Slot& slot);
    std::shared_ptr<ScriptProcess> missile(const Slot& slot, const Names& names);
    void waitState(const ScriptDat& dat, ScriptProcess& p, const Proc& rec, const SlotTable& table);
    std::shared_ptr<ScriptFile> file(const std::string& script);

    std::shared_ptr<World> world_;
    std::unique_ptr<ScriptVM> vm_;  // destroyed first: the VM's references end before the world goes
    std::optional<std::filesystem::path> loadedFrom_;
    bool dialogWasOpen_ = false;
};

}  // namespace quarvane
