// The options menu in least form: building it on its screen, opening its pages, Escape and the
// action queue.
#include <gtest/gtest.h>

#include "render/Options.h"
#include "support/Errors.h"
#include "support/MiniGame.h"
#include "world/Settings.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::MiniGameFolder;

std::shared_ptr<Settings> germanSettings() {
    return std::make_shared<Settings>(70, 60, 40, false, std::nullopt, "G");
}

TEST(ScreenServices, OptionsNeedTheirScreen) {
    MiniGame mini = MiniGame::standard();
    mini.monitors.erase("OPTS");
    const MiniGameFolder folder(mini);
    EXPECT_EQ(testing::errorOf([&] { Options menu(folder.game(), 1, germanSettings(), nullptr, nullptr, nullptr); }),
              "MONITORS/OPTS.CAM not found in " + displayPath(folder.game().url()));
}

TEST(ScreenServices, OptionsOpenOnThePageOfTheirFlags) {
    const MiniGameFolder folder;
    Options menu(folder.game(), 7, germanSettings(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(menu.closed);
    EXPECT_EQ(menu.language, "G");
    EXPECT_EQ(menu.monitor.language(), "G");
    EXPECT_EQ(menu.monitor.name(), "OPTS");
    EXPECT_EQ(menu.difficultyChoice, 2);
    EXPECT_EQ((std::array<std::int64_t, 3>{menu.sfx, menu.music, menu.gamma}), (std::array<std::int64_t, 3>{70, 60, 40}));
    EXPECT_FALSE(menu.subtitles);
    EXPECT_EQ(menu.creditsState, 0);

    int creditsPages = 0;
    menu.onCreditsPage = [&] { ++creditsPages; };
    const std::pair<std::int64_t, const char*> table[] = {
        {1, "main"},           {1 | 4, "main"},       {4, "load"},           {4 | 8, "load"},   {8, "save"},
        {16, "credits"},       {16 | 32, "credits"},  {32, "audio"},         {64, "difficulty"}, {128, "difficulty"},
        {256, "difficulty"},   {512, "difficulty"},   {512 | 1024, "difficulty"}, {1024, "confirm"}, {0, "main"},
        {2, "main"},           {2048, "main"},
    };
    for (const auto& [flags, page] : table) {
        menu.closed = true;
        menu.resumed = true;
        menu.lastAction = "old";
        EXPECT_EQ(menu.open(flags), std::nullopt);
        EXPECT_EQ(menu.screen, page) << flags;
        EXPECT_EQ(menu.flags, flags);
        EXPECT_FALSE(menu.closed || menu.resumed || menu.lastAction);
        EXPECT_EQ(menu.creditsMode, (flags & 16) != 0) << flags;
    }
    EXPECT_EQ(creditsPages, 2);  // only the credits page runs the hook

    menu.queued = {"save:3", "exit"};
    EXPECT_EQ(menu.update(), (std::vector<std::string>{"save:3", "exit"}));
    EXPECT_TRUE(menu.update().empty());
    for (const char* control : {"RETX", "MEDX"}) EXPECT_EQ(menu.activate(control), std::nullopt);
    EXPECT_EQ(menu.rightClick(), std::nullopt);
    EXPECT_EQ(menu.pointerMove(10, 5), std::nullopt);
    EXPECT_EQ(menu.monitor.pointer, (ScreenPoint{10, 14}));

    EXPECT_EQ(menu.key("SPACE"), std::nullopt);
    EXPECT_FALSE(menu.closed);
    menu.monitor.inputEnabled = false;
    EXPECT_EQ(menu.key("ESCAPE"), std::nullopt);
    EXPECT_FALSE(menu.closed);
    menu.monitor.inputEnabled = true;
    EXPECT_EQ(menu.key("escape"), std::nullopt);
    EXPECT_TRUE(menu.closed);
}

}  // namespace
}  // namespace quarvane
