#include "shell/GMStream.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// FluidSynth in place of the tiny SoundFont synthesizer the design names, call for call:
//   load from memory      -> a default SoundFont loader with our own file callbacks, fluid_synth_sfload
//   preset count          -> fluid_sfont_iteration_start / fluid_sfont_iteration_next
//   close                 -> delete_fluid_synth, delete_fluid_settings
//   stereo output, gain   -> settings synth.sample-rate, synth.audio-channels, synth.gain
//   128 voices            -> setting synth.polyphony
//   preset on a channel   -> fluid_synth_set_channel_type (drums on channel 9), fluid_synth_program_change
//   reset                 -> fluid_synth_system_reset, then fluid_synth_all_sounds_off (this order silences)
//   note on, note off     -> fluid_synth_noteon, fluid_synth_noteoff
//   controller            -> fluid_synth_cc
//   pitch wheel           -> fluid_synth_pitch_bend
//   render without mixing -> fluid_synth_write_float into the interleaved buffer

namespace quarvane {

namespace {

constexpr int drumChannel = 9;

// Debian's FluidSynth links SDL2 while this program runs SDL3: it must never look at its audio
// drivers, so none is registered before any settings object exists, and its chatter below
// warnings goes nowhere.
void prepareFluidSynth() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* none[] = {nullptr};
        fluid_audio_driver_register(none);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

// A byte buffer read as a file by FluidSynth's SoundFont loader. The loader is given the address
// of a MemoryFile as its "file name".
struct MemoryFile {
    const std::uint8_t* data;
    std::int64_t size;
    std::int64_t position;
};

void* memoryOpen(const char* name) {
    void* pointer = nullptr;
    if (std::sscanf(name, "memory:%p", &pointer) != 1 || pointer == nullptr) return nullptr;
    const auto* source = static_cast<const MemoryFile*>(pointer);
    return new MemoryFile{source->data, source->size, 0};
}

int memoryRead(void* buffer, fluid_long_long_t count, void* handle) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (count < 0 || count > file->size - file->position) return FLUID_FAILED;
    std::memcpy(buffer, file->data + file->position, static_cast<std::size_t>(count));
    file->position += count;
    return FLUID_OK;
}

int memorySeek(void* handle, fluid_long_long_t offset, int origin) {
    auto* file = static_cast<MemoryFile*>(handle);
    std::int64_t base = 0;
    if (origin == SEEK_CUR) base = file->position;
    else if (origin == SEEK_END) base = file->size;
    else if (origin != SEEK_SET) return FLUID_FAILED;
    if (offset < -base || offset > file->size - base) return FLUID_FAILED;
    file->position = base + offset;
    return FLUID_OK;
}

fluid_long_long_t memoryTell(void* handle) {
    return static_cast<MemoryFile*>(handle)->position;
}

int memoryClose(void* handle) {
    delete static_cast<MemoryFile*>(handle);
    return FLUID_OK;
}

// Preset 0 on every channel, channel 9 playing drums.
void selectDefaultPresets(fluid_synth_t* synth) {
    for (int channel = 0; channel < 16; ++channel) {
        fluid_synth_set_channel_type(synth, channel,
                                     channel == drumChannel ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        fluid_synth_program_change(synth, channel, 0);
    }
}

}  // namespace

struct GMStream::Instance {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;

    ~Instance() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

GMStream::GMStream() { queue_.reserve(2048); }

GMStream::~GMStream() = default;

std::optional<int> GMStream::load(std::span<const std::uint8_t> data) {
    if (data.size() < 13) return std::nullopt;
    if (std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "sfbk", 4) != 0) {
        return std::nullopt;
    }
    // The synthesizer counts its input in a 32-bit signed size.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;

    prepareFluidSynth();
    auto instance = std::make_unique<Instance>();
    instance->settings = new_fluid_settings();
    if (!instance->settings) return std::nullopt;
    fluid_settings_setnum(instance->settings, "synth.sample-rate", sampleRate);
    fluid_settings_setint(instance->settings, "synth.audio-channels", 1);
    fluid_settings_setint(instance->settings, "synth.audio-groups", 1);
    fluid_settings_setint(instance->settings, "synth.polyphony", voices);
    fluid_settings_setint(instance->settings, "synth.reverb.active", 0);
    fluid_settings_setint(instance->settings, "synth.chorus.active", 0);
    fluid_settings_setint(instance->settings, "synth.cpu-cores", 1);
    fluid_settings_setnum(instance->settings, "synth.gain", gain);
    instance->synth = new_fluid_synth(instance->settings);
    if (!instance->synth) return std::nullopt;

    fluid_sfloader_t* loader = new_fluid_defsfloader(instance->settings);
    if (!loader) return std::nullopt;
    fluid_sfloader_set_callbacks(loader, memoryOpen, memoryRead, memorySeek, memoryTell, memoryClose);
    fluid_synth_add_sfloader(instance->synth, loader);  // the synth owns the loader from here

    MemoryFile source{data.data(), static_cast<std::int64_t>(data.size()), 0};
    char name[64];
    std::snprintf(name, sizeof name, "memory:%p", static_cast<void*>(&source));
    const int id = fluid_synth_sfload(instance->synth, name, 1);
    if (id == FLUID_FAILED) return std::nullopt;
    fluid_sfont_t* font = fluid_synth_get_sfont_by_id(instance->synth, id);
    if (!font) return std::nullopt;
    int presets = 0;
    fluid_sfont_iteration_start(font);
    while (fluid_sfont_iteration_next(font)) ++presets;
    if (presets < 1) return std::nullopt;
    selectDefaultPresets(instance->synth);

    {
        std::lock_guard guard(lock_);
        std::swap(synth_, instance);
        queue_.clear();
        head_ = 0;
        last_ = clock_;
    }
    instance.reset();  // the replaced synthesizer, closed outside the lock
    return presets;
}

void GMStream::send(std::span<const std::uint8_t> bytes, double after) {
    std::lock_guard guard(lock_);
    if (!synth_ || bytes.empty()) return;
    // A negative (or not-a-number) delay means now; an absurd one is held to a year.
    const double seconds = after > 0 ? std::min(after, 365.0 * 24 * 3600) : 0.0;
    const std::int64_t frame = clock_ + std::llround(seconds * sampleRate);
    const std::int64_t sample = std::max(last_, frame);
    queue_.push_back(Message{sample, bytes[0], bytes.size() > 1 ? bytes[1] : std::uint8_t{0},
                             bytes.size() > 2 ? bytes[2] : std::uint8_t{0}});
    last_ = sample;
}

void GMStream::apply(const Message& message) {
    fluid_synth_t* synth = synth_->synth;
    const int channel = message.status & 0x0F;
    switch (message.status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, message.data1);
        break;
    case 0x90:
        if (message.data2 > 0) fluid_synth_noteon(synth, channel, message.data1, message.data2);
        else fluid_synth_noteoff(synth, channel, message.data1);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, message.data1, message.data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, message.data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth, channel, (message.data2 << 7) | message.data1);
        break;
    default:  // key and channel pressure, system messages, stray data bytes
        break;
    }
}

void GMStream::render(float* buffer, std::size_t frames) {
    std::lock_guard guard(lock_);
    const auto total = static_cast<std::int64_t>(frames);
    if (!synth_) {
        std::fill(buffer, buffer + 2 * frames, 0.0f);
        clock_ += total;
        return;
    }
    std::int64_t done = 0;
    while (done < total) {
        while (head_ < queue_.size() && queue_[head_].sample <= clock_) apply(queue_[head_++]);
        std::int64_t chunk = total - done;
        if (head_ < queue_.size()) chunk = std::min(chunk, queue_[head_].sample - clock_);
        float* out = buffer + 2 * done;
        fluid_synth_write_float(synth_->synth, static_cast<int>(chunk), out, 0, 2, out, 1, 2);
        clock_ += chunk;
        done += chunk;
    }
    if (head_ > 1024) {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

void GMStream::reset() {
    std::lock_guard guard(lock_);
    if (synth_) {
        fluid_synth_system_reset(synth_->synth);
        fluid_synth_all_sounds_off(synth_->synth, -1);
        selectDefaultPresets(synth_->synth);
    }
    queue_.clear();
    head_ = 0;
    last_ = clock_;
}

std::int64_t GMStream::clock() const {
    std::lock_guard guard(lock_);
    return clock_;
}

bool GMStream::loaded() const {
    std::lock_guard guard(lock_);
    return synth_ != nullptr;
}

}  // namespace quarvane
