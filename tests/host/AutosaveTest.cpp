// The automatic save on arrival in a new level: when it comes, what it is named, the five kept in
// the folder, and the failures that only reach the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "host/Autosave.h"
#include "render/Options.h"
#include "support/MiniGame.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::MiniGame;
using testing::WorldHarness;

// 2026-12-15 14:03:02 UTC.
const std::chrono::system_clock::time_point fixedTime{std::chrono::seconds(1797343382)};

// A fixed local time zone, two hours east of UTC, for the span of a test.
class FixedZone {
public:
    FixedZone() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "QVT-2", 1);
        tzset();
    }
    ~FixedZone() {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

void touch(const fs::path& path) { std::ofstream(path) << "x"; }

// A session at TITLE with a standing player, its saves folder set, that last autosaved CELLAR (so
// TITLE is due), and a log that keeps the lines.
struct AutosaveGame : WorldHarness {
    AutosaveGame() {
        hero = world().figure(std::optional<std::string>("player"));
        if (!hero) throw std::runtime_error("no player figure");
        world().savesDir = folder.savesDir();
        world().autosavedLevel = MiniGame::cellar;
        directory = folder.folder.root() / "support" / "Autosaves";
    }
    void check(std::chrono::system_clock::time_point now = fixedTime) {
        Autosave::saveIfDue(world(), directory, [this](const std::string& line) { log.push_back(line); }, now);
        EXPECT_EQ(world().savesDir, folder.savesDir());  // whatever happened
    }
    std::shared_ptr<Figure> hero;
    fs::path directory;
    std::vector<std::string> log;
};

TEST(Autosave, FileNamesUseLocalTimeAndKeepTheLevelInsideTheFolder) {
    FixedZone zone;
    EXPECT_EQ(Autosave::fileName(fixedTime, "TITLE"), "2026-12-15 16.03.02 TITLE.IM1");
    EXPECT_EQ(Autosave::fileName(fixedTime, "../A\\B"), "2026-12-15 16.03.02 .._A_B.IM1");
    EXPECT_EQ(Autosave::fileName(fixedTime, std::string("A\0B", 3)), "2026-12-15 16.03.02 A_B.IM1");

    EXPECT_TRUE(Autosave::isAutosaveName("2026-12-15 16.03.02 TITLE.IM1"));
    for (const char* other : {"mysave.IM1", "2026-12-15 16.03.02 TITLE.im1", "2026-12-15 16.03.02 .IM1",
                              "2026-12-15 16.03.0x TITLE.IM1", "2026-12-15_16.03.02 TITLE.IM1", "GAME1.IM1"})
        EXPECT_FALSE(Autosave::isAutosaveName(other)) << other;
}

TEST(Autosave, TheStartingLevelIsNotSavedAndTheNextArrivalIs) {
    FixedZone zone;
    AutosaveGame g;
    World& w = g.world();
    w.autosavedLevel = MiniGame::title;  // as the shell sets it when the session starts
    g.check();
    EXPECT_TRUE(g.log.empty());
    EXPECT_FALSE(fs::exists(g.directory));

    // Arriving while falling or with the options open saves nothing, and tries again later.
    w.autosavedLevel = MiniGame::cellar;
    g.hero->falling = true;
    g.check();
    w.openOptions(Options::defaultFlag);
    g.hero->falling = false;
    g.check();
    EXPECT_TRUE(g.log.empty());
    EXPECT_EQ(w.autosavedLevel, MiniGame::cellar);

    w.options()->resumed = true;
    g.check();
    EXPECT_EQ(g.log, (std::vector<std::string>{"autosave 2026-12-15 16.03.02 TITLE.IM1"}));
    EXPECT_EQ(namesIn(g.directory), (std::set<std::string>{"2026-12-15 16.03.02 TITLE.IM1"}));
    EXPECT_EQ(w.autosavedLevel, MiniGame::title);
    EXPECT_FALSE(fs::exists(g.folder.savesDir() / "GAME1.IM1"));  // the player's slot is untouched

    // Saved once per arrival.
    g.check(fixedTime + std::chrono::seconds(5));
    EXPECT_EQ(g.log.size(), 1u);
}

TEST(Autosave, TheFiveNewestAutosavesStayAndOtherSavesAreLeftAlone) {
    FixedZone zone;
    AutosaveGame g;
    fs::create_directories(g.directory);
    const std::vector<std::string> older{"2026-12-10 09.00.00 ARENA.IM1", "2026-12-11 09.00.00 ARENA.IM1",
                                         "2026-12-12 09.00.00 ARENA.IM1", "2026-12-13 09.00.00 ARENA.IM1",
                                         "2026-12-14 09.00.00 ARENA.IM1"};
    for (const std::string& name : older) touch(g.directory / name);
    // The player's own saves: not counted, not removed.
    for (const char* own : {"mysave.IM1", "zzz.IM1", "2026-12-01 09.00.00 OLD.im1", "notes.txt"})
        touch(g.directory / own);
    g.check();
    std::set<std::string> expected(older.begin() + 1, older.end());
    expected.insert({"2026-12-15 16.03.02 TITLE.IM1", "mysave.IM1", "zzz.IM1", "2026-12-01 09.00.00 OLD.im1",
                     "notes.txt"});
    EXPECT_EQ(namesIn(g.directory), expected);

    // A clock set back still keeps the save just written, though its name sorts lowest.
    g.world().autosavedLevel = MiniGame::cellar;
    g.check(fixedTime - std::chrono::hours(24 * 365));
    EXPECT_TRUE(fs::exists(g.directory / "2025-12-15 16.03.02 TITLE.IM1"));
    EXPECT_EQ(g.log.back(), "autosave 2025-12-15 16.03.02 TITLE.IM1");

    // A save of the same name is replaced.
    g.world().autosavedLevel = MiniGame::cellar;
    g.check();
    EXPECT_EQ(g.log.back(), "autosave 2026-12-15 16.03.02 TITLE.IM1");
    EXPECT_GT(fs::file_size(g.directory / "2026-12-15 16.03.02 TITLE.IM1"), 1u);
}

TEST(Autosave, APlayersOwnSlotArchiveInTheFolderIsNeverWrittenOverOrMoved) {
    FixedZone zone;
    AutosaveGame g;
    fs::create_directories(g.directory);
    std::ofstream(g.directory / "GAME1.IM1") << "mine";
    touch(g.directory / ".2026-12-14 09.00.00 ARENA.IM1.77.tmp");  // what a killed autosave left
    g.check();
    EXPECT_EQ(g.log, (std::vector<std::string>{"autosave 2026-12-15 16.03.02 TITLE.IM1"}));
    EXPECT_EQ(namesIn(g.directory), (std::set<std::string>{"GAME1.IM1", "2026-12-15 16.03.02 TITLE.IM1"}));
    std::ifstream mine(g.directory / "GAME1.IM1");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");
}

TEST(Autosave, AFailedSaveIsLoggedNotShownAndNotRetried) {
    FixedZone zone;
    AutosaveGame g;
    World& w = g.world();
    fs::remove_all(g.folder.folder.path() / "INITGAME");  // a new game's level files are gone
    g.check();
    EXPECT_EQ(g.log, (std::vector<std::string>{"autosave failed: INITGAME not found"}));
    EXPECT_EQ(w.fileError, std::nullopt);
    EXPECT_EQ(w.autosavedLevel, MiniGame::title);
    EXPECT_EQ(namesIn(g.directory), std::set<std::string>{});
    g.check();
    EXPECT_EQ(g.log.size(), 1u);

    // A folder that cannot be made.
    w.autosavedLevel = MiniGame::cellar;
    touch(g.folder.folder.root() / "blocker");
    g.directory = g.folder.folder.root() / "blocker" / "Autosaves";
    g.check();
    ASSERT_EQ(g.log.size(), 2u);
    EXPECT_EQ(g.log.back().rfind("autosave failed: cannot create folder ", 0), 0u) << g.log.back();
    EXPECT_EQ(w.fileError, std::nullopt);
}

}  // namespace
}  // namespace quarvane
