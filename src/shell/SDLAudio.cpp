/*
 * Implements the SDL audio back end declared in SDLAudio.h. The constructor hands the General MIDI
 * stream to the scheduler, and the first newGame opens the device, builds three streams whose
 * get-callbacks render through their Feed, binds them and applies the mute gain. open() runs once,
 * and any failure ends in close(), which leaves device_ at 0, so every later call returns early on
 * that check and the game stays silent. The SoundFont is read lazily, only when General MIDI is
 * asked for; if it cannot be loaded, resolveDevice turns that request into the AdLib arrangement.
 * wanted_ records whether playback should run, so repeated pause or resume requests do nothing.
 */
#include "shell/SDLAudio.h"

#include <SDL3/SDL_error.h>

#include <stdexcept>

#include "formats/GameFolder.h"
#include "save/SaveFiles.h"
#include "shell/GMStream.h"

namespace quarvane {

namespace {

constexpr std::string_view category = "audio";

}  // namespace

// Members are initialised in declaration order, and gm_ is declared before scheduler_, so gm_
// already holds the stream when scheduler_ receives it. owner_ records the building thread for the
// check in loadSoundFont.
SDLAudio::SDLAudio(std::shared_ptr<HostLog> log, std::optional<std::filesystem::path> soundFont,
                   std::string soundFontHelp, Note note)
    : log_(std::move(log)),
      gm_(std::make_shared<GMStream>()),
      scheduler_(gm_, std::make_shared<ErrorsOnly>(log_)),
      soundFont_(std::move(soundFont)),
      soundFontHelp_(std::move(soundFontHelp)),
      note_(std::move(note)),
      owner_(std::this_thread::get_id()) {}

SDLAudio::~SDLAudio() { close(); }

std::string SDLAudio::soundFontHelp(const std::filesystem::path& support, const std::filesystem::path& settingsFile) {
    return "put one in " + displayPath(support) + " or set \"SoundFont\" in " + displayPath(settingsFile);
}

// Muting is a device gain of 0, not a pause, so it leaves wanted_ and the device's pause state
// untouched.
void SDLAudio::applyGain() { SDL_SetAudioDeviceGain(device_, muted_ ? 0.0f : 1.0f); }

void SDLAudio::setMuted(bool muted) {
    muted_ = muted;
    // Before the device opens, only the flag is stored; open() applies it at its end.
    if (device_ != 0) applyGain();
}

void SDLAudio::open() {
    // tried_ is set before the attempt and close() never clears it, so a failed or closed back end
    // never opens again.
    if (tried_) return;
    tried_ = true;
    device_ = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr);
    if (device_ == 0) {
        log_->error(category, std::string("no audio device, running silent: ") + SDL_GetError());
        return;
    }
    // The feeds exist before the streams, but they become members only once all three streams
    // exist; on an early return the local feeds are simply destroyed.
    auto effectFeed = std::make_unique<Feed>(scheduler_.mixer());
    auto musicFeed = std::make_unique<Feed>(scheduler_.opl());
    auto midiFeed = std::make_unique<Feed>(gm_);

    // These source formats match Feed::frameSize: 16-bit mono is 2 bytes, float mono is 4 and
    // float stereo is 8. The output side is left null and is set when the stream is bound to the
    // device.
    const SDL_AudioSpec effectSpec{SDL_AUDIO_S16LE, 1, 22050};
    const SDL_AudioSpec musicSpec{SDL_AUDIO_F32LE, 1, 49716};
    const SDL_AudioSpec midiSpec{SDL_AUDIO_F32LE, 2, GMStream::sampleRate};
    effects_ = SDL_CreateAudioStream(&effectSpec, nullptr);
    // Each stream is created only if the previous one was, so checking midi_ alone covers all
    // three; close() destroys whichever ones were made.
    music_ = effects_ ? SDL_CreateAudioStream(&musicSpec, nullptr) : nullptr;
    midi_ = music_ ? SDL_CreateAudioStream(&midiSpec, nullptr) : nullptr;
    if (!midi_) {
        log_->error(category, std::string("no audio stream: ") + SDL_GetError());
        close();
        return;
    }

    effectFeed_ = std::move(effectFeed);
    musicFeed_ = std::move(musicFeed);
    midiFeed_ = std::move(midiFeed);
    SDL_SetAudioStreamGetCallback(effects_, feedCallback, effectFeed_.get());
    SDL_SetAudioStreamGetCallback(music_, feedCallback, musicFeed_.get());
    SDL_SetAudioStreamGetCallback(midi_, feedCallback, midiFeed_.get());

    // If a bind fails, close() also destroys the streams that were already bound, and device_
    // drops to 0.
    for (SDL_AudioStream* stream : {effects_, music_, midi_}) {
        if (!SDL_BindAudioStream(device_, stream)) {
            log_->error(category, std::string("could not bind the audio streams: ") + SDL_GetError());
            close();
            return;
        }
    }
    applyGain();
}

void SDLAudio::close() {
    // The streams go first: destroying one waits for a callback in progress, and none comes after,
    // so the feeds are no longer used when they are dropped.
    for (SDL_AudioStream** stream : {&effects_, &music_, &midi_}) {
        if (*stream) SDL_DestroyAudioStream(*stream);
        *stream = nullptr;
    }
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    effectFeed_.reset();
    musicFeed_.reset();
    midiFeed_.reset();
}

bool SDLAudio::loadSoundFont() {
    // The thread check comes before soundFontTried_ is set, so a call from the wrong thread does
    // not use up the single load attempt.
    if (std::this_thread::get_id() != owner_) {
        throw std::logic_error("SDLAudio::loadSoundFont called off the thread that built the audio back end");
    }
    // Later calls report the first outcome and log nothing more.
    if (soundFontTried_) return gm_->loaded();
    soundFontTried_ = true;

    std::string text;
    if (!soundFont_) {
        text = "General MIDI: no sound bank (.sf2) found, playing FM music; " + soundFontHelp_;
    } else {
        std::optional<int> presets;
        try {
            presets = gm_->load(readWholeFile(*soundFont_));
        } catch (const std::exception&) {
            // A file that cannot be read is reported like one that is not a sound bank.
        }
        const std::string shown = displayPath(*soundFont_);
        // The text reads, for example, "General MIDI: sound bank <path> (N presets)", where N is
        // the count that load returned.
        text = presets ? "General MIDI: sound bank " + shown + " (" + std::to_string(*presets) + " presets)"
                       : "General MIDI: " + shown + " is not a .sf2 sound bank, playing FM music";
    }
    log_->info(category, text);
    // note_ may be empty, so it is only called when it holds a target.
    if (note_) note_(text);
    return gm_->loaded();
}

std::optional<MusicArrangement> SDLAudio::resolveDevice(std::optional<MusicArrangement> device) {
    // Only General MIDI is checked; the first such request triggers the one-time SoundFont load,
    // and an empty optional passes through unchanged.
    if (device == MusicArrangement::generalMIDI && !loadSoundFont()) return MusicArrangement::adlib;
    return device;
}

void SDLAudio::newGame(const GameFolder& game, std::int64_t musicLevel, std::optional<MusicArrangement> device) {
    open();
    if (device_ == 0) return;
    // The music device is resolved before the scheduler sees it, so the scheduler never gets
    // General MIDI without a loaded sound bank.
    scheduler_.newGame(game, musicLevel, resolveDevice(device));
    wanted_ = true;
    SDL_ResumeAudioDevice(device_);
}

void SDLAudio::setMusicDevice(std::optional<MusicArrangement> device, const World* world) {
    if (device_ == 0) return;
    scheduler_.setMusicDevice(resolveDevice(device), world);
}

void SDLAudio::sync(const World& world) {
    if (device_ != 0) scheduler_.sync(world);
}

void SDLAudio::setPaused(bool paused) {
    if (device_ == 0) return;
    // Example: when playing, wanted_ is true, so setPaused(false) returns here; setPaused(true)
    // continues, sets wanted_ to false and pauses the device.
    if (paused != wanted_) return;  // already in the state asked for
    wanted_ = !paused;
    if (paused) SDL_PauseAudioDevice(device_);
    else SDL_ResumeAudioDevice(device_);
}

void SDLAudio::stop() {
    if (device_ == 0) return;
    scheduler_.stop();
    gm_->reset();
    // With wanted_ false after stop, a later setPaused(false) passes the check above and resumes
    // the device.
    wanted_ = false;
    SDL_PauseAudioDevice(device_);
}

}  // namespace quarvane
