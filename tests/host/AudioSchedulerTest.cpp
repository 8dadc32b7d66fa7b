#include "host/AudioScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "audio/OPL2.h"
#include "script/ScriptVM.h"
#include "support/AudioProbes.h"
#include "support/MiniGame.h"
#include "support/MusicArchiveWriter.h"
#include "support/RecordingLog.h"
#include "support/RecordingSynth.h"
#include "support/WorldHarness.h"
#include "support/XMIDIWriter.h"
#include "world/World.h"

namespace quarvane {
namespace {

using testing::AdLibTimbreLibrary;
using testing::MiniGame;
using testing::MusicArchiveWriter;
using testing::RecordingLog;
using testing::RecordingSynth;
using testing::WorldHarness;
using testing::XMIDIWriter;
using Message = RecordingSynth::Message;

constexpr double padSeconds = 2048.0 / 22050.0;
constexpr std::int64_t oplLead = 4617;

// Song 0 in both arrangements: program and channel volume, a note of one second, then a second
// note 50 s after the first (at 60 s when the song is requested at 10 s).
Bytes longSongArchive() {
    const auto song = [](int channel, int program, int volume) {
        return XMIDIWriter()
            .program(channel, program)
            .controller(channel, 7, volume)
            .note(channel, 60, 100, 120)
            .delay(6000)
            .note(channel, 64, 100, 120)
            .delay(120)
            .endOfTrack()
            .bytes;
    };
    MusicArchiveWriter music = MusicArchiveWriter::simple();
    music.generalMIDI[0] = testing::xmidiFile({song(0, 19, 100)});
    music.adlib[0] = testing::xmidiFile({song(1, 5, 127)}, {{5}});
    const Bytes lead = AdLibTimbreLibrary::record(0, {0x21, 0x1F, 0xF2, 0x54, 0}, 0x0E, {0x21, 0, 0xF3, 0x35, 0});
    music.timbres = AdLibTimbreLibrary().add(5, 0, lead).write();
    return music.write();
}

MiniGame longSongGame() {
    MiniGame mini = MiniGame::standard();
    mini.music = longSongArchive();
    return mini;
}

struct Scheduler {
    explicit Scheduler(const MiniGame& mini = MiniGame::standard()) : h(mini) {}

    WorldHarness h;
    std::shared_ptr<RecordingSynth> synth = std::make_shared<RecordingSynth>();
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    AudioScheduler scheduler{synth, log};

    World& world() { return h.world(); }
    void at(std::int64_t tick) { h.vm().tick = tick; }
    void newGame(std::optional<MusicArrangement> device) {
        scheduler.newGame(h.resources->game(), 100, device);
        synth->messages.clear();
    }
    // A new game whose song 0 was requested at tick 0, synced at tick 30.
    void playSong0(MusicArrangement device) {
        newGame(device);
        request(0, 0);
        at(30);
        scheduler.sync(world());
    }
    void request(std::int64_t tick, std::int64_t song) {
        world().musicLog.push_back(MusicRequest{tick, ScriptValue::ofInt(song)});
    }
    // Renders the OPL stream for `samples` samples; the peak magnitude.
    float renderOPL(std::int64_t samples, std::vector<float>* keep = nullptr) {
        std::vector<float> chunk(4096);
        float top = 0;
        while (samples > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(samples, 4096));
            scheduler.opl()->render(chunk.data(), n);
            for (std::size_t i = 0; i < n; ++i) top = std::max(top, std::fabs(chunk[i]));
            if (keep) keep->insert(keep->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
            samples -= static_cast<std::int64_t>(n);
        }
        return top;
    }
};

// The same messages in order, the delays to within a nanosecond.
void expectMessages(const std::vector<Message>& actual, const std::vector<Message>& want) {
    ASSERT_EQ(actual.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(actual[i].bytes, want[i].bytes) << i;
        EXPECT_NEAR(actual[i].after, want[i].after, 1e-9) << i;
    }
}

// The long song's note-on of 10 s came through (sent at once, the song being past it).
void expectFirstNoteOnOfTenSeconds(const RecordingSynth& synth) {
    const auto ons = synth.of(0x90);
    ASSERT_FALSE(ons.empty());
    expectMessages({ons.front()}, {Message{{0x90, 60, 100}, 0}});
}

bool isAllNotesOff(const std::vector<Message>& messages) {
    if (messages.size() != 16) return false;
    for (std::size_t c = 0; c < 16; ++c)
        if (messages[c] != Message{Bytes{static_cast<std::uint8_t>(0xB0 + c), 123, 0}, padSeconds}) return false;
    return true;
}

TEST(AudioScheduler, KeepsTheMixerUpEveryTickAndLogsEachSound) {
    Scheduler s;
    s.newGame(std::nullopt);
    // The audio thread ran ahead five seconds while the world stood at tick 30.
    std::vector<std::int16_t> out(5 * 22050);
    s.scheduler.mixer()->render(out);
    const std::int64_t head = s.scheduler.mixer()->playhead();
    s.at(30);
    s.scheduler.sync(s.world());  // no new sound: tick 30 is put `pad` after the playhead all the same

    // A sound of the next tick then keeps its distance of one tick (735 samples) from tick 30.
    s.at(31);
    s.world().soundLog.push_back(SoundEvent{31, 0, "BOOM", 200, 3, 7});
    s.scheduler.sync(s.world());
    const auto voices = s.scheduler.mixer()->voiceList();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].start, head + AudioScheduler::pad + 735);
    EXPECT_EQ(s.scheduler.logged(), 1u);
    EXPECT_EQ(s.log->messages("audio"), std::vector<std::string>{"voice tick 31 #0 BOOM vol 200 pitch 3 handle 7"});
}

// What a music sequencer over the same archive sends when fed in the given order.
std::vector<MusicMIDIEvent> reference(const GameFolder& game, const std::vector<std::pair<bool, std::int64_t>>& calls,
                                      const std::vector<std::int64_t>& ticks, double to) {
    MusicSequencer music(std::make_shared<MusicLibrary>(game, MusicArrangement::generalMIDI), 100);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const double at = static_cast<double>(ticks[i]) / 30.0;
        if (calls[i].first)
            music.request(calls[i].second, at);
        else
            music.setVolume(calls[i].second, at);
    }
    return music.advance(to);
}

TEST(AudioScheduler, MergesRequestsAndVolumesByTickRequestFirstAndSkipsTexts) {
    Scheduler s;
    s.newGame(MusicArrangement::generalMIDI);
    World& w = s.world();
    w.musicLog = {MusicRequest{3, ScriptValue::ofStr("SONG")}, MusicRequest{6, ScriptValue::ofInt(0)},
                  MusicRequest{9, ScriptValue::ofList({ScriptValue::ofInt(1)})}, MusicRequest{12, ScriptValue::ofInt(1)}};
    w.musicVolLog = {MusicLevel{6, 0}, MusicLevel{9, 80}, MusicLevel{20, 50}};
    s.at(60);
    s.scheduler.sync(w);
    EXPECT_EQ(s.scheduler.musicLogged(), 4u);
    EXPECT_EQ(s.scheduler.musicVolLogged(), 3u);

    // Request 0 before the volume 0 of the same tick; the volume of tick 9 before the request of 12.
    const auto expected = reference(s.h.resources->game(), {{true, 0}, {false, 0}, {false, 80}, {true, 1}, {false, 50}},
                                    {6, 6, 9, 12, 20}, 2.0);
    const auto volumeFirst = reference(s.h.resources->game(), {{false, 0}, {true, 0}, {false, 80}, {true, 1}, {false, 50}},
                                       {6, 6, 9, 12, 20}, 2.0);
    ASSERT_NE(expected, volumeFirst);  // the order shows
    std::vector<Message> want;
    for (const MusicMIDIEvent& e : expected)
        if (e.bytes.size() >= 2) want.push_back(Message{e.bytes, std::max(0.0, padSeconds + e.time - 2.0)});
    expectMessages(s.synth->messages, want);

    // Nothing new: nothing sent, the counts stay.
    s.synth->messages.clear();
    s.at(61);
    s.scheduler.sync(w);
    EXPECT_EQ(s.scheduler.musicLogged(), 4u);
}

TEST(AudioScheduler, SwitchToGeneralMIDIReplaysTheSongWithoutPastNoteOns) {
    Scheduler s(longSongGame());
    s.newGame(std::nullopt);
    s.request(300, 0);
    s.at(1800);
    s.scheduler.sync(s.world());  // no music: the request is passed by
    EXPECT_EQ(s.scheduler.musicLogged(), 1u);

    s.scheduler.setMusicDevice(MusicArrangement::generalMIDI, &s.world());
    const std::vector<Message> sent(s.synth->messages.begin() + 16, s.synth->messages.end());
    EXPECT_TRUE(isAllNotesOff({s.synth->messages.begin(), s.synth->messages.begin() + 16}));
    const std::vector<Message> want = {
        {{0xC0, 19}, 0},                 // 10 s, clamped to now
        {{0xB0, 7, 100}, 0},             // 10 s
        {{0x80, 60, 0}, 0},              // 11 s: the note-off of the dropped note-on
        {{0x90, 64, 100}, padSeconds},   // 60 s
    };
    auto stripped = sent;
    std::erase_if(stripped, [](const Message& m) { return (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] == 0; });
    // Velocity-0 note-ons are note-offs; compare the note-offs by key whatever their form.
    for (auto& m : stripped)
        if ((m.bytes[0] & 0xF0) == 0x80) m.bytes = {m.bytes[0], m.bytes[1], 0};
    expectMessages(stripped, want);

    // The next sync suppresses nothing: a new game over the same log sends the 10 s note-on too.
    s.newGame(MusicArrangement::generalMIDI);
    s.scheduler.sync(s.world());
    expectFirstNoteOnOfTenSeconds(*s.synth);
}

TEST(AudioScheduler, SwitchingToTheSameDeviceDoesNothing) {
    Scheduler s;
    s.playSong0(MusicArrangement::generalMIDI);
    s.synth->messages.clear();
    s.scheduler.setMusicDevice(MusicArrangement::generalMIDI, &s.world());
    EXPECT_TRUE(s.synth->messages.empty());
    EXPECT_EQ(s.scheduler.musicLogged(), 1u);

    s.newGame(std::nullopt);
    s.scheduler.setMusicDevice(std::nullopt, &s.world());
    EXPECT_TRUE(s.synth->messages.empty());
}

TEST(AudioScheduler, AdLibToGeneralMIDIKeysOffTheChipAndSilencesTheSynth) {
    Scheduler s;
    s.playSong0(MusicArrangement::adlib);
    EXPECT_TRUE(s.scheduler.hasAdLib());
    const std::size_t queued = s.scheduler.opl()->queueLength();
    EXPECT_GT(queued, 0u);
    EXPECT_TRUE(s.synth->messages.empty());  // AdLib music never reaches the synth

    s.scheduler.setMusicDevice(MusicArrangement::generalMIDI, nullptr);
    EXPECT_EQ(s.scheduler.opl()->queueLength(), queued + 9);
    EXPECT_TRUE(isAllNotesOff(s.synth->messages));
    EXPECT_TRUE(s.scheduler.hasMusic());
    EXPECT_FALSE(s.scheduler.hasAdLib());
    EXPECT_EQ(s.scheduler.musicLogged(), 0u);  // the next sync replays the whole log
}

TEST(AudioScheduler, SwitchToAdLibGoesOnFromNowWithoutPastNotes) {
    Scheduler s(longSongGame());
    s.newGame(MusicArrangement::generalMIDI);
    s.request(300, 0);
    for (std::int64_t tick = 0; tick <= 1800; tick += 300) {
        s.at(tick);
        s.scheduler.sync(s.world());
    }
    // The audio thread has played the minute and more than the pad beyond; the chip was silent.
    EXPECT_EQ(s.renderOPL(60 * OPL2::rate + 10000), 0.0f);

    // The replay runs the services before now; the next tick's sync brings the service of 60 s.
    s.scheduler.setMusicDevice(MusicArrangement::adlib, &s.world());
    s.at(1801);
    s.scheduler.sync(s.world());
    std::vector<float> out;
    s.renderOPL(2 * oplLead, &out);
    // No note of the past sounds; the note of 60 s sounds `pad` after the samples already played.
    const auto start = testing::onset(out, 1e-4);
    ASSERT_TRUE(start.has_value());
    EXPECT_GE(*start, static_cast<std::size_t>(oplLead));
    EXPECT_LT(*start, static_cast<std::size_t>(oplLead + 64));

    // Later ticks go on from there: the note of 60 s sounds on.
    for (std::int64_t tick = 1810; tick <= 1860; tick += 10) {
        s.at(tick);
        s.scheduler.sync(s.world());
    }
    EXPECT_GT(s.renderOPL(OPL2::rate / 2), 0.01f);
}

TEST(AudioScheduler, FailedMusicLoadIsLoggedAndTheLogsStillMoveOn) {
    MiniGame mini = MiniGame::standard();
    mini.music = std::nullopt;
    Scheduler s(mini);
    for (const auto device : {MusicArrangement::generalMIDI, MusicArrangement::adlib}) {
        s.log->lines.clear();
        s.newGame(device);
        EXPECT_FALSE(s.scheduler.hasMusic());
        EXPECT_FALSE(s.scheduler.hasAdLib());
        ASSERT_EQ(s.log->lines.size(), 1u);
        EXPECT_TRUE(s.log->lines[0].error);
        EXPECT_EQ(s.log->lines[0].message.rfind("music load failed: MUSIC/MUSIC.FLX not found in ", 0), 0u)
            << s.log->lines[0].message;
        s.request(s.h.vm().tick, 0);
        s.world().musicVolLog.push_back(MusicLevel{s.h.vm().tick, 40});
        s.at(s.h.vm().tick + 1);
        s.scheduler.sync(s.world());
        EXPECT_EQ(s.scheduler.musicLogged(), s.world().musicLog.size());
        EXPECT_EQ(s.scheduler.musicVolLogged(), s.world().musicVolLog.size());
        EXPECT_TRUE(s.synth->messages.empty());
        EXPECT_EQ(s.scheduler.opl()->queueLength(), 0u);
    }

    // A switch whose music fails to load leaves no replay behind: the next game's first sync
    // sends the notes of its past.
    s.newGame(std::nullopt);
    s.world().musicLog = {MusicRequest{300, ScriptValue::ofInt(0)}};
    s.world().musicVolLog.clear();
    s.at(1800);
    s.scheduler.setMusicDevice(MusicArrangement::generalMIDI, &s.world());
    EXPECT_FALSE(s.scheduler.hasMusic());
    const testing::MiniGameFolder withMusic(longSongGame());
    s.scheduler.newGame(withMusic.game(), 100, MusicArrangement::generalMIDI);
    s.scheduler.sync(s.world());
    expectFirstNoteOnOfTenSeconds(*s.synth);
}

TEST(AudioScheduler, StopSilencesAndDropsTheSequencers) {
    Scheduler s;
    s.playSong0(MusicArrangement::adlib);
    s.renderOPL(4096);
    s.scheduler.stop();
    EXPECT_TRUE(isAllNotesOff(s.synth->messages));
    EXPECT_FALSE(s.scheduler.hasMusic());
    EXPECT_FALSE(s.scheduler.hasAdLib());
    EXPECT_EQ(s.scheduler.opl()->clock(), 0);
    EXPECT_EQ(s.scheduler.opl()->queueLength(), 0u);
    EXPECT_EQ(s.scheduler.device(), MusicArrangement::adlib);

    // Ticks after a stop send nothing, and the next device change builds the music again.
    s.synth->messages.clear();
    s.request(60, 1);
    s.at(90);
    s.scheduler.sync(s.world());
    EXPECT_TRUE(s.synth->messages.empty());
    s.scheduler.setMusicDevice(MusicArrangement::generalMIDI, &s.world());
    EXPECT_TRUE(s.scheduler.hasMusic());
    s.at(150);
    s.scheduler.sync(s.world());
    EXPECT_FALSE(s.synth->of(0x90).empty());  // the looping song 1 plays on
}

}  // namespace
}  // namespace quarvane
