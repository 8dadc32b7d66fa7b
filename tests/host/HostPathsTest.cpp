/*
 * Checks how HostPaths picks its support, log and config folders for each platform from an
 * environment map (and, on Linux, a home folder), and which files and subfolders it derives from
 * them. The constructor takes support, logs and then an optional config folder that defaults to
 * support.
 */
#include "host/HostPaths.h"

#include <gtest/gtest.h>

namespace quarvane {
namespace {

namespace fs = std::filesystem;

TEST(HostPaths, WindowsConventionNeedsAppData) {
    // An absent APPDATA and an empty one both give no paths, rather than a relative folder.
    EXPECT_EQ(HostPaths::windows({}), std::nullopt);
    EXPECT_EQ(HostPaths::windows({{"APPDATA", ""}}), std::nullopt);

    // XDG_CONFIG_HOME is present to show the Windows convention ignores it, so config comes out
    // equal to support.
    const auto paths = HostPaths::windows({{"APPDATA", "C:/Users/u/AppData/Roaming"}, {"XDG_CONFIG_HOME", "/x"}});
    ASSERT_TRUE(paths.has_value());
    const fs::path support = "C:/Users/u/AppData/Roaming/Quarvane";
    EXPECT_EQ(paths->support, support);
    EXPECT_EQ(paths->config, support);
    EXPECT_EQ(paths->settingsFile(), support / "settings.json");
    EXPECT_EQ(paths->saves(), support / "Saves");  // settings lie beside the saves
    EXPECT_EQ(paths->settingsFile().parent_path(), paths->saves().parent_path());
    EXPECT_EQ(paths->logFile(), support / "Logs" / "Quarvane.log");
}

TEST(HostPaths, LinuxConventionTakesAbsoluteXdgFoldersOnly) {
    const fs::path home = "/home/u";
    // With no XDG variables each folder falls back under home: data in .local/share, logs in
    // .local/state, config in .config.
    const HostPaths fallback = HostPaths::linux({}, home);
    EXPECT_EQ(fallback, HostPaths("/home/u/.local/share/Quarvane", "/home/u/.local/state/Quarvane",
                                  fs::path("/home/u/.config/Quarvane")));

    // A relative XDG_CONFIG_HOME and an empty XDG_DATA_HOME are both treated as unset.
    const HostPaths relative = HostPaths::linux({{"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", ""}}, home);
    EXPECT_EQ(relative.config, "/home/u/.config/Quarvane");
    EXPECT_EQ(relative.support, "/home/u/.local/share/Quarvane");

    const HostPaths set = HostPaths::linux(
        {{"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}, {"XDG_CONFIG_HOME", "/c"}}, home);
    EXPECT_EQ(set, HostPaths("/d/Quarvane", "/s/Quarvane", fs::path("/c/Quarvane")));
}

TEST(HostPaths, DerivedLocations) {
    const HostPaths paths("/sup", "/log", fs::path("/cfg"));
    EXPECT_EQ(paths.saves(), "/sup/Saves");
    EXPECT_EQ(paths.autosaves(), "/sup/Autosaves");
    EXPECT_EQ(paths.hiRes(), "/sup/HD");
    EXPECT_EQ(paths.settingsFile(), "/cfg/settings.json");
    EXPECT_EQ(paths.logFile(), "/log/Quarvane.log");
    EXPECT_EQ(paths.sessions(), "/log/Session");
    EXPECT_EQ(paths.reports(), "/log/Reports");
    // Without a third argument config equals support.
    EXPECT_EQ(HostPaths("/sup", "/log").config, "/sup");
}

TEST(HostPaths, MacOSConventionLivesInTheUserLibrary) {
    // macOS reads the real home folder, so the expectations are built from homeFolder() too.
    const HostPaths paths = HostPaths::macOS();
    const fs::path library = HostPaths::homeFolder() / "Library";
    EXPECT_TRUE(HostPaths::homeFolder().is_absolute());
    EXPECT_EQ(paths.support, library / "Application Support" / "Quarvane");
    EXPECT_EQ(paths.config, paths.support);
    EXPECT_EQ(paths.logs, library / "Logs" / "Quarvane");
}

}  // namespace
}  // namespace quarvane
