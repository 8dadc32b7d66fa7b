#include "shell/GMStream.h"

#include <gtest/gtest.h>

#include "TestPaths.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "shell/DummyAudio.h"
#include "support/AudioProbes.h"
#include "support/Command.h"
#include "support/SF2Writer.h"

namespace quarvane {

namespace {

// FluidSynth renders in blocks of 64 frames: a message lands on the first block boundary at or
// after its frame.
constexpr std::size_t block = 64;

std::vector<float> render(quarvane::GMStream& stream, std::size_t frames) {
    std::vector<float> out(2 * frames, 1.0f);
    stream.render(out.data(), frames);
    return out;
}

float peak(const std::vector<float>& samples, std::size_t fromFrame, std::size_t toFrame) {
    float result = 0;
    for (std::size_t i = 2 * fromFrame; i < 2 * toFrame; ++i) result = std::max(result, std::fabs(samples[i]));
    return result;
}

double rms(const std::vector<float>& samples) {
    double sum = 0;
    for (const float s : samples) sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

void send(quarvane::GMStream& stream, std::initializer_list<std::uint8_t> bytes, double after = 0) {
    const std::vector<std::uint8_t> message(bytes);
    stream.send(message, after);
}

// One channel of interleaved stereo frames.
std::vector<float> left(const std::vector<float>& samples, std::size_t fromFrame, std::size_t toFrame) {
    std::vector<float> out;
    for (std::size_t i = fromFrame; i < toFrame; ++i) out.push_back(samples[2 * i]);
    return out;
}

}  // namespace

// The suite is named after the class.
namespace suite {

using Stream = quarvane::GMStream;
using testing::SF2Writer;

#ifdef QUARVANE_TEST_SOUNDFONT
const Bytes& soundFont() {
    static const Bytes font = testing::readFile(QUARVANE_TEST_SOUNDFONT);
    return font;
}
#endif

// The fixture holds one stream with the General MIDI font loaded (when the build has one).
struct GMStream : ::testing::Test {
    Stream stream;
#ifdef QUARVANE_TEST_SOUNDFONT
    void SetUp() override { ASSERT_TRUE(stream.load(soundFont()).has_value()); }
#endif
};

// The synthetic font: exact onsets and pitches.
TEST_F(GMStream, SyntheticFontPlaysAtItsFrameAndPitch) {
    Stream synthetic;  // without the fixture's font
    const SF2Writer writer;
    EXPECT_EQ(synthetic.load(writer.write()), 2);

    send(synthetic, {0x90, 69, 127}, 300.0 / 44100);
    const auto out = render(synthetic, 1000);
    EXPECT_EQ(peak(out, 0, 300), 0.0f);
    const auto start = testing::onset(left(out, 0, 1000), 1e-3);
    ASSERT_TRUE(start.has_value());
    EXPECT_LT(*start, 300 + block);  // FluidSynth starts it at its next block
    EXPECT_GT(peak(out, 300 + block, 1000), 0.05f);

    // Pitch by zero crossings over a second: the melodic preset's root key and an octave above,
    // the drum kit on channel 9 from its own root key.
    struct Case {
        std::uint8_t status, key;
        double hz;
    };
    for (const Case c : {Case{0x90, 69, SF2Writer::pitch(69, writer.melodicRoot)},
                         Case{0x90, 81, SF2Writer::pitch(81, writer.melodicRoot)},
                         Case{0x99, 69, SF2Writer::pitch(69, writer.drumRoot)}}) {
        synthetic.reset();
        send(synthetic, {c.status, c.key, 127});
        const auto tone = render(synthetic, 44100);
        EXPECT_NEAR(testing::frequency(left(tone, 1024, 44100), 44100), c.hz, c.hz * 0.002) << int(c.key);
        // The short release: a tenth of a second after the note-off the tone is gone.
        send(synthetic, {static_cast<std::uint8_t>(c.status - 0x10), c.key, 0});
        render(synthetic, 4410);
        EXPECT_LT(rms(render(synthetic, 4410)), rms(tone) / 100) << int(c.key);
    }
}

#ifdef QUARVANE_TEST_SOUNDFONT


TEST_F(GMStream, LoadsFromMemoryAndRefusesWhatIsNotASoundFont) {
    Stream stream;
    // Without a font: messages are dropped, rendering is silence and the clock runs.
    send(stream, {0x90, 60, 127});
    EXPECT_EQ(peak(render(stream, 100), 0, 100), 0.0f);
    EXPECT_EQ(stream.clock(), 100);

    const auto presets = stream.load(soundFont());
    ASSERT_TRUE(presets.has_value());
    EXPECT_GT(*presets, 128);  // the General MIDI melodic presets and the drum kits

    Bytes notSoundFont = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0, 0, 0};
    Bytes truncated(soundFont().begin(), soundFont().begin() + 12);
    Bytes broken(soundFont().begin(), soundFont().begin() + 4096);
    EXPECT_EQ(stream.load(truncated), std::nullopt);
    EXPECT_EQ(stream.load(notSoundFont), std::nullopt);
    EXPECT_EQ(stream.load(broken), std::nullopt);
    // The previous synthesizer stays.
    send(stream, {0x90, 60, 127});
    EXPECT_GT(peak(render(stream, 4096), 0, 4096), 0.01f);
}

TEST_F(GMStream, NoteOnLandsAtItsFrame) {
    render(stream, 44);  // an odd clock, not on a block boundary
    send(stream, {0x90, 60, 127}, 300.0 / 44100);
    const auto out = render(stream, 1000);
    EXPECT_EQ(peak(out, 0, 300), 0.0f);
    EXPECT_GT(peak(out, 300, 300 + block + 100), 0.001f);
}

TEST_F(GMStream, FullVelocityPianoPeakIsNearAQuarter) {
    send(stream, {0x90, 60, 127});
    const auto out = render(stream, 44100);
    const float top = peak(out, 0, 44100);
    EXPECT_GT(top, 0.2f);
    EXPECT_LT(top, 0.3f);
    RecordProperty("peak", std::to_string(top));
}

TEST_F(GMStream, NoteOffAndVelocityZeroReleaseTheNote) {
    for (const std::uint8_t status : {0x80, 0x90}) {
        stream.reset();
        send(stream, {0x90, 72, 127});
        const auto held = render(stream, 8820);
        send(stream, {status, 72, 0});
        render(stream, 22050);
        const auto released = render(stream, 4410);
        EXPECT_LT(rms(released), rms(held) / 10) << int(status);
    }
}

TEST_F(GMStream, FramesNeverGoBackAndNegativeDelayMeansNow) {
    // 0.5 s then 0.1 s: the second is queued at the first's frame, so the note-off (second)
    // cannot precede the note-on.
    send(stream, {0x90, 60, 127}, 0.5);
    send(stream, {0x80, 60, 0}, 0.1);
    const auto out = render(stream, 44100);
    EXPECT_EQ(peak(out, 0, 22050), 0.0f);

    stream.reset();
    send(stream, {0x90, 60, 127}, -3.0);
    const auto now = render(stream, block * 2);
    EXPECT_GT(peak(now, 0, block * 2), 0.0f);
}

TEST_F(GMStream, ProgramChangeOfTwoBytesAndDrumChannel) {
    // Program 0 (piano) against program 19 (organ), sent as two bytes: different sounds.
    send(stream, {0x90, 60, 100});
    const auto piano = render(stream, 8192);
    stream.reset();
    send(stream, {0xC0, 19});
    send(stream, {0x90, 60, 100});
    const auto organ = render(stream, 8192);
    EXPECT_GT(peak(organ, 0, 8192), 0.0f);
    EXPECT_NE(piano, organ);

    // Channel 9 plays the drum kit: key 38 (snare) sounds there; a melodic channel's key 38 differs.
    stream.reset();
    send(stream, {0x99, 38, 127});
    const auto drum = render(stream, 8192);
    stream.reset();
    send(stream, {0x90, 38, 127});
    const auto melodic = render(stream, 8192);
    EXPECT_GT(peak(drum, 0, 8192), 0.01f);
    EXPECT_NE(drum, melodic);
}

TEST_F(GMStream, ResetSilencesAtOnceAndDropsTheQueue) {
    for (int key = 48; key < 80; ++key) send(stream, {0x90, std::uint8_t(key), 127});
    send(stream, {0xE0, 0, 0x60});
    send(stream, {0x90, 90, 127}, 0.05);
    EXPECT_GT(peak(render(stream, 1024), 0, 1024), 0.01f);
    stream.reset();
    EXPECT_EQ(peak(render(stream, 44100), 0, 44100), 0.0f);
}

TEST_F(GMStream, ManyMessagesCompactTheQueue) {
    // More than 1024 applied messages; order and timing still hold afterwards.
    for (int i = 0; i < 3000; ++i) send(stream, {0xB0, 7, std::uint8_t(i % 128)}, i / 44100.0);
    render(stream, 4000);
    send(stream, {0x90, 60, 127}, 0.0);
    EXPECT_GT(peak(render(stream, 2048), 0, 2048), 0.0f);
}

TEST_F(GMStream, RendersAfterSDLAudioStarts) {
    const testing::DummyAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    Stream stream;
    ASSERT_TRUE(stream.load(soundFont()).has_value());
    send(stream, {0x90, 60, 127});
    EXPECT_GT(peak(render(stream, 4096), 0, 4096), 0.01f);
}

#endif

}  // namespace suite

}  // namespace quarvane
