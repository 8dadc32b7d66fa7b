/*
 * Tests for FileSettingsStore and the settings-file decoder. Most tests build a StoreFixture over
 * a fresh temporary folder, seed or block the settings file, open a store, and then check three
 * things: its readers, the JSON left on disk, and the lines its RecordingLog collected. A store
 * writes the whole file on each set, so tests read the file back after each change. The cases
 * cover decoding limits (64 levels, signed 64-bit integers, no reals or nulls), coercion in
 * readers, refused values, writes through a temporary file, unreadable files kept aside,
 * non-regular files, symbolic links and round trips of every program key.
 */
#include "host/FileSettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "formats/GameFolder.h"
#include "save/SaveFiles.h"
#include "support/Command.h"
#include "support/RecordingLog.h"
#include "support/TempGameFolder.h"

#include <sys/stat.h>

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::RecordingLog;
using testing::TempGameFolder;

// Copies characters byte for byte; textOf is the inverse, so file bytes compare directly with
// expected text.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A store on <temp>/config/settings.json with a recording log.
struct StoreFixture {
    // Declared first because members initialise in declaration order, and file below is computed
    // from temp.root().
    TempGameFolder temp;
    // A plain field, so a test may point it elsewhere before open(), as
    // AFailedWriteKeepsTheValueForTheNextWrite does.
    fs::path file = temp.root() / "config" / "settings.json";
    // Shared with each store the fixture opens, so the test sees the lines the store logs.
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();

    void put(std::string_view text) {
        fs::create_directories(file.parent_path());
        testing::writeFile(file, bytesOf(text));
    }
    // Each call builds a new store that reads the file as it is now; tests call it again to reopen
    // after writes.
    std::unique_ptr<FileSettingsStore> open() { return std::make_unique<FileSettingsStore>(file, log); }
    std::string contents() const { return textOf(testing::readFile(file)); }
    // Parses with nlohmann rather than the store's decoder, so the on-disk checks do not rest on
    // the code under test.
    nlohmann::json json() const { return nlohmann::json::parse(contents()); }
    // Every name in the settings folder, sorted.
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) names.push_back(entry.path().filename().string());
        // Sorted because directory_iterator order is unspecified; "settings.json" then sorts
        // before any "settings.json.unreadable-..." name, since a prefix comes first.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(SettingsStore, MissingFileGivesAnEmptyStoreSilently) {
    StoreFixture f;
    const auto store = f.open();
    // An absent key gives nullopt from object, string and dictionary, 0 from integer and false
    // from boolean.
    EXPECT_EQ(store->object("Gamma"), std::nullopt);
    EXPECT_EQ(store->integer("Gamma"), 0);
    EXPECT_FALSE(store->boolean("Muted"));
    EXPECT_EQ(store->string("Language"), std::nullopt);
    EXPECT_EQ(store->dictionary("KeyBindingsHID"), std::nullopt);
    EXPECT_TRUE(f.log->lines.empty());
    EXPECT_FALSE(fs::exists(f.file));  // opening writes nothing
}

TEST(SettingsStore, UnreadableFilesAreIgnoredWholeWithOneLine) {
    // 64 opening and 64 closing brackets as the member's value, plus the top-level object, make 65
    // levels.
    std::string deep = std::string(64, '[') + std::string(64, ']');
    const struct {
        const char* name;
        std::string text;
        const char* fault;  // a piece of the decoder's description
    } cases[] = {
        {"zero length", "", "end of input"},
        {"real number", R"({"Gamma": 30, "Musicvol": 1.5})", "1.5 at /Musicvol"},
        {"null", R"({"Gamma": null, "Muted": true})", "null at /Gamma"},
        {"top-level list", R"([{"Gamma": 30}])", "top level is a list"},
        {"top-level number", "30", "top level is not an object"},
        {"integer above 64 bits", R"({"Gamma": 9223372036854775808})", "outside signed 64 bits"},
        {"integer below 64 bits", R"({"Gamma": -9223372036854775809})", "outside signed 64 bits"},
        {"nested real", R"({"KeyBindingsHID": {"up": [72, 0.5]}})", "0.5 at /KeyBindingsHID/up/1"},
        {"65 levels", "{\"A\": " + deep + "}", "nesting deeper than 64 levels"},
        {"trailing text", R"({"Gamma": 30} x)", "parse error"},
        {"bad UTF-8", "{\"GameFolderPath\": \"\xFF\"}", "UTF-8"},
    };
    // A fresh fixture per case, so no file or log line leaks from one case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        f.put(c.text);
        const auto store = f.open();
        EXPECT_EQ(store->object("Gamma"), std::nullopt);
        EXPECT_FALSE(store->boolean("Muted"));
        // Exactly one line: the whole file is dropped, not just the bad member.
        ASSERT_EQ(f.log->lines.size(), 1u);
        const RecordingLog::Line& line = f.log->lines[0];
        EXPECT_TRUE(line.error);
        EXPECT_EQ(line.category, "settings");
        const std::string prefix = "Ignoring unreadable " + displayPath(f.file) + ":";
        EXPECT_EQ(line.message.substr(0, prefix.size()), prefix);
        EXPECT_NE(line.message.find(c.fault), std::string::npos) << line.message;
        // The description must follow the colon directly, with no space.
        EXPECT_NE(line.message[prefix.size()], ' ');
        EXPECT_EQ(f.contents(), c.text);  // left as it is until the first change
    }
}

TEST(SettingsStore, DecoderLimitsAndIntegerForms) {
    // 64 levels in all (the top-level map is the first) are the most the file may hold.
    const std::string deepest = "{\"A\": " + std::string(63, '[') + "7" + std::string(63, ']') + "}";
    const JSONValue::Object decoded = decodeSettingsFile(bytesOf(deepest));
    const JSONValue* value = &decoded.at("A");
    // Steps down through the 63 arrays, taking element 0 at each.
    for (int level = 0; level < 63; ++level) value = &value->get<JSONValue::Array>()->at(0);
    EXPECT_EQ(*value, JSONValue(std::int64_t{7}));

    const auto members = decodeSettingsFile(bytesOf(
        R"({"max": 9223372036854775807, "min": -9223372036854775808, "fraction": 2.0, "exponent": 1e2, "t": true})"));
    EXPECT_EQ(members.at("max"), JSONValue(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(members.at("min"), JSONValue(std::numeric_limits<std::int64_t>::min()));
    // 2.0 and 1e2 decode as integers 2 and 100 because their values are whole, unlike the 1.5
    // refused in the previous test.
    EXPECT_EQ(members.at("fraction"), JSONValue(std::int64_t{2}));
    EXPECT_EQ(members.at("exponent"), JSONValue(std::int64_t{100}));
    EXPECT_EQ(members.at("t"), JSONValue(true));  // a boolean is never an integer

    // Deep input fails cleanly rather than exhausting the stack.
    const std::string huge = "{\"A\": " + std::string(200000, '[');
    EXPECT_THROW(decodeSettingsFile(bytesOf(huge)), SettingsFileError);
}

TEST(SettingsStore, ReadersCoerceBooleansAndIntegersButNotTexts) {
    StoreFixture f;
    f.put(R"({"A": true, "B": 7, "C": "7", "D": false, "E": 0})");
    const auto store = f.open();
    // A boolean read as an integer gives 1, and a non-zero integer reads as true.
    EXPECT_EQ(store->integer("A"), 1);
    EXPECT_TRUE(store->boolean("B"));
    EXPECT_EQ(store->integer("B"), 7);
    // The text "7" is not coerced: integer gives 0 and boolean false, while string returns it as
    // is.
    EXPECT_EQ(store->integer("C"), 0);
    EXPECT_FALSE(store->boolean("C"));
    EXPECT_EQ(store->string("C"), "7");
    EXPECT_EQ(store->object("D"), std::optional<SettingsValue>(false));  // present, unlike an absent key
    EXPECT_FALSE(store->boolean("E"));
    EXPECT_TRUE(f.log->lines.empty());
}

TEST(SettingsStore, ValuesTheFileCannotHoldAreRefusedAndTheOldValueStays) {
    StoreFixture f;
    auto store = f.open();
    // Seeds valid values so the test can show that refusals leave them untouched.
    store->set(SettingsValue::List{1, 2}, "KeyBindings");
    store->set(SettingsValue("/games/q"), "GameFolderPath");
    const std::string before = f.contents();
    SettingsValue deep = SettingsValue::List{};
    // Starting from one empty list, 64 wraps give 65 nested lists, past the 64-level limit once
    // the top-level map is counted.
    for (int level = 0; level < 64; ++level) deep = SettingsValue::List{deep};
    const struct {
        const char* key;
        SettingsValue value;
    } refused[] = {
        {"KeyBindings", SettingsValue::List{1, 2.5}},
        {"Musicvol", 1.5},
        {"GameFolderPath", "/games/\xC3("},  // a Linux path that is not UTF-8
        {"PadBindings", SettingsValue::Map{{"jump\xFF", "a"}}},
        {"Deep", deep},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.key);
        // Cleared so each refusal is checked for its own single line.
        f.log->lines.clear();
        store->set(c.value, c.key);
        // Every kind of refusal (real, non-UTF-8 text or key, too deep) gets the same message.
        EXPECT_EQ(f.log->lines, (std::vector<RecordingLog::Line>{
                                    {true, "settings", std::string("Not storing ") + c.key + ": unsupported value type"}}));
    }
    // The earlier list survives the refused list that holds 2.5.
    EXPECT_EQ(store->object("KeyBindings"), std::optional<SettingsValue>(SettingsValue::List{1, 2}));
    EXPECT_EQ(store->string("GameFolderPath"), "/games/q");
    // Musicvol was never stored, so the refusal left no key behind.
    EXPECT_EQ(store->object("Musicvol"), std::nullopt);
    // Byte-for-byte equal: a refused set does not rewrite the file.
    EXPECT_EQ(f.contents(), before);
    // One bad value blocks nothing after it.
    store->set(SettingsValue(true), "Muted");
    // The file is written again and still holds the earlier GameFolderPath.
    EXPECT_EQ(f.json()["Muted"], true);
    EXPECT_EQ(f.json()["GameFolderPath"], "/games/q");
}

TEST(SettingsStore, EveryChangeRewritesTheFile) {
    StoreFixture f;
    f.put(R"({"Gamma":30})");
    auto store = f.open();
    // Removing a key that is not there still rewrites the file.
    store->set(std::nullopt, "Absent");
    EXPECT_NE(f.contents(), R"({"Gamma":30})");  // rewritten in the store's own form
    EXPECT_EQ(f.json(), nlohmann::json::parse(R"({"Gamma":30})"));
    // nullopt removes the key both from memory and from the file.
    store->set(std::nullopt, "Gamma");
    EXPECT_EQ(f.json(), nlohmann::json::object());
    EXPECT_EQ(store->object("Gamma"), std::nullopt);
    EXPECT_TRUE(f.log->lines.empty());
    EXPECT_EQ(f.folderNames(), std::vector<std::string>{"settings.json"});  // no temporary file left
}

TEST(SettingsStore, BooleansAreWrittenAsLiteralsAndReadBackAsBooleans) {
    StoreFixture f;
    // The store is destroyed at the end of this statement; set has already written the file.
    f.open()->set(SettingsValue(true), "Muted");
    // The boolean is written as the literal true, followed by colon and space.
    EXPECT_NE(f.contents().find("\"Muted\": true"), std::string::npos) << f.contents();
    const auto reopened = f.open();
    EXPECT_EQ(reopened->object("Muted"), std::optional<SettingsValue>(true));
}

TEST(SettingsStore, KeysComeOutSortedAtEveryLevel) {
    StoreFixture f;
    auto store = f.open();
    // Keys are given out of order and in mixed case to test the sort.
    store->set(SettingsValue::Map{{"walk", SettingsValue::List{17, -1}}, {"Up", SettingsValue::List{82, 72}},
                                  {"attack", SettingsValue::List{29, -1}}},
               "KeyBindingsHID");
    store->set(SettingsValue(2), "ArtScale");
    const std::string text = f.contents();
    const auto at = [&](std::string_view name) { return text.find("\"" + std::string(name) + "\""); };
    EXPECT_LT(at("ArtScale"), at("KeyBindingsHID"));
    EXPECT_LT(at("Up"), at("attack"));  // byte order: capitals first
    EXPECT_LT(at("attack"), at("walk"));
    EXPECT_NE(text.find('\n'), std::string::npos);  // pretty-printed
    // The store's own decoder reads its output back, giving two top-level members.
    EXPECT_EQ(decodeSettingsFile(bytesOf(text)).size(), 2u);
}

TEST(SettingsStore, AFailedWriteKeepsTheValueForTheNextWrite) {
    StoreFixture f;
    // A file where the settings folder should be: the folder cannot be created.
    const fs::path blocker = f.temp.root() / "config";
    testing::writeFile(blocker, bytesOf("not a folder"));
    // The path lies beneath a plain file, so creating the folders fails.
    f.file = blocker / "Quarvane" / "settings.json";
    auto store = f.open();
    store->set(SettingsValue(45), "Gamma");
    ASSERT_EQ(f.log->lines.size(), 1u);
    EXPECT_TRUE(f.log->lines[0].error);
    EXPECT_EQ(f.log->lines[0].category, "settings");
    const std::string prefix = "Could not write " + displayPath(f.file) + ":";
    EXPECT_EQ(f.log->lines[0].message.substr(0, prefix.size()), prefix) << f.log->lines[0].message;
    // The value stays in memory even though the write failed.
    EXPECT_EQ(store->integer("Gamma"), 45);

    // With the blocker gone, the next set can create the folders.
    fs::remove(blocker);
    store->set(SettingsValue("E"), "Language");
    // No new log line, and both keys reach the file: the value from the failed write is carried
    // into this one.
    EXPECT_EQ(f.log->lines.size(), 1u);
    EXPECT_EQ(f.json(), nlohmann::json::parse(R"({"Gamma": 45, "Language": "E"})"));
}

TEST(SettingsStore, AWriteThatFailsPartWayLeavesTheOldFile) {
    StoreFixture f;
    auto store = f.open();
    store->set(SettingsValue(30), "Gamma");
    const std::string before = f.contents();
    // Clears the global hook even if an assertion leaves the test early, so later tests run
    // without it.
    struct HookGuard {
        ~HookGuard() { afterTemporaryFileWritten = nullptr; }
    } guard;
    // Called with the temporary file's path once it is written; throwing here stands for a failure
    // before it replaces the settings file.
    afterTemporaryFileWritten = [](const fs::path& temporary) {
        throw fs::filesystem_error("cannot rename", temporary, std::make_error_code(std::errc::no_space_on_device));
    };
    store->set(SettingsValue(60), "Gamma");
    afterTemporaryFileWritten = nullptr;
    // The old contents survive, and the next check shows the temporary file was removed.
    EXPECT_EQ(f.contents(), before);
    EXPECT_EQ(f.folderNames(), std::vector<std::string>{"settings.json"});
    ASSERT_EQ(f.log->lines.size(), 1u);
    // The message is the path, a colon, then the error code's text with no space.
    EXPECT_EQ(f.log->lines[0].message, "Could not write " + displayPath(f.file) + ":" +
                                           std::make_error_code(std::errc::no_space_on_device).message());
    // A bare write() stores the in-memory 60 that the failed set kept.
    store->write();
    EXPECT_EQ(f.json()["Gamma"], 60);
}

TEST(SettingsStore, AnUnreadableFileIsKeptAsideBeforeTheFirstWrite) {
    StoreFixture f;
    // The 1.5 makes the whole file unreadable, so GameFolderPath is lost from the store.
    f.put(R"({"GameFolderPath": "/games/q", "Musicvol": 1.5})");
    // Opening logs the "Ignoring unreadable" line; the first set keeps the file aside and then
    // writes.
    f.open()->set(SettingsValue(true), "Muted");
    std::vector<std::string> names = f.folderNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "settings.json");
    // rfind at position 0 checks that the name starts with this prefix; the suffix is not checked.
    EXPECT_EQ(names[1].rfind("settings.json.unreadable-", 0), 0u) << names[1];
    EXPECT_EQ(textOf(testing::readFile(f.file.parent_path() / names[1])), R"({"GameFolderPath": "/games/q", "Musicvol": 1.5})");
    EXPECT_EQ(f.json(), nlohmann::json::parse(R"({"Muted": true})"));
    ASSERT_EQ(f.log->lines.size(), 2u);
    EXPECT_EQ(f.log->lines[1].category, "settings");
    EXPECT_EQ(f.log->lines[1].message, "Kept unreadable settings as " + displayPath(f.file.parent_path() / names[1]));

    // A second spoiled file in the same second never replaces the first copy; later writes keep
    // nothing more aside.
    f.put("{");
    auto store = f.open();
    // Two sets: only the first keeps the spoiled file aside, so three names result, not four.
    store->set(SettingsValue(1), "A");
    store->set(SettingsValue(2), "B");
    names = f.folderNames();
    ASSERT_EQ(names.size(), 3u);
    // The earlier copy is untouched and the new copy holds "{".
    EXPECT_EQ(textOf(testing::readFile(f.file.parent_path() / names[1])), R"({"GameFolderPath": "/games/q", "Musicvol": 1.5})");
    EXPECT_EQ(textOf(testing::readFile(f.file.parent_path() / names[2])), "{");
    EXPECT_EQ(f.json(), nlohmann::json::parse(R"({"A": 1, "B": 2})"));
}

TEST(SettingsStore, AnythingButARegularFileIsNeverReadMovedOrWrittenOver) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        fs::file_type type;
    } cases[] = {
        {"named pipe", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }, fs::file_type::directory},
        {"link to a named pipe",
         [](const fs::path& file) {
             ASSERT_EQ(mkfifo((file.parent_path() / "pipe").c_str(), 0600), 0);
             // A relative link target, resolved against the link's own folder.
             fs::create_symlink("pipe", file);
         },
         fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture f;
        fs::create_directories(f.file.parent_path());
        c.make(f.file);
        // Taken before opening, so the test can show that nothing was added, moved or removed.
        const std::vector<std::string> names = f.folderNames();
        auto store = f.open();  // a pipe without a writer would block a read for ever
        EXPECT_EQ(store->object("Gamma"), std::nullopt);
        store->set(SettingsValue(45), "Gamma");
        EXPECT_EQ(store->integer("Gamma"), 45);
        // fs::status follows links, so the link case still reports fifo.
        EXPECT_EQ(fs::status(f.file).type(), c.type);
        EXPECT_EQ(f.folderNames(), names);
        ASSERT_EQ(f.log->lines.size(), 2u);
        // Both the read and the write give the same description, "not a regular file".
        EXPECT_EQ(f.log->lines[0].message, "Ignoring unreadable " + displayPath(f.file) + ":not a regular file");
        EXPECT_EQ(f.log->lines[1].message, "Could not write " + displayPath(f.file) + ":not a regular file");
    }
}

TEST(SettingsStore, ASymbolicLinkIsReadAndWrittenThrough) {
    StoreFixture f;
    fs::create_directories(f.file.parent_path());
    const fs::path real = f.temp.root() / "dotfiles" / "settings.json";
    fs::create_directories(real.parent_path());
    testing::writeFile(real, bytesOf(R"({"Gamma": 5})"));
    // Resolved from the config folder, leading to dotfiles/settings.json.
    fs::create_symlink("../dotfiles/settings.json", f.file);
    auto store = f.open();
    EXPECT_EQ(store->integer("Gamma"), 5);
    store->set(SettingsValue(true), "Muted");
    // The link stays in place; the new contents land in the target.
    EXPECT_TRUE(fs::is_symlink(f.file));
    EXPECT_EQ(nlohmann::json::parse(textOf(testing::readFile(real))), nlohmann::json::parse(R"({"Gamma": 5, "Muted": true})"));

    // An unreadable target is kept aside beside itself; the link stays and leads to the new file.
    testing::writeFile(real, bytesOf("{"));
    store = f.open();
    store->set(SettingsValue(1), "A");
    EXPECT_TRUE(fs::is_symlink(f.file));
    EXPECT_EQ(f.json(), nlohmann::json::parse(R"({"A": 1})"));
    // The config folder still holds only the link; the copy lands beside the target.
    EXPECT_EQ(f.folderNames(), std::vector<std::string>{"settings.json"});
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(real.parent_path())) beside.push_back(entry.path().filename().string());
    std::sort(beside.begin(), beside.end());
    // beside[0] is the new settings.json, beside[1] the kept copy.
    ASSERT_EQ(beside.size(), 2u);
    EXPECT_EQ(beside[1].rfind("settings.json.unreadable-", 0), 0u) << beside[1];
    EXPECT_EQ(textOf(testing::readFile(real.parent_path() / beside[1])), "{");

    // A link to a file not yet there makes it.
    fs::remove(real);
    store = f.open();
    store->set(SettingsValue(2), "B");
    EXPECT_TRUE(fs::is_symlink(f.file));
    EXPECT_EQ(nlohmann::json::parse(textOf(testing::readFile(real))), nlohmann::json::parse(R"({"B": 2})"));
}

TEST(SettingsStore, EveryKeyOfTheProgramRoundTripsWithItsJsonType) {
    using J = nlohmann::json::value_t;
    // Nested maps of lists and texts, for the binding keys.
    const SettingsValue::Map hid{{"up", SettingsValue::List{82, -1}}, {"kick", SettingsValue::List{226, 4}}};
    const SettingsValue::Map legacy{{"up", SettingsValue::List{126}}};
    const SettingsValue::Map pad{{"up", "dpadUp"}, {"kick", "a"}};
    const struct {
        const char* key;
        SettingsValue value;
        J type;
    } table[] = {
        {"ArtOffered", true, J::boolean},
        {"ArtScale", 4, J::number_integer},
        {"CorrectAspect", false, J::boolean},
        {"DataNoticeShown", "/games/q\nDATA/1.FNT", J::string},
        {"FullScreen", true, J::boolean},
        {"GameFolderPath", "/home/u/Quarvane “copy”", J::string},
        {"Gamma", -30, J::number_integer},
        {"KeyBindings", legacy, J::object},
        {"KeyBindingsHID", hid, J::object},
        {"Language", "G", J::string},
        {"MusicDevice", "adlib", J::string},
        {"Musicvol", 0, J::number_integer},
        {"Muted", false, J::boolean},
        {"PadBindings", pad, J::object},
        {"ReadableText", true, J::boolean},
        {"SoundFont", "/usr/share/sounds/sf2/a b.sf2", J::string},
        {"Soundvol", std::int64_t{1} << 40, J::number_integer},
        {"Subtitles", false, J::boolean},
    };
    StoreFixture f;
    {
        auto store = f.open();
        for (const auto& row : table) store->set(row.value, row.key);
    }
    EXPECT_TRUE(f.log->lines.empty());
    const nlohmann::json file = f.json();
    const auto reopened = f.open();
    // One member per row: the store added no keys of its own.
    ASSERT_EQ(file.size(), std::size(table));
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        const J type = file.at(row.key).type();
        // nlohmann reads a non-negative integer as unsigned.
        EXPECT_EQ(type == J::number_unsigned ? J::number_integer : type, row.type);
        // A reopened store gives back each value equal to the one set.
        EXPECT_EQ(reopened->object(row.key), std::optional<SettingsValue>(row.value));
    }
    // List order survives the round trip.
    EXPECT_EQ(file.at("KeyBindingsHID").at("kick"), nlohmann::json::parse("[226, 4]"));
}

TEST(SettingsStore, JsonValuesConvertBothWays) {
    const SettingsValue plain = SettingsValue::Map{{"a", SettingsValue::List{true, 3, "x", SettingsValue::Map{}}}};
    // from yields nullopt when the value cannot be held as JSON.
    const std::optional<JSONValue> converted = JSONValue::from(plain);
    ASSERT_TRUE(converted.has_value());
    // native() converts back, giving a value equal to the original.
    EXPECT_EQ(converted->native(), plain);
    EXPECT_EQ(JSONValue::from(SettingsValue(1)), JSONValue(std::int64_t{1}));
    // Integer 1 and boolean true stay distinct after conversion.
    EXPECT_NE(JSONValue::from(SettingsValue(1)), JSONValue(true));
    // A real is refused even when whole, although the file decoder accepts 2.0 from text.
    EXPECT_EQ(JSONValue::from(SettingsValue(0.0)), std::nullopt);
    // One real nested deep inside refuses the whole map.
    EXPECT_EQ(JSONValue::from(SettingsValue::Map{{"a", SettingsValue::List{1, 2.0}}}), std::nullopt);
}

}  // namespace
}  // namespace quarvane
