#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "host/MIDISynth.h"

namespace quarvane {

// The General MIDI synthesizer of the shell, on FluidSynth. The scheduler sends messages stamped
// "seconds after the render clock"; each becomes an absolute output frame, and `render` (on the
// audio thread) renders up to each message's frame, applies it and goes on. FluidSynth itself
// renders in blocks of 64 frames, so a message takes effect at the first block boundary at or
// after its frame.
class GMStream : public MIDISynth {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int voices = 128;
    // FluidSynth's master gain, measured: a full-velocity note of program 0 at key 60 of the
    // small General MIDI font TimGM6mb peaks near a quarter of full scale (0.0416 at gain 0.2).
    static constexpr double gain = 1.2;

    GMStream();
    ~GMStream() override;
    GMStream(const GMStream&) = delete;
    GMStream& operator=(const GMStream&) = delete;

    // Loads a SoundFont 2 file from memory; the number of presets, or none when the data is not a
    // usable SoundFont (the previous synthesizer then stays).
    std::optional<int> load(std::span<const std::uint8_t> data);
    void send(std::span<const std::uint8_t> bytes, double after) override;
    // Fills `frames` interleaved stereo frames (2 x frames floats).
    void render(float* buffer, std::size_t frames);
    // Silences every voice and forgets everything queued; the font stays.
    void reset();

    // Frames rendered since the stream was made.
    std::int64_t clock() const;
    // Whether a SoundFont is loaded.
    bool loaded() const;

    struct Instance;

private:
    struct Message {
        std::int64_t sample;
        std::uint8_t status;
        std::uint8_t data1;
        std::uint8_t data2;
    };

    void apply(const Message& message);

    mutable std::mutex lock_;
    std::unique_ptr<Instance> synth_;
    std::vector<Message> queue_;
    std::size_t head_ = 0;
    std::int64_t clock_ = 0;
    std::int64_t last_ = 0;
};

}  // namespace quarvane
