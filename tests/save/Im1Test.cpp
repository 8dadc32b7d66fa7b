/*
 * Tests .IM1 save archives, which are Flex archives written by Im1::pack from a map of file names
 * to bytes plus an optional picture. The picture goes at the end of the file. The members come out
 * in name order, and an extra entry is placed last in data order. Im1::entries lists the members
 * with their flags and sizes. Im1::unpack returns a map together with the name order,
 * unpackKeepingOthers writes the members into a folder, and packDirectory packs a folder back. The
 * member and archive helpers build archives by hand so the error paths can be reached.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "save/Im1.h"
#include "save/SaveFiles.h"
#include "support/Command.h"
#include "support/Errors.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::errorOf;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A member record as another program might have written it.
SaveFlexEntry member(std::string_view name, Bytes data, int flag = 0, std::optional<std::int64_t> size = {}) {
    // The tail holds a 4-byte little-endian unpacked size, then a flag byte, then the name and a
    // zero. The size defaults to the data length and can be set apart from it to force a size
    // mismatch.
    Bytes tail = le(size.value_or(static_cast<std::int64_t>(data.size())), 4);
    tail.push_back(static_cast<std::uint8_t>(flag));
    tail.insert(tail.end(), name.begin(), name.end());
    tail.push_back(0);
    return {std::move(data), std::move(tail)};
}

Bytes archive(std::vector<SaveFlexEntry> members) {
    // Entry 0 is not read as a member, so an empty entry goes in front of the given members.
    members.insert(members.begin(), SaveFlexEntry{});
    return SaveFlex::create("test", 24, std::move(members)).encode();
}

const std::map<std::string, Bytes> saveFolder = {
    {"MISC.DAT", Bytes(449, 1)}, {"SCRIPT.DAT", text("script")}, {"LISTS.FLX", text("lists")},
    {"VARS.DEF", text("vars")},  {"SOUNDS.DEF", text("sounds")}, {"ZONE.IFF", text("FORM")},
};

TEST(Im1, PacksASaveFolderWithItsPicture) {
    const Bytes picture = {9, 8, 7, 6, 5};
    const Bytes file = Im1::pack(saveFolder, ByteView(picture));
    EXPECT_EQ(slice(file, 0, 80), padded(text(Im1::comment), 80));
    // The entry size kept at offset 96 grows with the longest name. 14 covers the 8-byte offset
    // and size, the 4-byte unpacked size, the flag byte and the name's terminating zero.
    EXPECT_EQ(u32(file, 96), 24);  // 14 + the 10 bytes of SCRIPT.DAT and SOUNDS.DEF
    EXPECT_EQ(slice(file, static_cast<std::int64_t>(file.size()) - 5, static_cast<std::int64_t>(file.size())), picture);

    const Im1::Listing listing = Im1::entries(file);
    EXPECT_EQ(listing.picture, picture);
    std::vector<std::string> names;
    for (const Im1Entry& m : listing.members) {
        names.push_back(m.name);
        EXPECT_EQ(m.flag, 0);
        EXPECT_EQ(m.data, saveFolder.at(m.name));
        EXPECT_EQ(m.unpackedSize, static_cast<std::int64_t>(m.data.size()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"LISTS.FLX", "MISC.DAT", "SCRIPT.DAT", "SOUNDS.DEF", "VARS.DEF",
                                               "ZONE.IFF"}));
    // Entries 1 to 6 come first in data order and entry 0 comes last.
    EXPECT_EQ(listing.flex.order, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 0}));

    const Im1::Unpacked unpacked = Im1::unpack(file);
    EXPECT_EQ(unpacked.files, saveFolder);
    EXPECT_EQ(unpacked.names, names);
    EXPECT_EQ(unpacked.picture, picture);
    // Parsing the packed file as a plain SaveFlex and encoding it again must give the same bytes,
    // so nothing the Flex layer reads is lost.
    EXPECT_EQ(SaveFlex::parse(file).encode(), file);
}

TEST(Im1, NameFieldKeepsTheLongerNameBeforeIt) {
    const Bytes file = Im1::pack({{"ABCDEFGH.IFF", {1}}, {"LISTS.FLX", {2}}}, std::nullopt);
    const SaveFlex flex = SaveFlex::parse(file);
    ASSERT_EQ(flex.entries.size(), 3u);
    // The entry size here is 14 + 12, so the name field has 13 bytes. "LISTS.FLX\0" fills the
    // first 10, and "FF\0" is left over from "ABCDEFGH.IFF\0" at indexes 10 to 12 of the entry
    // before it. The name read back still stops at the first zero.
    EXPECT_EQ(slice(flex.entries[2].tail, 5, 18), text(std::string_view("LISTS.FLX\0FF\0", 13)));
    EXPECT_EQ(Im1::entries(file).members[1].name, "LISTS.FLX");
}

TEST(Im1, NothingToPack) {
    const Bytes file = Im1::pack({}, std::nullopt);
    // The result is the 128-byte header plus one 14-byte entry, which is the size for an empty
    // name. With nothing packed, only the first 28 bytes of the comment are written.
    EXPECT_EQ(file.size(), 128u + 14);
    EXPECT_EQ(slice(file, 0, 80), padded(text(Im1::comment.substr(0, 28)), 80));
    const Im1::Unpacked unpacked = Im1::unpack(file);
    EXPECT_TRUE(unpacked.files.empty());
    EXPECT_TRUE(unpacked.names.empty());
    EXPECT_TRUE(unpacked.picture.empty());
}

TEST(Im1, FaultyArchives) {
    EXPECT_EQ(errorOf([] { Im1::entries(SaveFlex::create("", 14, {}).encode()); }), "empty .IM1");
    EXPECT_EQ(errorOf([] { Im1::unpack(archive({member("A", {1}, 2)})); }),
              "compressed .IM1 member (codec 11c8:0837 not implemented)");
    EXPECT_EQ(errorOf([] { Im1::unpack(archive({member("MISC.DAT", {1, 2}, 0, 3)})); }),
              "MISC.DAT: stored size 2 != unpacked size 3");
    // With an entry size of 12 the tail has only 4 bytes, so reading the flag byte at tail offset
    // 4 runs past the end.
    EXPECT_EQ(errorOf([] { Im1::entries(SaveFlex::create("", 12, {{}, {{1}, {1, 0, 0, 0}}}).encode()); }),
              "read of 1 bytes at 4 outside 4-byte buffer");
    EXPECT_EQ(errorOf([] { Im1::unpack(Bytes(100, 0)); }), "not a Flex archive (magic)");
}

TEST(Im1, EmptyNamesAreSkippedAndLaterNamesWin) {
    const Im1::Unpacked unpacked =
        Im1::unpack(archive({member("", {1}, 7, 99), member("A", {2}), member("B", {3}), member("A", {4})}));
    EXPECT_EQ(unpacked.files, (std::map<std::string, Bytes>{{"A", {4}}, {"B", {3}}}));
    EXPECT_EQ(unpacked.names, (std::vector<std::string>{"A", "B", "A"}));
}

TEST(Im1, UnpacksIntoAFolder) {
    testing::TempGameFolder temp;
    const fs::path folder = temp.root() / "saves" / "GAME1.d";
    fs::create_directories(folder);
    testing::writeFile(folder / "OLD.IFF", {1});
    testing::writeFile(folder / "MISC.DAT", {2});
    const Bytes picture = {3};
    // OLD.IFF is not in the archive and is left as it was. MISC.DAT is overwritten with the
    // archived bytes.
    const Im1::Written written = Im1::unpackKeepingOthers(Im1::pack(saveFolder, ByteView(picture)), folder);
    EXPECT_EQ(written.picture, picture);
    EXPECT_EQ(written.names.size(), saveFolder.size());
    for (const auto& [name, data] : saveFolder) EXPECT_EQ(testing::readFile(folder / name), data) << name;
    EXPECT_EQ(testing::readFile(folder / "OLD.IFF"), Bytes{1});

    // Packing the folder back takes every file in it, OLD.IFF too, and skips folders.
    fs::create_directory(folder / "SUB");
    std::map<std::string, Bytes> withOld = saveFolder;
    withOld["OLD.IFF"] = {1};
    EXPECT_EQ(Im1::packDirectory(folder, ByteView(picture)), Im1::pack(withOld, ByteView(picture)));
}

TEST(Im1, MemberNamesThatAreNotPlainFileNamesWriteNothing) {
    testing::TempGameFolder temp;
    const fs::path folder = temp.root() / "GAME2.d";
    // Backslash, slash, drive-prefixed and dot-only names are all refused.
    for (std::string_view bad : {"..\\MISC.DAT", "../MISC.DAT", "C:MISC.DAT", "..", ".", "SUB/X"}) {
        const Bytes file = archive({member("A.DAT", {1}), member(bad, {2})});
        EXPECT_EQ(errorOf([&] { Im1::unpackKeepingOthers(file, folder); }),
                  ".IM1 member \"" + std::string(bad) + "\" is not a plain file name");
        // A.DAT comes before the bad member, yet the folder is never created, so every name is
        // checked before anything is written.
        EXPECT_FALSE(fs::exists(folder)) << bad;
    }
    EXPECT_FALSE(fs::exists(temp.root() / "MISC.DAT"));
    EXPECT_TRUE(isPlainFileName("MISC.DAT"));
    // Only names that are exactly "." or ".." are refused, so a leading ".." is allowed.
    EXPECT_TRUE(isPlainFileName("..A"));
    EXPECT_FALSE(isPlainFileName(""));
    EXPECT_FALSE(isPlainFileName(std::string_view("A\0B", 3)));
}

}  // namespace
}  // namespace quarvane
