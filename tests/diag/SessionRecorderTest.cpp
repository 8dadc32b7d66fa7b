// The recording lines: their JSON form, how they reach session.jsonl, and the depth rule of a
// recorded call.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "diag/SessionRecorder.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using Line = SessionRecorder::Line;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SessionRecorder, FolderNames) {
    const std::filesystem::path logs = "/tmp/logs";
    EXPECT_EQ(SessionRecorder::directoryIn(logs), logs / "Session");
    EXPECT_EQ(SessionRecorder::previousDirectoryOf(logs / "Session"), logs / "Session.previous");
    EXPECT_EQ(SessionRecorder::previousDirectoryOf(logs / "Session/"), logs / "Session.previous");
    EXPECT_EQ(SessionRecorder(logs / "Session").previousDirectory(), logs / "Session.previous");
}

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

TEST(SessionRecorderLines, WriteAppendsOneLineEachAndCreateStartsAfresh) {
    testing::TempGameFolder folder;
    const auto file = folder.path() / "session.jsonl";
    folder.write("session.jsonl", "old\n");

    SessionRecorder recorder(folder.path());
    recorder.write(Line{1, "setKeyMods", std::vector<std::int64_t>{4}, {}, {}}, false);
    EXPECT_EQ(fileText(file), "old\n{\"a\":[4],\"e\":\"setKeyMods\",\"t\":1}\n");
    recorder.write(Line{1, "monitorKey", {}, "\xC0", {}}, false);  // not encodable: dropped
    recorder.write(Line{2, "releaseKeys", {}, {}, {}}, false);
    EXPECT_EQ(fileText(file), "old\n{\"a\":[4],\"e\":\"setKeyMods\",\"t\":1}\n{\"e\":\"releaseKeys\",\"t\":2}\n");

    recorder.write(Line{3, "refillHealth", {}, {}, {}}, true);
    recorder.write(Line{4, "releaseKeys", {}, {}, {}}, false);
    EXPECT_EQ(fileText(file), "{\"e\":\"refillHealth\",\"t\":3}\n{\"e\":\"releaseKeys\",\"t\":4}\n");

    // A second recorder on the same folder appends behind the first one's lines.
    SessionRecorder(folder.path()).write(Line{5, {}, {}, {}, "00"}, false);
    EXPECT_EQ(fileText(file), "{\"e\":\"refillHealth\",\"t\":3}\n{\"e\":\"releaseKeys\",\"t\":4}\n{\"digest\":\"00\",\"t\":5}\n");
}

TEST(SessionRecorderLines, AFolderThatCannotBeWrittenIsIgnored) {
    testing::TempGameFolder folder;
    SessionRecorder missing(folder.path() / "no" / "such");
    missing.write(Line{1, "releaseKeys", {}, {}, {}}, false);
    missing.write(Line{1, "releaseKeys", {}, {}, {}}, true);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "no"));

    // A folder that appears later is written to from then on.
    std::filesystem::create_directories(folder.path() / "no" / "such");
    missing.write(Line{2, "releaseKeys", {}, {}, {}}, false);
    EXPECT_EQ(fileText(folder.path() / "no" / "such" / "session.jsonl"), "{\"e\":\"releaseKeys\",\"t\":2}\n");
}

TEST(SessionRecorderLines, OnlyTheOutermostCallIsWrittenAndTheDepthAlwaysComesBack) {
    testing::TempGameFolder folder;
    const auto recorder = std::make_shared<SessionRecorder>(folder.path());
    const auto line = [](std::string e) { return Line{0, std::move(e), {}, {}, {}}; };
    {
        const SessionRecorder::Call outer(recorder, line("keyEvent"));
        EXPECT_EQ(recorder->depth, 1);
        {
            const SessionRecorder::Call inner(recorder, line("keyDown"));
            EXPECT_EQ(recorder->depth, 2);
        }
        const SessionRecorder::Call quiet(recorder);
        EXPECT_EQ(recorder->depth, 2);
        const SessionRecorder::Call inner(recorder, line("keyUp"));
    }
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
    EXPECT_EQ(recorder->depth, 0);
    EXPECT_EQ(fileText(folder.path() / "session.jsonl"), "{\"e\":\"keyEvent\",\"t\":0}\n{\"e\":\"setKeyMods\",\"t\":0}\n");

    // Without a recorder the rule does nothing.
    const SessionRecorder::Call none(nullptr, line("keyDown"));
    const SessionRecorder::Call quietNone(nullptr);
}

}  // namespace
}  // namespace quarvane
