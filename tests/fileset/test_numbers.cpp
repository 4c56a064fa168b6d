/*
 * Pins down how numbers in set files are parsed, checked and written. The strict parsers return
 * nullopt unless the whole text is a number that fits; the lenient checks look only at the
 * characters, so text they pass can still be refused by a strict parser. HexToInt returns 0 for
 * unusable text, which its caller cannot tell from a real zero.
 */
#include <gtest/gtest.h>

#include "Numbers.h"

using namespace kestrova;

TEST(Numbers, StrictParsersTakeTheWholeTextOnly) {
    EXPECT_EQ(ParseDec("123"), 123);
    EXPECT_EQ(ParseDec("-5"), -5);
    EXPECT_EQ(ParseDec("2147483647"), 2147483647);
    EXPECT_EQ(ParseDec("-2147483648"), INT32_MIN);
    for (const char* bad : {"", "-", "1-2", "2147483648", "12a", " 1", "+1", "99999999999"})
        EXPECT_EQ(ParseDec(bad), std::nullopt) << bad;

    // Eight digits are taken as a 32-bit pattern: EEEE0000 is 4008574976, less 4294967296 gives
    // -286392320.
    EXPECT_EQ(ParseHex("eeee0000"), -286392320);
    EXPECT_EQ(ParseHex("FFFF0000"), -65536);
    EXPECT_EQ(ParseHex("ffffffff"), -1);
    EXPECT_EQ(ParseHex("1f"), 31);
    for (const char* bad : {"", "-", "123456789", "0x1F", "g", "1-"})
        EXPECT_EQ(ParseHex(bad), std::nullopt) << bad;
    EXPECT_EQ(ParseHexInRange("ffff", 0xFFFF), 0xFFFF);
    EXPECT_EQ(ParseHexInRange("10000", 0xFFFF), std::nullopt);
    EXPECT_EQ(ParseHexInRange("-1", 0xFFFF), std::nullopt);
}

TEST(Numbers, LenientChecks) {
    EXPECT_TRUE(StrIsHexadecimal("-"));
    EXPECT_TRUE(StrIsHexadecimal(""));
    EXPECT_TRUE(StrIsHexadecimal("aF09"));
    EXPECT_FALSE(StrIsHexadecimal("0x1"));
    // ParseDec refuses this same text, so passing the check does not mean that a value can be had.
    EXPECT_TRUE(StrIsNumeric("1-2", false));
    EXPECT_TRUE(StrIsNumeric("", false));
    EXPECT_FALSE(StrIsNumeric("1.2", false));
    EXPECT_TRUE(StrIsNumeric("1.2", true));
    EXPECT_TRUE(StrIsNumeric("1,2", true));
}

TEST(Numbers, ConversionsOfTheParts) {
    EXPECT_EQ(HexToInt("1f"), 31);
    EXPECT_EQ(HexToInt("EEEE0000"), -286392320);
    EXPECT_EQ(HexToInt("FFFFFFFF"), -1);
    EXPECT_EQ(HexToInt("80000000"), INT32_MIN);
    EXPECT_EQ(HexToInt(""), 0);
    EXPECT_EQ(HexToInt("0x1F"), 0);
    // Nine digits do not fit into 32 bits, and the result is 0, not a cut value.
    EXPECT_EQ(HexToInt("100000000"), 0);
    // Blanks around the text and the dots between digit groups are dropped before conversion.
    EXPECT_EQ(FormattedStrToInt(" 1.234.567 "), 1234567);
    EXPECT_EQ(FormattedStrToInt(""), 0);
    EXPECT_EQ(FormattedStrToInt("x"), std::nullopt);
}

TEST(Numbers, HexWriting) {
    EXPECT_EQ(HexLower(-286392320, 8), "eeee0000");
    EXPECT_EQ(HexLower(0xC00000, 8), "00c00000");
    EXPECT_EQ(HexUpper(0x3FB), "3FB");
    EXPECT_EQ(HexUpper(0, 0), "0");
    EXPECT_EQ(HexLower(0x40, 2), "40");
    EXPECT_EQ(HexUpper(0x40, 4), "0040");
    // The second argument is a minimum width: short values are padded with zeros, longer ones are
    // not cut.
    EXPECT_EQ(HexLower(0x12345, 4), "12345");
    EXPECT_EQ(HexUpper(-1), "FFFFFFFF");
}
