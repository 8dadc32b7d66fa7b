/*
 * Tests for SaveState, which loads a save folder into parsed parts, gives the files back as bytes,
 * names and describes the current level's objects, and writes the files out again. Each test
 * builds save files with SaveFolderBuilder or the level writer, puts them in a temporary folder
 * through SaveFolder, loads them and compares the fields or bytes that come back. The main check
 * is the round trip: files() after a load equals the input bytes, except where a looser form is
 * read and written back in one fixed form.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/GameFolder.h"
#include "save/SaveFiles.h"
#include "save/SaveState.h"
#include "support/Errors.h"
#include "support/IFFWriter.h"
#include "support/LevelFileWriter.h"
#include "support/MiniGame.h"
#include "support/SaveFolderBuilder.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::errorOf;
using testing::SaveFolderBuilder;

// Copies the characters with no terminator, so a file's contents match the literal exactly.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A level whose objects are the item DOOR and the figure GUARD.
Bytes zoneLevel() {
    testing::FigrRecord guard;
    guard.instance = "GUARD";
    return testing::LevelFileWriter()
        .version()
        .record("ITEM", testing::itemRecord("DOOR", {1, 2, 3}))
        .record("FIGR", testing::figrRecord(guard))
        .file();
}

// Writes the files into a fresh folder and loads it.
struct SaveFolder {
    // Each name becomes one file in the temporary folder, which lives as long as this object.
    explicit SaveFolder(const std::map<std::string, Bytes>& files) {
        for (const auto& [name, bytes] : files) folder.write(name, bytes);
    }
    // Reads the folder again on every call, so a test can change files and load once more.
    SaveState load() const { return SaveState::load(folder.path(), std::nullopt); }
    std::string shown() const { return displayPath(folder.path()); }

    testing::TempGameFolder folder;
};

TEST(SaveState, LoadsTheFixedFilesAndGivesBackTheBytesRead) {
    SaveFolderBuilder builder;
    builder.vars.items = {{"_HEALTH", 75}, {"_SCORE", -3}};
    builder.lists = {{"QUESTS", {{"KEY", 4}}}, {"EMPTY", {}}};
    const std::map<std::string, Bytes> files = builder.files();
    SaveFolder save(files);
    // An unknown file is skipped, so the files() check below still matches the builder's output
    // exactly.
    save.folder.write("NOTES.TXT", text("other files are ignored"));
    const SaveState state = save.load();
    EXPECT_TRUE(state.levels.empty());
    EXPECT_EQ(state.misc.level, "TITLE.IFF");
    EXPECT_EQ(state.vars.values().at("_SCORE"), -3);
    EXPECT_EQ(state.files(), files);

    // What changes on the way: DEF values not in shortest decimal form, and the offsets of empty
    // LISTS.FLX entries.
    std::map<std::string, Bytes> loose = files;
    // 007 and -0 parse as 7 and 0 and are written back in shortest form.
    loose["VARS.DEF"] = text("{ VARS\r\n\t_HEALTH = 007\r\n\t_SCORE = -0\r\n}\r\n");
    // Overwrites the empty entry's stored offset with 999 as a 4-byte little-endian value; the
    // write puts 0 there, so the whole file comes back equal to the original.
    put(loose["LISTS.FLX"], 128 + 21, le(999, 4));  // the empty list's offset
    const std::map<std::string, Bytes> written = SaveFolder(loose).load().files();
    EXPECT_EQ(written.at("VARS.DEF"), text("{ VARS\r\n\t_HEALTH = 7\r\n\t_SCORE = 0\r\n}\r\n"));
    EXPECT_EQ(u32(written.at("LISTS.FLX"), 128 + 21), 0);
    EXPECT_EQ(written.at("LISTS.FLX"), files.at("LISTS.FLX"));
    EXPECT_EQ(written.at("MISC.DAT"), files.at("MISC.DAT"));
}

TEST(SaveState, FindsFilesWithoutRegardToCase) {
    const std::map<std::string, Bytes> files = SaveFolderBuilder().files();
    // Each spelling replaces the upper-case name, so MISC.DAT can only be found by ignoring case.
    for (const char* name : {"misc.dat", "Misc.Dat"}) {
        std::map<std::string, Bytes> renamed = files;
        // extract moves the bytes under the new key and drops the old one, so only one spelling
        // exists.
        renamed[name] = renamed.extract("MISC.DAT").mapped();
        EXPECT_EQ(SaveFolder(renamed).load().misc.encode(), files.at("MISC.DAT")) << name;
    }
}

TEST(SaveState, LoadFailures) {
    const std::map<std::string, Bytes> files = SaveFolderBuilder().files();

    std::map<std::string, Bytes> noSounds = files;
    noSounds.erase("SOUNDS.DEF");
    const SaveFolder withoutSounds(noSounds);
    EXPECT_EQ(errorOf([&] { withoutSounds.load(); }), "SOUNDS.DEF not found in " + withoutSounds.shown());
    // The other files are read first: a bad VARS.DEF is reported before the missing file.
    noSounds["VARS.DEF"] = text("nothing");
    // With VARS.DEF broken too, its parse error wins over the missing SOUNDS.DEF.
    EXPECT_EQ(errorOf([&] { SaveFolder(noSounds).load(); }), "not a saved .DEF file");

    for (const SaveFlex& geometry : {SaveFlex::create("", 8, std::vector<SaveFlexEntry>(209)),
                                     SaveFlex::create("", 12, std::vector<SaveFlexEntry>(210))}) {
        std::map<std::string, Bytes> bad = files;
        bad["SCRIPT.DAT"] = geometry.encode();
        EXPECT_EQ(errorOf([&] { SaveFolder(bad).load(); }), "unexpected SCRIPT.DAT geometry");
    }

    // A malformed level file fails the whole load, current level or not.
    std::map<std::string, Bytes> badLevel = files;
    // The ITEM header claims 500 bytes that never follow, and this level is not the one MISC.DAT
    // names.
    badLevel["OTHER.IFF"] = testing::IFFWriter::form("LEVL", {testing::IFFWriter::header("ITEM", 500)});
    EXPECT_EQ(errorOf([&] { SaveFolder(badLevel).load(); }), "malformed IFF chunk sizes");

    testing::TempGameFolder empty;
    // A folder that does not exist fails with the standard filesystem error, not a save format
    // message.
    EXPECT_THROW(SaveState::load(empty.path() / "missing", std::nullopt), fs::filesystem_error);
}

TEST(SaveState, LevelFilesKeepTheirCaseAndAreFoundWithoutIt) {
    SaveFolderBuilder builder;
    // MISC.DAT names the level in lower case while the file is Zone.iff, so finding it needs a
    // case-blind match.
    builder.misc = Misc::create("SAVE", "zone.iff", "HALL");
    builder.levels["Zone.iff"] = zoneLevel();
    const SaveState state = SaveFolder(builder.files()).load();
    ASSERT_EQ(state.levels.size(), 1u);
    // The key keeps the file's own case, without the extension.
    EXPECT_TRUE(state.levels.contains("Zone"));
    const std::map<std::string, Bytes> files = state.files();
    // Written back as Zone.IFF: the stem keeps its case and the extension is upper-cased.
    EXPECT_EQ(files.at("Zone.IFF"), zoneLevel());

    const std::vector<LevelIff::Object> objects = state.levelObjects();
    ASSERT_EQ(objects.size(), 2u);
    // Index 0 gives "-", indices from 1 give tag and name, and one past the objects or a negative
    // index gives the number itself.
    EXPECT_EQ(state.describeObj(0), "-");
    EXPECT_EQ(state.describeObj(1), "ITEM DOOR");
    EXPECT_EQ(state.describeObj(2), "FIGR HERO");
    EXPECT_EQ(state.describeObj(3), "3");
    EXPECT_EQ(state.describeObj(-1), "-1");

    // Another level named in MISC.DAT has no objects here.
    SaveState elsewhere = state;
    // No level is loaded under this name, so object numbers fall back to plain digits.
    elsewhere.misc.level = "CELLAR.IFF";
    EXPECT_TRUE(elsewhere.levelObjects().empty());
    EXPECT_EQ(elsewhere.describeObj(1), "1");

    // The level's name is MISC.DAT's field upper-cased with every ".IFF" taken out, left to right:
    // what is left around a removed one is not searched again.
    for (const auto& [field, name] : std::vector<std::pair<std::string, std::string>>{
             {"zone.iff", "ZONE"}, {"ZONE", "ZONE"}, {"a.iff.IFF", "A"}, {".I.IFFFF", ".IFF"}, {".IF.IFFF", ".IFF"}}) {
        // For ".I.IFFFF" the one ".IFF" starts at index 2; taking it out leaves ".I" + "FF" =
        // ".IFF", which is kept.
        elsewhere.misc.level = field;
        EXPECT_EQ(elsewhere.levelName(), name) << field;
    }

    testing::TempGameFolder out;
    // A file outside the target folder; the write creates the copy subfolder next to it.
    out.write("KEEP.TXT", text("stays"));
    state.write(out.path() / "copy");
    EXPECT_EQ(readWholeFile(out.path() / "copy" / "Zone.IFF"), zoneLevel());
    EXPECT_EQ(SaveState::load(out.path() / "copy", std::nullopt).files(), files);
}

TEST(SaveState, WritesOnlyPlainFileNames) {
    std::map<std::string, Bytes> files = SaveFolderBuilder().files();
    files["../ESCAPE.IFF"] = zoneLevel();
    // Builds the state from bytes in memory, so a level name with a parent step can reach write().
    const SaveState state = SaveState::fromFiles(files, "save", std::nullopt);
    EXPECT_TRUE(state.levels.contains("../ESCAPE"));
    testing::TempGameFolder out;
    // The name is rejected before anything is created, as the next two checks show.
    EXPECT_EQ(errorOf([&] { state.write(out.path() / "save"); }), "save file \"../ESCAPE.IFF\" is not a plain file name");
    EXPECT_FALSE(fs::exists(out.path() / "save"));
    EXPECT_FALSE(fs::exists(out.path() / "ESCAPE.IFF"));
}

TEST(SaveState, LoadsTheMiniGameSaveTemplate) {
    const testing::MiniGameFolder game;
    const auto gamedat = game.game().gamedat();
    ASSERT_TRUE(gamedat);
    const SaveState state = SaveState::load(*gamedat, std::nullopt);
    const std::map<std::string, Bytes> files = testing::MiniGame::standard().gamedat->files();
    EXPECT_EQ(state.files(), files);
    // Packing and unpacking the file map must give back the same map.
    EXPECT_EQ(testing::unpackFileMap(testing::packFileMap(files)), files);  // the fuzz target's container
    ASSERT_TRUE(state.levels.contains("TITLE"));
    EXPECT_EQ(state.levelObjects().size(), 8u);
    EXPECT_EQ(state.describeObj(5), "FIGR HERO");
    EXPECT_EQ(state.describeObj(8), "PLAY PLR");

    const auto records = state.levels.at("TITLE").records();
    // In each record pair, first holds the record's name and second the parsed object; entry 4 is
    // the hero.
    const ObjRec& hero = *records[4].second;
    EXPECT_EQ(hero.aiName(), "HERO_AI");
    EXPECT_EQ(hero.viewCams(), (std::vector<std::string>{"HALL"}));
    EXPECT_EQ(hero.locals()[0], 100);
    EXPECT_EQ(records[6].first.name, "KEY");
    EXPECT_EQ(records[7].second->tag(), "PLAY");
    EXPECT_EQ(state.script.slot(10)->proc()->script(), "GAME.SCP");
}

}  // namespace
}  // namespace quarvane
