/*
 * Tests FlicDecoder on animations built byte by byte with the test FlcWriter. The constructor
 * parses the 128-byte header and scans the top-level chunks, refusing bad headers, dimensions and
 * frame counts up front. Each nextFrame call then decodes one frame's sub-chunks onto the previous
 * picture and palette, and returns an empty result once the frames run out. Error cases compare
 * exception text through errorOf, and many messages carry file offsets. In a one-frame file the
 * first sub-chunk's payload sits at 150, after the 128-byte header, the 16-byte frame chunk header
 * and the 6-byte sub-chunk header.
 */
#include <gtest/gtest.h>

#include "formats/FlicDecoder.h"
#include "support/FlcWriter.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::FlcChunk;
using testing::FlcWriter;
using testing::putU16;

using testing::errorOf;

// A picture with runs, noise and flat areas, different for every seed.
Bytes picture(int width, int height, unsigned seed) {
    // Each pixel advances a linear congruential state. Pixels in tiles where (x / 7 + y / 5 +
    // seed) % 3 is 0 take bits 16 to 23 of that state as noise. The rest follow a gradient scaled
    // by seed + 1, so each seed gives its own mix of runs, noise and flat areas.
    Bytes p(static_cast<std::size_t>(width * height));
    // The state starts from the seed, so every seed begins a different sequence; unsigned
    // arithmetic wraps modulo 2^32 rather than overflowing.
    unsigned s = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            s = s * 1103515245u + 12345u;
            const bool noisy = ((x / 7 + y / 5 + seed) % 3) == 0;
            p[static_cast<std::size_t>(y * width + x)] =
                static_cast<std::uint8_t>(noisy ? (s >> 16) : ((x / 9 + y / 4) * (seed + 1)));
        }
    }
    return p;
}

// Colour byte i is i * step truncated to 8 bits, so step 1 gives 0, 1, ..., 255, 0, 1, ... across
// the 768 bytes.
Bytes rampPalette(int step) {
    Bytes rgb(768);
    for (int i = 0; i < 768; ++i) rgb[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * step);
    return rgb;
}

// One frame of a width x height animation holding the given chunks.
Bytes oneFrame(int width, int height, const std::vector<FlcChunk>& chunks) {
    return FlcWriter(width, height).frame(chunks).bytes();
}

// The text of the error decoding the first frame fails with.
std::string frameError(int width, int height, std::uint16_t type, const Bytes& payload) {
    // Builds a one-frame file with a single sub-chunk whose payload starts at offset 150; the
    // offsets in the expected messages count from the start of the file.
    FlicDecoder d(oneFrame(width, height, {{type, payload}}));
    return errorOf([&] { d.nextFrame(); });
}

// A header with no frames is exactly 128 bytes. The 32-bit speed must come back unchanged, and
// nextFrame must report the end at once.
TEST(FlicDecoder, EmptyAnimationOfHeaderOnly) {
    const Bytes file = FlcWriter(320, 200).speed(0x12345678).bytes();
    ASSERT_EQ(file.size(), 128u);
    FlicDecoder d(file);
    EXPECT_EQ(d.width(), 320);
    EXPECT_EQ(d.height(), 200);
    EXPECT_EQ(d.frameCount(), 0);
    EXPECT_EQ(d.speed(), 0x12345678);
    EXPECT_FALSE(d.nextFrame());
}

TEST(FlicDecoder, HeaderAndIndexErrors) {
    // Overwrites the 16-bit little-endian header field at offset at. As the expected messages
    // show, 4 is checked as the magic, 8 and 10 as width and height, and 12 as the bit depth.
    auto withHeader = [](std::size_t at, std::uint16_t value) {
        Bytes b = FlcWriter(4, 2).frame({}).bytes();
        b[at] = static_cast<std::uint8_t>(value);
        b[at + 1] = static_cast<std::uint8_t>(value >> 8);
        return b;
    };
    // Appends a six-byte top-level chunk header after the only frame, which ends at 144 (the
    // 128-byte header plus a 16-byte empty frame). Declaring two frames makes the decoder scan on
    // far enough to reach it.
    auto withChunkAfterFrame = [](std::uint32_t size, std::uint16_t type) {
        Bytes b = FlcWriter(4, 2).declaredFrames(2).frame({}).bytes();
        putU16(b, size & 0xFFFF);
        putU16(b, size >> 16);
        putU16(b, type);
        return b;
    };
    const Bytes header = FlcWriter(4, 2).bytes();
    struct Case {
        Bytes file;
        std::string error;
    };
    // Each malformed file must fail in the constructor with exactly the listed text. Chunk sizes
    // 5, 7 and 0xFFFFFFFF fail as invalid chunks, while size 6 passes that check but is too short
    // for a frame.
    const Case cases[] = {
        {Bytes(header.begin(), header.end() - 1), "FLC header is truncated"},
        {withHeader(4, 0xAF11), "not an FLC file"},
        {withHeader(8, 0), "invalid FLC dimensions 0x2"},
        {withHeader(10, 0), "invalid FLC dimensions 4x0"},
        {withHeader(12, 16), "FLC is not 8-bit indexed"},
        {FlcWriter(4, 2).declaredFrames(3).frame({}).frame({}).bytes(), "FLC declares 3 frames but contains 2"},
        {FlcWriter(4, 2).topLevel(0xF1FB, {}).frame({}).bytes(), "unexpected FLC top-level chunk 0xf1fb"},
        {FlcWriter(4, 2).topLevel(0x3E, {}).frame({}).bytes(), "unexpected FLC top-level chunk 0x3e"},
        {withChunkAfterFrame(5, FlcWriter::frameType), "invalid FLC chunk at 144"},
        {withChunkAfterFrame(7, FlcWriter::frameType), "invalid FLC chunk at 144"},
        {withChunkAfterFrame(0xFFFFFFFF, FlcWriter::frameType), "invalid FLC chunk at 144"},
        {withChunkAfterFrame(6, FlcWriter::frameType), "truncated FLC frame at 144"},
        // A picture that would take gigabytes is refused before anything is allocated.
        {FlcWriter(65535, 65535).bytes(), "invalid FLC dimensions 65535x65535"},
        {FlcWriter(4097, 4096).bytes(), "invalid FLC dimensions 4097x4096"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { FlicDecoder{c.file}; }), c.error) << c.error;
    // 4096 x 4096 is accepted, so the dimension limit lies between it and 4097 x 4096.
    EXPECT_NO_THROW(FlicDecoder{FlcWriter(4096, 4096).bytes()});
    // Fewer than 6 bytes after the last chunk end the scan rather than fail as a chunk.
    Bytes tail = FlcWriter(4, 2).declaredFrames(2).frame({}).bytes();
    // Five bytes are one short of a chunk header, so the scan stops there and only the frame-count
    // check fails.
    tail.insert(tail.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFA});
    EXPECT_EQ(errorOf([&] { FlicDecoder{tail}; }), "FLC declares 2 frames but contains 1");
}

TEST(FlicDecoder, SkipsPrefixAndStampChunksAndIgnoresWhatFollowsTheLastFrame) {
    const Bytes pic = picture(6, 3, 1);
    FlcWriter w(6, 3);
    // Prefix and stamp chunks before the first frame are skipped, and their payloads are never
    // decoded as pictures.
    w.topLevel(FlcWriter::prefix, Bytes(20, 0xEE)).topLevel(FlcWriter::stamp, Bytes(9, 0x11));
    // Setting declaredFrames(1) after the first frame makes the header count 1, so the second
    // frame and the chunk after it lie past the last declared frame.
    w.frame({FlcWriter::copyOf(pic)}).declaredFrames(1);
    w.frame({{14, {}}});               // the ring frame: never decoded
    w.topLevel(0x1234, {});            // not even checked
    FlicDecoder d(w.bytes());
    EXPECT_EQ(d.frameCount(), 1);
    auto f = d.nextFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pixels, pic);
    // No palette chunk was sent, so the palette stays all black.
    EXPECT_EQ(f->palette, Bytes(768, 0));
    EXPECT_FALSE(d.nextFrame());
    // Calling past the end keeps returning an empty result rather than failing.
    EXPECT_FALSE(d.nextFrame());
}

// Every encoder of the writer against the decoder, frame by frame, on odd and even widths.
TEST(FlicDecoder, DecodesEveryPictureChunkOnTopOfThePreviousFrame) {
    // Odd widths and 1 x 1 check lines that do not split into whole 16-bit words, and 600 x 3
    // checks a wide, short picture.
    for (auto [width, height] : {std::pair{320, 200}, {37, 23}, {1, 1}, {600, 3}}) {
        std::vector<Bytes> pics;
        for (unsigned i = 0; i < 6; ++i) pics.push_back(picture(width, height, i));
        // Deltas that change only scattered pixels (skips longer than a packet can hold), including
        // the last column.
        Bytes sparse = pics[2];
        for (std::size_t i = 0; i < sparse.size(); i += 397) sparse[i] ^= 0x5A;
        sparse.back() ^= 1;
        Bytes sparse2 = sparse;
        for (std::size_t i = 5; i < sparse2.size(); i += 301) sparse2[i] ^= 0x33;
        // This is the picture expected after the clear chunk.
        const Bytes black(sparse.size(), 0);
        const Bytes pal1 = rampPalette(1), pal2 = rampPalette(3);
        FlcWriter w(width, height);
        // Frame 0 sets pal1 and a full run-length picture. Frames without a palette chunk keep the
        // last palette, so pal2, set in frame 2, holds to the end.
        w.frame({FlcWriter::fullPalette(pal1), FlcWriter::runs(pics[0], width, height)});
        w.frame({FlcWriter::lineDelta(pics[0], pics[1], width, height)});
        w.frame({FlcWriter::wordDelta(pics[1], pics[2], width, height), FlcWriter::fullPalette(pal2)});
        w.frame({FlcWriter::wordDelta(pics[2], sparse, width, height)});
        w.frame({FlcWriter::lineDelta(sparse, sparse2, width, height)});
        w.frame({FlcWriter::lineDelta(sparse2, pics[3], width, height)});
        // Both delta kinds between identical pictures must leave frame 6 equal to frame 5.
        w.frame({FlcWriter::lineDelta(pics[3], pics[3], width, height), FlcWriter::wordDelta(pics[3], pics[3], width, height)});
        w.frame({FlcWriter::clear()});
        w.frame({FlcWriter::copyOf(pics[4])});
        // A frame with no sub-chunks repeats the previous picture.
        w.frame({});
        w.frame({FlcWriter::runs(pics[5], width, height)});
        // Entry i is the picture and palette expected from the i-th nextFrame; the eleven entries
        // match the eleven frames written.
        const std::vector<std::pair<Bytes, Bytes>> expected = {
            {pics[0], pal1}, {pics[1], pal1}, {pics[2], pal2}, {sparse, pal2},  {sparse2, pal2}, {pics[3], pal2},
            {pics[3], pal2}, {black, pal2},   {pics[4], pal2}, {pics[4], pal2}, {pics[5], pal2},
        };
        FlicDecoder d(w.bytes());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            auto f = d.nextFrame();
            ASSERT_TRUE(f) << width << "x" << height << " frame " << i;
            EXPECT_EQ(f->pixels, expected[i].first) << width << "x" << height << " frame " << i;
            EXPECT_EQ(f->palette, expected[i].second) << width << "x" << height << " frame " << i;
        }
        EXPECT_FALSE(d.nextFrame());
    }
}

TEST(FlicDecoder, PalettePackets) {
    // Decodes the one sub-chunk onto a 1 x 1 picture and returns the resulting palette.
    auto decodePalette = [](const FlcChunk& chunk) {
        FlicDecoder d(oneFrame(1, 1, {chunk}));
        return d.nextFrame()->palette;
    };
    // Skips add to the running colour, which continues after each packet.
    Bytes p = decodePalette(FlcWriter::palette(FlcWriter::color256, {{2, {10, 11, 12}}, {1, {20, 21, 22, 23, 24, 25}}}));
    // Worked example: skip 2 puts the first packet at colour 2 (bytes 6 to 8). After it the
    // running colour is 3, skip 1 makes it 4, and the packet's two colours fill bytes 12 to 17.
    Bytes want(768, 0);
    for (int i = 0; i < 3; ++i) {
        want[6 + i] = static_cast<std::uint8_t>(10 + i);
        want[12 + i] = static_cast<std::uint8_t>(20 + i);
        want[15 + i] = static_cast<std::uint8_t>(23 + i);
    }
    EXPECT_EQ(p, want);
    EXPECT_EQ(decodePalette(FlcWriter::palette(FlcWriter::color256, {})), Bytes(768, 0));
    // A count byte of 0 means all 256 colours; skip 255 with one colour reaches the last one exactly.
    EXPECT_EQ(decodePalette(FlcWriter::fullPalette(rampPalette(5))), rampPalette(5));
    // Colour 255 starts at byte 765, so its red component is 7.
    EXPECT_EQ(decodePalette(FlcWriter::palette(FlcWriter::color256, {{255, {7, 8, 9}}}))[765], 7);

    // Six-bit components widen to eight bits; bits above the sixth are dropped.
    const Bytes six = {63, 32, 0, 1, 16, 31, 64 + 32, 255, 128};
    // The values fit v * 4 + v / 16 on the low six bits. For example, 32 gives 130 and 31 gives
    // 125, 96 keeps 32 and so also gives 130, and 128 keeps 0.
    const Bytes eight = {255, 130, 0, 4, 65, 125, 130, 255, 0};
    p = decodePalette(FlcWriter::palette(FlcWriter::color64, {{0, six}}));
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 9), eight);

    for (std::uint16_t type : {FlcWriter::color256, FlcWriter::color64}) {
        // Skip 255 with two colours would need colour 256. Likewise, a full packet of 256 colours
        // followed by any further colour overflows.
        EXPECT_EQ(frameError(1, 1, type, FlcWriter::palette(type, {{255, {1, 2, 3, 4, 5, 6}}}).payload),
                  "FLC palette packet exceeds 256 colours");
        EXPECT_EQ(frameError(1, 1, type, FlcWriter::palette(type, {{0, rampPalette(1)}, {0, {1, 2, 3}}}).payload),
                  "FLC palette packet exceeds 256 colours");
        // Sub-chunk payload at 150: count 1 (2 bytes), skip, count 2, then only 5 of 6 components.
        EXPECT_EQ(frameError(1, 1, type, {1, 0, 0, 2, 1, 2, 3, 4, 5}), "truncated FLC chunk at 154, ending at 159");
        // A single byte cannot hold the 16-bit packet count.
        EXPECT_EQ(frameError(1, 1, type, {1}), "truncated FLC chunk at 150, ending at 151");
    }
}

TEST(FlicDecoder, ByteRun) {
    // 5 x 2: a run of 3 and a literal of 2 ending exactly at the width; then one run of 5.
    const Bytes ok = {9, 3, 7, 0xFE, 1, 2, 0, 5, 4};
    // The leading byte of each line (9, then 0) is not what ends the line. Each line stops once 5
    // pixels are filled, as the first line's two packets show.
    FlicDecoder d(oneFrame(5, 2, {{FlcWriter::byteRun, ok}}));
    EXPECT_EQ(d.nextFrame()->pixels, (Bytes{7, 7, 7, 1, 2, 4, 4, 4, 4, 4}));

    struct Case {
        Bytes payload;
        std::string error;
    };
    const Case cases[] = {
        {{0, 6, 1}, "FLC run exceeds line"},
        {{0, 3, 7, 3, 8}, "FLC run exceeds line"},
        {{0, 0xFA, 1, 2, 3, 4, 5, 6}, "truncated FLC BRUN literal"},
        {{0, 0xFD, 1, 2}, "truncated FLC BRUN literal"},
        {{0, 0}, "zero-length FLC BRUN run"},
        {{0, 5}, "truncated FLC chunk at 152, ending at 152"},
        {{0, 5, 1}, "truncated FLC chunk at 153, ending at 153"},
        {{}, "truncated FLC chunk at 150, ending at 150"},
    };
    for (const auto& c : cases) EXPECT_EQ(frameError(5, 2, FlcWriter::byteRun, c.payload), c.error) << c.error;
}

TEST(FlicDecoder, LineDelta) {
    // 6 x 4 over a BLACK picture: lines 1 and 2; a skip of 2 then a run of 3, and a literal after a skip.
    Bytes lc;
    putU16(lc, 1);
    putU16(lc, 2);
    lc.insert(lc.end(), {1, 2, 0xFD, 9, 2, 1, 0, 0, 2, 5, 6});
    FlicDecoder d(oneFrame(6, 4, {FlcWriter::clear(), {FlcWriter::deltaFli, lc}}));
    EXPECT_EQ(d.nextFrame()->pixels, (Bytes{0, 0, 0, 0, 0, 0, /**/ 0, 0, 9, 9, 9, 0,
                                             /**/ 0, 5, 6, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0}));

    // Builds a payload with the first line and the line count as 16-bit words, followed by the
    // given line data.
    auto lines = [](int first, int count, Bytes rest) {
        Bytes b;
        putU16(b, static_cast<std::uint32_t>(first));
        putU16(b, static_cast<std::uint32_t>(count));
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    struct Case {
        Bytes payload;
        std::string error;
    };
    const Case cases[] = {
        {lines(3, 2, {}), "FLC LC lines exceed frame"},
        {lines(0, 5, {}), "FLC LC lines exceed frame"},
        {lines(0, 1, {1, 4, 0xFD, 1}), "FLC run exceeds line"},
        {lines(0, 1, {1, 0, 7, 1, 2, 3, 4, 5, 6, 7}), "truncated FLC LC literal"},
        {lines(0, 1, {1, 0, 3, 1, 2}), "truncated FLC LC literal"},
        {lines(0, 1, {1, 0, 0xFF}), "truncated FLC chunk at 157, ending at 157"},
        {lines(0, 2, {0}), "truncated FLC chunk at 155, ending at 155"},
    };
    for (const auto& c : cases) EXPECT_EQ(frameError(6, 4, FlcWriter::deltaFli, c.payload), c.error) << c.error;
}

TEST(FlicDecoder, WordDelta) {
    // 5 x 4 over a BLACK picture: skip two lines, set the last pixel of line 2, then line 2 gets a
    // literal word after a 2-byte skip; line 3 gets its last pixel and a repeated pair.
    Bytes ss2;
    for (unsigned w : {2u, 0xFFFEu, 0x80ABu, 1u}) putU16(ss2, w);
    ss2.insert(ss2.end(), {2, 1, 7, 8});
    for (unsigned w : {0x80CDu, 1u}) putU16(ss2, w);
    ss2.insert(ss2.end(), {0, 0xFE, 3, 4});
    FlicDecoder d(oneFrame(5, 4, {FlcWriter::clear(), {FlcWriter::deltaFlc, ss2}}));
    EXPECT_EQ(d.nextFrame()->pixels, (Bytes{0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0,
                                             /**/ 0, 0, 7, 8, 0xAB, /**/ 3, 4, 3, 4, 0xCD}));

    auto words = [](std::initializer_list<unsigned> ws, Bytes rest = {}) {
        Bytes b;
        for (unsigned w : ws) putU16(b, w);
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    struct Case {
        Bytes payload;
        std::string error;
    };
    const Case cases[] = {
        {words({1, 0x10000 - 5}), "FLC SS2 line skip exceeds frame"},
        {words({1, 0x10000 - 4, 0x8000}), "FLC SS2 last pixel exceeds frame"},
        {words({1, 0x10000 - 4, 0}), "FLC SS2 line exceeds frame"},
        {words({5, 0, 0, 0, 0, 0}), "FLC SS2 line exceeds frame"},
        {words({1, 1}, {0, 0xFD, 1, 2}), "FLC SS2 repeat exceeds line"},
        {words({1, 1}, {4, 1, 1, 2}), "truncated FLC SS2 literal"},
        {words({1, 1}, {0, 2, 1, 2, 3}), "truncated FLC SS2 literal"},
        {words({1, 1}, {0, 0xFF, 1}), "truncated FLC chunk at 156, ending at 157"},
        {words({2, 0}), "truncated FLC chunk at 154, ending at 154"},
        {words({1, 0x10000 - 1}), "truncated FLC chunk at 154, ending at 154"},
    };
    for (const auto& c : cases) EXPECT_EQ(frameError(5, 4, FlcWriter::deltaFlc, c.payload), c.error) << c.error;
}

TEST(FlicDecoder, CopyBlackAndIgnoredChunks) {
    const Bytes pal = rampPalette(2);
    FlcWriter w(4, 2);
    // The palette sent in frame 0 stays for all four frames.
    w.frame({FlcWriter::fullPalette(pal), FlcWriter::copyOf(Bytes(8, 9))});
    w.frame({FlcWriter::copyOf(Bytes{1, 2, 3})});  // short: the rest becomes 0
    w.frame({FlcWriter::copyOf(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})});  // long: only the picture's worth
    // Stamp and prefix sub-chunks inside a frame are ignored, so only the clear changes the
    // picture.
    w.frame({{FlcWriter::stamp, Bytes(30, 3)}, {FlcWriter::prefix, {}}, FlcWriter::clear()});
    FlicDecoder d(w.bytes());
    const std::vector<Bytes> want = {Bytes(8, 9), {1, 2, 3, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}, Bytes(8, 0)};
    for (const auto& pixels : want) EXPECT_EQ(d.nextFrame(), (FlicFrame{pixels, pal}));
}

TEST(FlicDecoder, FrameChunkErrors) {
    // Builds a frame chunk by hand: its 10 header bytes start with the declared sub-chunk count,
    // and the given body follows them.
    auto withSubChunks = [](std::uint16_t declared, Bytes body) {
        Bytes frame;
        putU16(frame, declared);
        frame.resize(10, 0);
        frame.insert(frame.end(), body.begin(), body.end());
        return FlcWriter(2, 2).declaredFrames(1).topLevel(FlcWriter::frameType, frame).bytes();
    };
    struct Case {
        Bytes file;
        std::string error;
    };
    // Type 14 and unknown types fail when the frame is decoded, not when the file is opened. A
    // declared sub-chunk that is missing entirely, or followed by only 5 bytes of the next header,
    // is truncated. Sizes 5 and 7 for a type 13 sub-chunk with no payload are invalid.
    const Case cases[] = {
        {oneFrame(2, 2, {{14, {}}}), "unsupported FLC chunk 0xe"},
        {oneFrame(2, 2, {{0xBEEF, {}}}), "unsupported FLC chunk 0xbeef"},
        {withSubChunks(1, {}), "truncated FLC frame chunk"},
        {withSubChunks(2, {6, 0, 0, 0, 13, 0, 1, 2, 3, 4, 5}), "truncated FLC frame chunk"},
        {withSubChunks(1, {5, 0, 0, 0, 13, 0}), "invalid FLC frame chunk"},
        {withSubChunks(1, {7, 0, 0, 0, 13, 0}), "invalid FLC frame chunk"},
    };
    for (const auto& c : cases) {
        // The constructor must succeed for each file; the error only comes from nextFrame.
        FlicDecoder d(c.file);
        EXPECT_EQ(errorOf([&] { d.nextFrame(); }), c.error) << c.error;
    }
    // Bytes after the declared sub-chunks are not read.
    FlicDecoder d(withSubChunks(1, {6, 0, 0, 0, 13, 0, 0xFF, 0xFF}));
    // With a count of 1, the 0xFF bytes after the first sub-chunk are never parsed, and the
    // picture stays black.
    EXPECT_EQ(d.nextFrame()->pixels, Bytes(4, 0));
}

TEST(FlicDecoder, FailedFrameIsRetriedNotSkipped) {
    FlcWriter w(2, 2);
    w.frame({FlcWriter::copyOf(Bytes{1, 2, 3, 4})});
    w.frame({FlcWriter::copyOf(Bytes{5, 6, 7, 8}), {14, {}}});
    w.frame({FlcWriter::copyOf(Bytes{9, 9, 9, 9})});
    FlicDecoder d(w.bytes());
    EXPECT_EQ(d.nextFrame()->pixels, (Bytes{1, 2, 3, 4}));
    // A failed frame does not advance the decoder: both later calls hit the same bad frame, and
    // the third frame is never reached.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(errorOf([&] { d.nextFrame(); }), "unsupported FLC chunk 0xe");
    }
}

}  // namespace
}  // namespace quarvane
