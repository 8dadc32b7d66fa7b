// Our decoder against ffmpeg's FLIC decoder, which nobody here wrote: the same animation, made by
// the test writer, must give the same pictures and colours frame by frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "formats/FlicDecoder.h"
#include "support/FlcWriter.h"

namespace quarvane {
namespace {

using testing::FlcWriter;
namespace fs = std::filesystem;

// Splits PATH on ':' and returns the first regular, executable file named program. An empty entry
// stands for the current directory, and the error_code form keeps unreadable entries from
// throwing.
std::optional<fs::path> findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// 320 x 200 pictures of a noisy background with a square moving over it.
std::vector<Bytes> movingSquare(int count) {
    // A fixed seed gives the same background every run. About one pixel in four takes a random
    // value, and the rest are 17.
    std::mt19937 random(7);
    Bytes background(320 * 200);
    for (auto& b : background) b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 17);
    std::vector<Bytes> pictures;
    for (int i = 0; i < count; ++i) {
        Bytes p = background;
        for (int y = 40 + 6 * i; y < 90 + 6 * i; ++y) {
            for (int x = 30 + 23 * i; x < 95 + 23 * i; ++x) p[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(200 + i);
        }
        p[static_cast<std::size_t>(199 * 320 + 319)] = static_cast<std::uint8_t>(i);  // the very last pixel
        pictures.push_back(p);
    }
    return pictures;
}

TEST(FlicDecoderCrossCheck, SamePicturesAsFfmpeg) {
    const auto ffmpeg = findOnPath("ffmpeg");
    if (!ffmpeg) GTEST_SKIP() << "ffmpeg is not installed (not found on PATH): cross-check against its FLIC decoder skipped";

    const std::vector<Bytes> pics = movingSquare(8);
    // pal6 keeps every component below 64 for the six-bit colour chunk, while pal8 uses the full
    // byte range.
    Bytes pal8(768), pal6(768);
    for (int i = 0; i < 768; ++i) {
        pal8[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + 5);
        pal6[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 11) % 64);
    }
    FlcWriter w(320, 200);
    w.topLevel(FlcWriter::prefix, Bytes(10, 0));
    w.frame({FlcWriter::fullPalette(pal8), FlcWriter::runs(pics[0], 320, 200)});
    w.frame({FlcWriter::wordDelta(pics[0], pics[1], 320, 200)});
    w.frame({FlcWriter::lineDelta(pics[1], pics[2], 320, 200)});
    w.frame({FlcWriter::fullPalette(pal6, FlcWriter::color64), FlcWriter::wordDelta(pics[2], pics[3], 320, 200)});
    // This partial palette sets two colours at 10 and 11, then skips 200 from colour 12 to set
    // colour 212.
    w.frame({FlcWriter::palette(FlcWriter::color256, {{10, {1, 2, 3, 4, 5, 6}}, {200, {250, 251, 252}}})});
    w.frame({FlcWriter::clear()});
    w.frame({FlcWriter::copyOf(pics[4])});
    w.frame({FlcWriter::runs(pics[5], 320, 200)});
    w.frame({FlcWriter::lineDelta(pics[5], pics[6], 320, 200), FlcWriter::wordDelta(pics[6], pics[7], 320, 200)});
    const Bytes file = w.bytes();

    std::random_device seed;
    // A random suffix keeps separate runs from sharing the folder. The Cleanup destructor removes
    // the folder whenever the test leaves this scope, including through a failed ASSERT.
    const fs::path dir = fs::temp_directory_path() / ("quarvane-flc-" + std::to_string(seed()));
    fs::create_directories(dir);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{dir};
    std::ofstream(dir / "in.flc", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Paths are quoted for the shell. Passthrough keeps ffmpeg from dropping or duplicating
    // frames, so its output frames pair one-to-one with ours.
    const std::string command = "\"" + ffmpeg->string() + "\" -nostdin -v error -i \"" + (dir / "in.flc").string() +
                                "\" -f rawvideo -pix_fmt pal8 -fps_mode passthrough \"" + (dir / "out.raw").string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "out.raw", std::ios::binary);
    const Bytes raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Each raw pal8 frame is the picture followed by 256 colours as native 32-bit ARGB.
    constexpr std::size_t frameBytes = 320 * 200 + 1024;
    FlicDecoder d(file);
    // The raw file must hold exactly one 65024-byte block per declared frame.
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(d.frameCount()) * frameBytes);
    for (std::size_t i = 0; i < static_cast<std::size_t>(d.frameCount()); ++i) {
        const auto ours = d.nextFrame();
        ASSERT_TRUE(ours);
        const auto* theirs = raw.data() + i * frameBytes;
        EXPECT_TRUE(std::equal(ours->pixels.begin(), ours->pixels.end(), theirs)) << "pixels of frame " << i;
        Bytes palette(768);
        for (std::size_t c = 0; c < 256; ++c) {
            // The four bytes are assembled as a little-endian word. Bits 16 to 23 give red, 8 to
            // 15 green and 0 to 7 blue, placed in our 768-byte RGB layout; the top byte is not
            // compared.
            const std::uint32_t argb = theirs[64000 + c * 4] | (theirs[64000 + c * 4 + 1] << 8) |
                                       (theirs[64000 + c * 4 + 2] << 16) | (std::uint32_t{theirs[64000 + c * 4 + 3]} << 24);
            palette[c * 3] = static_cast<std::uint8_t>(argb >> 16);
            palette[c * 3 + 1] = static_cast<std::uint8_t>(argb >> 8);
            palette[c * 3 + 2] = static_cast<std::uint8_t>(argb);
        }
        EXPECT_EQ(ours->palette, palette) << "palette of frame " << i;
    }
    // After all the frames, our decoder must be at the end as well.
    EXPECT_FALSE(d.nextFrame());
}

}  // namespace
}  // namespace quarvane
