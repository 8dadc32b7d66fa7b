// The save writer's file set: every file of a save folder built from the world's snapshot on the
// template save, GAMEDAT for a new game or the save the game was loaded from (suite SaveWriter).
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/GameFolder.h"
#include "formats/Latin1Case.h"
#include "save/ObjRec.h"
#include "save/SaveWriteFiles.h"
#include "support/Errors.h"
#include "support/MiniGame.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::errorOf;
using testing::MiniGame;
using Task = SaveWrite::TaskState;

constexpr const char* player = "PLAYER";

// The standard MiniGame with the raw script POS.SCP, where saved script processes stand.
MiniGame gameWithPositions() {
    MiniGame game = MiniGame::standard();
    for (auto& [name, bytes] : MiniGame::positionScripts()) game.extraFiles.emplace_back("SCRIPT/" + name, bytes);
    return game;
}

const testing::MiniGameFolder& sharedGame() {
    static const testing::MiniGameFolder folder(gameWithPositions());
    return folder;
}

SaveWrite::FigureState figure(std::string type) {
    SaveWrite::FigureState state;
    state.type = std::move(type);
    state.locals.assign(10, 0);
    return state;
}

// The PLAY record of GAMEDAT's CHAOS.IFF, which the world passes as the player template.
Bytes playerTemplate() {
    for (const LevelIff::Chunk& chunk : LevelIff::parse(MiniGame::chaosLevel()).chunks)
        if (chunk.id == "PLAY") return chunk.data;
    return {};
}

// A new game's first save on TITLE: the level folder INITGAME, the player PLAYER and the two
// figures of the level.
SaveWriteInputs newGame(const testing::MiniGameFolder& folder) {
    SaveWriteInputs in;
    in.slotName = "FIRST";
    in.level = MiniGame::title;
    in.camera = MiniGame::room;
    in.autoCamera = true;
    in.variables = {{"_SCORE", 7}, {"_NOT_DECLARED", 3}};
    in.lists = {{"QUESTS", {{"DOOR_OPEN", 5}}}};
    in.levelDir = *folder.game().initgame();
    in.game = folder.game();
    in.itemStates = std::map<std::string, SaveWrite::ItemState>{};
    in.figureStates = {{"HERO1", figure("HERO")}, {"GUARD", figure("HERO")}, {player, figure(MiniGame::playerType)}};
    in.figureOrder = {"HERO1", "GUARD", player};
    in.player = player;
    in.playerTemplate = playerTemplate();
    return in;
}

std::vector<std::string> keys(const std::map<std::string, Bytes>& files) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : files) out.push_back(name);
    return out;
}

std::vector<std::string> withFixedFiles(std::vector<std::string> levels) {
    for (const char* fixed : {"LISTS.FLX", "MISC.DAT", "SCRIPT.DAT", "SOUNDS.DEF", "VARS.DEF"}) levels.push_back(fixed);
    std::sort(levels.begin(), levels.end());
    return levels;
}

// The object record of the file's chunk `id` named `name` (recName).
ObjRec record(const Bytes& file, std::string_view id, std::string_view name) {
    for (const LevelIff::Chunk& chunk : LevelIff::parse(file).chunks)
        if (chunk.id == id && SaveWrite::recName(chunk.id, chunk.data) == name) return ObjRec(chunk.id, chunk.data);
    ADD_FAILURE() << "no " << id << " " << name;
    return ObjRec("ITEM", Bytes(191, 0));
}

std::vector<std::string> chunkNames(const Bytes& file) {
    std::vector<std::string> out;
    for (const LevelIff::Chunk& chunk : LevelIff::parse(file).chunks)
        out.push_back(chunk.id == "VERS" ? chunk.id : chunk.id + " " + SaveWrite::recName(chunk.id, chunk.data));
    return out;
}

TEST(SaveWriter, FirstSaveOfANewGameBuildsOnGameDat) {
    const testing::MiniGameFolder& folder = sharedGame();
    const std::map<std::string, Bytes> files = SaveWrite::buildFiles(newGame(folder));

    std::vector<std::string> levels;
    for (const std::string& name : folder.game().list("INITGAME", "IFF")) levels.push_back(latin1UpperCased(name));
    EXPECT_EQ(keys(files), withFixedFiles(levels));

    const Misc misc(files.at("MISC.DAT"));
    EXPECT_EQ(misc.saveName, "FIRST");
    EXPECT_EQ(misc.level, "TITLE.IFF");
    EXPECT_EQ(misc.camera, MiniGame::room);
    EXPECT_EQ(misc.autoCamera, 1);
    EXPECT_EQ(misc.objA, 4);
    EXPECT_EQ(misc.objB, 5);
    // A new record: nothing of GAMEDAT's MISC.DAT (next serial 30, serials 21 to 26) comes through.
    EXPECT_EQ(misc.nextSerial, 0);
    EXPECT_EQ(misc.serials, std::vector<std::int64_t>(100, 0));

    // Without tasks, GAMEDAT's kernel handlers alone.
    const ScriptDat gamedatScript = ScriptDat::parse(MiniGame::gameDatScript().file(), std::nullopt);
    EXPECT_EQ(files.at("SCRIPT.DAT"), SaveWrite::systemScriptDat(gamedatScript));

    // The game's variables in their order, with the world's value where it has one; GAMEDAT's head.
    const DefFile vars = DefFile::parse(files.at("VARS.DEF"));
    std::vector<DefFile::Item> expected = defaultVars(folder.game());
    for (DefFile::Item& item : expected)
        if (item.name == "_SCORE") item.value = 7;
    EXPECT_EQ(vars.items, expected);
    EXPECT_EQ(vars.head, latin1Bytes(MiniGame::gameDatVarsHead));
    EXPECT_EQ(files.at("SOUNDS.DEF"), MiniGame::standard().gamedat->sounds.encode());
    const Lists lists = Lists::parse(files.at("LISTS.FLX"));
    EXPECT_EQ(lists.lists(), (std::vector<LogList>{{"QUESTS", {{"DOOR_OPEN", 5}}}}));
    EXPECT_EQ(lists.flex.hdr, Lists::parse(MiniGame::standard().gamedat->files().at("LISTS.FLX")).flex.hdr);

    // TITLE.IFF lacks a PLAY record: the player's comes from the template.
    const ObjRec play = record(files.at("TITLE.IFF"), "PLAY", player);
    EXPECT_EQ(play.playerClock(), 4242);
    // A level neither current nor visited goes through unchanged.
    EXPECT_EQ(files.at("CELLAR.IFF"), folder.game().read("INITGAME/CELLAR.IFF"));
}

TEST(SaveWriter, TasksGiveSlotsToFiguresAndSerialsToMisc) {
    const testing::MiniGameFolder& folder = sharedGame();
    SaveWriteInputs in = newGame(folder);
    Task wait(40);
    wait.timed = 5;
    Task hook(50);
    hook.hook = true;
    hook.script = "POS.SCP";
    hook.block = 1;
    in.tasks = std::vector<Task>{wait, hook};
    in.figureStates.at("HERO1").aiHandle = 40;
    in.figureStates.at("GUARD").aiHandle = 99;  // no such task
    in.figureStates.at("GUARD").motionTask = true;
    in.figureStates.at("GUARD").motion = "STAND";
    in.figureStates.at("HERO1").hookSlot = 3;  // not the player: cleared
    const std::map<std::string, Bytes> files = SaveWrite::buildFiles(in);

    // Slot 6 the timed task, 7 the hook process, 8 GUARD's motion task with a fresh serial above
    // every handle. A motion task's name covers bytes 50 to 74 of its object, serial field
    // included, so MISC alone holds that serial; the others carry theirs in the object too.
    const ScriptDat script = ScriptDat::parse(files.at("SCRIPT.DAT"), std::nullopt);
    std::vector<std::int64_t> taskSlots;
    for (const Slot& slot : script.slots)
        if (slot.index >= 6) taskSlots.push_back(slot.index);
    EXPECT_EQ(taskSlots, (std::vector<std::int64_t>{6, 7, 8}));
    EXPECT_EQ(u32(script.slot(6)->a, 56), 40);
    EXPECT_EQ(u32(script.slot(7)->a, 56), 50);
    EXPECT_EQ(script.slot(8)->vtable(), 0x46F5);
    EXPECT_EQ(cString(script.slot(8)->a, 50, 75), "stand");

    const Misc misc(files.at("MISC.DAT"));
    std::vector<std::int64_t> serials(100, 0);
    serials[6] = 40;
    serials[7] = 50;
    serials[8] = 51;
    EXPECT_EQ(misc.serials, serials);
    EXPECT_EQ(misc.nextSerial, 52);

    const Bytes& title = files.at("TITLE.IFF");
    EXPECT_EQ(record(title, "FIGR", "HERO1").aiTask(), 6);
    EXPECT_EQ(record(title, "FIGR", "GUARD").aiTask(), 0);
    EXPECT_EQ(record(title, "FIGR", "GUARD").motionTask(), 8);
    EXPECT_EQ(record(title, "PLAY", player).hookTask(), 7);
}

// The save the game was loaded from: TITLE.IFF with its PLAY record and MISC.DAT fields the writer
// does not name, written into a state folder.
struct LoadedGame {
    LoadedGame() {
        testing::SaveFolderBuilder save = MiniGame::standardSave();
        save.misc.flag50bd = 1;
        save.misc.zero1 = 7;
        save.misc.zero2 = 8;
        save.misc.objA = 9;
        save.misc.objB = 10;
        save.misc.nextSerial = 500;
        for (std::size_t i = 0; i < 12; ++i) save.misc.serials[i] = static_cast<std::int64_t>(100 + i);
        save.vars.items = {{"_Health", 75}, {"_SCORE", 12}, {"_GONE", 3}};
        save.sounds.items = {{"_ONLY_IN_SAVE", 4}};
        save.writeTo(stateDir.path());
        base = SaveState::load(stateDir.path(), std::nullopt);
    }

    SaveWriteInputs inputs() const {
        SaveWriteInputs in = newGame(sharedGame());
        in.base = base;
        in.levelDir = stateDir.path();
        in.variables = {{"_HEALTH", 80}, {"_SHIPPED", 2}};
        // The save's PLAY record goes by its type.
        in.figureStates.erase(player);
        in.figureStates.emplace(MiniGame::playerType, figure(MiniGame::playerType));
        in.player = MiniGame::playerType;
        return in;
    }

    testing::TempGameFolder stateDir;
    std::optional<SaveState> base;
};

TEST(SaveWriter, SaveOfALoadedGameKeepsTheBase) {
    const LoadedGame loaded;
    SaveWriteInputs in = loaded.inputs();
    in.figureStates.at("HERO1").motionSlot = 12;
    in.figureStates.at("HERO1").aiSlot = 13;
    in.figureStates.at(MiniGame::playerType).hookSlot = 9;
    const std::map<std::string, Bytes> files = SaveWrite::buildFiles(in);
    EXPECT_EQ(keys(files), withFixedFiles({"TITLE.IFF"}));

    const Misc misc(files.at("MISC.DAT"));
    EXPECT_EQ(misc.saveName, "FIRST");
    EXPECT_EQ(misc.level, "TITLE.IFF");
    EXPECT_EQ(misc.autoCamera, 1);
    EXPECT_EQ(misc.flag50bd, 1);
    EXPECT_EQ(misc.zero1, 7);
    EXPECT_EQ(misc.zero2, 8);
    EXPECT_EQ(misc.objA, 9);
    EXPECT_EQ(misc.objB, 10);
    EXPECT_EQ(misc.nextSerial, 500);
    EXPECT_EQ(misc.serials, loaded.base->misc.serials);

    // Without tasks the base's kernel stands, re-encoded, and the figures keep their slots.
    EXPECT_EQ(files.at("SCRIPT.DAT"), loaded.base->script.encode());
    const Bytes& title = files.at("TITLE.IFF");
    EXPECT_EQ(record(title, "FIGR", "HERO1").motionTask(), 12);
    EXPECT_EQ(record(title, "FIGR", "HERO1").aiTask(), 13);
    EXPECT_EQ(record(title, "PLAY", MiniGame::playerType).hookTask(), 9);

    // The base's variable list and names as written; its SOUNDS.DEF, not GAMEDAT's.
    EXPECT_EQ(DefFile::parse(files.at("VARS.DEF")).items,
              (std::vector<DefFile::Item>{{"_Health", 80}, {"_SCORE", 12}, {"_GONE", 3}}));
    EXPECT_EQ(files.at("SOUNDS.DEF"), loaded.base->sounds.encode());
}

TEST(SaveWriter, TasksOfALoadedGameKeepTheFirstSixSerials) {
    const LoadedGame loaded;
    struct Case {
        std::int64_t handle;
        std::int64_t nextSerial;  // the base's 500 or the task writer's, whichever is larger
    };
    for (const Case c : {Case{600, 601}, Case{40, 500}}) {
        SCOPED_TRACE(c.handle);
        SaveWriteInputs in = loaded.inputs();
        Task wait(c.handle);
        wait.timed = 2;
        in.tasks = std::vector<Task>{wait};
        const Misc misc(SaveWrite::buildFiles(in).at("MISC.DAT"));
        // The base's task serials (106 to 111 in slots 6 to 11) are gone.
        std::vector<std::int64_t> serials(100, 0);
        for (std::size_t i = 0; i < 6; ++i) serials[i] = static_cast<std::int64_t>(100 + i);
        serials[6] = c.handle;
        EXPECT_EQ(misc.serials, serials);
        EXPECT_EQ(misc.nextSerial, c.nextSerial);
    }
}

struct LevelFolder {
    LevelFolder() {
        for (const auto& [name, bytes] : MiniGame::saveLevelFolder()) folder.write(name, bytes);
    }
    testing::TempGameFolder folder;
};

TEST(SaveWriter, LevelFolderFiles) {
    const LevelFolder levels;
    SaveWriteInputs in = newGame(sharedGame());
    in.levelDir = levels.folder.path();
    ExportedState::OtherLevel cellar;  // RAT no longer there, its CHEESE gone with it
    cellar.figures = std::map<std::string, SaveWrite::FigureState>{};
    in.otherLevels = {{"Cellar", cellar}, {"NOWHERE", ExportedState::OtherLevel{}}};
    const std::map<std::string, Bytes> files = SaveWrite::buildFiles(in);

    EXPECT_EQ(keys(files), withFixedFiles({"CELLAR.IFF", "LEVEL1.IFF", "TITLE.IFF"}));
    EXPECT_EQ(files.at("LEVEL1.IFF"), MiniGame::saveLevelFolder().at("Level1.iff"));

    // The figures without a state and the items the world does not have are taken out.
    LevelIff expected = LevelIff::parse(MiniGame::cellarLevel());
    std::erase_if(expected.chunks, [](const LevelIff::Chunk& chunk) {
        return chunk.id == "FIGR" || (chunk.id == "ITEM" && chunk.data.size() == 191);
    });
    EXPECT_EQ(chunkNames(files.at("CELLAR.IFF")), chunkNames(expected.encode()));
    EXPECT_NE(chunkNames(files.at("CELLAR.IFF")), chunkNames(MiniGame::cellarLevel()));

    // A visited level with figures keeps those that have a state.
    cellar.figures = std::map<std::string, SaveWrite::FigureState>{{MiniGame::rat, figure("HERO")}};
    in.otherLevels = {{"CELLAR", cellar}};
    const std::vector<std::string> withRat = chunkNames(SaveWrite::buildFiles(in).at("CELLAR.IFF"));
    EXPECT_NE(std::find(withRat.begin(), withRat.end(), "FIGR RAT"), withRat.end());
}

TEST(SaveWriter, Failures) {
    LevelFolder levels;
    fs::remove(levels.folder.path() / "TITLE.IFF");
    SaveWriteInputs in = newGame(sharedGame());
    in.levelDir = levels.folder.path();
    EXPECT_EQ(errorOf([&] { SaveWrite::buildFiles(in); }), "TITLE.IFF not found in " + displayPath(in.levelDir));

    MiniGame game = MiniGame::standard();
    game.gamedat.reset();
    const testing::MiniGameFolder bare(game);
    SaveWriteInputs noTemplate = newGame(bare);
    EXPECT_EQ(errorOf([&] { SaveWrite::buildFiles(noTemplate); }),
              "GAMEDAT not found next to " + displayPath(bare.game().url()));

    // A malformed level file of the folder fails the save, whichever level it is, naming the file.
    in = newGame(sharedGame());
    in.levelDir = levels.folder.path();
    levels.folder.write("TITLE.IFF", MiniGame::titleLevel());
    levels.folder.write("BROKEN.IFF", Bytes{'F', 'O', 'R', 'M', 0, 0});
    EXPECT_EQ(errorOf([&] { SaveWrite::buildFiles(in); }),
              displayPath(levels.folder.path() / "BROKEN.IFF") + ": read of 4 bytes at 4 outside 6-byte buffer");
}

TEST(SaveWriter, InputsFromAnExport) {
    ExportedState state;
    state.level = "TITLE.IFF";
    state.camera = "HALL";
    state.vars = {{"_SCORE", 3}};
    state.figures = {{"HERO1", Vec3d{1, 2, 3}}};
    state.items = {{"KEY", SaveWrite::ItemState{}}};
    state.tasks = {Task(4)};
    state.player = player;
    const SaveWriteInputs in = SaveWriteInputs::fromExport(state, "SLOT", sharedGame().game(), "levels",
                                                           std::nullopt, Bytes{1});
    EXPECT_EQ(in.level, "TITLE");
    EXPECT_EQ(in.variables, state.vars);
    EXPECT_EQ(in.positions, state.figures);
    EXPECT_EQ(in.itemStates, state.items);
    EXPECT_EQ(in.tasks, state.tasks);
    EXPECT_EQ(in.player, state.player);
    EXPECT_EQ(in.playerTemplate, Bytes{1});
    EXPECT_EQ(in.levelDir, fs::path("levels"));
}

}  // namespace
}  // namespace quarvane
