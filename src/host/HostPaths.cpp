/*
 * Chooses the per-user data, log and settings folders under each operating system's convention. On
 * Windows it uses APPDATA, on Linux the XDG variables with the home folder as fallback, and on
 * macOS the home Library folder. Finding the home folder reads HOME, then the user database, then
 * the working folder; no folder is created.
 */
#include "host/HostPaths.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace quarvane {

namespace fs = std::filesystem;

namespace {

// A missing variable and an empty one both give an empty view. The view points into `env`, which
// must outlive it.
std::string_view variable(const HostPaths::Environment& env, std::string_view name) {
    const auto it = env.find(name);
    return it == env.end() ? std::string_view() : std::string_view(it->second);
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback under home.
fs::path xdgBase(const HostPaths::Environment& env, std::string_view name, const fs::path& home,
                 std::string_view fallback) {
    const std::string_view value = variable(env, name);
    // Only a leading '/' counts as absolute. For example, XDG_DATA_HOME unset, or set to "data",
    // with home /home/a gives /home/a/.local/share/Quarvane.
    if (!value.empty() && value.front() == '/') return fs::path(value) / "Quarvane";
    return home / fallback / "Quarvane";
}

}  // namespace

HostPaths::HostPaths(fs::path support, fs::path logs, std::optional<fs::path> config)
    : support(std::move(support)), logs(std::move(logs)), config(config ? std::move(*config) : this->support) {}

std::optional<HostPaths> HostPaths::windows(const Environment& env) {
    const std::string_view appData = variable(env, "APPDATA");
    if (appData.empty()) return std::nullopt;
    const fs::path support = fs::path(appData) / "Quarvane";
    return HostPaths(support, support / "Logs", support);
}

HostPaths HostPaths::linux(const Environment& env, const fs::path& home) {
    return HostPaths(xdgBase(env, "XDG_DATA_HOME", home, ".local/share"),
                     xdgBase(env, "XDG_STATE_HOME", home, ".local/state"),
                     xdgBase(env, "XDG_CONFIG_HOME", home, ".config"));
}

HostPaths HostPaths::macOS() {
    const fs::path library = homeFolder() / "Library";
    const fs::path support = library / "Application Support" / "Quarvane";
    return HostPaths(support, library / "Logs" / "Quarvane", support);
}

fs::path HostPaths::homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
#ifndef _WIN32
    // If the fixed buffer is too small for the entry, getpwuid_r fails and the working folder is
    // used instead.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
#endif
    std::error_code ec;
    // When the working folder cannot be read, this returns an empty path.
    return fs::current_path(ec);
}

}  // namespace quarvane
