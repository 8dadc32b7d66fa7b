// The recording lines: their JSON form, how they reach session.jsonl, and the depth rule of a
// recorded call.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "diag/SessionRecorder.h"
#include "formats/FormatError.h"
#include "game/Settings.h"
#include "save/SaveFiles.h"
#include "support/TempGameFolder.h"
#include "support/WorldHarness.h"
#include "world/World.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using Line = SessionRecorder::Line;
using testing::WorldHarness;

// Reads the whole file in binary mode, so the bytes come back unchanged for the exact comparisons
// below.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The recording folder is "Session" inside the logs folder, and the folder kept from the run
// before is its sibling with ".previous" added to the name.
TEST(SessionRecorder, FolderNames) {
    const std::filesystem::path logs = "/tmp/logs";
    EXPECT_EQ(SessionRecorder::directoryIn(logs), logs / "Session");
    EXPECT_EQ(SessionRecorder::previousDirectoryOf(logs / "Session"), logs / "Session.previous");
    // A trailing separator must give the same sibling as the bare path.
    EXPECT_EQ(SessionRecorder::previousDirectoryOf(logs / "Session/"), logs / "Session.previous");
    // The member answers what the static previousDirectoryOf gives for the folder the recorder was
    // built on.
    EXPECT_EQ(SessionRecorder(logs / "Session").previousDirectory(), logs / "Session.previous");
}

// Keys come out sorted (a, digest, e, s, t) with no spaces. An unset optional is left out, but an
// empty list or text that is set is still written, as in {"a":[],"s":""}. A default Line gives
// "{}", and both int64 extremes are written exactly.
TEST(SessionRecorderLines, EncodedCompactlyWithSortedKeysAndNoEmptyFields) {
    const std::vector<std::pair<Line, std::string>> cases{
        {Line{12, "keyDown", std::vector<std::int64_t>{30, 12}, {}, {}}, R"({"a":[30,12],"e":"keyDown","t":12})"},
        {Line{0, "keyUp", std::vector<std::int64_t>{30}, {}, {}}, R"({"a":[30],"e":"keyUp","t":0})"},
        {Line{5, "releaseKeys", {}, {}, {}}, R"({"e":"releaseKeys","t":5})"},
        {Line{7, "setPlayerInput", std::vector<std::int64_t>{5, -3, 1, 0}, {}, {}},
         R"({"a":[5,-3,1,0],"e":"setPlayerInput","t":7})"},
        {Line{3, "optionKey", {}, "ESC \"\\/\n\xC3\xA9", {}}, "{\"e\":\"optionKey\",\"s\":\"ESC \\\"\\\\/\\n\xC3\xA9\",\"t\":3}"},
        {Line{9, {}, {}, {}, "ab01"}, R"({"digest":"ab01","t":9})"},
        {Line{{}, "x", std::vector<std::int64_t>{}, "", {}}, R"({"a":[],"e":"x","s":""})"},
        {Line{}, "{}"},
        {Line{-1, {}, std::vector<std::int64_t>{INT64_MIN, INT64_MAX}, {}, {}},
         R"({"a":[-9223372036854775808,9223372036854775807],"t":-1})"},
    };
    for (const auto& [line, text] : cases) EXPECT_EQ(SessionRecorder::encode(line), text);
    // A text that is not UTF-8 cannot be written as JSON.
    EXPECT_EQ(SessionRecorder::encode(Line{1, "monitorKey", {}, "\xFF", {}}), std::nullopt);
}

// The second argument of write chooses between appending a line with its newline (false) and
// starting the file afresh with that line (true).
TEST(SessionRecorderLines, WriteAppendsOneLineEachAndCreateStartsAfresh) {
    testing::TempGameFolder folder;
    const auto file = folder.path() / "session.jsonl";
    // The file already holds a line, to show that building a recorder on the folder alone neither
    // truncates the file nor writes a header.
    folder.write("session.jsonl", "old\n");

    SessionRecorder recorder(folder.path());
    recorder.write(Line{1, "setKeyMods", std::vector<std::int64_t>{4}, {}, {}}, false);
    EXPECT_EQ(fileText(file), "old\n{\"a\":[4],\"e\":\"setKeyMods\",\"t\":1}\n");
    // encode answers nullopt for this text, so write drops the line without throwing, and the next
    // check finds the file unchanged.
    recorder.write(Line{1, "monitorKey", {}, "\xC0", {}}, false);  // not encodable: dropped
    recorder.write(Line{2, "releaseKeys", {}, {}, {}}, false);
    EXPECT_EQ(fileText(file), "old\n{\"a\":[4],\"e\":\"setKeyMods\",\"t\":1}\n{\"e\":\"releaseKeys\",\"t\":2}\n");

    // With true, "old" and the earlier lines are gone, and the later false write appends behind
    // this one.
    recorder.write(Line{3, "refillHealth", {}, {}, {}}, true);
    recorder.write(Line{4, "releaseKeys", {}, {}, {}}, false);
    EXPECT_EQ(fileText(file), "{\"e\":\"refillHealth\",\"t\":3}\n{\"e\":\"releaseKeys\",\"t\":4}\n");

    // A second recorder on the same folder appends behind the first one's lines.
    SessionRecorder(folder.path()).write(Line{5, {}, {}, {}, "00"}, false);
    // The second recorder's digest line lands after both of the first recorder's lines.
    EXPECT_EQ(fileText(file), "{\"e\":\"refillHealth\",\"t\":3}\n{\"e\":\"releaseKeys\",\"t\":4}\n{\"digest\":\"00\",\"t\":5}\n");
}

// Writing to a folder that does not exist neither throws nor creates the folder, whether the write
// appends or starts afresh.
TEST(SessionRecorderLines, AFolderThatCannotBeWrittenIsIgnored) {
    testing::TempGameFolder folder;
    SessionRecorder missing(folder.path() / "no" / "such");
    missing.write(Line{1, "releaseKeys", {}, {}, {}}, false);
    missing.write(Line{1, "releaseKeys", {}, {}, {}}, true);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "no"));

    // A folder that appears later is written to from then on.
    std::filesystem::create_directories(folder.path() / "no" / "such");
    // The folder now exists, so this write creates session.jsonl. The two dropped lines before it
    // never reach the file.
    missing.write(Line{2, "releaseKeys", {}, {}, {}}, false);
    EXPECT_EQ(fileText(folder.path() / "no" / "such" / "session.jsonl"), "{\"e\":\"releaseKeys\",\"t\":2}\n");
}

// Each Call raises recorder->depth and lowers it again when destroyed, also while an exception
// unwinds. Only a line-carrying Call made at depth 0 reaches the file.
TEST(SessionRecorderLines, OnlyTheOutermostCallIsWrittenAndTheDepthAlwaysComesBack) {
    testing::TempGameFolder folder;
    const auto recorder = std::make_shared<SessionRecorder>(folder.path());
    const auto line = [](std::string e) { return Line{0, std::move(e), {}, {}, {}}; };
    {
        const SessionRecorder::Call outer(recorder, line("keyEvent"));
        // The outermost call: depth 1, and its line is recorded.
        EXPECT_EQ(recorder->depth, 1);
        {
            // Nested at depth 2, so keyDown is not recorded.
            const SessionRecorder::Call inner(recorder, line("keyDown"));
            EXPECT_EQ(recorder->depth, 2);
        }
        // The inner call has ended, so depth was back at 1. A quiet Call has no line but still
        // counts, which takes depth to 2.
        const SessionRecorder::Call quiet(recorder);
        EXPECT_EQ(recorder->depth, 2);
        // keyUp is made at depth 2, behind the quiet span, so it is not recorded.
        const SessionRecorder::Call inner(recorder, line("keyUp"));
    }
    // The three remaining guards end with the scope, and depth returns to 0.
    EXPECT_EQ(recorder->depth, 0);
    {
        const SessionRecorder::Call quiet(recorder);  // a quiet span writes nothing and hides its calls
        const SessionRecorder::Call inner(recorder, line("keyDown"));
    }
    EXPECT_THROW(
        {
            const SessionRecorder::Call call(recorder, line("setKeyMods"));
            throw std::runtime_error("out");
        },
        std::runtime_error);
    // The guard's destructor ran during unwinding, so the depth is balanced again.
    EXPECT_EQ(recorder->depth, 0);
    // Only the two outermost, non-quiet calls appear. The thrown call's line is kept.
    EXPECT_EQ(fileText(folder.path() / "session.jsonl"), "{\"e\":\"keyEvent\",\"t\":0}\n{\"e\":\"setKeyMods\",\"t\":0}\n");

    // Without a recorder the rule does nothing.
    const SessionRecorder::Call none(nullptr, line("keyDown"));
    // With a null recorder there is no depth to change and no file, and neither form may fail.
    const SessionRecorder::Call quietNone(nullptr);
}

// Every file below a folder with its bytes, by relative path.
std::map<std::string, Bytes> tree(const fs::path& folder) {
    std::map<std::string, Bytes> out;
    // Keys are relative paths in generic form, so trees in two different places compare by layout
    // and bytes alone.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) out[fs::relative(entry.path(), folder).generic_string()] = readWholeFile(entry.path());
    return out;
}

// Splits on newlines. The final newline adds no empty entry, so a file holding only the header
// counts as one line.
std::vector<std::string> fileLines(const fs::path& path) {
    std::vector<std::string> out;
    std::istringstream in(fileText(path));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Building a recorder for a new game writes the header as the first line straight away. No start
// save is written.
TEST(SessionRecorder, ANewGameWritesTheExactHeaderAndNoStartSave) {
    WorldHarness h(testing::MiniGame::standard(), WorldHarness::Start::newGame);
    World& w = h.world();
    // These settings appear in the header as sound 80, music 70, gamma 40, subtitles false and
    // language "G".
    w.configureSettings(std::make_shared<Settings>(80, 70, 40, false, MusicArrangement::generalMIDI, "G"));
    h.session->autoDifficulty = false;
    // Pins the generator state. The expected text is built from state() read back, not from these
    // literals.
    w.rng.setState({std::vector<std::uint32_t>(624, 7), 5});

    testing::TempGameFolder logs;
    // The folder sits below logs folders that do not exist yet, so the constructor must create
    // them.
    const fs::path directory = SessionRecorder::directoryIn(logs.path() / "deep" / "logs");
    const auto recorder = std::make_shared<SessionRecorder>(directory, *h.session);
    EXPECT_FALSE(fs::exists(directory / "start.d"));
    std::string mt;
    for (const std::uint32_t word : w.rng.state().mt) mt += (mt.empty() ? "" : ",") + std::to_string(word);
    const std::string header = R"({"autoDifficulty":false,"gamma":40,"language":"G","music":70,"rng":{"index":)" +
                               std::to_string(w.rng.state().index) + R"(,"mt":[)" + mt +
                               R"(]},"sound":80,"start":"new","subtitles":false,"version":1})";
    EXPECT_EQ(fileText(directory / "session.jsonl"), header + "\n");
    // Decoding the header text gives back headerOf(session), so every header field is in the text.
    EXPECT_EQ(SessionRecorder::decodeHeader(header), SessionRecorder::headerOf(*h.session));

    // The world's entry points and a checkpoint follow the header, each on its line.
    w.recorder = recorder;
    // After two ticks the entry points and the checkpoint are all stamped t 2.
    h.tick(2);
    w.keyUp(30);
    w.optionKey("ESCAPE");
    recorder->checkpoint(w);
    const std::vector<std::string> lines = fileLines(directory / "session.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], R"({"a":[30],"e":"keyUp","t":2})");
    EXPECT_EQ(lines[2], R"({"e":"optionKey","s":"ESCAPE","t":2})");
    EXPECT_EQ(lines[3], R"({"digest":")" + w.stateDigest() + R"(","t":2})");
    const nlohmann::json checkpoint = nlohmann::json::parse(lines[3]);
    EXPECT_EQ(checkpoint.size(), 2u);

    // Closed, it writes nothing more.
    recorder->close();
    // After close, neither entry points nor checkpoints add lines, so the file still has four.
    w.keyUp(30);
    recorder->checkpoint(w);
    w.recorder = nullptr;
    EXPECT_EQ(fileLines(directory / "session.jsonl").size(), 4u);
}

// For a session loaded from a save, the constructor copies the folder it was loaded from into
// start.d byte for byte, and the header's start is "save".
TEST(SessionRecorder, ALoadedSaveIsCopiedAsTheStartSave) {
    WorldHarness h;
    h.world().savesDir = h.folder.savesDir();
    const std::shared_ptr<GameSession> loaded = h.world().loadNative(testing::MiniGame::usedSlot);
    ASSERT_NE(loaded, nullptr);
    testing::TempGameFolder logs;
    const fs::path directory = SessionRecorder::directoryIn(logs.path());
    const SessionRecorder recorder(directory, *loaded);
    EXPECT_EQ(tree(directory / "start.d"), tree(*loaded->loadedFrom()));
    // Guards against two empty trees comparing equal.
    EXPECT_FALSE(tree(directory / "start.d").empty());
    EXPECT_EQ(SessionRecorder::decodeHeader(fileLines(directory / "session.jsonl").at(0)).start, "save");
}

// A recorder built on a folder that already holds a recording moves it, with its start.d, to
// Session.previous. It replaces the whole older previous folder, so stale.txt goes too.
TEST(SessionRecorder, TheSessionBeforeIsKeptAsPreviousReplacingAnOlderOne) {
    WorldHarness h;
    h.world().savesDir = h.folder.savesDir();
    const std::shared_ptr<GameSession> loaded = h.world().loadNative(testing::MiniGame::usedSlot);
    ASSERT_NE(loaded, nullptr);
    testing::TempGameFolder logs;
    const fs::path directory = SessionRecorder::directoryIn(logs.path());
    logs.write("Session.previous/session.jsonl", "older\n");
    logs.write("Session.previous/stale.txt", "older\n");

    auto first = std::make_unique<SessionRecorder>(directory, *loaded);
    first->write(Line{4, "releaseKeys", {}, {}, {}}, false);
    const std::string firstText = fileText(directory / "session.jsonl");
    // The first recorder is destroyed before the second is built, so they never share the folder.
    first.reset();
    const SessionRecorder second(directory, *h.session);

    // The previous folder holds exactly the first recording: its header and the releaseKeys line.
    EXPECT_EQ(fileText(logs.path() / "Session.previous" / "session.jsonl"), firstText);
    EXPECT_FALSE(fs::exists(logs.path() / "Session.previous" / "stale.txt"));
    EXPECT_TRUE(fs::exists(logs.path() / "Session.previous" / "start.d"));
    EXPECT_FALSE(fs::exists(directory / "start.d"));  // the new game has none
    EXPECT_EQ(fileLines(directory / "session.jsonl").size(), 1u);
}

// The previous name here is 259 characters long. The move fails, yet the stale start.d is removed
// and session.jsonl restarts with a single header line.
TEST(SessionRecorder, AStaleStartSaveGoesWhenTheOldRecordingCannotBeMovedAside) {
    WorldHarness h;
    testing::TempGameFolder logs;
    // A folder name so long that its ".previous" name cannot exist: the old recording stays.
    const std::string name(250, 'S');
    logs.write(name + "/session.jsonl", "older\n");
    logs.write(name + "/start.d/MISC.DAT", "older");
    const fs::path directory = logs.path() / name;
    const SessionRecorder recorder(directory, *h.session);
    EXPECT_FALSE(fs::exists(directory / "start.d"));  // the new game has none
    EXPECT_EQ(fileLines(directory / "session.jsonl").size(), 1u);
}

// A file stands where the logs folder goes, so creating the folder throws from the constructor and
// the recorder stays null.
TEST(SessionRecorder, WhenTheFolderCannotBeMadeTheSessionPlaysUnrecorded) {
    WorldHarness h(testing::MiniGame::standard(), WorldHarness::Start::newGame);
    testing::TempGameFolder logs;
    logs.write("logs", "a file where the logs folder goes");
    std::shared_ptr<SessionRecorder> recorder;
    EXPECT_THROW(recorder = std::make_shared<SessionRecorder>(SessionRecorder::directoryIn(logs.path() / "logs"), *h.session),
                 fs::filesystem_error);
    h.world().recorder = recorder;
    const std::int64_t frames = h.world().frames;
    h.world().keyDown(30, 0);
    h.tick(3);
    // With a null recorder, input and ticks still run. Three ticks advance frames by exactly 3.
    EXPECT_EQ(h.world().frames, frames + 3);
}

TEST(SessionRecorder, HeadersAndLinesDecodeStrictly) {
    SessionRecorder::Header header;
    // 624 maximal words and index 624 are the upper bounds the decoder accepts, since 625 and a
    // 625th word fail below.
    header.rng = {std::vector<std::uint32_t>(624, 0xFFFFFFFFu), 624};
    header.language = "F";
    const std::string good = SessionRecorder::encode(header);
    EXPECT_EQ(SessionRecorder::decodeHeader(good), header);
    nlohmann::json base = nlohmann::json::parse(good);
    // The language key is optional: without it the header still decodes, with language nullopt.
    base.erase("language");
    EXPECT_EQ(SessionRecorder::decodeHeader(base.dump()).language, std::nullopt);

    // Each bad text is built from a fresh copy of base, so it differs from a valid header in
    // exactly one point.
    const auto changed = [&](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json j = base;
        change(j);
        return j.dump();
    };
    const std::vector<std::string> bad{
        "", "[]", "{", changed([](auto& j) { j.erase("gamma"); }), changed([](auto& j) { j.erase("rng"); }),
        changed([](auto& j) { j["sound"] = 1.5; }), changed([](auto& j) { j["subtitles"] = 1; }),
        changed([](auto& j) { j["version"] = "1"; }), changed([](auto& j) { j["language"] = 5; }),
        changed([](auto& j) { j["rng"]["mt"].erase(0); }),
        changed([](auto& j) { j["rng"]["mt"].push_back(0); }),
        changed([](auto& j) { j["rng"]["mt"][3] = 4294967296ll; }),
        changed([](auto& j) { j["rng"]["mt"][3] = -1; }),
        changed([](auto& j) { j["rng"]["index"] = 625; }),
        changed([](auto& j) { j["rng"]["index"] = -1; }),
        changed([](auto& j) { j["rng"].erase("index"); }),
        changed([](auto& j) { j["rng"] = 3; }),
    };
    // Every malformed header throws FormatError rather than giving a partial header.
    for (const std::string& text : bad) EXPECT_THROW(SessionRecorder::decodeHeader(text), FormatError) << text;

    // Unknown keys such as "x" are ignored, and fields that are absent stay nullopt.
    EXPECT_EQ(SessionRecorder::decodeLine(R"({"a":[1,-2],"e":"keyDown","t":3,"x":null})"),
              (Line{3, "keyDown", std::vector<std::int64_t>{1, -2}, {}, {}}));
    EXPECT_EQ(SessionRecorder::decodeLine(R"({"digest":"ab","t":0})"), (Line{0, {}, {}, {}, "ab"}));
    EXPECT_EQ(SessionRecorder::decodeLine(R"({"e":"releaseKeys"})"), (Line{{}, "releaseKeys", {}, {}, {}}));
    // Unlike decodeHeader, decodeLine answers nullopt on bad input. Here that is a non-object, a
    // non-integer t, a non-array a or one holding a float, INT64_MAX + 1, a non-string e or s, and
    // a null digest.
    for (const char* text : {"", "3", "[1]", R"({"t":1.5})", R"({"t":"1"})", R"({"a":[1.0]})", R"({"a":3})",
                             R"({"a":[9223372036854775808]})", R"({"e":1})", R"({"s":[]})", R"({"digest":null})"})
        EXPECT_EQ(SessionRecorder::decodeLine(text), std::nullopt) << text;
}

}  // namespace
}  // namespace quarvane
