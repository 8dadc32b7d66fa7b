/*
 * Moves the world's append-only sound, music and music-volume logs into the effects mixer, the
 * OPL2 stream and the MIDI synth, using three cursors that record how far each log has been handed
 * over. newGame must come first, because music is built only once a game folder is known. sync
 * then consumes the new entries after each tick. setMusicDevice rebuilds the sequencers and resets
 * the music cursors to 0, so the next sync replays the whole music log. During that replay,
 * replayUntil_ keeps note-ons from the past silent while the channel state is still rebuilt. stop
 * and buildMusic both send all-notes-off to the synth before dropping the sequencers.
 */
#include "host/AudioScheduler.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <utility>

#include "audio/AdLibBank.h"
#include "audio/MusicLibrary.h"
#include "audio/OPL2.h"
#include "script/ScriptVM.h"
#include "world/World.h"

namespace quarvane {

namespace {

// The VM's tick, or 0 when the world has none.
std::int64_t vmTick(const World& world) {
    const ScriptVM* vm = world.vm();
    return vm ? vm->tick : 0;
}

// There are 30 ticks a second, so tick 90 is 3.0 seconds.
double seconds(std::int64_t tick) { return static_cast<double>(tick) / 30.0; }

// This is compared with the status byte's high nibble, so it matches a note-on on any of the 16
// channels.
constexpr std::uint8_t noteOn = 0x90;

}  // namespace

AudioScheduler::AudioScheduler(std::shared_ptr<MIDISynth> synth, std::shared_ptr<HostLog> log)
    : mixer_(std::make_shared<SoundMixer>(0)),
      opl_(std::make_shared<OPL2Stream>()),
      synth_(std::move(synth)),
      log_(std::move(log)) {}

void AudioScheduler::newGame(const GameFolder& game, std::int64_t musicLevel, std::optional<MusicArrangement> device) {
    game_ = game;
    musicInitial_ = musicLevel;
    device_ = device;
    opl_->reset(oplPad);
    buildMusic();
    mixer_->reset(pad);
    logged_ = 0;
}

void AudioScheduler::setMusicDevice(std::optional<MusicArrangement> device, const World* world) {
    if (device == device_) return;
    device_ = device;
    // Without a game, the device is only recorded here; newGame builds the music for it later.
    if (!game_) return;
    // The key-off writes are queued before the old AdLib sequencer is dropped, so notes it left
    // sounding do not hang.
    if (adlib_) opl_->push(allOff());
    buildMusic();
    if (world) {
        // The replay boundary is the current VM time; everything in the music log before it is
        // replayed without note-ons.
        replayUntil_ = seconds(vmTick(*world));
        sync(*world);
    }
}

void AudioScheduler::sync(const World& world) {
    const std::int64_t tick = vmTick(world);
    const double now = seconds(tick);

    // Effects: a mixer that fell behind moves forward, with or without new sounds.
    const std::size_t sounds = world.soundLog.size();
    // The mixer catches up to the tick of the first sound not yet handed over, or to the current
    // tick when there is nothing new.
    mixer_->keepUp(logged_ < sounds ? world.soundLog[logged_].tick : tick, pad);
    mixer_->sync(world, *world.soundBank());
    if (log_) {
        for (std::size_t i = logged_; i < sounds; ++i) {
            const SoundEvent& e = world.soundLog[i];
            log_->info("audio", "voice tick " + std::to_string(e.tick) + " #" + std::to_string(e.index) + " " +
                                    e.name + " vol " + std::to_string(e.volume) + " pitch " +
                                    std::to_string(e.pitch) + " handle " + std::to_string(e.handle));
        }
    }
    logged_ = sounds;

    if (music_) {
        // Requests and volume changes merged by tick; on equal ticks the request goes first.
        const auto& requests = world.musicLog;
        const auto& volumes = world.musicVolLog;
        // The cursors are clamped to the log sizes, so a log shorter than its cursor yields no
        // entries instead of out-of-range reads.
        std::size_t r = std::min(musicLogged_, requests.size());
        std::size_t v = std::min(musicVolLogged_, volumes.size());
        while (r < requests.size()) {
            // Only a volume change with a strictly earlier tick goes before a request. For
            // example, a request at tick 10 and a volume change at tick 10 are applied request
            // first, and the volume change is flushed by the loop after this one.
            if (v < volumes.size() && volumes[v].tick < requests[r].tick) {
                music_->setVolume(volumes[v].music, seconds(volumes[v].tick));
                ++v;
                continue;
            }
            // A request whose value is not an integer is consumed but does nothing.
            if (requests[r].value.isInt()) music_->request(requests[r].value.asInt(), seconds(requests[r].tick));
            ++r;
        }
        for (; v < volumes.size(); ++v) music_->setVolume(volumes[v].music, seconds(volumes[v].tick));

        std::vector<MusicMIDIEvent> events = music_->advance(now);
        if (adlib_) {
            if (replayUntil_) {
                // A switch to AdLib mid-game: the new sequencer stamps its writes from sample 0.
                // Notes of the past stay silent, and the stream is anchored on the service that
                // acts now, so past writes apply at once and the song goes on from here.
                std::erase_if(events, [&](const MusicMIDIEvent& e) {
                    // Only past note-ons are dropped; program, controller and note-off messages
                    // pass, so the channels are in the right state when the song continues.
                    return e.time < *replayUntil_ && !e.bytes.empty() && (e.bytes[0] & 0xF0) == noteOn;
                });
            }
            const std::vector<AdLibSequencer::Write> writes =
                adlib_->advance(events, music_->takeServingChanges(), now);
            if (replayUntil_)
                opl_->keepUp(2 * tick * OPL2::rate / 60);
            else if (!writes.empty())
                opl_->keepUp(writes.front().sample);
            opl_->push(writes);
        } else {
            for (const MusicMIDIEvent& e : events) {
                if (e.bytes.size() < 2) continue;
                if (replayUntil_ && e.time < *replayUntil_ && (e.bytes[0] & 0xF0) == noteOn) continue;
                // Each event is delayed by the pad plus its offset from now, never less than 0. An
                // event stamped 0.05 s in the past goes out after about 0.043 s.
                synth_->send(e.bytes, std::max(0.0, padSeconds + e.time - now));
            }
        }
    }
    // Also without music: a replay whose music failed to load must not drop the notes of the
    // next game's first sync.
    replayUntil_.reset();
    // The cursors move to the end even when no music is built, so those entries are dropped rather
    // than played later; only buildMusic sets them back to 0.
    musicLogged_ = world.musicLog.size();
    musicVolLogged_ = world.musicVolLog.size();
}

void AudioScheduler::stop() {
    silenceMusic();
    music_.reset();
    adlib_.reset();
    opl_->reset(0);
}

void AudioScheduler::buildMusic() {
    silenceMusic();
    music_.reset();
    adlib_.reset();
    musicLogged_ = 0;
    musicVolLogged_ = 0;
    if (!game_ || !device_) return;
    try {
        music_ = std::make_unique<MusicSequencer>(std::make_shared<MusicLibrary>(*game_, *device_), musicInitial_);
        if (*device_ == MusicArrangement::adlib) adlib_ = std::make_unique<AdLibSequencer>(AdLibBank(*game_));
    } catch (const std::exception& error) {
        music_.reset();
        adlib_.reset();
        if (log_) log_->error("audio", std::string("music load failed: ") + error.what());
    }
}

void AudioScheduler::silenceMusic() {
    for (std::uint8_t c = 0; c < 16; ++c) {
        // 0xB0 + c is a control change on channel c, and controller 123 turns all notes off.
        const std::array<std::uint8_t, 3> allNotesOff{static_cast<std::uint8_t>(0xB0 + c), 123, 0};
        synth_->send(allNotesOff, padSeconds);
    }
}

std::vector<AdLibSequencer::Write> AudioScheduler::allOff() {
    std::vector<AdLibSequencer::Write> writes;
    for (int reg = 0xB0; reg <= 0xB8; ++reg) writes.push_back({0, static_cast<std::uint8_t>(reg), 0});
    return writes;
}

}  // namespace quarvane
