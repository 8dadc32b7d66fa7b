#pragma once

#include <SDL3/SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "host/AudioScheduler.h"
#include "host/HostAudio.h"
#include "host/HostLog.h"

namespace quarvane {

class GMStream;
class OPL2Stream;
class SoundMixer;

// The audio back end of the desktop program, on SDL3's audio device and streams. It owns the audio
// scheduler and the General MIDI stream, opens the default playback device at the first game, and
// gives each engine (effects mixer, OPL2 register stream, General MIDI stream) a stream of its own
// that SDL's audio thread fills through `feedCallback`. It loads the SoundFont at most once, falls
// back to FM music (the AdLib arrangement) without one, and applies the mute setting as the
// device's gain.
//
// Everything but the feeds runs on the thread that built it. When the device, a stream or a
// binding fails, the game runs silent for the rest of the run.
class SDLAudio final : public HostAudio {
public:
    using Note = std::function<void(const std::string&)>;

    // The render object behind one stream: exactly one engine and a render block allocated with
    // the feed, so that filling allocates nothing on the audio thread.
    class Feed {
    public:
        static constexpr std::size_t blockBytes = 16384;

        explicit Feed(std::shared_ptr<SoundMixer> mixer);
        explicit Feed(std::shared_ptr<OPL2Stream> opl);
        explicit Feed(std::shared_ptr<GMStream> gm);

        // Renders bytes / frame size whole frames into the stream, in chunks that fit the block
        // (4096 frames of the mono engines, 2048 stereo frames of General MIDI). Audio thread.
        void fill(SDL_AudioStream* stream, int bytes);

        // Bytes of one frame: 2 (effects, 16-bit mono), 4 (FM music, float mono) or 8 (General
        // MIDI, float stereo).
        std::size_t frameSize() const;
        std::size_t framesPerChunk() const { return blockFrames_; }

    private:
        Feed();

        std::shared_ptr<SoundMixer> mixer_;
        std::shared_ptr<OPL2Stream> opl_;
        std::shared_ptr<GMStream> gm_;
        std::size_t blockFrames_ = 0;
        std::unique_ptr<std::byte[]> block_;
    };

    // `log` gets the back end's lines (category "audio"); `soundFont` is what the SoundFont search
    // found; `soundFontHelp` ends the message shown when there is none; `note` receives each
    // SoundFont status text (the shell writes it into the play log).
    SDLAudio(std::shared_ptr<HostLog> log, std::optional<std::filesystem::path> soundFont, std::string soundFontHelp,
             Note note);
    // Closes: the streams never outlive the feeds they call.
    ~SDLAudio() override;
    SDLAudio(const SDLAudio&) = delete;
    SDLAudio& operator=(const SDLAudio&) = delete;

    bool muted() const override { return muted_; }
    void setMuted(bool muted) override;
    void newGame(const GameFolder& game, std::int64_t musicLevel, std::optional<MusicArrangement> device) override;
    void setMusicDevice(std::optional<MusicArrangement> device, const World* world) override;
    void sync(const World& world) override;
    void setPaused(bool paused) override;
    void stop() override;

    // Destroys the streams, closes the device and drops the feeds. A closed back end never opens
    // again.
    void close();
    // Loads the SoundFont the first time (reporting how that went to the log and the note
    // callback); answers whether General MIDI has a synthesizer. Only on the thread that built the
    // back end: elsewhere it throws std::logic_error.
    bool loadSoundFont();
    // General MIDI becomes the AdLib arrangement when no SoundFont can be loaded; the others pass.
    std::optional<MusicArrangement> resolveDevice(std::optional<MusicArrangement> device);

    // The advice that ends the "no sound bank" message: where to put a SoundFont and which setting
    // names one, as display paths.
    static std::string soundFontHelp(const std::filesystem::path& support, const std::filesystem::path& settingsFile);

    // For inspection.
    AudioScheduler& scheduler() { return scheduler_; }
    GMStream& gm() { return *gm_; }
    SDL_AudioDeviceID device() const { return device_; }
    bool wanted() const { return wanted_; }
    SDL_AudioStream* effects() const { return effects_; }
    SDL_AudioStream* music() const { return music_; }
    SDL_AudioStream* midi() const { return midi_; }
    bool hasFeeds() const { return effectFeed_ || musicFeed_ || midiFeed_; }

private:
    // The scheduler's log: its per-sound info lines are dropped, its errors reach the shell's log.
    struct ErrorsOnly final : HostLog {
        explicit ErrorsOnly(std::shared_ptr<HostLog> log) : log(std::move(log)) {}
        void info(std::string_view, std::string_view) override {}
        void error(std::string_view category, std::string_view message) override { log->error(category, message); }
        std::shared_ptr<HostLog> log;
    };

    void open();
    void applyGain();

    std::shared_ptr<HostLog> log_;
    std::shared_ptr<GMStream> gm_;
    AudioScheduler scheduler_;
    SDL_AudioDeviceID device_ = 0;
    bool tried_ = false;
    SDL_AudioStream* effects_ = nullptr;
    SDL_AudioStream* music_ = nullptr;
    SDL_AudioStream* midi_ = nullptr;
    std::unique_ptr<Feed> effectFeed_, musicFeed_, midiFeed_;
    bool wanted_ = false;
    std::optional<std::filesystem::path> soundFont_;
    std::string soundFontHelp_;
    Note note_;
    bool soundFontTried_ = false;
    bool muted_ = false;
    std::thread::id owner_;
};

// SDL's get-callback of every stream: `userdata` is the stream's Feed, `additional` the bytes
// wanted now. Does nothing without a feed or for no bytes.
void SDLCALL feedCallback(void* userdata, SDL_AudioStream* stream, int additional, int total);

}  // namespace quarvane
