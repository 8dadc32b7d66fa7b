/*
 * Checks the SDL shell's headless smoke mode and, when test models are built in, the
 * high-resolution smoke check. smokeCount parses a frame count from an environment map,
 * frameDigest hashes the final RGBA picture, and smokeLine formats the single stdout line from a
 * session and that digest. The shell tests start an SDLShell through ShellFixture, then attach a
 * WorldHarness session and call gameStarted before smoke, because run without a game fails early.
 * HDFixture points TMPDIR at a private folder so that each hdSmoke call can be checked for
 * leftover work folders.
 */
#include <gtest/gtest.h>

#include "TestPaths.h"

#include <SDL3/SDL.h>

#include <filesystem>
#include <limits>
#include <regex>

#include "shell/SDLApp.h"
#include "shell/SDLShell.h"
#include "shell/ShellFixture.h"
#include "script/ScriptVM.h"
#include "support/MiniGame.h"
#include "support/WorldHarness.h"
#include "world/GameSession.h"
#include "world/World.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::ShellFixture;

// Each case is fed through the QUARVANE_SDL_SMOKE variable. A leading plus sign and leading zeros
// are accepted, so "+7" and "007" both give 7. Any negative number in range clamps to 0, down to
// the 64-bit minimum itself. A value one past either end of the 64-bit range is rejected rather
// than clamped. Empty text, a lone or doubled sign, surrounding spaces, trailing letters and hex
// are also rejected.
TEST(SDLSmoke, CountsAreWholeDecimalNumbersAndNegativeOnesCountAsZero) {
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* value;
        std::optional<std::int64_t> count;
    } cases[] = {
        {"90", 90},
        {"+7", 7},
        {"007", 7},
        {"0", 0},
        {"-0", 0},
        {"-5", 0},
        {"9223372036854775807", max},
        {"-9223372036854775808", 0},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {" 9", std::nullopt},
        {"9 ", std::nullopt},
        {"9x", std::nullopt},
        {"0x10", std::nullopt},
        {"ninety", std::nullopt},
    };
    for (const auto& c : cases) {
        const HostPaths::Environment environment{{"QUARVANE_SDL_SMOKE", c.value}};
        EXPECT_EQ(SDLApp::smokeCount(environment, "QUARVANE_SDL_SMOKE"), c.count) << '"' << c.value << '"';
    }
    // An absent variable also gives nullopt, the same answer as an empty value.
    EXPECT_EQ(SDLApp::smokeCount({}, "QUARVANE_SDL_SMOKE"), std::nullopt);
}

TEST(SDLSmoke, FrameDigestIsFNV1aOf64Bits) {
    // The digest is taken over the raw bytes of the text. An empty input gives the FNV-1a starting
    // value, since no byte is mixed in.
    const auto digest = [](std::string_view text) {
        return SDLShell::frameDigest(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    };
    EXPECT_EQ(digest(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(digest("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(digest("foobar"), 0x85944171f73967e8ULL);
}

TEST(SDLSmoke, FramesRunOneTickEachOnTheVirtualClockAndPrintTheLastPicture) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    const fs::path shot = sdl.home.root() / "shot.bmp";
    // With QUARVANE_SDL_SHOT set, smoke also writes the final picture to this file.
    sdl.environment["QUARVANE_SDL_SHOT"] = shot.string();
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr);
    testing::WorldHarness game;
    shell.host->session = game.session;
    shell.host->gameStarted();
    // The tick is read before smoke so the advance can be measured exactly.
    const auto tickBefore = game.vm().tick;

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(shell.smoke(5), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Each smoke frame runs exactly one game tick.
    EXPECT_EQ(game.vm().tick, tickBefore + 5);
    ASSERT_TRUE(shell.virtualNow);
    // Virtual time advances by 1/30 s per frame, so five frames give 5/30 ≈ 0.1667 s. Once that
    // value is set, now() answers it instead of wall time.
    EXPECT_NEAR(*shell.virtualNow, 5.0 / 30, 1e-12);
    EXPECT_EQ(shell.now(), *shell.virtualNow);
    // The picture buffer holds 320 by 200 pixels at four bytes each, which is 256000 bytes.
    EXPECT_EQ(shell.rgba.size(), 320u * 200u * 4u);
    // The printed digest is of the last picture left in rgba, so the line must equal smokeLine
    // built from that same buffer.
    EXPECT_EQ(out, SDLShell::smokeLine(*game.session, SDLShell::frameDigest(shell.rgba)) + "\n");
    // A harness built with no arguments is at level TITLE, which has a camera. The digest prints
    // as upper-case hex of one to sixteen digits with no zero padding.
    const std::regex line("smoke: level TITLE tick [0-9]+ camera " + *game.world().currentCamera() +
                          " frame [0-9A-F]{1,16}\n");
    EXPECT_TRUE(std::regex_match(out, line)) << out;
    EXPECT_TRUE(fs::exists(shot));
    // The first presented picture's time, once.
    const auto notes = sdl.log->messages("smoke");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(std::regex_match(notes[0], std::regex("start to first frame [0-9]+ ms"))) << notes[0];
    // This clears the shell's session before the locals are destroyed; game, declared later, is
    // destroyed first.
    shell.host->session.reset();
}

TEST(SDLSmoke, TheLineSaysDashWithoutACameraAndTheDigestInUpperCase) {
    // STUDY has no camera.
    testing::WorldHarness game(testing::MiniGame::standard(), testing::WorldHarness::Start::built,
                               testing::MiniGame::study);
    ASSERT_FALSE(game.world().currentCamera());
    // 0x00ABCDEF12345678 prints as ABCDEF12345678, with its two leading zero digits dropped, and
    // the missing camera prints as a dash.
    EXPECT_EQ(SDLShell::smokeLine(*game.session, 0x00ABCDEF12345678ULL),
              "smoke: level STUDY tick " + std::to_string(game.vm().tick) + " camera - frame ABCDEF12345678");
}

TEST(SDLSmoke, RunWithACountRunsTheTestInPlaceOfTheLoop) {
    ShellFixture sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    sdl.environment["QUARVANE_SDL_SMOKE"] = "3";
    SDLShell& shell = sdl.start();
    ASSERT_NE(shell.window, nullptr);
    // smokeTicks reads the count from the fixture environment that was set before start.
    EXPECT_EQ(shell.smokeTicks(), 3);
    // No game: the error, status 1, no clock, and the shell is shut down.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(shell.run(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sdl.log->messages("smoke"), std::vector<std::string>{"no game started"});
    EXPECT_FALSE(shell.virtualNow);
    EXPECT_EQ(shell.window, nullptr);
}

// ---- The high-resolution smoke test, in process ----

#if defined(QUARVANE_TEST_MODELS)

// A private temporary folder for the test's work folders.
struct HDFixture {
    // temp is declared before tmpdir, and members are built in declaration order, so the folder
    // exists when tmpdir reads its path.
    testing::TempGameFolder temp;
    // TMPDIR names the private folder, so hdSmoke's work folders land where leftNothing looks for
    // them.
    testing::ScopedVariable tmpdir{"TMPDIR", temp.root().string()};
    const OnnxUpscaler::Files files{fs::path(QUARVANE_TEST_MODELS) / "x4.onnx", QUARVANE_ORT_LIBRARY_DIR};

    // Runs the test; answers its status, standard output and standard error.
    std::tuple<int, std::string, std::string> run(std::int64_t textures, const std::optional<OnnxUpscaler::Files>& f,
                                                  const std::optional<std::string>& data) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // Both streams are captured around this call alone, so the returned strings hold only
        // hdSmoke's output.
        const int status = SDLApp::hdSmoke(textures, f, data);
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        return {status, out, err};
    }
    // No work folder is left in the temporary folder.
    bool leftNothing() const {
        // Only the folder's top level is scanned, matching on the work-folder name prefix.
        for (const auto& entry : fs::directory_iterator(temp.root()))
            if (entry.path().filename().string().starts_with("quarvane-hd-smoke-")) return false;
        return true;
    }
};

TEST(HDSmoke, BuildsTheTexturesOnTheCPUAndCountsThem) {
    HDFixture hd;
    const testing::MiniGameFolder mini;
    // The mini game yields at least three textures, so the run succeeds with one line on stdout
    // and nothing on stderr.
    EXPECT_EQ(hd.run(3, hd.files, mini.folder.path().string()),
              std::make_tuple(0, std::string("hd smoke: provider CPU frames 3\n"), std::string()));
    EXPECT_TRUE(hd.leftNothing());

    // Fewer textures than asked for: the line says how many, and the status is 1.
    const auto [status, out, err] = hd.run(1000, hd.files, mini.folder.path().string());
    EXPECT_EQ(status, 1);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(out, match, std::regex("hd smoke: provider CPU frames ([0-9]+)\n"))) << out;
    // The count must lie strictly between 3 and 1000: more than the first run built, yet short of
    // the request.
    EXPECT_LT(std::stoi(match[1]), 1000);
    EXPECT_GT(std::stoi(match[1]), 3);
    EXPECT_TRUE(hd.leftNothing());
}

TEST(HDSmoke, FailuresNameTheirReasonAndLeaveNothing) {
    HDFixture hd;
    // The empty temporary folder serves as a game folder that holds none of the game's data.
    const std::string game = hd.temp.path().string();
    const auto failure = [](const std::string& reason) { return std::make_tuple(1, std::string(), "hd smoke: " + reason + "\n"); };
    // With no model files given, the message names both files expected beside the program.
    EXPECT_EQ(hd.run(3, std::nullopt, game),
              failure(std::string("no VIZove.onnx or ") + OnnxUpscaler::runtimeLibrary + " next to the program"));
    EXPECT_EQ(hd.run(3, hd.files, std::nullopt), failure("QUARVANE_DATA is not set"));
    // An empty QUARVANE_DATA value counts as unset.
    EXPECT_EQ(hd.run(3, hd.files, std::string()), failure("QUARVANE_DATA is not set"));

    // A runtime that does not load, and a game folder without the art's palette.
    const OnnxUpscaler::Files noRuntime{hd.files.model, hd.temp.path()};
    const auto [status, out, err] = hd.run(3, noRuntime, game);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(err.starts_with("hd smoke: ") && err.find(OnnxUpscaler::runtimeLibrary) != std::string::npos) << err;
    EXPECT_TRUE(hd.leftNothing());
    // This time the model files are valid, but the game folder lacks the palette, so the run still
    // fails.
    const auto [status2, out2, err2] = hd.run(3, hd.files, game);
    EXPECT_EQ(status2, 1);
    EXPECT_EQ(out2, "");
    // "hd smoke: " is ten characters and the newline adds one, so a length above 12 needs a reason
    // of at least two characters.
    EXPECT_TRUE(err2.starts_with("hd smoke: ") && err2.size() > 12) << err2;
    EXPECT_TRUE(hd.leftNothing());
}

#endif

}  // namespace
}  // namespace quarvane
