/*
 * Checks the readers of set lines: splitters cut text into tokens, CheckStringsOK tests the tokens
 * against a format string, and LineIdentity turns them into a ServiceKey. QuickReference is a
 * shortcut for reference lines and is held to the same tokens and key as that longer path. Further
 * tests cover the namespace arithmetic, the network id check and the service type names. A
 * table-driven test adds its current row to the failure text, so a failing row can be found.
 */
#include <gtest/gtest.h>

#include "BouquetLines.h"
#include "Parsing.h"
#include "TestSupport.h"

using namespace kestrova;

namespace {

// Takes the splitter as a function pointer, so one helper serves all four variants, and copies the
// tokens into strings that compare with a literal list.
std::vector<std::string> Tokens(void (*split)(std::string_view, TokenList&), std::string_view line) {
    TokenList t;
    split(line, t);
    return {t.begin(), t.end()};
}

using V = std::vector<std::string>;

TEST(ParseString, SplitsOnBlankAndColonWithFinalEmptyToken) {
    // A run of blanks is one separator, but two colons in a row leave an empty token: "a  b" gives
    // a, b while "a::b" gives a, "", b. Separators at the end of the line add nothing beyond the
    // one closing empty token, so ":::::" and an empty line both give just {""}.
    struct Case {
        std::string line;
        V tokens;
    } cases[] = {
        {"#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:",
         {"#SERVICE", "1", "0", "19", "283D", "3FB", "1", "C00000", "0", "0", "0", ""}},
        {"#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0::News One HD",
         {"#SERVICE", "1", "0", "19", "283D", "3FB", "1", "C00000", "0", "0", "0", "", "News", "One", "HD",
          ""}},
        {"#SERVICE 4097:0:1:0:0:0:0:0:0:0:file%3a/media/clip.ts:My Stream",
         {"#SERVICE", "4097", "0", "1", "0", "0", "0", "0", "0", "0", "0", "file%3a/media/clip.ts", "My",
          "Stream", ""}},
        {"#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.x.tv\" ORDER BY bouquet",
         {"#SERVICE", "1", "134", "1", "0", "0", "0", "0", "0", "0", "0", "", "FROM", "BOUQUET",
          "\"alternatives.x.tv\"", "ORDER", "BY", "bouquet", ""}},
        {"a::b", {"a", "", "b", ""}},
        {"a : b", {"a", "", "b", ""}},
        {"a  b", {"a", "b", ""}},
        {"", {""}},
        {":::::", {""}},
        {"\t s 11229000:22000000:1:2:192:2:0 \r",
         {"s", "11229000", "22000000", "1", "2", "192", "2", "0", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(ParseString, c.line), c.tokens) << c.line;
}

TEST(ParseString, VariantsUseTheirOwnSeparators) {
    // Blanks do not split here, so the quoted file name and the words around it stay one token.
    EXPECT_EQ(
        Tokens(ParseString2, "1:0:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.ace00.tv\" ORDER BY bouquet"),
        (V{"1", "0", "1", "0", "0", "0", "0", "0", "0", "0",
           "FROM BOUQUET \"userbouquet.ace00.tv\" ORDER BY bouquet", ""}));
    EXPECT_EQ(Tokens(ParseString2, "1:0:1:445D:453:1:C00000:0:0:0:/var/x/y.tv"),
              (V{"1", "0", "1", "445D", "453", "1", "C00000", "0", "0", "0", "/var/x/y.tv", ""}));
    // The underscore separates but the dot does not, so the last field keeps its extension as
    // "0.png".
    EXPECT_EQ(Tokens(ParseString3, "1_0_19_283D_3FB_1_C00000_0_0_0.png"),
              (V{"1", "0", "19", "283D", "3FB", "1", "C00000", "0", "0", "0.png", ""}));
    // Dot, blank and dash all separate, and one at the end adds no second empty token.
    EXPECT_EQ(Tokens(ParseString4, "2.2.1 rev"), (V{"2", "2", "1", "rev", ""}));
    EXPECT_EQ(Tokens(ParseString4, "2.2.1."), (V{"2", "2", "1", ""}));
    EXPECT_EQ(Tokens(ParseString4, "2.2.1-"), (V{"2", "2", "1", ""}));
}

TEST(QuickReference, GivesWhatTheFullReadingGivesOrLeavesTheLineToIt) {
    struct Case {
        std::string line;
        // The expected return value. False sends the caller to ParseString and does not by itself
        // mean a bad line: two blanks after #SERVICE are enough. Eight hexadecimal digits
        // (FFFFFFFF) are still taken, nine are not.
        bool quick;
    } cases[] = {
        {"#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:", true},
        {"#SERVICE 1:0:19:283d:3fb:1:c00000:0:0:0", true},
        {" #SERVICE 1:0:1:445D:453:1:C00000:0:0:0::: \r", true},
        {"#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0::News One HD", true},
        {"#SERVICE 1:64:2:0:0:0:0:0:0:0::Marker 1", true},
        {"#SERVICE 1:832:D:0:0:0:0:0:0:0:", true},
        {"#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//127.0.0.1%3a8001/1:0:19:Stream One", true},
        {"#SERVICE 5002:0:1:0:0:0:0:0:0:0:http%3a//host/x.m3u8:Name", true},
        {"#SERVICE 4097:0:1:0:0:0:0:0:0:0:file%3a/media/clip.ts", true},
        {"#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.x.tv\" ORDER BY bouquet", true},
        {"#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:/media/hdd/x.ts", true},
        {"#SERVICE 1:0:19:FFFFFFFF:3FB:1:C00000:0:0:0:", true},
        // Left to the full reading: what it trims, splits or refuses otherwise.
        {"#SERVICE 1:0:19:123456789:3FB:1:C00000:0:0:0:", false},
        {"#SERVICE 1:0:19:-1:3FB:1:C00000:0:0:0:", false},
        {"#SERVICE 1:0:19:zz:401:1:C00000:0:0:0:", false},
        {"#SERVICE 1:0:19:283D: 3FB:1:C00000:0:0:0:", false},
        {"#SERVICE 1:0:19:283D 3FB:1:C00000:0:0:0:", false},
        {"#SERVICE  1:0:19:283D:3FB:1:C00000:0:0:0:", false},
        {"#SERVICE: 1:0:19:283D:3FB:1:C00000:0:0:0:", false},
        {"#SERVICE 1:0:19:283D:3FB:1:C00000:0:0", false},
        {"#SERVICE 1:0:19::3FB:1:C00000:0:0:0:", false},
        {"#SERVICE 1:0:1:0:0:0:0:0:0:/var/x.tv", false},
        {"#SERVICE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TokenList quick, full;
        ServiceKey key;
        ASSERT_EQ(QuickReference(c.line, quick, key), c.quick);
        // Nothing is promised about quick and key after a refusal, so they are not looked at.
        if (!c.quick) continue;
        ParseString(c.line, full);
        EXPECT_EQ(V(quick.begin(), quick.end()), V(full.begin(), full.end()));
        test::ScriptedUi ui;
        // The eight letters cover "#SERVICE", 1 and 0 as text, then 19, 283D, 3FB, 1 and C00000 as
        // hexadecimal.
        EXPECT_TRUE(CheckStringsOK("d", c.line, full, 8, "SSSHHHHH", ui));
        const std::optional<ServiceKey> identity = LineIdentity(full, false, true, "d", c.line, ui);
        // ASSERT leaves the test here; EXPECT would go on and dereference an empty optional.
        ASSERT_TRUE(identity);
        EXPECT_EQ(key, *identity);
    }
}

TEST(CheckStringsOK, ReportsTheFirstFailingPosition) {
    struct Case {
        std::string line;
        // The closing empty token counts too: "eeee0000:0001" splits into three tokens, so asking
        // for 4 fails.
        size_t minArgs;
        // One letter per position: H hexadecimal, N numeric, S text. It can reach past minArgs: "s
        // 1:2" has the 3 tokens asked for, yet SNNN also tests the fourth, the closing empty one,
        // and fails there.
        std::string format;
        bool ok;
        std::string message;
    } cases[] = {
        {"eeee0000:g1:0001", 3, "HHH", false, "missing or invalid not-hexadecimal parameter 2"},
        {"eeee0000:0001", 4, "HHH", false, "not enough parameters:"},
        {"s 1:2:x", 4, "SNNN", false, "missing or invalid not-numeric parameter 4"},
        {"s 1:2:3", 4, "SNNN", true, ""},
        {"s 1:2", 3, "SNNN", false, "missing or invalid not-numeric parameter 4"},
        {"0001:00c00000:0401:0001:1:0", 6, "HHHHNN", true, ""},
    };
    for (const Case& c : cases) {
        test::ScriptedUi ui;
        TokenList t;
        ParseString(c.line, t);
        EXPECT_EQ(CheckStringsOK("file", c.line, t, c.minArgs, c.format, ui), c.ok) << c.line;
        if (c.ok) {
            EXPECT_TRUE(ui.runLog.rows().empty());
        } else {
            // A failure logs the message, the file name and the line, in that order. The ui is new
            // for each case, so rows of an earlier case cannot be counted.
            ASSERT_EQ(ui.runLog.rows().size(), 3u) << c.line;
            EXPECT_NE(ui.runLog.rows()[0].Text.find(c.message), std::string::npos) << ui.logText();
            EXPECT_EQ(ui.runLog.rows()[0].Severity, "Error");
            EXPECT_EQ(ui.runLog.rows()[1].Text, "file");
            EXPECT_EQ(ui.runLog.rows()[2].Text, c.line);
        }
    }
}

TEST(CalcNameSpace, FollowsPositionAndOnidRules) {
    struct Case {
        std::string stype, tsid, nid, pos, freq;
        // Decides how western positions are stored: -5.0 becomes 3600 - 50 = 3550 for version 4
        // (3550 << 16 = 232652800) but stays -50 for version 2 (-3276800). Likewise 180.1 stays
        // 1801 for version 4 and becomes 1801 - 3600 = -1799 for version 2.
        int version;
        // Signed 32-bit decimal text with ten times the position in the upper half: 192 << 16 =
        // 12582912. With network id 0 the frequency is added below it: 12582912 + 11778 =
        // 12594690. The t and c rows are 0xEEEE0000 and 0xFFFF0000 read as signed numbers.
        std::string expected;
    } cases[] = {
        {"s", "1101", "1", "19.2", "11778", 4, "12582912"},
        {"s", "1101", "0", "19.2", "11778", 4, "12594690"},
        {"s", "1101", "0", "19,2", "11.778", 4, "12594690"},
        {"s", "1101", "1", "-5.0", "0", 4, "232652800"},
        {"s", "1101", "1", "-5.0", "0", 2, "-3276800"},
        {"s", "1101", "1", "180.1", "0", 4, std::to_string(1801 << 16)},
        {"s", "1101", "1", "180.1", "0", 2,
         std::to_string(static_cast<int32_t>(static_cast<uint32_t>(-1799) << 16))},
        {"t", "1", "1", "0", "0", 4, "-286392320"},
        {"c", "1", "1", "0", "0", 4, "-65536"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalcNameSpace(c.stype, c.tsid, c.nid, c.pos, c.freq, c.version), c.expected)
            << c.pos << " v" << c.version;
    }
    // An id that is not a number gives no value at all, not a namespace computed from zero.
    EXPECT_EQ(CalcNameSpace("s", "x", "1", "19.2", "0", 4), std::nullopt);
}

TEST(ValidOnidTsid, Table) {
    EXPECT_FALSE(ValidOnidTsid(0, 5));
    EXPECT_FALSE(ValidOnidTsid(0x1111, 5));
    EXPECT_FALSE(ValidOnidTsid(0xFFFF, 5));
    // Here the pair decides: 1 fails with 1 but passes with 2, and 2 fails with 0x7E8 but passes
    // with 1.
    EXPECT_FALSE(ValidOnidTsid(1, 1));
    EXPECT_TRUE(ValidOnidTsid(1, 2));
    EXPECT_FALSE(ValidOnidTsid(2, 0x7E8));
    EXPECT_TRUE(ValidOnidTsid(2, 1));
    EXPECT_FALSE(ValidOnidTsid(0xB1, 0xB0));
    EXPECT_TRUE(ValidOnidTsid(0x85, 7));
}

TEST(TrnsServType, UsesTheConfiguredLists) {
    FileSetOptions o;
    EXPECT_EQ(TrnsServType(1, o), "TV");
    EXPECT_EQ(TrnsServType(25, o), "TV");
    EXPECT_EQ(TrnsServType(2, o), "Radio");
    EXPECT_EQ(TrnsServType(10, o), "Radio");
    EXPECT_EQ(TrnsServType(3, o), "Data");
    // Assigning replaces the list, so 3 becomes TV, and 1, now in neither list, falls through to
    // Data.
    o.TVTypes = {"3"};
    EXPECT_EQ(TrnsServType(3, o), "TV");
    EXPECT_EQ(TrnsServType(1, o), "Data");
}

}  // namespace
