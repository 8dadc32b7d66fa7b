#include <gtest/gtest.h>

#include "formats/GameFolder.h"
#include "formats/Latin1Case.h"

namespace quarvane {
namespace {

// The one UTF-8 decoder serves the script texts, the caption font, the case mappings and the
// settings file's check of its texts.
TEST(Latin1Case, DecodesUtf8AndReplacesEachMalformedByte) {
    struct Case {
        const char* what;
        std::string text;
        std::u32string scalars;
        bool valid = false;
    };
    const Case cases[] = {
        {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600", true},
        {"a real U+FFFD", "\xEF\xBF\xBD", U"\uFFFD", true},
        {"overlong", "\xC0\x80" "b", U"\uFFFD\uFFFDb"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"truncated at the end", "x\xE2\x82", U"x\uFFFD\uFFFD"},
        {"continuation missing", "\xC3" "A", U"\uFFFDA"},
        {"lone continuation", "\x80", U"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeUtf8(c.text), c.scalars) << c.what;
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.what;
    }
}

TEST(Latin1Case, MappingsKeepEverythingButLatin1LettersAsItStands) {
    // Malformed bytes and characters outside Latin-1 pass through unchanged.
    EXPECT_EQ(latin1UpperCased("\xC3" "a\xE2\x82\xAC\xC4\x81\xFF"), "\xC3" "A\xE2\x82\xAC\xC4\x81\xFF");
    EXPECT_EQ(latin1LowerCased("\xC3" "A\xC4\x80\xC5\xB8\xC3\x9E"), "\xC3" "a\xC4\x80\xC3\xBF\xC3\xBE");
    // Names compare through the same folding: 'Ÿ' is the capital of 'ÿ'.
    EXPECT_TRUE(namesEqualIgnoringCase("\xC5\xB8.CAM", "\xC3\xBF.cam"));
    EXPECT_FALSE(namesEqualIgnoringCase("\xC3", "\xC3\x83"));
}

}  // namespace
}  // namespace quarvane
