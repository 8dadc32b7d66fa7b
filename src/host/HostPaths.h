#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

// GNU dialects of C++ predefine `linux` as 1, which would swallow the convention's name below.
#ifdef linux
#undef linux
#endif

namespace quarvane {

// The three per-user folders the program writes into, chosen by an operating-system convention,
// and every fixed location inside them. Nothing is created here: each user of a location creates
// what it writes, when it writes.
struct HostPaths {
    // The process environment: variable names to their values.
    using Environment = std::map<std::string, std::string, std::less<>>;

    std::filesystem::path support;  // the program's data
    std::filesystem::path logs;     // logs and diagnostics
    std::filesystem::path config;   // the settings file

    // No config folder means the support folder.
    HostPaths(std::filesystem::path support, std::filesystem::path logs,
              std::optional<std::filesystem::path> config = std::nullopt);

    // The roaming application data folder (APPDATA) + "Quarvane"; logs in its "Logs" subfolder.
    // None when APPDATA is missing or empty.
    static std::optional<HostPaths> windows(const Environment& env);
    // The XDG folders (XDG_DATA_HOME, XDG_STATE_HOME, XDG_CONFIG_HOME) + "Quarvane"; a variable that
    // is missing, empty or relative gives the home folder's .local/share, .local/state or .config.
    static HostPaths linux(const Environment& env, const std::filesystem::path& home);
    // ~/Library/Application Support/Quarvane for data and settings, ~/Library/Logs/Quarvane for logs.
    static HostPaths macOS();

    // The user's home folder: HOME when it is an absolute path, else the account's entry in the
    // user database, else the working folder.
    static std::filesystem::path homeFolder();

    std::filesystem::path saves() const { return support / "Saves"; }
    std::filesystem::path autosaves() const { return support / "Autosaves"; }
    std::filesystem::path hiRes() const { return support / "HD"; }
    std::filesystem::path settingsFile() const { return config / "settings.json"; }
    std::filesystem::path logFile() const { return logs / "Quarvane.log"; }
    std::filesystem::path sessions() const { return logs / "Session"; }
    std::filesystem::path reports() const { return logs / "Reports"; }

    friend bool operator==(const HostPaths&, const HostPaths&) = default;
};

}  // namespace quarvane
