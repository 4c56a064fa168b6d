/*
 * Checks the wildcard matcher and the preparation of the text typed into the service filter. The
 * table suite builds a LikePattern from each row and compares matches() with the expected answer;
 * the plain tests cover the hint, the upper-casing and cutting of the input, and the blank check.
 * Both halves meet in the handling of case: matching compares bytes, so text and pattern have to
 * be brought to the same case beforehand.
 */
#include <gtest/gtest.h>

#include "LikePattern.h"
#include "ServiceFilter.h"
#include "TestSupport.h"

using namespace kestrova;

namespace {

struct LikeCase {
    const char* pattern;
    const char* text;
    bool match;
};

class LikeTable : public ::testing::TestWithParam<LikeCase> {};

TEST_P(LikeTable, Matches) {
    const LikeCase& c = GetParam();
    EXPECT_EQ(LikePattern(c.pattern).matches(c.text), c.match)
        << "'" << c.pattern << "' on '" << c.text << "'";
}

// Some rows need the matcher to go on after a first hit. "%A_C" fits "ABCABC" at the start, but
// three characters are left over, so "%" has to grow to "ABC" before the last "C" ends the text.
// "%AB%AB" fails on "ABA" because one "AB" cannot serve both parts.
INSTANTIATE_TEST_SUITE_P(
    Wildcards, LikeTable,
    ::testing::Values(
        // Without wildcards the whole text must be equal.
        LikeCase{"SKY", "SKY", true}, LikeCase{"SKY", "SKY ONE", false}, LikeCase{"SKY", "BSKYB", false},
        LikeCase{"", "", true}, LikeCase{"", "A", false},
        // "%": any run, the empty one included.
        LikeCase{"%", "", true}, LikeCase{"%", "ANYTHING", true}, LikeCase{"%%", "X", true},
        LikeCase{"%SKY%", "BSKYB", true}, LikeCase{"%SKY%", "SKY", true}, LikeCase{"%SKY%", "SK Y", false},
        LikeCase{"SKY%", "SKY SPORTS", true}, LikeCase{"SKY%", "A SKY", false},
        LikeCase{"%ONE", "SKY ONE", true}, LikeCase{"%ONE", "ONE TWO", false},
        LikeCase{"A%B%C", "AXXBYYC", true}, LikeCase{"A%B%C", "AXXCYYB", false}, LikeCase{"A%A", "A", false},
        LikeCase{"A%A", "AA", true}, LikeCase{"%AB%AB", "ABAB", true}, LikeCase{"%AB%AB", "XABXAB", true},
        LikeCase{"%AB%AB", "ABA", false},
        // "_": exactly one character, a whole UTF-8 sequence.
        LikeCase{"_SKY_", "BSKYB", true}, LikeCase{"_SKY_", "SKY", false}, LikeCase{"_SKY_", "BSKYBB", false},
        LikeCase{"_RF", "\xC3\x96RF", true}, LikeCase{"__RF", "\xC3\x96RF", false}, LikeCase{"%_", "", false},
        LikeCase{"%_", "\xE2\x82\xAC", true}, LikeCase{"A_%", "A", false}, LikeCase{"%A_C%", "XXABCXX", true},
        LikeCase{"%A_C", "ABCABC", true}, LikeCase{"%A_C", "ABCABD", false},
        // "\" takes the next character literally.
        LikeCase{"%\\%%", "100% HITS", true}, LikeCase{"%\\%%", "100 HITS", false},
        LikeCase{"\\_A", "_A", true}, LikeCase{"\\_A", "XA", false}, LikeCase{"A\\\\B", "A\\B", true},
        LikeCase{"A\\", "A\\", true},
        // "*" and "?" are ordinary characters.
        LikeCase{"*", "ANY", false}, LikeCase{"*", "*", true}, LikeCase{"S?Y", "SKY", false},
        LikeCase{"S?Y", "S?Y", true}, LikeCase{"%*%", "A*B", true},
        // Bytes compare exactly: callers upper-case both sides.
        LikeCase{"SKY", "sky", false}, LikeCase{"\xC3\xA4", "\xC3\x84", false}));

TEST(FilterPattern, HintKeepsItsPercentSigns) {
    test::ScriptedUi ui;
    EXPECT_EQ(
        FilterHint(ui),
        "Use % as substitute for zero or more characters (e.g. %sky% shows all services with \"sky\" in "
        "name),\nuse _ as substitute for exactly one character (e.g. _sky_ in package filter shows services "
        "of "
        "provider \"BSkyB\"),\nuse \\ as escape character (e.g. %\\%% shows all services with \"%\" in "
        "name)");
}

TEST(FilterPattern, UpperCasesLettersOnlyAndKeepsBlanks) {
    EXPECT_EQ(FilterPatternText("%sky% de"), "%SKY% DE");
    EXPECT_EQ(FilterPatternText("\xC3\xA4x"), "\xC3\xA4X");  // only a to z change
    // The limit counts bytes: 300 letters are cut to 255. In the next check 254 letters and a
    // two-byte character make 256; a cut at 255 would keep half of that character, so it goes as a
    // whole and 254 remain.
    EXPECT_EQ(FilterPatternText(std::string(300, 'a')).size(), 255u);
    // The cut never splits a UTF-8 sequence.
    EXPECT_EQ(FilterPatternText(std::string(254, 'a') + "\xC3\xA4").size(), 254u);
    EXPECT_TRUE(IsBlankFilterText("   "));
    EXPECT_TRUE(IsBlankFilterText(""));
    EXPECT_FALSE(IsBlankFilterText(" a "));
}

}  // namespace
