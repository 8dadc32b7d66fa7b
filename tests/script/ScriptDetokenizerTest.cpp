/*
 * Tests ScriptDetokenizer, which turns tokenised script bytes back into text. Token bytes become
 * keywords, and marker sequences become symbol names, locals and label names. decode also records
 * where each line starts in the raw bytes and anchor pairs per line that link raw offsets to
 * decoded columns. Elements it cannot resolve stay as raw bytes and are listed in unresolved as
 * "kind file:line hex". The file also checks a round trip through the support encoder and the
 * storage of ColumnTable rows.
 */
#include <gtest/gtest.h>

#include <limits>

#include "script/ScriptDetokenizer.h"
#include "support/ScriptWriter.h"

namespace quarvane {
namespace {

using testing::indexBytes;
using testing::markerBytes;
using testing::memberBytes;

// Builds raw bytes from text pieces and byte runs.
struct Raw {
    // Bytes gathered so far, in the order they were streamed in.
    Bytes bytes;
    Raw& operator<<(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Raw& operator<<(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // Casts to uint8_t, so only the low 8 bits of the int are kept. This lets token bytes such as
    // 0x49 sit between text pieces.
    Raw& operator<<(int byte) {
        bytes.push_back(static_cast<std::uint8_t>(byte));
        return *this;
    }
};

Bytes b(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::vector<Bytes> names(std::initializer_list<std::string_view> list) {
    std::vector<Bytes> out;
    for (auto s : list) out.push_back(b(s));
    return out;
}

// Markers index these lists in order: '^' 0 decodes to HEALTH, '$' 0 to _MAXHP and '`' 0 to BOOM,
// as the first test's expected text shows.
ScriptDetokenizer detokenizer() {
    return ScriptDetokenizer(ScriptSymbols(names({"HEALTH", "SCORE"}), names({"_MAXHP"}), names({"BOOM"})));
}

// Splits the decoded text at each '\n'. The result always has one more entry than there are
// newlines, so text ending in a newline gives a trailing empty string.
std::vector<std::string> lines(const DecodedScript& d) {
    std::vector<std::string> out;
    std::string current;
    for (auto c : d.text) {
        if (c == '\n') {
            out.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(c));
        }
    }
    out.push_back(current);
    return out;
}

TEST(ScriptDetokenizer, EveryMarkerKindWithItsColumns) {
    Raw raw;
    // Each marker here is three bytes. '@' 5 decodes to RANDOM, '~' 3 to the local ~3, and '#' 0
    // to MAIN, the first label that the file's own "{ MAIN" line defines.
    raw << 0x49 << " " << markerBytes('^', 0) << "  = " << markerBytes('$', 0) << " && " << markerBytes('@', 5) << "("
        << markerBytes('`', 0) << ") < " << markerBytes('~', 3) << " THEN " << 0x4A << " " << markerBytes('#', 0)
        << "\r\n";
    raw << 0x61 << " " << memberBytes(2, 3) << " 1\r\n";
    raw << "{ MAIN";
    const DecodedScript d = detokenizer().decode(raw.bytes, "GAME.scr");
    EXPECT_EQ(lines(d), (std::vector<std::string>{"IF HEALTH = _MAXHP && RANDOM(BOOM) < ~3 THEN JUMP MAIN",
                                                   "SETFLAG CURFIG.~3 1", "{ MAIN"}));
    // Each pair is (raw offset in the line, decoded column). For example, {2, 3} is the '^' marker
    // at raw byte 2 becoming HEALTH at column 3, and {38, 50} is the '#' marker becoming MAIN at
    // column 50.
    const std::vector<ColumnPair> expected{{0, 0},   {2, 3},   {7, 10},  {8, 11},  {9, 12},  {13, 19}, {14, 20},
                                           {15, 21}, {16, 22}, {19, 28}, {20, 29}, {23, 33}, {24, 34}, {25, 35},
                                           {26, 36}, {27, 37}, {31, 40}, {32, 41}, {33, 42}, {34, 43}, {35, 44},
                                           {36, 45}, {38, 50}};
    EXPECT_EQ(d.columns.at(0), expected);
    EXPECT_EQ(d.columns.at(1), (std::vector<ColumnPair>{{0, 0}, {2, 8}, {7, 17}, {8, 18}}));
    EXPECT_EQ(d.lineStarts, (std::vector<std::int64_t>{0, 43, 54}));
    EXPECT_TRUE(d.unresolved.empty());
}

TEST(ScriptDetokenizer, UnresolvedElementsStayRawAndAreListed) {
    Raw raw;
    for (int i = 0; i < 11; ++i) raw << "\r\n";
    raw << "  " << Bytes{0x5E, 0x81, 0xC3} << "\r\n";           // variable 67 does not exist
    raw << 0x82 << "(1)\r\n";                                    // token byte before '(' is no keyword
    raw << 0x90 << 0xFF << "\r\n";                               // FREEHAND's byte, but no space follows
    raw << 0xF0 << " x " << markerBytes('~', 10) << "\r\n";      // 0xF0 is no keyword; local 10 is too big
    raw << "x" << memberBytes(5, 1) << " " << markerBytes('#', 7) << " " << markerBytes('@', 81) << "\r\n";
    raw << "I(2) " << Bytes{'^', 0x80};                          // marker cut short by the file end
    const DecodedScript d = detokenizer().decode(raw.bytes, "GAME.scr");
    const auto l = lines(d);
    ASSERT_EQ(l.size(), 17u);
    EXPECT_EQ(l[11], "  \x5e\x81\xc3");
    EXPECT_EQ(l[12], "\x82(1)");
    EXPECT_EQ(l[13], "\x90\xff");
    EXPECT_EQ(l[14], std::string("\xf0 x ~\x80\x8a"));
    EXPECT_EQ(l[15], std::string("x.\x80\x85\x80\x81 #\x80\x87 @\x81\x91"));
    EXPECT_EQ(l[16], "I(2) ^\x80");
    EXPECT_EQ(d.unresolved, (std::vector<std::string>{"^ GAME.scr:12 5e81c3", "stmt GAME.scr:13 822831",
                                                      "stmt GAME.scr:14 90ff", "stmt GAME.scr:15 f02078",
                                                      "~ GAME.scr:15 7e808a", ". GAME.scr:16 2e8085",
                                                      "# GAME.scr:16 238087", "@ GAME.scr:16 408191"}));
}

TEST(ScriptDetokenizer, TickPrefixBreakAndStrings) {
    Raw raw;
    // A run of spaces between a tick and the token collapses to one space.
    raw << "12:30   " << 0x57 << "\r\n";
    // The same WAIT byte decodes to the short form W when the colon has no digits after it.
    raw << "12: " << 0x57 << "\r\n";
    // The leading tab is kept, and the tab after the tick becomes one space. The index after BREAK
    // decodes as a number, while after WAIT (next line) it stays raw.
    raw << "\t5:0\t" << 0x58 << " " << indexBytes(3) << "\r\n";
    raw << 0x57 << " " << indexBytes(3) << "\r\n";
    // Markers inside a string or after // stay raw and are not listed. The trailing spaces and the
    // extra '\r' before CRLF are removed.
    raw << 0x51 << " \"" << markerBytes('^', 0) << " // x\" // " << markerBytes('^', 1) << "  \r\r\n";
    raw << 0x49 << " 1 THEN   " << 0x58 << " " << indexBytes(130);
    const DecodedScript d = detokenizer().decode(raw.bytes, "T.scr");
    EXPECT_EQ(lines(d), (std::vector<std::string>{
                            "12:30 WAIT", "12: W", "\t5:0 BREAK 3", std::string("WAIT \x80\x83"),
                            "CAPTION \"^\x80\x80 // x\" // ^\x80\x81", "IF 1 THEN   BREAK 130"}));
    // Raw byte 8 (the token after the 8-byte prefix "12:30   ") maps to decoded column 6, where
    // WAIT starts.
    EXPECT_EQ(d.columns.at(0).front(), (ColumnPair{8, 6}));
    EXPECT_EQ(d.columns.at(2).front(), (ColumnPair{5, 5}));
    EXPECT_TRUE(d.unresolved.empty());
}

// Label numbering: each label gets one slot in definition order. "{ name" and ": name" give the
// name, while "[" and "LBL:" give '#' plus their slot index (#1, #2).
TEST(ScriptDetokenizer, LabelNumbering) {
    Raw raw;
    raw << "{ A1\r\n"            // 0: A1
        << "[\r\n"              // 1: #1
        << 0x55 << " 3:\r\n"    // a colon after a digit is no label
        << "LBL:\r\n"           // 2: #2
        << "{\r\n"              // a brace without a name adds nothing
        << ": NEXT\r\n"         // 3: NEXT
        << "\"[ in a string\" // [ in a comment\r\n"
        << "{ 9Z\r\n"           // 4: 9Z
        << 0x4A << " " << markerBytes('#', 1) << " " << markerBytes('#', 2) << " " << markerBytes('#', 3) << " "
        << markerBytes('#', 4) << " " << markerBytes('#', 5);
    // A brace without a name, a digit's colon, and brackets inside strings or comments add no
    // slot. A name starting with a digit (9Z) is kept.
    EXPECT_EQ(ScriptDetokenizer::labelList(raw.bytes), names({"A1", "#1", "#2", "NEXT", "9Z"}));
    const DecodedScript d = detokenizer().decode(raw.bytes, "T.scr");
    EXPECT_EQ(lines(d).back(), "JUMP #1 #2 NEXT 9Z #\x80\x85");
    EXPECT_EQ(d.unresolved, (std::vector<std::string>{"# T.scr:9 238085"}));
}

TEST(ScriptDetokenizer, LinesAndLineStarts) {
    struct Case {
        std::string_view raw;
        std::vector<std::int64_t> starts;
        std::string_view text;
    };
    // lineStarts holds the raw offset of each line. CRLF counts two bytes and LF one. Trailing
    // spaces are dropped, but a tab before them is kept, as "(  \t" shows.
    const Case cases[] = {
        {"", {0}, ""},
        {"\r\n", {0, 2}, "\n"},
        {"(\r\nbb\n\n)", {0, 3, 6, 7}, "(\nbb\n\n)"},
        {"(  \t  \n", {0, 7}, "(  \t\n"},
    };
    for (const auto& c : cases) {
        const DecodedScript d = detokenizer().decode(b(c.raw), "T.scr");
        EXPECT_EQ(d.lineStarts, c.starts) << c.raw;
        EXPECT_EQ(d.text, b(c.text)) << c.raw;
        EXPECT_EQ(d.columns.size(), c.starts.size());
    }
    // Even an empty line gets a column row, holding the single pair {0, 0}.
    EXPECT_EQ(detokenizer().decode(b("\r\n"), "T.scr").columns.at(0), (std::vector<ColumnPair>{{0, 0}}));
}

TEST(ScriptDetokenizer, WriterRoundTrip) {
    const testing::ScriptNames scriptNames{{"HEALTH"}, {"_MAXHP"}, {"BOOM", "BANG"}};
    const std::string text =
        "{ MAIN\n"
        "\tIF HEALTH < _MAXHP THEN SETFLAG CURFIG.~3 RANDOM 5\n"
        "\t0:15 WAIT 2DDISTFROMITEM(PLAYER, \"HEALTH\") // BOOM\n"
        "\tSWITCH ~1\n"
        "\tBREAK 2\n"
        "\tJUMP #MAIN\n"
        "}\n";
    const ScriptDetokenizer d(ScriptSymbols(names({"HEALTH"}), names({"_MAXHP"}), names({"BOOM", "BANG"})));
    // encodeScript is given the same names as the detokenizer, so marker indexes agree on both
    // sides.
    const DecodedScript decoded = d.decode(testing::encodeScript(text, scriptNames), "G.scr");
    std::string expected = text;
    expected.replace(expected.find("#MAIN"), 5, "MAIN");  // a label reference reads back as the name
    EXPECT_EQ(decoded.text, b(expected));
    EXPECT_TRUE(decoded.unresolved.empty());
    // The encoder throws invalid_argument for "A = 1" under its default names instead of producing
    // bytes.
    EXPECT_THROW(testing::encodeScript("A = 1"), std::invalid_argument);
}

TEST(ScriptDetokenizer, ColumnTableKeepsEveryRow) {
    // Runs of one-byte steps, long rows, steps back, extreme values and empty rows, over more rows
    // than one stretch of the table's index.
    const std::int64_t lo = std::numeric_limits<std::int64_t>::min();
    const std::int64_t hi = std::numeric_limits<std::int64_t>::max();
    std::vector<std::vector<ColumnPair>> rows = {{}, {{0, 0}}, {{lo, hi}, {hi, lo}, {0, 0}, {-5, 3}}, {{3, 3}, {2, 9}, {3, 10}}};
    std::vector<ColumnPair> longRow;
    // Every 100 entries the decoded column jumps 7 further ahead, e.g. k = 100 gives {100, 107}.
    for (std::int64_t k = 0; k < 300; ++k) longRow.push_back({k, k + (k / 100) * 7});
    rows.push_back(longRow);
    // With these 40 rows the table holds 45 rows: 4 fixed, 1 long and 40 short.
    for (int k = 0; k < 40; ++k) rows.push_back({{k, 2 * k}, {k + 1, 2 * k + 1}, {k + 2, 2 * k + 2}});
    ColumnTable table;
    for (const auto& row : rows) table.push_back(row);
    ASSERT_EQ(table.size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(table.at(k), rows[k]) << "row " << k;
    EXPECT_THROW(table.at(rows.size()), std::out_of_range);
}

}  // namespace
}  // namespace quarvane
