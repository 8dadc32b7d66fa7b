// The replay of a session recording: its errors, the order in which it applies lines and ticks,
// and the checkpoints it compares.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "diag/SessionRecorder.h"
#include "diag/SessionReplay.h"
#include "formats/FormatError.h"
#include "game/Settings.h"
#include "save/SaveFiles.h"
#include "support/TempGameFolder.h"
#include "support/WorldHarness.h"
#include "world/World.h"

#include <sys/stat.h>

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using Line = SessionRecorder::Line;
using testing::MiniGame;
using testing::WorldHarness;

// Copies the file's bytes unchanged into a string, so a recording can be edited as text and
// written back.
std::string fileText(const fs::path& path) {
    const Bytes bytes = readWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A recording folder written line by line.
struct Recording {
    // Temporary folder that holds session.jsonl; the replay is pointed at its path.
    testing::TempGameFolder folder;

    // Each line, the last included, ends with a newline. The whole text overwrites session.jsonl,
    // so each call replaces the recording.
    void write(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        folder.write("session.jsonl", text);
    }
    // The header of a new game on the standard MiniGame, as the recorder writes it.
    static std::string header(std::int64_t version = 1) {
        // The rng state comes from PyRandom(99), so every replay built on this header starts from
        // the same random state. Version 1 is accepted; a later test shows 2 is refused.
        SessionRecorder::Header h;
        h.version = version;
        h.rng = PyRandom(99).state();
        h.autoDifficulty = true;
        h.language = "E";
        return SessionRecorder::encode(h);
    }
};

// Passes the harness's resources on to SessionReplay::replay. until caps the last frame; nullopt
// lets the recording's last line set it.
SessionReplay::Result replay(const Recording& r, const WorldHarness& h, std::optional<std::int64_t> until) {
    return SessionReplay::replay(r.folder.path(), h.resources, until);
}

// A header with no events still ticks up to until. The replay loads all 624 Mersenne words and the
// header's language, keeps no record log, and reports no mismatches because there are no
// checkpoints.
TEST(SessionReplay, AHeaderAloneRunsTicksUpToUntil) {
    WorldHarness h;
    Recording r;
    r.write({Recording::header()});
    const SessionReplay::Result result = replay(r, h, 90);
    EXPECT_EQ(result.session->world().frames, 90);
    EXPECT_TRUE(result.mismatches.empty());
    EXPECT_EQ(result.session->world().rng.state().mt.size(), 624u);
    EXPECT_FALSE(result.session->world().recordLog);
    EXPECT_EQ(result.session->world().settings->language, "E");
    // The scratch folder for the replay's saves: made for this replay alone.
    const fs::path scratch = *result.session->world().savesDir;
    // The folder name is the prefix plus an uppercase version-4 UUID, and its mode is owner-only
    // 0700. The test deletes the folder itself, since the replay leaves it behind.
    EXPECT_TRUE(std::regex_match(scratch.filename().string(),
                                 std::regex("QuarvaneReplay-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
    struct stat info {};
    ASSERT_EQ(::stat(scratch.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    fs::remove_all(scratch);
}

TEST(SessionReplay, EventsApplyAtTheirFrameAndNotAfterUntil) {
    WorldHarness h;
    Recording r;
    r.write({Recording::header(), R"({"a":[1],"e":"setGodMode","t":50})", R"({"a":[0],"e":"setGodMode","t":60})"});
    // Until 20 stops before the frame-50 event, so god mode is still off.
    SessionReplay::Result early = replay(r, h, 20);
    EXPECT_EQ(early.session->world().frames, 20);
    EXPECT_FALSE(early.session->world().godMode());
    fs::remove_all(*early.session->world().savesDir);

    // An event at exactly until is still applied.
    SessionReplay::Result atUntil = replay(r, h, 50);
    EXPECT_EQ(atUntil.session->world().frames, 50);
    EXPECT_TRUE(atUntil.session->world().godMode());
    fs::remove_all(*atUntil.session->world().savesDir);

    // At 55 the frame-50 event has run but the frame-60 one has not.
    SessionReplay::Result middle = replay(r, h, 55);
    EXPECT_EQ(middle.session->world().frames, 55);
    EXPECT_TRUE(middle.session->world().godMode());
    fs::remove_all(*middle.session->world().savesDir);

    // Without until the replay ends at the last line's frame.
    SessionReplay::Result all = replay(r, h, std::nullopt);
    EXPECT_EQ(all.session->world().frames, 60);
    EXPECT_FALSE(all.session->world().godMode());
    fs::remove_all(*all.session->world().savesDir);
}

TEST(SessionReplay, CheckpointsCompareAndLinesOfOneFrameRunWithoutATickBetween) {
    // A recorded session: two calls at frame 10, a checkpoint after each, and one at frame 12.
    WorldHarness h(MiniGame::standard(), WorldHarness::Start::newGame);
    // The recorder is attached to the live world, so the setGodMode and setKeyMods calls below are
    // logged together with the checkpoints.
    World& w = h.world();
    w.configureSettings(std::make_shared<Settings>(100, 100, 30, true, MusicArrangement::generalMIDI, "E"));
    testing::TempGameFolder logs;
    const auto recorder = std::make_shared<SessionRecorder>(logs.path() / "Session", *h.session);
    w.recorder = recorder;
    // Ticking 10 frames puts both calls and their checkpoints at frame 10. The replay must apply
    // them with no tick between, or the second digest would differ.
    h.tick(10);
    w.setGodMode(true);
    recorder->checkpoint(w);
    w.setKeyMods(12);
    recorder->checkpoint(w);
    h.tick(2);
    recorder->checkpoint(w);
    // Detaching the recorder stops the logging before the recording is read back.
    w.recorder = nullptr;

    SessionReplay::Result result = SessionReplay::replay(logs.path() / "Session", h.resources, std::nullopt);
    // Comparing against an empty vector prints any mismatch texts if the check fails.
    EXPECT_EQ(result.mismatches, std::vector<std::string>{});
    EXPECT_EQ(result.session->world().frames, 12);
    fs::remove_all(*result.session->world().savesDir);

    // A recorded digest that differs gives one text, and the replay goes on to the next.
    std::string text = fileText(logs.path() / "Session" / "session.jsonl");
    // The live world's digest at frame 12 equals the last checkpoint's, so rfind finds that
    // checkpoint's entry in the text.
    const std::string recorded = w.stateDigest();
    const std::size_t at = text.rfind(recorded);
    ASSERT_NE(at, std::string::npos);
    // Puts 64 zeros in place of the frame-12 digest and appends a frame-13 checkpoint whose digest
    // is "x".
    text.replace(at, recorded.size(), std::string(64, '0'));
    text += R"({"digest":"x","t":13})" "\n";
    logs.write("Session/session.jsonl", text);
    result = SessionReplay::replay(logs.path() / "Session", h.resources, std::nullopt);
    // There are two mismatches: the replay does not stop at the frame-12 mismatch but goes on to
    // frame 13. Each text has the form "frame N: recorded R, replayed P".
    ASSERT_EQ(result.mismatches.size(), 2u);
    EXPECT_EQ(result.mismatches[0], "frame 12: recorded " + std::string(64, '0') + ", replayed " + recorded);
    EXPECT_TRUE(result.mismatches[1].starts_with("frame 13: recorded x, replayed "));
    fs::remove_all(*result.session->world().savesDir);
}

TEST(SessionReplay, RecordingsThatCannotBeReplayed) {
    WorldHarness h;
    Recording r;
    // Returns the Failure thrown by a replay to frame 1, or nullopt if the replay finishes.
    // Exceptions of other types pass through.
    const auto failure = [&]() -> std::optional<SessionReplay::Failure> {
        try {
            replay(r, h, 1);
        } catch (const SessionReplay::Failure& f) {
            return f;
        }
        return std::nullopt;
    };
    r.write({Recording::header(2)});
    std::optional<SessionReplay::Failure> f = failure();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, SessionReplay::Failure::Kind::unsupported);
    EXPECT_EQ(f->version, 2);

    // An empty file and a file of blank lines both count as having no header.
    for (const char* empty : {"", "\n\n\n"}) {
        r.folder.write("session.jsonl", empty);
        f = failure();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->kind, SessionReplay::Failure::Kind::unreadable);
        EXPECT_EQ(f->text, "no header");
    }

    nlohmann::json bad = nlohmann::json::parse(Recording::header());
    // Without the last of its 624 words the header's rng state cannot be decoded. That gives a
    // FormatError, not a Failure.
    bad["rng"]["mt"].erase(623);
    r.write({bad.dump()});
    EXPECT_THROW(replay(r, h, 1), FormatError);
    fs::remove(r.folder.path() / "session.jsonl");
    // Once the recording file is gone, the read throws the filesystem error.
    EXPECT_THROW(replay(r, h, 1), fs::filesystem_error);

    // A start save that is not there fails as the load does.
    nlohmann::json saved = nlohmann::json::parse(Recording::header());
    saved["start"] = "save";
    r.write({saved.dump()});
    // A start of "save" makes the replay load a save. None exists here, so only some
    // std::exception is expected.
    EXPECT_THROW(replay(r, h, 1), std::exception);
}

TEST(SessionReplay, LinesShortOfNumbersOrUndecodableAreSkipped) {
    WorldHarness h;
    Recording r;
    // Only the last line acts. keyDown and setPlayerInput have too few numbers. The setGodMode
    // lines lack a or t, hold a non-integer, or use an unknown name, and "not json" does not
    // parse. None of these stops the replay, which still ends at frame 3 with god mode on.
    r.write({Recording::header(), R"({"a":[],"e":"keyDown","t":1})", R"({"a":[1,2,3],"e":"setPlayerInput","t":1})",
             R"({"e":"setGodMode","t":2})", R"({"a":[1],"e":"setGodMode"})", R"({"a":[1.5],"e":"setGodMode","t":2})",
             "not json", R"({"a":[1],"e":"SETGODMODE","t":2})", R"({"a":[1],"e":"setGodMode","t":3})"});
    const SessionReplay::Result result = replay(r, h, std::nullopt);
    EXPECT_EQ(result.session->world().frames, 3);
    EXPECT_TRUE(result.session->world().godMode());
    EXPECT_TRUE(result.mismatches.empty());
    fs::remove_all(*result.session->world().savesDir);
}

TEST(SessionReplay, ApplyKnowsEveryEventAndHowManyNumbersItNeeds) {
    const std::vector<std::pair<std::string, std::size_t>> events{
        {"keyDown", 2},          {"keyUp", 1},           {"setKeyMods", 1},       {"releaseKeys", 0},
        {"setGodMode", 1},       {"refillHealth", 0},    {"keyEvent", 2},         {"setPlayerInput", 4},
        {"monitorPointerMove", 2}, {"monitorMouseDown", 0}, {"monitorMouseUp", 0}, {"monitorKey", 0},
        {"monitorRightClick", 0}, {"optionRightClick", 0}, {"optionMouseDown", 0}, {"optionMouseUp", 0},
        {"optionKey", 0},        {"optionActivate", 0},  {"optionClick", 2},      {"optionPointerMove", 2},
    };
    for (const auto& [name, needed] : events) {
        // A null world is passed, so only the name and the count of numbers decide the result.
        // More numbers than needed are accepted; one fewer is refused.
        EXPECT_TRUE(SessionReplay::apply(name, std::vector<std::int64_t>(needed, 1), "", nullptr)) << name;
        EXPECT_TRUE(SessionReplay::apply(name, std::vector<std::int64_t>(needed + 3, 1), "", nullptr)) << name;
        if (needed) {
            EXPECT_FALSE(SessionReplay::apply(name, std::vector<std::int64_t>(needed - 1, 1), "", nullptr)) << name;
        }
    }
    // Names are case-sensitive, and an empty name is unknown.
    EXPECT_FALSE(SessionReplay::apply("keydown", {1, 2}, "", nullptr));
    EXPECT_FALSE(SessionReplay::apply("", {}, "", nullptr));

    // keyUp with one number is the call without a modifier mask, with two the call with one.
    WorldHarness h;
    EXPECT_TRUE(SessionReplay::apply("keyDown", {30, 0}, "", &h.world()));
    EXPECT_TRUE(SessionReplay::apply("keyUp", {30}, "", &h.world()));
    // A nonzero number turns god mode on; -5 does too.
    EXPECT_TRUE(SessionReplay::apply("setGodMode", {-5}, "", &h.world()));
    EXPECT_TRUE(h.world().godMode());
}

TEST(SessionReplay, TheScratchFolderIsNewAndNeverTakenOver) {
    testing::TempGameFolder temp;
    // Two calls with the same parent give two distinct new folders. A missing parent throws
    // instead of being created.
    const fs::path a = SessionReplay::makeScratchFolder(temp.path());
    const fs::path b = SessionReplay::makeScratchFolder(temp.path());
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::is_directory(a));
    EXPECT_THROW(SessionReplay::makeScratchFolder(temp.path() / "missing"), fs::filesystem_error);
}

}  // namespace
}  // namespace quarvane
