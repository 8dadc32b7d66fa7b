// The game's options menu as the world opens it.
//
// For now opening builds the menu on first use and opens it on the requested page; the save-safety
// rule (CANNOT_SAVE and the no-save flag) and the credits hook that resumes the world join with the
// host queries. The monitor statements are accepted and, for now, do nothing.
#include <system_error>

#include "render/Options.h"
#include "world/GameResources.h"
#include "world/Settings.h"
#include "world/World.h"

namespace quarvane {

void World::openOptions(std::int64_t mask) {
    // The exit monitor of the scripts owns the screen while it runs.
    if (vmFlag("_isexitmonrunning")) return;
    if (options_ && !options_->closed && !options_->resumed && !(mask & Options::mustReload)) return;
    if (options_ && options_->closed && options_->language != settings->language) setOptions(nullptr);
    if (!options_) {
        // The actions hold the world weakly: the menu lives in the world.
        const std::weak_ptr<World> self = weak_from_this();
        try {
            setOptions(std::make_shared<Options>(
                resources->game(), 1, settings,
                [self](std::int64_t sfx, std::int64_t music) {
                    if (const auto w = self.lock()) w->applyAudio(sfx, music);
                },
                [self](std::int64_t value) {
                    const auto w = self.lock();
                    if (!w) return;
                    w->gamma = value;
                    w->presentation.cp = {0, 0, 0};
                    w->presentation.cpTicks = 0;
                    w->presentation.cpAge.reset();
                },
                [self](std::int64_t slot) {
                    const auto w = self.lock();
                    if (!w || !w->savesDir) return false;
                    std::error_code ignored;
                    return std::filesystem::exists(*w->savesDir / ("GAME" + std::to_string(slot) + ".IM1"), ignored);
                }));
        } catch (const std::exception& e) {
            warn(std::string("options dialog unavailable: ") + e.what());
            return;
        }
    }
    keysHeld.clear();
    if (!(mask & Options::credits))
        dialogSong = currentMusic && currentMusic->isInt() && currentMusic->asInt() >= 0 ? currentMusic->asInt() : -1;
    const std::shared_ptr<Options> menu = options_;  // recording the answer may replace it
    recordOptionAction(menu->open(mask));
}

void World::cmdMonitor(const std::string&, const std::vector<ScriptValue>&, ScriptProcess&) {}

}  // namespace quarvane
