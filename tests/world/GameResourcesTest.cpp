/*
 * Checks how GameResources loads a game folder. The constructor reads the script library, then the
 * caption font, then the sound samples, and throws on the first part that is missing or damaged.
 * Later parts load on first request and are cached under the name as passed: language sound banks,
 * room compositors, the cosine table, figure types and the level index. Some of these cache a
 * failure and others retry it. It also checks the figure property and extent tables parsed from
 * FIGURES.SCP and the order of lookup figureProp applies. The tests write a MiniGame description
 * to a real folder through MiniGameFolder; constructionError and FiguresGame wrap the two common
 * setups.
 */
#include "world/GameResources.h"

#include <gtest/gtest.h>

#include "formats/SkeletonPose.h"
#include "support/ExecutableWriter.h"
#include "support/FlexWriter.h"
#include "support/MiniGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::MiniGameFolder;

// The construction error, with the folder's display path written as <folder>.
std::string constructionError(const MiniGame& mini) {
    // The folder is written here and stays alive through the catch, because its display path is
    // needed to mask it in the message.
    MiniGameFolder folder(mini);
    try {
        // Only whether the constructor throws matters; the object is dropped at once.
        GameResources resources(folder.game());
    } catch (const std::exception& e) {
        std::string text = e.what();
        // The folder's path differs from run to run, so its first occurrence becomes "<folder>"
        // and expectations can be literal strings; any later occurrence stays as it is.
        const std::string path = displayPath(folder.game().url());
        if (const auto at = text.find(path); at != std::string::npos) text.replace(at, path.size(), "<folder>");
        return text;
    }
    // A successful construction yields this text, so a case expecting an error fails with a
    // readable value.
    return "(no error)";
}

// Resources of a standard MiniGame whose FIGURES.SCP is `figures`.
struct FiguresGame {
    explicit FiguresGame(std::string figures)
        : folder([&] {
              MiniGame mini = MiniGame::standard();
              mini.figures = std::move(figures);
              return mini;
          }()),
          resources(folder.game()) {}
    // Must stay declared before resources: members initialise in declaration order, and the
    // initialiser of resources reads folder.game().
    MiniGameFolder folder;
    GameResources resources;
};

TEST(GameResources, OpensTheStandardMiniGame) {
    MiniGameFolder folder;
    GameResources resources(folder.game());
    EXPECT_NE(resources.library().script("GAME.scr"), nullptr);
    // The standard mini game's DATA/1.FNT gives 128 glyphs.
    EXPECT_EQ(resources.captionFont().glyphs.size(), 128u);
    ASSERT_NE(resources.sounds(), nullptr);
    // The default bank keeps the bytes of SOUND/ESAMPLES.FLX exactly as read.
    EXPECT_EQ(resources.sounds()->data, folder.game().read("SOUND/ESAMPLES.FLX"));
    // Without a second constructor argument the player figure type is "PLR"; the next line shows
    // that argument replacing it.
    EXPECT_EQ(resources.playerFigureType(), "PLR");
    EXPECT_EQ(GameResources(folder.game(), "HERO").playerFigureType(), "HERO");
}

TEST(GameResources, ConstructionFailsOnTheFirstMissingPart) {
    // Each case starts from the standard game and removes or replaces just the parts it names.
    auto without = [](auto change) {
        MiniGame mini = MiniGame::standard();
        change(mini);
        return mini;
    };
    const struct {
        const char* name;
        MiniGame mini;
        std::string error;
    } cases[] = {
        {"font", without([](MiniGame& m) { m.font.reset(); }), "DATA/1.FNT not found in <folder>"},
        {"samples", without([](MiniGame& m) { m.samples.reset(); }), "SOUND/ESAMPLES.FLX not found in <folder>"},
        {"font before samples", without([](MiniGame& m) { m.font.reset(); m.samples.reset(); }), "DATA/1.FNT not found in <folder>"},
    };
    // The font is looked for before the samples, which is why the case missing both reports only
    // DATA/1.FNT.
    for (const auto& c : cases) {
        EXPECT_EQ(constructionError(c.mini), c.error) << c.name;
    }
    // The library comes first: without SCRIPT/ nothing else is looked at.
    EXPECT_NE(constructionError(without([](MiniGame& m) { m.scripts.reset(); m.font.reset(); })).find("SCRIPT/"), std::string::npos);
    // A damaged file fails with its reader's error after the file's display path.
    const std::string damaged = constructionError(without([](MiniGame& m) {
        // The samples file exists but holds 40 zero bytes, so it is found and then fails to parse.
        m.samples.reset();
        m.extraFiles.emplace_back("SOUND/ESAMPLES.FLX", Bytes(40, 0));
    }));
    // The message is the display path, with backslashes, then ": " and the reader's own text.
    EXPECT_TRUE(damaged.starts_with("<folder>\\SOUND\\ESAMPLES.FLX: ")) << damaged;
    // A file that is present but unreadable must not be reported as missing.
    EXPECT_EQ(damaged.find("not found"), std::string::npos) << damaged;
    const std::string font = constructionError(without([](MiniGame& m) {
        m.font.reset();
        m.extraFiles.emplace_back("DATA/1.FNT", Bytes(3, 0));
    }));
    // Three bytes are too few for an FNT header, and that reader's message is passed through
    // unchanged.
    EXPECT_EQ(font, "<folder>\\DATA\\1.FNT: FNT header is truncated");
}

TEST(GameResources, ALanguageBankThatFailsIsTheDefaultBankForGood) {
    MiniGame mini = MiniGame::standard();
    // With no language banks in the folder, no language code has a file of its own to load.
    mini.languageBanks.clear();
    MiniGameFolder folder(mini);
    GameResources resources(folder.game());
    // Shared pointers are compared, so this checks that the very default bank object comes back.
    EXPECT_EQ(resources.soundBank("E"), resources.sounds());

    // G is asked for before SOUND/GSAMPLES.FLX exists, so the failed load is settled as the
    // default bank.
    EXPECT_EQ(resources.soundBank("G"), resources.sounds());
    folder.folder.write("SOUND/GSAMPLES.FLX", testing::soundSamplesArchive({}, {"G"}));
    // Writing the file afterwards changes nothing: the earlier failure stays cached for G.
    EXPECT_EQ(resources.soundBank("G"), resources.sounds());

    // F is first requested only after its file exists, so it loads a bank of its own.
    folder.folder.write("SOUND/FSAMPLES.FLX", testing::soundSamplesArchive({}, {"F"}));
    const auto french = resources.soundBank("F");
    ASSERT_NE(french, resources.sounds());
    EXPECT_EQ(french->data, folder.game().read("SOUND/FSAMPLES.FLX"));
    // A second request returns the same object, so a success is cached too.
    EXPECT_EQ(resources.soundBank("F"), french);
}

TEST(GameResources, CompositorsAreCachedEvenWhenAbsent) {
    MiniGameFolder folder;
    GameResources resources(folder.game());
    // MiniGame::room's picture gives two sprites, FLOOR and DOOR, in that order.
    const auto hall = resources.compositor(MiniGame::room);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->spriteNames(), (std::vector<std::string>{"FLOOR", "DOOR"}));
    // FLOOR sits at depth 1000 with two frames, DOOR at depth 300.
    EXPECT_EQ(hall->sprites()[0].depth, 1000);
    EXPECT_EQ(hall->sprites()[0].frames.size(), 2u);
    EXPECT_EQ(hall->sprites()[1].depth, 300);
    // Pointer equality shows the second request is served from the cache.
    EXPECT_EQ(resources.compositor(MiniGame::room), hall);

    // ATTIC has no file yet, and this null result is cached.
    EXPECT_EQ(resources.compositor("ATTIC"), nullptr);
    folder.folder.write("ROOMS/ATTIC.CAM", MiniGame::roomPicture());
    // So the file written just before is never read under the cached name.
    EXPECT_EQ(resources.compositor("ATTIC"), nullptr);
    // Not cached under another spelling: the name is a key as passed.
    EXPECT_NE(resources.compositor("attic"), nullptr);

    Bytes spoiled = MiniGame::roomPicture();
    spoiled.resize(spoiled.size() - 100);  // the last frame's rows are cut off
    const std::filesystem::path cellar = folder.folder.write("ROOMS/CELLAR.CAM", spoiled);
    // The truncated file fails to load and yields null; it is requested twice to show the problem
    // is recorded only once.
    EXPECT_EQ(resources.compositor("CELLAR"), nullptr);
    // The damaged picture is a problem of the folder, named with its file and fault, noted once.
    EXPECT_EQ(resources.compositor("CELLAR"), nullptr);
    // problemsFrom(n) returns the problems noted from index n on; one entry from 0 and none from 1
    // means exactly one was noted.
    const std::vector<std::string> problems = resources.problemsFrom(0);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].starts_with(displayPath(cellar) + ": ")) << problems[0];
    // The fault text after "path: " must not be empty.
    EXPECT_GT(problems[0].size(), displayPath(cellar).size() + 2);
    EXPECT_TRUE(resources.problemsFrom(1).empty());
}

TEST(GameResources, WithoutAUsableExecutableNoFigureTypeLoads) {
    const struct {
        const char* name;
        std::optional<Bytes> exe;
    } cases[] = {{"missing", std::nullopt}, {"too short", Bytes(100, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MiniGame mini = MiniGame::standard();
        // The executable is either absent or 100 zero bytes, both too little to yield a cosine
        // table.
        mini.executable = c.exe;
        MiniGameFolder folder(mini);
        GameResources resources(folder.game());
        // With no cosine table neither the sample type nor the player type loads, so asset returns
        // null for both.
        EXPECT_FALSE(resources.cosTable().has_value());
        EXPECT_EQ(resources.asset(MiniGame::sampleType), nullptr);
        EXPECT_EQ(resources.asset(MiniGame::playerType), nullptr);
        // The table is computed once: a good executable added later is not read.
        folder.folder.write("QUARVANE.EXE", testing::executableWithCosineTable());
        EXPECT_FALSE(resources.cosTable().has_value());
        // The asset stays null because the cached absent table is not recomputed.
        EXPECT_EQ(resources.asset(MiniGame::sampleType), nullptr);
    }
}

TEST(GameResources, FigureTypesLoadOnceAndFailuresAreRetried) {
    MiniGameFolder folder;
    GameResources resources(folder.game());
    ASSERT_TRUE(resources.cosTable().has_value());
    // The cached table equals one computed directly from the same executable bytes.
    EXPECT_EQ(*resources.cosTable(), cosTable(testing::executableWithCosineTable()));

    const auto hero = resources.asset(MiniGame::sampleType);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->assets->type, MiniGame::sampleType);
    // footOffset is derived from the type's skeleton through footDepth with that table.
    EXPECT_EQ(hero->footOffset, footDepth(hero->assets->skeleton, *resources.cosTable()));
    // A freshly loaded type starts with an empty cache.
    EXPECT_TRUE(hero->cache().empty());
    // Same pointer on the second call: the type loads once.
    EXPECT_EQ(resources.asset(MiniGame::sampleType), hero);
    EXPECT_NE(resources.asset(MiniGame::playerType), nullptr);

    // Unlike a compositor, a figure type that fails to load is not cached, so writing GHOST's
    // files later lets the next call load it.
    EXPECT_EQ(resources.asset("GHOST"), nullptr);
    testing::FigureTypeWriter ghost = testing::FigureTypeWriter::sample();
    ghost.type = "GHOST";
    ghost.write(folder.folder);
    const auto loaded = resources.asset("GHOST");
    ASSERT_NE(loaded, nullptr);
    // Once loaded, GHOST is cached like the others.
    EXPECT_EQ(resources.asset("GHOST"), loaded);
}

TEST(GameResources, LevelIndexIsComputedOnce) {
    MiniGameFolder folder;
    GameResources resources(folder.game());
    // The index is built from the INITGAME levels of the standard game.
    ASSERT_TRUE(resources.levelIndex().has_value());
    // TITLE, CELLAR, ARENA, STUDY, RANGE, COURSE, DOJO, GALLERY, CORRIDOR, ATRIUM, BASTION, PLAZA,
    // VAULT and STUDIO
    EXPECT_EQ(resources.levelIndex()->levels.size(), 14u);
    EXPECT_EQ(resources.levelIndex()->levels.count(MiniGame::cellar), 1u);

    MiniGameFolder spoiled;
    // One unreadable five-byte IFF among the levels makes the whole index unavailable, not just
    // that file.
    spoiled.folder.write("INITGAME/BAD.IFF", Bytes(5, 1));
    GameResources broken(spoiled.game());
    EXPECT_FALSE(broken.levelIndex().has_value());
}

TEST(GameResources, StandardFigureTables) {
    MiniGameFolder folder;
    GameResources resources(folder.game());
    // Extents come from each type's EXTENT entry; PIN's zeros are a valid table, not a missing
    // one.
    const FigureExtents expected{{"DUELIST", {25, 25, 90}},
                                 {"DUMMY", {25, 25, 90}},
                                 {"FENCER", {25, 25, 90}},
                                 {"GUARD", {25, 25, 90}},
                                 {"HERO", {10, 20, 30}},
                                 {"KNIGHT", {25, 25, 90}},
                                 {"PIN", {0, 0, 0}},
                                 {"PLR", {8, 16, 24}},
                                 {"RUBBER", {10, 10, 10}},
                                 {"WALKER", {25, 25, 90}}};
    EXPECT_EQ(resources.extents(), expected);
    const auto& props = resources.figureProps();
    ASSERT_EQ(props.count("HERO"), 1u);
    // Property names may hold spaces, as ARM LENGTH does.
    EXPECT_EQ(props.at("HERO").at("ARM LENGTH"), std::vector<ScriptValue>{ScriptValue::ofInt(12)});
    EXPECT_EQ(props.at("HERO").at("EXTENT").size(), 3u);
    // figureProp takes the figure's name, its type, the property and a fallback.
    EXPECT_EQ(resources.figureProp(MiniGame::figure, MiniGame::sampleType, "MY_SPEED", -1), 9);
    EXPECT_EQ(resources.figureProp(MiniGame::figure, MiniGame::sampleType, "ELASTICITY", -1), 50);
    // Lower-case "player" and "plr" still find their blocks, since block names are upper-cased
    // when the script is read.
    EXPECT_EQ(resources.figureProp("player", "plr", "MY_SPEED", -1), 6);
    // A property set to 0 returns 0, not the fallback.
    EXPECT_EQ(resources.figureProp(MiniGame::figure, MiniGame::sampleType, "IS_BOUNCY", -1), 0);
    EXPECT_EQ(resources.figureProp(MiniGame::guard1, MiniGame::guardType, "MAX HPS", -1), 50);
    EXPECT_EQ(resources.figureProp(MiniGame::guard1, MiniGame::guardType, "PERSONAL_RADIUS", -1), 60);
}

TEST(GameResources, FigurePropertyTablesFromTheScript) {
    FiguresGame g(
        "{ GUARD\n"
        "< SPEED = 1 >\n"
        "< Speed = 2 >\n"          // same name once upper-cased: the first stays
        "< ARM LENGTH = 12 >\n"    // unnamed, with "=": named by the words before it
        "< 5 x \"=\" 6 7 >\n"      // unnamed with a quoted "=": 5 X
        "< JUST WORDS 3 >\n"       // unnamed without "=": skipped
        "< EMPTY = >\n"
        "}\n"
        "{ guard\n"
        "< SPEED = 3 >\n"          // a later block of the same name merges, the first still wins
        "< HEIGHT = 9 >\n"
        "}\n");
    const auto& props = g.resources.figureProps();
    // GUARD and guard form one table, since block names are upper-cased.
    ASSERT_EQ(props.size(), 1u);
    const auto& guard = props.at("GUARD");
    EXPECT_EQ(guard.at("SPEED"), std::vector<ScriptValue>{ScriptValue::ofInt(1)});
    EXPECT_EQ(guard.at("ARM LENGTH"), std::vector<ScriptValue>{ScriptValue::ofInt(12)});
    // The words before the quoted "=" become the name, upper-cased to "5 X", and the numbers after
    // it are the values.
    EXPECT_EQ(guard.at("5 X"), (std::vector<ScriptValue>{ScriptValue::ofInt(6), ScriptValue::ofInt(7)}));
    EXPECT_EQ(guard.at("HEIGHT"), std::vector<ScriptValue>{ScriptValue::ofInt(9)});
    // An entry with "=" but no values still gets a key, holding an empty list.
    EXPECT_TRUE(guard.at("EMPTY").empty());
    // Five keys remain: SPEED, ARM LENGTH, 5 X, EMPTY and HEIGHT; "Speed" was merged away and
    // "JUST WORDS" skipped.
    EXPECT_EQ(guard.size(), 5u);
}

TEST(GameResources, ExtentRules) {
    FiguresGame g(
        "{ A\n"
        "< EXTENT = 1 2 3 >\n"
        "< EXTENT = 4 5 6 7 >\n"     // the last good table wins; a fourth value is ignored
        "< EXTENT = 9 9 >\n"         // too few values: passed over
        "< EXTENT = 9 x 9 >\n"       // a text among the three: passed over
        "}\n"
        "{ B\n"
        "< Extent = 1 1 1 >\n"       // the name must match exactly
        "< EXTENT = 2 2 \"2\" >\n"
        "}\n"
        "{ a\n"
        "< EXTENT = -8 0 8 >\n"      // a later block of the same name overwrites
        "}\n");
    // B has no valid table, and A's value comes from block "a". Property entries keep the first
    // value, but extents keep the last good table.
    const FigureExtents expected{{"A", {-8, 0, 8}}};
    EXPECT_EQ(g.resources.extents(), expected);
}

TEST(GameResources, WithoutAFiguresScriptTheTablesAreEmpty) {
    MiniGame mini = MiniGame::standard();
    mini.figures.reset();
    MiniGameFolder folder(mini);
    GameResources resources(folder.game());
    // Without FIGURES.SCP both tables are empty and figureProp returns the fallback it was given,
    // here 42.
    EXPECT_TRUE(resources.figureProps().empty());
    EXPECT_TRUE(resources.extents().empty());
    EXPECT_EQ(resources.figureProp(MiniGame::figure, MiniGame::sampleType, "MY_SPEED", 42), 42);
}

TEST(GameResources, FigurePropReadsTheFirstValueByName) {
    FiguresGame g(
        "{ T\n"
        "< P = 1 >\n"
        "< PLUS = \"+7\" >\n"
        "< BLANK = \" 7\" >\n"
        "< LETTER = \"7a\" >\n"
        "< WORD = abc >\n"
        "< NEG = \"-12\" >\n"
        "< HUGE = \"99999999999999999999\" >\n"
        "< LIST = 5 6 >\n"
        "< NONE = >\n"
        "}\n"
        "{ F\n"
        "< P = \"x\" >\n"             // a non-number in the figure's block falls back to the type
        "< OWN = 3 >\n"
        "}\n");
    GameResources& r = g.resources;
    const struct {
        const char* name;
        const char* type;
        const char* prop;
        std::int64_t expected;
    } cases[] = {
        {"F", "T", "P", 1},     {"F", "T", "OWN", 3},    {"f", "t", "OWN", 3},     {"X", "T", "PLUS", 7},
        {"X", "T", "BLANK", -1}, {"X", "T", "LETTER", -1}, {"X", "T", "WORD", -1},  {"X", "T", "NEG", -12},
        {"X", "T", "HUGE", -1}, {"X", "T", "LIST", 5},   {"X", "T", "NONE", -1},   {"X", "Y", "P", -1},
        {"F", "T", "p", -1},    // property names are used as passed
    };
    // F's own P is "x", not a number, so T's P = 1 is used. "+7" reads as 7, but " 7" and "7a" do
    // not read as numbers. "-12" reads as -12, and a value too large for 64 bits falls back. LIST
    // gives its first value, 5, and NONE has none. The unknown type Y and the lower-case "p" fall
    // back to -1.
    for (const auto& c : cases) {
        EXPECT_EQ(r.figureProp(c.name, c.type, c.prop, -1), c.expected) << c.name << " " << c.type << " " << c.prop;
    }
}

}  // namespace
}  // namespace quarvane
