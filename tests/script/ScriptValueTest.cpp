/*
 * Tests the text forms, truth, equality and size measures of script values. The quoting cases give
 * `pyRepr` byte strings and expect quoted UTF-8 back. The value cases compare four printers:
 * `pyRepr`, `pyStr`, `debugText` and `genericText`. The last test builds a list chain 200000
 * levels deep, so comparing, printing, measuring and freeing it must not use one stack frame per
 * level.
 */
#include <gtest/gtest.h>

#include <limits>

#include "formats/Bytes.h"
#include "script/ScriptValue.h"

namespace quarvane {
namespace {

using V = ScriptValue;

// Lets a case be written as raw single bytes; `latin1ToUtf8` turns them into the UTF-8 text that
// `pyRepr` is given.
std::string latin1(std::string_view bytes) { return latin1ToUtf8(bytes); }

TEST(ScriptValue, QuotingOfTexts) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    // The quote is single unless the text holds a single quote and no double quote. When both
    // appear, single quotes are used and the inner single quote is escaped.
    const Case cases[] = {
        {"", "''"},
        {"'", "\"'\""},
        {"\"", "'\"'"},
        {"it's \"x\"", "'it\\'s \"x\"'"},
        {"a\\b", "'a\\\\b'"},
        {"\t\n\r", "'\\t\\n\\r'"},
        {latin1(std::string_view("\x09\x1b\x7f\x85\xa0\xad\xe9", 7)), "'\\t\\x1b\\x7f\\x85\\xa0\\xad\xc3\xa9'"},
        {latin1("\xa1\xff"), "'\xc2\xa1\xc3\xbf'"},
        {"\xe2\x82\xac", "'\xe2\x82\xac'"},           // above U+00FF: kept
        {std::string("\0", 1), "'\\x00'"},
        {"\xe9z", "'\xc3\xa9z'"},                       // a stray byte reads as its Latin-1 character
    };
    // Streaming the text into the failure message names the failing case.
    for (const auto& c : cases) EXPECT_EQ(pyRepr(std::string_view(c.text)), c.quoted) << c.text;
}

TEST(ScriptValue, TextFormsOfValues) {
    const V nested = V::ofList({V::ofInt(1), V::ofStr("A"), V::ofList({V::ofInt(2)})});
    EXPECT_EQ(pyRepr(nested), "[1, 'A', [2]]");
    EXPECT_EQ(pyStr(nested), "[1, 'A', [2]]");
    EXPECT_EQ(pyStr(V::ofList({V::ofInt(-3), V::ofStr("a b")})), "[-3, 'a b']");
    EXPECT_EQ(pyStr(V::ofList({})), "[]");
    EXPECT_EQ(pyStr(V::ofStr("")), "");
    EXPECT_EQ(pyStr(V::ofStr("it's")), "it's");
    EXPECT_EQ(pyRepr(V::ofStr("it's")), "\"it's\"");
    EXPECT_EQ(pyStr(V::ofInt(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
    // Each value is tagged by kind with no spaces: `i:`, `s:` or `l:`.
    EXPECT_EQ(debugText(V::ofList({V::ofInt(1), V::ofStr("1"), V::ofList({})})), "l:[i:1,s:'1',l:[]]");
    EXPECT_EQ(debugText(V::ofInt(-3)), "i:-3");
}

TEST(ScriptValue, GenericTextForm) {
    const struct {
        V value;
        std::string text;
    } cases[] = {
        {V::ofInt(-3), "int(-3)"},
        {V::ofInt(std::numeric_limits<std::int64_t>::min()), "int(-9223372036854775808)"},
        {V::ofStr(""), "str(\"\")"},
        {V::ofStr("it's \"x\" a\\b"), R"(str("it's \"x\" a\\b"))"},
        {V::ofStr(std::string("\t\n\r\x01\x1f\x7f\0", 7)), R"(str("\t\n\r\u{01}\u{1f}\u{7f}\u{00}"))"},
        {V::ofStr("\xc3\xa9\xe2\x82\xac"), "str(\"\xc3\xa9\xe2\x82\xac\")"},
        {V::ofList({}), "list([])"},
        {V::ofList({V::ofInt(1), V::ofStr("a"), V::ofList({V::ofInt(2), V::ofList({})})}),
         R"(list([ScriptValue.int(1), ScriptValue.str("a"), ScriptValue.list([ScriptValue.int(2), ScriptValue.list([])])]))"},
    };
    for (const auto& c : cases) EXPECT_EQ(genericText(c.value), c.text);
    std::string zeros = "[";
    for (int i = 0; i < 10; ++i) zeros += i ? ", ScriptValue.int(0)" : "ScriptValue.int(0)";
    EXPECT_EQ(genericListText(V::List(10)), zeros + "]");
    EXPECT_EQ(genericListText({V::ofList({V::ofStr("b")}), V::ofInt(0)}),
              R"([ScriptValue.list([ScriptValue.str("b")]), ScriptValue.int(0)])");
}

TEST(ScriptValue, TruthAndEquality) {
    EXPECT_TRUE(truth(V::ofInt(-1)));
    EXPECT_FALSE(truth(V::ofInt(0)));
    EXPECT_TRUE(truth(V::ofStr("0")));
    EXPECT_FALSE(truth(V::ofStr("")));
    EXPECT_FALSE(truth(V::ofList({})));
    EXPECT_TRUE(truth(V::ofList({V::ofInt(0)})));
    EXPECT_FALSE(truth(V()));

    const V one = V::ofList({V::ofInt(1)});
    EXPECT_EQ(one, V::ofList({V::ofInt(1)}));
    EXPECT_NE(one, V::ofList({V::ofStr("1")}));
    EXPECT_NE(one, V::ofInt(1));
    EXPECT_NE(V::ofInt(1), V::ofStr("1"));
    EXPECT_NE(V::ofInt(0), V::ofStr(""));
    EXPECT_NE(V::ofInt(0), V::ofList({}));
    EXPECT_NE(V::ofStr("a"), V::ofStr("A"));
    EXPECT_NE(one, V::ofList({V::ofInt(1), V::ofInt(1)}));

    V copy = one;  // copies share storage but behave as values
    copy = V::ofList({V::ofInt(2)});
    EXPECT_EQ(one, V::ofList({V::ofInt(1)}));
    // A list read as an int throws `std::bad_variant_access`, so the wrong-kind accessor is not
    // silently converted.
    EXPECT_THROW(one.asInt(), std::bad_variant_access);
}

TEST(ScriptValue, DeepListsComparePrintAndFreeWithoutRecursion) {
    // Far deeper than any stack holds one frame per level.
    constexpr int kDepth = 200000;
    const auto chain = [](V bottom) {
        V v = std::move(bottom);
        // Each level wraps the previous value as the first element beside an `int(0)`, so the
        // bottom value is the innermost element.
        for (int i = 0; i < kDepth; ++i) v = V::ofList({v, V::ofInt(0)});
        return v;
    };
    const V a = chain(V::ofInt(1));
    const V b = chain(V::ofInt(1));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, chain(V::ofInt(2)));
    // This differs from `a` only by one more level, so equality must compare the whole depth, not
    // just the top.
    EXPECT_NE(a, V::ofList({a, V::ofInt(0)}));
    const std::string text = pyRepr(a);
    // The bottom prints as `1`, one character. Each level adds `[` before and `, 0]` after, which
    // is 5 characters. That gives 5 × 200000 + 1.
    EXPECT_EQ(text.size(), 5u * kDepth + 1);
    // The text opens with kDepth brackets. The innermost list starts at index kDepth − 1, so
    // reading from kDepth − 2 takes in one outer bracket.
    EXPECT_EQ(text.substr(kDepth - 2, 7), "[[1, 0]");
    // Each level opens with the three characters `l:[`, so the innermost list starts at 3 ×
    // (kDepth − 1).
    EXPECT_EQ(debugText(a).substr(kDepth * 3 - 3, 11), "l:[i:1,i:0]");
    const std::string generic = genericText(a);
    EXPECT_TRUE(generic.ends_with("ScriptValue.int(0)])"));
    EXPECT_NE(generic.find("ScriptValue.list([ScriptValue.int(1), ScriptValue.int(0)])"), std::string::npos);
    EXPECT_EQ(a.depth(), static_cast<std::uint32_t>(kDepth));
    // Each level adds one list and one `int(0)`, and the bottom int counts once, giving 2 × kDepth
    // + 1 values.
    EXPECT_EQ(a.count(), 2u * kDepth + 1);
}

}  // namespace
}  // namespace quarvane
