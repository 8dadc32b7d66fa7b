// The smoke tests of the built program: each runs `quarvane` as a player would start it, with a
// fresh home and fresh XDG folders, APPDATA unset, no art offer and the dummy audio driver, and
// judges its exit status, its standard output and what it leaves behind. The video driver is the
// dummy one with the software renderer, or the one QUARVANE_TEST_VIDEO_DRIVER names (x11 under
// xvfb-run). QUARVANE_SMOKE_GAME names the MiniGame folder the fixture step wrote.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "formats/GameFolder.h"
#include "hires/PixelPackBuilder.h"
#include "host/PictureLayout.h"
#include "shell/SDLShell.h"
#include "support/Command.h"
#include "support/StubUpscaler.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using Variables = std::vector<std::pair<std::string, std::string>>;

std::string text(const fs::path& file) {
    const Bytes bytes = testing::readFile(file);
    return std::string(bytes.begin(), bytes.end());
}

std::string videoDriver() {
    const char* driver = std::getenv("QUARVANE_TEST_VIDEO_DRIVER");
    return driver != nullptr && driver[0] != '\0' ? driver : "dummy";
}

fs::path gameFolder() {
    const char* folder = std::getenv("QUARVANE_SMOKE_GAME");
    return folder != nullptr ? fs::path(folder) / "game" : fs::path();
}

// One run of the program in a temporary folder of its own, which also holds its home, its XDG
// folders and its temporary folder.
struct ProgramRun {
    testing::TempGameFolder place;
    std::string out;
    std::string err;
    int status = -1;

    fs::path temp() const { return place.root() / "tmp"; }

    // Runs the program with `variables` set; `prefix` goes before it on the command line.
    // `prepare` gets the run's folder before the program starts.
    explicit ProgramRun(const Variables& variables, const std::string& prefix = "",
                        const std::function<void(const fs::path&)>& prepare = {}) {
        const fs::path root = place.root();
        for (const char* folder : {"home", "data", "state", "config", "tmp"}) fs::create_directories(root / folder);
        if (prepare) prepare(root);
        std::string command = "cd " + testing::shellQuoted(root) +
                              " && env -u APPDATA -u QUARVANE_DATA -u QUARVANE_LOAD -u QUARVANE_SDL_SHOT"
                              " -u QUARVANE_HD_MODEL -u QUARVANE_ORT_DIR -u SDL_RENDER_DRIVER";
        Variables all{{"HOME", (root / "home").string()},
                      {"XDG_DATA_HOME", (root / "data").string()},
                      {"XDG_STATE_HOME", (root / "state").string()},
                      {"XDG_CONFIG_HOME", (root / "config").string()},
                      {"TMPDIR", temp().string()},
                      {"QUARVANE_NO_ART_OFFER", "1"},
                      {"SDL_AUDIO_DRIVER", "dummy"},
                      {"SDL_VIDEO_DRIVER", videoDriver()},
                      {"LSAN_OPTIONS", "suppressions=" QUARVANE_SOURCE_DIR "/tests/shell/lsan-system.supp"}};
        if (videoDriver() == "dummy") all.emplace_back("SDL_RENDER_DRIVER", "software");
        all.insert(all.end(), variables.begin(), variables.end());
        for (const auto& [name, value] : all) command += " " + name + "=" + testing::shellQuoted(value);
        command += " " + prefix + " " + testing::shellQuoted(QUARVANE_PROGRAM) + " >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        out = text(root / "out.txt");
        err = text(root / "err.txt");
    }

    // The milliseconds of the start-up line, echoed for the closing figures; -1 without one.
    long startToFirstFrame() const {
        static const std::regex line("(^|\n)smoke: start to first frame ([0-9]+) ms\n");
        std::smatch match;
        if (!std::regex_search(err, match, line)) return -1;
        std::cout << "start to first frame (" << videoDriver() << "): " << match[2] << " ms\n";
        return std::stol(match[2]);
    }
};

Variables sdlSmoke(const std::string& ticks) {
    return {{"QUARVANE_DATA", gameFolder().string()}, {"QUARVANE_SDL_SMOKE", ticks}};
}

TEST(SDLSmoke, NinetyFramesPrintOneLineAndTheSameLineAgain) {
    ASSERT_TRUE(fs::exists(gameFolder())) << "QUARVANE_SMOKE_GAME names no MiniGame";
    const ProgramRun first(sdlSmoke("90"));
    EXPECT_EQ(first.status, 0) << first.err;
    static const std::regex line("smoke: level TITLE tick 90 camera \\S+ frame [0-9A-F]{1,16}\n");
    EXPECT_TRUE(std::regex_match(first.out, line)) << first.out;
    EXPECT_GE(first.startToFirstFrame(), 0) << first.err;

    const ProgramRun second(sdlSmoke("90"));
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
}

TEST(SDLSmoke, ZeroOrANegativeCountPrintsTheFirstPicture) {
    const ProgramRun zero(sdlSmoke("0"));
    EXPECT_EQ(zero.status, 0) << zero.err;
    static const std::regex line("smoke: level TITLE tick 0 camera \\S+ frame [0-9A-F]{1,16}\n");
    EXPECT_TRUE(std::regex_match(zero.out, line)) << zero.out;
    // The first picture was drawn, so its digest is not that of no bytes at all.
    EXPECT_EQ(zero.out.find("frame CBF29CE484222325"), std::string::npos) << zero.out;

    const ProgramRun negative(sdlSmoke("-5"));
    EXPECT_EQ(negative.status, 0) << negative.err;
    EXPECT_EQ(negative.out, zero.out);
}

TEST(SDLSmoke, WithoutAGameFolderNoGameStarts) {
    const ProgramRun run(Variables{{"QUARVANE_SDL_SMOKE", "90"}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("smoke: no game started\n"), std::string::npos) << run.err;
}

TEST(SDLSmoke, AnInvalidVideoDriverFailsToStartSDL) {
    Variables variables = sdlSmoke("90");
    variables.emplace_back("SDL_VIDEO_DRIVER", "nonesuch");
    const ProgramRun run(variables);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("SDL_Init failed: ")) << run.err;
}

TEST(SDLSmoke, ACountThatIsNotANumberRunsTheNormalLoop) {
    // Still running when the time is up: timeout stops it with SIGTERM and answers 124.
    const ProgramRun run(sdlSmoke("ninety"), "timeout -s TERM 3");
    EXPECT_EQ(run.status, 124) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(SDLSmoke, TheShotRebuildsThePrintedPicture) {
    const std::string shot = "shot.bmp";  // in the run's own folder
    Variables variables = sdlSmoke("90");
    variables.emplace_back("QUARVANE_SDL_SHOT", shot);
    const ProgramRun run(variables);
    ASSERT_EQ(run.status, 0) << run.err;
    run.startToFirstFrame();
    const auto at = run.out.rfind(" frame ");
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string printed = run.out.substr(at + 7, run.out.size() - at - 8);

    SDL_Surface* picture = SDL_LoadBMP((run.place.root() / shot).string().c_str());
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    // The window's output size at start: 960 x 720, a 4:3 window with aspect correction on.
    EXPECT_EQ(picture->w, SDLShell::windowWidth);
    EXPECT_EQ(picture->h, SDLShell::windowHeight);
    const PictureLayout layout(picture->w, picture->h, true);
    Bytes rgba;
    rgba.reserve(320 * 200 * 4);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const auto centre = layout.windowPoint(x, y);
            ASSERT_TRUE(centre);
            std::uint8_t r = 0, g = 0, b = 0;
            SDL_ReadSurfacePixel(picture, static_cast<int>(centre->x), static_cast<int>(centre->y), &r, &g, &b, nullptr);
            rgba.insert(rgba.end(), {r, g, b, 255});
        }
    }
    SDL_DestroySurface(picture);
    char digest[17];
    std::snprintf(digest, sizeof digest, "%llX", static_cast<unsigned long long>(SDLShell::frameDigest(rgba)));
    EXPECT_EQ(std::string(digest), printed);
}

// The colours of a shot at the centres of the game's pixels, row by row.
std::vector<std::uint32_t> shotPixels(const fs::path& file) {
    SDL_Surface* picture = SDL_LoadBMP(file.string().c_str());
    if (picture == nullptr) return {};
    const PictureLayout layout(picture->w, picture->h, true);
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const auto centre = layout.windowPoint(x, y);
            std::uint8_t r = 0, g = 0, b = 0;
            if (centre)
                SDL_ReadSurfacePixel(picture, static_cast<int>(centre->x), static_cast<int>(centre->y), &r, &g, &b,
                                     nullptr);
            colours.push_back(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
        }
    }
    SDL_DestroySurface(picture);
    return colours;
}

// A complete 2x art pack for the MiniGame in which every cel of every room is one palette index.
void writeFlatRoomPack(const fs::path& root, std::uint8_t index) {
    const PixelPackBuilder builder(GameFolder(gameFolder()), root, 2, std::make_shared<testing::StubUpscaler>(),
                                   std::nullopt, std::nullopt, std::vector<std::string>{}, 0, 0, 24);
    const PixelPackBuilder::RoomNames names = builder.roomNames();
    std::vector<std::string> rooms = names.first;
    rooms.insert(rooms.end(), names.rest.begin(), names.rest.end());
    for (const std::string& room : rooms) {
        for (const auto& entry : builder.roomEntries(room).entries) {
            for (std::size_t f = 0; f < entry.frames.size(); ++f) {
                const int w = 2 * entry.frames[f].width;
                const int h = 2 * entry.frames[f].height;
                const std::size_t area = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
                if (area == 0) continue;
                builder.writeCel("rooms/" + room + "/" + entry.name + "." + std::to_string(f), w, h, Bytes(area, index),
                                 Bytes(area, 1));
            }
        }
    }
    std::ofstream(root / "complete") << "3\n";
}

TEST(SDLSmoke, AStoredArtScaleShowsTheRoomsFromTheArtPack) {
    const std::string shot = "shot.bmp";  // in the run's own folder
    Variables variables = sdlSmoke("90");
    variables.emplace_back("QUARVANE_SDL_SHOT", shot);
    const ProgramRun plain(variables);
    ASSERT_EQ(plain.status, 0) << plain.err;

    // With a model (so art can be shown), ArtScale 2 and a pack whose room cels are all one colour.
    variables.emplace_back("QUARVANE_ORT_DIR", QUARVANE_ORT_LIBRARY_DIR);
    variables.emplace_back("QUARVANE_HD_MODEL", (fs::path(QUARVANE_TEST_MODELS) / "x4.onnx").string());
    const ProgramRun art(variables, "", [](const fs::path& root) {
        fs::create_directories(root / "config" / "Quarvane");
        std::ofstream(root / "config" / "Quarvane" / "settings.json") << "{\"ArtScale\": 2}\n";
        writeFlatRoomPack(root / "data" / "Quarvane" / "HD" / "2x", 77);
    });
    ASSERT_EQ(art.status, 0) << art.err;
    // The game and its 320 x 200 picture are the same; only the window shows the pack.
    EXPECT_EQ(art.out, plain.out);

    const auto before = shotPixels(plain.place.root() / shot);
    const auto after = shotPixels(art.place.root() / shot);
    ASSERT_EQ(before.size(), 320u * 200u);
    ASSERT_EQ(after.size(), before.size());
    std::map<std::uint32_t, int> changedTo;
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        ++changed;
        ++changedTo[after[i]];
    }
    // The rooms' sprites now show the one colour of the pack's cels.
    ASSERT_FALSE(changedTo.empty());
    const auto flat = std::max_element(changedTo.begin(), changedTo.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_GT(changed, 320 * 200 / 20);
    EXPECT_GT(flat->second, changed * 9 / 10) << changed;
}

// ---- The high-resolution smoke test ----

Variables hdSmoke(const fs::path& model) {
    return {{"QUARVANE_ORT_DIR", QUARVANE_ORT_LIBRARY_DIR},
            {"QUARVANE_HD_MODEL", model.string()},
            {"QUARVANE_DATA", gameFolder().string()},
            {"QUARVANE_HD_SMOKE", "3"}};
}

bool isEmptyFolder(const fs::path& folder) { return fs::is_directory(folder) && fs::is_empty(folder); }

TEST(HDSmoke, ThreeTexturesOnTheCPUAndNothingLeftBehind) {
    ASSERT_TRUE(fs::exists(gameFolder())) << "QUARVANE_SMOKE_GAME names no MiniGame";
    const ProgramRun run(hdSmoke(fs::path(QUARVANE_TEST_MODELS) / "x4.onnx"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "hd smoke: provider CPU frames 3\n");
    EXPECT_TRUE(isEmptyFolder(run.temp()));
}

TEST(HDSmoke, AModelOfOtherValuesThanFloatsFailsNamingItsType) {
    for (const auto& [model, type] : {std::pair{"u8out.onnx", "uint8"}, std::pair{"f16out.onnx", "float16"}}) {
        const fs::path file = fs::path(QUARVANE_TEST_MODELS) / model;
        const ProgramRun run(hdSmoke(file));
        EXPECT_EQ(run.status, 1) << model;
        EXPECT_EQ(run.out, "") << model;
        const std::string refusal = "hd smoke: " + displayPath(file) + ": its output “upscaled” holds " + type +
                                    " values, not 32-bit floats\n";
        EXPECT_NE(run.err.find(refusal), std::string::npos) << run.err;
        EXPECT_TRUE(isEmptyFolder(run.temp())) << model;
    }
}

TEST(HDSmoke, WithoutTheModelItNamesTheMissingFiles) {
    const ProgramRun run(hdSmoke(fs::path(QUARVANE_TEST_MODELS) / "none.onnx"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("hd smoke: no VIZove.onnx or libonnxruntime.so.1 next to the program\n"), std::string::npos)
        << run.err;
    EXPECT_TRUE(isEmptyFolder(run.temp()));
}

TEST(HDSmoke, WithoutTheGameFolderSetting) {
    Variables variables = hdSmoke(fs::path(QUARVANE_TEST_MODELS) / "x4.onnx");
    std::erase_if(variables, [](const auto& variable) { return variable.first == "QUARVANE_DATA"; });
    const ProgramRun run(variables);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("hd smoke: QUARVANE_DATA is not set\n"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quarvane
