#include <gtest/gtest.h>

#include <random>

#include "formats/Motion.h"
#include "support/IFFWriter.h"
#include "support/MotionWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using I = testing::IFFWriter;
using W = testing::MotionWriter;

using testing::errorOf;

MotionHeader headerFor(std::int32_t limbs, std::int32_t frames, std::int32_t recordSize = 0) {
    MotionHeader h;
    h.name = "WALK";
    h.limbCount = limbs;
    h.frameCount = frames;
    h.recordSize = recordSize;
    return h;
}

// One motion file of one header chunk and one frame chunk.
Bytes single(const MotionHeader& h, std::string_view framesId, const Bytes& frames) {
    return I::form("MTN ", {I::chunk("MHDR", W::header(h)), I::chunk(framesId, frames)});
}

std::vector<MotionFrame> someFrames(int count, int limbs, int range) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> angle(-range, range - 1);
    std::vector<MotionFrame> frames;
    for (int t = 0; t < count; ++t) {
        MotionFrame f{{t * 1000 - 5, -2000000000 + t, 77}, {t, -t, 32767 - t}, {}};
        for (int i = 0; i < limbs; ++i) {
            // Runs of equal angles as well as noise, so the compressed stream uses both codes.
            f.limbs.push_back({i % 3 == 0 ? 5 : angle(gen), angle(gen), i % 2 ? -1 : angle(gen)});
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

TEST(PRLE, DecodesLiteralAndRepeatRuns) {
    struct Case {
        Bytes stream;
        std::vector<std::int8_t> values;
    };
    const Case cases[] = {
        {{131, 255}, {-1, -1, -1}},
        {{2, 5, 250}, {5, -6}},
        {{5, 1}, {1}},  // a literal run is cut at the end of the stream
        {{128, 9, 0, 1, 127}, {127}},
        {{}, {}},
        {{255, 128}, std::vector<std::int8_t>(127, -128)},
    };
    for (const auto& c : cases) EXPECT_EQ(decodePRLE(c.stream), c.values);
    // Keeping fewer values still walks the whole stream.
    EXPECT_EQ(decodePRLE(Bytes{131, 4, 2, 1, 2}, 4), (std::vector<std::int8_t>{4, 4, 4, 1}));
    EXPECT_EQ(errorOf([] { decodePRLE(Bytes{2, 1, 2, 130}, 1); }), "read of 1 bytes at 4 outside 4-byte buffer");
}

TEST(PRLE, EncoderRoundTrips) {
    std::mt19937 gen(12);
    std::vector<std::int8_t> values;
    for (int run = 0; run < 400; ++run) {
        const auto value = static_cast<std::int8_t>(gen());
        const int length = run % 4 == 0 ? static_cast<int>(gen() % 300) : 1;
        values.insert(values.end(), static_cast<std::size_t>(length), value);
    }
    const Bytes stream = testing::encodePRLE(values);
    EXPECT_EQ(decodePRLE(stream), values);
    EXPECT_LT(stream.size(), values.size());
    EXPECT_EQ(testing::encodePRLE(std::vector<std::int8_t>(300, 0)), (Bytes{255, 0, 255, 0, 174, 0}));
}

TEST(Motion, RoundTripsRawAndCompressedFiles) {
    Motion walk{"Walk", someFrames(3, 5, 32768), 4, 0x81, 200, 7, 2, true};
    Motion kick{"KICK_HIGH_LEFT_X", someFrames(1, 2, 32768), 255, 0, 0, 255, 9, std::nullopt};
    Motion idle{"IDLE", {}, 1, 2, 3, 4, 5, false};
    const std::vector<Motion> raw = {walk, kick, idle};
    EXPECT_EQ(Motion::load(W::file(raw, W::Frames::raw)), raw);

    walk.frames = someFrames(4, 6, 128);
    kick.frames = someFrames(2, 3, 128);
    const std::vector<Motion> compressed = {walk, kick, idle};
    EXPECT_EQ(Motion::load(W::file(compressed, W::Frames::compressed)), compressed);
}

TEST(Motion, CompressedFramesArePlanar) {
    // f = 2, n = 1: the values 1..6 are x of frames 0 and 1, then y, then z.
    Bytes frames(36, 0);
    frames[0] = 9;
    frames[18 + 12] = 1;
    for (std::uint8_t b : {6, 1, 2, 3, 4, 5, 6}) frames.push_back(b);
    const auto motions = Motion::load(single(headerFor(1, 2), "PRLE", frames));
    ASSERT_EQ(motions.size(), 1u);
    const std::vector<MotionFrame> expected = {{{9, 0, 0}, {0, 0, 0}, {{1, 3, 5}}}, {{0, 0, 0}, {1, 0, 0}, {{2, 4, 6}}}};
    EXPECT_EQ(motions[0].frames, expected);
}

TEST(Motion, RawRecordsMayBeLargerThanTheirFields) {
    const auto frames = someFrames(3, 2, 32768);
    Bytes data = W::rawFrames(frames, 2, 40);  // 6 spare bytes after each 34-byte record
    for (std::size_t t = 0; t < 3; ++t) std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(t * 40 + 34), 6, 0xEE);
    const auto motions = Motion::load(single(headerFor(2, 3, 40), "POSE", data));
    EXPECT_EQ(motions.at(0).frames, frames);
}

TEST(Motion, MarkerListGivesTheLoopFlag) {
    struct Case {
        Bytes markers;
        std::optional<bool> loops;
    };
    const Case cases[] = {{{7, 254}, true}, {{7}, false}, {{}, std::nullopt}, {Bytes(44, 254), true}};
    for (const auto& c : cases) {
        MotionHeader h = headerFor(0, 0);
        h.markers = c.markers;
        h.markerCount = static_cast<std::int32_t>(c.markers.size());
        EXPECT_EQ(Motion::load(single(h, "POSE", {})).at(0).loops, c.loops);
    }
}

// The event list reads +28 and +29 as a 16-bit length; the loop reading takes +28 alone. They
// differ only when +29 is not 0.
TEST(Motion, EventListReadingBesideTheMarkerCount) {
    MotionHeader h = headerFor(0, 0);
    h.name = "pick\xe9";  // Latin-1 byte above 127: the events name is upper-cased like the motion's
    h.markers = {1, 239, 2, 254};
    h.markerCount = 4;
    Bytes chunk = W::header(h);
    const auto events = MotionHeader::readEvents(chunk);
    ASSERT_TRUE(events);
    EXPECT_EQ(events->name, "PICK\xc3\x89");
    EXPECT_EQ(events->list, (Bytes{1, 239, 2, 254}));
    EXPECT_EQ(MotionHeader::read(chunk).markers, events->list);

    // +29 = 1: the marker count stays 4, the event list is 260 bytes long, cut at the chunk's end.
    chunk[29] = 1;
    EXPECT_EQ(MotionHeader::read(chunk).markerCount, 4);
    EXPECT_EQ(MotionHeader::read(chunk).markers, (Bytes{1, 239, 2, 254}));
    const auto cut = MotionHeader::readEvents(chunk);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->list.size(), chunk.size() - 32);
    EXPECT_EQ(Bytes(cut->list.begin(), cut->list.begin() + 4), (Bytes{1, 239, 2, 254}));

    // Short chunks: 30 bytes reads an empty list; 29 bytes none; neither reaches the marker count.
    EXPECT_EQ(MotionHeader::readEvents(Bytes(chunk.begin(), chunk.begin() + 30))->list, Bytes{});
    EXPECT_EQ(MotionHeader::readEvents(Bytes(chunk.begin(), chunk.begin() + 29)), std::nullopt);
    EXPECT_THROW(MotionHeader::read(Bytes(chunk.begin(), chunk.begin() + 30)), FormatError);
}

TEST(Motion, ChildrenAreReadInPairs) {
    const Bytes header = I::chunk("MHDR", W::header(headerFor(0, 0)));
    EXPECT_EQ(Motion::load(I::form("MTN ", {header, I::chunk("POSE", {}), header})).size(), 1u);
    EXPECT_TRUE(Motion::load(I::form("MTN ", {header})).empty());
    // Any container will do, and header chunk ids are not looked at.
    EXPECT_EQ(Motion::load(I::container("LIST", "ABCD", {I::chunk("ZZZZ", W::header(headerFor(0, 0))), I::chunk("POSE", {})})).size(), 1u);
    // With no frames a compressed chunk is still walked as a stream.
    EXPECT_TRUE(Motion::load(single(headerFor(3, 0), "PRLE", {4, 1, 2, 3, 4})).at(0).frames.empty());
}

TEST(Motion, BadFilesFail) {
    MotionHeader tooManyMarkers = headerFor(0, 0);
    tooManyMarkers.markerCount = 60;
    Bytes shortHeader = W::header(headerFor(0, 0));
    shortHeader.resize(80);
    Bytes cutRecord = W::rawFrames(someFrames(2, 1, 100), 1);
    cutRecord.resize(cutRecord.size() - 3);
    Bytes runPastHeads(36, 0);
    for (std::uint8_t b : {6, 1, 2, 3, 4, 5, 6, 0x83}) runPastHeads.push_back(b);
    struct Case {
        const char* what;
        Bytes file;
        std::string error;
    };
    const Case cases[] = {
        {"empty file", {}, "MTN is not an IFF FORM"},
        {"plain top chunk", I::chunk("MHDR", W::header(headerFor(0, 0))), "MTN is not an IFF FORM"},
        {"short header", I::form("MTN ", {I::chunk("MHDR", shortHeader), I::chunk("POSE", {})}),
         "read of 2 bytes at 79 outside 80-byte buffer"},
        {"markers past header", single(tooManyMarkers, "POSE", {}), "read of 1 bytes at 83 outside 83-byte buffer"},
        {"short stream", single(headerFor(1, 2), "PRLE", Bytes(36 + 6, 0)), "PRLE stream too short"},
        {"no frame heads", single(headerFor(1, 2), "PRLE", {}), "PRLE stream too short"},
        {"run past end", single(headerFor(3, 0), "PRLE", {1, 5, 129}), "read of 1 bytes at 3 outside 3-byte buffer"},
        // Behind frame heads the offset still counts from the start of the chunk: 36 bytes of heads,
        // six literals, then a repeat with no value byte.
        {"run past end behind frame heads", single(headerFor(1, 2), "PRLE", runPastHeads),
         "read of 1 bytes at 44 outside 44-byte buffer"},
        // The second record's last limb angle (z at 26 + 22) is cut.
        {"cut record", single(headerFor(1, 2, 26), "POSE", cutRecord), "read of 2 bytes at 48 outside 49-byte buffer"},
        {"heads past chunk", single(headerFor(0, 2), "PRLE", Bytes(20, 0)), "read of 4 bytes at 18 outside 20-byte buffer"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { Motion::load(c.file); }), c.error) << c.what;
}

TEST(Motion, OverlappingRawRecordsMayNotOutgrowTheirChunk) {
    // Records 0 bytes apart: 1000 frames of 10 limbs out of one 98-byte record.
    const Bytes record = W::rawFrames(someFrames(1, 10, 100), 10);
    EXPECT_EQ(errorOf([&] { Motion::load(single(headerFor(10, 1000, 0), "POSE", record)); }), "MTN raw frames overlap");
    // Overlap that stays within the chunk is read as stored.
    const auto frames = Motion::load(single(headerFor(0, 2, 9), "POSE", Bytes(36, 1))).at(0).frames;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].pos[0], 0x01010101);
    // A record that does not fit still reports the bounds of its first missing field.
    EXPECT_EQ(errorOf([&] { Motion::load(single(headerFor(10, 1000, 1), "POSE", Bytes(50, 0))); }),
              "read of 2 bytes at 50 outside 50-byte buffer");
}

TEST(MotionFrame, GuardBytesAreTheStoredRootRotation) {
    const MotionFrame frame{{}, {-2, 0x1234, 0x7F00}, {}};
    const int expected[] = {0xFE, 0xFF, 0x34, 0x12, 0x00, 0x7F};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frame.guardByte(i), expected[i]) << i;
}

}  // namespace
}  // namespace quarvane
