#include <gtest/gtest.h>

#include <ostream>

#include "audio/MusicSequencer.h"
#include "support/MusicArchiveWriter.h"
#include "support/XMIDIWriter.h"

namespace quarvane {

void PrintTo(const MusicMIDIEvent& event, std::ostream* os) {
    *os << "{" << event.time << " s:";
    for (const std::uint8_t b : event.bytes) *os << " " << static_cast<int>(b);
    *os << "}";
}

namespace {

using testing::MusicArchiveWriter;
using testing::XMIDIWriter;
using testing::xmidiFile;
using Events = std::vector<MusicMIDIEvent>;
using Serving = std::vector<std::pair<double, bool>>;

// The time of a music step (1/120 s).
double at(int step) { return step / 120.0; }

MusicMIDIEvent on(double t, int key, int velocity = 100) {
    return {t, {0x90, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)}};
}
MusicMIDIEvent off(double t, int key) { return {t, {0x80, static_cast<std::uint8_t>(key), 0}}; }
MusicMIDIEvent cc(double t, int controller, int value) {
    return {t, {0xB0, static_cast<std::uint8_t>(controller), static_cast<std::uint8_t>(value)}};
}
MusicMIDIEvent program(double t, int number) { return {t, {0xC0, static_cast<std::uint8_t>(number)}}; }

// Every song is MusicArchiveWriter::simple's: program i, then key 40 + i for 60 ticks (0.5 s).
struct Music {
    MusicArchiveWriter writer = MusicArchiveWriter::simple();

    Music& song(int id, const XMIDIWriter& events, std::int64_t loopMeasure = 0) {
        writer.generalMIDI[id] = xmidiFile({events.bytes});
        writer.songs[id].loopMeasure = loopMeasure;
        return *this;
    }

    MusicSequencer sequencer(std::optional<std::int64_t> volume = std::nullopt) const {
        return MusicSequencer(std::make_shared<MusicLibrary>(writer.write(), MusicArrangement::generalMIDI), volume);
    }
};

void append(Events& to, const Events& more) { to.insert(to.end(), more.begin(), more.end()); }

TEST(MusicSequencer, PlaysASongAndLeavesItEndedUntilAnotherIsRequested) {
    Music music;
    music.song(0, XMIDIWriter().program(0, 5).controller(0, 7, 100).note(0, 60, 100, 60).delay(60).note(0, 62, 90, 30));
    MusicSequencer sequencer = music.sequencer();
    sequencer.request(0, 0.0);
    Events events = sequencer.advance(0.25);
    sequencer.request(0, 0.3);  // already playing: no restart
    append(events, sequencer.advance(1.0));
    EXPECT_EQ(events, (Events{program(0, 5), cc(0, 7, 100), on(0, 60), off(0.5, 60), on(0.5, 62, 90), off(0.75, 62)}));

    // Ended without looping: a request for it changes nothing, another song starts at once.
    sequencer.request(0, 1.5);
    EXPECT_EQ(sequencer.advance(2.0), Events{});
    sequencer.request(1, 2.0);
    EXPECT_EQ(sequencer.advance(2.0), (Events{program(2.0, 1), on(2.0, 41)}));
    EXPECT_EQ(sequencer.takeServingChanges(), (Serving{{0.0, true}, {2.0, true}}));
    EXPECT_EQ(sequencer.takeServingChanges(), Serving{});

    // Calls earlier than the last are ignored.
    sequencer.request(2, 1.0);
    EXPECT_EQ(sequencer.advance(1.9), Events{});
    EXPECT_EQ(sequencer.advance(2.6), (Events{off(2.5, 41)}));
}

XMIDIWriter channelState() {
    return XMIDIWriter().program(0, 5).controller(0, 7, 100).controller(0, 10, 30).controller(0, 64, 127).raw({0xE0, 0x00, 0x50});
}

TEST(MusicSequencer, PauseSilencesAndResumeRestoresStateAndShiftsLaterItems) {
    Music music;
    music.song(0, channelState().note(0, 60, 100, 2000).delay(1320).note(0, 70, 100, 12));
    MusicSequencer sequencer = music.sequencer();
    sequencer.request(0, 0.0);
    Events events = sequencer.advance(9.0);
    sequencer.request(-2, 10.0);
    sequencer.request(-2, 11.0);  // already paused
    sequencer.request(-3, 12.5);
    append(events, sequencer.advance(20.0));
    const Events restored{cc(12.5, 7, 100), cc(12.5, 10, 30), cc(12.5, 64, 127), {12.5, {0xE0, 0x00, 0x50}}, program(12.5, 5)};
    Events expected{program(0, 5), cc(0, 7, 100), cc(0, 10, 30), cc(0, 64, 127), {0, {0xE0, 0x00, 0x50}}, on(0, 60),
                    off(10.0, 60), cc(10.0, 64, 0)};
    append(expected, restored);
    // Tick 1320 (11 s) now plays 2.5 s (300 steps) later; the end releases the sustain.
    append(expected, {on(at(1620), 70), off(at(1632), 70), cc(at(2300), 64, 0)});
    EXPECT_EQ(events, expected);
    EXPECT_EQ(sequencer.takeServingChanges(), (Serving{{0.0, true}, {10.0, false}, {12.5, true}}));
}

TEST(MusicSequencer, SongsRequestedDuringAPauseAreHeldAndTheLastPlaysOnResume) {
    Music music;
    music.song(0, channelState().note(0, 60, 100, 2000));
    MusicSequencer sequencer = music.sequencer();
    sequencer.request(0, 0.0);
    sequencer.request(-2, 1.0);
    sequencer.request(1, 1.5);
    sequencer.request(0, 1.8);  // the playing song, but during a pause it replaces the held one
    sequencer.request(2, 2.0);
    EXPECT_EQ(sequencer.advance(2.9).back(), cc(1.0, 64, 0));
    sequencer.request(-3, 3.0);
    const Events restored{cc(3.0, 7, 100), cc(3.0, 10, 30), cc(3.0, 64, 127), {3.0, {0xE0, 0x00, 0x50}}, program(3.0, 5)};
    Events expected = restored;
    append(expected, {cc(3.0, 64, 0), program(3.0, 2), on(3.0, 42)});
    EXPECT_EQ(sequencer.advance(3.0), expected);
}

TEST(MusicSequencer, ChannelVolumeIsScaledByTheMusicVolume) {
    struct Case {
        std::optional<std::int64_t> volume;
        int sent;
    };
    Music music;
    music.song(0, XMIDIWriter().controller(3, 7, 100));
    for (const Case& c : {Case{50, 50}, Case{200, 127}, Case{std::nullopt, 100}, Case{100, 100}, Case{1, 1}}) {
        MusicSequencer sequencer = music.sequencer(c.volume);
        sequencer.request(0, 0.0);
        EXPECT_EQ(sequencer.advance(0.0), (Events{{0.0, {0xB3, 7, static_cast<std::uint8_t>(c.sent)}}}))
            << "volume " << c.volume.value_or(-1);
        // A new level sends every channel volume again, scaled.
        sequencer.setVolume(20, 1.0);
        EXPECT_EQ(sequencer.advance(1.0), (Events{{1.0, {0xB3, 7, 20}}}));
    }
}

// Branch markers 0 and 1 at ticks 10 and 20, one long note after each, sustain held.
XMIDIWriter marked() {
    return XMIDIWriter()
        .controller(0, 64, 127)
        .controller(0, 7, 100)
        .note(0, 50, 100, 600)
        .delay(10)
        .controller(0, 120, 0)
        .note(0, 51, 100, 600)
        .delay(10)
        .controller(0, 120, 1)
        .note(0, 52, 100, 600);
}

TEST(MusicSequencer, VolumeZeroStopsTheMusicAndAPositiveVolumeRestartsIt) {
    Music music;
    music.song(2, marked());
    MusicSequencer sequencer = music.sequencer(100);
    sequencer.request(2, 0.0);
    EXPECT_EQ(sequencer.advance(0.05), (Events{cc(0, 64, 127), cc(0, 7, 100), on(0, 50)}));
    sequencer.setVolume(0, 1.0);
    sequencer.request(3, 1.5);  // ignored while the volume is 0
    sequencer.setVolume(0, 1.6);
    EXPECT_EQ(sequencer.advance(2.0), (Events{on(at(10), 51), on(at(20), 52), off(1.0, 50), off(1.0, 51), off(1.0, 52),
                                              cc(1.0, 64, 0)}));
    // The last song comes back from its next entry marker (marker 0), its channel volume rescaled.
    sequencer.setVolume(80, 2.0);
    EXPECT_EQ(sequencer.advance(2.1), (Events{cc(2.0, 7, 80), on(2.0, 51), on(at(250), 52)}));
    EXPECT_EQ(sequencer.takeServingChanges(), (Serving{{0.0, true}, {1.0, false}, {2.0, true}}));

    // With no song ever requested, a positive volume starts song 4.
    MusicSequencer fresh = music.sequencer();
    fresh.setVolume(50, 0.5);
    EXPECT_EQ(fresh.advance(0.5), (Events{program(0.5, 4), on(0.5, 44)}));
}

TEST(MusicSequencer, StartsRotateThroughTheEntryMarkers) {
    Music music;
    music.song(2, marked());
    MusicSequencer sequencer = music.sequencer();
    std::vector<int> firstKeys;
    for (int i = 0; i < 5; ++i) {
        const double t = 2.0 * i;
        sequencer.request(2, t);
        // The first note of each start sounds at the request's time.
        for (const MusicMIDIEvent& event : sequencer.advance(t))
            if (event.time == t && event.bytes[0] == 0x90) firstKeys.push_back(event.bytes[1]);
        sequencer.request(3, t + 1.0);
    }
    // Beginning, marker 0, marker 1, then back to marker 0 since there is no marker 2.
    EXPECT_EQ(firstKeys, (std::vector<int>{50, 51, 52, 51, 52}));
}

TEST(MusicSequencer, ASongTheLibraryCannotGiveStopsAllMusicWithoutHungNotes) {
    Music music;
    music.song(0, XMIDIWriter().controller(0, 64, 127).note(0, 60, 100, 600));
    MusicSequencer sequencer = music.sequencer();
    sequencer.request(0, 1.0);
    EXPECT_EQ(sequencer.advance(1.0), (Events{cc(1.0, 64, 127), on(1.0, 60)}));
    // Song 49 does not exist: the current song ends through kill, then everything stops.
    sequencer.request(49, 2.5);
    EXPECT_EQ(sequencer.advance(3.0), (Events{off(2.5, 60), cc(2.5, 64, 0)}));
    EXPECT_EQ(sequencer.takeServingChanges(), (Serving{{1.0, true}, {2.5, false}}));
    sequencer.request(0, 4.0);  // music works again afterwards
    EXPECT_EQ(sequencer.advance(4.0), (Events{cc(4.0, 64, 127), on(4.0, 60)}));

    // A transition the library lacks, over a song that plays on: its note and sustain are ended.
    music.writer.transitionRows = {MusicArchiveWriter::transitionRow("song00.xmi", "song01.xmi", {"-5"})};
    MusicSequencer over = music.sequencer();
    over.request(0, 0.0);
    over.request(1, 1.0);
    EXPECT_EQ(over.advance(2.0), (Events{cc(0, 64, 127), on(0, 60), off(1.0, 60), cc(1.0, 64, 0)}));
    EXPECT_EQ(over.takeServingChanges(), (Serving{{0.0, true}, {1.0, false}}));
}

TEST(MusicSequencer, ALoopingSongRestartsAtItsLoopMarkerAtTheNextPoll) {
    // The loop marker 126 sits at tick 30; the end is at tick 60 (0.5 s, itself a poll time).
    const XMIDIWriter song = XMIDIWriter().note(0, 60, 100, 30).delay(30).controller(0, 120, 126).note(0, 62, 100, 30);
    Music music;
    music.song(0, song, 1);
    MusicSequencer looping = music.sequencer();
    looping.request(0, 0.0);
    // The poll at 0.5 s comes before the end; the song restarts at the next poll (step 64), and so
    // on at steps 96 and 128.
    EXPECT_EQ(looping.advance(1.2), (Events{on(0, 60), off(at(30), 60), on(at(30), 62), off(at(60), 62), on(at(64), 62),
                                            off(at(94), 62), on(at(96), 62), off(at(126), 62), on(at(128), 62)}));
    EXPECT_EQ(looping.takeServingChanges(), (Serving{{0.0, true}, {at(64), true}, {at(96), true}, {at(128), true}}));

    music.song(0, song, 0);
    MusicSequencer once = music.sequencer();
    once.request(0, 0.0);
    EXPECT_EQ(once.advance(5.0), (Events{on(0, 60), off(at(30), 60), on(at(30), 62), off(at(60), 62)}));
}

TEST(MusicSequencer, ForLoopsRepeatTheirBody) {
    auto looped = [](int count) {
        return XMIDIWriter().controller(0, 116, count).note(0, 60, 100, 10).delay(20).controller(0, 117, 0).note(0, 70, 100, 10);
    };
    Music music;
    music.song(0, looped(3));
    MusicSequencer three = music.sequencer();
    three.request(0, 0.0);
    EXPECT_EQ(three.advance(2.0), (Events{on(0, 60), off(at(10), 60), on(at(20), 60), off(at(30), 60), on(at(40), 60),
                                          off(at(50), 60), on(at(60), 70), off(at(70), 70)}));

    // Endless: the body repeats every 20 steps until another song replaces it.
    music.song(0, looped(0));
    MusicSequencer endless = music.sequencer();
    endless.request(0, 0.0);
    Events events = endless.advance(1.0);
    endless.request(1, 1.0);
    append(events, endless.advance(3.0));
    Events expected;
    for (int step = 0; step <= 120; step += 20) {
        expected.push_back(on(at(step), 60));
        if (step < 120) expected.push_back(off(at(step + 10), 60));
    }
    append(expected, {off(1.0, 60), program(1.0, 1), on(1.0, 41), off(1.5, 41)});
    EXPECT_EQ(events, expected);

    // A body that takes no time would repeat at the same moment for ever: it plays once.
    music.song(0, XMIDIWriter().controller(0, 116, 0).controller(0, 116, 100).program(0, 9).controller(0, 117, 0)
                      .controller(0, 117, 0).note(0, 60, 100, 10));
    MusicSequencer instant = music.sequencer();
    instant.request(0, 0.0);
    EXPECT_EQ(instant.advance(1.0), (Events{program(0, 9), on(0, 60), off(at(10), 60)}));
}

TEST(MusicSequencer, NoNoteIsLeftSounding) {
    // 33 notes at once: the 33rd takes slot 0, whose note is turned off first.
    XMIDIWriter many;
    for (int key = 30; key <= 62; ++key) many.note(0, key, 100, 100);
    Music music;
    music.song(0, many);
    MusicSequencer sequencer = music.sequencer();
    sequencer.request(0, 0.0);
    Events expected;
    for (int key = 30; key <= 61; ++key) expected.push_back(on(0, key));
    append(expected, {off(0, 30), on(0, 62), off(at(100), 62)});
    for (int key = 31; key <= 61; ++key) expected.push_back(off(at(100), key));
    EXPECT_EQ(sequencer.advance(2.0), expected);

    // A note of no length on the last tick is turned off when the end plays.
    music.song(0, XMIDIWriter().note(0, 50, 100, 10).delay(30).note(0, 60, 100, 0));
    MusicSequencer last = music.sequencer();
    last.request(0, 0.0);
    EXPECT_EQ(last.advance(1.0), (Events{on(0, 50), off(at(10), 50), on(at(30), 60), off(at(30), 60)}));
}

// Song 0 marks bars 1, 2 and 3 at 0, 2 and 4 s under one long note; the one transition is a
// quarter-second note.
Music transitions(const std::string& value, int to) {
    Music music;
    music.song(0, XMIDIWriter().controller(0, 119, 1).note(0, 40, 100, 600).delay(240).controller(0, 119, 2).delay(240)
                      .controller(0, 119, 3));
    music.writer.generalMIDITransitions = xmidiFile({XMIDIWriter().note(0, 90, 100, 30).bytes});
    const std::string target = "song0" + std::to_string(to) + ".xmi";
    music.writer.transitionRows = {MusicArchiveWriter::transitionRow("song00.xmi", target, {value})};
    return music;
}

TEST(MusicSequencer, SongsChangeAtTheNextBarThroughTheirTransitions) {
    struct Case {
        std::string value;
        int to;
        Events expected;  // after the first note of song 0
    };
    // Bar 2 plays at 2.0 s, after the poll of that moment: the change comes at the next poll,
    // 61/30 s (step 244). The transition ends at step 274; the new song begins at the poll after
    // it, 2.3 s.
    const double change = 61 / 30.0;
    const std::vector<Case> cases{
        {"1", 1, {off(change, 40), on(at(244), 90), off(at(274), 90), program(2.3, 1), on(2.3, 41), off(2.8, 41)}},
        {"-1", 2, {on(at(244), 90), off(at(274), 90), off(2.3, 40), program(2.3, 2), on(2.3, 42), off(2.8, 42)}},
        {"0", 3, {off(change, 40), program(change, 3), on(change, 43), off(change + 0.5, 43)}},
    };
    for (const Case& c : cases) {
        MusicSequencer sequencer = transitions(c.value, c.to).sequencer();
        sequencer.request(0, 0.0);
        sequencer.request(c.to, 0.5);
        Events expected{on(0, 40)};
        append(expected, c.expected);
        EXPECT_EQ(sequencer.advance(3.0), expected) << "value " << c.value;
    }

    // During a wait or a transition the latest request waits for the transition's end, even one
    // for the song being left, and the song of the table row then gives way to it at once.
    MusicSequencer waiting = transitions("1", 1).sequencer();
    waiting.request(0, 0.0);
    waiting.request(1, 0.5);
    waiting.request(3, 1.0);
    waiting.request(0, 1.5);
    EXPECT_EQ(waiting.advance(3.0), (Events{on(0, 40), off(change, 40), on(at(244), 90), off(at(274), 90), on(2.3, 40)}));

    MusicSequencer sequencer = transitions("1", 1).sequencer();
    sequencer.request(0, 0.0);
    sequencer.request(1, 0.5);
    sequencer.advance(2.1);
    sequencer.request(3, 2.1);
    sequencer.request(0, 2.2);
    EXPECT_EQ(sequencer.advance(3.0), (Events{off(at(274), 90), on(2.3, 40)}));
    EXPECT_EQ(sequencer.takeServingChanges(), (Serving{{0.0, true}, {2.3, true}, {2.3, true}}));
}

}  // namespace
}  // namespace quarvane
