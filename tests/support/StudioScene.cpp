#include "support/StudioScene.h"

#include <memory>

#include "world/EntityRecords.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane::testing {

void stageStudio(WorldHarness& h) {
    World& w = h.world();
    const auto dancer = h.figure(MiniGame::dancer);
    dancer->setMotion("Walk", true, false, false, false);
    dancer->heading = 20;
    dancer->phase = dancer->speed * dancer->motionInfo->frameTime / 4;
    dancer->anim[MiniGame::glowTexture] = TextureAnim{1, 0, 0, 0, 2};

    const auto holder = h.figure(MiniGame::holder);
    holder->setMotion("Stand", true, false, false, false);
    holder->heading = 90;
    auto banner = std::make_shared<Item>(MiniGame::banner, MiniGame::banner, holder->name);
    banner->slot = "LTHAND";
    w.addItem(banner);

    const auto poser = h.figure(MiniGame::poser);
    poser->setMotion("Stand", true, false, false, false);
    poser->heading = 330;
    const Motion* walk = poser->assets->motion("Walk");
    poser->heldPose = HeldPose{"Walk", std::shared_ptr<const std::vector<MotionFrame>>(poser->assets->assets, &walk->frames), 1, 0};

    const auto guest = h.figure(MiniGame::guest);
    guest->setMotion("Stand", true, false, false, false);
    guest->heading = 180;

    w.camera = MiniGame::studio;
    h.run("STUDIO_SHOW");
}

}  // namespace quarvane::testing
