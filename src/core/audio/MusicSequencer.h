#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "audio/MusicLibrary.h"
#include "audio/Sequence.h"
#include "formats/Bytes.h"

namespace quarvane {

// One MIDI channel message (two or three bytes) due at `time` seconds of music time.
struct MusicMIDIEvent {
    double time = 0;
    Bytes bytes;

    bool operator==(const MusicMIDIEvent&) const = default;
};

// One sequence being played: where it stands, the notes it has sounding and the channel state it
// has set, so that a pause can silence it and a resume can put the channels back.
//
// Music time runs in steps of 1/120 s, one XMIDI tick each: the item at tick k plays at step
// baseStep + k - baseTick. A time t in seconds is step floor(t * 120 + 0.5), always computed from
// the time itself so that long games do not drift.
class Player {
public:
    enum class Status { paused = 0, playing = 1, ended = 2 };

    // An open for-loop: the item after its forLoop item and the passes still to play (0 = endless).
    struct Loop {
        std::size_t index = 0;
        std::int64_t count = 0;
    };

    // A sounding note and the step of its note-off.
    struct Note {
        std::uint8_t channel = 0;
        std::uint8_t key = 0;
        std::int64_t end = 0;
    };

    static constexpr std::size_t queueSize = 32;
    // The controllers a resume sends again, in this order: volume, modulation, pan, expression,
    // sustain and the AdLib timbre bank.
    static constexpr std::array<std::uint8_t, 6> cached{7, 1, 10, 11, 64, 114};

    // Starts `sequence` at item `index` (which must be one of its items), that item playing at `time`.
    Player(std::shared_ptr<const Sequence> sequence, double time, std::size_t index);

    std::shared_ptr<const Sequence> sequence;
    std::size_t index = 0;  // the next item to play
    std::int64_t baseStep = 0;
    std::int64_t baseTick = 0;
    std::int64_t measure = -1;  // the last bar number passed
    std::vector<Loop> stack;
    std::map<int, std::uint8_t> controllers;              // controller * 16 + channel -> value
    std::map<int, std::uint8_t> programs;                 // channel -> program
    std::map<int, std::array<std::uint8_t, 2>> bends;     // channel -> LSB, MSB
    Status status = Status::playing;

    // The sounding notes, 32 slots, each empty or holding a note.
    const std::array<std::optional<Note>, queueSize>& queue() const { return queue_; }
    // Puts a note in the first empty slot, or in slot 0 when every slot sounds; returns the note it
    // displaced there.
    std::optional<Note> sound(const Note& note);
    // Empties, in slot order, every slot whose note-off is due at `step` or earlier (every slot
    // when none is given), calling `off` with each note taken out.
    template <typename Off>
    void silence(std::optional<std::int64_t> step, Off&& off) {
        if (!due_ || (step && *step < *due_)) return;
        for (std::optional<Note>& note : queue_) {
            if (note && (!step || note->end <= *step)) {
                off(*note);
                note.reset();
            }
        }
        refreshDue();
    }

    // The earliest note-off step of the queue, if a note sounds.
    std::optional<std::int64_t> dueStep() const { return due_; }
    // The step of the next item.
    std::int64_t itemStep() const;
    // The time of this player's next action: its next item or its next note-off.
    double nextTime() const;

private:
    void refreshDue();

    std::array<std::optional<Note>, queueSize> queue_;
    // Kept with the queue: it is asked for on every poll and step, and the queue changes far less.
    std::optional<std::int64_t> due_;
};

// Plays the game's songs: takes the world's music requests and volume changes in time order and
// turns the songs of a music library into timed MIDI channel messages. Songs change at bar
// boundaries through the library's transition table, looping songs restart at their loop marker,
// and every channel-volume controller is scaled by the music volume. It polls 30 times a second
// of music time, at k/30 s. Main thread only.
//
// Request codes: a song number (0 or more) plays that song; -1 stops the music; -2 pauses it; -3
// resumes it; -4 stops it (as a volume of 0 does); lower codes are ignored.
//
// A song or transition the library cannot give stops all music: the players still sounding get
// their note-offs and sustain releases at the time of the last accepted call, and serving turns off.
class MusicSequencer {
public:
    // `volume`: the music volume in percent; none leaves channel volumes unscaled.
    MusicSequencer(std::shared_ptr<MusicLibrary> library, std::optional<std::int64_t> volume);

    // Plays everything due before `at`, then takes the request. A time earlier than the last
    // call's is ignored.
    void request(std::int64_t code, double at);
    // Plays everything due before `at`, then sets the music volume: a level below 1 stops the music
    // (keeping the last song), a positive level restarts it when it was stopped and sends every
    // channel volume again, scaled. A time earlier than the last call's is ignored.
    void setVolume(std::int64_t level, double at);
    // Plays everything due up to `to`, inclusive, and returns the messages produced since the last
    // advance. A time earlier than the last call's returns nothing and changes nothing.
    std::vector<MusicMIDIEvent> advance(double to);
    // The times at which the AdLib driver's periodic service turned on (true) or off (false) since
    // the last call.
    std::vector<std::pair<double, bool>> takeServingChanges();

private:
    struct Wait {
        std::int64_t song = 0;
        std::int64_t value = 0;  // the table's transition value
    };

    void process(double until, bool inclusive);
    void step(Player& player);
    void put(double t, const Bytes& bytes, Player* from);
    void noteOff(double t, const Player::Note& note);
    void flush(Player& player, double t);
    void release(Player& player, double t);
    void resume(Player& player, double t);
    void kill(double t);
    void stopAll();
    void start(std::int64_t song, double t, bool restart);
    void begin(std::int64_t song, double t);
    void accept(std::int64_t code, double t);
    void poll(double t);
    void doWait(double t);
    void setServing(bool on, double t);
    std::uint8_t scaled(std::uint8_t value) const;

    std::shared_ptr<MusicLibrary> library_;
    std::unique_ptr<Player> main_;
    std::unique_ptr<Player> transition_;
    std::optional<std::int64_t> songID_;
    std::map<std::int64_t, std::int64_t> entries_;  // song -> entry counter (where it starts next)
    std::optional<Wait> wait_;
    std::int64_t ref_ = 0;  // the bar number a wait compares against
    std::int64_t tick_ = 0;  // polls done; the next is at tick_ / 30
    bool polling_ = false;
    std::optional<std::int64_t> after_;    // the song that follows the transition
    std::optional<std::int64_t> pending_;  // a request held back by a wait or a transition
    std::optional<double> pausedAt_;
    std::optional<std::int64_t> held_;     // a song requested during a pause
    std::vector<MusicMIDIEvent> output_;
    bool serving_ = false;
    std::vector<std::pair<double, bool>> servingChanges_;
    double lastTime_ = 0;
    std::optional<std::int64_t> volume_;
    std::optional<std::int64_t> lastSong_;
    std::map<int, std::uint8_t> cc7_;  // channel -> last unscaled channel volume
};

}  // namespace quarvane
