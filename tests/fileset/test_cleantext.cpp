#include <gtest/gtest.h>

#include "CleanText.h"

using namespace kestrova;

TEST(CleanText, RemovesEmphasisPairsAlways) {
    EXPECT_EQ(CleanText("", false), "");
    EXPECT_EQ(CleanText("Plain Name 1", true), "Plain Name 1");
    EXPECT_EQ(CleanText("\xC2\x86Sky\xC2\x87 News", false), "Sky News");
    EXPECT_EQ(CleanText("\xC2\xC2\x86\x86", false), "");
    // A C2 87 left after the C2 86 pass is removed by its own pass, not the other way round.
    EXPECT_EQ(CleanText("\xC2\xC2\x87\x86", false), "\xC2\x86");
    // A letter split by an emphasis code is joined before it is transliterated.
    EXPECT_EQ(CleanText("\xD0\xC2\x86\x90", true), "A");
}

TEST(CleanText, TransliteratesRussianAndGreekWhenOn) {
    const std::string novosti = "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8";
    const std::string schi = "\xD0\xA9\xD0\xB8";
    const std::string kalimera = "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1";
    EXPECT_EQ(CleanText(novosti, true), "Novosti");
    EXPECT_EQ(CleanText(schi, true), "Schi");
    EXPECT_EQ(CleanText(kalimera, true), "Kalhmera");
    EXPECT_EQ(CleanText(novosti, false), novosti);
    EXPECT_EQ(CleanText("\xCE\x89\xCE\x89\xCE\x8A", true), "HHI");
    // Hard and soft signs differ between capital and small letters.
    EXPECT_EQ(CleanText("\xD0\xAA|\xD0\xAC|\xD1\x8A|\xD1\x8C", true), "'|''|''|'");
}

TEST(CleanText, LeavesLettersOutsideTheTable) {
    for (const char* s : {"\xD0\x81", "\xD1\x91", "\xCF\x82", "\xCE\x90", "ab\xD0"})
        EXPECT_EQ(CleanText(s, true), s);
}
