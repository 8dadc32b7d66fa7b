// The high-resolution picture of a moment on MiniGame: which source it comes from, the pack art it
// takes (from pack files written as the art build writes them) and the caption over it.
#include <gtest/gtest.h>

#include "hires/HDArt.h"
#include "hires/HiResFrame.h"
#include "hires/HiResPack.h"
#include "hires/PixelPackBuilder.h"
#include "render/FlicPlayer.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "render/SubtitleRenderer.h"
#include "support/CAMWriter.h"
#include "support/StudioScene.h"
#include "support/TempGameFolder.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {
namespace {

using namespace testing;

// An art pack folder of one scale with the cels a test writes into it.
struct PackFolder {
    explicit PackFolder(int scale) : scale(scale) {}

    void put(std::string_view key, const CAMFrame& frame) {
        folder.write(HDArt::file(key), PixelPackBuilder::encode(frame.width, frame.height, frame.pixels, frame.mask));
    }
    // A fresh reader, so every test reads the files it wrote.
    HiResPack open() const { return HiResPack(folder.path(), scale); }

    TempGameFolder folder;
    int scale;
};

// STUDIO staged with its figures, flat object and caption, and what the indexed picture shows.
struct Scene {
    Scene() : h(MiniGame::standard(), WorldHarness::Start::built, MiniGame::studio) { stageStudio(h); }

    World& world() { return h.world(); }
    Framebuffer indexed() {
        Framebuffer picture;
        world().renderPresentation(picture);
        return picture;
    }
    std::optional<HiResFrame> hiRes(HiResPack& pack) {
        const Framebuffer picture = indexed();
        return world().hiResFrame(picture, pack);
    }
    HiResFrame captioned(HiResFrame frame, ByteView palette) {
        SubtitleRenderer::render(*world().captionEvent(), h.resources->captionFont(), palette, world().readableText(), frame);
        return frame;
    }
    std::shared_ptr<Options> openMenu(std::int64_t request) {
        auto options = Options::make(h.resources->game(), 1, world().settings, nullptr, nullptr, nullptr);
        options->open(request);
        world().setOptions(options);
        return options;
    }

    WorldHarness h;
};

TEST(WorldHiRes, TheMenuOnItsCreditsPageGivesNone) {
    Scene scene;
    HiResPack pack(2);
    const auto options = scene.openMenu(16);
    EXPECT_EQ(scene.hiRes(pack), std::nullopt);
    // A closed menu is passed over: the room below it.
    options->closed = true;
    const std::optional<HiResFrame> room = scene.hiRes(pack);
    ASSERT_TRUE(room);
    scene.world().setOptions(nullptr);
    EXPECT_EQ(scene.hiRes(pack), room);
}

TEST(WorldHiRes, TheOpenMenuDrawsItsScreenOverBothUnderlays) {
    Scene scene;
    World& w = scene.world();
    w.shownPicture = MiniGame::still;
    const ShownPictureArt art = *w.shownPictureArt();
    PackFolder folder(2);
    folder.put(art.path, solidFrame(art.frame.width * 2, art.frame.height * 2, 77));
    HiResPack pack = folder.open();
    const auto options = scene.openMenu(1);

    const std::optional<HiResFrame> frame = scene.hiRes(pack);
    ASSERT_TRUE(frame);
    const Framebuffer underlay = w.optionsUnderlay();
    // The high-resolution underlay is the shown picture's pack art (no caption under the menu),
    // which here is what its frame enlarged in that colour would be.
    HiResPack none(2);
    const HiResFrame underlayHi(
        std::vector<HDCel>{HDCel::sprite(solidFrame(art.frame.width, art.frame.height, 77), -art.frame.hotX, -art.frame.hotY, std::nullopt)},
        none);
    HiResFrame expected(2);
    options->render(expected, pack, &underlay, &underlayHi);
    EXPECT_EQ(*frame, expected);
}

TEST(WorldHiRes, ARunningMonitorScreenGivesItsOwnRender) {
    Scene scene;
    World& w = scene.world();
    auto screen = std::make_shared<MonitorScreen>(MiniGame::mapScreen, scene.h.resources->game());
    w.setMonitor(screen);
    w.show.flic = studioFilm();  // a screen comes before the film and the caption
    for (const int scale : {2, 4}) {
        HiResPack pack(scale);
        HiResFrame expected(scale);
        screen->render(expected, pack, nullptr, nullptr);
        EXPECT_EQ(scene.hiRes(pack), expected);
    }
}

TEST(WorldHiRes, AFilmIsEnlargedOnlyUnderACaption) {
    Scene scene;
    World& w = scene.world();
    w.show.flic = studioFilm();
    w.shownPicture = MiniGame::still;  // the film comes first
    HiResPack pack(2);
    Framebuffer film;
    w.renderFlic(*w.show.flic, film);
    ASSERT_TRUE(w.captionEvent());
    EXPECT_EQ(scene.hiRes(pack), scene.captioned(HiResFrame(film, 2), film.palette));

    w.subtitleLog.clear();
    ASSERT_FALSE(w.captionEvent());
    EXPECT_EQ(scene.hiRes(pack), std::nullopt);
}

TEST(WorldHiRes, AShownPictureTakesItsPackArtAtExactlyTheScale) {
    Scene scene;
    World& w = scene.world();
    w.shownPicture = MiniGame::still;
    const ShownPictureArt art = *w.shownPictureArt();
    Framebuffer indexed;
    indexed.blit(art.frame, 0, 0);
    for (const int wider : {0, 1}) {
        SCOPED_TRACE(wider);
        PackFolder folder(4);
        const CAMFrame packArt = painted(art.frame.width * 4 + wider, art.frame.height * 4, 0, 0, [](int x, int y) { return (x + y) % 7 + 1; });
        folder.put(art.path, packArt);
        HiResPack pack = folder.open();
        HiResFrame expected(indexed, 4);
        if (wider == 0) {
            // The art itself, pixel for pixel, at four times the negated hot spot.
            expected = HiResFrame(4);
            for (int y = 0; y < packArt.height; ++y) {
                for (int x = 0; x < packArt.width; ++x) {
                    const int X = x - 4 * art.frame.hotX, Y = y - 4 * art.frame.hotY;
                    if (X >= 0 && X < 1280 && Y >= 0 && Y < 800)
                        expected.pixels[static_cast<std::size_t>(Y * 1280 + X)] = packArt.pixels[static_cast<std::size_t>(y * packArt.width + x)];
                }
            }
        }
        EXPECT_EQ(scene.hiRes(pack), scene.captioned(expected, art.palette));
    }
}

TEST(WorldHiRes, OtherwiseTheRoomOfTheCurrentCamera) {
    // Unstaged and with its figures taken off the level, STUDIO draws its sprites only and shows
    // no caption.
    WorldHarness h(MiniGame::standard(), WorldHarness::Start::built, MiniGame::studio);
    World& w = h.world();
    for (const std::string& name : w.figures.keys()) (*w.figures.get(name))->pos.reset();
    ASSERT_EQ(w.currentCamera(), std::string(MiniGame::studio));
    ASSERT_TRUE(w.drawInput(MiniGame::studio)->figures.empty());
    Framebuffer indexed;
    w.renderPresentation(indexed);
    for (const int scale : {2, 4}) {
        HiResPack empty(scale);
        EXPECT_EQ(w.hiResFrame(indexed, empty), HiResFrame(indexed, scale));
    }

    // The backdrop's pack art, at exactly the scale, replaces its enlarged frame where it shows.
    PackFolder folder(2);
    folder.put("rooms/STUDIO/BACKDROP.0", solidFrame(640, 400, 3));
    folder.put("rooms/STUDIO/SHELF.0", solidFrame(640, 59, 4));  // a row short: enlarged instead
    HiResPack pack = folder.open();
    const std::optional<HiResFrame> frame = w.hiResFrame(indexed, pack);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels[0], 3);
    const HiResFrame enlarged(indexed, 2);
    for (const std::size_t at : {std::size_t{640 * 250 + 10}, std::size_t{640 * 360 + 100}}) EXPECT_EQ(frame->pixels[at], enlarged.pixels[at]);

    // A camera the level lacks, or none at all: no frame.
    w.camera = "NOSUCH";
    EXPECT_EQ(w.hiResFrame(indexed, pack), std::nullopt);
    WorldHarness range(MiniGame::standard(), WorldHarness::Start::built, MiniGame::range);
    EXPECT_EQ(range.world().hiResFrame(indexed, pack), std::nullopt);
    HiResPack odd(3);
    EXPECT_EQ(w.hiResFrame(indexed, odd), std::nullopt);
}

TEST(WorldHiRes, TheStagedRoomComposesFiguresAndTheCaption) {
    Scene scene;
    World& w = scene.world();
    HiResPack pack(2);
    const std::optional<DrawInput> input = w.drawInput(MiniGame::studio);
    ASSERT_TRUE(input);
    ASSERT_FALSE(input->figures.empty());
    const auto cels = input->compositor->hdCels(MiniGame::studio, input->camera, input->figures, input->frames,
                                                w.flatCels(input->camera));
    const Framebuffer indexed = scene.indexed();
    const std::optional<HiResFrame> frame = w.hiResFrame(indexed, pack);
    EXPECT_EQ(frame, scene.captioned(HiResFrame(cels, pack), indexed.palette));
    // The figures' triangles are drawn at full resolution, not enlarged.
    EXPECT_NE(frame, HiResFrame(indexed, 2));
}

}  // namespace
}  // namespace quarvane
