#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/AdLibSequencer.h"
#include "audio/MusicSequencer.h"
#include "audio/OPL2Stream.h"
#include "audio/SoundMixer.h"
#include "formats/GameFolder.h"
#include "game/MusicArrangement.h"
#include "host/HostLog.h"
#include "host/MIDISynth.h"

namespace quarvane {

class World;

// The bridge between a world's append-only audio logs and the three engines the audio thread
// renders: the effects mixer, the OPL2 register stream and a General MIDI synthesizer. Nothing is
// played "now": every event is placed on its engine's own clock a fixed margin (`pad`) after the
// sample the audio thread is about to render. Music time is the world VM's tick / 30 (0 without a
// VM). Main thread only; the engines lock themselves. Never writes to the world.
class AudioScheduler {
public:
    // The safety margin in effects-mixer samples (22050 a second).
    static constexpr std::int64_t pad = 2048;
    // The same margin in seconds, and on the OPL2 clock (49716 a second, truncated).
    static constexpr double padSeconds = 2048.0 / 22050.0;
    static constexpr std::int64_t oplPad = 4617;

    // `synth` is the General MIDI output; `log` (may be null) gets errors and a line per sound.
    AudioScheduler(std::shared_ptr<MIDISynth> synth, std::shared_ptr<HostLog> log);

    // A game starts: restarts the effects timeline and the OPL stream and builds the music for
    // the device (none means no music).
    void newGame(const GameFolder& game, std::int64_t musicLevel, std::optional<MusicArrangement> device);
    // Switches the music device; with a running world the music is rebuilt and its whole log
    // replayed so that the song goes on from the current position. The same device does nothing.
    void setMusicDevice(std::optional<MusicArrangement> device, const World* world);
    // Hands everything the world appended to its sound, music and music-volume logs since the last
    // call to the engines. Once after every world tick.
    void sync(const World& world);
    // Silences the music and drops the sequencers until the next game or device change.
    void stop();

    // Shared with the audio back end's feeds.
    const std::shared_ptr<SoundMixer>& mixer() const { return mixer_; }
    const std::shared_ptr<OPL2Stream>& opl() const { return opl_; }

    std::optional<MusicArrangement> device() const { return device_; }
    // Whether a song player (and, for AdLib, the AdLib sequencer) is built.
    bool hasMusic() const { return music_ != nullptr; }
    bool hasAdLib() const { return adlib_ != nullptr; }
    // Log entries already taken.
    std::size_t logged() const { return logged_; }
    std::size_t musicLogged() const { return musicLogged_; }
    std::size_t musicVolLogged() const { return musicVolLogged_; }

private:
    // Rebuilds the song player (and the AdLib sequencer) for the device, after silencing the old
    // one; the next sync replays the world's music logs from the first entry.
    void buildMusic();
    // All notes off on the 16 channels of the MIDI synth, whatever the device.
    void silenceMusic();
    // Key off with the block and frequency bits cleared on all nine OPL2 channels.
    static std::vector<AdLibSequencer::Write> allOff();

    std::shared_ptr<SoundMixer> mixer_;
    std::shared_ptr<OPL2Stream> opl_;
    std::shared_ptr<MIDISynth> synth_;
    std::shared_ptr<HostLog> log_;
    std::size_t logged_ = 0;
    std::size_t musicLogged_ = 0;
    std::size_t musicVolLogged_ = 0;
    std::unique_ptr<MusicSequencer> music_;
    std::unique_ptr<AdLibSequencer> adlib_;
    std::optional<MusicArrangement> device_ = MusicArrangement::generalMIDI;
    std::optional<GameFolder> game_;
    std::int64_t musicInitial_ = 100;
    std::optional<double> replayUntil_;
};

}  // namespace quarvane
