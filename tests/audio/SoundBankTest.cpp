/*
 * Tests SoundBank, which is built from a Flex archive of sound samples plus the texts of
 * SOUNDS.DEF and SOUNDS2.DEF, or from a game folder, and exposes `samples`, `ids`, `pcm` and
 * `duration`. The test archives come from the support writers, so each case controls the sample
 * headers, the name table and the definition lines exactly. The cases cover how definition lines
 * become lower-cased ids numbered in order, and how aliases may reuse names or numbers only within
 * the sample count. They also check how entry headers and name records become SoundSample records,
 * and that damaged archives or missing folder files fail with the expected message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "audio/SoundBank.h"
#include "formats/Flex.h"
#include "support/AudioProbes.h"
#include "support/Errors.h"
#include "support/FlexWriter.h"
#include "support/ScriptWriter.h"
#include "support/SoundSamplesWriter.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::SoundSampleSpec;
using Ids = std::map<std::string, std::int64_t>;

// Copies the characters byte for byte, so carriage returns, tabs and blanks in the test texts
// reach the parser unchanged.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// `count` one-byte samples, unnamed.
std::vector<SoundSampleSpec> plain(int count) {
    // Every sample gets one byte of PCM and the spec's defaults; only the count matters to the id
    // tests, since it sets which numbers lie inside the bank.
    SoundSampleSpec sample;
    sample.pcm = Bytes{1};
    return std::vector<SoundSampleSpec>(static_cast<std::size_t>(count), sample);
}

// The archive has no name table, and `sounds2` is empty by default, so only SOUNDS.DEF lines give
// ids unless a case passes aliases.
SoundBank bank(int samples, std::string_view sounds, std::string_view sounds2 = {}) {
    return SoundBank(testing::soundSamplesArchive(plain(samples), std::vector<std::string>{}), text(sounds), text(sounds2));
}

TEST(SoundBank, SoundsDefNumbersTheNamedLinesInOrder) {
    struct Case {
        const char* name;
        std::string sounds;
        Ids ids;
    };
    // Longer than the 24-character limit, so truncation and collisions after truncation can be
    // checked.
    const std::string thirty = "_ABCDEFGHIJKLMNOPQRSTUVWXYZ123";  // 30 characters
    const std::vector<Case> cases{
        {"a line without a leading underscore, an empty line and a name after blanks",
         "_ONE\r\nTWO\r\n\r\n  _FOUR and more text\r\n", {{"_one", 0}, {"_four", 1}}},
        {"the name stops at the first other character", "\t\r_A-B\n_C.D\n", {{"_a", 0}, {"_c", 1}}},
        {"a blank line holds no name; a lone underscore is one", "   \n_\n", {{"_", 0}}},
        {"long names keep their first 24 characters, lower-cased", thirty + "\n",
         {{"_abcdefghijklmnopqrstuvw", 0}}},
        {"a later line of the same key takes it over", thirty + "\n_x\n" + thirty.substr(0, 24) + "Q\n",
         {{"_abcdefghijklmnopqrstuvw", 2}, {"_x", 1}}},
        {"no line feed at the end", "_A\n_B", {{"_a", 0}, {"_b", 1}}},
    };
    // Only lines that yield a name take a number. In the first case `TWO` and the empty line are
    // skipped, so `_FOUR` gets 1, not 3.
    for (const Case& c : cases) EXPECT_EQ(bank(8, c.sounds).ids, c.ids) << c.name;
}

TEST(SoundBank, Sounds2DefAliasesNamesAndNumbers) {
    struct Case {
        const char* name;
        std::string sounds2;
        int samples;
        Ids ids;
    };
    const std::string sounds = "_BOOM\n_HISS\n";  // 0 and 1
    const Ids base{{"_boom", 0}, {"_hiss", 1}};
    auto with = [&](Ids more) {
        Ids all = base;
        for (const auto& [k, v] : more) all[k] = v;
        return all;
    };
    // Thirteen samples make 0 to 12 valid numbers, and the case with 12 samples therefore drops
    // `_TWELVE = 12`. An alias that names a number outside the bank removes the key even when
    // SOUNDS.DEF had already given it a number, as `_BOOM = 40` shows.
    const std::vector<Case> cases{
        {"an alias of a name takes its number", "_BANG = _HISS\r\n", 13, with({{"_bang", 1}})},
        {"names are compared lower-cased; blanks around = are optional", "_BANG=_hIsS\n_POP\t=\t_BOOM\n", 13,
         with({{"_bang", 1}, {"_pop", 0}})},
        {"an alias may name an earlier alias", "_BANG = _HISS\n_POW = _BANG\n", 13, with({{"_bang", 1}, {"_pow", 1}})},
        {"an integer inside the bank", "_TWELVE = 12\n_PLUS = +3\n", 13, with({{"_twelve", 12}, {"_plus", 3}})},
        {"an integer outside the bank is dropped", "_TWELVE = 12\n", 12, base},
        {"a negative integer is dropped", "_NEG = -1\n", 13, base},
        {"an integer too large for 64 bits is dropped", "_HUGE = 99999999999999999999999\n", 13, base},
        {"an alias that overrides a name with an outside number drops it", "_BOOM = 40\n", 13, Ids{{"_hiss", 1}}},
        {"an alias of nothing, of an unknown name or a number with letters changes nothing",
         "_A =\n_B = _NOPE\n_C = 12x\n_D = -\n", 13, base},
        {"a name not followed by = changes nothing", "_BANG _HISS\n_POP : 3\nPOP = 3\n", 13, base},
        {"the value ends at a blank or carriage return", "_BANG = 1 2\n_POP = 0\r\n", 13, with({{"_bang", 1}, {"_pop", 0}})},
    };
    for (const Case& c : cases) EXPECT_EQ(bank(c.samples, sounds, c.sounds2).ids, c.ids) << c.name;
}

TEST(SoundBank, SamplesComeFromTheHeadersAndTheNameTable) {
    std::vector<SoundSampleSpec> samples{
        SoundSampleSpec{Bytes{1, 0xFF, 0x80, 0x7F}, 11025, 1, 2, std::nullopt},  // loops 1..3
        SoundSampleSpec{Bytes{5, 6}, 22050, 7, 0, std::nullopt},                 // no loop, whatever its start
        SoundSampleSpec{Bytes{9, 9, 9}, 8000, 0, 0, 1000},                       // the header claims 1000
    };
    Bytes names = testing::soundNameTable({"ONE"});
    // Name records are 9 bytes, so the table holds "ONE" at 0 and "NINECHARS" at 9, filling its
    // record with no terminator. The two trailing bytes form no record, so the third sample's name
    // is empty.
    names.resize(20);  // a second record and two bytes left over
    const std::string nine = "NINECHARS";
    std::copy(nine.begin(), nine.end(), names.begin() + 9);
    const SoundBank b(testing::soundSamplesArchive(samples, names), text("_A\n"), {});

    const Flex archive(b.data);
    ASSERT_EQ(b.samples.size(), 3u);
    // Each length comes from the entry's size minus its 32-byte header: the third entry holds 3
    // PCM bytes, so the 1000 in its header is ignored. PCM starts 32 bytes into each entry.
    const std::vector<SoundSample> expected{
        {0, "ONE", 11025, 1, 3, 4, archive.entries[0].offset + 32},
        {1, "NINECHARS", 22050, 7, 0, 2, archive.entries[1].offset + 32},
        {2, "", 8000, 0, 0, 3, archive.entries[2].offset + 32},
    };
    EXPECT_EQ(b.samples, expected);
    // PCM bytes read as signed: 0xFF is -1 and 0x80 is -128.
    EXPECT_EQ(b.pcm(0), (std::vector<std::int8_t>{1, -1, -128, 127}));
    EXPECT_EQ(b.pcm(2), (std::vector<std::int8_t>{9, 9, 9}));
    EXPECT_EQ(b.ids, (Ids{{"_a", 0}}));

    // The duration is length divided by the sample rate minus the pitch, with that divisor held to
    // at least 1. For example, 22050 - 22049 = 1 and 22050 - 22050 = 0 both give 2 / 1. A pitch of
    // -22050 gives 44100, and INT64_MIN gives 22050 + 2^63 = 9223372036854797858, so the
    // subtraction must not wrap.
    EXPECT_DOUBLE_EQ(b.duration(0, 0), 4.0 / 11025);
    EXPECT_DOUBLE_EQ(b.duration(1, 22049), 2.0);     // a rate of 1
    EXPECT_DOUBLE_EQ(b.duration(1, 22050), 2.0);     // pitch >= rate: divided by 1
    EXPECT_DOUBLE_EQ(b.duration(1, 1 << 30), 2.0);
    EXPECT_DOUBLE_EQ(b.duration(1, -22050), 2.0 / 44100);
    EXPECT_DOUBLE_EQ(b.duration(1, INT64_MIN), 2.0 / 9223372036854797858.0);
}

TEST(SoundBank, PcmOfASineMeasuresAsWritten) {
    // Half a second of 441 Hz at 22050 Hz, amplitude 100, after 10 samples of silence.
    Bytes pcm(10, 0);
    // 11025 samples of a 441 Hz sine at 22050 Hz, peak 100: half a second, or 220.5 periods.
    const Bytes sine = testing::sinePcm(11025, 441, 22050, 100);
    pcm.insert(pcm.end(), sine.begin(), sine.end());
    const SoundBank b(testing::soundSamplesArchive({SoundSampleSpec{pcm, 22050, 0, 0, std::nullopt}},
                                                   std::vector<std::string>{"SINE"}),
                      {}, {});
    const std::vector<std::int8_t> played = b.pcm(0);
    ASSERT_EQ(played.size(), pcm.size());
    EXPECT_NEAR(testing::frequency(played, 22050), 441, 0.5);
    EXPECT_NEAR(testing::zeroCrossings(played), 441, 2);  // two a period, 220.5 periods
    EXPECT_EQ(testing::onset(played, 10), 11u);  // sin(2 pi 441 / 22050) x 100 = 12.5
    EXPECT_EQ(testing::onset(played, 127), std::nullopt);
    EXPECT_EQ(testing::peak(played), 100);
    EXPECT_NEAR(testing::rms(played), 100 / std::sqrt(2.0), 0.5);
    EXPECT_DOUBLE_EQ(b.duration(0, 0), static_cast<double>(pcm.size()) / 22050);
    // The probes give 0 for empty input and for two samples too short to show a period.
    EXPECT_EQ(testing::rms(std::vector<int>{}), 0);
    EXPECT_EQ(testing::frequency(std::vector<int>{-1, 1}, 100), 0);
}

TEST(SoundBank, ShortEntriesAndArchivesWithoutSamples) {
    // An entry of fewer than 32 bytes: a length below 0 and no PCM (its header reads on into the
    // name table, which lies inside the file).
    testing::FlexWriter shortArchive;
    shortArchive.add(Bytes(10, 3)).add(testing::soundNameTable({"SHORT", "X"}));
    const SoundBank shortEntry(shortArchive.write(), text("_S\n"), {});
    ASSERT_EQ(shortEntry.samples.size(), 1u);
    // Ten bytes minus the 32-byte header give -22; a negative length yields no PCM instead of a
    // failure.
    EXPECT_EQ(shortEntry.samples[0].length, -22);
    EXPECT_TRUE(shortEntry.pcm(0).empty());
    EXPECT_EQ(shortEntry.ids, (Ids{{"_s", 0}}));

    // Only the name table: no samples, so every name is dropped.
    const SoundBank none(testing::soundSamplesArchive({}, std::vector<std::string>{"A", "B"}), text("_A\n_B\n"),
                         text("_C = 0\n"));
    // Both definition files give names, but with no samples every number is outside the bank, so
    // every id is dropped.
    EXPECT_TRUE(none.samples.empty());
    EXPECT_TRUE(none.ids.empty());

    // No entries at all: no names either.
    const SoundBank empty(testing::FlexWriter().write(), text("_A\n"), {});
    EXPECT_TRUE(empty.samples.empty());
    EXPECT_TRUE(empty.ids.empty());
}

TEST(SoundBank, DamagedArchivesFailWithTheReadersErrors) {
    // A header that runs past the file's end.
    testing::FlexWriter writer;
    // A 4-byte entry followed by an empty one makes a header read run past the file's end. The
    // message reports that read at the archive's own size.
    writer.add(Bytes(4, 0)).add(Bytes{});
    const Bytes archive = writer.write();
    const std::int64_t end = static_cast<std::int64_t>(archive.size());
    EXPECT_EQ(testing::errorOf([&] { SoundBank(archive, {}, {}); }),
              "read of 2 bytes at " + std::to_string(end) + " outside " + std::to_string(end) + "-byte buffer");
    // A hundred zero bytes fail inside the Flex reader, and SoundBank passes that message on
    // unchanged.
    EXPECT_EQ(testing::errorOf([&] { SoundBank(Bytes(100, 0), {}, {}); }),
              testing::errorOf([&] { Flex(Bytes(100, 0)); }));
}

TEST(SoundBank, FolderBanksNameTheMissingFile) {
    testing::TempGameFolder folder;
    const GameFolder game(folder.path());
    // Missing files are reported in upper case, in load order: the prefixed samples archive, then
    // SOUNDS.DEF, then SOUNDS2.DEF. The folder path appears in display form, which must contain a
    // backslash.
    const std::string where = " not found in " + displayPath(folder.path());
    ASSERT_NE(where.find('\\'), std::string::npos);
    EXPECT_EQ(testing::errorOf([&] { SoundBank(game, "G"); }), "SOUND/GSAMPLES.FLX" + where);

    // Written in lower case yet found under SOUND/GSAMPLES.FLX, so the lookup does not depend on
    // case. The "G" prefix forms the archive name.
    folder.write("sound/gsamples.flx", testing::soundSamplesArchive(plain(2), std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(testing::errorOf([&] { SoundBank(game, "G"); }), "SCRIPT/SOUNDS.DEF" + where);
    folder.write("SCRIPT/SOUNDS.DEF", testing::ScriptDefFiles::soundsDef({"_A", "_B"}));
    EXPECT_EQ(testing::errorOf([&] { SoundBank(game, "G"); }), "SCRIPT/SOUNDS2.DEF" + where);
    folder.write("SCRIPT/SOUNDS2.DEF", testing::ScriptDefFiles::soundsDef({"_C = _B"}));

    const SoundBank b(game, "G");
    EXPECT_EQ(b.ids, (Ids{{"_a", 0}, {"_b", 1}, {"_c", 1}}));
    EXPECT_EQ(b.samples[1].name, "B");
    // `data` holds the archive bytes as read from the folder, which the sample offsets index into.
    EXPECT_EQ(b.data, game.read("SOUND/GSAMPLES.FLX"));
}

}  // namespace
}  // namespace quarvane
