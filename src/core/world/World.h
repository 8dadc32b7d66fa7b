#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Motion.h"
#include "script/ScriptEngine.h"
#include "world/WorldAudioState.h"
#include "world/WorldCameraState.h"
#include "world/WorldInputState.h"
#include "world/WorldLevelState.h"
#include "world/WorldLogState.h"
#include "world/WorldProbes.h"
#include "world/WorldSaveState.h"
#include "world/WorldScreenState.h"

namespace quarvane {

class Figure;
class GameResources;
class ItemState;
class MonitorScreen;
class ObjRec;
class Options;
class WorldAssets;

// The whole state of one running game: the loaded level, its figures and items, the camera, the
// player's input, the logs that audio and captions read, the open screens and the settings. One per
// game session, owned by it (std::shared_ptr); the script VM of the same session talks to it as its
// engine, and the world holds that VM only weakly (RecordingEngine::vm), so every operation that
// needs the VM does nothing, or answers the neutral value, while none is attached.
//
// The state is grouped by topic in the World*State bases (their headers name the fields); the
// operations are spread over World<Topic>.cpp files. Statements the world does not handle yet reach
// RecordingEngine::call, which logs them and answers canned values. Game thread only.
class World : public RecordingEngine,
              public WorldSaveState,
              public WorldLevelState,
              public WorldCameraState,
              public WorldLogState,
              public WorldProbes,
              public WorldScreenState,
              public WorldAudioState,
              public WorldInputState {
public:
    // Builds the world and loads the level (`loadObjects`); fails with whatever loading fails with.
    // No VM is attached yet: the session attaches one right after, which seeds its object records.
    World(std::shared_ptr<GameResources> resources, const std::string& level, std::optional<std::string> camera,
          std::optional<std::filesystem::path> stateDirectory);
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Fixed for the world's life ---
    const std::shared_ptr<GameResources> resources;  // shared with the folder's other sessions
    // The folder of an unpacked save: level files are looked up there instead of in INITGAME.
    const std::optional<std::filesystem::path> stateDirectory;
    const std::shared_ptr<ItemState> itemState;

    // --- Warnings ---
    // Keeps the text unless the same text (case counts) is already kept. Callers write
    // "<statement>: <problem>" with " (error 0x<hex>)" where the game has a number.
    void warn(const std::string& text);
    const std::vector<std::string>& warnings() const { return warnings_; }

    // --- Fields with observers ---
    const std::optional<std::string>& playerName() const { return playerName_; }
    // Both refresh the VM's god-mode key when a VM is attached.
    void setPlayerName(std::optional<std::string> name);
    bool godMode() const { return godMode_; }
    void setGodMode(bool on);
    const std::shared_ptr<Options>& options() const { return options_; }
    // An installed screen receives the current readableText.
    void setOptions(std::shared_ptr<Options> screen);
    const std::shared_ptr<MonitorScreen>& monitor() const { return monitor_; }
    void setMonitor(std::shared_ptr<MonitorScreen> screen);
    bool readableText() const { return readableText_; }
    // Passes the value on to the running monitor screen and the options screen's monitor screen.
    void setReadableText(bool on);

    // --- Shared small operations ---
    // The figure stored under the player's name; null when no name is set or no such figure exists
    // yet. Never creates one.
    std::shared_ptr<Figure> player() const;
    // The shared assets of a figure type; null when its files or the cosine table are missing.
    std::shared_ptr<WorldAssets> asset(std::string_view type) const;
    // Installs the host's settings object (kept, so later changes through it are seen) and takes
    // its gamma, effects level (as the one entry of sfxLog) and music level.
    void configureSettings(std::shared_ptr<Settings> settings);
    // The pending file error, cleared.
    std::optional<FileError> takeFileError();
    bool flicOpen() const;  // a film is open
    bool isFrozen() const { return show.frozen; }

    // --- Engine answers ---
    // Keeps the VM weakly, then seeds its object records from the level.
    void attach(ScriptVM& vm) override;
    // The empty name stays empty; others are upper-cased, "PLAYER" becoming the player's name.
    std::string objectKey(const std::string& name) override;

    // --- Level loading (WorldLevels.cpp) ---
    // Loads a level: the figures named by `travelling` and the items keyed by `carryItems` go along
    // (the caller puts the figures back afterwards). Throws FormatError or FileReadError before
    // anything has changed.
    void loadObjects(const std::string& level, const std::vector<std::string>& travelling,
                     const std::set<std::string>& carryItems);
    // The level's file: "<LEVEL>.IFF" in the state folder when there is one, else in INITGAME.
    std::optional<std::filesystem::path> levelFile(const std::string& level) const;
    // Parks the figures of the level being left (all but the player and the travelling figures),
    // brought to rest, under the level's name.
    void stashLevelFigures(const std::vector<std::string>& travelling);
    // Gives every figure of the level's records that has no object record in the VM its stored locals.
    void seedObjectLocals();
    // The indices of the level's triggers whose boxes overlap the physics box (closed test on the
    // box's corners truncated toward zero), computed once per level and cached. An index outside
    // the boxes gives the empty list.
    std::vector<std::int64_t> areaTriggers(std::int64_t box);
    // A motion's frames loop back to the start: fewer than two frames, a first frame without
    // limbs, or every limb angle of the last frame within 20 of the first (with `turning`, limb 0's
    // turn is left out).
    static bool isCycle(const std::vector<MotionFrame>& frames, bool turning);

    // --- Items (WorldItems.cpp) ---
    void stashLevelItems(const std::vector<std::string>& travelling, const std::set<std::string>& carryItems);
    void loadFloorItems();

    // --- Figures (WorldFigures.cpp) ---
    // Finds or creates the named figure ("PLAYER" is the player); null for none or "", a killed
    // name, a name the level does not define (except the undefined player), or a type without assets.
    std::shared_ptr<Figure> figure(const std::optional<std::string>& name);
    // The figure a script value names: a text, an integer's decimal text, a list's quoted form;
    // none, 0, "" and [] name none.
    std::shared_ptr<Figure> figure(const std::optional<ScriptValue>& value);
    // The existing figures in table order.
    std::vector<std::shared_ptr<Figure>> allFigures() const;
    // Writes local `index` (0 to 9) of the figure's VM object record, through the god-mode guard.
    // Nothing without a VM or for another index.
    void setLocal(const Figure& figure, std::int64_t index, std::int64_t value);

    // --- Saves (WorldSave.cpp) ---
    // Maps a 1-based object index of the level to that object's name or tag; none when out of range.
    using ObjectLookup = std::function<std::optional<std::string>(std::int64_t)>;
    // Gives a new figure the state its FIGR (or PLAY) record holds.
    void applyFigureRecord(Figure& figure, const ObjRec& record, const std::string& key, const ObjectLookup& name,
                           const ObjectLookup& tag);

private:
    void refreshGodKey();
    std::shared_ptr<Figure> makeDefinedFigure(const std::string& name, const FigureDef& def);
    std::shared_ptr<Figure> makeUndefinedPlayer();

    std::vector<std::string> warnings_;
    std::set<std::string> warned_;  // the same texts, so that a warning raised every tick costs a look-up
    std::optional<std::string> playerName_;
    bool godMode_ = false;
    std::shared_ptr<Options> options_;
    std::shared_ptr<MonitorScreen> monitor_;
    bool readableText_ = false;
};

}  // namespace quarvane
