// Cut-scene films on a real session: STARTFLIC and its failures, RUNFLIC with its limit, followed
// variable and scene process, the show clock and SETFLICRATE, FLICLOOP, FREEZE and THAW, the show
// functions and the drawn picture. The MiniGame's films fill frame k with index k, so a pixel tells
// which frame was decoded last.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/FlicPlayer.h"
#include "script/ScriptVM.h"
#include "world/WorldGame.h"

namespace quarvane {
namespace {

using testing::MiniGame;
using testing::SessionGame;

ScriptValue S(const std::string& text) { return ScriptValue::ofStr(text); }
ScriptValue I(std::int64_t n) { return ScriptValue::ofInt(n); }

// A session with a caller process, a scene block that waits and a block that never waits.
struct ShowGame : SessionGame {
    explicit ShowGame(const MiniGame& mini = MiniGame::standard()) : SessionGame(mini) {
        addScript("{ CALLER\n\tWAIT 100000\n}\n{ SCENE\n\tWAIT 100000\n}\n{ SLEEPER\n\tWAIT 20\n\t_SCORE = 7\n}\n");
        caller = run("CALLER");
    }
    World& w() const { return world(); }
    void stmt(const std::string& name, const std::vector<ScriptValue>& args = {}) { w().cmdShow(name, args, *caller); }
    std::int64_t func(const std::string& name, const std::vector<ScriptValue>& args = {}) {
        return w().cmdShowFunc(name, args, *caller);
    }
    // Whether the last FREEZE suspended the process.
    bool frozen(const std::shared_ptr<ScriptProcess>& p) const {
        const auto& marks = w().show.freezeMarks;
        return std::find(marks.begin(), marks.end(), p) != marks.end();
    }
    FlicPlayer& flic() const { return *w().show.flic; }
    // The palette index the last decoded frame shows at the top left.
    std::int64_t shown() const { return flic().frame ? flic().frame->pixels.at(0) : 0; }
    std::size_t countWarnings(const std::string& text) const {
        return static_cast<std::size_t>(std::count(w().warnings().begin(), w().warnings().end(), text));
    }

    std::shared_ptr<ScriptProcess> caller;
};

TEST(FlicShows, AShowThatCannotOpenWarnsOnceAndLeavesNoneOpen) {
    MiniGame mini = MiniGame::standard();
    mini.extraFiles.emplace_back("SHOW/BAD.SHO", Bytes(40, 7));
    ShowGame g(mini);
    g.stmt("STARTFLIC", {S(MiniGame::countFilm)});
    ASSERT_TRUE(g.w().flicOpen());
    for (int i = 0; i < 3; ++i) g.stmt("STARTFLIC", {S("Missing")});
    EXPECT_FALSE(g.w().flicOpen());  // the open show was closed first
    EXPECT_EQ(g.countWarnings("STARTFLIC Missing: cannot open SHOW/MISSING.SHO"), 1u);
    g.stmt("STARTFLIC", {S("bad")});
    EXPECT_FALSE(g.w().flicOpen());
    EXPECT_EQ(g.countWarnings("STARTFLIC bad: cannot open SHOW/BAD.SHO"), 1u);
    g.stmt("STARTFLIC", {S("../SHOW/COUNT")});  // names reach the disk only through the folder's lookup
    EXPECT_FALSE(g.w().flicOpen());

    // The other statements do nothing without a show; STOPFLIC closes one (any case of the name opens).
    g.stmt("SETFLICRATE", {I(4)});
    g.stmt("FLICLOOP", {S("MARK")});
    g.stmt("STARTFLIC", {S("count")});
    ASSERT_TRUE(g.w().flicOpen());
    EXPECT_EQ(g.flic().name, "COUNT");
    g.stmt("STOPFLIC");
    EXPECT_FALSE(g.w().flicOpen());
}

TEST(FlicShows, TheShowIsBlackUntilRunAndThenDrawsItsFrame) {
    ShowGame g;
    g.stmt("STARTFLIC", {S(MiniGame::countFilm)});
    Framebuffer picture;
    picture.clear(9);
    std::fill(picture.palette.begin(), picture.palette.end(), std::uint8_t{200});
    g.tick(3);  // open but not armed: nothing is decoded
    EXPECT_EQ(g.flic().index, 0);
    g.w().renderFlic(g.flic(), picture);
    EXPECT_EQ(picture, Framebuffer{});

    g.func("RUNFLIC");
    g.tick();
    ASSERT_EQ(g.flic().index, 1);
    picture.clear(9);
    g.w().renderFlic(g.flic(), picture);
    for (int y = 0; y < Framebuffer::height; ++y)
        for (int x = 0; x < Framebuffer::width; ++x)
            ASSERT_EQ(picture.pixels[static_cast<std::size_t>(y * Framebuffer::width + x)], x < 4 && y < 2 ? 1 : 0)
                << x << "," << y;
    // Each component b of the film's palette (here b = i mod 256) is cut to six bits and widened.
    for (std::size_t i = 0; i < 768; ++i) {
        const int b = static_cast<int>(i % 256);
        ASSERT_EQ(picture.palette[i], (b >> 2) * 255 / 63) << i;
    }
    EXPECT_EQ(picture.palette[255], 255);
    EXPECT_EQ(picture.palette[4], 4);
    EXPECT_EQ(picture.palette[3], 0);
}

TEST(FlicShows, LargerFilmsAreCutAndSmallerOnesLeaveZero) {
    for (const char* film : {MiniGame::wideFilm, MiniGame::smallFilm}) {
        ShowGame g;
        g.stmt("STARTFLIC", {S(film)});
        g.func("RUNFLIC");
        g.tick();
        Framebuffer picture;
        picture.clear(9);
        g.w().renderFlic(g.flic(), picture);
        const bool wide = std::string(film) == MiniGame::wideFilm;
        std::size_t ones = 0;
        for (const std::uint8_t p : picture.pixels) ones += p == 1;
        EXPECT_EQ(ones, wide ? picture.pixels.size() : 50u) << film;
        EXPECT_EQ(picture.pixels[4 * Framebuffer::width + 9], 1) << film;
        if (!wide) {
            EXPECT_EQ(picture.pixels[5 * Framebuffer::width], 0);
        }
    }
}

TEST(FlicShows, ALimitStopsTheShowAndItsSceneProcessEnds) {
    ShowGame g;
    g.addScript("{ START\n\tSTARTFLIC COUNT\n\tRETURN RUNFLIC SCENE 10\n}\n", "START.scr");
    const std::int64_t handle = g.run("START")->retval.asInt();
    ASSERT_TRUE(g.w().flicOpen());
    ScriptProcess* scene = g.vm().process(handle);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->scene);
    EXPECT_TRUE(g.w().sceneAlive());

    g.tick(10);  // one frame a tick
    EXPECT_EQ(g.flic().index, 10);
    EXPECT_EQ(g.shown(), 10);
    EXPECT_TRUE(g.flic().running);
    EXPECT_NE(g.vm().process(handle), nullptr);
    g.tick();
    EXPECT_FALSE(g.flic().running);
    EXPECT_FALSE(g.w().sceneAlive());
    EXPECT_EQ(g.flic().index, 10);
    EXPECT_EQ(g.vm().process(handle), nullptr);
    EXPECT_TRUE(g.w().flicOpen());  // stopped, not closed: the last frame stays
    EXPECT_EQ(g.shown(), 10);
}

TEST(FlicShows, TheEndOfTheFilmStopsAShowWithoutAVariable) {
    ShowGame g;
    g.stmt("STARTFLIC", {S(MiniGame::countFilm)});
    g.func("RUNFLIC", {S("SCENE")});
    g.tick(MiniGame::countFrames);
    EXPECT_TRUE(g.flic().running);
    EXPECT_EQ(g.shown(), MiniGame::countFrames);
    g.tick();
    EXPECT_FALSE(g.flic().running);
}

TEST(FlicShows, AFollowedVariableDecodesUpToItsValuePlusOne) {
    ShowGame g;
    g.setGlobal("_FRAME", I(4));
    g.stmt("STARTFLIC", {S(MiniGame::countFilm)});
    g.func("RUNFLIC", {S("SCENE"), S("_Frame")});
    EXPECT_EQ(g.flic().variable, "_frame");
    g.tick(3);
    EXPECT_EQ(g.flic().index, 5);
    EXPECT_EQ(g.shown(), 5);
    g.setGlobal("_FRAME", I(1000));  // past the end: the show waits at the last frame, still running
    g.tick(2);
    EXPECT_EQ(g.flic().index, MiniGame::countFrames);
    EXPECT_TRUE(g.flic().running);
    g.setGlobal("_FRAME", S("text"));  // not an integer: 0
    g.tick();
    EXPECT_EQ(g.flic().index, MiniGame::countFrames);

    // With a limit the variable's show stops there.
    g.stmt("STARTFLIC", {S(MiniGame::countFilm)});
    g.setGlobal("_FRAME", I(20));
    g.func("RUNFLIC", {S("SCENE"), S("_FRAME"), I(3)});
    g.tick();
    EXPECT_EQ(g.flic().index, 3);
    EXPECT_FALSE(g.flic().running);
}

TEST(FlicShows, FlicLoopRedecodesFromTheStartToTheMark) {
    ShowGame g;
    g.stmt("STARTFLIC", {S(MiniGame::countFilm)});
    g.func("RUNFLIC");
    g.tick(3);
    g.stmt("FLICLOOP");  // no mark yet: nothing
    EXPECT_EQ(g.flic().index, 3);
    g.tick(4);
    g.stmt("FLICLOOP", {S("mark")});
    EXPECT_EQ(g.flic().mark, 7);
    g.tick(5);
    EXPECT_EQ(g.shown(), 12);
    g.stmt("FLICLOOP");
    EXPECT_EQ(g.flic().index, 7);
    EXPECT_EQ(g.shown(), 7);
    g.tick();
    EXPECT_EQ(g.shown(), 8);
}

TEST(FlicShows, SetFlicRatePacesTheShowClock) {
    ShowGame g;
    g.stmt("STARTFLIC", {S(MiniGame::countFilm)});
    g.stmt("SETFLICRATE", {I(4)});
    g.func("RUNFLIC");
    g.tick(30);
    EXPECT_EQ(g.flic().index, 15);  // 15 frames a second
    EXPECT_EQ(g.w().show.clock, 60);
    g.stmt("SETFLICRATE", {I(65536 + 2)});  // cut to 16 bits: 2
    EXPECT_EQ(g.flic().interval, 2);
}

TEST(FlicShows, RunFlicOfNoBlockAnswersAOneTickHandle) {
    ShowGame g;
    g.stmt("STARTFLIC", {S(MiniGame::countFilm)});
    // Asked for inside a tick, the handle ends at the next one.
    g.addScript("{ LATER\n\tWAIT 1\n\t_SCORE = RUNFLIC NOSUCHBLOCK 5\n\tWAIT 1000\n}\n", "LATER.scr");
    g.run("LATER");
    g.tick(2);  // LATER's WAIT 1 ends in the second tick's walk
    const std::int64_t handle = g.vm().globals.at("_score").asInt();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(g.flic().limit, 5);
    EXPECT_TRUE(g.flic().armed);
    ASSERT_NE(g.vm().process(handle), nullptr);
    g.tick();
    EXPECT_EQ(g.vm().process(handle), nullptr);

    // With no show open a scene block's process never runs and ends at the next tick.
    g.stmt("STOPFLIC");
    const std::int64_t scene = g.func("RUNFLIC", {S("SCENE")});
    ASSERT_NE(g.vm().process(scene), nullptr);
    g.tick();
    EXPECT_EQ(g.vm().process(scene), nullptr);
}

TEST(FlicShows, ShowFunctions) {
    ShowGame g;
    struct Case {
        std::vector<ScriptValue> args;
        std::int64_t expected;
    };
    for (const Case& c : std::vector<Case>{{{I(64)}, 1}, {{I(63)}, 0}, {{I(320)}, 1}, {{I(128)}, 1}, {{}, 0}})
        EXPECT_EQ(g.func("WASALTPRESSED", c.args), c.expected) << (c.args.empty() ? -1 : c.args[0].asInt());
    EXPECT_EQ(g.func("CREDITSSTATE"), 0);
    EXPECT_EQ(g.func("NOSUCHFUNCTION"), 0);
    // Through the script dispatch.
    g.addScript("{ ALT\n\tRETURN WASALTPRESSED 320\n}\n", "ALT.scr");
    EXPECT_EQ(g.run("ALT")->retval, I(1));
}

TEST(FlicShows, FreezeSuspendsTheOthersAndThawShiftsTheirClocks) {
    ShowGame g;
    const auto sleeper = g.run("SLEEPER");  // wakes at tick 20 of its start
    const auto held = g.run("SCENE");
    held->suspended = true;  // already suspended: not the freeze's
    const std::int64_t timer = g.vm().timedHandle(50);  // a native process with a generator
    const std::int64_t start = g.vm().tick;
    sleeper->timelineStart = start;
    const std::int64_t wake = sleeper->wake;

    g.stmt("FREEZE");
    EXPECT_TRUE(g.w().isFrozen());
    EXPECT_TRUE(sleeper->suspended);
    EXPECT_FALSE(g.caller->suspended);
    EXPECT_FALSE(g.vm().process(timer)->suspended);
    EXPECT_TRUE(g.frozen(sleeper));
    EXPECT_FALSE(g.frozen(held));
    EXPECT_FALSE(g.frozen(g.caller));
    const std::int64_t frames = g.w().frames;
    g.tick(30);  // long past the sleeper's wake
    EXPECT_EQ(g.vm().globals.at("_score"), I(0));
    EXPECT_EQ(g.w().frames, frames + 30);

    g.stmt("THAW");
    EXPECT_FALSE(g.w().isFrozen());
    EXPECT_FALSE(sleeper->suspended);
    EXPECT_TRUE(held->suspended);
    EXPECT_EQ(sleeper->wake, wake + 30);
    EXPECT_EQ(sleeper->timelineStart, start + 30);
    EXPECT_EQ(g.w().show.frozenTicks, 30);
    g.tick(19);
    EXPECT_EQ(g.vm().globals.at("_score"), I(0));
    g.tick(2);
    EXPECT_EQ(g.vm().globals.at("_score"), I(7));
}

TEST(FlicShows, ASecondFreezeReplacesTheFrozenList) {
    ShowGame g;
    const auto first = g.run("SCENE");
    g.stmt("FREEZE");
    g.tick(2);
    const auto second = g.run("SCENE");  // started while frozen
    g.stmt("FREEZE");
    EXPECT_TRUE(g.frozen(second));
    EXPECT_FALSE(g.frozen(first));
    g.tick(3);
    g.stmt("THAW");
    // THAW resumes only the second list: the first process stays suspended.
    EXPECT_TRUE(first->suspended);
    EXPECT_FALSE(second->suspended);
    EXPECT_EQ(g.w().show.frozenTicks, 5);  // counted from the first FREEZE
}

}  // namespace
}  // namespace quarvane
