// The names a receive fetches and a send puts, read from index and bouquet lines, and how the
// messages of a transfer reach the two logs.
#include <gtest/gtest.h>

#include "FtpFileNames.h"
#include "FtpLog.h"
#include "TestSupport.h"

namespace kestrova {
namespace {

using Names = std::vector<std::string>;

// One table row: an index line without its line end, the settings version, the suffix that selects
// the kind of bouquet, and the names expected. An empty list means the line must yield none.
struct IndexCase {
    const char* line;
    int version;
    const char* suffix;
    Names names;
};

TEST(FtpNames, IndexLines) {
    const IndexCase cases[] = {
        {"#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.a.tv\" ORDER BY bouquet",
         4,
         ".tv",
         {"userbouquet.a.tv"}},
        {"#service 1:7:1:0:0:0:0:0:0:0:userbouquet.b.tv", 3, ".tv", {"userbouquet.b.tv"}},
        // A ":" inside the quotes stays part of the name.
        {"#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.c:d.tv\" ORDER BY bouquet",
         3,
         ".tv",
         {"userbouquet.c:d.tv"}},
        {"#SERVICE: 4097:7:0:ace00:0:0:0:0:0:0:/var/tuxbox/config/enigma/userbouquet.ace00.tv",
         2,
         ".tv",
         {"userbouquet.ace00.tv"}},
        // Version 2 counts only lines of the index's own kind.
        {"#SERVICE: 4097:7:0:ace01:0:0:0:0:0:0:/var/tuxbox/config/enigma/userbouquet.ace01.radio",
         2,
         ".tv",
         {}},
        {"#NAME User - bouquets (TV)", 4, ".tv", {}},
        {"#DESCRIPTION userbouquet.x.tv", 4, ".tv", {}},
    };
    // Each row gets its own report, and CRLF is added here, so a parser that left the carriage
    // return on a name would fail the comparison.
    for (const IndexCase& c : cases) {
        FtpReport report;
        std::string content = std::string(c.line) + "\r\n";
        EXPECT_EQ(IndexBouquetNames(content, c.version, c.suffix, "index", report), c.names) << c.line;
    }
}

// The content opens with a UTF-8 byte order mark, which must not hide the first #SERVICE line.
// a.tv is named twice and comes back twice, so callers have to expect duplicates. The name with
// the backslash is left out, and that one rejection leaves two messages.
TEST(FtpNames, RepeatsKeptAndUnsafeNamesReported) {
    FtpReport report;
    std::string content =
        "\xEF\xBB\xBF#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"a.tv\" ORDER BY bouquet\n"
        "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"..\\x.tv\" ORDER BY bouquet\n"
        "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"a.tv\" ORDER BY bouquet\n";
    EXPECT_EQ(IndexBouquetNames(content, 4, ".tv", "bouquets.tv", report), (Names{"a.tv", "a.tv"}));
    auto messages = report.take();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Invalid file name in % skipped:");
    EXPECT_EQ(messages[0].args, Names{"bouquets.tv"});
    EXPECT_EQ(messages[0].severity, 'e');
    EXPECT_TRUE(messages[1].verbatim);
}

// With ".tv" the five lines give three names. alternatives.tv counts although no word stands
// between prefix and suffix; alternatives.open has neither a closing quote nor the suffix and
// gives nothing; the last line has two quoted names and yields the first alone.
TEST(FtpNames, AlternativesNamedInABouquet) {
    FtpReport report;
    std::string content =
        "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.news.tv\" ORDER BY bouquet\r\n"
        "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.tv\" ORDER BY bouquet\r\n"
        "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.x.radio\" ORDER BY bouquet\r\n"
        "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.open\r\n"
        "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.b.tv\" \"alternatives.c.tv\"\r\n";
    EXPECT_EQ(AlternativesNamedIn(content, ".tv", "userbouquet.a.tv", report),
              (Names{"alternatives.news.tv", "alternatives.tv", "alternatives.b.tv"}));
    EXPECT_EQ(AlternativesNamedIn(content, ".radio", "userbouquet.a.radio", report),
              Names{"alternatives.x.radio"});
}

TEST(FtpNames, ListingMembershipIgnoresCase) {
    RemoteListing l({"/etc/enigma2/LameDB", "/etc/enigma2/userbouquet.A.tv"});
    EXPECT_TRUE(l.has("/etc/enigma2/", "lamedb"));
    EXPECT_FALSE(l.has("/etc/", "enigma2/x"));
    // Case is folded for the comparison only: this removes userbouquet.A.tv, while the entry that
    // stays keeps the spelling LameDB.
    l.erase("/etc/enigma2/", "USERBOUQUET.a.TV");
    EXPECT_EQ(l.entries(), Names{"/etc/enigma2/LameDB"});
    EXPECT_FALSE(l.has("/etc/enigma2/", "userbouquet.a.tv"));
}

TEST(FtpLogSink, MessagesReachTheirLogsTranslatedOnce) {
    test::ScriptedUi ui;
    FtpLog log;
    int changes = 0;
    log.onChanged = [&] { ++changes; };
    std::vector<std::string> translated;
    // Records each template and fills its % signs from left to right. With fewer signs than
    // arguments, find returns npos and replace throws.
    FtpLogSink sink{log, ui, [&](std::string_view english, const std::vector<std::string>& args) {
                        translated.emplace_back(english);
                        std::string out(english);
                        for (const auto& a : args)
                            out.replace(out.find('%'), 1, a);
                        return out;
                    }};
    FtpReport report;
    report.step('i', "** Retrieving file \"%\" **", {"/etc/enigma2/lamedb"});
    report.step(FtpTarget::RunLogOnly, 'i', "Files on Dreambox in %:", {"/etc/enigma2/"});
    report.step(FtpTarget::FtpLogOnly, 'e', "Check the dream path settings");
    report.verbatim(FtpTarget::Both, 'i', "> PASS ********", true);
    report.verbatim(FtpTarget::RunLogOnly, 'i', "< 230 % not a template");
    sink.deliver(report);

    // Of the five messages, the FTP log takes three: the first step, the settings error and the
    // PASS line. The run log takes four, all but the settings error. onChanged fires once per FTP
    // log line.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "** Retrieving file \"/etc/enigma2/lamedb\" **");
    EXPECT_EQ(log.lines()[1].kind, FtpLog::Kind::Error);
    EXPECT_EQ(log.lines()[2].kind, FtpLog::Kind::Trace);
    EXPECT_EQ(changes, 3);
    ASSERT_EQ(ui.runLog.rows().size(), 4u);
    EXPECT_EQ(ui.runLog.rows()[1].Text, "Files on Dreambox in /etc/enigma2/:");
    EXPECT_EQ(ui.runLog.rows()[3].Text, "< 230 % not a template");
    // Three steps, three translations: the first step goes to both logs but is translated once,
    // and verbatim lines skip the translator, so the % in the 230 line survives.
    EXPECT_EQ(translated.size(), 3u);
    EXPECT_TRUE(report.take().empty());
}

}  // namespace
}  // namespace kestrova
