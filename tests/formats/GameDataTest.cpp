/*
 * Tests GameData::check, which compares a game folder against a table of known files given by
 * path, size and the MD5 of each file's head, and tests the text of the GameDataReport it returns.
 * Files are matched in any letter case, and files the table does not name are ignored. A table
 * file absent from the folder goes to missing. One present but with a different size or head
 * digest, or with a folder or pipe in its place, goes to unknown. An empty table yields a report
 * that claims nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <functional>

#include "formats/GameData.h"
#include "formats/MD5.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

using testing::TempGameFolder;

// These expected summary texts are shared by the cases below.
const std::string recognised = "game data: recognised as Ravvel 2.1.0.14 (English)";
const std::string notRecognised = "game data: not Ravvel 2.1.0.14 (English): ";

// A known-file table for tests; rows must be added in path order.
class Table {
public:
    // Each row holds the path, the full size and the hex MD5 of at most prefixLength leading
    // bytes. That is the same head the check digests, so size changes past the head are still
    // caught by the size.
    void add(std::string path, const Bytes& content) {
        const auto head = std::min(content.size(), GameData::prefixLength);
        // std::deque::emplace_back keeps references to earlier elements valid, unlike a growing
        // std::vector, so p and d stay valid after later adds.
        const auto& p = text_.emplace_back(std::move(path));
        const auto& d = text_.emplace_back(MD5::hex(ByteView(content).first(head)));
        rows_.push_back({p, static_cast<std::int64_t>(content.size()), d});
    }
    std::span<const KnownFile> rows() const { return rows_; }

private:
    std::deque<std::string> text_;
    std::vector<KnownFile> rows_;
};

Bytes pattern(std::size_t size, std::uint8_t seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + seed);
    return b;
}

TEST(GameData, RecognisesTheKnownFilesInAnyLetterCase) {
    TempGameFolder t;
    Table table;
    const std::pair<const char*, Bytes> files[] = {
        {"BODY/EMPTY.BED", Bytes{}},          // an empty file is read as empty, not as a failed read
        {"QUARVANE.EXE", pattern(12000, 1)},  // only the head is digested
        {"ROOMS/A.CAM", pattern(5000, 2)},
        {"ROOMS/SUB/B.CAM", pattern(17, 3)},
    };
    // Rows are listed in path order as Table requires. The folder's names differ from them only in
    // letter case, and EXTRA.CAM is not in the table.
    for (const auto& [path, content] : files) table.add(path, content);
    t.write("body/Empty.bed", Bytes{});
    t.write("Quarvane.Exe", files[1].second);
    t.write("Rooms/a.cam", files[2].second);
    t.write("Rooms/sub/B.CAM", files[3].second);
    t.write("Rooms/EXTRA.CAM", "never looked at");

    // Expects a single recognised line, with nothing missing or unknown.
    const auto report = GameData::check(GameFolder(t.path()), table.rows());
    EXPECT_TRUE(report.isKnownRelease());
    EXPECT_EQ(report.summary(), recognised);
    EXPECT_EQ(report.lines(), std::vector<std::string>{recognised});
}

TEST(GameData, ReportsMissingAndChangedFiles) {
    const Bytes big = pattern(9000, 5), small = pattern(300, 6);
    struct Case {
        const char* what;
        std::function<void(TempGameFolder&)> change;
        std::vector<std::string> missing, unknown;
    };
    namespace fs = std::filesystem;
    // Returns a copy of big with one bit flipped at the given byte; positions 4999 and 5000
    // straddle the end of the digested head.
    auto flipped = [&](std::size_t at) {
        Bytes b = big;
        b[at] ^= 1;
        return b;
    };
    auto longer = small;
    longer.push_back(0);
    const Case cases[] = {
        {"byte after the head changed", [&](TempGameFolder& t) { t.write("DATA/BIG.DAT", flipped(5000)); }, {}, {}},
        {"byte inside the head changed",
         [&](TempGameFolder& t) { t.write("DATA/BIG.DAT", flipped(4999)); },
         {},
         {"DATA/BIG.DAT"}},
        {"one byte longer", [&](TempGameFolder& t) { t.write("DATA/SMALL.DAT", longer); }, {}, {"DATA/SMALL.DAT"}},
        // Past the digested head only the length tells: the first 5000 bytes are intact.
        {"long file one byte longer",
         [&](TempGameFolder& t) {
             Bytes b = big;
             b.push_back(0);
             t.write("DATA/BIG.DAT", b);
         },
         {},
         {"DATA/BIG.DAT"}},
        {"long file one byte shorter",
         [&](TempGameFolder& t) { t.write("DATA/BIG.DAT", Bytes(big.begin(), big.end() - 1)); },
         {},
         {"DATA/BIG.DAT"}},
        {"emptied", [&](TempGameFolder& t) { t.write("DATA/SMALL.DAT", Bytes{}); }, {}, {"DATA/SMALL.DAT"}},
        {"one byte shorter",
         [&](TempGameFolder& t) { t.write("DATA/SMALL.DAT", Bytes(small.begin(), small.end() - 1)); },
         {},
         {"DATA/SMALL.DAT"}},
        {"a folder in place of a file",
         [&](TempGameFolder& t) {
             // A folder under the file's name is reported as unknown, not missing.
             fs::remove(t.path() / "DATA/SMALL.DAT");
             t.mkdir("DATA/SMALL.DAT");
         },
         {},
         {"DATA/SMALL.DAT"}},
        {"a pipe in place of a file (must not block)",
         [&](TempGameFolder& t) {
             fs::remove(t.path() / "DATA/BIG.DAT");
             // Opening a named pipe for reading waits for a writer, yet the check must report it
             // as unknown and return.
             ASSERT_EQ(::mkfifo((t.path() / "DATA/BIG.DAT").c_str(), 0600), 0);
         },
         {},
         {"DATA/BIG.DAT"}},
        {"file removed", [&](TempGameFolder& t) { fs::remove(t.path() / "DATA/BIG.DAT"); }, {"DATA/BIG.DAT"}, {}},
        {"a file in place of the folder",
         [&](TempGameFolder& t) {
             // With DATA a plain file, neither path beneath it exists, so both are missing.
             fs::remove_all(t.path() / "DATA");
             t.write("DATA", "x");
         },
         {"DATA/BIG.DAT", "DATA/SMALL.DAT"},
         {}},
    };
    Table table;
    table.add("DATA/BIG.DAT", big);
    table.add("DATA/SMALL.DAT", small);
    // Each case starts from a fresh folder holding both files intact.
    for (const auto& c : cases) {
        TempGameFolder t;
        t.write("DATA/BIG.DAT", big);
        t.write("DATA/SMALL.DAT", small);
        c.change(t);
        const auto report = GameData::check(GameFolder(t.path()), table.rows());
        EXPECT_EQ(report.missing, c.missing) << c.what;
        EXPECT_EQ(report.unknown, c.unknown) << c.what;
        EXPECT_EQ(report.isKnownRelease(), c.missing.empty() && c.unknown.empty()) << c.what;
    }
}

TEST(GameData, SummaryAndLines) {
    std::vector<std::string> seven;
    for (int i = 1; i <= 7; ++i) seven.push_back("ROOMS/R" + std::to_string(i) + ".CAM");
    const std::vector<std::string> five(seven.begin(), seven.begin() + 5);
    // A summary names at most five paths of each kind and adds "..." when there are more; a
    // default report reads as recognised.
    const std::pair<GameDataReport, std::string> cases[] = {
        {{seven, {"SOUND/E.FLX"}},
         notRecognised + "7 missing (ROOMS/R1.CAM, ROOMS/R2.CAM, ROOMS/R3.CAM, ROOMS/R4.CAM, ROOMS/R5.CAM, ...), "
                         "1 unknown (SOUND/E.FLX)"},
        {{five, {}},
         notRecognised + "5 missing (ROOMS/R1.CAM, ROOMS/R2.CAM, ROOMS/R3.CAM, ROOMS/R4.CAM, ROOMS/R5.CAM)"},
        {{{}, {"QUARVANE.EXE"}}, notRecognised + "1 unknown (QUARVANE.EXE)"},
        {{}, recognised},
    };
    for (const auto& [report, summary] : cases) EXPECT_EQ(report.summary(), summary);

    const GameDataReport both{{"A", "B"}, {"C"}};
    // lines() gives the summary followed by one indented line per path, missing before unknown.
    EXPECT_EQ(both.lines(), (std::vector<std::string>{both.summary(), "  missing: A", "  missing: B", "  unknown: C"}));
    const GameDataReport eight{seven, {"SOUND/E.FLX"}};
    EXPECT_EQ(eight.lines().size(), 9u);  // every path, not only the five of the summary
    EXPECT_EQ(eight.lines()[7], "  missing: ROOMS/R7.CAM");
}

// Built without the release's table, the check compares nothing and claims nothing.
TEST(GameData, WithoutATableNothingIsRecognised) {
    TempGameFolder t;
    // With an empty table there is nothing to compare.
    const auto report = GameData::check(GameFolder(t.path()), {});
    EXPECT_FALSE(report.isKnownRelease());
    EXPECT_TRUE(report.missing.empty());
    EXPECT_TRUE(report.unknown.empty());
    const std::string summary =
        "game data: not checked: no table of the known release Ravvel 2.1.0.14 (English) is built in";
    EXPECT_EQ(report.summary(), summary);
    EXPECT_EQ(report.lines(), std::vector<std::string>{summary});
    // The not-checked report differs from a default one, which reads as recognised.
    EXPECT_NE(report, GameDataReport{});
    // Only when the built-in table is empty does the one-argument check equal the empty-table
    // report.
    if (KnownData::files().empty()) {
        EXPECT_EQ(GameData::check(GameFolder(t.path())), report);
    }
}

}  // namespace
}  // namespace quarvane
