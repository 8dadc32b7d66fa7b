/*
 * Builds a game session and drives it. The constructor makes the world first, then the VM on it,
 * then loads the level's scripts and passes their read problems to the shared resources. newGame
 * adds the title start-up on top of that, while tick and pictureHoldDue are called by the host
 * every frame.
 */
#include "world/GameSession.h"

#include "render/Options.h"
#include "script/ScriptDefs.h"
#include "script/ScriptFile.h"
#include "script/ScriptVM.h"
#include "world/GameResources.h"
#include "world/World.h"

namespace quarvane {

GameSession::GameSession(std::shared_ptr<GameResources> resources, const std::string& level,
                         std::optional<std::string> camera, std::optional<std::filesystem::path> stateDirectory) {
    world_ = std::make_shared<World>(resources, level, std::move(camera), std::move(stateDirectory));
    auto defs = std::make_shared<ScriptDefs>(resources->game());
    vm_ = std::make_unique<ScriptVM>(world_, std::move(defs));
    for (const auto& file : vm_->loadLevel(level, resources->library())) resources->noteScriptProblems(*file);
}

GameSession::~GameSession() = default;

std::shared_ptr<GameSession> GameSession::newGame(std::shared_ptr<GameResources> resources,
                                                  const std::function<void(GameSession&)>& configure) {
    auto session = std::make_shared<GameSession>(std::move(resources), "TITLE", std::nullopt, std::nullopt);
    // configure runs before any script, so its settings are in place when TITLE_LOAD fires.
    if (configure) configure(*session);
    session->world_->fireEvent("TITLE_LOAD");
    session->vm_->spawn("GAME", {}, std::nullopt, true, "global");
    return session;
}

void GameSession::tick() {
    // The VM's processes run before the world's step, so what they change this tick is seen by the
    // step.
    vm_->tickOnce();
    world_->step();
    if (autoDifficulty) world_->chooseDefaultDifficulty();
}

bool GameSession::pictureHoldDue() {
    const std::shared_ptr<Options>& screen = world_->options();
    const bool openNow = screen && !screen->closed;
    // Checked last: reading the picture is the one costly test.
    const bool due = dialogWasOpen_ && !openNow && !world_->show.flic && world_->shownPictureArt().has_value();
    // Storing the current state makes the result true only on the step from open to closed, so a
    // second call after closing returns false.
    dialogWasOpen_ = openNow;
    return due;
}

}  // namespace quarvane
