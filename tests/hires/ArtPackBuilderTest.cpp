/*
 * Tests PixelPackBuilder by running it with a stub upscaler over a small generated game folder and
 * writing cels into a pack folder beside that folder. A Fixture makes a builder from chosen
 * options and runs it. It records each progress fraction, and each room or monitor callback, as an
 * ordered event list, and it lists the pack's .frm files back as keys. The tests cover build order
 * (textures, first-level rooms, monitors, then other rooms), and a second run that finds nothing
 * to do. They also cover rebuilding only older cels, cancellation, failure messages, and the
 * planning methods that pick textures, rooms and monitor work.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "formats/FormatError.h"
#include "hires/HDArt.h"
#include "hires/HiResPack.h"
#include "hires/PixelPackBuilder.h"
#include "save/SaveFiles.h"
#include "support/IFFWriter.h"
#include "support/MiniGame.h"
#include "support/StubUpscaler.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::IFFWriter;
using testing::MiniGame;
using testing::MiniGameFolder;
using testing::StubUpscaler;

// Formats HDArt::key of the pixels as "tex/" plus eight lowercase hex digits, which is the texture
// cel key. Those 12 characters and the terminator fit the 16-byte buffer.
std::string texKey(const Bytes& pixels) {
    char text[16];
    std::snprintf(text, sizeof text, "tex/%08x", static_cast<unsigned>(HDArt::key(pixels)));
    return text;
}

// The MiniGame's four distinct drawn textures, in build order.
std::vector<std::string> textureKeys() {
    // The lamp's first frame supplies the last two textures. This keeps the order of stone, cloth,
    // lamp texture 0 and lamp texture 1 that the builder follows.
    const EORMesh lamp = MiniGame::lampMesh();
    return {texKey(MiniGame::stoneTexture().pixels), texKey(MiniGame::clothTexture().pixels), texKey(lamp.frames.at(0)[0]),
            texKey(lamp.frames.at(0)[1])};
}

// The MiniGame as these tests count it: its art-pack inputs without the animated figure textures
// and without the play screens OPTS, TEST, DESK and the pointer, so that the monitor screens are MAP (a background)
// and PANEL (an element image).
MiniGame artGame() {
    MiniGame game = MiniGame::withoutAnimatedTextures();
    game.monitors.erase("OPTS");
    game.monitors.erase("TEST");
    game.monitors.erase(MiniGame::deskScreen);
    game.monitors.erase("POINTER");
    return game;
}

// Each nullopt leaves the builder's default in place: every room, every monitor screen and no
// texture limit. An empty list instead selects nothing.
struct Options {
    std::optional<std::string> firstLevel = std::nullopt;
    std::optional<std::vector<std::string>> rooms = std::nullopt;
    std::optional<std::vector<std::string>> monitors = std::nullopt;
    std::optional<int> textureLimit = std::nullopt;
    // A negative limit makes the run fail with the memory message before any cel is written.
    std::int64_t memoryLimit = 0xC0000000;
};

// A MiniGame folder with a pack folder beside it, and what the callbacks of a run saw.
struct Fixture {
    // The default game is artGame(), so the only monitor screens are MAP and PANEL.
    explicit Fixture(const MiniGame& game = artGame()) : folder(game) {}

    fs::path root() const { return folder.folder.root() / "pack"; }

    PixelPackBuilder builder(const Options& o = {}) const {
        // Every builder made by this fixture shares the single stub, so a test can compare
        // upscaler call counts across runs. The scale is 2.
        return PixelPackBuilder(folder.game(), root(), 2, stub, o.firstLevel, o.rooms, o.monitors, o.textureLimit,
                                o.memoryLimit, 24);
    }

    // Runs the builder; `events` gets "room:NAME" and "monitor:NAME" for the callbacks and "cel"
    // for every progress report.
    void run(const PixelPackBuilder& b, std::function<bool()> isCancelled = [] { return false; }) {
        // The callbacks capture the fixture by reference, so events and fractions accumulate
        // across runs until a test clears them.
        b.run(
            isCancelled,
            [&](double fraction) {
                events.push_back("cel");
                fractions.push_back(fraction);
            },
            [&](const std::string& room) { events.push_back("room:" + room); },
            [&](const std::string& screen) { events.push_back("monitor:" + screen); });
    }

    // Every cel file of the pack as its key.
    std::set<std::string> keys() const {
        std::set<std::string> out;
        // A run that failed before creating the pack folder gives an empty set instead of an
        // iterator error.
        if (!fs::exists(root())) return out;
        for (const auto& entry : fs::recursive_directory_iterator(root())) {
            if (entry.path().extension() != ".frm") continue;
            std::string key = fs::relative(entry.path(), root()).generic_string();
            // Drops the 4-character ".frm" extension so that entries compare directly with builder
            // keys.
            out.insert(key.substr(0, key.size() - 4));
        }
        return out;
    }

    // Tests only that the file exists. PixelPackBuilder::isComplete also requires that its
    // contents be a number of three or more.
    bool marker() const { return fs::exists(root() / "complete"); }

    MiniGameFolder folder;
    // The stub records the width and height of each upscaling call in inputs().
    std::shared_ptr<StubUpscaler> stub = std::make_shared<StubUpscaler>();
    std::vector<std::string> events;
    std::vector<double> fractions;
};

// Builds an expected run of identical events, such as four "cel" reports.
std::vector<std::string> repeated(const std::string& event, int count) { return std::vector<std::string>(count, event); }

// Concatenates event runs so that a whole expected sequence reads in build order.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(ArtPackBuilder, BuildsTexturesFirstLevelRoomsMonitorsThenOtherRoomsAndResumesWithNothingToDo) {
    Fixture f;
    f.run(f.builder({.firstLevel = "title"}));

    // Each room or screen callback follows its own cels, and the texture stage ends with a room
    // callback whose name is empty. The first level's room HALL comes first with 3 cels, then MAP
    // with 1 and PANEL with 2. After them come CRYPT with 5 and SPLASH with 2, plus the 4
    // textures: 17 cels in all.
    EXPECT_EQ(f.events, joined({repeated("cel", 4), {"room:"}, repeated("cel", 3), {"room:HALL"}, repeated("cel", 1),
                                {"monitor:MAP"}, repeated("cel", 2), {"monitor:PANEL"}, repeated("cel", 5), {"room:CRYPT"},
                                repeated("cel", 2), {"room:SPLASH"}}));
    // The k-th report is k/17, so the last report is exactly 1.
    ASSERT_EQ(f.fractions.size(), 17u);
    for (std::size_t i = 0; i < f.fractions.size(); ++i) EXPECT_DOUBLE_EQ(f.fractions[i], double(i + 1) / 17) << i;

    const std::vector<std::string> textures = textureKeys();
    std::set<std::string> expected(textures.begin(), textures.end());
    // The three STATUE keys come from two layers that share that name; see
    // RoomLayersSortByDepthAndBuildEachKeyOnce.
    for (const char* key : {"rooms/HALL/FLOOR.0", "rooms/HALL/FLOOR.1", "rooms/HALL/DOOR.0", "monitors/MAP/MAP.0",
                            "monitors/PANEL/BUTTONS.0", "monitors/PANEL/BUTTONS.3", "rooms/CRYPT/BACK.0",
                            "rooms/CRYPT/STATUE.0", "rooms/CRYPT/STATUE.1", "rooms/CRYPT/STATUE.2", "rooms/CRYPT/PILLAR.0",
                            "rooms/SPLASH/PICTURE.0", "rooms/SPLASH/PICTURE.1"})
        expected.insert(key);
    EXPECT_EQ(f.keys(), expected);
    EXPECT_TRUE(PixelPackBuilder::isComplete(f.root()));

    // A second run over the finished pack upscales nothing, reports nothing and writes the marker again.
    fs::remove(f.root() / "complete");
    f.events.clear();
    // The call count before the rerun, so an unchanged count shows that nothing was upscaled.
    const std::size_t calls = f.stub->inputs().size();
    f.run(f.builder({.firstLevel = "title"}));
    // Not even the empty-named room callback is made when every cel already exists.
    EXPECT_EQ(f.events, std::vector<std::string>{});
    EXPECT_EQ(f.stub->inputs().size(), calls);
    EXPECT_TRUE(PixelPackBuilder::isComplete(f.root()));
}

TEST(ArtPackBuilder, EmptyListsAndNoTexturesWriteOnlyTheMarker) {
    // Zero and negative texture limits both select no textures.
    for (const int limit : {0, -3}) {
        Fixture f;
        f.run(f.builder({.rooms = std::vector<std::string>{}, .monitors = std::vector<std::string>{}, .textureLimit = limit}));
        // With no textures, rooms or monitors, there is no empty-named room callback either.
        EXPECT_EQ(f.events, std::vector<std::string>{}) << limit;
        EXPECT_TRUE(f.keys().empty()) << limit;
        EXPECT_TRUE(f.stub->inputs().empty()) << limit;
        EXPECT_TRUE(PixelPackBuilder::isComplete(f.root())) << limit;
    }
}

TEST(ArtPackBuilder, RebuildsOnlyOlderCelFiles) {
    Fixture f;
    const std::vector<std::string> keys = textureKeys();
    // By their magic, older is an older-format cel and current is the present format. shorter is
    // cut to two bytes; the builder counts such a file as present.
    const Bytes older{'Q', 'V', 'X', '2', 1, 0, 1, 0}, current{'Q', 'V', 'X', '3', 9, 9}, shorter{'Q', 'V'};
    auto put = [&](const std::string& key, const Bytes& bytes) {
        const fs::path path = HiResPack::celPath(f.root(), key);
        fs::create_directories(path.parent_path());
        writeWholeFile(path, bytes);
    };
    put(keys[0], older);
    put(keys[1], current);
    put(keys[2], shorter);

    // Only keys[0], the older file, and keys[3], which is missing, are built. The empty-named room
    // callback still ends the texture stage.
    f.run(f.builder({.rooms = std::vector<std::string>{}, .monitors = std::vector<std::string>{}}));
    EXPECT_EQ(f.events, joined({repeated("cel", 2), {"room:"}}));
    EXPECT_EQ(f.stub->inputs().size(), 2u);
    // The current and short files are left byte for byte as they were.
    EXPECT_EQ(readWholeFile(HiResPack::celPath(f.root(), keys[1])), current);
    EXPECT_EQ(readWholeFile(HiResPack::celPath(f.root(), keys[2])), shorter);
    // The rebuilt file now decodes as a full frame, so the older bytes were replaced.
    const auto rebuilt = HiResPack::decode(readWholeFile(HiResPack::celPath(f.root(), keys[0])));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->width, 8);
    EXPECT_EQ(rebuilt->height, 8);
    EXPECT_TRUE(fs::exists(HiResPack::celPath(f.root(), keys[3])));
}

TEST(ArtPackBuilder, CancellingDuringTheTexturesReturnsWithoutMarker) {
    Fixture f;
    int asked = 0;
    // The callback returns true on its second call, once the first texture is written. So the run
    // stops after one cel, with no further callbacks and no marker.
    f.run(f.builder({.firstLevel = "TITLE"}), [&] { return ++asked == 2; });
    EXPECT_EQ(f.events, std::vector<std::string>{"cel"});
    EXPECT_EQ(f.keys(), std::set<std::string>{textureKeys()[0]});
    EXPECT_FALSE(f.marker());
}

TEST(ArtPackBuilder, FailuresNameTheirCause) {
    struct Case {
        const char* name;
        std::optional<Bytes> palette;
        std::int64_t memoryLimit;
        std::string message;  // the start of the message
    };
    // 766 bytes of chunk data after the 4-byte prefix: too short for a palette, yet reported as a
    // missing PALT chunk.
    Bytes shortPalt(4 + 766, 0);  // even, so no pad byte lengthens the file
    const std::vector<Case> cases{
        {"memory", MiniGame::paletteFile(), -1, "stopped building art: Quarvane was using "},
        {"no PALT", IFFWriter::form("PALS", {IFFWriter::chunk("CMAP", Bytes(772, 0))}), 0xC0000000,
         "no PALT chunk in DATA/PALETTE.IFF"},
        {"short PALT", IFFWriter::form("PALS", {IFFWriter::chunk("PALT", shortPalt)}), 0xC0000000,
         "no PALT chunk in DATA/PALETTE.IFF"},
        {"no palette file", std::nullopt, 0xC0000000, "DATA/PALETTE.IFF not found in "},
    };
    // Each case uses a fresh fixture, because the failure must leave no events, no cels and no
    // marker behind.
    for (const Case& c : cases) {
        MiniGame game = artGame();
        game.palette = c.palette;
        Fixture f(game);
        try {
            f.run(f.builder({.firstLevel = "TITLE", .memoryLimit = c.memoryLimit}));
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const FormatError& error) {
            const std::string text = error.what();
            // rfind with position 0 matches only at the start, so this is a prefix test.
            EXPECT_EQ(text.rfind(c.message, 0), 0u) << c.name << ": " << text;
            if (c.memoryLimit < 0) {
                // The memory message ends with the measured use in MB.
                EXPECT_TRUE(text.ends_with(" MB of memory")) << text;
            }
        }
        EXPECT_TRUE(f.events.empty()) << c.name;
        EXPECT_TRUE(f.keys().empty()) << c.name;
        EXPECT_FALSE(f.marker()) << c.name;
    }

    // A damaged picture: its reader's error after the file's display path.
    for (const char* file : {"ROOMS/CRYPT.CAM", "MONITORS/MAP.CAM"}) {
        Fixture f;
        // Overwrites a room picture or a monitor picture with 100 zero bytes. The error must give
        // the file's display path, then ": ", then a non-empty reader message.
        const fs::path damaged = f.folder.folder.write(file, Bytes(100, 0));
        try {
            f.run(f.builder());
            ADD_FAILURE() << file << ": no failure";
        } catch (const FormatError& error) {
            const std::string text = error.what();
            EXPECT_TRUE(text.starts_with(displayPath(damaged) + ": ")) << text;
            EXPECT_GT(text.size(), displayPath(damaged).size() + 2) << text;
        }
    }
}

TEST(ArtPackBuilder, MemoryUseIsTheResidentSetSize) {
    // Reads the resident set size straight from Linux's proc file and skips the test where that
    // file is absent.
    std::ifstream status("/proc/self/status");
    if (!status) GTEST_SKIP() << "no /proc/self/status on this system";
    std::string line;
    std::int64_t kilobytes = -1;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) kilobytes = std::stoll(line.substr(6));
    ASSERT_GT(kilobytes, 0);
    const std::int64_t use = PixelPackBuilder::memoryUse();
    // A 10% tolerance covers memory that changes between reading the status file and the call.
    EXPECT_NEAR(double(use), double(kilobytes) * 1024, double(kilobytes) * 1024 * 0.1);
}

TEST(ArtPackBuilder, TexturesAreDistinctDrawnPicturesUpToTheLimit) {
    MiniGame game = artGame();
    // A truncated FORM header in an item file is passed over; textureFrames still yields the four
    // textures.
    game.extraFiles.emplace_back("ITEMS/BROKEN.IFF", Bytes{'F', 'O', 'R', 'M', 0, 0});
    Fixture f(game);
    std::vector<std::string> keys;
    for (const auto& texture : f.builder().textureFrames()) keys.push_back(texture.rel);
    EXPECT_EQ(keys, textureKeys());

    // A limit of 2 keeps the first two in build order. The second is the cloth texture at its
    // source size of 3 by 2.
    const auto limited = f.builder({.textureLimit = 2}).textureFrames();
    ASSERT_EQ(limited.size(), 2u);
    EXPECT_EQ(limited[1].rel, textureKeys()[1]);
    EXPECT_EQ(limited[1].width, 3);
    EXPECT_EQ(limited[1].height, 2);
    EXPECT_EQ(limited[1].pixels, MiniGame::clothTexture().pixels);
}

TEST(ArtPackBuilder, FirstLevelCamerasLeadTheRooms) {
    Fixture f;
    struct Case {
        Options options;
        std::vector<std::string> first, rest;
    };
    // The first level's name is matched whatever its case, and an unknown level leaves no leading
    // rooms. A room filter also ignores case, yields upper-case names, and still lets the first
    // level's room lead.
    const std::vector<Case> cases{
        {{.firstLevel = "Title"}, {"HALL"}, {"CRYPT", "SPLASH"}},
        {{}, {}, {"CRYPT", "HALL", "SPLASH"}},
        {{.firstLevel = "NOWHERE"}, {}, {"CRYPT", "HALL", "SPLASH"}},
        {{.firstLevel = "TITLE", .rooms = std::vector<std::string>{"splash", "Hall"}}, {"HALL"}, {"SPLASH"}},
    };
    for (const Case& c : cases) {
        const auto names = f.builder(c.options).roomNames();
        EXPECT_EQ(names.first, c.first);
        EXPECT_EQ(names.rest, c.rest);
    }
    EXPECT_EQ(f.builder().monitorNames(), (std::vector<std::string>{"MAP", "PANEL"}));
    // The monitor filter ignores case too.
    EXPECT_EQ(f.builder({.monitors = std::vector<std::string>{"panel"}}).monitorNames(), std::vector<std::string>{"PANEL"});
}

TEST(ArtPackBuilder, RoomLayersSortByDepthAndBuildEachKeyOnce) {
    Fixture f;
    const PixelPackBuilder b = f.builder();
    const auto picture = b.roomEntries(MiniGame::crypt);
    std::vector<std::string> names;
    for (const auto& entry : picture.entries) names.push_back(entry.name);
    // Layers come sorted by depth. Two separate layers are both named STATUE.
    EXPECT_EQ(names, (std::vector<std::string>{"BACK", "STATUE", "STATUE", "PILLAR"}));
    EXPECT_EQ(picture.entries[1].frames[0].pixels[0], 30);
    EXPECT_EQ(picture.entries[2].frames[2].pixels[0], 52);
    EXPECT_EQ(picture.palette.size(), 768u);

    using Item = PixelPackBuilder::RoomItem;
    // Each item is {entry index, frame index}. Frames 0 and 1 of STATUE come from entry 1 and
    // frame 2 from entry 2, so each STATUE.n key is built once.
    EXPECT_EQ(b.roomTodo(MiniGame::crypt, picture.entries),
              (std::vector<Item>{{0, 0}, {1, 0}, {1, 1}, {2, 2}, {3, 0}}));

    // A key already in the pack is left out.
    const fs::path done = HiResPack::celPath(f.root(), "rooms/CRYPT/STATUE.1");
    fs::create_directories(done.parent_path());
    // A four-byte file with the current magic already counts as done, so STATUE.1 drops out.
    writeWholeFile(done, Bytes{'Q', 'V', 'X', '3'});
    EXPECT_EQ(b.roomTodo(MiniGame::crypt, picture.entries), (std::vector<Item>{{0, 0}, {1, 0}, {2, 2}, {3, 0}}));
}

TEST(ArtPackBuilder, MonitorWorkIsTheBackgroundOrTheDrawnElementFrames) {
    Fixture f;
    const PixelPackBuilder b = f.builder();
    using Kind = PixelPackBuilder::MonitorWork::Kind;

    // MAP is a background screen: one item of kind background, keyed by the screen's name and
    // frame 0.
    const auto map = b.monitorTodo("MAP", CAMFile(MiniGame::monitorPicture(MiniGame::mapScreen)));
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].rel, "monitors/MAP/MAP.0");
    EXPECT_EQ(map[0].work.kind, Kind::background);
    EXPECT_EQ(map[0].work.frame.width, 60);

    // PANEL's element image BUTTONS contributes its drawn frames 0 and 3 as element work.
    const auto panel = b.monitorTodo("PANEL", CAMFile(MiniGame::monitorPicture(MiniGame::panelScreen)));
    ASSERT_EQ(panel.size(), 2u);
    EXPECT_EQ(panel[0].rel, "monitors/PANEL/BUTTONS.0");
    EXPECT_EQ(panel[1].rel, "monitors/PANEL/BUTTONS.3");
    EXPECT_EQ(panel[1].work.kind, Kind::element);
    EXPECT_EQ(panel[1].work.frame.pixels[0], 82);

    // The PANEL picture seen as a screen named BUTTONS: its background frame alone.
    const auto named = b.monitorTodo("BUTTONS", CAMFile(MiniGame::monitorPicture(MiniGame::panelScreen)));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].rel, "monitors/BUTTONS/BUTTONS.0");
}

}  // namespace
}  // namespace quarvane
