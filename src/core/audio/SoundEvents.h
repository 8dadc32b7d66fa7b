#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarvane {

// The records of the world's audio and caption logs, which the mixer, the audio scheduler and the
// caption drawing read.

// One sound started, as the mixer reads it from the world's sound log.
struct SoundEvent {
    std::int64_t tick = 0;
    std::int64_t index = 0;  // sample number in the bank of the current language
    std::string name;        // the sample's name
    std::int64_t volume = 0;  // starting volume, at most 255
    std::int64_t pitch = 0;   // subtracted from the sample's rate
    std::int64_t handle = 0;  // the sound's script handle; 0 when it has none
    bool operator==(const SoundEvent&) const = default;
};

// One caption, as the caption drawing reads it from the world's caption log.
struct SubtitleEvent {
    std::int64_t tick = 0;  // first tick it is shown
    std::int64_t handle = 0;
    std::int64_t colour = 0;  // palette index of the text
    std::string text;         // in the current language; "~" breaks lines
    std::int64_t end = 0;     // first tick it is no longer shown; a later caption may bring it forward
    bool operator==(const SubtitleEvent&) const = default;
};

// The state of one playing sound, by sound handle. Its play position at tick t is
// (pos30 + (t - t0) * rate) / 30 samples.
struct VoiceState {
    std::int64_t index = 0;  // sample number
    std::int64_t level = 0;  // current volume, 0 to 255
    std::int64_t rate = 0;   // current playback rate, 0 to 65535
    std::optional<std::int64_t> length;  // samples to play; none while the sound loops
    std::int64_t t0 = 0;
    std::int64_t pos30 = 0;
    bool operator==(const VoiceState&) const = default;
};

// The volume binding of a camera's ambient loops: the script variable that holds their volume.
// One per camera name, shared by whoever holds it (the world, a volume ramp).
struct AmbientBinding {
    std::optional<std::string> variable;  // the global's name; none when the scripts have none
    std::int64_t cache = 0;               // the volume last read or written
    bool dirty = false;                   // cache changed by a write and not read since
};

}  // namespace quarvane
