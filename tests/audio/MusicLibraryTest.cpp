/*
 * Checks how MusicLibrary reads a music archive, either one written by MusicArchiveWriter or the
 * one in the MiniGame folder. It covers the song table and its transition rows, the choice between
 * AdLib and General MIDI sequences, and the error text for bad input. The library and buildError
 * helpers build a library from the writer's bytes, and errorOf captures the message thrown. Songs
 * and transitions are decoded only when song(id) or transition(n) asks for them, and a successful
 * decode returns the same shared object on later calls.
 */
#include <gtest/gtest.h>

#include "audio/MusicLibrary.h"
#include "audio/XMIDI.h"
#include "support/Errors.h"
#include "support/IFFWriter.h"
#include "support/MiniGame.h"
#include "support/MusicArchiveWriter.h"
#include "support/XMIDIWriter.h"

namespace quarvane {
namespace {

using testing::errorOf;
using testing::MusicArchiveWriter;
using testing::XMIDIWriter;
using testing::xmidiFile;

using Table = std::map<TransitionKey, std::vector<std::int64_t>>;

// General MIDI is the default, so most tests pass only the writer.
MusicLibrary library(const MusicArchiveWriter& writer, MusicArrangement arrangement = MusicArrangement::generalMIDI) {
    return MusicLibrary(writer.write(), arrangement);
}

// A result other than "(no error)" means the library's constructor threw.
std::string buildError(const MusicArchiveWriter& writer, MusicArrangement arrangement = MusicArrangement::generalMIDI) {
    return errorOf([&] { library(writer, arrangement); });
}

// The first event chunk of an XMIDI file, decoded.
Sequence decoded(const Bytes& file) { return Sequence(XMIDI::sequences(file).at(0)); }

TEST(MusicLibrary, OpensTheMiniGamesArchiveForEitherArrangement) {
    const testing::MiniGameFolder folder;
    MusicLibrary midi(folder.game(), MusicArrangement::generalMIDI);
    ASSERT_EQ(midi.songs().size(), 49u);
    EXPECT_EQ(midi.songs()[0], (Song{"song00.xmi", 1, 0}));
    EXPECT_EQ(midi.songs()[1], (Song{"song01.xmi", 1, 1}));
    // The key is the pair of song indices a row goes from and to; the value is that row's list of
    // transition numbers.
    EXPECT_EQ(midi.table(), (Table{{{0, 1}, {1}}}));
    const Sequence tune = *midi.song(0);
    EXPECT_EQ(tune.items.size(), 5u);
    EXPECT_EQ(tune.items.back().tick, 120);
    EXPECT_EQ(midi.song(1)->items.front().kind, Sequence::Kind::forLoop);
    EXPECT_EQ(midi.transition(1)->items.back().tick, 30);

    // AdLib: song 0 has a version of its own, song 1 falls back to the General MIDI one.
    MusicLibrary adlib(folder.game(), MusicArrangement::adlib);
    // Song 0's AdLib sequence is its own, so its first item differs from the General MIDI one
    // checked below.
    EXPECT_EQ(adlib.song(0)->items.front().bytes, (Bytes{0xC1, 5}));
    EXPECT_EQ(adlib.song(1)->items, midi.song(1)->items);
    EXPECT_EQ(adlib.songs(), midi.songs());
    EXPECT_EQ(adlib.table(), midi.table());
}

TEST(MusicLibrary, MissingOrShortArchive) {
    testing::MiniGame game = testing::MiniGame::standard();
    game.music.reset();
    const testing::MiniGameFolder folder(game);
    EXPECT_EQ(errorOf([&] { MusicLibrary(folder.game(), MusicArrangement::adlib); }),
              "MUSIC/MUSIC.FLX not found in " + displayPath(folder.game().url()));

    MusicArchiveWriter writer = MusicArchiveWriter::simple();
    // With 261 entries the archive has no entry for the music table, so construction fails.
    writer.entryCount = 261;
    EXPECT_EQ(buildError(writer), "MUSIC.FLX is missing its music table");
    // Twenty zero bytes are not a usable archive; only the fact that an error is thrown is
    // checked.
    EXPECT_NE(errorOf([] { MusicLibrary(Bytes(20, 0), MusicArrangement::generalMIDI); }), "(no error)");
}

TEST(MusicLibrary, CRLFTableParsesLikeLF) {
    MusicArchiveWriter writer = MusicArchiveWriter::simple();
    writer.songs[3] = {"song03.xmi", 12, 4};
    // Fields split on spaces or tabs. A leading "!" negates and "+" is allowed, so "!-1" gives 1,
    // "+7" gives 7 and "!4" gives -4, as the expected table shows.
    writer.transitionRows = {"song00.xmi song03.xmi 2 !-1 +7", "song03.xmi\tsong00.xmi\t!4"};
    const MusicLibrary lf = library(writer);
    // The same text with CRLF line ends must give identical songs and table, so the "\r" never
    // reaches a field.
    writer.lineEnd = "\r\n";
    const MusicLibrary crlf = library(writer);
    EXPECT_EQ(crlf.songs(), lf.songs());
    EXPECT_EQ(crlf.table(), lf.table());
    EXPECT_EQ(lf.songs()[3], (Song{"song03.xmi", 12, 4}));
    EXPECT_EQ(lf.table(), (Table{{{0, 3}, {2, 1, 7}}, {{3, 0}, {-4}}}));
}

TEST(MusicLibrary, BadSongRows) {
    // Each pair is a bad row and the text the error shows for it. A song row needs exactly four
    // fields, the last two whole 64-bit integers. "\xE9" is shown as é because the table is read
    // as Latin-1.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", ""},
        {"\r", ""},
        {"a.xmi 0 1", "a.xmi 0 1"},
        {"a.xmi 0 1 2 3", "a.xmi 0 1 2 3"},
        {"a.xmi 0 x 2", "a.xmi 0 x 2"},
        {"a.xmi 0 1 2.5", "a.xmi 0 1 2.5"},
        {"a.xmi 0 +-1 2", "a.xmi 0 +-1 2"},
        {"a.xmi 0 - 2", "a.xmi 0 - 2"},
        {"a.xmi 0 1 99999999999999999999", "a.xmi 0 1 99999999999999999999"},
        {"caf\xE9.xmi 0 1", "caf\u00E9.xmi 0 1"},  // the table is Latin-1
    };
    for (const auto& [row, shown] : rows) {
        MusicArchiveWriter writer = MusicArchiveWriter::simple();
        writer.tableText = writer.table();
        const std::string line = writer.songs[7].file + " 0 1 0\n";
        // Song 7's row in the table text is swapped for the bad row.
        writer.tableText->replace(writer.tableText->find(line), line.size(), row + "\n");
        EXPECT_EQ(buildError(writer), "bad MUSIC.FLX song row: " + shown) << row;
    }

    // Signs, tabs, other white space and the extreme numbers are fine.
    MusicArchiveWriter writer = MusicArchiveWriter::simple();
    writer.tableText = writer.table();
    const std::string line = writer.songs[7].file + " 0 1 0\n";
    // The no-break space and "\v" both separate fields, so the name is "s.xmi" and "x" is the
    // ignored second field; both 64-bit extremes parse.
    writer.tableText->replace(writer.tableText->find(line), line.size(),
                              "\t s.xmi\xA0x\v+9223372036854775807  -9223372036854775808 \n");
    EXPECT_EQ(library(writer).songs()[7], (Song{"s.xmi", INT64_MAX, INT64_MIN}));
}

TEST(MusicLibrary, TableLength) {
    MusicArchiveWriter writer = MusicArchiveWriter::simple();
    std::string text = writer.table();
    // With the final line end gone there are exactly 49 rows, and no transition rows follow, so
    // the table is empty.
    text.pop_back();  // 49 rows without a final line end
    writer.tableText = text;
    EXPECT_TRUE(library(writer).table().empty());

    // Dropping the last row leaves 48. An empty text counts as one row.
    writer.tableText = text.substr(0, text.rfind('\n'));
    EXPECT_EQ(buildError(writer), "MUSIC.FLX song table has 48 rows");
    writer.tableText = "";
    EXPECT_EQ(buildError(writer), "MUSIC.FLX song table has 1 rows");
    // A final line end after 48 rows makes an empty 49th row.
    writer.tableText = text.substr(0, text.rfind('\n') + 1);
    EXPECT_EQ(buildError(writer), "bad MUSIC.FLX song row: ");
}

TEST(MusicLibrary, TransitionRows) {
    MusicArchiveWriter writer = MusicArchiveWriter::simple();
    // Two song rows now name song02.xmi, so a transition to that name resolves to index 5.
    writer.songs[5].file = "song02.xmi";  // the later of two rows with one name wins
    writer.transitionRows = {
        "song00.xmi song01.xmi",          // two fields
        "song00.xmi song01.XMI 1",        // the ending is compared exactly
        "song00 song01.xmi 1",            //
        "song00.xmi missing.xmi !x",      // an unknown song: ignored before its values are read
        "",                               //
        "song00.xmi song01.xmi !0 !-3 !3 -2 +2 9223372036854775807 !9223372036854775807 -9223372036854775808",
        "song01.xmi song02.xmi 8",
        "song01.xmi song02.xmi 9 10",     // replaces the row before
    };
    // Rows with two fields, an inexact name or an unknown song are skipped, and so is the empty
    // row. "!9223372036854775807" becomes -INT64_MAX. A repeated pair keeps only its last row.
    EXPECT_EQ(library(writer).table(),
              (Table{{{0, 1}, {0, 3, -3, -2, 2, INT64_MAX, -INT64_MAX, INT64_MIN}}, {{1, 5}, {9, 10}}}));

    // A value fails when "!" has no number after it, signs are stacked, or the result would
    // overflow: negating INT64_MIN, or going above INT64_MAX.
    for (const std::string value : {"!x", "!", "x", "!!1", "1!", "+-1", "!-9223372036854775808", "9223372036854775808"}) {
        writer.transitionRows = {"song00.xmi song01.xmi 1 " + value};
        EXPECT_EQ(buildError(writer), "bad MUSIC transition value: " + value);
    }
}

TEST(MusicLibrary, SongEntries) {
    MusicArchiveWriter writer = MusicArchiveWriter::simple();
    const Bytes first = XMIDIWriter().program(0, 1).bytes;
    const Bytes second = XMIDIWriter().program(0, 2).bytes;
    // When an XMIDI file holds two sequences, only the first becomes the song.
    writer.generalMIDI[4] = xmidiFile({first, second});  // the first sequence is the song
    writer.adlib[4] = xmidiFile({second});
    // A non-empty entry holding only a TIMB chunk has no event sequence, which is an error.
    writer.adlib[6] = testing::IFFWriter::form("XMID", {testing::IFFWriter::chunk("TIMB", Bytes{0, 0})});
    EXPECT_EQ(library(writer).song(4)->items, Sequence(first).items);
    EXPECT_EQ(buildError(writer, MusicArrangement::adlib), "MUSIC.FLX song 6 has no XMIDI sequence");
    // An empty AdLib entry falls back to the General MIDI file for the same song.
    writer.adlib[6].clear();  // size 0: the General MIDI song stands in
    MusicLibrary adlib = library(writer, MusicArrangement::adlib);
    EXPECT_EQ(adlib.song(4)->items, Sequence(second).items);
    EXPECT_EQ(adlib.song(6)->items, decoded(writer.generalMIDI[6]).items);

    // An empty General MIDI entry has nothing to fall back to.
    writer.generalMIDI[48].clear();
    EXPECT_EQ(buildError(writer), "MUSIC.FLX song 48 has no XMIDI sequence");
}

TEST(MusicLibrary, SongsDecodeOnceAndLazily) {
    MusicArchiveWriter writer = MusicArchiveWriter::simple();
    writer.generalMIDI[3] = xmidiFile({Bytes{0xF4}});
    MusicLibrary music = library(writer);
    // Construction succeeded, so decoding waits for song(). A failed decode is not cached and
    // throws the same message again.
    EXPECT_EQ(errorOf([&] { music.song(3); }), "bad XMIDI status 244 at 0");
    EXPECT_EQ(errorOf([&] { music.song(3); }), "bad XMIDI status 244 at 0");

    const auto song = music.song(2);
    // A decoded song is kept: the same pointer comes back.
    EXPECT_EQ(music.song(2).get(), song.get());
    EXPECT_EQ(song->items, decoded(writer.generalMIDI[2]).items);
    // In the simple archive, song i opens with program i on channel 0, here 48.
    EXPECT_EQ(music.song(48)->items.front().bytes, (Bytes{0xC0, 48}));

    EXPECT_EQ(errorOf([&] { music.song(49); }), "MUSIC song id 49 is outside 0...48");
    EXPECT_EQ(errorOf([&] { music.song(-1); }), "MUSIC song id -1 is outside 0...48");
}

TEST(MusicLibrary, TransitionsByNumber) {
    MusicArchiveWriter writer = MusicArchiveWriter::simple();
    const Bytes one = XMIDIWriter().program(0, 1).bytes, two = XMIDIWriter().program(0, 2).bytes;
    // Transitions are numbered from 1 in sequence order; the third holds a bad status byte.
    writer.generalMIDITransitions = xmidiFile({one, two, Bytes{0xF4}});
    writer.adlibTransitions = xmidiFile({two});
    MusicLibrary midi = library(writer);
    EXPECT_EQ(midi.transition(1)->items, Sequence(one).items);
    EXPECT_EQ(midi.transition(2)->items, Sequence(two).items);
    EXPECT_EQ(midi.transition(2).get(), midi.transition(2).get());
    EXPECT_EQ(errorOf([&] { midi.transition(3); }), "bad XMIDI status 244 at 0");
    // Zero, negative numbers and numbers past the last sequence all report the transition as
    // missing.
    for (const std::int64_t n : {0, -1, 4}) {
        EXPECT_EQ(errorOf([&] { midi.transition(n); }), "MUSIC transition " + std::to_string(n) + " is missing");
    }

    // The AdLib arrangement uses only its own transition file: transition 2 does not fall back to
    // the General MIDI one.
    MusicLibrary adlib = library(writer, MusicArrangement::adlib);
    EXPECT_EQ(adlib.transition(1)->items, Sequence(two).items);
    EXPECT_EQ(errorOf([&] { adlib.transition(2); }), "MUSIC transition 2 is missing");

    // With the General MIDI transition file empty, even transition 1 is missing.
    writer.generalMIDITransitions.clear();
    EXPECT_EQ(errorOf([&] { library(writer).transition(1); }), "MUSIC transition 1 is missing");
}

}  // namespace
}  // namespace quarvane
