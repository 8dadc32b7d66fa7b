/*
 * Sets up the STUDIO scene shared by drawing tests. It poses four level figures, gives one an
 * item, sets the camera and runs STUDIO_SHOW. It also builds a one-frame film whose player has
 * already drawn.
 */
#include "support/StudioScene.h"

#include <memory>

#include "render/FlicPlayer.h"
#include "support/FlcWriter.h"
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
    // The phase is a quarter of one frame's travel: speed times frame time, divided by 4.
    dancer->phase = dancer->speed * dancer->motionInfo->frameTime / 4;
    dancer->anim[MiniGame::glowTexture] = TextureAnim{1, 0, 0, 0, 2};

    const auto holder = h.figure(MiniGame::holder);
    holder->setMotion("Stand", true, false, false, false);
    holder->heading = 90;
    // The banner is tied to the holder by name, and its slot places it in the left hand.
    auto banner = std::make_shared<Item>(MiniGame::banner, MiniGame::banner, holder->name);
    banner->slot = "LTHAND";
    w.addItem(banner);

    const auto poser = h.figure(MiniGame::poser);
    poser->setMotion("Stand", true, false, false, false);
    poser->heading = 330;
    const Motion* walk = poser->assets->motion("Walk");
    // This aliasing shared_ptr shares ownership of the figure's assets while pointing at the
    // walk's frames, so the frames stay alive as long as the assets do.
    poser->heldPose = HeldPose{"Walk", std::shared_ptr<const std::vector<MotionFrame>>(poser->assets->assets, &walk->frames), 1, 0};

    const auto guest = h.figure(MiniGame::guest);
    guest->setMotion("Stand", true, false, false, false);
    guest->heading = 180;

    w.camera = MiniGame::studio;
    // The show block runs only after all figures and the camera are staged.
    h.run("STUDIO_SHOW");
}

std::shared_ptr<FlicPlayer> studioFilm() {
    Bytes picture(320 * 200);
    // The pixel value is (x + y) / 8, giving diagonal bands; pixel (16, 8) gets 3.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>((i % 320 + i / 320) / 8);
    Bytes rgb;
    // Palette entry c is (c, 0, 255 - c).
    for (int c = 0; c < 256; ++c) rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c), 0, static_cast<std::uint8_t>(255 - c)});
    FlcWriter writer(320, 200);
    writer.frame({FlcWriter::fullPalette(rgb), FlcWriter::runs(picture, 320, 200)});
    auto player = std::make_shared<FlicPlayer>("FILM", writer.bytes());
    // Drawing once here means callers get a player that already shows its frame.
    player->draw();
    return player;
}

}  // namespace quarvane::testing
