/*
 * Builds the world and keeps its observed fields private, so each setter can push a change on to
 * the attached VM or the installed screens. Warnings are deduplicated through a set beside the
 * ordered list. Object keys are upper-cased names, with PLAYER resolved to the player's name.
 */
#include "world/World.h"

#include <algorithm>

#include "formats/Latin1Case.h"
#include "render/FlicPlayer.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/GameResources.h"
#include "world/Item.h"
#include "world/ItemState.h"
#include "game/Settings.h"
#include "world/WorldAssets.h"

namespace quarvane {

World::World(std::shared_ptr<GameResources> resources_, const std::string& level_, std::optional<std::string> camera_,
             std::optional<std::filesystem::path> stateDirectory_)
    : resources(std::move(resources_)), stateDirectory(std::move(stateDirectory_)), itemState(std::make_shared<ItemState>()) {
    // Settings used until the host calls configureSettings.
    settings = std::make_shared<Settings>(100, 100, 30, true, MusicArrangement::generalMIDI, "E");
    if (camera_) defaultCamera = latin1UpperCased(*camera_);
    loadObjects(level_, {}, {});
}

World::~World() = default;

void World::warn(const std::string& text) {
    // insert answers false for a text already kept, so each distinct text is appended once, in the
    // order first raised.
    if (warned_.insert(text).second) warnings_.push_back(text);
}

void World::setPlayerName(std::optional<std::string> name) {
    playerName_ = std::move(name);
    refreshGodKey();
}

void World::refreshGodKey() {
    ScriptVM* machine = vm();
    // The key is the player's object key only while god mode and a player name are both set;
    // otherwise it is cleared.
    if (!machine) return;
    if (godMode_ && playerName_)
        machine->godKey = objectKey(*playerName_);
    else
        machine->godKey.reset();
}

void World::setOptions(std::shared_ptr<Options> screen) {
    options_ = std::move(screen);
    if (options_) options_->monitor.readableText = readableText_;
}

void World::setMonitor(std::shared_ptr<MonitorScreen> screen) {
    monitor_ = std::move(screen);
    if (monitor_) monitor_->readableText = readableText_;
}

void World::setReadableText(bool on) {
    readableText_ = on;
    if (monitor_) monitor_->readableText = on;
    if (options_) options_->monitor.readableText = on;
}

std::shared_ptr<Figure> World::player() const {
    if (!playerName_) return nullptr;
    const auto* found = figures.get(*playerName_);
    return found ? *found : nullptr;
}

std::shared_ptr<WorldAssets> World::asset(std::string_view type) const { return resources->asset(type); }

void World::configureSettings(std::shared_ptr<Settings> settings_) {
    settings = std::move(settings_);
    gamma = settings->gamma;
    // sfxLog restarts as a single entry at tick 0 holding the new effects level; the music log is
    // emptied and the music level kept as its starting value.
    sfxLog = {SfxLevel{0, settings->sound}};
    musicInitial = settings->music;
    musicVolLog.clear();
}

std::optional<FileError> World::takeFileError() {
    // Moving out leaves the optional engaged, so the reset is what clears it.
    auto error = std::move(fileError);
    fileError.reset();
    return error;
}

bool World::flicOpen() const { return show.flic != nullptr; }

void World::attach(ScriptVM& machine) {
    RecordingEngine::attach(machine);
    seedObjectLocals();
}

std::string World::objectKey(const std::string& name) { return objectKeyOf(name); }

std::string World::objectKeyOf(const std::string& name) const {
    if (name.empty()) return name;
    std::string key = latin1UpperCased(name);
    // Example: "player" becomes "PLAYER", then the player's name when one is set; without one it
    // stays "PLAYER".
    if (key == "PLAYER" && playerName_) return *playerName_;
    return key;
}

}  // namespace quarvane
