// The save writer's own part of the archive: the thumbnail and the atomic write of the .IM1 file.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/CAMImage.h"
#include "save/Im1.h"
#include "save/SaveFiles.h"
#include "save/SaveWrite.h"
#include "support/Command.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;

CAMFrame decodedThumbnail(const Framebuffer& frame) {
    const Bytes encoded = SaveWrite::thumbnail(frame);
    return CAMImage::decodeFrame(encoded, 0);
}

TEST(Im1, ThumbnailShadesByLuma) {
    Framebuffer frame;
    frame.palette[3] = 255;  // entry 1: pure red
    for (int i = 6; i < 9; ++i) frame.palette[static_cast<std::size_t>(i)] = 255;  // entry 2: white
    frame.palette[9] = 10;   // entry 3: y = 2.99, 0.36 of a shade
    frame.palette[12] = 14;  // entry 4: y = 4.186, 0.51 of a shade
    const CAMFrame black = decodedThumbnail(frame);
    EXPECT_EQ(black.width, 320);
    EXPECT_EQ(black.height, 200);
    EXPECT_EQ(black.pixels, Bytes(64000, 128));

    for (std::size_t p = 0; p < 4; ++p) frame.pixels[p] = static_cast<std::uint8_t>(p + 1);
    frame.pixels[63999] = 2;
    const CAMFrame shades = decodedThumbnail(frame);
    EXPECT_EQ(slice(shades.pixels, 0, 5), (Bytes{137, 159, 128, 129, 128}));
    EXPECT_EQ(shades.pixels[63999], 159);
}

TEST(Im1, ThumbnailFallsBackToPlainRows) {
    // 1 odd pixel and 4 equal ones, over and over: run-length rows outgrow 16-bit row offsets.
    Framebuffer frame;
    for (int i = 3; i < 6; ++i) frame.palette[static_cast<std::size_t>(i)] = 255;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = (i % 320) % 5 == 0 ? 1 : 0;
    const Bytes encoded = SaveWrite::thumbnail(frame);
    EXPECT_EQ(u16(encoded, 0), 0);  // plain rows
    Bytes grey(64000);
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = frame.pixels[i] ? 159 : 128;
    EXPECT_EQ(CAMImage::decodeFrame(encoded, 0).pixels, grey);
    frame.pixels.assign(64000, 1);
    EXPECT_EQ(u16(SaveWrite::thumbnail(frame), 0), 1);  // run-length rows where they fit
}

const std::map<std::string, Bytes> files = {{"MISC.DAT", Bytes(449, 7)}, {"VARS.DEF", {1, 2, 3}}};

// Clears the test seam of the atomic write, however the test ends.
struct HookGuard {
    ~HookGuard() { afterTemporaryFileWritten = nullptr; }
};

TEST(Im1, WriteIM1IntoNewFolders) {
    testing::TempGameFolder temp;
    const fs::path target = temp.root() / "saves" / "deep" / "GAME1.IM1";
    Framebuffer frame;
    frame.palette.assign(768, 255);
    SaveWrite::writeIM1(target, files, frame);
    const Im1::Unpacked unpacked = Im1::unpack(testing::readFile(target));
    EXPECT_EQ(unpacked.files, files);
    EXPECT_EQ(unpacked.picture, SaveWrite::thumbnail(frame));
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

    // A second save replaces the first.
    SaveWrite::writeIM1(target, {{"A", {1}}}, frame);
    EXPECT_EQ(Im1::unpack(testing::readFile(target)).names, std::vector<std::string>{"A"});
}

TEST(Im1, WriteIM1FailureLeavesThePreviousArchiveWhole) {
    testing::TempGameFolder temp;
    HookGuard guard;
    const fs::path target = temp.root() / "GAME2.IM1";
    SaveWrite::writeIM1(target, files, Framebuffer{});
    const Bytes before = testing::readFile(target);

    fs::path seen;
    afterTemporaryFileWritten = [&](const fs::path& temporary) {
        seen = temporary;
        EXPECT_EQ(temporary.parent_path(), target.parent_path());
        EXPECT_TRUE(Im1::unpack(testing::readFile(temporary)).files.empty());
        throw fs::filesystem_error("disk full", temporary, std::make_error_code(std::errc::no_space_on_device));
    };
    try {
        SaveWrite::writeIM1(target, {}, Framebuffer{});
        FAIL() << "no error";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_space_on_device);
    }
    EXPECT_FALSE(seen.empty());
    EXPECT_FALSE(fs::exists(seen));
    EXPECT_EQ(testing::readFile(target), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.root()), fs::directory_iterator()), 2);  // game/, GAME2.IM1
}

TEST(Im1, WriteIM1ReportsFileSystemErrors) {
    testing::TempGameFolder temp;
    // A folder where the archive should go, and a file where its folder should be.
    fs::create_directories(temp.root() / "GAME3.IM1" / "inside");
    EXPECT_THROW(SaveWrite::writeIM1(temp.root() / "GAME3.IM1", files, Framebuffer{}), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(temp.root() / "GAME3.IM1" / "inside"));
    testing::writeFile(temp.root() / "plain", {1});
    EXPECT_THROW(SaveWrite::writeIM1(temp.root() / "plain" / "GAME4.IM1", files, Framebuffer{}), fs::filesystem_error);
    EXPECT_EQ(testing::readFile(temp.root() / "plain"), Bytes{1});
}

}  // namespace
}  // namespace quarvane
