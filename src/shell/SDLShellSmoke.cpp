// The two self-checks that scripts run without a player: the SDL smoke test (the real window, game
// folder and game for a fixed number of frames on a virtual clock) and the high-resolution smoke
// test (a few upscaled textures built into a private temporary folder, before SDL starts).
#include "shell/SDLShell.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>
#include <system_error>

#include "diag/PrivateFolder.h"
#include "hires/PixelPackBuilder.h"
#include "shell/SDLApp.h"
#include "script/ScriptVM.h"
#include "world/GameSession.h"
#include "world/World.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#endif

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// Each frame of the smoke test is one game tick; the hair over 1/30 s keeps the tick clock's sum
// from falling just short of a tick.
constexpr double smokeFrame = 1.0 / 30;
constexpr double smokeFrameDt = 1.0 / 30 + 0.000000001;

// The art build's memory guard and the screen pixels a room sprite takes along, as the player's
// builds use them.
constexpr std::int64_t hdSmokeMemoryLimit = 0xC0000000;
constexpr int hdSmokePad = 24;

// When the program was loaded, for systems that cannot say when the process started.
const auto loadedAt = std::chrono::steady_clock::now();

void writeOut(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

int hdSmokeFails(const std::string& reason) {
    const std::string line = "hd smoke: " + reason + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return 1;
}

// Removes the work folder on every way out.
struct RemovedFolder {
    explicit RemovedFolder(fs::path made) : path(std::move(made)) {}
    RemovedFolder(const RemovedFolder&) = delete;
    RemovedFolder& operator=(const RemovedFolder&) = delete;
    ~RemovedFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }

    const fs::path path;
};

}  // namespace

// ---- The SDL smoke test ----

std::optional<std::int64_t> SDLShell::smokeTicks() const { return SDLApp::smokeCount(environment, "QUARVANE_SDL_SMOKE"); }

std::uint64_t SDLShell::frameDigest(ByteView bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string SDLShell::smokeLine(const GameSession& session, std::uint64_t digest) {
    const World& world = session.world();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(digest));
    return "smoke: level " + world.level + " tick " + std::to_string(session.vm().tick) + " camera " +
           world.currentCamera().value_or("-") + " frame " + hex;
}

int SDLShell::smoke(std::int64_t ticks) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    const std::shared_ptr<GameSession> session = host->session;
    if (!session) {
        log->error("smoke", "no game started");
        return 1;
    }
    virtualNow = 0.0;
    for (std::int64_t i = 0; i < ticks && !quit; ++i) {
        *virtualNow += smokeFrame;
        frame(smokeFrameDt);
    }
    if (firstFrameSeconds)
        log->info("smoke", "start to first frame " + std::to_string(std::llround(*firstFrameSeconds * 1000)) + " ms");
    writeOut(smokeLine(*session, frameDigest(rgba)) + "\n");
    const auto shot = environment.find("QUARVANE_SDL_SHOT");
    if (shot != environment.end() && !shot->second.empty()) saveShot(fs::path(shot->second));
    return 0;
}

// ---- Start-up helpers ----

std::optional<std::int64_t> SDLApp::smokeCount(const HostPaths::Environment& environment, const char* name) {
    const auto found = environment.find(name);
    if (found == environment.end() || found->second.empty()) return std::nullopt;
    std::string_view text = found->second;
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') text.remove_prefix(1);
    // Unsigned from_chars takes no sign of its own, so "+-1" and "--1" fail here too.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, 10);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > limit + (negative ? 1 : 0)) return std::nullopt;
    return negative ? 0 : static_cast<std::int64_t>(magnitude);
}

double SDLApp::secondsSinceStart() {
#if defined(_WIN32)
    FILETIME created, exited, kernel, user, now;
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        GetSystemTimePreciseAsFileTime(&now);
        const auto ticks = [](const FILETIME& t) {
            return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        };
        if (ticks(now) >= ticks(created)) return static_cast<double>(ticks(now) - ticks(created)) / 10'000'000.0;
    }
#elif defined(__linux__)
    // Field 22 of /proc/self/stat is the start in clock ticks after boot; the command name (field
    // 2, in parentheses) may hold blanks, so the fields are counted after its closing parenthesis.
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    const long hertz = ::sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (close != std::string::npos && hertz > 0 && ::clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
        std::istringstream fields(stat.substr(close + 1));
        std::string field;
        unsigned long long started = 0;
        bool found = false;
        for (int i = 3; i <= 22 && (fields >> field); ++i) {
            if (i == 22) found = std::from_chars(field.data(), field.data() + field.size(), started).ec == std::errc();
        }
        const double sinceBoot = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
        const double startedAt = static_cast<double>(started) / static_cast<double>(hertz);
        if (found && sinceBoot >= startedAt) return sinceBoot - startedAt;
    }
#endif
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - loadedAt).count();
}

// ---- The high-resolution smoke test ----

int SDLApp::hdSmoke(std::int64_t textures, const std::optional<OnnxUpscaler::Files>& files,
                    const std::optional<std::string>& data) {
    if (!files)
        return hdSmokeFails(std::string("no VIZove.onnx or ") + OnnxUpscaler::runtimeLibrary + " next to the program");
    if (!data || data->empty()) return hdSmokeFails("QUARVANE_DATA is not set");
    std::optional<RemovedFolder> work;
    std::optional<OnnxUpscaler::Provider> provider;
    try {
        work.emplace(makePrivateFolder(fs::temp_directory_path(), "quarvane-hd-smoke-"));
        auto upscaler = std::make_shared<OnnxUpscaler>(*files, OnnxUpscaler::Provider::directML);
        provider = upscaler->provider();
        const int limit = static_cast<int>(std::min<std::int64_t>(textures, std::numeric_limits<int>::max()));
        const PixelPackBuilder builder(GameFolder(fs::path(*data)), work->path, 2, upscaler, std::nullopt,
                                       std::vector<std::string>{}, std::vector<std::string>{}, limit,
                                       hdSmokeMemoryLimit, hdSmokePad);
        builder.run([] { return false; }, [](double) {}, [](const std::string&) {}, [](const std::string&) {});
    } catch (const std::exception& error) {
        return hdSmokeFails(error.what());
    }
    std::int64_t made = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(work->path, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".frm") ++made;
    writeOut(std::string("hd smoke: provider ") +
             (provider == OnnxUpscaler::Provider::cpu ? "CPU" : "DirectML") + " frames " + std::to_string(made) + "\n");
    return made == textures ? 0 : 1;
}

}  // namespace quarvane
