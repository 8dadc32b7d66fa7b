#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/SoundEvents.h"
#include "audio/SoundLogs.h"
#include "script/ScriptValue.h"

namespace quarvane {

class Settings;

struct SoundDrop {
    std::int64_t tick = 0;
    std::int64_t index = 0;
    std::string name;
    bool operator==(const SoundDrop&) const = default;
};
struct MusicRequest {
    std::int64_t tick = 0;
    ScriptValue value;
    bool operator==(const MusicRequest&) const = default;
};
struct MusicLevel {
    std::int64_t tick = 0;
    std::int64_t music = 0;
    bool operator==(const MusicLevel&) const = default;
};
struct SoundHandle {  // a playing sound and its sample index
    std::int64_t handle = 0;
    std::int64_t index = 0;
    bool operator==(const SoundHandle&) const = default;
};
struct PositionedSound {
    std::string key;
    std::int64_t volume = 0;
    bool operator==(const PositionedSound&) const = default;
};
struct Voice {  // one of the eight sound voices
    std::int64_t handle = 0;
    std::int64_t priority = 0;
    bool operator==(const Voice&) const = default;
};

// The game settings in use and the tick-stamped logs that audio and captions read (those the mixer
// reads in its base SoundLogs). Part of World (a base of it). Logs only grow (a caption's end tick
// is the one thing that may change later), so readers take them incrementally by the count already
// taken.
struct WorldAudioState : SoundLogs {
    std::vector<SoundDrop> soundDrops;
    std::vector<SubtitleEvent> subtitleLog;
    std::vector<MusicRequest> musicLog;
    std::optional<ScriptValue> currentMusic;
    std::int64_t dialogSong = -1;
    std::shared_ptr<Settings> settings;  // shared with the host, which changes it in place
    std::int64_t gamma = 30;  // the gamma in use (a copy of the setting)
    std::int64_t musicInitial = 100;  // music level at the start of musicVolLog
    std::vector<MusicLevel> musicVolLog;
    std::vector<SoundHandle> soundHandles;
    std::map<std::int64_t, PositionedSound> soundPos;
    std::map<std::int64_t, VoiceState> voiceState;
    std::map<std::string, std::int64_t> soundOverrides;
    std::int64_t roomAmbient = 0;
    std::int64_t cameraAmbient = 0;
    bool ambientPending = false;
    std::map<std::string, std::shared_ptr<AmbientBinding>> ambientBindings;  // by camera name, made on first use
    std::optional<SoundHandle> curSubtitle;  // the last caption: its handle and its position in subtitleLog
    std::optional<std::int64_t> subtitleVoice;
    std::set<std::int64_t> captionHandles;  // captions shown even with subtitles off
    std::array<std::optional<Voice>, 8> voices{};
};

}  // namespace quarvane
