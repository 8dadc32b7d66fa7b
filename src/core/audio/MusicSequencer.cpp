/*
 * Turns song requests, volume changes and the passage of time into timed MIDI events and serving
 * on/off changes. Two players, the main song and an optional transition, walk decoded sequences at
 * 120 steps per second; each tracks its sounding notes, loops, bar number and channel state. A 30
 * Hz poll carries out requested changes at bar boundaries, starts transitions and loops songs.
 * Every public call must carry a time no earlier than the last one: it first plays everything due
 * before that time, and any FormatError stops all music.
 */
#include "audio/MusicSequencer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "formats/FormatError.h"
#include "formats/IntMath.h"

namespace quarvane {

namespace {

// Poll k runs at k / 30 s.
constexpr double pollsPerSecond = 30.0;
constexpr double stepsPerSecond = 120.0;
// Branch marker at which a looping song starts again.
constexpr std::int64_t loopMarker = 126;
// Played when the volume turns music on and no song was ever asked for.
constexpr std::int64_t defaultSong = 4;
constexpr int channels = 16;
constexpr std::uint8_t sustain = 64;
constexpr std::uint8_t channelVolume = 7;

// Always from the time itself, never from sums of steps, so a long game does not drift.
std::int64_t stepOf(double t) { return static_cast<std::int64_t>(std::floor(t * stepsPerSecond + 0.5)); }

std::uint8_t byte(int value) { return static_cast<std::uint8_t>(value); }

// Whether a player records this controller so it can be resent on resume.
bool isCached(std::uint8_t controller) {
    return std::find(Player::cached.begin(), Player::cached.end(), controller) != Player::cached.end();
}

}  // namespace

// baseStep and baseTick tie the starting item to the start time; at() throws std::out_of_range for
// an index past the items.
Player::Player(std::shared_ptr<const Sequence> sequence_, double time, std::size_t index_)
    : sequence(std::move(sequence_)), index(index_), baseStep(stepOf(time)), baseTick(sequence->items.at(index).tick) {}

// Fills the first empty place in the queue, or overwrites place 0 when all are full, and returns
// the note it displaced so the caller can turn it off. Only a displacement can remove the earliest
// end, so only then is due_ recomputed from every place.
std::optional<Player::Note> Player::sound(const Note& note) {
    auto slot = std::find_if(queue_.begin(), queue_.end(), [](const std::optional<Note>& n) { return !n; });
    if (slot == queue_.end()) slot = queue_.begin();
    std::optional<Note> displaced = std::exchange(*slot, note);
    if (displaced) refreshDue();
    else if (!due_ || note.end < *due_) due_ = note.end;
    return displaced;
}

void Player::refreshDue() {
    due_.reset();
    for (const std::optional<Note>& note : queue_)
        if (note && (!due_ || note->end < *due_)) due_ = note->end;
}

// Ticks map one-to-one onto steps from the base. For example, a player started at 2.0 s (step 240)
// with baseTick 0 places an item at tick 30 on step 270, which is 2.25 s.
std::int64_t Player::itemStep() const { return baseStep + sequence->items[index].tick - baseTick; }

// The earlier of the next item and the next note end; process uses this time to order the players.
double Player::nextTime() const {
    std::int64_t next = itemStep();
    if (const std::optional<std::int64_t> due = dueStep()) next = std::min(next, *due);
    return static_cast<double>(next) / stepsPerSecond;
}

MusicSequencer::MusicSequencer(std::shared_ptr<MusicLibrary> library, std::optional<std::int64_t> volume)
    : library_(std::move(library)), volume_(volume) {}

void MusicSequencer::request(std::int64_t code, double at) {
    // The negated test also drops a NaN time.
    if (!(at >= lastTime_)) return;
    try {
        // Exclusive, so items and polls at exactly `at` run only after the request has taken
        // effect.
        process(at, false);
        lastTime_ = at;
        accept(code, at);
    } catch (const FormatError&) {
        stopAll();
    }
}

void MusicSequencer::setVolume(std::int64_t level, double at) {
    if (!(at >= lastTime_)) return;
    try {
        process(at, false);
        lastTime_ = at;
        if (level < 1) {
            // accept ignores every code while the volume is below 1, so the stop must run before
            // volume_ is lowered. lastSong_ is restored afterwards so that raising the volume
            // brings the song back.
            if (!volume_ || *volume_ >= 1) {
                const std::optional<std::int64_t> song = lastSong_;
                accept(-4, at);
                lastSong_ = song;
            }
            volume_ = level;
            return;
        }
        volume_ = level;
        // Raising the volume with nothing playing starts the last requested song, or song 4.
        if (!songID_) accept(lastSong_.value_or(defaultSong), at);
        // The channel volumes sent so far are resent, scaled to the new level.
        for (const auto& [channel, value] : cc7_)
            output_.push_back({at, {byte(0xB0 + channel), channelVolume, scaled(value)}});
    } catch (const FormatError&) {
        stopAll();
    }
}

std::vector<MusicMIDIEvent> MusicSequencer::advance(double to) {
    if (!(to >= lastTime_)) return {};
    try {
        // Inclusive, so everything due at `to` itself is included in the returned events.
        process(to, true);
        lastTime_ = to;
    } catch (const FormatError&) {
        stopAll();
    }
    return std::exchange(output_, {});
}

std::vector<std::pair<double, bool>> MusicSequencer::takeServingChanges() { return std::exchange(servingChanges_, {}); }

// One poll or one player step at a time, in time order; at equal times the poll goes first, then
// the main song, then the transition.
void MusicSequencer::process(double until, bool inclusive) {
    for (;;) {
        // A player wins only with a strictly earlier time, so on equal times the poll goes first
        // and the main song goes before the transition.
        double f = static_cast<double>(tick_) / pollsPerSecond;
        Player* candidate = nullptr;
        // While paused only polls run; resuming shifts the players' times.
        if (!pausedAt_) {
            for (Player* player : {main_.get(), transition_.get()}) {
                if (!player || player->status != Player::Status::playing) continue;
                const double next = player->nextTime();
                if (next < f) {
                    f = next;
                    candidate = player;
                }
            }
        }
        if (inclusive ? f > until : f >= until) return;
        if (candidate) {
            step(*candidate);
        } else {
            ++tick_;
            // The poll receives the time of the tick just consumed.
            poll(f);
        }
    }
}

void MusicSequencer::step(Player& player) {
    const std::vector<Sequence::Item>& items = player.sequence->items;
    const Sequence::Item& item = items[player.index];
    const std::int64_t itemStep = player.itemStep();
    const std::optional<std::int64_t> due = player.dueStep();
    // t is the step of whichever comes first, the item or the earliest note end.
    const double t = static_cast<double>(due ? std::min(itemStep, *due) : itemStep) / stepsPerSecond;
    // Note-offs due at the same step as an item go first.
    if (due && itemStep >= *due) {
        player.silence(due, [&](const Player::Note& note) { noteOff(t, note); });
        return;
    }
    // index advances before the item acts, so a next item can overwrite it with a jump.
    ++player.index;
    switch (item.kind) {
    case Sequence::Kind::message:
        put(t, item.bytes, &player);
        break;
    case Sequence::Kind::note: {
        // A note lasts at least one step: duration 0 at 1.0 s (step 120) ends at step 121.
        const Player::Note note{byte(item.bytes[0] & 0x0F), item.bytes[1], stepOf(t) + std::max<std::int64_t>(item.value, 1)};
        // With all slots sounding, slot 0's note makes way: it is turned off first so it does not hang.
        if (const std::optional<Player::Note> displaced = player.sound(note)) noteOff(t, *displaced);
        put(t, item.bytes, nullptr);
        break;
    }
    case Sequence::Kind::forLoop:
        // The body starts at the item after the for-loop, where index already points. A count of 0
        // is never decremented, so that loop repeats without end.
        player.stack.push_back({player.index, item.value});
        break;
    case Sequence::Kind::next: {
        if (player.stack.empty()) break;
        Player::Loop& loop = player.stack.back();
        // A body that takes no time would replay at this same moment for ever (or, nested, for
        // an unbounded number of passes): it plays once.
        if (loop.count == 1 || items[loop.index].tick == item.tick) {
            player.stack.pop_back();
            break;
        }
        // Timing restarts from now at the body's first tick, so each pass follows the previous one
        // however long it took.
        if (loop.count != 0) --loop.count;
        player.index = loop.index;
        player.baseStep = stepOf(t);
        player.baseTick = items[loop.index].tick;
        break;
    }
    case Sequence::Kind::bar:
        // The poll compares this bar number with ref_ to time a requested change.
        player.measure = item.value;
        break;
    case Sequence::Kind::branch:
        break;
    case Sequence::Kind::end:
        // A note of no length on the last tick would outlive its player: it ends here.
        flush(player, t);
        // A held sustain pedal is lifted too; the ended status then lets poll loop the song or
        // finish the transition.
        release(player, t);
        player.status = Player::Status::ended;
        break;
    }
}

// The volume acts as a percentage, with the result capped at 127. Value 100 at volume 80 gives 80;
// value 127 at volume 127 gives 161, which is cut to 127. With no volume set, values pass through
// unchanged.
std::uint8_t MusicSequencer::scaled(std::uint8_t value) const {
    if (!volume_) return value;
    const std::int64_t level = std::clamp<std::int64_t>(*volume_, 0, 127);
    return byte(static_cast<int>(std::min<std::int64_t>(value * level / 100, 127)));
}

void MusicSequencer::put(double t, const Bytes& bytes, Player* from) {
    const std::uint8_t kind = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    const bool control = kind == 0xB0 && bytes.size() == 3;
    // A player's own bends, programs and cached controllers are stored per channel, controllers
    // under controller * 16 + channel, so resume can resend them.
    if (from) {
        if (kind == 0xE0 && bytes.size() == 3) from->bends[channel] = {bytes[1], bytes[2]};
        else if (kind == 0xC0 && bytes.size() >= 2) from->programs[channel] = bytes[1];
        else if (control && isCached(bytes[1])) from->controllers[bytes[1] * channels + channel] = bytes[2];
    }
    // Channel volume is kept unscaled in cc7_ so it can be rescaled later, and is sent scaled.
    if (control && bytes[1] == channelVolume) {
        cc7_[channel] = bytes[2];
        output_.push_back({t, {bytes[0], channelVolume, scaled(bytes[2])}});
        return;
    }
    output_.push_back({t, bytes});
}

void MusicSequencer::noteOff(double t, const Player::Note& note) {
    output_.push_back({t, {byte(0x80 + note.channel), note.key, 0}});
}

// Ends every sounding note of the player, not only those that are due.
void MusicSequencer::flush(Player& player, double t) {
    player.silence(std::nullopt, [&](const Player::Note& note) { noteOff(t, note); });
}

// Any sustain pedal the player left at 64 or above is lifted so released notes do not ring on.
void MusicSequencer::release(Player& player, double t) {
    for (int channel = 0; channel < channels; ++channel) {
        const auto held = player.controllers.find(sustain * channels + channel);
        if (held != player.controllers.end() && held->second >= 64)
            output_.push_back({t, {byte(0xB0 + channel), sustain, 0}});
    }
}

// Controllers go through put so channel volume is rescaled and cc7_ updated; each channel's bend
// and program follow.
void MusicSequencer::resume(Player& player, double t) {
    for (const std::uint8_t controller : Player::cached) {
        for (int channel = 0; channel < channels; ++channel) {
            const auto value = player.controllers.find(controller * channels + channel);
            if (value != player.controllers.end())
                put(t, {byte(0xB0 + channel), controller, value->second}, nullptr);
        }
    }
    for (int channel = 0; channel < channels; ++channel) {
        if (const auto bend = player.bends.find(channel); bend != player.bends.end())
            output_.push_back({t, {byte(0xE0 + channel), bend->second[0], bend->second[1]}});
        if (const auto program = player.programs.find(channel); program != player.programs.end())
            output_.push_back({t, {byte(0xC0 + channel), program->second}});
    }
}

// Sounding players are silenced first; paused players were already silenced when paused. Both
// players are dropped.
void MusicSequencer::kill(double t) {
    for (std::unique_ptr<Player>* player : {&main_, &transition_}) {
        if (*player && (*player)->status == Player::Status::playing) {
            flush(**player, t);
            release(**player, t);
        }
        player->reset();
    }
}

void MusicSequencer::stopAll() {
    // Whatever still sounds is silenced before the players go, so no note hangs.
    for (std::unique_ptr<Player>* player : {&main_, &transition_}) {
        if (*player && (*player)->status == Player::Status::playing) {
            flush(**player, lastTime_);
            release(**player, lastTime_);
        }
        player->reset();
    }
    // lastSong_ and the per-song entry counters are kept.
    songID_.reset();
    wait_.reset();
    after_.reset();
    pending_.reset();
    pausedAt_.reset();
    held_.reset();
    // A change is recorded only when serving was on.
    if (serving_) setServing(false, lastTime_);
}

void MusicSequencer::setServing(bool on, double t) {
    serving_ = on;
    servingChanges_.emplace_back(t, on);
}

// The first start of a song plays from its beginning, later ones from its entry markers in turn
// (0, 1, ... as far as they exist, then 0 again); a loop restart goes to the loop marker.
void MusicSequencer::start(std::int64_t song, double t, bool restart) {
    // Throws FormatError for a bad id before any player or state is replaced.
    std::shared_ptr<const Sequence> sequence = library_->song(song);
    const std::map<std::int64_t, std::size_t>& markers = sequence->markers;
    std::size_t index = 0;
    if (restart) {
        if (const auto marker = markers.find(loopMarker); marker != markers.end()) index = marker->second;
    } else if (const auto entry = entries_.find(song); entry == entries_.end()) {
        entries_[song] = 0;
    } else if (const auto marker = markers.find(entry->second); marker != markers.end()) {
        index = marker->second;
        entry->second += 1;
    } else if (const auto first = markers.find(0); first != markers.end()) {
        index = first->second;
        entry->second = 1;
    } else {
        // A song with no markers plays from the beginning on every start.
        entry->second = 0;
    }
    main_ = std::make_unique<Player>(std::move(sequence), t, index);
    songID_ = song;
    setServing(true, t);
}

void MusicSequencer::begin(std::int64_t song, double t) {
    wait_.reset();
    after_.reset();
    transition_.reset();
    start(song, t, false);
    // A song requested during the change is taken now and may queue a transition of its own.
    if (pending_) {
        const std::int64_t code = *pending_;
        pending_.reset();
        accept(code, t);
    }
}

void MusicSequencer::accept(std::int64_t code, double t) {
    // Code -1 or -4 stops, -2 pauses, -3 resumes, and 0 or above requests a song. Codes below -4,
    // and every code while the volume is under 1, are ignored.
    if (volume_ && *volume_ < 1) return;
    if (code < -4) return;
    if (code == -1 || code == -4) {
        lastSong_.reset();
        kill(t);
        songID_.reset();
        wait_.reset();
        after_.reset();
        pending_.reset();
        pausedAt_.reset();
        held_.reset();
        setServing(false, t);
        return;
    }
    if (code == -2) {
        if (pausedAt_ || (!main_ && !transition_)) return;
        pausedAt_ = t;
        setServing(false, t);
        for (Player* player : {main_.get(), transition_.get()}) {
            if (!player || player->status != Player::Status::playing) continue;
            flush(*player, t);
            release(*player, t);
            player->status = Player::Status::paused;
        }
        return;
    }
    if (code == -3) {
        if (!pausedAt_) return;
        // Players move later by the paused time in steps; for example, pausing at 10.0 s and
        // resuming at 12.5 s adds 300 steps.
        const std::int64_t shift = stepOf(t) - stepOf(*pausedAt_);
        for (Player* player : {main_.get(), transition_.get()}) {
            if (!player) continue;
            player->baseStep += shift;
            // Only players that were sounding get their channel state back; an ended player is
            // only shifted.
            if (player->status == Player::Status::paused) {
                resume(*player, t);
                player->status = Player::Status::playing;
            }
        }
        pausedAt_.reset();
        setServing(true, t);
        if (held_) {
            const std::int64_t song = *held_;
            held_.reset();
            accept(song, t);
        }
        return;
    }
    lastSong_ = code;
    if (pausedAt_) {
        // While paused, the latest song request waits in held_ until -3.
        held_ = code;
        return;
    }
    if (wait_ || transition_) {
        // During a wait or transition only the latest request is kept; begin takes it.
        pending_ = code;
        return;
    }
    if (songID_ == code) return;
    if (main_ && main_->status != Player::Status::ended && songID_) {
        // A transition row is used only while the old song has not ended. The row's first value,
        // or 0 for an empty row, chooses how the change happens, and ref_ stores the current bar.
        const auto row = library_->table().find(TransitionKey{*songID_, code});
        if (row != library_->table().end()) {
            wait_ = Wait{code, row->second.empty() ? 0 : row->second.front()};
            ref_ = std::max<std::int64_t>(main_->measure, 0);
            // If no bar has been seen yet, ref_ is 0 and never equals max(measure, 1), so this
            // poll makes the change at once.
            poll(t);
            return;
        }
    }
    kill(t);
    start(code, t, false);
    poll(t);
}

void MusicSequencer::poll(double t) {
    // doWait, begin and accept can lead back into poll; the flag turns those inner calls into
    // no-ops, and Done clears it on every return or throw.
    if (polling_ || pausedAt_) return;
    polling_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{polling_};

    if (main_ && main_->status == Player::Status::ended) {
        if (wait_) return doWait(t);
        // An ended song with loopMeasure above 0 restarts from its loop marker, unless a
        // transition is playing.
        if (!transition_ && songID_ && library_->songs().at(static_cast<std::size_t>(*songID_)).loopMeasure > 0)
            return start(*songID_, t, true);
    } else if (main_) {
        // The change waits until the bar differs from ref_; a request made in bar 3 happens at the
        // first poll after bar 4 begins.
        const bool sameBar = main_->status == Player::Status::playing && std::max<std::int64_t>(main_->measure, 1) == ref_;
        if (wait_ && !sameBar) return doWait(t);
    } else if (wait_) {
        return doWait(t);
    }
    // A transition is over when its end item has played; the song after it begins then.
    if (transition_ && after_ && transition_->status != Player::Status::playing) {
        const std::int64_t song = *after_;
        kill(t);
        begin(song, t);
    }
}

void MusicSequencer::doWait(double t) {
    const Wait wait = *wait_;
    wait_.reset();
    // Value 0 switches straight to the new song.
    if (wait.value == 0) {
        kill(t);
        begin(wait.song, t);
        return;
    }
    std::int64_t number = wait.value;
    // A positive value ends the old song, so the transition plays alone.
    if (number > 0) {
        if (main_ && main_->status == Player::Status::playing) {
            flush(*main_, t);
            release(*main_, t);
            main_->status = Player::Status::paused;
        }
        main_.reset();
    } else {
        number = wrapNeg(number);  // the old song plays on under the transition
    }
    // A missing transition number throws FormatError, which stops all music. When the transition
    // ends, poll begins after_.
    transition_ = std::make_unique<Player>(library_->transition(number), t, 0);
    after_ = wait.song;
    ref_ = std::max<std::int64_t>(transition_->measure, 0);
}

}  // namespace quarvane
