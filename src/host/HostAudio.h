#pragma once

#include <cstdint>
#include <optional>

#include "formats/GameFolder.h"
#include "game/MusicArrangement.h"

namespace quarvane {

class World;

// The audio back end as the host drives it. The game host calls sync after every world tick and
// setPaused after each batch of ticks (paused while the game's options menu is open) and when the
// window is suspended or resumed; the shell calls newGame when a game starts and setMusicDevice
// when the player picks another music device. Main thread only.
class HostAudio {
public:
    virtual ~HostAudio() = default;

    // Whether everything is silenced (the device's gain, not the game's levels).
    virtual bool muted() const = 0;
    virtual void setMuted(bool muted) = 0;
    // A game starts: its folder, the world's starting music level and the music device (none
    // means no music).
    virtual void newGame(const GameFolder& game, std::int64_t musicLevel,
                         std::optional<MusicArrangement> device) = 0;
    // Switches the music device, while a game may be running (`world`, or null when none is).
    virtual void setMusicDevice(std::optional<MusicArrangement> device, const World* world) = 0;
    // Takes what the world appended to its audio logs since the last call.
    virtual void sync(const World& world) = 0;
    virtual void setPaused(bool paused) = 0;
    // Silences the music and stops feeding the engines.
    virtual void stop() = 0;
};

}  // namespace quarvane
