// The state digest: its text for a world with and without a VM, and the fields that move it.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "formats/Sha256.h"
#include "script/ScriptProcess.h"
#include "script/ScriptVM.h"
#include "support/WorldHarness.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::WorldHarness;

// Splits the text at each '\n'. Text after the last break is dropped and flagged: "a\nb" gives
// {"a"} and a failure, while "" gives {} with none.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the last line ends with a line break";
    return out;
}

TEST(StateDigest, TheTextOfAWorldWithoutAVMHasOnlyWorldFigureAndItemLines) {
    WorldHarness h;
    // The world has no VM, so no script lines can follow.
    auto world = std::make_shared<World>(h.resources, MiniGame::title, std::nullopt, std::nullopt);
    world->figures.set("X", std::make_shared<Figure>("X", MiniGame::sampleType, nullptr, 10, 0, Vec3d{1.5, -2, 0}, 90));
    auto rock = std::make_shared<Item>("ROCK", "STONE", "X");
    rock->slot = "LTHAND";
    rock->vel = {1, -2, 3};
    world->items.set("ROCK", rock);
    // The generator state is 624 words of 3 at index 17. The first line prints the index and then
    // the words.
    world->rng.setState({std::vector<std::uint32_t>(624, 3), 17});

    const std::vector<std::string> lines = linesOf(world->stateDigestText());
    ASSERT_FALSE(lines.empty());
    std::string words = "[3";
    for (int i = 1; i < 624; ++i) words += ", 3";
    // An unset camera or player prints as "-".
    EXPECT_EQ(lines.front(), "frames 0 tick 0 level TITLE camera - player - rng 17 " + words + "]");
    // The item line is the last line, so item lines follow figure lines.
    EXPECT_EQ(lines.back(), "I ROCK STONE X LTHAND - false [1, -2, 3]");
    std::set<char> kinds;
    for (std::size_t i = 1; i < lines.size(); ++i) kinds.insert(lines[i].front());
    EXPECT_EQ(kinds, (std::set<char>{'F', 'I'}));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "F X HERO vec3(1.5, -2.0, 0.0) 90.0 - 0 0 true false false false false true false false false "
                        "false 0 0 0 0 [0, 0, 0] -"),
              lines.end());

    const std::string text = world->stateDigestText();
    // The digest is the SHA-256 hex of the text's bytes.
    EXPECT_EQ(world->stateDigest(), Sha256::hex(Bytes(text.begin(), text.end())));
    world->setGodMode(true);
    // God mode appends " god" to the world line.
    EXPECT_TRUE(linesOf(world->stateDigestText()).front().ends_with("] god"));
}

TEST(StateDigest, ScriptLinesFollowInOrderAndNumbersTakeTheirExactForms) {
    WorldHarness h(MiniGame::standard(), WorldHarness::Start::newGame);
    World& w = h.world();
    // Three ticks make both frames and tick 3.
    h.tick(3);
    h.setGlobal("_zz", ScriptValue::ofList({ScriptValue::ofStr("a\"b"), ScriptValue::ofInt(-1)}));
    // These values test number forms: 1e21 prints as 1e+21, -0.0 keeps its sign, and 1/3 prints as
    // 0.3333333333333333.
    const auto figure = h.place(MiniGame::sampleType, "ODD", {0.1, 1e21, -0.0}, 1.0 / 3);
    const std::vector<std::string> lines = linesOf(w.stateDigestText());
    EXPECT_TRUE(lines.front().starts_with("frames 3 tick 3 level TITLE "));

    std::string lastGlobal, lastObject;
    std::size_t processes = 0, globals = 0;
    char previous = 'F';
    // Only G, O and P lines are checked. Their kinds may never step back in the order F, I, G, O,
    // P, and the G and O keys must rise strictly.
    for (const std::string& line : lines) {
        const char kind = line.front();
        if (std::string("GOP").find(kind) == std::string::npos) continue;
        EXPECT_LE(std::string("FIGOP").find(previous), std::string("FIGOP").find(kind)) << line;
        previous = kind;
        // The key is the text from column 2 up to the next space.
        const std::string key = line.substr(2, line.find(' ', 2) - 2);
        if (kind == 'G') {
            EXPECT_LT(lastGlobal, key);
            lastGlobal = key;
            ++globals;
        } else if (kind == 'O') {
            EXPECT_LT(lastObject, key);
            lastObject = key;
        } else {
            ++processes;
        }
    }
    // There is one G line per global and one P line per process.
    EXPECT_EQ(globals, h.vm().globals.size());
    EXPECT_EQ(processes, h.vm().processes().size());
    // The quote inside the string is escaped in the digest text.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        R"(G _zz list([ScriptValue.str("a\"b"), ScriptValue.int(-1)]))"),
              lines.end());
    const auto odd = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("F ODD "); });
    ASSERT_NE(odd, lines.end());
    EXPECT_TRUE(odd->starts_with("F ODD HERO vec3(0.1, 1e+21, -0.0) 0.3333333333333333 STAND ")) << *odd;
    (void)figure;
}

TEST(StateDigest, IsStableWithoutATickAndMovesWithEachField) {
    WorldHarness h(MiniGame::standard(), WorldHarness::Start::newGame);
    World& w = h.world();
    h.tick(2);
    auto rock = std::make_shared<Item>("ROCK", "STONE", std::nullopt);
    w.items.set("ROCK", rock);
    const auto hero = h.place(MiniGame::sampleType, "DIGESTED", {0, 0, 0}, 0);
    ScriptVM& vm = h.vm();
    ASSERT_FALSE(vm.objects.empty());
    ASSERT_FALSE(vm.processes().empty());
    // Without a tick, the digest is the same on a second call. It is 64 lower-case hex digits.
    const std::string base = w.stateDigest();
    EXPECT_EQ(w.stateDigest(), base);
    EXPECT_EQ(base.size(), 64u);
    EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos);

    const std::shared_ptr<ScriptProcess> process = vm.processes().front();
    const std::string objectKey = vm.objects.begin()->first;
    const std::string globalName = vm.globals.begin()->first;
    // The generator state is saved so that the undo can put back the state a draw advances.
    const PyRandom::State random = w.rng.state();
    struct Change {
        const char* field;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    // The old global value and the old object record are captured when the list is built, before
    // any change is applied.
    const std::vector<Change> changes{
        {"figure position", [&] { hero->pos = Vec3d{0, 0, 0.5}; }, [&] { hero->pos = Vec3d{0, 0, 0}; }},
        {"figure motion", [&] { hero->motion = "WALK"; }, [&] { hero->motion = "STAND"; }},
        {"figure flag", [&] { hero->spar = true; }, [&] { hero->spar = false; }},
        {"item owner", [&] { rock->owner = "DIGESTED"; }, [&] { rock->owner.reset(); }},
        {"global", [&] { vm.globals[globalName] = ScriptValue::ofStr("changed"); },
         [&, old = vm.globals[globalName]] { vm.globals[globalName] = old; }},
        {"object record value", [&] { vm.objects[objectKey].at(3) = ScriptValue::ofInt(12345); },
         [&, old = vm.objects[objectKey]] { vm.objects[objectKey] = old; }},
        {"process wake", [&] { process->wake += 1; }, [&] { process->wake -= 1; }},
        {"generator index", [&] { w.rng.next32(); }, [&] { w.rng.setState(random); }},
        {"god mode", [&] { w.setGodMode(!w.godMode()); }, [&] { w.setGodMode(!w.godMode()); }},
    };
    // The base digest starts in the seen set, so a change that leaves the digest unmoved, or
    // repeats one already seen, fails. Each undo must restore the base exactly.
    std::set<std::string> seen{base};
    for (const Change& change : changes) {
        change.apply();
        const std::string changed = w.stateDigest();
        EXPECT_TRUE(seen.insert(changed).second) << change.field;
        change.undo();
        EXPECT_EQ(w.stateDigest(), base) << change.field;
    }
    // A tick moves the digest.
    h.tick();
    EXPECT_NE(w.stateDigest(), base);
}

}  // namespace
}  // namespace quarvane
