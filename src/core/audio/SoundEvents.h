#pragma once

namespace quarvane {

// The records of the world's audio and caption logs. The world declares its logs of them now; the
// world's sound and caption events give them their fields.

// One sound started, as the mixer reads it from the world's sound log.
struct SoundEvent {};
// One caption, as the caption drawing reads it from the world's caption log.
struct SubtitleEvent {};
// The state of one playing voice, by sound handle.
struct VoiceState {};
// The volume binding of an ambient loop.
struct AmbientBinding {};

}  // namespace quarvane
