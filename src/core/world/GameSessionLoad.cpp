// A running session from an unpacked save folder: the in-game load, the start-up load and the
// replay of a recording all come through here.
#include <map>

#include "formats/Latin1Case.h"
#include "save/SaveState.h"
#include "script/ScriptVM.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

std::shared_ptr<GameSession> GameSession::fromNativeState(std::shared_ptr<GameResources> resources,
                                                          const std::filesystem::path& directory) {
    const SaveState st = SaveState::load(directory, std::nullopt);
    const std::string level = st.levelName();
    std::optional<std::string> camera;
    if (!st.misc.camera.empty()) camera = st.misc.camera;

    // Built as a new game's session, but on the save folder, and without the level's load event
    // and the GAME process: the save's own tasks take their place.
    auto session = std::make_shared<GameSession>(std::move(resources), level, camera, directory);
    World& w = *session->world_;
    ScriptVM& vm = *session->vm_;

    // The save names variables in its own case; the scripts' globals match up to case, and names
    // the scripts do not declare are dropped.
    std::map<std::string, std::string> globalNames;
    for (const auto& [name, value] : vm.globals) globalNames.emplace(latin1UpperCased(name), name);
    for (const DefFile::Item& item : st.vars.items) {
        const auto found = globalNames.find(latin1UpperCased(item.name));
        if (found != globalNames.end()) vm.globals[found->second] = ScriptValue::ofInt(item.value);
    }

    for (const LogList& list : st.lists.lists()) {
        std::vector<std::string> keys;
        std::vector<std::int64_t> stamps;
        keys.reserve(list.items.size());
        stamps.reserve(list.items.size());
        for (const LogItem& item : list.items) {
            keys.push_back(item.key);
            stamps.push_back(item.stamp);
        }
        w.logEntries.set(list.name, std::move(keys));
        w.logEntryTimes[list.name] = std::move(stamps);
    }

    w.scriptAuto = st.misc.autoCamera != 0;
    if (camera) {
        const std::string cam = latin1UpperCased(*camera);
        w.loadedCam = cam;
        w.camera = cam;
        w.loadedRoom = World::roomOf(cam);
    }
    w.resumed = session->restore(st);
    session->loadedFrom_ = directory;
    w.ambientPending = true;
    return session;
}

void GameSession::saveFolderMoved(const std::filesystem::path& to) {
    loadedFrom_ = to;
    world_->stateDirectory = to;
}

}  // namespace quarvane
