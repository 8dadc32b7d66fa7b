// The shell's high-resolution art on MiniGame under the dummy drivers: the offers, the background
// build with an upscaler that enlarges each pixel four times, its progress and end, shutdown
// during a build, and the redraw from the pack that fits the window.
#include <gtest/gtest.h>

#include "TestPaths.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "diag/PlayLog.h"
#include "hires/HiResPack.h"
#include "hires/PixelPackBuilder.h"
#include "shell/ArtBuild.h"
#include "shell/SDLApp.h"
#include "shell/SettingsAdapter.h"
#include "shell/ShellFixture.h"
#include "support/MiniGame.h"
#include "support/StubUpscaler.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::MiniGameFolder;
using testing::ShellFixture;
using testing::StubUpscaler;

// A gate the build thread waits at until the test opens it; it counts the arrivals.
struct Gate {
    void pass() {
        std::unique_lock hold(lock);
        ++arrived;
        changed.notify_all();
        changed.wait(hold, [this] { return opened; });
    }
    void open() {
        const std::lock_guard hold(lock);
        opened = true;
        changed.notify_all();
    }
    bool waitArrived(int count) {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, 20s, [&] { return arrived >= count; });
    }

    std::mutex lock;
    std::condition_variable changed;
    int arrived = 0;
    bool opened = false;
};

// What the tests' upscalers share with the test: how many exist and how many calls they took.
struct Probe {
    std::atomic<int> alive = 0;
    std::atomic<int> calls = 0;
    // The calling thread's stack size and nice value at the first call (Linux).
    std::atomic<std::size_t> stack = 0;
    std::atomic<int> nice = 0;
    // The call of each upscaler (counted from 1) that runs until the upscaler is cancelled, as a
    // long picture of a real model does (20 seconds at most); 0 for none. `holding` while it
    // runs, `gaveUp` counts the calls the cancel ended.
    std::atomic<int> holdOn = 0;
    std::atomic<bool> holding = false;
    std::atomic<int> gaveUp = 0;
    // Run by a cancel after it has raised its flag, on the thread that cancels.
    std::function<void()> onCancel;
    // The thread the last upscaler was destroyed on; read after the build thread is joined.
    std::thread::id destroyedOn;
};

// The stub upscaler behind an optional gate (at every call) and an optional pause per call.
class ProbedUpscaler final : public Upscaler {
public:
    ProbedUpscaler(std::shared_ptr<Probe> probe, std::shared_ptr<Gate> gate, std::chrono::milliseconds pause,
                   std::optional<int> failOn)
        : probe_(std::move(probe)), gate_(std::move(gate)), pause_(pause), stub_(failOn) {
        ++probe_->alive;
    }
    ~ProbedUpscaler() override {
        probe_->destroyedOn = std::this_thread::get_id();
        --probe_->alive;
    }

    std::vector<float> upscale(ByteView rgb, int width, int height) override {
#if defined(__linux__)
        if (probe_->calls == 0) {
            pthread_attr_t attributes;
            if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
                std::size_t size = 0;
                pthread_attr_getstacksize(&attributes, &size);
                probe_->stack = size;
                pthread_attr_destroy(&attributes);
            }
            probe_->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
        }
#endif
        ++probe_->calls;
        if (++calls_ == probe_->holdOn) {
            std::unique_lock hold(lock_);
            probe_->holding = true;
            const bool gaveUp = changed_.wait_for(hold, 20s, [this] { return cancelled_; });
            probe_->holding = false;
            if (gaveUp) {
                ++probe_->gaveUp;
                throw std::runtime_error("the upscaler gave up");
            }
        }
        if (gate_) gate_->pass();
        if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
        return stub_.upscale(rgb, width, height);
    }

    void cancel() override {
        {
            const std::lock_guard hold(lock_);
            cancelled_ = true;
            changed_.notify_all();
        }
        if (probe_->onCancel) probe_->onCancel();
    }

private:
    std::shared_ptr<Probe> probe_;
    std::shared_ptr<Gate> gate_;
    std::chrono::milliseconds pause_;
    StubUpscaler stub_;
    int calls_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
    bool cancelled_ = false;
};

// The factory of the tests' upscalers: it may wait at its own gate (the build then prepares) or
// fail outright.
struct Factory {
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    std::shared_ptr<Gate> preparing;  // the factory waits here
    std::shared_ptr<Gate> upscaling;  // every upscale waits here
    std::chrono::milliseconds pause{0};
    std::optional<int> failOn;
    bool fails = false;

    SDLShell::UpscalerFactory make() const {
        return [*this]() -> std::unique_ptr<Upscaler> {
            if (preparing) preparing->pass();
            if (fails) throw std::runtime_error("no model here");
            return std::make_unique<ProbedUpscaler>(probe, upscaling, pause, failOn);
        };
    }
};

// Polls until `done` answers true or 20 seconds have passed.
template <typename Predicate>
bool eventually(Predicate done) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The shell on MiniGame with an upscaler factory and builds that make two mesh textures only (a
// stop is seen before the second).
struct ArtShell {
    explicit ArtShell(const Factory& factory, bool firstOffer = false) {
        sdl.environment.emplace("QUARVANE_DATA", game.folder.path().string());
        if (!firstOffer) sdl.environment.emplace("QUARVANE_NO_ART_OFFER", "1");
        sdl.upscaler = factory.make();
        sdl.make().artBuildLimits = ArtBuildLimits{std::vector<std::string>{}, std::vector<std::string>{}, 2};
    }

    SDLShell& start() { return sdl.start(); }
    SDLShell& shell() { return *sdl.shell; }

    // How many play-log lines end with the note.
    int notes(const std::string& text) const {
        int count = 0;
        for (const std::string& line : sdl.shell->playLog->lines())
            if (line.ends_with(" " + text)) ++count;
        return count;
    }
    // Polls the shell until its build is gone.
    bool pollUntilEnded() {
        return eventually([&] {
            shell().pollArtBuild();
            return !shell().artBuild;
        });
    }
    std::string cameraTitle() { return "Quarvane — " + *shell().host->session->world().currentCamera(); }

    MiniGameFolder game;
    ShellFixture sdl;
};

void writeMarker(const fs::path& folder, const std::string& text) {
    fs::create_directories(folder);
    std::ofstream(folder / "complete", std::ios::binary) << text;
}

}  // namespace

TEST(ArtBuild, ProgressFractionsBecomeWholePercentagesUpToAHundred) {
    const struct {
        double fraction;
        int percent;
    } cases[] = {{0, 0}, {0.005, 0}, {0.37, 37}, {0.999, 99}, {1.0, 100}, {1.2, 100}, {-0.5, 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 100}};
    for (const auto& c : cases) EXPECT_EQ(ArtBuild::percentOf(c.fraction), c.percent) << c.fraction;
}

TEST(ArtBuild, ChoosingAScaleStoresItAndOffersOnlyAPackThatIsMissingOrOld) {
    Factory factory;
    ArtShell art(factory);
    SDLShell& shell = art.start();
    ASSERT_TRUE(shell.host->session);
    SettingsAdapter adapter(shell);
    EXPECT_EQ(adapter.artScale(), std::optional<std::int64_t>(0));

    // Off: stored and noted, no offer.
    adapter.setArtScale(0);
    EXPECT_EQ(art.sdl.store->integer("ArtScale"), 0);
    EXPECT_EQ(art.notes("art scale 0"), 1);
    EXPECT_TRUE(art.sdl.boxes.empty());

    // A complete pack: stored, no offer.
    writeMarker(shell.artFolder(4), "3\n");
    adapter.setArtScale(4);
    EXPECT_EQ(art.sdl.store->integer("ArtScale"), 4);
    EXPECT_EQ(adapter.artScale(), std::optional<std::int64_t>(4));
    EXPECT_TRUE(art.sdl.boxes.empty());

    // A pack of an older version: the update offer; "Not Now" starts nothing.
    writeMarker(shell.artFolder(2), "2");
    art.sdl.answers = {1};
    adapter.setArtScale(2);
    ASSERT_EQ(art.sdl.boxes.size(), 1u);
    EXPECT_EQ(art.sdl.boxes[0].message, "Update the 2x art?");
    EXPECT_EQ(art.sdl.boxes[0].info,
              "This version of Quarvane makes smoother edges and adds monitor art. It rebuilds the 2x art on this PC; "
              "you can keep playing while it builds.");
    EXPECT_FALSE(art.sdl.boxes[0].warning);
    EXPECT_FALSE(shell.artBuild);
    EXPECT_EQ(art.notes("art build 2x started"), 0);
}

TEST(ArtBuild, WithoutAnUpscalerThereIsNoArtRowNoOfferAndNoBuild) {
    ShellFixture sdl;
    MiniGameFolder game;
    sdl.environment.emplace("QUARVANE_DATA", game.folder.path().string());
    SDLShell& shell = sdl.start();
    ASSERT_TRUE(shell.host->session);
    SettingsAdapter adapter(shell);
    sdl.store->set(SettingsValue(std::int64_t{2}), "ArtScale");
    EXPECT_EQ(adapter.artScale(), std::nullopt);
    EXPECT_EQ(shell.artScale(), 0);
    shell.chooseArtScale(2);
    shell.offerFirstArtBuild();
    shell.startArtBuild(2);
    EXPECT_TRUE(sdl.boxes.empty());
    EXPECT_FALSE(shell.artBuild);
    EXPECT_FALSE(sdl.store->object("ArtOffered"));
}

TEST(ArtBuild, AChoiceOfTheOtherScaleStopsTheRunningBuildAndStartsItsOwn) {
    Factory factory;
    factory.upscaling = std::make_shared<Gate>();
    ArtShell art(factory);
    SDLShell& shell = art.start();
    SettingsAdapter adapter(shell);

    adapter.setArtScale(4);
    ASSERT_EQ(art.sdl.boxes.size(), 1u);
    EXPECT_EQ(art.sdl.boxes[0].message, "Build 4x art?");
    EXPECT_EQ(art.sdl.boxes[0].info,
              "The art is made on this computer from your game files. You can keep playing while it builds, and rooms "
              "switch to the new art as they’re ready. It can take a long time and about 300 MB of disk space.");
    ASSERT_TRUE(shell.artBuild);
    const std::shared_ptr<ArtBuild> four = shell.artBuild;
    EXPECT_EQ(four->scale, 4);
    EXPECT_TRUE(adapter.artBuilding());
    ASSERT_TRUE(factory.upscaling->waitArrived(1));

    // The same scale again: nothing to offer.
    adapter.setArtScale(4);
    EXPECT_EQ(art.sdl.boxes.size(), 1u);

    // The other scale: offered, and accepting it replaces the 4x build without waiting for it.
    adapter.setArtScale(2);
    ASSERT_EQ(art.sdl.boxes.size(), 2u);
    EXPECT_EQ(art.sdl.boxes[1].message, "Build 2x art?");
    EXPECT_NE(art.sdl.boxes[1].info.find("about 115 MB of disk space."), std::string::npos);
    ASSERT_TRUE(shell.artBuild);
    EXPECT_EQ(shell.artBuild->scale, 2);
    EXPECT_EQ(shell.stoppingArtBuild, four);
    EXPECT_TRUE(four->state().stop);
    EXPECT_FALSE(shell.artBuild->state().stop);
    EXPECT_EQ(art.notes("art build 4x started"), 1);
    EXPECT_EQ(art.notes("art build 4x stopped"), 1);
    EXPECT_EQ(art.notes("art build 2x started"), 1);

    factory.upscaling->open();
    // The stopping build is joined by a poll once its thread has ended.
    ASSERT_TRUE(eventually([&] {
        shell.pollArtBuild();
        return !shell.artBuild && !shell.stoppingArtBuild;
    }));
    EXPECT_FALSE(four->joinable());
    EXPECT_EQ(art.notes("art build 2x finished"), 1);
    EXPECT_EQ(art.notes("art build 4x finished"), 0);
    EXPECT_TRUE(PixelPackBuilder::isComplete(shell.artFolder(2)));
    EXPECT_FALSE(PixelPackBuilder::isComplete(shell.artFolder(4)));
    EXPECT_EQ(art.sdl.boxes.size(), 2u);
    EXPECT_EQ(factory.probe->alive, 0);
}

TEST(ArtBuild, TheFirstOfferIsMadeOnceAndOnlyWhenTheRunAllowsIt) {
    // "Not Now" (or a closed box): stored as offered, no scale chosen, never offered again.
    for (const int answer : {2, -1}) {
        Factory factory;
        ArtShell art(factory, true);
        art.sdl.answers = {answer};
        SDLShell& shell = art.start();
        ASSERT_EQ(art.sdl.boxes.size(), 1u) << answer;
        EXPECT_EQ(art.sdl.boxes[0].message, "Build high-resolution art?");
        EXPECT_EQ(art.sdl.boxes[0].info,
                  "Quarvane can repaint the rooms and characters at 2x or 4x on this PC from your game files, keeping "
                  "the original pixel-art look. It can take a long time and needs about 115 MB (2x) or 300 MB (4x). "
                  "You can play while it builds; rooms switch to the new art as they’re ready. You can also do this "
                  "later: F1, High-Resolution Art.");
        EXPECT_TRUE(art.sdl.store->boolean("ArtOffered"));
        EXPECT_FALSE(art.sdl.store->object("ArtScale"));
        EXPECT_FALSE(shell.artBuild);
        shell.offerFirstArtBuild();
        EXPECT_EQ(art.sdl.boxes.size(), 1u);
    }

    // "Build 4x": the scale is stored and its build starts.
    {
        Factory factory;
        ArtShell art(factory, true);
        art.sdl.answers = {1};
        SDLShell& shell = art.start();
        EXPECT_EQ(art.sdl.store->integer("ArtScale"), 4);
        ASSERT_TRUE(shell.artBuild);
        EXPECT_EQ(shell.artBuild->scale, 4);
        ASSERT_TRUE(art.pollUntilEnded());
        EXPECT_EQ(art.notes("art build 4x finished"), 1);
    }

    // No first offer with QUARVANE_NO_ART_OFFER, under the smoke count, after a run that ended
    // unexpectedly, or with a complete pack; a choice in the overlay still offers.
    const struct {
        const char* name;
        const char* variable;
        bool crashed;
        bool complete;
    } quiet[] = {{"no-offer", "QUARVANE_NO_ART_OFFER", false, false},
                 {"smoke", "QUARVANE_SDL_SMOKE", false, false},
                 {"crashed", nullptr, true, false},
                 {"complete", nullptr, false, true}};
    for (const auto& c : quiet) {
        Factory factory;
        ArtShell art(factory, true);
        if (c.variable != nullptr) art.sdl.environment.emplace(c.variable, "");
        art.sdl.shell.reset();
        if (c.crashed) {
            fs::create_directories(art.sdl.paths().logs);
            std::ofstream(art.sdl.paths().logFile()) << "12:00:00.000 game started: level TITLE\n";
        }
        if (c.complete) writeMarker(art.sdl.paths().hiRes() / "2x", "3");
        SDLShell& shell = art.sdl.make();
        shell.start();
        ASSERT_TRUE(shell.host->session) << c.name;
        EXPECT_TRUE(art.sdl.boxes.empty()) << c.name;
        EXPECT_FALSE(art.sdl.store->object("ArtOffered")) << c.name;
        if (c.complete) continue;
        art.sdl.answers = {1};
        shell.chooseArtScale(2);
        ASSERT_EQ(art.sdl.boxes.size(), 1u) << c.name;
        EXPECT_EQ(art.sdl.boxes[0].message, "Build 2x art?") << c.name;
    }
}

TEST(ArtBuild, TheTitleShowsTheProgressUntilThePollSeesTheEnd) {
    Factory factory;
    factory.preparing = std::make_shared<Gate>();
    factory.upscaling = std::make_shared<Gate>();
    ArtShell art(factory);
    SDLShell& shell = art.start();
    SettingsAdapter adapter(shell);
    shell.redrawGame();
    const std::string plain = art.cameraTitle();
    EXPECT_EQ(shell.titleShown, plain);

    shell.startArtBuild(2);
    ASSERT_TRUE(factory.preparing->waitArrived(1));
    shell.pollArtBuild();
    EXPECT_EQ(shell.titleShown, plain + " — Preparing 2x Art");
    EXPECT_EQ(adapter.artNote(), "Preparing 2x art. Return stops.");

    factory.preparing->open();
    ASSERT_TRUE(factory.upscaling->waitArrived(1));
    EXPECT_FALSE(shell.artBuild->state().preparing);
    {
        const std::lock_guard hold(shell.artBuild->lock);
        shell.artBuild->percent = 37;
    }
    shell.pollArtBuild();
    EXPECT_EQ(shell.titleShown, plain + " — Building 2x Art 37%");
    EXPECT_EQ(adapter.artNote(), "Building 2x art: 37%. Return stops.");
    ASSERT_NE(shell.window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(shell.window), (plain + " — Building 2x Art 37%").c_str());

    // The pack reader in use is replaced at the end, so the next redraw reads the new files.
    const std::shared_ptr<HiResPack> reader = shell.artPack(2);
    factory.upscaling->open();
    ASSERT_TRUE(eventually([&] { return shell.artBuild->state().finished; }));
    EXPECT_EQ(shell.artBuild->state().percent, 100);
    shell.needsRedraw = false;
    shell.pollArtBuild();
    EXPECT_FALSE(shell.artBuild);
    EXPECT_EQ(shell.titleShown, plain);
    EXPECT_TRUE(shell.needsRedraw);
    EXPECT_NE(shell.artPack(2), reader);
    EXPECT_EQ(adapter.artNote(), std::nullopt);
    EXPECT_FALSE(adapter.artBuilding());
    EXPECT_EQ(art.notes("art build 2x finished"), 1);
    EXPECT_TRUE(art.sdl.boxes.empty());
}

TEST(ArtBuild, AStoppedBuildNotesItsStopOnceAndEndsWithoutFinishedNoteOrBox) {
    Factory factory;
    factory.upscaling = std::make_shared<Gate>();
    ArtShell art(factory);
    SDLShell& shell = art.start();
    SettingsAdapter adapter(shell);
    shell.startArtBuild(2);
    ASSERT_TRUE(factory.upscaling->waitArrived(1));
    adapter.stopArtBuild();
    adapter.stopArtBuild();
    EXPECT_EQ(art.notes("art build 2x stopped"), 1);
    // Still the shell's build until its thread has ended.
    EXPECT_TRUE(adapter.artBuilding());
    factory.upscaling->open();
    ASSERT_TRUE(art.pollUntilEnded());
    EXPECT_EQ(art.notes("art build 2x stopped"), 1);
    EXPECT_EQ(art.notes("art build 2x finished"), 0);
    EXPECT_TRUE(art.sdl.boxes.empty());
    EXPECT_FALSE(PixelPackBuilder::isComplete(shell.artFolder(2)));
#if defined(__linux__)
    // The build ran on a thread of its own with an 8 MiB stack, at a lower priority than the game.
    EXPECT_EQ(factory.probe->stack, ArtBuild::stackSize);
    EXPECT_EQ(factory.probe->nice, std::min(getpriority(PRIO_PROCESS, 0) + 10, 19));
#endif
}

TEST(ArtBuild, AStopGivesUpThePictureBeingUpscaledAndALaterBuildResumes) {
    Factory factory;
    factory.probe->holdOn = 2;  // the first texture is made, the second runs until cancelled
    ArtShell art(factory);
    SDLShell& shell = art.start();
    SettingsAdapter adapter(shell);
    shell.startArtBuild(2);
    ASSERT_TRUE(eventually([&] { return factory.probe->holding.load(); }));
    adapter.stopArtBuild();
    ASSERT_TRUE(art.pollUntilEnded());
    // Ended by the stop, not by the upscaler's own time limit; a stop, not a failure.
    EXPECT_EQ(factory.probe->gaveUp, 1);
    EXPECT_TRUE(art.sdl.boxes.empty());
    EXPECT_TRUE(art.sdl.log->messages("art").empty());
    EXPECT_EQ(art.notes("art build 2x stopped"), 1);
    EXPECT_FALSE(PixelPackBuilder::isComplete(shell.artFolder(2)));

    // The next build upscales only the texture the stopped one did not finish.
    factory.probe->holdOn = 0;
    factory.probe->calls = 0;
    shell.startArtBuild(2);
    ASSERT_TRUE(art.pollUntilEnded());
    EXPECT_EQ(factory.probe->calls, 1);
    EXPECT_TRUE(PixelPackBuilder::isComplete(shell.artFolder(2)));
    EXPECT_EQ(art.notes("art build 2x finished"), 1);
}

TEST(ArtBuild, ShutdownDoesNotWaitForThePictureBeingUpscaled) {
    Factory factory;
    factory.probe->holdOn = 1;
    ArtShell art(factory);
    SDLShell& shell = art.start();
    shell.startArtBuild(4);
    ASSERT_TRUE(eventually([&] { return factory.probe->holding.load(); }));
    shell.shutdown();
    EXPECT_EQ(factory.probe->gaveUp, 1);
    EXPECT_EQ(factory.probe->alive, 0);
}

TEST(ArtBuild, AStopLeavesTheUpscalerToGoOnTheBuildThreadEvenWhenTheBuildEndsMeanwhile) {
    Factory factory;
    factory.probe->holdOn = 1;
    ArtShell art(factory);
    SDLShell& shell = art.start();
    shell.startArtBuild(2);
    ASSERT_TRUE(eventually([&] { return factory.probe->holding.load(); }));
    // The cancel lets the build end, if it can while the stop is being asked, before it returns.
    const std::shared_ptr<ArtBuild> build = shell.artBuild;
    factory.probe->onCancel = [&build] {
        if (build->done.try_acquire_for(1s)) build->done.release();
    };
    EXPECT_TRUE(build->requestStop());
    ASSERT_TRUE(art.pollUntilEnded());
    EXPECT_EQ(factory.probe->gaveUp, 1);
    EXPECT_EQ(factory.probe->alive, 0);
    EXPECT_NE(factory.probe->destroyedOn, std::this_thread::get_id());
}

TEST(ArtBuild, AFailedBuildGivesOneWarningBoxOneLogLineAndOneNote) {
    const struct {
        const char* name;
        bool factoryFails;
        std::string failure;
    } cases[] = {{"upscaler", false, "stub upscaler failed on call 1"}, {"factory", true, "no model here"}};
    for (const auto& c : cases) {
        Factory factory;
        factory.failOn = 1;
        factory.fails = c.factoryFails;
        ArtShell art(factory);
        SDLShell& shell = art.start();
        shell.redrawGame();
        const std::string plain = art.cameraTitle();
        shell.startArtBuild(2);
        ASSERT_TRUE(eventually([&] { return shell.artBuild->state().finished; })) << c.name;
        shell.pollArtBuild();
        shell.pollArtBuild();
        ASSERT_EQ(art.sdl.boxes.size(), 1u) << c.name;
        EXPECT_EQ(art.sdl.boxes[0].message, "The 2x art couldn’t be built.");
        EXPECT_EQ(art.sdl.boxes[0].info, c.failure);
        EXPECT_TRUE(art.sdl.boxes[0].warning);
        EXPECT_EQ(art.sdl.log->messages("art"), std::vector<std::string>{"2x build: " + c.failure}) << c.name;
        EXPECT_EQ(art.notes("art build 2x failed: " + c.failure), 1) << c.name;
        EXPECT_EQ(art.notes("art build 2x finished"), 0) << c.name;
        EXPECT_EQ(shell.titleShown, plain) << c.name;
    }
}

TEST(ArtBuild, ShutdownDuringABuildStopsAndJoinsEveryBuildThread) {
    Factory factory;
    factory.pause = 5ms;
    ArtShell art(factory);
    SDLShell& shell = art.start();
    // Whole builds, several hundred upscales long.
    shell.artBuildLimits = {};
    shell.startArtBuild(4);
    ASSERT_TRUE(eventually([&] { return factory.probe->calls >= 2; }));
    shell.startArtBuild(2);
    ASSERT_TRUE(shell.stoppingArtBuild);
    ASSERT_TRUE(eventually([&] { return factory.probe->alive == 2; }));

    const std::weak_ptr<ArtBuild> running = shell.artBuild;
    const std::weak_ptr<ArtBuild> stopping = shell.stoppingArtBuild;
    shell.shutdown();
    // Both threads have ended and let go of their upscalers, records and pack readers.
    EXPECT_EQ(factory.probe->alive, 0);
    EXPECT_TRUE(running.expired());
    EXPECT_TRUE(stopping.expired());
    EXPECT_EQ(art.notes("art build 4x finished"), 0);
    const int calls = factory.probe->calls;
    art.sdl.shell.reset();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(factory.probe->calls, calls);
}

TEST(ArtBuild, TheShellGoingAwayWithoutShutdownStillJoinsTheBuild) {
    Factory factory;
    factory.pause = 5ms;
    ArtShell art(factory);
    art.start().artBuildLimits = {};
    art.shell().startArtBuild(2);
    ASSERT_TRUE(eventually([&] { return factory.probe->calls >= 1; }));
    art.sdl.shell.reset();
    EXPECT_EQ(factory.probe->alive, 0);
}

TEST(ArtBuild, TheRedrawUsesThePackThatFitsTheWindowAndFallsBackToThePlainPicture) {
    Factory factory;
    ArtShell art(factory);
    art.sdl.store->set(SettingsValue(std::int64_t{4}), "ArtScale");
    SDLShell& shell = art.start();
    ASSERT_NE(shell.window, nullptr);
    SDL_SetWindowAspectRatio(shell.window, 0, 0);
    SDL_SetWindowMinimumSize(shell.window, 0, 0);
    const auto resize = [&](int w, int h) {
        SDL_SetWindowSize(shell.window, w, h);
        SDL_SyncWindow(shell.window);
        art.sdl.pump();
        int ow = 0, oh = 0;
        SDL_GetCurrentRenderOutputSize(shell.renderer, &ow, &oh);
        ASSERT_EQ(ow, w);
        ASSERT_EQ(oh, h);
    };

    // Picture scales 2 and 3.99: the 2x pack and texture.
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1277, 958}}) {
        resize(w, h);
        shell.redrawGame();
        ASSERT_TRUE(shell.hiResTextures.contains(2)) << w;
        EXPECT_EQ(shell.shownTexture, shell.hiResTextures.at(2)) << w;
        EXPECT_TRUE(shell.artPacks.contains(2)) << w;
        EXPECT_FALSE(shell.artPacks.contains(4)) << w;
        EXPECT_EQ(shell.hiResRGBA.size(), 640u * 400u * 4u) << w;
    }
    // Without pack files the picture is the plain one enlarged, but for the edges of figures, which
    // are drawn at the finer scale.
    std::size_t differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            for (int c = 0; c < 4; ++c)
                if (shell.hiResRGBA[((2 * y) * 640 + 2 * x) * 4 + c] != shell.rgba[(y * 320 + x) * 4 + c]) ++differing;
    EXPECT_LT(differing, 320u * 200u * 4u / 200);

    // Scale 4: the 4x texture; below 2: the plain picture.
    resize(1280, 960);
    shell.redrawGame();
    EXPECT_EQ(shell.shownTexture, shell.hiResTextures.at(4));
    resize(600, 450);
    shell.redrawGame();
    EXPECT_EQ(shell.shownTexture, shell.texture);

    // The overlay open: the plain picture, which it is drawn into.
    resize(960, 720);
    shell.openSettings();
    ASSERT_TRUE(shell.settingsOpen());
    EXPECT_EQ(shell.shownTexture, shell.texture);
    shell.closeSettings();
    EXPECT_EQ(shell.shownTexture, shell.hiResTextures.at(2));

    // A texture that cannot be made: the plain picture for that redraw, and a new try at the next.
    resize(1280, 960);
    SDL_DestroyTexture(shell.hiResTextures.at(4));
    shell.hiResTextures.erase(4);
    const auto made = shell.makeHiResTexture;
    shell.makeHiResTexture = [](SDL_Renderer*, int, int) -> SDL_Texture* { return nullptr; };
    shell.redrawGame();
    EXPECT_EQ(shell.shownTexture, shell.texture);
    EXPECT_FALSE(shell.hiResTextures.contains(4));
    shell.makeHiResTexture = made;
    shell.redrawGame();
    ASSERT_TRUE(shell.hiResTextures.contains(4));
    EXPECT_EQ(shell.shownTexture, shell.hiResTextures.at(4));
}

#if defined(QUARVANE_TEST_MODELS)
TEST(ArtBuild, TheProgramsFactoryAsksForDirectMLGetsTheProcessorAndSaysSoOnce) {
    auto log = std::make_shared<testing::RecordingLog>();
    HostPaths::Environment environment;
    EXPECT_FALSE(SDLApp::upscalerFactory(environment, log));
    environment["QUARVANE_HD_MODEL"] = (fs::path(QUARVANE_TEST_MODELS) / "x4.onnx").string();
    environment["QUARVANE_ORT_DIR"] = QUARVANE_ORT_LIBRARY_DIR;
    const auto factory = SDLApp::upscalerFactory(environment, log);
    ASSERT_TRUE(factory);
    for (int i = 0; i < 2; ++i) {
        const std::unique_ptr<Upscaler> made = factory();
        ASSERT_TRUE(made);
        const Bytes rgb(3 * 2 * 2, 100);
        EXPECT_EQ(made->upscale(rgb, 2, 2).size(), 48u * 2u * 2u);
    }
    EXPECT_EQ(log->messages("art"),
              std::vector<std::string>{"DirectML is not available here; the upscaler runs on the CPU"});
}

TEST(ArtBuild, TheProgramsUpscalerBuildsTheRoomInViewAndTheRedrawReadsIt) {
    ArtShell art(Factory{});
    HostPaths::Environment models;
    models["QUARVANE_HD_MODEL"] = (fs::path(QUARVANE_TEST_MODELS) / "x4.onnx").string();
    models["QUARVANE_ORT_DIR"] = QUARVANE_ORT_LIBRARY_DIR;
    art.sdl.upscaler = SDLApp::upscalerFactory(models, art.sdl.log);
    art.sdl.shell.reset();
    art.sdl.store->set(SettingsValue(std::int64_t{2}), "ArtScale");
    SDLShell& shell = art.start();
    ASSERT_TRUE(shell.host->session);
    const std::string room = *shell.host->session->world().currentCamera();
    shell.artBuildLimits = ArtBuildLimits{std::vector<std::string>{room}, std::vector<std::string>{}, 0};
    shell.redrawGame();
    ASSERT_TRUE(shell.hiResTextures.contains(2));

    shell.startArtBuild(2);
    ASSERT_TRUE(art.pollUntilEnded());
    EXPECT_TRUE(art.sdl.boxes.empty()) << art.sdl.boxes[0].info;
    EXPECT_EQ(art.notes("art build 2x finished"), 1);
    EXPECT_TRUE(PixelPackBuilder::isComplete(shell.artFolder(2)));
    int cels = 0;
    for (const auto& entry : fs::recursive_directory_iterator(shell.artFolder(2) / "rooms"))
        if (entry.path().extension() == ".frm") ++cels;
    EXPECT_GT(cels, 0);

    // The next redraw opens the finished pack: every cel of the room reads at twice its size.
    shell.redrawGame();
    EXPECT_EQ(shell.shownTexture, shell.hiResTextures.at(2));
    const std::shared_ptr<HiResPack> pack = shell.artPacks.at(2);
    for (const auto& entry : fs::recursive_directory_iterator(shell.artFolder(2) / "rooms")) {
        if (entry.path().extension() != ".frm") continue;
        const std::string key = fs::relative(entry.path(), shell.artFolder(2)).replace_extension().generic_string();
        EXPECT_TRUE(pack->frame(key)) << key;
    }
}
#endif

}  // namespace quarvane
