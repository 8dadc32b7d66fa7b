/*
 * Exercises the save-slot paths of World and GameSession: saveNative packs the running game into a
 * GAMEn.IM1 archive, and loadNative unpacks a slot into GAMEn.d and builds a parked session in
 * pendingLoad, leaving the running game alone. A failure sets fileError with the slot, whether it
 * was a load, and the player's text, and logs a "save:" or "load:" warning. StagedSaveFolder
 * commits an unpacked archive over the slot's folder and puts back what an interrupted commit left
 * beside it. GameSession::fromNativeState builds a session straight from a save folder. SlotGame
 * and expectSameState drive the full round trip: export, save, load, compare, then save again to
 * the same bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>

#include <sys/resource.h>

#include "formats/FormatError.h"
#include "formats/GameFolder.h"
#include "game/Settings.h"
#include "render/FlicPlayer.h"
#include "save/Im1.h"
#include "save/SaveFiles.h"
#include "save/SaveState.h"
#include "save/SaveWrite.h"
#include "save/StagedSaveFolder.h"
#include "script/ScriptVM.h"
#include "script/ScriptValue.h"
#include "support/Errors.h"
#include "support/MiniGame.h"
#include "support/SaveFolderBuilder.h"
#include "support/TempGameFolder.h"
#include "support/WorldHarness.h"
#include "world/GameResources.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::MiniGame;
using testing::SaveFolderBuilder;
using testing::WorldHarness;

// Counts exact matches, so a test can tell a warning logged once from one logged again on a
// repeated failure.
std::int64_t count(const World& w, const std::string& text) {
    return std::count(w.warnings().begin(), w.warnings().end(), text);
}

Bytes fileBytes(const fs::path& path) { return readWholeFile(path); }

// The standard game with the level CHAOS (TITLE's objects, TITLE's scripts), which only saves name.
MiniGame chaosGame() {
    MiniGame game = MiniGame::standard();
    game.levels["CHAOS"] = MiniGame::titleLevel();
    // The level lines are copied first because pushing CHAOS onto game.scripts->levels while
    // iterating it could invalidate the loop's iterators.
    const auto levels = game.scripts->levels;
    for (const auto& [level, lines] : levels)
        if (level == MiniGame::title) game.scripts->levels.push_back({"CHAOS", lines});
    return game;
}

TEST(SaveSlots, WithoutAFolderOrASaveTheSlotFailsWithThePlayersMessage) {
    WorldHarness h;
    World& w = h.world();
    // Three failed saves leave a single warning of this text, while each call still returns
    // nullopt.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.saveNative(2), std::nullopt);
    EXPECT_EQ(count(w, "save: no saves folder"), 1);
    EXPECT_EQ(w.fileError, (FileError{false, 2, "There is no saves folder."}));

    // With a saves folder but no GAME7.IM1, the load fails with the "no saved game" text and parks
    // nothing.
    w.savesDir = h.folder.savesDir();
    EXPECT_EQ(w.loadNative(7), nullptr);
    EXPECT_EQ(count(w, "load: no save in slot 7"), 1);
    EXPECT_EQ(w.fileError, (FileError{true, 7, "There is no saved game in this slot."}));
    EXPECT_EQ(w.pendingLoad, nullptr);

    // No slot has a negative number, whatever file bears the name.
    fs::copy_file(h.folder.savesDir() / "GAME3.IM1", h.folder.savesDir() / "GAME-3.IM1");
    EXPECT_EQ(w.loadNative(-3), nullptr);
    EXPECT_EQ(w.fileError, (FileError{true, -3, "There is no saved game in this slot."}));
}

TEST(SaveSlots, ALoadUnpacksTheSlotAndParksTheSessionLeavingTheRunningGame) {
    WorldHarness h;
    World& w = h.world();
    const fs::path saves = h.folder.savesDir();
    w.savesDir = saves;
    w.settings->sound = 40;
    // Slot 7 gets a copy of the harness's valid slot 3 archive.
    fs::copy_file(saves / "GAME3.IM1", saves / "GAME7.IM1");

    // What an earlier load and the player left in the slot's folder.
    const fs::path folder = saves / "GAME7.d";
    // The link targets live outside the slot's folder so the test can see whether the unpack
    // writes through them.
    testing::TempGameFolder outside;
    const fs::path target = outside.write("TARGET.TXT", Bytes{1, 2, 3});
    const fs::path misc = outside.write("MISC.DAT", Bytes{4, 5, 6});
    fs::create_directories(folder / "OLD");
    writeWholeFile(folder / "OLD" / "CELLAR.IFF", Bytes{7});
    writeWholeFile(folder / "CELLAR.IFF", Bytes{8});
    fs::create_symlink(target, folder / "LINK.TXT");
    fs::create_symlink(misc, folder / "MISC.DAT");

    const std::string level = w.level;
    const std::vector<std::string> figures = w.figures.keys();
    const std::size_t processes = h.vm().processes().size();
    // The load returns a new session and parks it in pendingLoad; nothing about the running world
    // changes until that session is taken up.
    const std::shared_ptr<GameSession> loaded = w.loadNative(7);
    ASSERT_NE(loaded, nullptr) << (w.warnings().empty() ? "" : w.warnings().back());
    EXPECT_EQ(w.pendingLoad, loaded);
    EXPECT_EQ(w.fileError, std::nullopt);

    // A level file left at the top of the folder is removed, but the same name inside a subfolder
    // survives.
    EXPECT_FALSE(fs::exists(folder / "CELLAR.IFF"));  // a stale level file never joins the save
    EXPECT_EQ(fileBytes(folder / "OLD" / "CELLAR.IFF"), Bytes{7});
    // LINK.TXT is not in the archive, so the link and its target are left as they were.
    EXPECT_TRUE(fs::is_symlink(folder / "LINK.TXT"));
    EXPECT_EQ(fileBytes(target), (Bytes{1, 2, 3}));
    // MISC.DAT is in the archive, so the link is replaced by a regular file and the file it
    // pointed to keeps its bytes.
    EXPECT_FALSE(fs::is_symlink(folder / "MISC.DAT"));  // replaced, not written through
    EXPECT_EQ(fileBytes(misc), (Bytes{4, 5, 6}));
    const Im1::Unpacked archive = Im1::unpack(fileBytes(saves / "GAME7.IM1"));
    for (const auto& [name, data] : archive.files) EXPECT_EQ(fileBytes(folder / name), data) << name;

    // The running game keeps its level, figures, VM and process count after the load.
    EXPECT_EQ(w.level, level);
    EXPECT_EQ(w.figures.keys(), figures);
    EXPECT_EQ(w.vm(), &h.vm());
    EXPECT_EQ(h.vm().processes().size(), processes);

    World& next = loaded->world();
    EXPECT_EQ(next.level, MiniGame::title);
    EXPECT_EQ(loaded->loadedFrom(), folder);
    EXPECT_EQ(next.stateDirectory, folder);
    EXPECT_EQ(next.savesDir, saves);
    EXPECT_EQ(next.settings, w.settings);
    // The first sound the new world logs carries the shared settings' sound value of 40.
    EXPECT_EQ(next.sfxLog.front().sfx, 40);
    EXPECT_TRUE(next.ambientPending);
    EXPECT_FALSE(next.resumed.empty());
}

TEST(SaveSlots, ADamagedArchiveFailsWithTheReadersTextAndKeepsThePendingLoad) {
    WorldHarness h;
    World& w = h.world();
    const fs::path saves = h.folder.savesDir();
    w.savesDir = saves;
    const std::shared_ptr<GameSession> first = w.loadNative(MiniGame::usedSlot);
    ASSERT_NE(first, nullptr);

    Bytes damaged = fileBytes(saves / "GAME3.IM1");
    // Halving the archive gives a truncation; errorOf captures the reader's own text so the
    // expected message matches exactly.
    damaged.resize(damaged.size() / 2);
    writeWholeFile(saves / "GAME7.IM1", damaged);
    const std::string text = testing::errorOf([&] { Im1::unpack(damaged); });
    ASSERT_NE(text, "(no error)");
    EXPECT_EQ(w.loadNative(7), nullptr);
    EXPECT_EQ(count(w, "load: slot 7: " + text), 1);
    EXPECT_EQ(w.fileError, (FileError{true, 7, text}));
    // The earlier successful load stays parked after this failure.
    EXPECT_EQ(w.pendingLoad, first);

    // A file where the slot's folder goes: the file system's own words reach the player.
    writeWholeFile(saves / "GAME7.IM1", fileBytes(saves / "GAME3.IM1"));
    // A regular file named GAME7.d stands where the slot's folder must go, so creating the folder
    // fails, and the file system's message becomes the expected text.
    writeWholeFile(saves / "GAME7.d", Bytes{1});
    std::string system;
    try {
        fs::create_directories(saves / "GAME7.d");
    } catch (const fs::filesystem_error& e) {
        system = e.code().message();
    }
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(w.loadNative(7), nullptr);
    EXPECT_EQ(w.fileError, (FileError{true, 7, system}));
    // rfind with position 0 checks only that the warning starts with the slot prefix.
    EXPECT_EQ(w.warnings().back().rfind("load: slot 7: ", 0), 0u);
    EXPECT_EQ(w.pendingLoad, first);
}

// Every regular file directly in a folder, by name.
std::map<std::string, Bytes> filesIn(const fs::path& folder) {
    // Only regular entries are kept, so subfolders are left out of the comparison.
    std::map<std::string, Bytes> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = fileBytes(entry.path());
    return files;
}

// Every name in a folder.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Writes beyond `bytes` fail with EFBIG ("File too large") while it lives, as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that writing past the limit fails with EFBIG instead of ending the
    // test process; only the soft limit is lowered, and the old limit and handler are saved first.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and the signal handler so that later writes in the same process are not
    // cut short.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    // Copying is deleted so that two objects can never restore the same saved limit twice.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

TEST(SaveSlots, ARefusedLoadLeavesTheRunningGamesFolderForItsNextSave) {
    WorldHarness h;
    const fs::path saves = h.folder.savesDir();
    h.world().savesDir = saves;
    fs::copy_file(saves / "GAME3.IM1", saves / "GAME7.IM1");
    const std::shared_ptr<GameSession> running = h.world().loadNative(7);
    ASSERT_NE(running, nullptr) << h.world().warnings().back();
    World& w = running->world();
    const fs::path folder = saves / "GAME7.d";
    ASSERT_EQ(w.stateDirectory, folder);
    const std::map<std::string, Bytes> own = filesIn(folder);
    // A save taken before the refused loads gives the bytes that the final save must match; it is
    // removed so slot 8 is free again.
    const std::optional<fs::path> before = w.saveNative(8);
    ASSERT_TRUE(before) << w.warnings().back();
    const Bytes expected = fileBytes(*before);
    fs::remove(*before);

    // A well-formed archive whose MISC.DAT is one byte short: the load is refused.
    Im1::Unpacked archive = Im1::unpack(fileBytes(saves / "GAME7.IM1"));
    // The archive still unpacks, but its MISC.DAT is one byte short, so building the session
    // fails.
    archive.files.at("MISC.DAT").pop_back();
    writeWholeFile(saves / "GAME7.IM1", Im1::pack(archive.files, ByteView(archive.picture)));
    // What a load killed part-way left, beside what is not such a leftover.
    fs::create_directories(saves / ".GAME7.d.123.tmp" / "DEEP");
    writeWholeFile(saves / ".GAME7.d.123.tmp" / "DEEP" / "MISC.DAT", Bytes{1});
    fs::create_directories(saves / ".GAME7.d.x.tmp");
    fs::create_directories(saves / ".GAME8.d.5.tmp");
    const std::set<std::string> names = namesIn(saves);

    EXPECT_EQ(w.loadNative(7), nullptr);
    ASSERT_TRUE(w.fileError);
    EXPECT_TRUE(w.fileError->load);
    EXPECT_EQ(w.warnings().back().rfind("load: slot 7: ", 0), 0u) << w.warnings().back();
    // The warning must not show the temporary folder the archive was unpacked into.
    EXPECT_EQ(w.warnings().back().find(".tmp"), std::string::npos) << w.warnings().back();
    EXPECT_EQ(w.pendingLoad, nullptr);
    EXPECT_EQ(filesIn(folder), own);
    std::set<std::string> left = names;
    left.erase(".GAME7.d.123.tmp");
    EXPECT_EQ(namesIn(saves), left);

    // A save without its MISC.DAT names the slot's folder, not the fresh one it was unpacked into.
    archive.files.erase("MISC.DAT");
    writeWholeFile(saves / "GAME7.IM1", Im1::pack(archive.files, ByteView(archive.picture)));
    EXPECT_EQ(w.loadNative(7), nullptr);
    // The missing file is reported against the slot's folder as displayPath shows it.
    EXPECT_EQ(w.warnings().back(), "load: slot 7: MISC.DAT not found in " + displayPath(folder));
    EXPECT_EQ(filesIn(folder), own);
    EXPECT_EQ(namesIn(saves), left);

    // A disk that fills up part-way through the unpack leaves the folder as whole.
    writeWholeFile(saves / "GAME7.IM1", Im1::pack({{"CELLAR.IFF", Bytes{1}}, {"MISC.DAT", Bytes(4096, 7)}}, std::nullopt));
    {
        FileSizeLimit full(1024);
        EXPECT_EQ(w.loadNative(7), nullptr);
    }
    EXPECT_EQ(w.fileError, (FileError{true, 7, std::make_error_code(std::errc::file_too_large).message()}));
    EXPECT_EQ(filesIn(folder), own);
    EXPECT_EQ(namesIn(saves), left);

    // The running game still saves from its own files.
    const std::optional<fs::path> after = w.saveNative(8);
    ASSERT_TRUE(after) << w.warnings().back();
    EXPECT_EQ(fileBytes(*after), expected);
}

TEST(SaveSlots, ALoadPutsBackWhatALoadKilledPartWayTookOutOfTheSlotsFolder) {
    // What a commit killed part-way leaves beside GAME1.d: the old folder (the old save and the
    // player's KEEP) standing or set aside, and the fresh folder (the new save with the player's SUB
    // and LINK.TXT carried out of the old folder). A leftover of regular files only is always there.
    struct Cut {
        const char* what;
        bool stands, setAside, fresh;
        const char* carriedTo;             // where SUB and LINK.TXT are after the next load
        std::set<std::string> leftovers;  // what is still beside GAME1.d
    };
    const Cut cuts[] = {
        {"between setting the old folder aside and moving the new one in", false, true, true, "GAME1.d", {}},
        {"while carrying out the old folder's entries", true, false, true, "GAME1.d", {}},
        {"before the set-aside old folder was removed", true, true, false, "", {}},
        {"with nothing to put back", false, false, true, ".GAME1.d.654321.tmp", {".GAME1.d.654321.tmp", ".GAME1.d.777.tmp"}},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        testing::TempGameFolder saves;
        const fs::path target = saves.writeBeside("TARGET.TXT", Bytes{4});
        const fs::path folder = saves.path() / "GAME1.d";
        if (cut.stands) {
            saves.write("GAME1.d/MISC.DAT", Bytes{1});
            saves.write("GAME1.d/KEEP/NOTE.TXT", Bytes{5});
        }
        // A set-aside old folder sits inside its own temporary folder under the slot's folder
        // name.
        if (cut.setAside) saves.write(".GAME1.d.123456.tmp/GAME1.d/MISC.DAT", Bytes{1});
        if (cut.fresh) {
            saves.write(".GAME1.d.654321.tmp/MISC.DAT", Bytes{2});
            saves.write(".GAME1.d.654321.tmp/SUB/NOTE.TXT", Bytes{6});
            fs::create_symlink(target, saves.path() / ".GAME1.d.654321.tmp" / "LINK.TXT");
        }
        saves.write(".GAME1.d.777.tmp/CELLAR.IFF", Bytes{7});

        // The archive holds only MISC.DAT with byte 3; commit both repairs the leftovers and
        // installs this save, so the checks below see the combined result.
        StagedSaveFolder staged(Im1::pack({{"MISC.DAT", Bytes{3}}}, std::nullopt), folder);
        staged.commit();
        EXPECT_EQ(fileBytes(folder / "MISC.DAT"), Bytes{3});
        if (cut.stands) EXPECT_EQ(fileBytes(folder / "KEEP" / "NOTE.TXT"), Bytes{5});
        if (cut.fresh) {
            const fs::path carried = saves.path() / cut.carriedTo;
            EXPECT_EQ(fileBytes(carried / "SUB" / "NOTE.TXT"), Bytes{6});
            EXPECT_TRUE(fs::is_symlink(carried / "LINK.TXT"));
        }
        // Whichever leftover is put back, the old folder is never nested inside the new one.
        EXPECT_FALSE(fs::exists(folder / "GAME1.d"));  // an old folder is never put inside the new one
        std::set<std::string> names = cut.leftovers;
        names.insert("GAME1.d");
        EXPECT_EQ(namesIn(saves.path()), names);
        EXPECT_EQ(fileBytes(target), Bytes{4});
    }
}

// A save folder for CHAOS written beside the game.
struct ChaosSave {
    ChaosSave() : folder(chaosGame()), resources(std::make_shared<GameResources>(folder.game())) {
        // The level name is written in lower case and the camera left empty; the CHAOS level file
        // holds TITLE's objects.
        save.misc = Misc::create("GAME1.IM1", "chaos.iff", "");
        save.levels["CHAOS.IFF"] = MiniGame::titleLevel();
    }
    std::shared_ptr<GameSession> load() {
        // Each load writes the builder's current files, so a test can change the save before
        // calling it.
        save.writeTo(directory.path());
        return GameSession::fromNativeState(resources, directory.path());
    }

    testing::MiniGameFolder folder;
    std::shared_ptr<GameResources> resources;
    SaveFolderBuilder save;
    testing::TempGameFolder directory;
};

TEST(SaveSlots, FromNativeStateBuildsTheSavedLevelWithItsVariablesListsAndCamera) {
    ChaosSave c;
    c.save.misc.autoCamera = 1;
    // A variable the scripts never declare is dropped rather than created.
    c.save.vars.items = {{"_score", 5}, {"_NOT_DECLARED", 9}};
    // Lists keep their saved order, and their entries' times are kept beside them; an empty list
    // still comes back.
    c.save.lists = {{"QUESTS", {{"KEY_FOUND", 40}, {"DOOR", 41}}}, {"EMPTY", {}}};
    const std::shared_ptr<GameSession> s = c.load();
    World& w = s->world();
    EXPECT_EQ(w.level, "CHAOS");
    EXPECT_EQ(s->vm().globals.at("_score"), ScriptValue::ofInt(5));
    EXPECT_FALSE(s->vm().globals.contains("_not_declared"));
    EXPECT_FALSE(s->vm().globals.contains("_NOT_DECLARED"));
    EXPECT_EQ(w.logEntries.keys(), (std::vector<std::string>{"QUESTS", "EMPTY"}));
    EXPECT_EQ(*w.logEntries.get("QUESTS"), (std::vector<std::string>{"KEY_FOUND", "DOOR"}));
    EXPECT_EQ(w.logEntryTimes.at("QUESTS"), (std::vector<std::int64_t>{40, 41}));
    EXPECT_TRUE(w.logEntries.get("EMPTY")->empty());
    // An autoCamera of 1 in MISC.DAT turns on the world's script-driven camera.
    EXPECT_TRUE(w.scriptAuto);
    EXPECT_EQ(s->loadedFrom(), c.directory.path());
    EXPECT_TRUE(w.ambientPending);
    EXPECT_TRUE(s->vm().processes().empty());  // no load event, no GAME process: the save has no tasks

    // An empty camera leaves the level's own choice.
    const GameSession plain(c.resources, "CHAOS", std::nullopt, c.directory.path());
    EXPECT_EQ(w.camera, plain.world().camera);
    EXPECT_EQ(w.loadedRoom, plain.world().loadedRoom);
    EXPECT_EQ(w.loadedCam, plain.world().loadedCam);
}

TEST(SaveSlots, FromNativeStateTakesTheSavedCamera) {
    ChaosSave c;
    // The level name in mixed case still finds CHAOS, and the saved camera name is upper-cased.
    c.save.misc = Misc::create("GAME1.IM1", "Chaos.Iff", "hall");
    c.save.misc.autoCamera = 0;
    const std::shared_ptr<GameSession> s = c.load();
    World& w = s->world();
    EXPECT_EQ(w.level, "CHAOS");
    EXPECT_EQ(w.camera, "HALL");
    EXPECT_EQ(w.loadedCam, "HALL");
    EXPECT_EQ(w.loadedRoom, "HAL");
    EXPECT_FALSE(w.scriptAuto);
}

TEST(SaveSlots, FromNativeStateFailsOnAFaultySave) {
    ChaosSave c;
    c.save.levels.clear();
    c.save.levels["CELLAR.IFF"] = Bytes{1, 2, 3};
    // A three-byte level file is no valid level, so building the session throws the format error.
    EXPECT_THROW(c.load(), FormatError);
    fs::remove(c.directory.path() / "CELLAR.IFF");
    fs::remove(c.directory.path() / "MISC.DAT");
    // With no MISC.DAT the error text starts with that file's name.
    EXPECT_EQ(testing::errorOf([&] { GameSession::fromNativeState(c.resources, c.directory.path()); }).rfind("MISC.DAT", 0), 0u);
}

}  // namespace
}  // namespace quarvane

namespace quarvane {
namespace {

// TITLE with the round trip's play state (MiniGameSaves.cpp): HERO1 holds a new sword, a timed
// sound plays, a ramp runs, one process waits in a WAIT and one in a CALL; the saves folder is set.
struct SlotGame : WorldHarness {
    // The saves folder is set before the scripts run; the scripts then build the play state that
    // the round trip checks.
    SlotGame() {
        world().savesDir = folder.savesDir();
        run("SLOT_PLAY", std::string(MiniGame::figure));
        run("SLOT_WAITER");
        run("SLOT_CALLER");
    }
    std::string lastWarning() const { return world().warnings().empty() ? "" : world().warnings().back(); }
};

// Field by field, so that a difference names its field.
void expectSameState(const ExportedState& a, const ExportedState& b) {
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.camera, b.camera);
    EXPECT_EQ(a.autoCamera, b.autoCamera);
    EXPECT_EQ(a.vars, b.vars);
    EXPECT_EQ(a.lists, b.lists);
    EXPECT_EQ(a.figures, b.figures);
    EXPECT_EQ(a.items, b.items);
    EXPECT_EQ(a.figureStates, b.figureStates);
    EXPECT_EQ(a.player, b.player);
    EXPECT_EQ(a.tasks, b.tasks);
    EXPECT_EQ(a.itemExtra, b.itemExtra);
    EXPECT_EQ(a.missiles, b.missiles);
    EXPECT_EQ(a.killed, b.killed);
    EXPECT_EQ(a.figureOrder, b.figureOrder);
    EXPECT_EQ(a.itemOrder, b.itemOrder);
    EXPECT_EQ(a.otherLevels, b.otherLevels);
    EXPECT_EQ(a.droppedTasks, b.droppedTasks);
    EXPECT_EQ(a, b);
}

TEST(SaveSlots, ARoundTripKeepsTheGameAndTheArchive) {
    SlotGame g;
    World& w = g.world();
    ExportedState saved = w.exportState();
    // The state holds what the round trip is about.
    const auto has = [&](auto&& test) { return std::any_of(saved.tasks.begin(), saved.tasks.end(), test); };
    EXPECT_TRUE(has([](const SaveWrite::TaskState& t) { return t.timed.has_value(); }));  // the sound
    EXPECT_TRUE(has([](const SaveWrite::TaskState& t) { return t.ramp.has_value(); }));
    EXPECT_TRUE(has([](const SaveWrite::TaskState& t) { return t.wait > 0 && !t.script.empty(); }));
    EXPECT_TRUE(has([](const SaveWrite::TaskState& t) { return !t.calls.empty(); }));
    EXPECT_EQ(saved.lists.size(), 2u);
    ASSERT_TRUE(saved.items.contains("SWORD"));
    EXPECT_EQ(saved.items.at("SWORD").owner, MiniGame::figure);
    EXPECT_FALSE(saved.figureStates.empty());

    const std::optional<fs::path> first = w.saveNative(1);
    ASSERT_TRUE(first) << g.lastWarning();
    EXPECT_EQ(*first, g.folder.savesDir() / "GAME1.IM1");
    const Bytes archive = fileBytes(*first);

    const std::shared_ptr<GameSession> loaded = w.loadNative(1);
    ASSERT_NE(loaded, nullptr) << g.lastWarning();
    // A held item made by a script has no hand; the save writes an empty one, which a load reads
    // as the inventory.
    EXPECT_EQ(saved.items.at("SWORD").slot, std::nullopt);
    saved.items.at("SWORD").slot = "INVENTORY";
    expectSameState(saved, loaded->world().exportState());
    // A clean load logs nothing; any warning fails the test with its text.
    for (const std::string& text : loaded->world().warnings()) ADD_FAILURE() << text;

    // Saving the loaded game to the same slot must give the archive's exact bytes.
    ASSERT_EQ(loaded->world().saveNative(1), first) << loaded->world().warnings().back();
    EXPECT_EQ(fileBytes(*first), archive);
}


TEST(SaveSlots, AFailedSaveKeepsTheSlotsArchive) {
    SlotGame g;
    World& w = g.world();
    const std::optional<fs::path> archive = w.saveNative(1);
    ASSERT_TRUE(archive) << g.lastWarning();
    const Bytes before = fileBytes(*archive);
    // Changing a local makes a later successful save differ, so unchanged archive bytes show that
    // the failed save wrote nothing over it.
    w.setLocal(*g.figure(MiniGame::figure), 2, 77);  // the next save would differ

    const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
    // The guard clears the hook even if an assertion leaves the test early, so later tests save
    // normally.
    struct HookGuard {
        ~HookGuard() { afterTemporaryFileWritten = nullptr; }
    } guard;
    // Throwing once the temporary archive is written simulates a full disk at the last step; the
    // slot's archive must be untouched.
    afterTemporaryFileWritten = [&](const fs::path& temporary) { throw fs::filesystem_error("write", temporary, full); };
    const std::optional<fs::path> failed = w.saveNative(1);
    afterTemporaryFileWritten = nullptr;
    EXPECT_EQ(failed, std::nullopt);
    EXPECT_EQ(w.fileError, (FileError{false, 1, full.message()}));
    EXPECT_EQ(g.lastWarning().rfind("save: slot 1: ", 0), 0u);
    EXPECT_NE(g.lastWarning().find(full.message()), std::string::npos);
    EXPECT_EQ(fileBytes(*archive), before);

    // A new game's level files come from INITGAME.
    fs::remove_all(g.folder.folder.path() / "INITGAME");
    EXPECT_EQ(w.saveNative(1), std::nullopt);
    EXPECT_EQ(w.fileError, (FileError{false, 1, "INITGAME not found"}));
    EXPECT_EQ(g.lastWarning(), "save: slot 1: INITGAME not found");
    EXPECT_EQ(w.saveNative(-1), std::nullopt);
    EXPECT_EQ(fileBytes(*archive), before);
}

TEST(SaveSlots, ASaveRemovesOnlyTheTemporaryArchivesKilledSavesLeft) {
    SlotGame g;
    const fs::path saves = g.folder.savesDir();
    std::set<std::string> kept = namesIn(saves);
    kept.insert("GAME1.IM1");
    // These leftovers are removed: a leading dot, a name ending in .IM1, then an id of one to six
    // digits and a lower-case .tmp.
    for (const char* leftover : {".GAME1.IM1.123456.tmp", ".GAME9.IM1.7.tmp", ".2026-12-15 16.03.02 TITLE.IM1.42.tmp"})
        writeWholeFile(saves / leftover, Bytes(64, 1));
    // Each of these breaks the pattern (no id, no leading dot, not an archive, seven digits, a
    // letter in the id, upper-case TMP, an empty id), so each is kept.
    for (const char* other : {".GAME1.IM1.tmp", "GAME1.IM1.5.tmp", ".notes.txt.5.tmp", ".GAME1.IM1.1234567.tmp",
                              ".GAME1.IM1.5x.tmp", ".GAME1.IM1.5.TMP", ".GAME1.IM1..tmp"}) {
        writeWholeFile(saves / other, Bytes{2});
        kept.insert(other);
    }
    fs::create_directories(saves / ".GAME2.IM1.12.tmp");  // a folder is no archive of a save
    // A link that matches the pattern is kept, and so is the archive it points to.
    fs::create_symlink(saves / "GAME3.IM1", saves / ".GAME4.IM1.3.tmp");
    kept.insert({".GAME2.IM1.12.tmp", ".GAME4.IM1.3.tmp"});

    ASSERT_TRUE(g.world().saveNative(1)) << g.lastWarning();
    EXPECT_EQ(namesIn(saves), kept);
    EXPECT_TRUE(fs::exists(saves / "GAME3.IM1"));
}

TEST(SaveSlots, TheThumbnailIsTheOpenShowsFrameElseTheRoom) {
    SlotGame g;
    World& w = g.world();
    // The studio room gives a thumbnail that differs from a blank frame's, so the comparison means
    // something.
    w.camera = std::string(MiniGame::studio);  // a room of clear greys and colours
    Framebuffer room;
    w.renderRoom(w.currentCamera(), room);
    const std::optional<fs::path> roomSave = w.saveNative(3);
    ASSERT_TRUE(roomSave) << g.lastWarning();
    EXPECT_EQ(Im1::entries(fileBytes(*roomSave)).picture, SaveWrite::thumbnail(room));
    EXPECT_NE(SaveWrite::thumbnail(room), SaveWrite::thumbnail(Framebuffer{}));

    // A flic started and run for two ticks has a frame showing, and the thumbnail must come from
    // it instead of the room.
    const std::shared_ptr<ScriptProcess> caller = g.run("SLOT_WORKER");
    w.cmdShow("STARTFLIC", {ScriptValue::ofStr(MiniGame::countFilm)}, *caller);
    w.cmdShowFunc("RUNFLIC", {}, *caller);
    g.tick(2);
    ASSERT_TRUE(w.show.flic && w.show.flic->frame);
    Framebuffer frame;
    w.renderFlic(*w.show.flic, frame);
    const std::optional<fs::path> archive = w.saveNative(4);
    ASSERT_TRUE(archive) << g.lastWarning();
    EXPECT_EQ(Im1::entries(fileBytes(*archive)).picture, SaveWrite::thumbnail(frame));
    EXPECT_NE(SaveWrite::thumbnail(frame), SaveWrite::thumbnail(Framebuffer{}));
}

TEST(SaveSlots, ProcessesWithoutScriptSourceAreNamedAndLeftOut) {
    SlotGame g;
    World& w = g.world();
    // A block parsed from text has no tokenised source, so its process cannot be written and is
    // named in a warning, while the save still succeeds.
    g.addScript("{ LOST\n\tWAIT 500\n}\n");  // parsed from text: no tokenised source to resume in
    const std::shared_ptr<ScriptProcess> lost = g.run("LOST");
    ASSERT_TRUE(w.saveNative(1)) << g.lastWarning();
    EXPECT_EQ(count(w, "save: task " + std::to_string(lost->handle) + " (LOST) not saved: its script has no source"), 1);
}
}  // namespace
}  // namespace quarvane
