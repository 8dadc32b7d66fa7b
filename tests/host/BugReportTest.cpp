// Bug-report folders: what goes in with and without a running game, which recordings are copied,
// the folder name and application line, and keeping a crashed run's recording at start-up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "diag/PlayLog.h"
#include "diag/SessionRecorder.h"
#include "formats/GameData.h"
#include "host/BugReport.h"
#include "support/MiniGame.h"
#include "support/TempGameFolder.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/World.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::MiniGame;
using testing::TempGameFolder;
using testing::WorldHarness;

// 2026-12-15 14:03:02 UTC.
const std::chrono::system_clock::time_point fixedTime{std::chrono::seconds(1797343382)};

// Reads in binary mode, so the contents come back byte for byte for the comparisons.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates missing parent folders first, so a test can write straight into nested recording folders
// such as Session/start.d.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Collects bare file names, not paths, of the folder's direct entries. A missing folder makes
// directory_iterator throw.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Sets a folder's modification time, as the file system would after a write at that time.
void setModified(const fs::path& path, std::chrono::system_clock::time_point when) {
    // Whole seconds only: both access and modification times get the same value with zero
    // nanoseconds, and a failing call fails the test through the assertion.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A logs folder and a report folder side by side.
struct ReportFolders {
    // Both folders exist before any test body runs, because assemble needs its report folder to
    // exist already, as the missing-folder case below shows.
    ReportFolders() {
        fs::create_directories(report);
        fs::create_directories(logs);
    }
    TempGameFolder temp;
    fs::path logs = temp.root() / "logs";
    // The report folder is named for fixedTime, matching the name checked in
    // NamesAndTheApplicationLine.
    fs::path report = temp.root() / "logs" / "Reports" / BugReport::folderName(fixedTime);
    // The play log's clock is pinned to fixedTime, so its timestamps, and with them report.txt,
    // come out the same on every run.
    PlayLog log{std::nullopt, 2000, [] { return fixedTime; }};
};

TEST(BugReport, NamesAndTheApplicationLine) {
    const std::string name = BugReport::folderName(fixedTime);
    // The time is written in UTC (14.03.02 for fixedTime) with periods and a trailing Z, and the
    // next check rules out any colon in the name.
    EXPECT_EQ(name, "Quarvane Report 2026-12-15T14.03.02Z");
    EXPECT_EQ(name.find(':'), std::string::npos);

    // Without a game folder the line shows none in curly quotes, and a null game data report adds
    // nothing after the language.
    EXPECT_EQ(BugReport::appLine("dev", "Linux x86_64", std::nullopt, "E", nullptr),
              "App dev, Linux x86_64, game folder \u201Cnone\u201D, language E");
    GameDataReport data;
    data.missing = {"ROOMS/HALL.CAM"};
    data.unknown = {"QUARVANE.EXE"};
    const std::string line = BugReport::appLine("dev", "Linux", fs::path("/games/q"), "G", &data);
    std::string expected = "App dev, Linux, game folder \u201C/games/q\u201D, language G";
    // Each line of the game data report follows on a line of its own, so the count of newlines
    // equals the count of those lines.
    for (const std::string& text : data.lines()) expected += "\n" + text;
    EXPECT_EQ(line, expected);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), static_cast<std::ptrdiff_t>(data.lines().size()));
}

TEST(BugReport, KeepingACrashedRecordingReplacesTheOldOne) {
    ReportFolders f;
    BugReport::keepCrashedRecording(f.logs);  // no "Session": nothing happens
    EXPECT_EQ(namesIn(f.logs), (std::set<std::string>{"Reports"}));

    writeFile(f.logs / "Session" / "session.jsonl", "new\n");
    writeFile(f.logs / "Session.crashed" / "session.jsonl", "old\n");
    writeFile(f.logs / "Session.crashed" / "start.d" / "MISC.DAT", "old save\n");
    // The current Session folder replaces Session.crashed whole rather than merging into it: the
    // old start.d and its save are gone afterwards.
    BugReport::keepCrashedRecording(f.logs);
    EXPECT_FALSE(fs::exists(f.logs / "Session"));
    EXPECT_EQ(namesIn(f.logs / "Session.crashed"), (std::set<std::string>{"session.jsonl"}));
    EXPECT_EQ(readFile(f.logs / "Session.crashed" / "session.jsonl"), "new\n");
}

TEST(BugReport, AReportWithoutAGame) {
    ReportFolders f;
    f.log.note("started");
    // With a null world no save is written, and no recording folders exist yet. So report.txt is
    // exactly what the play log renders for no world, the app line and an empty description.
    BugReport::assemble(f.report, nullptr, f.log, "App X", "", f.logs, {}, fixedTime);
    // No save, no recordings: only the text.
    EXPECT_EQ(namesIn(f.report), (std::set<std::string>{"report.txt"}));
    EXPECT_EQ(readFile(f.report / "report.txt"), f.log.report(nullptr, "App X", ""));
    EXPECT_NE(readFile(f.report / "report.txt").find("WHERE YOU WERE\nNo game was running.\n"), std::string::npos);

    // The crash reports are copied under their own names; missing ones are left out.
    const fs::path crashes = f.temp.root() / "crashes";
    writeFile(crashes / "quarvane-1.crash", "stack");
    const fs::path again = f.report.parent_path() / "again";
    fs::create_directories(again);
    // Crash report paths that do not exist are skipped without failing the report.
    BugReport::assemble(again, nullptr, f.log, "App X", "", f.logs, {crashes / "quarvane-1.crash", crashes / "gone"},
                        fixedTime);
    EXPECT_EQ(namesIn(again), (std::set<std::string>{"quarvane-1.crash", "report.txt"}));
    EXPECT_EQ(readFile(again / "quarvane-1.crash"), "stack");

    // A report folder that does not exist fails the report.
    EXPECT_ANY_THROW(
        BugReport::assemble(f.temp.root() / "missing", nullptr, f.log, "App X", "", f.logs, {}, fixedTime));
}

TEST(BugReport, TheRecordingsAreCopiedAndACrashedOneOnlyWhileRecent) {
    ReportFolders f;
    writeFile(f.logs / "Session" / "session.jsonl", "current\n");
    writeFile(f.logs / "Session" / "start.d" / "MISC.DAT", "start");
    writeFile(f.logs / "Session.previous" / "session.jsonl", "previous\n");
    writeFile(f.logs / "Session.crashed" / "session.jsonl", "crashed\n");
    // Eight days old: too old, so Session.crashed is left out of this report.
    setModified(f.logs / "Session.crashed", fixedTime - std::chrono::hours(24 * 8));
    BugReport::assemble(f.report, nullptr, f.log, "App X", "", f.logs, {}, fixedTime);
    // Session and Session.previous are copied whole, nested folders included.
    EXPECT_EQ(namesIn(f.report), (std::set<std::string>{"Session", "Session.previous", "report.txt"}));
    EXPECT_EQ(readFile(f.report / "Session" / "start.d" / "MISC.DAT"), "start");
    EXPECT_EQ(readFile(f.report / "Session.previous" / "session.jsonl"), "previous\n");

    // One hour old counts as recent, so the next report copies Session.crashed; the cutoff lies
    // somewhere between these two ages.
    setModified(f.logs / "Session.crashed", fixedTime - std::chrono::hours(1));
    const fs::path again = f.report.parent_path() / "again";
    fs::create_directories(again);
    BugReport::assemble(again, nullptr, f.log, "App X", "", f.logs, {}, fixedTime);
    EXPECT_EQ(readFile(again / "Session.crashed" / "session.jsonl"), "crashed\n");
}

TEST(BugReport, AReportOfARunningGameCarriesItsSaveAndACheckpoint) {
    ReportFolders f;
    WorldHarness h;
    World& w = h.world();
    ASSERT_NE(w.figure(std::optional<std::string>("player")), nullptr);
    w.savesDir = h.folder.savesDir();
    fs::create_directories(f.logs / "Session");
    // The recorder writes into the logs' Session folder, which the report then copies as it
    // stands.
    w.recorder = std::make_shared<SessionRecorder>(f.logs / "Session");
    SessionRecorder::Line first;
    first.t = 0;
    first.e = "releaseKeys";
    w.recorder->write(first, true);
    // With a running world the report gains a GAME1.IM1 save, yet savesDir ends as it began and
    // nothing lands in the player's own saves folder.
    BugReport::assemble(f.report, &w, f.log, "App X", "It froze.", f.logs, {}, fixedTime);

    EXPECT_EQ(namesIn(f.report), (std::set<std::string>{"GAME1.IM1", "Session", "report.txt"}));
    EXPECT_EQ(w.savesDir, h.folder.savesDir());
    EXPECT_FALSE(fs::exists(h.folder.savesDir() / "GAME1.IM1"));
    EXPECT_EQ(readFile(f.report / "Session" / "session.jsonl"), readFile(f.logs / "Session" / "session.jsonl"));
    const std::string text = readFile(f.report / "report.txt");
    // The player's description comes under "What happened:" just before the WHERE YOU WERE
    // section, which names the level.
    EXPECT_NE(text.find("What happened:\nIt froze.\n\nWHERE YOU WERE\nLevel TITLE, camera "), std::string::npos) << text;

    // A failed save leaves the save out and shows the player nothing.
    fs::remove_all(h.folder.folder.path() / "INITGAME");
    const fs::path again = f.report.parent_path() / "again";
    fs::create_directories(again);
    // With INITGAME removed the save fails. The report is still assembled without the save, and
    // fileError stays unset, so the player sees no error.
    BugReport::assemble(again, &w, f.log, "App X", "", f.logs, {}, fixedTime);
    EXPECT_FALSE(fs::exists(again / "GAME1.IM1"));
    EXPECT_TRUE(fs::exists(again / "report.txt"));
    EXPECT_EQ(w.fileError, std::nullopt);
    EXPECT_EQ(w.savesDir, h.folder.savesDir());
}

}  // namespace
}  // namespace quarvane
