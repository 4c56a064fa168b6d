/*
 * Checks how satellite names pass between the bytes of satellites.xml and UTF-8 text. The first
 * test reads the encoding out of the XML declaration, the second runs the two converters on short
 * strings, and the last lets ReadSatelliteNames read files from a temporary folder and looks at
 * the PosName it stores in a PosTable.
 */
#include <gtest/gtest.h>

#include "SatelliteNames.h"
#include "TestSupport.h"

using namespace kestrova;

TEST(SatelliteNameEncoding, DeclaredEncoding) {
    // The encoding comes back in lower case, whichever quotes, spaces or byte order mark surround
    // it. An encoding attribute on another element does not count, nor does a value without a
    // closing quote.
    const std::pair<const char*, const char*> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<satellites>", "iso-8859-1"},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>", "utf-8"},
        {"<?xml version=\"1.0\" encoding = \"Windows-1252\" ?>", "windows-1252"},
        {"<?xml version=\"1.0\"?>\n<satellites encoding=\"x\">", ""},
        {"<satellites>", ""},
        {"<?xml version=\"1.0\" encoding=\"iso-8859-1", ""},
    };
    for (const auto& [text, encoding] : cases)
        EXPECT_EQ(XmlDeclaredEncoding(text), encoding) << text;
}

TEST(SatelliteNameEncoding, ToUtf8AndBack) {
    struct Case {
        const char* bytes;
        const char* encoding;
        const char* utf8;
    };
    const Case cases[] = {
        {"T\xfcrksat 42.0E", "iso-8859-1", "T\xc3\xbcrksat 42.0E"},
        {"T\xfcrksat", "latin1", "T\xc3\xbcrksat"},
        {"\xa4 sign", "iso-8859-15", "\xe2\x82\xac sign"},
        {"\x80 sign", "windows-1252", "\xe2\x82\xac sign"},
        {"T\xc3\xbcrksat", "utf-8", "T\xc3\xbcrksat"},
        {"T\xc3\xbcrksat", "", "T\xc3\xbcrksat"},
        {"Eutelsat 7A &amp; 7B &lt;x&gt; &quot;q&quot;", "iso-8859-1", "Eutelsat 7A & 7B <x> \"q\""},
        {"&#937;mega &#x20AC;", "iso-8859-1", "\xce\xa9mega \xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SatelliteNameToUtf8(c.bytes, c.encoding), c.utf8) << c.bytes;
        // Back into the file's encoding gives a name that reads as the same text.
        EXPECT_EQ(SatelliteNameToUtf8(SatelliteNameFromUtf8(c.utf8, c.encoding), c.encoding), c.utf8)
            << c.bytes;
    }
    // U+00FC fits in the single byte FC, the ampersand must be escaped, and U+03A9, which Latin-1
    // lacks, becomes the decimal reference 937.
    EXPECT_EQ(SatelliteNameFromUtf8("T\xc3\xbcrksat & \xce\xa9", "iso-8859-1"), "T\xfcrksat &amp; &#937;");
    // ISO-8859-15 gives byte A4 to the euro sign, so U+00A4 has no byte there and is written as
    // reference 164.
    EXPECT_EQ(SatelliteNameFromUtf8("\xc2\xa4", "iso-8859-15"), "&#164;");
    EXPECT_EQ(SatelliteNameFromUtf8("T\xc3\xbcrksat", "utf-8"), "T\xc3\xbcrksat");
    // Bytes that are not UTF-8 (and entities that are not) pass unchanged.
    EXPECT_EQ(SatelliteNameToUtf8("a &nbsp; &#0; & b", "iso-8859-1"), "a &nbsp; &#0; & b");
    EXPECT_EQ(SatelliteNameFromUtf8("\xfc", "iso-8859-1"), "\xfc");
}

TEST(SatelliteNameEncoding, OpenShowsLatin1NamesAsText) {
    test::TempDir dir;
    test::WriteFile(
        dir.path() / "satellites.xml",
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<satellites>\n"
        "<sat name=\"42.0E T\xfcrksat 3A &amp; 4A\" flags=\"1\" position=\"420\">\n</satellites>\n");
    PosTable pos;
    pos.add({420, "42.0", "42.0"});
    ReadSatelliteNames(SetFolder(dir.str()), pos);
    EXPECT_EQ(pos.get(420)->PosName, "42.0E T\xc3\xbcrksat 3A & 4A");

    // Without a declaration the bytes are read as UTF-8. The table is reused, so this also shows
    // that a second read replaces the name set by the first.
    test::WriteFile(dir.path() / "satellites.xml",
                    "<satellites>\n<sat name=\"42.0E T\xc3\xbcrksat\" flags=\"1\" position=\"420\">\n");
    ReadSatelliteNames(SetFolder(dir.str()), pos);
    EXPECT_EQ(pos.get(420)->PosName, "42.0E T\xc3\xbcrksat");
}
