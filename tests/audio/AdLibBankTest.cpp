#include <gtest/gtest.h>

#include "audio/AdLibBank.h"
#include "formats/IFF.h"
#include "support/Errors.h"
#include "support/IFFWriter.h"
#include "support/MiniGame.h"
#include "support/MusicArchiveWriter.h"
#include "support/XMIDIWriter.h"

namespace quarvane {
namespace {

using testing::AdLibTimbreLibrary;
using testing::errorOf;
using testing::IFFWriter;
using testing::MusicArchiveWriter;
using testing::XMIDIWriter;
using testing::xmidiFile;

using Timbres = std::map<std::int64_t, Bytes>;

constexpr int percussion = 127 << 8;

// An AdLib song whose one sequence names the keys.
Bytes songNaming(const std::vector<int>& keys) { return xmidiFile({XMIDIWriter().note(1, 60, 100, 10).bytes}, {keys}); }

// The simple archive with this timbre library, AdLib song 0 naming `keys`.
MusicArchiveWriter archive(const AdLibTimbreLibrary& library, const std::vector<int>& keys) {
    MusicArchiveWriter writer = MusicArchiveWriter::simple();
    writer.timbres = library.write();
    writer.adlib[0] = songNaming(keys);
    return writer;
}

std::string buildError(const MusicArchiveWriter& writer) {
    return errorOf([&] { AdLibBank bank(writer.write()); });
}

TEST(AdLibBank, ReadsTheMiniGamesTimbres) {
    const testing::MiniGameFolder folder;
    const AdLibBank bank(folder.game());
    // The timbre of key 9 is named by no song.
    EXPECT_EQ(bank.count(), 2);
    ASSERT_TRUE(bank.timbres.contains(5));
    EXPECT_EQ(bank.timbres.at(5),
              (Bytes{14, 0, 0, 0x21, 0x1F, 0xF2, 0x54, 0, 0x0E, 0x21, 0, 0xF3, 0x35, 0}));
    ASSERT_TRUE(bank.timbres.contains(36 | percussion));
    EXPECT_EQ(bank.timbres.at(36 | percussion).at(2), 48);

    testing::MiniGame game = testing::MiniGame::standard();
    game.music.reset();
    const testing::MiniGameFolder without(game);
    EXPECT_EQ(errorOf([&] { AdLibBank{without.game()}; }),
              "MUSIC/MUSIC.FLX not found in " + displayPath(without.game().url()));
}

TEST(AdLibBank, KeepsTheFirstRowOfAKeyWholeAndOnlyNamedKeys) {
    const Bytes longer = AdLibTimbreLibrary::record(0, {1, 2, 3, 4, 5}, 6, {7, 8, 9, 10, 11}, {0xAA, 0xBB});
    AdLibTimbreLibrary library;
    library.add(1, 0, AdLibTimbreLibrary::record(10))
        .add(1, 0, AdLibTimbreLibrary::record(20))  // a second row for key 1
        .add(2, 3, longer)
        .add(4, 0, AdLibTimbreLibrary::record(40))  // named by no song
        .add(5, 127, AdLibTimbreLibrary::record(50));
    MusicArchiveWriter writer = archive(library, {1, 2 | 3 << 8, 77});  // 77 is not in the library
    writer.adlibTransitions = songNaming({5 | percussion});
    // The General MIDI songs are not searched for keys.
    writer.generalMIDI[3] = songNaming({4});
    const AdLibBank bank(writer.write());
    EXPECT_EQ(bank.timbres, (Timbres{{1, AdLibTimbreLibrary::record(10)},
                                     {2 | 3 << 8, longer},
                                     {5 | percussion, AdLibTimbreLibrary::record(50)}}));
    EXPECT_EQ(bank.count(), 3);
    EXPECT_EQ(longer.size(), 16u);
}

TEST(AdLibBank, SongEntriesNamingKeys) {
    AdLibTimbreLibrary library;
    for (int key = 1; key <= 4; ++key) library.add(key, 0, AdLibTimbreLibrary::record(key));
    MusicArchiveWriter writer = archive(library, {});
    // Every AdLib song entry up to 176 counts, and every sequence of a file.
    writer.adlib[48] = xmidiFile({XMIDIWriter().bytes, XMIDIWriter().bytes}, {{1}, {2}});
    // An AdLib song of size 0 plays the General MIDI song, whose TIMB names nothing here.
    writer.adlib[7].clear();
    writer.generalMIDI[7] = songNaming({3});
    // A TIMB chunk outside a FORM XMID still counts; keys are read wherever a TIMB chunk lies.
    writer.adlib[9] = IFFWriter::container("LIST", "ANY ", {IFFWriter::chunk("TIMB", Bytes{1, 0, 4, 0})});
    const AdLibBank bank(writer.write());
    EXPECT_EQ(bank.count(), 3);
    EXPECT_TRUE(bank.timbres.contains(1) && bank.timbres.contains(2) && bank.timbres.contains(4));

    // The IFF reader's errors pass through.
    Bytes nested = IFFWriter::chunk("TIMB", Bytes{0, 0});
    for (int depth = 0; depth <= IFF::maxDepth; ++depth) nested = IFFWriter::form("XMID", {nested});
    writer.adlib[20] = nested;
    EXPECT_EQ(buildError(writer).rfind("IFF containers nest deeper than", 0), 0u);
}

// A TIMB count that runs past the chunk reads on into the following bytes of the entry; keys
// beyond the entry's end are not read and the chunk counts as cut short there.
TEST(AdLibBank, TimbCountRunningPastTheChunkOrTheEntry) {
    AdLibTimbreLibrary library;
    library.add(7, 0, AdLibTimbreLibrary::record(7))
        .add('E', 'V', AdLibTimbreLibrary::record(8))  // the key of the bytes "EV"
        .add(9, 0, AdLibTimbreLibrary::record(9));
    MusicArchiveWriter writer = archive(library, {});
    // Count 2 but one key in the chunk: the second key is the id of the EVNT chunk after it.
    writer.adlib[1] = IFFWriter::form(
        "XMID", {IFFWriter::chunk("TIMB", Bytes{2, 0, 7, 0}), IFFWriter::chunk("EVNT", XMIDIWriter().bytes)});
    // Count 500 with one key, at the end of its entry; then a TIMB chunk too short for its count.
    writer.adlib[2] = IFFWriter::concat({IFFWriter::header("TIMB", 4), Bytes{0xF4, 0x01, 9, 0}});
    writer.adlib[3] = IFFWriter::concat({IFFWriter::header("TIMB", 2), Bytes{0x05}});
    const AdLibBank bank(writer.write());
    EXPECT_EQ(bank.count(), 3);
    EXPECT_TRUE(bank.timbres.contains(7) && bank.timbres.contains('E' | 'V' << 8) && bank.timbres.contains(9));
}

TEST(AdLibBank, BadLibraryRows) {
    struct Case {
        std::string name;
        AdLibTimbreLibrary library;
        std::string error;
    };
    Bytes thirteen = AdLibTimbreLibrary::record(1);
    thirteen[0] = 13;
    Bytes overlong = AdLibTimbreLibrary::record(1);
    overlong[0] = 15;  // one byte more than the library holds
    std::vector<Case> cases{
        {"length 13", AdLibTimbreLibrary().add(1, 0, thirteen), "bad AdLib timbre length 13"},
        {"record past the end", AdLibTimbreLibrary().add(1, 0, overlong), "bad AdLib timbre length 15"},
        {"offset past the end", AdLibTimbreLibrary().add(1, 0, {}, 1000), "bad AdLib timbre offset 1000"},
        // 12 bytes of rows and one byte of record: the length word does not fit.
        {"length word cut", AdLibTimbreLibrary().add(1, 0, {14}, 12), "bad AdLib timbre offset 12"},
        {"largest offset", AdLibTimbreLibrary().add(1, 0, {}, 0xFFFFFFFF), "bad AdLib timbre offset 4294967295"},
        // Every row is checked, even one whose key is not used or is already taken.
        {"later duplicate row",
         AdLibTimbreLibrary().add(1, 0, AdLibTimbreLibrary::record(1)).add(1, 0, thirteen),
         "bad AdLib timbre length 13"},
    };
    for (Case& c : cases) {
        if (c.name == "length word cut") c.library.endRow = false;
        EXPECT_EQ(buildError(archive(c.library, {1})), c.error) << c.name;
    }

    MusicArchiveWriter writer = archive(AdLibTimbreLibrary(), {});
    writer.entryCount = 261;
    EXPECT_EQ(buildError(writer), "MUSIC.FLX is missing its AdLib timbres");
    EXPECT_NE(errorOf([] { AdLibBank(Bytes(20, 0)); }), "(no error)");
}

TEST(AdLibBank, LibrariesGivingAnEmptyBank) {
    AdLibTimbreLibrary afterEnd;
    afterEnd.add(0xFF, 0xFF, {}).add(1, 0, {}, 99999);  // rows after the end row are not read
    const std::vector<std::pair<std::string, Bytes>> libraries{
        {"no library", {}},
        {"five bytes", {1, 0, 6, 0, 0}},
        {"end row first", afterEnd.write()},
        {"only the end row", AdLibTimbreLibrary().write()},
    };
    for (const auto& [name, bytes] : libraries) {
        MusicArchiveWriter writer = MusicArchiveWriter::simple();
        writer.adlib[0] = songNaming({1});
        writer.timbres = bytes;
        EXPECT_EQ(AdLibBank(writer.write()).count(), 0) << name;
    }
    // Without an end row the table runs on while 6 bytes remain: the first record's bytes are read
    // as a further row, whose offset (bytes 2 to 5 of the record) lies outside.
    AdLibTimbreLibrary one;
    one.endRow = false;
    one.add(1, 0, AdLibTimbreLibrary::record(0));
    EXPECT_EQ(buildError(archive(one, {1})), "bad AdLib timbre offset " + std::to_string(0x05040302));
}

}  // namespace
}  // namespace quarvane
