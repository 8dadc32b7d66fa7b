#include <algorithm>
#include <span>

#include "audio/OPL2Stream.h"
#include "audio/SoundMixer.h"
#include "shell/GMStream.h"
#include "shell/SDLAudio.h"

namespace quarvane {

SDLAudio::Feed::Feed() : block_(std::make_unique<std::byte[]>(blockBytes)) {}

SDLAudio::Feed::Feed(std::shared_ptr<SoundMixer> mixer) : Feed() {
    mixer_ = std::move(mixer);
    blockFrames_ = 4096;
}

SDLAudio::Feed::Feed(std::shared_ptr<OPL2Stream> opl) : Feed() {
    opl_ = std::move(opl);
    blockFrames_ = 4096;
}

SDLAudio::Feed::Feed(std::shared_ptr<GMStream> gm) : Feed() {
    gm_ = std::move(gm);
    blockFrames_ = 2048;
}

std::size_t SDLAudio::Feed::frameSize() const {
    if (mixer_) return sizeof(std::int16_t);
    if (opl_) return sizeof(float);
    return 2 * sizeof(float);
}

void SDLAudio::Feed::fill(SDL_AudioStream* stream, int bytes) {
    if (bytes <= 0) return;
    const std::size_t size = frameSize();
    std::size_t left = static_cast<std::size_t>(bytes) / size;
    while (left > 0) {
        const std::size_t n = std::min(blockFrames_, left);
        if (mixer_) mixer_->render(std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(block_.get()), n));
        else if (opl_) opl_->render(reinterpret_cast<float*>(block_.get()), n);
        else gm_->render(reinterpret_cast<float*>(block_.get()), n);
        SDL_PutAudioStreamData(stream, block_.get(), static_cast<int>(n * size));
        left -= n;
    }
}

// SDL calls this with the stream's lock held; close() destroys the streams (which waits for a
// call in progress) before it drops the feeds, so the feed outlives every call.
void SDLCALL feedCallback(void* userdata, SDL_AudioStream* stream, int additional, int /*total*/) {
    if (userdata == nullptr || additional <= 0) return;
    static_cast<SDLAudio::Feed*>(userdata)->fill(stream, additional);
}

}  // namespace quarvane
