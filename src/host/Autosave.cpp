#include "host/Autosave.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <system_error>
#include <vector>

#include "world/World.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t stampLength = 19;  // "yyyy-MM-dd HH.mm.ss"

std::string folderFault(const std::string& what, const fs::path& path, const std::error_code& ec) {
    return what + " " + path.string() + ": " + ec.message();
}

// Saves the archive under its own name; the failure's description, or none on success.
std::optional<std::string> writeAutosave(World& world, const fs::path& directory, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) return folderFault("cannot create folder", directory, ec);
    // Straight to the target through a temporary file of the program's own, which replaces an
    // autosave of the same name atomically: a file the player keeps in the folder (a slot archive
    // "GAME1.IM1", say) is never written over or moved.
    if (!world.saveNative(1, target)) return world.fileError ? world.fileError->reason : std::string("unknown");
    return std::nullopt;
}

// Leaves the `kept` greatest autosave names; the file just written always stays.
std::optional<std::string> prune(const fs::path& directory, const fs::path& target) {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (Autosave::isAutosaveName(name)) names.push_back(std::move(name));
    }
    if (ec) return folderFault("cannot list folder", directory, ec);
    std::sort(names.begin(), names.end(), std::greater<>());
    const std::string written = target.filename().string();
    for (std::size_t i = static_cast<std::size_t>(Autosave::kept); i < names.size(); ++i) {
        if (names[i] == written) continue;
        fs::remove(directory / names[i], ec);
    }
    return std::nullopt;
}

}  // namespace

std::string Autosave::fileName(std::chrono::system_clock::time_point now, const std::string& level) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    if (std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local) != stampLength) {
        // A year outside four digits cannot make a name of the autosave form.
        std::snprintf(stamp, sizeof stamp, "0000-00-00 00.00.00");
    }
    std::string name = level;
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
    return std::string(stamp) + " " + name + ".IM1";
}

bool Autosave::isAutosaveName(const std::string& name) {
    static constexpr std::string_view pattern = "dddd-dd-dd dd.dd.dd ";
    if (name.size() < pattern.size() + 1 + 4 || !name.ends_with(".IM1")) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = name[i];
        if (pattern[i] == 'd' ? (c < '0' || c > '9') : c != pattern[i]) return false;
    }
    return true;
}

void Autosave::saveIfDue(World& world, const fs::path& directory, const std::function<void(const std::string&)>& log,
                         std::chrono::system_clock::time_point now) {
    if (!world.levelAutosaveDue()) return;
    // Set before trying, so that a failed autosave is not retried in the same level.
    world.autosavedLevel = world.level;
    const fs::path target = directory / fileName(now, world.level);

    std::optional<std::string> failure = writeAutosave(world, directory, target);
    if (!failure) {
        log("autosave " + target.filename().string());
        failure = prune(directory, target);
    }
    if (failure) {
        // A failed autosave is never shown to the player as a file error.
        world.fileError.reset();
        log("autosave failed: " + *failure);
    }
}

}  // namespace quarvane
