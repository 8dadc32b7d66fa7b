// The play log: the file kept from the run before and its clean or unexpected end, the lines in
// memory and on disk, what the log notes of a running world once a tick, and the report text.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "diag/PlayLog.h"
#include "script/ScriptVM.h"
#include "support/MiniGame.h"
#include "support/TempGameFolder.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::MiniGame;
using testing::TempGameFolder;
using testing::WorldHarness;

// 2026-12-15 14:03:02 UTC.
const std::chrono::system_clock::time_point fixedTime{std::chrono::seconds(1797343382)};
constexpr const char* stamp = "2026-12-15T14:03:02Z";

PlayLog::Clock fixedClock() {
    return [] { return fixedTime; };
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The note texts of the lines, without their time stamps.
std::vector<std::string> notes(const PlayLog& log) {
    std::vector<std::string> texts;
    for (const std::string& line : log.lines()) texts.push_back(line.substr(std::string(stamp).size() + 1));
    return texts;
}

// The last n note texts.
std::vector<std::string> lastNotes(const PlayLog& log, std::size_t n) {
    const std::vector<std::string> all = notes(log);
    return {all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
}

TEST(PlayLog, AFirstRunHasNoPreviousLog) {
    TempGameFolder dir;
    const fs::path file = dir.root() / "logs" / "deeper" / "Quarvane.log";
    PlayLog log(file, 2000, fixedClock());
    EXPECT_FALSE(log.previousEndedUnexpectedly());
    EXPECT_EQ(log.previousFile, dir.root() / "logs" / "deeper" / "Quarvane.previous.log");
    EXPECT_FALSE(fs::exists(*log.previousFile));
    EXPECT_EQ(log.previousTail(10), std::nullopt);
    ASSERT_TRUE(fs::exists(file));  // its folders are made
    EXPECT_EQ(readFile(file), "");

    log.note("hello");
    EXPECT_EQ(readFile(file), std::string(stamp) + " hello\n");  // straight through, no buffering
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines().front(), std::string(stamp) + " hello");
}

TEST(PlayLog, ThePreviousRunEndedCleanlyOnlyWithItsQuitLine) {
    struct Case {
        const char* old;
        bool unexpected;
    };
    const Case cases[] = {
        {"2026-12-14T10:00:00Z start\n2026-12-14T10:05:00Z quit\n", false},
        {"2026-12-14T10:00:00Z start\n2026-12-14T10:05:00Z quit\n\n\n", false},  // trailing empty lines
        {"2026-12-14T10:05:00Z quit", false},                                      // no final newline
        {"2026-12-14T10:05:00Z quit\n2026-12-14T10:05:01Z t30 level TITLE\n", true},
        {"2026-12-14T10:05:00Z quitting\n", true},
        {"quit\n", true},  // no blank before the word
        {"", false},
        {"\n\n", false},
    };
    for (const Case& c : cases) {
        TempGameFolder dir;
        const fs::path file = dir.root() / "Quarvane.log";
        writeFile(file, c.old);
        writeFile(dir.root() / "Quarvane.previous.log", "the run before that");
        PlayLog log(file, 2000, fixedClock());
        EXPECT_EQ(log.previousEndedUnexpectedly(), c.unexpected) << c.old;
        EXPECT_EQ(readFile(*log.previousFile), c.old);  // moved aside, replacing the older one
        EXPECT_EQ(readFile(file), "");
    }

    // A byte that is not UTF-8 (a Latin-1 folder name in a path) hides neither a crash nor the
    // lines: it reads as U+FFFD.
    {
        TempGameFolder dir;
        writeFile(dir.root() / "Quarvane.log",
                  "2026-12-14T10:00:00Z autosave failed: cannot create folder /home/R\xe9mi/Autosaves\n"
                  "2026-12-14T10:00:01Z t30 level TITLE\n");
        PlayLog log(dir.root() / "Quarvane.log", 2000, fixedClock());
        EXPECT_TRUE(log.previousEndedUnexpectedly());
        EXPECT_EQ(log.previousTail(10), "2026-12-14T10:00:00Z autosave failed: cannot create folder /home/R\uFFFDmi/Autosaves\n"
                                        "2026-12-14T10:00:01Z t30 level TITLE");
        writeFile(dir.root() / "Quarvane.log", "2026-12-14T10:00:00Z \xff\xfe\n2026-12-14T10:05:00Z quit\n");
        EXPECT_FALSE(PlayLog(dir.root() / "Quarvane.log", 2000, fixedClock()).previousEndedUnexpectedly());
    }

    // A log that is a named pipe is never read: it would hold up the start for ever.
    TempGameFolder dir;
    ASSERT_EQ(mkfifo((dir.root() / "Quarvane.log").c_str(), 0600), 0);
    PlayLog log(dir.root() / "Quarvane.log", 2000, fixedClock());
    EXPECT_FALSE(log.previousEndedUnexpectedly());
    EXPECT_EQ(log.previousTail(10), std::nullopt);
    log.note("hello");
    EXPECT_EQ(readFile(dir.root() / "Quarvane.log"), std::string(stamp) + " hello\n");
}

TEST(PlayLog, MemoryKeepsTheNewestLinesAndTheFileAll) {
    TempGameFolder dir;
    const fs::path file = dir.root() / "Quarvane.log";
    PlayLog log(file, 2000, fixedClock());
    for (int i = 1; i <= 2001; ++i) log.note("note " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), 2000u);
    EXPECT_EQ(log.lines().front(), std::string(stamp) + " note 2");
    EXPECT_EQ(log.lines().back(), std::string(stamp) + " note 2001");
    const std::string text = readFile(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2001);
    EXPECT_EQ(text.substr(0, std::string(stamp).size() + 8), std::string(stamp) + " note 1\n");

    EXPECT_EQ(log.tail(2), std::string(stamp) + " note 2000\n" + stamp + " note 2001");
    EXPECT_EQ(log.tail(0), "");
    log.quit();
    EXPECT_EQ(log.lines().back(), std::string(stamp) + " quit");

    // The next run finds a clean end and reads the last lines of this one.
    PlayLog next(file, 2000, fixedClock());
    EXPECT_FALSE(next.previousEndedUnexpectedly());
    EXPECT_EQ(next.previousTail(2), std::string(stamp) + " note 2001\n" + stamp + " quit");
    EXPECT_EQ(next.previousTail(5000)->size(), text.size() + std::string(stamp).size() + 5);

    // Without a file the log lives in memory.
    PlayLog memory(std::nullopt, 3, fixedClock());
    EXPECT_EQ(memory.previousFile, std::nullopt);
    for (int i = 1; i <= 4; ++i) memory.note(std::to_string(i));
    EXPECT_EQ(notes(memory), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(memory.tail(10), std::string(stamp) + " 2\n" + stamp + " 3\n" + stamp + " 4");
}

TEST(PlayLog, AFileThatCannotBeOpenedLeavesTheLogInMemory) {
    TempGameFolder dir;
    const fs::path blocker = dir.root() / "blocker";
    writeFile(blocker, "a file where the folder should be");
    PlayLog log(blocker / "Quarvane.log", 10, fixedClock());
    log.note("still noted");
    EXPECT_EQ(notes(log), (std::vector<std::string>{"still noted"}));
    EXPECT_EQ(readFile(blocker), "a file where the folder should be");
}

// A session at TITLE with a player figure standing at a known place.
struct ObservedGame : WorldHarness {
    ObservedGame() {
        hero = world().figure(std::optional<std::string>("player"));
        if (!hero) throw std::runtime_error("no player figure");
        hero->pos = Vec3d{10.9, -20.9, 3.5};
        hero->heading = 271.8;
        setRecord(hero->name, 5, 50);
    }
    std::shared_ptr<Figure> hero;
};

TEST(PlayLog, ObserveNotesLevelCameraHitPointsDeathAndPosition) {
    ObservedGame g;
    World& w = g.world();
    PlayLog log(std::nullopt, 2000, fixedClock());
    g.vm().tick = 7;
    log.observe(w);
    const std::string camera = w.currentCamera().value_or("none");
    ASSERT_NE(camera, "none");
    EXPECT_EQ(notes(log), (std::vector<std::string>{"t7 level TITLE", "t7 camera " + camera,
                                                    "t7 at (10, -20, 3) heading 271"}));

    // Nothing changed: nothing noted, also not the position before 300 ticks have passed.
    g.vm().tick = 306;
    log.observe(w);
    EXPECT_EQ(log.lines().size(), 3u);
    // Standing still still gives the position every 300 ticks.
    g.vm().tick = 307;
    log.observe(w);
    EXPECT_EQ(notes(log).back(), "t307 at (10, -20, 3) heading 271");

    // Hit points from 5 to 0: the hp note, then the death note in the same tick, and only once.
    g.hero->motion = "DIE";
    g.setRecord(g.hero->name, 0, 50);
    g.vm().tick = 308;
    log.observe(w);
    EXPECT_EQ(lastNotes(log, 2),
              (std::vector<std::string>{"t308 hp 5 -> 0", "t308 Player is dead (motion DIE)"}));
    g.vm().tick = 309;
    log.observe(w);
    EXPECT_EQ(log.lines().size(), 6u);
    // Only after rising above 0 can the player die again.
    g.setRecord(g.hero->name, 3, 50);
    log.observe(w);
    g.hero->motion.reset();
    g.setRecord(g.hero->name, -1, 50);
    log.observe(w);
    EXPECT_EQ(lastNotes(log, 3),
              (std::vector<std::string>{"t309 hp 0 -> 3", "t309 hp 3 -> -1", "t309 Player is dead (motion none)"}));

    // A session start notes the level and camera again, and hit points only on their next change.
    g.setRecord(g.hero->name, 4, 50);
    log.observe(w);
    log.restart();
    const std::size_t before = log.lines().size();
    log.observe(w);
    EXPECT_EQ(lastNotes(log, log.lines().size() - before),
              (std::vector<std::string>{"t309 level TITLE", "t309 camera " + camera,
                                        "t309 at (10, -20, 3) heading 271"}));
    g.setRecord(g.hero->name, 6, 50);
    log.observe(w);
    EXPECT_EQ(notes(log).back(), "t309 hp 4 -> 6");
}

TEST(PlayLog, NewWarningsAreNotedInListOrderAndAPlayerWithoutPlaceGivesNoPosition) {
    ObservedGame g;
    World& w = g.world();
    g.hero->pos.reset();
    PlayLog log(std::nullopt, 2000, fixedClock());
    log.observe(w);
    const std::size_t seen = log.lines().size();
    for (int i = 0; i < 10; ++i) w.warn("problem " + std::to_string(i));
    g.vm().tick = 40;
    log.observe(w);
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) expected.push_back("t40 warning: problem " + std::to_string(i));
    EXPECT_EQ(lastNotes(log, log.lines().size() - seen),
              expected);

    // The position comes on the first tick that has one.
    g.hero->pos = Vec3d{-1.5, 2, 0};
    g.vm().tick = 41;
    log.observe(w);
    EXPECT_EQ(notes(log).back(), "t41 at (-1, 2, 0) heading 271");
}

TEST(PlayLog, AReportWithoutAWorld) {
    PlayLog log(std::nullopt, 2000, fixedClock());
    log.note("one");
    log.note("two");
    const std::string head = std::string("Quarvane bug report\nApp X\nWritten ") + stamp + "\n\n";
    EXPECT_EQ(log.report(nullptr, "App X", ""), head + "WHERE YOU WERE\nNo game was running.\n\nTHIS SESSION\n" +
                                                    stamp + " one\n" + stamp + " two\n");
    EXPECT_EQ(log.report(nullptr, "App X", "It froze."),
              head + "What happened:\nIt froze.\n\nWHERE YOU WERE\nNo game was running.\n\nTHIS SESSION\n" + stamp +
                  " one\n" + stamp + " two\n");

    // The previous run's end follows; an empty previous log gives an empty block.
    TempGameFolder dir;
    const fs::path file = dir.root() / "Quarvane.log";
    writeFile(file, "a\n\nb\nc crashed here\n");
    PlayLog next(file, 2000, fixedClock());
    EXPECT_EQ(next.report(nullptr, "App X", ""),
              head + "WHERE YOU WERE\nNo game was running.\n\nTHIS SESSION\n\n\n"
                     "PREVIOUS SESSION (the end of it; after a crash, the lines before the crash)\na\nb\nc crashed here\n");
}

TEST(PlayLog, WhereAmIDescribesThePlayersSituation) {
    ObservedGame g;
    World& w = g.world();
    const std::string camera = w.currentCamera().value_or("none");
    g.vm().tick = 12;
    g.setGlobal("_difficulty_level", ScriptValue::ofInt(2));
    const std::vector<std::string> lines = w.whereAmI();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Level TITLE, camera " + camera + ", tick 12, difficulty int(2)");
    EXPECT_EQ(lines[1], g.hero->name + ": HP 5, motion " + g.hero->motion.value_or("none") + ", combat false, heading 271");
    EXPECT_EQ(lines[2], "Position (10, -20, 3)");
    EXPECT_EQ(lines[3], "Carrying: nothing");

    // A text difficulty, god mode, carried items, other figures with their hit points, warnings.
    g.setGlobal("_difficulty_level", ScriptValue::ofStr("hard"));
    w.setGodMode(true);
    g.hero->combat = true;
    const auto sword = std::make_shared<Item>("SWORD", "SWORD", g.hero->name);
    sword->slot = "LTHAND";
    w.items.set("SWORD", sword);
    w.items.set("ZKEY", std::make_shared<Item>("AKEY", "KEY", g.hero->name));
    w.items.set("LOOSE", std::make_shared<Item>("LOOSE", "KEY", std::nullopt));
    const std::shared_ptr<Figure> guard = g.figure(MiniGame::guard);
    guard->pos = Vec3d{30, 20, 0};
    g.setRecord(MiniGame::guard, 42, 50);
    const std::shared_ptr<Figure> hero1 = g.figure(MiniGame::figure);
    hero1->pos = Vec3d{10, 20, 0};
    g.setRecord(MiniGame::figure, 100, 100);
    for (int i = 0; i < 25; ++i) w.warn("w" + std::to_string(i));
    const std::vector<std::string> more = w.whereAmI();
    ASSERT_GE(more.size(), 9u);
    EXPECT_EQ(more[0], "Level TITLE, camera " + camera + ", tick 12, difficulty str(\"hard\")");
    EXPECT_EQ(more[1], "God mode: on");
    EXPECT_EQ(more[2], g.hero->name + ": HP 5, motion " + g.hero->motion.value_or("none") + ", combat true, heading 271");
    EXPECT_EQ(more[4], "Carrying: AKEY (?), SWORD (LTHAND)");
    EXPECT_EQ(more[5], std::string("Figures: GUARD HP 42, HERO1 HP 100"));
    EXPECT_EQ(more[6].rfind("Scripts running: ", 0), 0u);
    EXPECT_EQ(more[7].rfind("Last keys: ", 0), 0u);
    std::string warned = "Warnings: ";
    for (int i = 5; i < 25; ++i) warned += (i > 5 ? " | w" : "w") + std::to_string(i);
    EXPECT_EQ(more.back(), warned);

    // A world without a VM or a player figure.
    const auto bare = std::make_shared<World>(g.resources, MiniGame::title, std::nullopt, std::nullopt);
    const std::vector<std::string> plain = bare->whereAmI();
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_EQ(plain[0], "Level TITLE, camera " + bare->currentCamera().value_or("none") + ", tick 0, difficulty ?");
    EXPECT_EQ(plain[1], "No player figure.");
    EXPECT_EQ(plain[3], "Scripts running: ");
    EXPECT_EQ(plain[4], "Last keys: ");
}

}  // namespace
}  // namespace quarvane
