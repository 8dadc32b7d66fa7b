/*
 * Tests Lists, a SaveFlex with 21-byte entries in which each entry holds one named log list. The
 * data is "key,value" items separated by whitespace, and the tail is a 13-byte name field.
 * fromLists builds the archive and can copy the header of a template Lists. parse and encode
 * round-trip the bytes, and lists() decodes each entry into a LogList.
 */
#include <gtest/gtest.h>

#include "save/Im1.h"
#include "save/Lists.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using testing::errorOf;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The name is used as the tail without padding, so tails longer than 13 bytes can be tried.
Lists oneList(std::string_view data, std::string_view name = "L") {
    return Lists{SaveFlex::create("", 21, {{text(data), text(name)}})};
}

TEST(Lists, WritesItemsAsText) {
    const std::vector<LogList> lists = {{"QUESTS", {{"KEY1", 5}, {"K", -2}}}, {"\u00C9", {{"a,b", 0}}}};
    const Lists built = Lists::fromLists(lists, std::nullopt);
    EXPECT_EQ(built.flex.esz, 21);
    // Each item is written as "key,value" followed by a space, and a key may itself hold commas.
    EXPECT_EQ(built.flex.entries[0].data, text("KEY1,5 K,-2 "));
    EXPECT_EQ(built.flex.entries[0].tail, padded(text("QUESTS"), 13));
    // É is stored as the single byte 0xC9 and still reads back as the same string at the round
    // trip below.
    EXPECT_EQ(built.flex.entries[1].tail, padded(Bytes{0xC9}, 13));
    const Bytes file = built.encode();
    EXPECT_EQ(slice(file, 0, 80), padded(text(Im1::comment.substr(0, 28)), 80));
    const Lists read = Lists::parse(file);
    EXPECT_EQ(read.lists(), lists);
    EXPECT_EQ(read.encode(), file);
}

TEST(Lists, ItemsSplitAtTheirLastComma) {
    // "a,b,12" splits at its last comma into "a,b" and 12. ",3" gives an empty key, and both "+4"
    // and "-0" are accepted.
    EXPECT_EQ(oneList("a,b,12 ,3 K,+4 K,-0").lists()[0].items,
              (std::vector<LogItem>{{"a,b", 12}, {"", 3}, {"K", 4}, {"K", 0}}));
    for (std::string_view bad : {"K,", "K3", "K,4x", "K,+-4", "K,9223372036854775808", ",,"})
        EXPECT_EQ(errorOf([&] { oneList("A,1 " + std::string(bad) + " B,2").lists(); }),
                  "bad list item " + std::string(bad))
            << bad;
}

TEST(Lists, SeparatorsOfAnyKindReadTheSame) {
    const std::vector<LogItem> expected = {{"A", 1}, {"B", 2}};
    for (std::string_view data : {"A,1 B,2 ", "A,1\r\nB,2", "  A,1   B,2  ", "A,1\tB,2", "\x0b\x0c" "A,1\rB,2\n"})
        EXPECT_EQ(oneList(data).lists()[0].items, expected) << data;
    // A list of only blanks decodes to no items rather than failing.
    EXPECT_TRUE(oneList("   ").lists()[0].items.empty());
}

TEST(Lists, LongNamesKeepThirteenBytes) {
    const Lists built = Lists::fromLists({{"ABCDEFGHIJKLMNOP", {}}}, std::nullopt);
    // The name is cut to 13 bytes and has no terminating zero.
    EXPECT_EQ(built.flex.entries[0].tail, text("ABCDEFGHIJKLM"));
    EXPECT_EQ(Lists::parse(built.encode()).lists()[0].name, "ABCDEFGHIJKLM");
    // A tail longer than the name field reads only its first 13 bytes.
    EXPECT_EQ(oneList("", "ABCDEFGHIJKLMNOP").lists()[0].name, "ABCDEFGHIJKLM");
}

TEST(Lists, EmptyFirstListAndTemplateHeader) {
    Lists templateLists = oneList("X,1");
    std::fill(templateLists.flex.hdr.begin(), templateLists.flex.hdr.begin() + 80, 'T');
    const Lists built = Lists::fromLists({{"EMPTY", {}}, {"FULL", {{"K", 1}}}}, templateLists);
    const Bytes file = built.encode();
    // The first 80 header bytes come from the template.
    EXPECT_EQ(slice(file, 0, 80), Bytes(80, 'T'));
    // The empty first list is stored with offset 0 and size 0.
    EXPECT_EQ(u32(file, 128), 0);
    EXPECT_EQ(u32(file, 132), 0);
    // The second list's data begins right after the two 21-byte entries, and its size is 4, the
    // bytes of "K,1 ".
    EXPECT_EQ(u32(file, 128 + 21), 128 + 2 * 21);
    EXPECT_EQ(u32(file, 128 + 21 + 4), 4);
    EXPECT_EQ(Lists::parse(file).lists(), (std::vector<LogList>{{"EMPTY", {}}, {"FULL", {{"K", 1}}}}));
}

}  // namespace
}  // namespace quarvane
