/*
 * Tests the Bed key-value text parser. Keys are upper-cased with the full Latin-1 mapping. Values
 * are split on "+" and cut at a blank or ";". Each Unicode line break ends a line, and a later key
 * replaces an earlier one. Bed reads raw bytes as Latin-1, and BedWriter's output must parse back
 * to the same entries.
 */
#include <gtest/gtest.h>

#include "formats/Bed.h"
#include "formats/Latin1Case.h"
#include "support/BedWriter.h"

namespace quarvane {
namespace {

using Entries = std::map<std::string, std::vector<std::string>>;

TEST(Bed, ParsesKeysValuesAndComments) {
    // The parse drops a line with no key, a line with ":" instead of "=", and lines whose value is
    // empty or starts with ";". A bare "+" keeps the key with an empty list, and "==" keeps the
    // second "=" in the value.
    const Bed bed(
        "; a comment line\n"
        "   real\t =  Hero.EOR ; the mesh\r\n"
        "SKEL=a++b+c+\r"
        "skin = one two\x0B"
        "LIST = +\x0C"
        "COLON : x.col\n"
        " = nokey\n"
        "NOVALUE =\n"
        "NOVALUE2 = ;x\n"
        "\n\n"
        "Motn==odd\n");
    const Entries expected{
        {"REAL", {"Hero.EOR"}},
        {"SKEL", {"a", "b", "c"}},  // empty pieces between "+" are dropped
        {"SKIN", {"one"}},  // the value stops at the blank
        {"LIST", {}},
        {"MOTN", {"=odd"}},
    };
    EXPECT_EQ(bed.entries, expected);
}

TEST(Bed, LaterLinesReplaceAndEveryLineBreakCounts) {
    // A repeated key keeps only its last value, so A ends as "3".
    const Bed bed("A=1\u2028B=2\u0085A=3\r\nC=4\u2029D=5");
    EXPECT_EQ(bed.entries, (Entries{{"A", {"3"}}, {"B", {"2"}}, {"C", {"4"}}, {"D", {"5"}}}));
}

TEST(Bed, BytesAreLatin1AndKeysUseTheFullUpperCaseMapping) {
    // Key "straße_µ²" with no-break spaces around '='; value "Ümlaut" keeps its case.
    const Bytes data{'s', 't', 'r', 'a', 0xDF, 'e', '_', 0xB5, 0xB2, 0xA0, '=', 0xA0, 0xDC, 'm', 'l', 'a', 'u', 't',
                     0x85, 'x', 0xD7, '=', '1'};  // 0x85 breaks the line; 0xD7 is no letter
    const Bed bed{ByteView(data)};
    EXPECT_EQ(bed.entries, (Entries{{"STRASSE_\u039C\u00B2", {"\u00DCmlaut"}}}));
    EXPECT_EQ(latin1UpperCased("\u00FFa\u00E9\u00F7"), "\u0178A\u00C9\u00F7");
}

TEST(Bed, WriterOutputParsesBack) {
    const testing::BedWriter writer = testing::BedWriter{}.set("REAL", {"m.eor"}).set("LIST", {"a.mtn", "b.mtn"});
    const Bed bed{ByteView(writer.bytes())};
    // find returns a pointer, and it is null for a key that is not present.
    ASSERT_NE(bed.find("LIST"), nullptr);
    EXPECT_EQ(*bed.find("LIST"), (std::vector<std::string>{"a.mtn", "b.mtn"}));
    EXPECT_EQ(bed.find("MOTN"), nullptr);
}

}  // namespace
}  // namespace quarvane
