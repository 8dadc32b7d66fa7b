/*
 * Checks how SoundFontSearch picks a sound font. A "SoundFont" setting that names an existing file
 * wins. Otherwise the support folder passed to find is scanned, then each entry of folders, for
 * the first name ending in .sf2 in any case; the entries of files are tried only after every
 * folder. standard() builds the folder list from a program folder and an environment map.
 */
#include "host/SoundFontSearch.h"

#include <gtest/gtest.h>

#include "host/MemoryStore.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::TempGameFolder;

TEST(SoundFontSearch, SettingWinsWhenItNamesAFile) {
    TempGameFolder temp;
    const auto chosen = temp.writeBeside("mine/Chosen.sf2", Bytes{1});
    temp.write("a.sf2", "x");
    MemoryStore store;
    // The chosen file lies outside the support folder and still beats the a.sf2 inside it.
    store.set(SettingsValue(chosen.string()), "SoundFont");
    EXPECT_EQ(SoundFontSearch{}.find(store, temp.path()), chosen);

    // A setting naming a missing file is skipped; the support folder's font is found.
    store.set(SettingsValue((temp.root() / "gone.sf2").string()), "SoundFont");
    EXPECT_EQ(SoundFontSearch{}.find(store, temp.path()), temp.path() / "a.sf2");
    // An empty setting is passed over like a missing one.
    store.set(SettingsValue(std::string()), "SoundFont");
    EXPECT_EQ(SoundFontSearch{}.find(store, temp.path()), temp.path() / "a.sf2");
}

TEST(SoundFontSearch, FoldersInOrderFirstNameByCaseBlindSuffix) {
    TempGameFolder temp;
    temp.write("readme.txt", "x");
    temp.write("b.SF2", "x");
    temp.write("a.sf2", "x");
    const MemoryStore store;
    // readme.txt does not match; b.SF2 matches despite its case, but a.sf2 comes first by name.
    EXPECT_EQ(SoundFontSearch{}.find(store, temp.path()), temp.path() / "a.sf2");

    // An empty support folder and one that cannot be listed count as empty; later folders follow.
    const auto empty = temp.mkdirBeside("empty");
    const auto later = temp.mkdirBeside("later");
    temp.writeBeside("later/Font.SF2", Bytes{1});
    SoundFontSearch search;
    // The empty support folder goes first and the unlistable one is passed over. temp.path() also
    // holds a font, but later is listed before it.
    search.folders = {temp.root() / "no such folder", later, temp.path()};
    EXPECT_EQ(search.find(store, empty), later / "Font.SF2");

    // Files come after every folder; the first that exists wins.
    const auto file = temp.writeBeside("file.bin", Bytes{1});
    search.folders = {temp.root() / "no such folder"};
    // file.bin is taken although it lacks the .sf2 suffix, so listed files need only exist.
    search.files = {temp.root() / "missing.sf2", file};
    EXPECT_EQ(search.find(store, empty), file);
    search.files = std::vector<std::filesystem::path>{temp.root() / "missing.sf2"};
    EXPECT_EQ(search.find(store, empty), std::nullopt);
}

TEST(SoundFontSearch, StandardFolders) {
    const auto none = SoundFontSearch::standard(std::nullopt, {});
    EXPECT_TRUE(none.folders.empty());
    EXPECT_TRUE(none.files.empty());

    // From /opt/q/bin/ the second folder is share/Quarvane two levels up, /opt/q/share/Quarvane;
    // the third is the folder that holds the AppImage.
    const auto search = SoundFontSearch::standard(std::filesystem::path("/opt/q/bin/"),
                                                  {{"APPIMAGE", "/home/u/Quarvane.AppImage"}});
    ASSERT_EQ(search.folders.size(), 3u);
    EXPECT_EQ(search.folders[0], std::filesystem::path("/opt/q/bin/"));
    EXPECT_EQ(search.folders[1], std::filesystem::path("/opt/q/share/Quarvane"));
    EXPECT_EQ(search.folders[2], std::filesystem::path("/home/u"));
    EXPECT_TRUE(search.files.empty());

    // An empty APPIMAGE adds no folder.
    EXPECT_EQ(SoundFontSearch::standard(std::nullopt, {{"APPIMAGE", ""}}).folders.size(), 0u);
}

}  // namespace
}  // namespace quarvane
