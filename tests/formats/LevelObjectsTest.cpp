/*
 * Tests LevelObjects::load on level files built in memory with the test writers. Each record chunk
 * inside the first top-level container becomes one LevelObject, holding its tag, name, position
 * and raw bytes; camera records also get flag, rotation, vector and extra fields. Malformed input
 * raises a FormatError, which errorOf turns into a string. The expected messages name the read
 * that ran past the record's own buffer, with offsets counted from the record's start.
 */
#include <gtest/gtest.h>

#include "formats/LevelObjects.h"
#include "formats/Scene.h"
#include "support/IFFWriter.h"
#include "support/LevelFileWriter.h"

namespace quarvane {
namespace {

using testing::CameraRecord;
using testing::IFFWriter;
using testing::LevelFileWriter;

// Turns the outcome into one comparable string: the FormatError text, or "(no error)" when loading
// succeeds. Any other exception type still propagates.
std::string errorOf(const Bytes& file) {
    try {
        LevelObjects::load(file);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(no error)";
}

// The values cover both signs and several widths. extra holds 70000 and -70000, which do not fit
// in 16 bits, and extra16 holds the two 16-bit extremes, so sign extension is checked at each
// field width.
CameraRecord sampleCamera() {
    CameraRecord c;
    c.name = "Hall2";
    c.pos = {100, -200, 3000};
    c.flag = 0xC3;
    c.rotation = {256, 0, -1, 0, 0, 256, 0, -256, 0};
    c.vec = {7, -8, 9};
    c.extra = {1, -2, 70000, -70000};
    c.extra16 = {-32768, 32767};
    return c;
}

TEST(LevelObjects, CameraAndFigureRecords) {
    const Bytes figure = testing::figureRecord("Guard", {1, 2, 3}, "GUARD1");
    // Fixing the length at 44 puts the record exactly one byte below the length at which pos2
    // appears.
    ASSERT_EQ(figure.size(), 44u);
    const Bytes file = LevelFileWriter().version().camera(sampleCamera()).record("FIGR", figure).file();

    const auto objects = LevelObjects::load(file);
    ASSERT_EQ(objects.size(), 2u);  // the version chunk is no object

    const LevelObject& cam = objects[0];
    EXPECT_EQ(cam.tag, "CAMR");
    EXPECT_EQ(cam.name, "Hall2");
    EXPECT_EQ(cam.pos, (std::array<std::int64_t, 3>{100, -200, 3000}));
    // raw is the whole record as stored, byte for byte what cameraRecord writes.
    EXPECT_EQ(cam.raw, testing::cameraRecord(sampleCamera()));
    EXPECT_EQ(cam.flag, 0xC3);
    EXPECT_EQ(cam.rotation, (std::vector<std::int64_t>{256, 0, -1, 0, 0, 256, 0, -256, 0}));
    EXPECT_EQ(cam.vec, (std::array<std::int64_t, 3>{7, -8, 9}));
    // The two extra16 values follow the four extra values in a single six-element vector.
    EXPECT_EQ(cam.extra, (std::vector<std::int64_t>{1, -2, 70000, -70000, -32768, 32767}));
    EXPECT_FALSE(cam.pos2);
    // Camera::from scales rotation by 1/256: row 2 comes from the stored 0, -256, 0 and becomes
    // {0, -1, 0}.
    const auto camera = Camera::from(cam);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->rows[2], (Point3{0, -1, 0}));

    const LevelObject& fig = objects[1];
    EXPECT_EQ(fig.tag, "FIGR");
    EXPECT_EQ(fig.name, "Guard");  // not converted to capitals
    EXPECT_EQ(fig.pos, (std::array<std::int64_t, 3>{1, 2, 3}));
    EXPECT_EQ(fig.raw, figure);
    EXPECT_FALSE(fig.pos2);  // 44 bytes: one short of a second position
    EXPECT_FALSE(fig.flag || fig.rotation || fig.vec || fig.extra);
    // A figure record has no camera fields, so no Camera is built from it.
    EXPECT_FALSE(Camera::from(fig));
}

TEST(LevelObjects, SecondPositionFrom45Bytes) {
    Bytes figure = testing::figureRecord("GUARD", {0, 0, 0}, "", 45);
    // The second position starts at byte 33, so x, y and z are written at 33, 37 and 41 as -5, -4
    // and -3.
    for (std::size_t i = 0; i < 3; ++i) testing::putS32(figure, 33 + 4 * i, static_cast<std::int32_t>(i) - 5);
    Bytes item = testing::levelRecord("KEY", {0, 0, 0}, 60);
    // In the 60-byte item, 99 at byte 41 lands in the z of the second position.
    testing::putS32(item, 41, 99);
    const auto objects =
        LevelObjects::load(LevelFileWriter().record("FIGR", figure).record("ITEM", item).file());
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].pos2, (std::array<std::int64_t, 3>{-5, -4, -3}));
    EXPECT_EQ(objects[1].pos2, (std::array<std::int64_t, 3>{0, 0, 99}));
    EXPECT_FALSE(objects[1].flag);
}

TEST(LevelObjects, NamesAndPositionsAsStored) {
    Bytes full = testing::levelRecord("ABCDEFGHI", {0, 0, 0});  // all nine bytes, no terminator
    // The name fills bytes 0 to 8 and the position starts at byte 9, little-endian. Byte 20 is
    // therefore the high byte of z, giving 0x7F000000.
    full[20] = 0x7F;
    Bytes latin = testing::levelRecord("Caf\xE9", {-1, 0, 0});
    // x = -1 is stored as four 0xFF bytes at 9 to 12, right after the name.
    for (int i = 9; i < 13; ++i) ASSERT_EQ(latin[i], 0xFF);
    const auto objects = LevelObjects::load(LevelFileWriter().record("WAYP", full).record("ITEM", latin).file());
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].name, "ABCDEFGHI");
    EXPECT_EQ(objects[0].pos[2], 0x7F000000);
    // The Latin-1 byte 0xE9 comes back as the UTF-8 é.
    EXPECT_EQ(objects[1].name, "Caf\u00e9");
    EXPECT_EQ(objects[1].pos[0], -1);
}

TEST(LevelObjects, TopContainer) {
    const Bytes item = testing::levelRecord("DOOR", {5, 6, 7});
    LevelFileWriter level;
    level.record("ITEM", item);
    // Each of the three container ids is accepted for the same content.
    for (const char* container : {"FORM", "LIST", "CAT "}) {
        const auto objects = LevelObjects::load(level.file(container));
        ASSERT_EQ(objects.size(), 1u) << container;
        EXPECT_EQ(objects[0].name, "DOOR");
    }
    // Only the first top-level chunk is read.
    const Bytes second = LevelFileWriter().record("ITEM", testing::levelRecord("LAMP", {0, 0, 0})).file();
    // The second file's LAMP record sits in a second top-level chunk and is never read.
    const auto first = LevelObjects::load(IFFWriter::concat({level.file(), second}));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].name, "DOOR");
    // A file holding only the version chunk loads to an empty list, not an error.
    EXPECT_TRUE(LevelObjects::load(LevelFileWriter().version().file()).empty());

    const Bytes refused[] = {
        IFFWriter::chunk("ITEM", item),    // a plain chunk first
        level.file("form"),                // container ids are case-sensitive
        {},                                // no chunk at all
        Bytes{'F', 'O', 'R', 'M', 0, 0},   // shorter than a chunk header
    };
    // All four inputs fail with one shared message, even the empty file.
    for (const auto& file : refused) EXPECT_EQ(errorOf(file), "not an IFF FORM");
}

TEST(LevelObjects, ShortRecordsFailWithTheirOwnLength) {
    Bytes truncated = LevelFileWriter().camera(sampleCamera()).file();
    // The 12-byte container header and 8-byte chunk header leave 60 record bytes, so the record
    // buffer is the 60 bytes present, not the 102 claimed.
    truncated.resize(12 + 8 + 60);  // the chunk claims 102 bytes, 60 remain
    struct Case {
        Bytes file;
        std::string message;
    };
    // Each offset marks the first field that does not fit: y at 13, a 4-byte camera read at 38,
    // the flag byte at 33, the last 16-bit extra at 100, and x at 9 for an empty record.
    const Case cases[] = {
        {LevelFileWriter().record("FIGR", testing::levelRecord("A", {1, 2, 3}, 15)).file(),
         "read of 4 bytes at 13 outside 15-byte buffer"},
        {LevelFileWriter().record("CAMR", testing::levelRecord("A", {1, 2, 3}, 40)).file(),
         "read of 4 bytes at 38 outside 40-byte buffer"},
        {LevelFileWriter().record("CAMR", testing::levelRecord("A", {1, 2, 3}, 33)).file(),
         "read of 1 bytes at 33 outside 33-byte buffer"},
        {LevelFileWriter().record("CAMR", testing::levelRecord("A", {1, 2, 3}, 101)).file(),
         "read of 2 bytes at 100 outside 101-byte buffer"},
        {truncated, "read of 4 bytes at 58 outside 60-byte buffer"},
        // An empty record has not even a name's worth of position.
        {LevelFileWriter().record("ITEM", testing::levelRecord("A", {1, 2, 3}, 21)).record("ITEM", {}).file(),
         "read of 4 bytes at 9 outside 0-byte buffer"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.file), c.message);

    // A truncated record that still holds every field it needs is read from what is there.
    Bytes cut = LevelFileWriter().record("FIGR", testing::figureRecord("GUARD", {1, 2, 3}, "G1", 44)).file();
    // Cutting 10 bytes leaves 34 of the 44, which still covers the name and all of the position
    // (bytes 0 to 20).
    cut.resize(cut.size() - 10);
    const auto objects = LevelObjects::load(cut);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].raw.size(), 34u);
    EXPECT_EQ(objects[0].pos, (std::array<std::int64_t, 3>{1, 2, 3}));
}

}  // namespace
}  // namespace quarvane
