// Frame composition: which one source the picture of a moment comes from, where the caption is
// drawn, and the picture beneath the options menu; on MiniGame's STUDIO with its caption showing.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/FlicPlayer.h"
#include "render/MonitorScreen.h"
#include "render/Options.h"
#include "render/SubtitleRenderer.h"
#include "support/StudioScene.h"
#include "world/World.h"

namespace quarvane {
namespace {

using namespace testing;

enum class Menu { none, open, credits, closed };

// Declared ahead because Case holds a function that takes a Stage, while Stage's constructor reads
// a Case.
struct Stage;

// One row of the parameter table: menu, monitor, flic and shown choose which sources Stage sets
// up, and expected rebuilds the right answer from single-source pictures.
struct Case {
    const char* name;
    Menu menu;
    bool monitor;
    bool flic;
    // Copied into World::shownPicture; nullopt leaves no picture shown.
    std::optional<std::string> shown;
    // The picture expected, from the fixture's single-source pictures.
    std::function<Framebuffer(Stage&)> expected;
};

// Test listings show the case's name rather than its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Adds a ROOMS/BROKEN.CAM of 40 bytes to the standard files, so the name BROKEN finds a file whose
// picture the lookups still reject.
MiniGame withBrokenPicture() {
    MiniGame mini = MiniGame::standard();
    mini.extraFiles.emplace_back("ROOMS/BROKEN.CAM", Bytes(40, 7));
    return mini;
}

struct Stage {
    // The harness starts already built, in the studio room, and stageStudio is then run on it,
    // before any source is added.
    explicit Stage(const Case& c) : h(withBrokenPicture(), WorldHarness::Start::built, MiniGame::studio) {
        stageStudio(h);
        World& w = h.world();
        if (c.flic) w.show.flic = studioFilm();
        w.shownPicture = c.shown;
        // Stage and World hold the same monitor, so screen() renders the very object the
        // presentation draws.
        if (c.monitor) {
            monitor = std::make_shared<MonitorScreen>("TEST", h.resources->game());
            w.setMonitor(monitor);
        }
        // For menu cases, credits opens the options at 16 and any other menu at 1; closed is set
        // after open, so a closed menu has been opened first.
        if (c.menu != Menu::none) {
            options = Options::make(h.resources->game(), 1, w.settings, nullptr, nullptr, nullptr);
            options->open(c.menu == Menu::credits ? 16 : 1);
            options->closed = c.menu == Menu::closed;
            w.setOptions(options);
        }
    }

    World& world() { return h.world(); }
    // Each of these helpers draws one source alone into a fresh Framebuffer, and the expected
    // pictures are built only from them.
    Framebuffer room() {
        Framebuffer picture;
        world().renderRoom(std::string(MiniGame::studio), picture);
        return picture;
    }
    Framebuffer flic() {
        Framebuffer picture;
        // Dereferences show.flic, so it is only called for rows with flic set.
        world().renderFlic(*world().show.flic, picture);
        return picture;
    }
    Framebuffer shown() {
        // Dereferences shownPictureArt, so it is only used where shown names a readable picture;
        // it copies the palette, then blits the frame at the origin.
        const ShownPictureArt art = *world().shownPictureArt();
        Framebuffer picture;
        picture.palette = art.palette;
        picture.blit(art.frame, 0, 0);
        return picture;
    }
    Framebuffer screen() {
        Framebuffer picture;
        monitor->render(picture, nullptr);
        return picture;
    }
    // Takes the picture by value and draws the pending caption event over that copy, in the
    // caption font.
    Framebuffer captioned(Framebuffer picture) {
        SubtitleRenderer::render(*world().captionEvent(), h.resources->captionFont(), world().readableText(), picture);
        return picture;
    }
    // Passes the underlay to Options::render, so what it draws depends on the menu's own state.
    Framebuffer menuOver(const Framebuffer& underlay) {
        Framebuffer picture;
        options->render(picture, &underlay);
        return picture;
    }
    Framebuffer creditsOver(Framebuffer underlay) {
        options->drawCredits(underlay, std::nullopt);
        return underlay;
    }

    WorldHarness h;
    std::shared_ptr<MonitorScreen> monitor;
    std::shared_ptr<Options> options;
};

class FrameCompositionCases : public ::testing::TestWithParam<Case> {};

// The caption is asserted to be pending, so a row without a caption proves that renderPresentation
// left it out. Filling with 99 first makes any pixel the render fails to overwrite show up as a
// mismatch.
TEST_P(FrameCompositionCases, OneSourceThenTheCaption) {
    const Case& c = GetParam();
    Stage scene(c);
    ASSERT_TRUE(scene.world().captionEvent());
    Framebuffer picture;
    picture.clear(99);
    scene.world().renderPresentation(picture);
    EXPECT_TRUE(picture == c.expected(scene));
}

// The name of a picture that loads, used as shown in the rows that expect it drawn.
const std::string splash = MiniGame::still;

// Read down the rows: a flic wins over a shown picture, a monitor wins over both and drops the
// caption, and a closed menu changes nothing. Under an open menu the shown picture comes first,
// uncaptioned, while a flic or the room keeps its caption. Each test takes the case's name.
INSTANTIATE_TEST_SUITE_P(
    Sources, FrameCompositionCases,
    ::testing::Values(
        Case{"Room", Menu::none, false, false, std::nullopt, [](Stage& s) { return s.captioned(s.room()); }},
        Case{"ShownPicture", Menu::none, false, false, splash, [](Stage& s) { return s.captioned(s.shown()); }},
        Case{"UnreadablePictureFallsThrough", Menu::none, false, false, std::string("BROKEN"),
             [](Stage& s) { return s.captioned(s.room()); }},
        Case{"MissingPictureFallsThrough", Menu::none, false, false, std::string("NOSUCH"),
             [](Stage& s) { return s.captioned(s.room()); }},
        Case{"FlicBeforePicture", Menu::none, false, true, splash, [](Stage& s) { return s.captioned(s.flic()); }},
        Case{"MonitorWithoutCaption", Menu::none, true, true, splash, [](Stage& s) { return s.screen(); }},
        Case{"ClosedMenuIgnored", Menu::closed, true, false, std::nullopt, [](Stage& s) { return s.screen(); }},
        Case{"ClosedMenuOverRoom", Menu::closed, false, false, std::nullopt, [](Stage& s) { return s.captioned(s.room()); }},
        Case{"MenuOverPictureFirst", Menu::open, true, true, splash, [](Stage& s) { return s.menuOver(s.shown()); }},
        Case{"MenuOverMonitor", Menu::open, true, true, std::nullopt, [](Stage& s) { return s.menuOver(s.screen()); }},
        Case{"MenuOverFlic", Menu::open, false, true, std::nullopt, [](Stage& s) { return s.menuOver(s.captioned(s.flic())); }},
        Case{"MenuOverRoom", Menu::open, false, false, std::nullopt, [](Stage& s) { return s.menuOver(s.captioned(s.room())); }},
        Case{"CreditsOverFlic", Menu::credits, false, true, std::nullopt,
             [](Stage& s) { return s.creditsOver(s.captioned(s.flic())); }},
        Case{"CreditsOverPicture", Menu::credits, false, false, splash, [](Stage& s) { return s.creditsOver(s.shown()); }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(FrameComposition, NothingToShowIsBlack) {
    // RANGE has no camera: no picture source at all.
    WorldHarness h(MiniGame::standard(), WorldHarness::Start::built, MiniGame::range);
    Framebuffer picture;
    // Both the pixels and a 768-entry palette are filled with 5, so equality with a default
    // Framebuffer shows that both are reset.
    picture.clear(5);
    picture.palette.assign(768, 5);
    h.world().renderPresentation(picture);
    EXPECT_TRUE(picture == Framebuffer());
}

TEST(FrameComposition, RenderIsTheFilmElseTheRoomWithoutCaption) {
    // Expected is left empty because this test compares against the helpers directly.
    Stage scene(Case{"", Menu::none, false, false, std::nullopt, {}});
    Framebuffer picture;
    // The same picture is reused across the three calls, so each call must overwrite what the
    // previous one drew.
    scene.world().renderFilmOrRoom(picture);
    EXPECT_TRUE(picture == scene.room());
    scene.world().show.flic = studioFilm();
    scene.world().renderFilmOrRoom(picture);
    EXPECT_TRUE(picture == scene.flic());
    // A film not yet drawn: black.
    scene.world().show.flic = std::make_shared<FlicPlayer>("FILM", Bytes(studioFilm()->data));
    scene.world().renderFilmOrRoom(picture);
    EXPECT_TRUE(picture == Framebuffer());
}

// A lookup by lowercase "splash" resolves to the SPLASH path. After the .CAM file is deleted, an
// uppercase lookup still returns the same pointer, so the first result is cached and names match
// without regard to case.
TEST(FrameComposition, TheShownPictureIsReadOnce) {
    Stage scene(Case{"", Menu::none, false, false, splash, {}});
    const auto first = scene.h.resources->shownPicture("splash");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, "rooms/SPLASH/PICTURE.0");
    std::filesystem::remove(scene.h.folder.folder.path() / "ROOMS" / "SPLASH.CAM");
    EXPECT_EQ(scene.h.resources->shownPicture("SPLASH"), first);
    EXPECT_EQ(scene.h.resources->shownPicture("BROKEN"), nullptr);
}

}  // namespace
}  // namespace quarvane
