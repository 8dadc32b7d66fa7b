/*
 * Tests the on-disk cel format and the reading side of a pack: HDArt keys and escaped file names,
 * and PixelPackBuilder::encode paired with HiResPack::decode. They also check the builder's view
 * of which cels exist, the completion marker, and HiResPack's cache of found and missing frames. A
 * .frm file is a four-byte magic, then width and height as little-endian 16-bit values, then a raw
 * deflate stream of all pixel bytes followed by all mask bytes. Helpers build patterned frames and
 * hand-made .frm files, so that damaged or mismatched headers can be written on purpose.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/RawDeflate.h"
#include "hires/HDArt.h"
#include "hires/HiResPack.h"
#include "hires/PixelPackBuilder.h"
#include "support/Command.h"
#include "support/StubUpscaler.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using testing::TempGameFolder;

// The string's bytes without a terminator.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Pixel i is i*7 % 251 and every third pixel is masked out, so a round trip checks both planes.
// For example, pixel 1 is 7 and drawn, while pixel 3 is 21 and not drawn.
CAMFrame patterned(int width, int height) {
    CAMFrame frame;
    frame.width = width;
    frame.height = height;
    for (int i = 0; i < width * height; ++i) {
        frame.pixels.push_back(static_cast<std::uint8_t>(i * 7 % 251));
        frame.mask.push_back(static_cast<std::uint8_t>(i % 3 != 0));
    }
    return frame;
}

Bytes encoded(const CAMFrame& frame) { return PixelPackBuilder::encode(frame.width, frame.height, frame.pixels, frame.mask); }

// A .frm file with the given header and a stream of `payload`.
Bytes frm(std::string_view magic, int width, int height, const Bytes& payload) {
    // Writes the header the way the encoder does, but takes any magic, size and payload, so that
    // the header can disagree with the stream.
    std::size_t length = 0;
    void* packed = qv_deflate_raw(payload.data(), payload.size(), &length);
    Bytes out = text(magic);
    for (const int v : {width, height}) {
        // Low byte first, then high byte: a width of 300 is written as 44, 1.
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    const auto* bytes = static_cast<const std::uint8_t*>(packed);
    out.insert(out.end(), bytes, bytes + length);
    // The deflate buffer comes from qv_deflate_raw, so it is released with qv_free once copied.
    qv_free(packed);
    return out;
}

PixelPackBuilder builderAt(const fs::path& root) {
    // The game folder and the pack root are the same path; these tests use only the builder's file
    // methods.
    return PixelPackBuilder(GameFolder(root), root, 2, std::make_shared<testing::StubUpscaler>(), std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt, 0xC0000000, 24);
}

TEST(ArtPackFiles, KeysAreFnv1aHashes) {
    // An empty input folds in no bytes, so its key is the FNV-1a offset basis.
    EXPECT_EQ(HDArt::key({}), 0x811C9DC5u);
    EXPECT_EQ(HDArt::key(text("a")), 0xE40C292Cu);
    EXPECT_EQ(HDArt::key(text("foobar")), 0xBF9CF968u);
}

TEST(ArtPackFiles, FileNamesEscapeDeviceNamesAndKeepKeysInsideThePack) {
    EXPECT_EQ(HDArt::deviceNames.size(), 22u);
    // A path component that is a device name, alone or before its first dot and in any case, gets
    // a leading "_". So do "." and "..". COM10, COM0, LPT and "..." are left alone, as are empty
    // components. A backslash or a NUL becomes "_", and ".frm" is appended.
    const std::pair<std::string, std::string> cases[] = {
        {"tex/0123abcd", "tex/0123abcd.frm"},
        {"rooms/PRN/PRN.0", "rooms/_PRN/_PRN.0.frm"},
        {"rooms/AUX/nul.3", "rooms/_AUX/_nul.3.frm"},
        {"monitors/com1.x/LPT9.2", "monitors/_com1.x/_LPT9.2.frm"},
        {"rooms/COM10/CONSOLE.1", "rooms/COM10/CONSOLE.1.frm"},
        {"rooms/COM0/LPT.1", "rooms/COM0/LPT.1.frm"},
        {"rooms//A.0", "rooms//A.0.frm"},
        {"rooms/../x.0", "rooms/_../x.0.frm"},
        {"rooms/./..", "rooms/_./_...frm"},
        {"rooms/...", "rooms/....frm"},
        {std::string("rooms/a\\b/c\0d.0", 15), "rooms/a_b/c_d.0.frm"},
    };
    for (const auto& [key, file] : cases) EXPECT_EQ(HDArt::file(key), file) << key;

    // No key leaves the pack folder, a leading "/" included.
    const fs::path root = "/packs/2x";
    // Even an absolute key or one made of ".." parts stays under the root after lexical
    // normalisation.
    for (const std::string key : {"/etc/passwd", "../../x", "rooms/../../../x.0"}) {
        const fs::path path = HiResPack::celPath(root, key).lexically_normal();
        EXPECT_EQ(path.string().rfind("/packs/2x/", 0), 0u) << key << " -> " << path;
    }
}

TEST(ArtPackFiles, EncodedFramesDecodeBackAndPythonReadsThem) {
    const CAMFrame frame = patterned(37, 11);
    const Bytes bytes = encoded(frame);
    ASSERT_GE(bytes.size(), 9u);
    // Bytes 4 to 7 are 37 and 11 as little-endian 16-bit values.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{'Q', 'V', 'X', '3', 37, 0, 11, 0}));
    EXPECT_EQ(HiResPack::decode(bytes), frame);
    EXPECT_EQ(HiResPack::decode(encoded(CAMFrame{})), CAMFrame{});

    // A frame far larger than its stream still lies within the bound on inflation.
    CAMFrame blank;
    blank.width = blank.height = 2000;
    blank.pixels.assign(2000 * 2000, 0);
    blank.mask.assign(2000 * 2000, 0);
    EXPECT_EQ(HiResPack::decode(encoded(blank)), blank);

    TempGameFolder t;
    testing::writeFile(t.path() / "a.frm", bytes);
    const auto out = testing::commandOutput(
        testing::python3() +
        " -c \"import sys, zlib, struct\nb = open(sys.argv[1], 'rb').read()\nw, h = struct.unpack('<HH', b[4:8])\n"
        "d = zlib.decompress(b[8:], -15)\nprint(b[:4].decode(), w, h, len(d), sum(d[w*h:]), d[5])\" " +
        testing::shellQuoted(t.path() / "a.frm"));
    const auto drawn = std::count(frame.mask.begin(), frame.mask.end(), 1);
    EXPECT_EQ(out, "QVX3 37 11 814 " + std::to_string(drawn) + " " + std::to_string(frame.pixels[5]) + "\n");

    // A width of 65536 does not fit the 16-bit header field, and a mask whose length differs from
    // the pixels is rejected.
    EXPECT_THROW(PixelPackBuilder::encode(65536, 1, Bytes(65536), Bytes(65536)), std::invalid_argument);
    EXPECT_THROW(PixelPackBuilder::encode(2, 2, Bytes(4), Bytes(3)), std::invalid_argument);
}

TEST(ArtPackFiles, DamagedFilesDecodeToNone) {
    // Twelve bytes is exactly 3*2 pixels plus 3*2 mask bytes.
    const Bytes twelve(12, 5);
    const Bytes good = frm("QVX3", 3, 2, twelve);
    Bytes eight = good;
    eight.resize(8);
    Bytes cut = good;
    cut.resize(cut.size() - 2);
    Bytes huge = frm("QVX3", 65535, 65535, twelve);
    // A 3 by 3 frame needs 18 bytes and a 2 by 2 frame needs 8, so the twelve-byte stream is too
    // short for one and too long for the other. "8 bytes" is a header with no stream.
    const std::pair<const char*, Bytes> cases[] = {
        {"8 bytes", eight},
        {"wrong magic", frm("QVX4", 3, 2, twelve)},
        {"lower-case magic", frm("qvx3", 3, 2, twelve)},
        {"stream too short", frm("QVX3", 3, 3, twelve)},
        {"stream too long", frm("QVX3", 2, 2, twelve)},
        {"truncated stream", cut},
        {"not a stream", Bytes{'Q', 'V', 'X', '3', 1, 0, 1, 0, 0xFF, 0xFF}},
        {"65535 x 65535", huge},
        {"nothing", Bytes{}},
    };
    for (const auto& [name, bytes] : cases) EXPECT_EQ(HiResPack::decode(bytes), std::nullopt) << name;
    EXPECT_NE(HiResPack::decode(good), std::nullopt);
}

TEST(ArtPackFiles, OlderFilesAreShownButCountAsMissingForTheBuilder) {
    TempGameFolder t;
    const CAMFrame frame = patterned(4, 3);
    Bytes old = encoded(frame);
    // Changing the magic to the older '2' still decodes for display.
    old[3] = '2';
    EXPECT_EQ(HiResPack::decode(old), frame);

    const PixelPackBuilder builder = builderAt(t.path());
    t.write("rooms/HALL/OLD.0.frm", old);
    t.write("rooms/HALL/NEW.0.frm", encoded(frame));
    t.write("rooms/HALL/TINY.0.frm", Bytes{'Q', 'V'});
    // exists treats an older file as missing so that the builder rebuilds it. A two-byte file
    // counts as present, and only a missing file or an older one counts as absent.
    EXPECT_FALSE(builder.exists("rooms/HALL/OLD.0"));
    EXPECT_TRUE(builder.exists("rooms/HALL/NEW.0"));
    EXPECT_TRUE(builder.exists("rooms/HALL/TINY.0"));
    EXPECT_FALSE(builder.exists("rooms/HALL/NONE.0"));

    HiResPack pack(t.path(), 2);
    EXPECT_EQ(pack.frame("rooms/HALL/OLD.0"), frame);
}

TEST(ArtPackFiles, TheMarkerNeedsANumberOfThreeOrMore) {
    const std::pair<const char*, bool> cases[] = {
        {"3", true}, {"3\n", true}, {" 3 \n", true}, {"\t\r\n4\r\n", true}, {"+3", true}, {"12", true},
        {"2", false}, {"-3", false}, {"word", false}, {"3 3", false}, {"3x", false}, {"", false}, {"+", false},
        {"99999999999999999999999", false}, {"0x3", false},
    };
    TempGameFolder t;
    for (const auto& [marker, complete] : cases) {
        EXPECT_EQ(PixelPackBuilder::isCompleteMarker(text(marker)), complete) << marker;
        // isComplete reads the same text from the "complete" file in the folder.
        t.write("complete", std::string_view(marker));
        EXPECT_EQ(PixelPackBuilder::isComplete(t.path()), complete) << marker;
    }
    EXPECT_FALSE(PixelPackBuilder::isComplete(t.path() / "nowhere"));
    // A non-ASCII byte before the digit fails the marker.
    EXPECT_FALSE(PixelPackBuilder::isCompleteMarker(Bytes{0xFF, '3'}));
}

TEST(ArtPackFiles, PacksReadCelsAndCacheMissesUntilForgotten) {
    TempGameFolder t;
    const PixelPackBuilder builder = builderAt(t.path());
    const CAMFrame a = patterned(3, 2), b = patterned(2, 5);
    // writeCel takes the key, width, height, pixels and mask.
    auto write = [&](const std::string& key, const CAMFrame& f) { builder.writeCel(key, f.width, f.height, f.pixels, f.mask); };
    write("rooms/HALL/FLOOR.0", a);
    write("monitors/DESK/DESK.0", a);
    write("tex/00000001", a);
    // The current magic followed by bytes that are not a valid header and stream reads as no
    // frame.
    t.write("rooms/HALL/BAD.0.frm", std::string_view("QVX3 not a picture"));

    HiResPack pack(t.path(), 4);
    EXPECT_EQ(pack.root(), t.path());
    // The scale is only reported back; frames come back at the size they were written.
    EXPECT_EQ(pack.scale(), 4);
    EXPECT_EQ(pack.frame("rooms/HALL/FLOOR.0"), a);
    EXPECT_EQ(pack.frame("rooms/HALL/BAD.0"), std::nullopt);
    EXPECT_EQ(pack.frame("monitors/DESK/DESK.0"), a);
    EXPECT_EQ(pack.frame("tex/00000001"), a);
    for (const char* key : {"rooms/HALL/WALL.0", "rooms/KITCHEN/WALL.0", "monitors/DESK/ICON.0", "tex/00000002"})
        EXPECT_EQ(pack.frame(key), std::nullopt) << key;

    // Every answer is cached: new files and changed files are not seen.
    for (const char* key : {"rooms/HALL/FLOOR.0", "rooms/HALL/WALL.0", "rooms/KITCHEN/WALL.0", "monitors/DESK/DESK.0",
                            "monitors/DESK/ICON.0", "tex/00000001", "tex/00000002"})
        write(key, b);
    EXPECT_EQ(pack.frame("rooms/HALL/FLOOR.0"), a);
    EXPECT_EQ(pack.frame("rooms/HALL/WALL.0"), std::nullopt);
    EXPECT_EQ(pack.frame("tex/00000002"), std::nullopt);

    // The empty room drops only the texture misses.
    pack.forgetRoom("");
    EXPECT_EQ(pack.frame("tex/00000002"), b);
    EXPECT_EQ(pack.frame("tex/00000001"), a);
    EXPECT_EQ(pack.frame("rooms/HALL/WALL.0"), std::nullopt);

    // A room (named in any case) drops its own frames, found or missing, and the texture misses.
    write("tex/00000003", b);
    EXPECT_EQ(pack.frame("tex/00000004"), std::nullopt);
    write("tex/00000004", b);
    // Forgetting HALL drops its frames and every texture miss. KITCHEN's miss and the DESK monitor
    // frame stay cached.
    pack.forgetRoom("hall");
    EXPECT_EQ(pack.frame("rooms/HALL/FLOOR.0"), b);
    EXPECT_EQ(pack.frame("rooms/HALL/WALL.0"), b);
    EXPECT_EQ(pack.frame("tex/00000004"), b);
    EXPECT_EQ(pack.frame("rooms/KITCHEN/WALL.0"), std::nullopt);
    EXPECT_EQ(pack.frame("monitors/DESK/DESK.0"), a);

    // A monitor screen drops only its own frames.
    EXPECT_EQ(pack.frame("tex/00000005"), std::nullopt);
    write("tex/00000005", b);
    // Forgetting a monitor drops only that screen's frames; the tex/00000005 miss stays cached.
    pack.forgetMonitor("Desk");
    EXPECT_EQ(pack.frame("monitors/DESK/DESK.0"), b);
    EXPECT_EQ(pack.frame("monitors/DESK/ICON.0"), b);
    EXPECT_EQ(pack.frame("tex/00000005"), std::nullopt);
    EXPECT_EQ(pack.frame("tex/00000001"), a);
}

TEST(ArtPackFiles, CelsAreWrittenWholeIntoTheirFolders) {
    TempGameFolder t;
    const fs::path root = t.path() / "HD" / "2x";
    const PixelPackBuilder builder = builderAt(root);
    const CAMFrame a = patterned(5, 5);
    builder.writeCel("rooms/AUX/CON.0", a.width, a.height, a.pixels, a.mask);
    // Writing the same cel twice leaves exactly one file in the folder. Both AUX and CON are
    // escaped.
    builder.writeCel("rooms/AUX/CON.0", a.width, a.height, a.pixels, a.mask);
    EXPECT_EQ(testing::readFile(root / "rooms" / "_AUX" / "_CON.0.frm"), encoded(a));
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "rooms" / "_AUX"), fs::directory_iterator()), 1);

    // A file where the cel's folder should be fails the cel.
    t.write("HD/2x/tex", std::string_view("a file"));
    // A plain file named tex stands where the cel's folder must be created, so the write fails
    // with filesystem_error.
    EXPECT_THROW(builder.writeCel("tex/00000001", a.width, a.height, a.pixels, a.mask), fs::filesystem_error);
}

}  // namespace
}  // namespace quarvane
