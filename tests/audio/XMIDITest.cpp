#include <gtest/gtest.h>

#include "audio/Sequence.h"
#include "audio/XMIDI.h"
#include "support/Errors.h"
#include "support/IFFWriter.h"
#include "support/XMIDIWriter.h"

namespace quarvane {
namespace {

using Kind = Sequence::Kind;
using Item = Sequence::Item;
using W = testing::IFFWriter;
using testing::errorOf;
using testing::XMIDIWriter;

TEST(XMIDI, PutVarlenWritesSevenBitGroupsMostSignificantFirst) {
    const std::vector<std::pair<std::uint64_t, Bytes>> cases = {
        {0, {0x00}},          {127, {0x7F}},           {128, {0x81, 0x00}},
        {200, {0x81, 0x48}},  {16384, {0x81, 0x80, 0x00}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [n, bytes] : cases) EXPECT_EQ(XMIDI::putVarlen(n), bytes) << n;
}

TEST(XMIDI, ChannelLengthsCoverTheChannelStatusesOnly) {
    EXPECT_EQ(XMIDI::channelLengths, (std::map<std::uint8_t, int>{
                                         {0x80, 2}, {0x90, 2}, {0xA0, 2}, {0xB0, 2}, {0xC0, 1}, {0xD0, 1}, {0xE0, 2}}));
}

TEST(XMIDI, DelayBytesAddUpAndThereIsNoRunningStatus) {
    // 0x7F 0x01 put the program change at 128; the bytes after it are delays, not data.
    const auto events = XMIDI::decode(Bytes{0x7F, 0x01, 0xC0, 0x05, 0x10, 0x20, 0xE3, 0x00, 0x40});
    const std::vector<XMIDI::Event> expected = {{128, 1, 0, {0xC0, 0x05}}, {176, 1, 1, {0xE3, 0x00, 0x40}}};
    EXPECT_EQ(events, expected);
}

TEST(XMIDI, NotesGenerateTheirNoteOffs) {
    // Duration 0: the note-off has order 3 and the same tick.
    EXPECT_EQ(XMIDI::decode(Bytes{0x90, 0x3C, 0x64, 0x00}),
              (std::vector<XMIDI::Event>{{0, 2, 0, {0x90, 0x3C, 0x64}}, {0, 3, 1, {0x80, 0x3C, 0x00}}}));
    // A two-byte duration; the channel stays in the note-off and the velocity is not looked at.
    EXPECT_EQ(XMIDI::decode(Bytes{0x05, 0x9A, 0x3C, 0x00, 0x81, 0x00, 0xCA, 0x01}),
              (std::vector<XMIDI::Event>{
                  {5, 2, 0, {0x9A, 0x3C, 0x00}}, {133, 0, 1, {0x8A, 0x3C, 0x00}}, {5, 1, 2, {0xCA, 0x01}}}));
}

TEST(XMIDI, MetaAndSysexEventsKeepTheirLengths) {
    const Bytes evnt = XMIDIWriter()
                           .meta(0x51, {0x07, 0xA1, 0x20})
                           .sysex({0x41, 0x42})
                           .sysex({}, 0xF7)
                           .delay(3)
                           .endOfTrack()
                           .note(0, 60, 1, 1)  // after the end: never decoded
                           .raw({0xF4})
                           .bytes;
    const std::vector<XMIDI::Event> expected = {
        {0, 1, 0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
        {0, 1, 1, {0xF0, 0x02, 0x41, 0x42}},
        {0, 1, 2, {0xF7, 0x00}},
        {3, 1, 3, {0xFF, 0x2F, 0x00}},
    };
    EXPECT_EQ(XMIDI::decode(evnt), expected);

    const Bytes big(200, 0x11);
    const auto events = XMIDI::decode(XMIDIWriter().meta(0x01, big).bytes);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Bytes(events[0].bytes.begin(), events[0].bytes.begin() + 4), (Bytes{0xFF, 0x01, 0x81, 0x48}));
    EXPECT_EQ(events[0].bytes.size(), 204u);
}

TEST(XMIDI, FaultsNameTheTruncationOrTheBadByte) {
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{0xF4}, "bad XMIDI status 244 at 0"},
        {{0x05, 0xC0, 0x01, 0xFE}, "bad XMIDI status 254 at 3"},
        {{0xFF}, "truncated XMIDI meta event"},
        {{0xFF, 0x01}, "truncated XMIDI varlen"},
        {{0xFF, 0x01, 0x81}, "truncated XMIDI varlen"},
        {{0xFF, 0x01, 0x03, 0x41, 0x42}, "truncated XMIDI meta payload"},
        {{0xF0}, "truncated XMIDI varlen"},
        {{0xF7, 0x80}, "truncated XMIDI varlen"},
        {{0xF0, 0x02, 0x41}, "truncated XMIDI sysex"},
        {{0x90}, "truncated XMIDI note"},
        {{0x90, 0x3C}, "truncated XMIDI note"},
        {{0x90, 0x3C, 0x64}, "truncated XMIDI varlen"},
        {{0x90, 0x3C, 0x64, 0x81}, "truncated XMIDI varlen"},
        {{0xB0, 0x07}, "truncated XMIDI channel event"},
        {{0xC0}, "truncated XMIDI channel event"},
        // Numbers are at most four bytes long; the position is where the number starts.
        {{0x90, 0x3C, 0x64, 0x81, 0x80, 0x80, 0x80, 0x00}, "bad XMIDI varlen at 3"},
        {{0x01, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, "bad XMIDI varlen at 3"},
        {{0xF0, 0x80, 0x80, 0x80, 0x80}, "bad XMIDI varlen at 1"},
    };
    for (const auto& [bytes, message] : cases) {
        EXPECT_EQ(errorOf([&input = bytes] { XMIDI::decode(input); }), message);
        EXPECT_EQ(errorOf([&input = bytes] { Sequence{input}; }), message);
    }
    // The longest number decodes.
    const auto events = XMIDI::decode(Bytes{0x90, 0x3C, 0x64, 0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(events.at(1).tick, 0x0FFFFFFF);
}

TEST(XMIDI, SequenceItemsByKind) {
    const Bytes evnt = XMIDIWriter()
                           .program(2, 7)
                           .controller(0, 7, 100)    // volume: a message
                           .controller(0, 116, 3)    // forLoop
                           .controller(0, 119, 4)    // bar
                           .delay(10)
                           .note(1, 60, 90, 20)
                           .controller(0, 118, 5)    // no item
                           .controller(0, 110, 1)    // no item
                           .controller(0, 115, 1)    // no item
                           .controller(0, 121, 0)    // a message
                           .raw({0x81, 0x3C, 0x40})  // a note-off of the file stays a message
                           .sysex({0x01})
                           .delay(5)
                           .controller(0, 117, 127)  // next
                           .controller(0, 120, 9)    // branch
                           .meta(0x06, {'A'})
                           .bytes;
    const Sequence sequence(evnt);
    const std::vector<Item> expected = {
        {0, Kind::message, 0, {0xC2, 7}},
        {0, Kind::message, 0, {0xB0, 7, 100}},
        {0, Kind::forLoop, 3, {}},
        {0, Kind::bar, 4, {}},
        {10, Kind::note, 20, {0x91, 60, 90}},
        {10, Kind::message, 0, {0xB0, 121, 0}},
        {10, Kind::message, 0, {0x81, 0x3C, 0x40}},
        {15, Kind::next, 127, {}},
        {15, Kind::branch, 9, {}},
        {30, Kind::end, 0, {}},  // the note's end lies past the last event
    };
    EXPECT_EQ(sequence.items, expected);
    EXPECT_EQ(sequence.markers, (std::map<std::int64_t, std::size_t>{{9, 8}}));
}

TEST(XMIDI, SequenceEndsAtTheLastTickAndTheFirstBranchIsTheMarker) {
    // 0x90 0x3C 0x64 0x00: a note of value 0 and the end at tick 0.
    EXPECT_EQ(Sequence(Bytes{0x90, 0x3C, 0x64, 0x00}).items,
              (std::vector<Item>{{0, Kind::note, 0, {0x90, 0x3C, 0x64}}, {0, Kind::end, 0, {}}}));
    // A duration of 128 moves the end to 128 though no event follows.
    EXPECT_EQ(Sequence(Bytes{0x90, 0x3C, 0x64, 0x81, 0x00}).items.back(), (Item{128, Kind::end, 0, {}}));
    // Delays without a following event do not move the end; nor does an empty chunk have anything.
    EXPECT_EQ(Sequence(Bytes{0x7F, 0x7F}).items, (std::vector<Item>{{0, Kind::end, 0, {}}}));
    EXPECT_EQ(Sequence(Bytes{}).items, (std::vector<Item>{{0, Kind::end, 0, {}}}));
    EXPECT_TRUE(Sequence(Bytes{}).markers.empty());

    XMIDIWriter w;
    for (int i = 0; i < 5; ++i) w.program(0, i);
    w.controller(0, 120, 3).controller(0, 120, 4).program(0, 1).controller(0, 120, 1).controller(0, 120, 3);
    const Sequence branches(w.bytes);
    ASSERT_EQ(branches.items[9].kind, Kind::branch);
    EXPECT_EQ(branches.markers, (std::map<std::int64_t, std::size_t>{{1, 8}, {3, 5}, {4, 6}}));
}

TEST(XMIDI, SequencesTakesTheEventChunksOfEveryXMIDForm) {
    const Bytes a{0x90, 0x3C, 0x64, 0x00}, b{0xC0, 0x01}, c{0x7F};
    // FORM XDIR and CAT XMID are walked into; the payloads come in file order.
    EXPECT_EQ(XMIDI::sequences(testing::xmidiFile({a, b, c})), (std::vector<Bytes>{a, b, c}));
    EXPECT_EQ(XMIDI::sequences(testing::xmidForm(b, {1, 0, 2, 0})), (std::vector<Bytes>{b}));

    const Bytes odd{0xC0, 0x01, 0x02};
    const Bytes file = W::concat({
        W::chunk("EVNT", a),  // not inside an XMID form
        W::container("LIST", "MISC", {W::form("XMID", {W::chunk("EVNT", odd), W::chunk("EVNT", c)})}),
        // Only the direct children of an XMID form count.
        W::form("XMID", {W::form("XMID", {W::chunk("EVNT", a)}), W::chunk("TIMB", Bytes{0, 0})}),
        W::form("XDIR", {W::chunk("EVNT", a)}),
        W::form("XMID", {W::header("EVNT", 100), b}),  // claims more than there is: cut to the data
    });
    EXPECT_EQ(XMIDI::sequences(file), (std::vector<Bytes>{odd, c, b}));
    EXPECT_TRUE(XMIDI::sequences(Bytes{}).empty());

    // The IFF reader's faults pass through.
    Bytes deep = W::chunk("EVNT", a);
    for (int i = 0; i < 70; ++i) deep = W::form("DEEP", {deep});
    EXPECT_NE(errorOf([&] { XMIDI::sequences(deep); }), "(no error)");
}

}  // namespace
}  // namespace quarvane
