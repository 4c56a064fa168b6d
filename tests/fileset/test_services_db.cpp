/*
 * Tests how the services database is read into a FileSet and written back as version 2, 3 or 4
 * text. Most tests build a small database with V4 and Block, read it in the constructor of Read,
 * then look at the rows, the error count and the log, and compare the lines that Written and
 * ServiceLines give back. Others use fixtures or a real set for round trips, or change rows and
 * call RebuildTransponders before writing, as a save does. The last tests generate a large
 * database and require reading and writing in shares to equal the same work on one thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSet.h"
#include "ServicesDb.h"
#include "TestSupport.h"
#include "test_services_db_util.h"

using namespace kestrova;
using kestrova::test::ScriptedUi;

namespace {

constexpr const char* kSatTransponder = "00c00000:0401:0001\n\ts 11778000:27500000:1:3:192:2:0\n/\n";

// A version-4 database with one satellite transponder (00c00000:0401:0001) and these service blocks.
std::string V4(const std::string& services, const std::string& transponders = kSatTransponder) {
    // The text ends with the services' "end" and has no footer, so these tests also rely on the
    // reader accepting a file without one.
    return "eDVB services /4/\ntransponders\n" + transponders + "end\nservices\n" + services + "end\n";
}

// The default identity lies on the transponder above: service 1, type 1, channel number 0. Pass an
// id to place the service elsewhere or to break the line.
std::string Block(const std::string& name, const std::string& data,
                  const std::string& id = "0001:00c00000:0401:0001:1:0") {
    return id + "\n" + name + "\n" + data + "\n";
}

// Reads in its constructor with default options, so changing options afterwards affects writing
// and not what was read. The result of ReadServices stays in errors.
struct Read {
    FileSet set;
    ScriptedUi ui;
    FileSetOptions options;
    int errors = 0;
    explicit Read(const std::string& content, bool compare = false, int version = 4) {
        // Set before reading because compare mode keeps this value, while a normal read replaces
        // it by the version in the header.
        set.SettingsVersion = version;
        errors = ReadServices(content, "/set/lamedb", set, compare, options, ui);
    }
    const ServiceRow& svc(size_t i = 0) const { return set.cdsSERV[i]; }
};

// The lines of the written services section (identity, name, data per service).
std::vector<std::string> ServiceLines(const std::string& content) {
    std::vector<std::string> out;
    size_t p = content.find("\nservices\n");
    // Without a services section the result is empty, so callers that use at() fail with an
    // exception instead of reading past the end.
    if (p == std::string::npos) return out;
    // The text searched for is 10 characters long, which puts p on the first character of the
    // first identity line.
    p += 10;
    for (;;) {
        size_t nl = content.find('\n', p);
        if (nl == std::string::npos) break;
        std::string line = content.substr(p, nl - p);
        // Stops at the first line that is just "end", so this helper does not suit a service of
        // that name.
        if (line == "end") break;
        out.push_back(line);
        p = nl + 1;
    }
    return out;
}

// Changes the version of the set it is given and leaves it changed; a later call must pass the
// version it wants.
std::string Written(FileSet& set, int version, const FileSetOptions& options = {}) {
    set.SettingsVersion = version;
    return ServicesContent(set, options, test::FixedStamp());
}

// Lets long message texts be typed with ~ for each line break.
std::string Tilde(std::string s) {
    for (char& c : s) {
        if (c == '~') c = '\n';
    }
    return s;
}

}  // namespace

// ---- the service block: held values and the lines of each version

TEST(ServicesDb, EdgeBlockIsHeldAndWrittenInVersionFourAndThree) {
    // The two blanks after the name are there to be dropped on reading.
    Read r(V4(Block("Name  ", "p:Prov,c:000100,c:01010a,C:0963,f:40")));
    ASSERT_EQ(r.errors, 0) << r.ui.logText();
    const ServiceRow& s = r.svc();
    EXPECT_EQ(s.servSID, 1);
    // The identity line is hexadecimal: 00c00000 is 12582912, and 0401 in the next check is 1025.
    EXPECT_EQ(s.servUniq, 12582912);
    EXPECT_EQ(s.servTSID, 1025);
    EXPECT_EQ(s.servNID, 1);
    EXPECT_EQ(s.servType, 1);
    EXPECT_EQ(s.servNr, 0);
    EXPECT_EQ(s.servName, "Name");
    EXPECT_EQ(s.servPackage, "Prov");
    // An item is a two-digit key followed by a hexadecimal value: c:000100 is key 00 with 0x100 =
    // 256, c:01010a is key 01 with 0x10a = 266.
    EXPECT_EQ(s.servVPID, 256);
    EXPECT_EQ(s.servAPID, 266);
    // An item without a field of its own is kept as text and written back from there.
    EXPECT_EQ(s.servExtra, "C:0963");
    EXPECT_EQ(s.servCrypto, 1);
    // The flags are hexadecimal too, so f:40 is 64.
    EXPECT_EQ(s.servFlags, 64);
    EXPECT_FALSE(s.servFileFlag80);
    // Running numbers start at 1, and HighAceNr holds the highest one given out.
    EXPECT_EQ(s.servAceNr, 1);
    EXPECT_EQ(s.servTypeTxt, "TV");
    EXPECT_EQ(r.set.HighAceNr, 1);

    EXPECT_EQ(ServiceLines(Written(r.set, 4)),
              (std::vector<std::string>{"0001:00c00000:0401:0001:1:0", "Name",
                                        "p:Prov,c:000100,c:01010a,C:0963,f:40"}));
    // Version 3 puts the package last, pads the flags to four digits, uses capital hexadecimal
    // digits in values and namespace, and leaves out the C: item.
    EXPECT_EQ(
        ServiceLines(Written(r.set, 3)),
        (std::vector<std::string>{"0001:00C00000:0401:0001:1:0", "Name", "f:0040,c:000100,c:01010A,p:Prov"}));
}

TEST(ServicesDb, WholeFileIsByteExactPerVersion) {
    // The transponders are given out of order, so the expected texts below show the order the
    // writer makes itself.
    Read r(V4(Block("Name", "p:Prov,c:000100,C:0963,f:40"),
              "00c00000:0002:0001\n\ts 11000000:27500000:0:3:192:2:0\n/\n"
              "00c00000:0001:0002\n\ts 12000000:27500000:1:3:192:2:0\n/\n"
              "eeee0000:0005:0005\n\tt 594000000:0:5:5:3:2:4:4:2:0:0:0\n/\n" +
                  std::string(kSatTransponder)));
    ASSERT_EQ(r.errors, 0) << r.ui.logText();
    const std::string footer = FooterLine(test::FixedStamp()) + "\n";
    // Version 4 orders by namespace, then by the third key field, then by the second, so 0002:0001
    // and 0401:0001 come before 0001:0002. The eeee0000 entry stands first, which fits its being
    // held as a negative number.
    EXPECT_EQ(Written(r.set, 4),
              "eDVB services /4/\ntransponders\n"
              "eeee0000:0005:0005\n\tt 594000000:0:5:5:3:2:4:4:2:0:0:0\n/\n"
              "00c00000:0002:0001\n\ts 11000000:27500000:0:3:192:2:0\n/\n"
              "00c00000:0401:0001\n\ts 11778000:27500000:1:3:192:2:0\n/\n"
              "00c00000:0001:0002\n\ts 12000000:27500000:1:3:192:2:0\n/\n"
              "end\nservices\n0001:00c00000:0401:0001:1:0\nName\np:Prov,c:000100,C:0963,f:40\nend\n" +
                  footer);
    // Version 3 orders by namespace, then by the second key field, so 0001:0002 now leads the
    // three satellite entries.
    EXPECT_EQ(Written(r.set, 3),
              "eDVB services /3/\ntransponders\n"
              "eeee0000:0005:0005\n\tt 594000000:0:5:5:3:2:4:4:2:0:0:0\n/\n"
              "00c00000:0001:0002\n\ts 12000000:27500000:1:3:192:2:0\n/\n"
              "00c00000:0002:0001\n\ts 11000000:27500000:0:3:192:2:0\n/\n"
              "00c00000:0401:0001\n\ts 11778000:27500000:1:3:192:2:0\n/\n"
              "end\nservices\n0001:00C00000:0401:0001:1:0\nName\nf:0040,c:000100,p:Prov\nend\n" +
                  footer);
    // The header line is 18 characters with its line break, and eight more reach into the word
    // transponders.
    EXPECT_EQ(Written(r.set, 2).substr(0, 26), "eDVB services /2/\ntranspon");
}

// The hand-made sets are written in each version's canonical form: read and written again they give
// the same bytes up to the footer.
TEST(ServicesDb, CanonicalFixturesRoundTripByteForByte) {
    struct Case {
        const char* file;
        int version;
    };
    for (Case c : {Case{"servicesdb/v4_mixed.lamedb", 4}, Case{"servicesdb/v3_basic.lamedb", 3},
                   Case{"servicesdb/v2_cable.services", 2}}) {
        SCOPED_TRACE(c.file);
        std::string content = test::ReadFile(test::FixturePath(c.file));
        // Read starts out with version 4, so the check of c.version also proves that the header
        // was used.
        Read r(content);
        ASSERT_EQ(r.errors, 0) << r.ui.logText();
        EXPECT_EQ(r.set.SettingsVersion, c.version);
        std::string out = ServicesContent(r.set, r.options, test::FixedStamp());
        // The footer names the moment of writing and cannot match the fixture, so both sides are
        // compared without it.
        EXPECT_EQ(test::WithoutFooter(out), test::WithoutFooter(content));
        // Takes the footer's length plus one for the line break from the end, to prove that
        // nothing follows the footer.
        EXPECT_EQ(out.substr(out.size() - FooterLine(test::FixedStamp()).size() - 1),
                  FooterLine(test::FixedStamp()) + "\n");
    }
}

TEST(ServicesDb, MixedSetHoldsKindsPositionsAndDisplayForms) {
    Read r(test::ReadFile(test::FixturePath("servicesdb/v4_mixed.lamedb")));
    ASSERT_EQ(r.errors, 0) << r.ui.logText();
    const FileSet& set = r.set;
    ASSERT_EQ(set.cdsSERV.size(), 11u);
    ASSERT_EQ(set.cdsTSID.size(), 7u);
    EXPECT_EQ(set.SettingsVersion, 4);
    EXPECT_EQ(set.ServFilename, "lamedb");
    EXPECT_EQ(r.ui.status[3], "Settings-type: 4");
    EXPECT_EQ(set.MaxNr, 5);
    EXPECT_EQ(set.SatCable, "s");  // cable transponders mark a set only in version 2
    EXPECT_EQ(r.ui.status[2], "");

    // Positions: satellites as read (west negative), terrestrial and cable by their kind.
    std::vector<std::tuple<int, std::string, std::string>> pos;
    for (const auto& [p, row] : set.cdsPos.rows())
        pos.emplace_back(p, row.PosStr, row.PosName);
    // Positions are tenths of a degree, so 192 shows as 19.2 and -300 as -30.0. The values 8888
    // and 9999 stand for terrestrial and cable, which places them after the satellites.
    EXPECT_EQ(pos, (std::vector<std::tuple<int, std::string, std::string>>{{-300, "-30.0", "-30.0"},
                                                                           {192, "19.2", "19.2"},
                                                                           {282, "28.2", "28.2"},
                                                                           {8888, "Ter", "Terrestrial"},
                                                                           {9999, "Cab", "Cable"}}));

    // A transponder key is namespace, transport id, network id, in the order of the file's key
    // line.
    const TransponderRow* s2 = set.cdsTSID.get({12582912, 0x401, 1});
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->tsidSTC, "s");
    EXPECT_EQ(s2->tsidFreq, 11778000);
    EXPECT_EQ(s2->tsidSymb, 27500000);
    EXPECT_EQ(s2->tsidPol, 1);
    EXPECT_EQ(s2->tsidFEC, 3);
    EXPECT_EQ(s2->tsidPos, 192);
    // What follows the position is kept as text with its leading colon and is also split into
    // fields: 2 inversion, 0 flags, 1 system, 2 modulation, 0 roll-off, 2 pilot, as the checks
    // below show.
    EXPECT_EQ(s2->tsidExtra, ":2:0:1:2:0:2");
    EXPECT_EQ(s2->tsidInversion, 2);
    EXPECT_EQ(s2->tsidFlags, 0);
    EXPECT_EQ(s2->tsidSatSystem, 1);
    EXPECT_EQ(s2->tsidModulation, 2);
    EXPECT_EQ(s2->tsidRolloff, 0);
    EXPECT_EQ(s2->tsidPilot, 2);
    // A tail longer than the old 27-byte field stays whole.
    EXPECT_EQ(set.cdsTSID.get({12582912, 7, 0x85})->tsidExtra, ":2:0:1:2:0:2:-1:0:0:0:0:12345678");
    // Key of eeee0000: above the signed 32-bit range, so it is held as 4008574976 - 4294967296 =
    // -286392320.
    const TransponderRow* ter = set.cdsTSID.get({-286392320, 0xa, 0x20bf});
    EXPECT_EQ(ter->tsidSTC, "t");
    // For a terrestrial line the kept text starts right after the frequency, as the satellite
    // fields do not apply to it.
    EXPECT_EQ(ter->tsidExtra, ":0:5:5:3:2:4:4:2:0:0:0");
    const TransponderRow* cab = set.cdsTSID.get({-65536, 1, 0x85});
    // For cable the symbol rate stays in the kept text; the modulation is the third value in it,
    // here 3.
    EXPECT_EQ(cab->tsidExtra, ":6900000:0:3:5:0:0");
    EXPECT_EQ(cab->tsidModulation, 3);

    // A service row carries a copy of its transponder's values, so these checks prove that the two
    // were joined by key.
    const ServiceRow& first = r.svc(0);
    EXPECT_EQ(first.servSTC, "s");
    EXPECT_EQ(first.servPos, 192);
    EXPECT_EQ(first.servSatSystem, 1);
    EXPECT_EQ(first.servModulation, 2);
    EXPECT_EQ(first.servTrExtra, ":2:0:1:2:0:2");
    EXPECT_EQ(first.servPPID, 0x1356);
    EXPECT_EQ(first.servExtra, "c:050001");
    EXPECT_EQ(first.servCrypto, 0);
    EXPECT_EQ(r.svc(1).servTypeTxt, "Radio");
    EXPECT_EQ(r.svc(2).servTypeTxt, "TV");
    EXPECT_EQ(r.svc(10).servTypeTxt, "Data");
    // Without a system value a satellite service counts as DVB-S, QPSK.
    EXPECT_EQ(r.svc(2).servSatSystem, 0);
    EXPECT_EQ(r.svc(2).servModulation, 1);
    // The raw name stays; the display forms drop the emphasis bytes.
    EXPECT_EQ(r.svc(2).servName, "\xC2\x86Sky\xC2\x87 Cinema");
    EXPECT_EQ(r.svc(2).servCleanName, "Sky Cinema");
    EXPECT_EQ(r.svc(2).servCleanNameUpper, "SKY CINEMA");
    EXPECT_EQ(r.svc(2).servPackageUpper, "SKY DEUTSCHLAND");
    // Several C: items are kept in file order, and the presence of one is enough to set
    // servCrypto.
    EXPECT_EQ(r.svc(2).servExtra, "C:1702,C:09c4");
    EXPECT_EQ(r.svc(2).servCrypto, 1);
    EXPECT_EQ(r.svc(5).servC07BSDelay, 200);
    // A service takes the position of its transponder's kind, with the same 8888 and 9999 as in
    // the positions table.
    EXPECT_EQ(r.svc(6).servPos, 8888);
    EXPECT_EQ(r.svc(7).servPos, 9999);
    EXPECT_EQ(r.svc(7).servSTC, "c");
    EXPECT_EQ(r.svc(8).servPos, -300);
    EXPECT_EQ(r.svc(8).servC09Subtitle, 0x10);
    EXPECT_EQ(r.svc(9).servPackage, "");
    EXPECT_EQ(r.svc(10).servC12PliHEAAC, 0x100);
    EXPECT_EQ(r.svc(10).servC14PliAAC, 0x102);
}

TEST(ServicesDb, TransliterationChangesOnlyTheDisplayForm) {
    // Calls ReadServices itself because the option must be set before reading, which the Read
    // helper does not allow.
    FileSet set;
    ScriptedUi ui;
    FileSetOptions options;
    options.Transliteration = true;
    std::string content = test::ReadFile(test::FixturePath("servicesdb/v4_mixed.lamedb"));
    ASSERT_EQ(ReadServices(content, "x", set, false, options, ui), 0);
    // The stored name must keep its Cyrillic UTF-8 bytes, since it is what gets written back; the
    // two display forms below carry the Latin spelling.
    EXPECT_EQ(set.cdsSERV[9].servName, "\xd0\x9a\xd0\xb0\xd0\xbd\xd0\xb0\xd0\xbb");
    EXPECT_EQ(set.cdsSERV[9].servCleanName, "Kanal");
    EXPECT_EQ(set.cdsSERV[9].servCleanNameUpper, "KANAL");
}

// ---- data line items

TEST(ServicesDb, DataLineItemsWhereverThePackageStands) {
    // One data line with the values it must give and the line that version 4 must write for it; a
    // null or cut item would show in one of the two.
    struct Case {
        const char* data;
        const char* package;
        const char* extra;
        int32_t vpid, apid, c07, c09, flags;
        // Counts items, not log rows: a warning takes three rows.
        size_t warnings;
        const char* writtenV4;
    };
    // After the text fields come the values of keys 00, 01, 07 and 09, the flags and the warnings.
    // Writing brings a converted value to its standard form: c:071 is 1 and comes back as
    // c:070001, while 0x10000 needs five digits and gets them. The value abcdef12 exceeds the
    // signed range, so it is held negative and written back unchanged.
    const Case cases[] = {
        // versions 2 and 3 put the package last
        {"f:0040,c:000100,c:01010A,p:Prov", "Prov", "", 256, 266, 0, 0, 0x40, 0,
         "p:Prov,c:000100,c:01010a,f:40"},
        // in the middle: the items on both sides count
        {"C:0963,p:Prov,c:000100", "Prov", "C:0963", 256, 0, 0, 0, 0, 0, "p:Prov,c:000100,C:0963"},
        // a CA id is no cache item; its "C:" ends the package
        {"p:A,C:0100", "A", "C:0100", 0, 0, 0, 0, 0, 0, "p:A,C:0100"},
        {"p:A,C:00ff,c:0A0001", "A", "C:00ff,c:0A0001", 0, 0, 0, 0, 0, 0, "p:A,C:00ff,c:0A0001"},
        // 1 to 8 digits: both delay forms give 200
        {"p:A,c:07000000c8", "A", "", 0, 0, 200, 0, 0, 0, "p:A,c:0700c8"},
        {"p:A,c:0700c8", "A", "", 0, 0, 200, 0, 0, 0, "p:A,c:0700c8"},
        {"p:A,c:00ff,c:071", "A", "", 0xff, 0, 1, 0, 0, 0, "p:A,c:0000ff,c:070001"},
        {"p:A,c:0710000,c:09abcdef12", "A", "", 0, 0, 0x10000, static_cast<int32_t>(0xabcdef12u), 0, 0,
         "p:A,c:0710000,c:09abcdef12"},
        // values that do not convert or exceed a PID stay as they are, with a warning
        {"p:A,c:00123456789", "A", "c:00123456789", 0, 0, 0, 0, 0, 1, "p:A,c:00123456789"},
        {"p:A,c:0010000", "A", "c:0010000", 0, 0, 0, 0, 0, 1, "p:A,c:0010000"},
        {"p:A,c:00zz,c:01", "A", "c:00zz,c:01", 0, 0, 0, 0, 0, 2, "p:A,c:00zz,c:01"},
        {"p:A,c:00-1", "A", "c:00-1", 0, 0, 0, 0, 0, 1, "p:A,c:00-1"},
        // unknown items and a repeated key stay in file order, silently
        {"p:A,c:050001,c:1902bc", "A", "c:050001,c:1902bc", 0, 0, 0, 0, 0, 0, "p:A,c:050001,c:1902bc"},
        {"p:A,c:000001,x,c:000002", "A", "x,c:000002", 1, 0, 0, 0, 0, 0, "p:A,c:000001,x,c:000002"},
        // the first flags item counts; a line never carries two
        {"p:A,f:01,f:02", "A", "", 0, 0, 0, 0, 1, 1, "p:A,f:01"},
        {"p:A,f:xyz", "A", "f:xyz", 0, 0, 0, 0, 0, 1, "p:A,f:xyz"},
        {"p:A,F:12", "A", "F:12", 0, 0, 0, 0, 0, 0, "p:A,F:12"},
        {"p:A,f:1c0", "A", "", 0, 0, 0, 0, 0x1c0, 0, "p:A,f:1c0"},
        // packages: commas inside, a final comma dropped on writing, empty items kept
        {"p:A,B,c:000001", "A,B", "", 1, 0, 0, 0, 0, 0, "p:A,B,c:000001"},
        {"p:Prov,", "Prov,", "", 0, 0, 0, 0, 0, 0, "p:Prov"},
        {"p:Prov,C:0963,,f:40", "Prov", "C:0963,", 0, 0, 0, 0, 0x40, 0, "p:Prov,C:0963,,f:40"},
        {"p:", "", "", 0, 0, 0, 0, 0, 0, "p:"},
        // without "p:" the whole line is the package
        {"c:000100,f:40", "c:000100,f:40", "", 0, 0, 0, 0, 0, 0, "p:c:000100,f:40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // The same name and identity serve in each case, so a difference can come from the data
        // line alone.
        Read r(V4(Block("N", c.data)));
        // A doubtful item is a warning and not an error: the service is loaded and the error count
        // stays 0.
        ASSERT_EQ(r.errors, 0) << r.ui.logText();
        const ServiceRow& s = r.svc();
        EXPECT_EQ(s.servPackage, c.package);
        EXPECT_EQ(s.servExtra, c.extra);
        EXPECT_EQ(s.servVPID, c.vpid);
        EXPECT_EQ(s.servAPID, c.apid);
        EXPECT_EQ(s.servC07BSDelay, c.c07);
        EXPECT_EQ(s.servC09Subtitle, c.c09);
        EXPECT_EQ(s.servFlags, c.flags);
        // Three rows per warning: the message, the file with its section, and the line itself.
        EXPECT_EQ(r.ui.runLog.rows().size(), 3 * c.warnings) << r.ui.logText();
        for (const LogRow& row : r.ui.runLog.rows())
            EXPECT_EQ(row.Severity, "Warning");
        // A block is three lines, so index 2 is the data line of the one service.
        EXPECT_EQ(ServiceLines(Written(r.set, 4)).at(2), c.writtenV4);
    }
}

TEST(ServicesDb, BadItemWarningNamesItemFileAndLine) {
    Read r(V4(Block("N", "p:A,c:00zz")));
    // The order of the rows is fixed: first what is wrong and with which item, then where, then
    // the whole line for the reader of the log.
    ASSERT_EQ(r.ui.runLog.rows().size(), 3u);
    EXPECT_EQ(r.ui.runLog.rows()[0].Text, "Invalid cache or flags item kept as it is: c:00zz");
    EXPECT_EQ(r.ui.runLog.rows()[1].Text, "/set/lamedb - Services");
    EXPECT_EQ(r.ui.runLog.rows()[2].Text, "p:A,c:00zz");
}

TEST(ServicesDb, AudioCacheGroupsFollowTheFormatOptionAndKeepTheOther) {
    // Holds items of both groups, keys 10 and 11 and keys 12 and 14, so that either setting has
    // something to put first.
    Read r(V4(Block("N", "p:A,c:100001,c:110002,c:120003,c:140005")));
    ASSERT_EQ(r.errors, 0);
    FileSetOptions options;
    EXPECT_EQ(ServiceLines(Written(r.set, 4, options)).at(2), "p:A,c:100001,c:110002,c:120003,c:140005");
    // The option decides which group is written first; the other one follows and is not lost.
    options.PIDCacheFormat = "1";
    EXPECT_EQ(ServiceLines(Written(r.set, 4, options)).at(2), "p:A,c:120003,c:140005,c:100001,c:110002");
    // Versions 2 and 3 know none of them.
    EXPECT_EQ(ServiceLines(Written(r.set, 3, options)).at(2), "p:A");
}

TEST(ServicesDb, FlagsKeepTheFilesBitsAndDropOnlyTheProgramsMark) {
    // Each case gives a data line, the bits added after reading, and the data line expected in
    // both versions.
    struct Case {
        const char* data;   // as read
        int32_t markAfter;  // bits the program sets after reading
        const char* v4;
        const char* v3;
    };
    const Case cases[] = {
        {"p:A,f:c1", 0, "p:A,f:c1", "f:00C1,p:A"},             // 0x80 read from the file is written back
        {"p:A,f:41", kFlagOwnMark, "p:A,f:41", "f:0041,p:A"},  // the program's own mark is not
        {"p:A", kFlagOwnMark, "p:A", "p:A"},                   // the mark alone: no flags item
        {"p:A,f:80", 0, "p:A,f:80", "f:0080,p:A"},
        {"p:A,f:140", kFlagOwnMark, "p:A,f:140", "f:0140,p:A"},  // bits from 0x100 up as read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Read r(V4(Block("N", c.data)));
        ASSERT_EQ(r.errors, 0);
        // Adds the bits in the way a running program would, after reading, so the writer has to
        // tell them from bits that came from the file.
        r.set.cdsSERV.mutableRow(0).servFlags |= c.markAfter;
        EXPECT_EQ(ServiceLines(Written(r.set, 4)).at(2), c.v4);
        EXPECT_EQ(ServiceLines(Written(r.set, 3)).at(2), c.v3);
    }
    Read c1(V4(Block("N", "p:A,f:c1")));
    EXPECT_EQ(c1.svc().servFlags, 0xC1);
    // Remembers that bit 0x80 stood in the file, which is what allows it to be written back
    // although the program uses a mark of its own.
    EXPECT_TRUE(c1.svc().servFileFlag80);
    // Flags set by the program on a service whose own flags item did not convert: one item only.
    Read bad(V4(Block("N", "p:A,C:01,f:zz,C:02")));
    // Replaces the value while the unreadable f:zz still lies among the kept items. The writer
    // must then leave f:zz out, or the line would hold two flags items; C:01 and C:02 keep their
    // order.
    bad.set.cdsSERV.mutableRow(0).servFlags = kFlagKeep;
    EXPECT_EQ(ServiceLines(Written(bad.set, 4)).at(2), "p:A,C:01,C:02,f:01");
}

TEST(ServicesDb, NamesAndPackagesAreNeverCut) {
    const std::string name70(70, 'n');
    // 49 + 1 + 10 = 60 characters with a comma inside, so neither a length limit nor splitting at
    // commas may shorten the package.
    const std::string package60 = std::string(49, 'p') + "," + std::string(10, 'q');
    // The name has a blank in front, which stays, and a blank and a tab behind, which go.
    Read r(V4(Block(" " + name70 + " \t", "p:" + package60 + ",c:000001")));
    ASSERT_EQ(r.errors, 0);
    EXPECT_EQ(r.svc().servName, " " + name70);  // trailing blanks and control bytes go, nothing else
    EXPECT_EQ(r.svc().servPackage, package60);
    auto lines = ServiceLines(Written(r.set, 4));
    EXPECT_EQ(lines.at(1), " " + name70);
    EXPECT_EQ(lines.at(2), "p:" + package60 + ",c:000001");
}

TEST(ServicesDb, EmptyChannelNumberIsWrittenFromTheWritingPosition) {
    std::string blocks;
    for (int i = 1; i <= 5; ++i) {
        // Three zeros and one digit make the four-digit service id, which works because i stays
        // below 10.
        std::string id = "000";
        id.append(std::to_string(i)).append(":00c00000:0401:0001:1:").append(std::to_string(10 * i));
        blocks += Block(std::string("S").append(std::to_string(i)), "p:A", id);
    }
    Read r(V4(blocks));
    ASSERT_EQ(r.errors, 0);
    // The channel numbers read are 10 to 50, and MaxNr takes the highest.
    EXPECT_EQ(r.set.MaxNr, 50);
    // The first row is moved to the end of the running order and loses its number.
    ServiceRow& moved = r.set.cdsSERV.mutableRow(0);
    // The other four hold running numbers 2 to 5, so 6 makes this the last one without touching
    // them.
    moved.servAceNr = 6;
    moved.servNr.reset();
    // Needed after a direct change to a running number: the table goes through its rows in that
    // order when it is written.
    r.set.cdsSERV.reindex();
    auto lines = ServiceLines(Written(r.set, 4));
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "0002:00c00000:0401:0001:1:20");
    // S1 lost its number and stands fifth when written; 205 is what this position gives, not the
    // 10 that was read.
    EXPECT_EQ(lines[12], "0001:00c00000:0401:0001:1:205");
    EXPECT_EQ(lines[13], "S1");
}

TEST(ServicesDb, NamespacesAboveSignedRangeAreHeldNegativeAndWrittenBack) {
    // The service and its transponder use the same namespace; both must be turned negative in the
    // same way, or the service would find no transponder.
    Read r(V4(Block("T", "p:A", "0001:eeee0000:000a:20bf:1:0"),
              "eeee0000:000a:20bf\n\tt 594000000:0:5:5:3:2:4:4:2:0:0:0\n/\n"));
    ASSERT_EQ(r.errors, 0) << r.ui.logText();
    EXPECT_EQ(r.svc().servUniq, -286392320);
    EXPECT_EQ(r.set.cdsTSID[0].tsidUniq, -286392320);
    EXPECT_EQ(ServiceLines(Written(r.set, 4)).at(0), "0001:eeee0000:000a:20bf:1:0");
    // Written back, the negative value is the original eight digits again, in capitals for version
    // 2.
    EXPECT_EQ(ServiceLines(Written(r.set, 2)).at(0), "0001:EEEE0000:000A:20BF:1:0");
}

TEST(ServicesDb, ByteOrderMarkAndCrLfReadLikeThePlainFile) {
    std::string plain = test::ReadFile(test::FixturePath("servicesdb/v4_mixed.lamedb"));
    // Starts the second copy with the three bytes of the UTF-8 byte order mark, which must not
    // become part of the header line.
    std::string crlf = "\xEF\xBB\xBF";
    for (char c : plain) {
        if (c == '\n')
            crlf += "\r\n";
        else
            crlf += c;
    }
    Read a(plain);
    Read b(crlf);
    ASSERT_EQ(b.errors, 0) << b.ui.logText();
    // Equal tables show that no carriage return ended up in a name, a package or a kept item.
    test::ExpectSameTables(a.set, b.set);
}

// ---- version 2 cable and compare mode

TEST(ServicesDb, VersionTwoCableMarksTheSetAndWritesEveryTransponderAsCable) {
    // The fixture's header says version 2, the one version in which cable transponders mark the
    // whole set as cable.
    std::string content = test::ReadFile(test::FixturePath("servicesdb/v2_cable.services"));
    // A satellite transponder in such a set is written the cable way too.
    content.replace(content.find("end\nservices"), 0,
                    "00c00000:0401:0001\n\ts 11778000:27500000:0:3:192:0\n/\n");
    Read r(content);
    ASSERT_EQ(r.errors, 0) << r.ui.logText();
    EXPECT_EQ(r.set.SettingsVersion, 2);
    EXPECT_EQ(r.set.ServFilename, "services");
    EXPECT_EQ(r.set.SatCable, "c");
    EXPECT_EQ(r.ui.status[2], "Cable");
    // The key's namespace is ffff0000, held as -65536.
    const TransponderRow* t = r.set.cdsTSID.get({-65536, 1, 0x85});
    ASSERT_NE(t, nullptr);
    // The transponder row has no position of its own here, whereas the service on it is given
    // 9999, the mark for cable.
    EXPECT_EQ(t->tsidPos, 0);
    EXPECT_EQ(t->tsidExtra, ":6900000:0:3");
    EXPECT_EQ(r.svc(0).servPos, 9999);
    EXPECT_EQ(r.svc(0).servVPID, 0x100);

    std::string v2 = Written(r.set, 2);
    EXPECT_NE(v2.find("ffff0000:0001:0085\n\tc 346000:6900000:0:3\n/\n"), std::string::npos);
    // The satellite line loses its position and takes the cable form; what is left after the
    // symbol rate is 0:3.
    EXPECT_NE(v2.find("00c00000:0401:0001\n\tc 11778000:27500000:0:3\n/\n"), std::string::npos);
    EXPECT_NE(v2.find("0010:FFFF0000:0001:0085:1:1\nKabel Eins\nc:000100,c:010101,p:KD\n"),
              std::string::npos);
    // Version 4 has two more values in a cable line, and here both transponders get 15:0, since
    // neither was read with values for them.
    std::string v4 = Written(r.set, 4);
    EXPECT_NE(v4.find("ffff0000:0001:0085\n\tc 346000:6900000:0:3:15:0\n/\n"), std::string::npos);
    EXPECT_NE(v4.find("00c00000:0401:0001\n\tc 11778000:27500000:0:3:15:0\n/\n"), std::string::npos);
    EXPECT_NE(v4.find("0010:ffff0000:0001:0085:1:1\nKabel Eins\np:KD,c:000100,c:010101\n"),
              std::string::npos);
}

TEST(ServicesDb, CompareModeTakesTheLoadedVersionAndTouchesNothingOutside) {
    // A version-4 file read for a comparison with a loaded version-2 set.
    std::string content = test::ReadFile(test::FixturePath("servicesdb/v2_cable.services"));
    // Makes header and loaded version disagree, which is the case compare mode has to settle.
    content.replace(content.find("/2/"), 3, "/4/");
    FileSet other;
    // Stands for the values of the loaded set, which a comparison must leave alone.
    other.SettingsVersion = 2;
    other.ServFilename = "services";
    other.MaxNr = 0;
    ScriptedUi ui;
    ASSERT_EQ(ReadServices(content, "x", other, true, FileSetOptions{}, ui), 0);
    EXPECT_EQ(other.SettingsVersion, 2);
    EXPECT_EQ(other.ServFilename, "services");
    EXPECT_EQ(other.MaxNr, 0);
    // The running numbers belong to the rows just read, so this field does change: two services
    // were loaded.
    EXPECT_EQ(other.HighAceNr, 2);
    EXPECT_EQ(other.SatCable, "c");  // the comparison's own set
    // The panels show the loaded set, so reading another one for comparison must write nothing
    // there.
    for (const std::string& panel : ui.status)
        EXPECT_EQ(panel, "");
}

// ---- refusals

TEST(ServicesDb, RefusedFilesShowTheirBoxAndChangeNothing) {
    const std::string sections = Tilde(
        "Invalid or damaged services file found, unable to continue loading!The services file is missing one "
        "or "
        "more required sections.~~Check that the file contains the following sections:~~transponders~ -- "
        "data --~ "
        "end~~services~ -- data --~end");
    const std::string version = Tilde(
        "The directory you selected contains either no services data or an old version of the setting "
        "files.~This "
        "version of Kestrova only supports file-sets belonging to (unofficial) images 1.04.a.5 released "
        "after "
        "february 14th 2003.~~To edit older file-sets use Kestrova version 1.41 or older.");
    // A valid database with a cable transponder and channel number 9. Were a changed copy of it
    // read after all, the tables and MaxNr would no longer match.
    std::string good = V4(Block("Cable", "p:A", "0001:ffff0000:0001:0001:1:9"),
                          "ffff0000:0001:0001\n\tc 346000:6900000:0:3\n/\n");
    std::string v5 = good;
    // Changes the header's version alone, so the refusal can have no other cause.
    v5.replace(v5.find("/4/"), 3, "/5/");
    // The box text is held by reference, so both message strings must be declared before the table
    // and outlive it.
    struct Case {
        std::string content;
        const std::string& box;
    };
    // Both refusals are covered, the unknown version and missing or misplaced sections. Cutting
    // four characters from the good text removes its last "end" with the line break.
    const Case cases[] = {
        {v5, version},
        {"eDVB services /2/\n", sections},
        {"", sections},
        {"eDVB services /4/\ntransponders\nend\n", sections},
        {good.substr(0, good.size() - 4), sections},                          // the last "end" missing
        {"eDVB services /4/\nservices\nend\ntransponders\nend\n", sections},  // sections out of order
        {"eDVB services /4/\ntransponders \nend\nservices\nend\n",
         sections},  // section words are whole lines
    };
    const std::string loaded = test::ReadFile(test::FixturePath("servicesdb/v2_cable.services"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        FileSetOptions options;
        // The same content is loaded into both sets; before stays untouched and shows what set
        // must still be after the refused read.
        FileSet set, before;
        ScriptedUi ui;
        ASSERT_EQ(ReadServices(loaded, "x", set, false, options, ui), 0);
        ASSERT_EQ(ReadServices(loaded, "x", before, false, options, ui), 0);
        // A second interface object, so that panels and messages from the successful load are not
        // taken for those of the refused one.
        ScriptedUi ui2;
        // The result -1 means refused, which differs from a count of bad lines: with a count the
        // rest of the file has been loaded.
        EXPECT_EQ(ReadServices(c.content, "x", set, false, options, ui2), -1);
        ASSERT_EQ(ui2.boxes.size(), 1u);
        EXPECT_EQ(ui2.boxes[0].kind, BoxKind::Error);
        EXPECT_EQ(ui2.boxes[0].text, c.box);
        // A refusal is shown in the box alone; nothing goes into the log.
        EXPECT_TRUE(ui2.runLog.rows().empty());
        for (const std::string& panel : ui2.status)
            EXPECT_EQ(panel, "");
        test::ExpectSameTables(before, set);
        EXPECT_EQ(set.ServFilename, before.ServFilename);
        EXPECT_EQ(set.MaxNr, before.MaxNr);
    }
}

TEST(ServicesDb, HeaderVersionOverridesTheGuess) {
    Read r(test::ReadFile(test::FixturePath("servicesdb/v3_basic.lamedb")));
    // Read set version 4 beforehand, so the 3 comes from the header; the bouquet file name and the
    // panel below must follow it.
    EXPECT_EQ(r.set.SettingsVersion, 3);
    EXPECT_EQ(r.set.EplTVFilename, "bouquets.tv");
    EXPECT_EQ(r.ui.status[3], "Settings-type: 3");
    EXPECT_EQ(r.set.MaxNr, 2);
}

// ---- bad lines

TEST(ServicesDb, BrokenLinesAreCountedSkippedOrKeptRaw) {
    Read r(test::ReadFile(test::FixturePath("servicesdb/broken_v4.lamedb")));
    // Transponders: bad key, missing data line, bad data, data that passes its pattern but does not
    // convert. Services: one on the removed transponder, two bad identity lines each followed by a
    // name line that fails in turn.
    EXPECT_EQ(r.errors, 4 + 1 + 2 + 2) << r.ui.logText();
    // Entries with a bad or missing key or data line are dropped, but those whose values do not
    // convert stay as raw lines: 0403 and 0404, next to the good 0405.
    ASSERT_EQ(r.set.cdsTSID.size(), 3u);
    EXPECT_EQ(r.set.cdsTSID.find({12582912, 0x401, 1}), -1);
    EXPECT_EQ(r.set.cdsTSID.find({12582912, 0x402, 1}), -1);
    const TransponderRow* raw = r.set.cdsTSID.get({12582912, 0x403, 1});
    ASSERT_NE(raw, nullptr);
    // The whole line is kept with its leading tab, so it can be written back byte for byte, while
    // the value fields stay at zero or empty.
    EXPECT_EQ(raw->tsidRaw, "\ts 11817000:27x00000:1:3:192:2:0");
    EXPECT_EQ(raw->tsidFreq, 0);
    EXPECT_EQ(raw->tsidSTC, "");
    EXPECT_EQ(r.set.cdsTSID.get({12582912, 0x404, 1})->tsidRaw, "\ts 1-2:27500000:1:3:192:2:0");
    EXPECT_EQ(r.set.cdsTSID.get({12582912, 0x405, 1})->tsidFreq, 11856000);

    ASSERT_EQ(r.set.cdsSERV.size(), 3u);
    EXPECT_EQ(r.svc(0).servName, "Good One");
    EXPECT_EQ(r.svc(1).servName, "Raw One");
    EXPECT_EQ(r.svc(2).servName, "Good Two");
    // The number follows the services loaded, not the blocks in the file, so skipped blocks leave
    // no gap.
    EXPECT_EQ(r.svc(2).servAceNr, 3);
    EXPECT_EQ(r.svc(2).servExtra, "c:00zz");
    EXPECT_EQ(r.set.HighAceNr, 3);
    // A service on a raw transponder has no transponder values but carries the raw line.
    EXPECT_EQ(r.svc(1).servTrRaw, "\ts 11817000:27x00000:1:3:192:2:0");
    EXPECT_EQ(r.svc(1).servFreq, 0);
    // With no usable transponder values the position ends up at 9999, the same mark that cable
    // services carry.
    EXPECT_EQ(r.svc(1).servPos, 9999);

    // A message counts the fields from 1 and names the number form that was expected, so each one
    // can be traced to one broken line.
    EXPECT_TRUE(r.ui.logged("missing or invalid not-hexadecimal parameter 2"));
    EXPECT_TRUE(r.ui.logged("missing or invalid not-numeric parameter 3"));      // 27x00000
    EXPECT_TRUE(r.ui.logged("missing or invalid not-numeric parameter 2"));      // 1-2
    EXPECT_TRUE(r.ui.logged("missing or invalid not-numeric parameter 5"));      // type x
    EXPECT_TRUE(r.ui.logged("missing or invalid not-hexadecimal parameter 1"));  // SID 10000
    EXPECT_EQ(r.ui.logCount("not enough parameters"), 3u);  // "/" as data line, two name lines
    EXPECT_EQ(r.ui.logCount("/set/lamedb - Transponders"), 4u);
    EXPECT_EQ(r.ui.logCount("/set/lamedb - Services"), 5u);  // four bad lines and one bad item
}

TEST(ServicesDb, RawTransponderLinesAreWrittenBackUntilEdited) {
    Read r(test::ReadFile(test::FixturePath("servicesdb/broken_v4.lamedb")));
    // Contains 27x00000, which cannot be a number, so finding it in the output proves that the
    // text was copied and not built from values.
    const std::string rawLine = "00c00000:0403:0001\n\ts 11817000:27x00000:1:3:192:2:0\n/\n";
    EXPECT_NE(Written(r.set, 4).find(rawLine), std::string::npos);
    // Builds the table anew from the services, so a raw line must travel through the service row
    // to survive.
    RebuildTransponders(r.set);
    EXPECT_EQ(r.set.cdsTSID.size(), 2u);  // 0404 carries no service
    std::string out = Written(r.set, 4);
    EXPECT_NE(out.find(rawLine), std::string::npos);
    // Read again: the raw lines are the only faults, the one of 0404 too, which no service uses
    // but which is kept all the same.
    Read again(out);
    // The two faults are 0403, written from its service, and 0404, written from the store of
    // unused transponders.
    EXPECT_EQ(again.errors, 2);
    EXPECT_EQ(again.set.cdsSERV.size(), 3u);

    // An editor gives the transponder values and drops the raw line.
    ServiceRow& s = r.set.cdsSERV.mutableRow(1);
    // The raw line has to be cleared when values are given, or the old text would be written in
    // place of them.
    s.servTrRaw.clear();
    s.servSTC = "s";
    s.servFreq = 11817000;
    s.servSymb = 27500000;
    s.servPol = 1;
    s.servFEC = 3;
    s.servPos = 192;
    // The text after the position, with its leading colon; together with the values above it gives
    // 11817000:27500000:1:3:192:2:0.
    s.servTrExtra = ":2:0";
    // The change was made to a service row and reaches the transponder table through this call.
    RebuildTransponders(r.set);
    EXPECT_NE(Written(r.set, 4).find("00c00000:0403:0001\n\ts 11817000:27500000:1:3:192:2:0\n/\n"),
              std::string::npos);
}

TEST(ServicesDb, ServiceWithoutTransponderIsLoggedAsThreeLinesAndCountedOnce) {
    // No transponder 0999 exists, so the first block has to be skipped as a whole and the second
    // must still be read from its own first line.
    Read r(V4(Block("Lost", "p:Prov,c:000100", "0001:00c00000:0999:0001:1:0") + Block("Kept", "p:Prov")));
    EXPECT_EQ(r.errors, 1);
    ASSERT_EQ(r.set.cdsSERV.size(), 1u);
    EXPECT_EQ(r.svc().servName, "Kept");
    // The skipped service uses up no running number.
    EXPECT_EQ(r.svc().servAceNr, 1);
    std::vector<std::string> rows;
    for (const LogRow& row : r.ui.runLog.rows())
        rows.push_back(row.Severity + " " + row.Text);
    // Four rows are logged for one error: the message, then the three lines of the block, so the
    // user can restore the service by hand.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Warning Service without corresponding transponder definition not loaded",
                        "Warning -- line 1 of 3: 0001:00c00000:0999:0001:1:0", "Warning -- line 2 of 3: Lost",
                        "Warning -- line 3 of 3: p:Prov,c:000100"}));
}

TEST(ServicesDb, IdentityValuesOutOfRangeAreLineErrors) {
    struct Case {
        const char* id;
        const char* logged;
    };
    // The parameter number is the place of the field in the line. 10000 is above FFFF and
    // 100c00000 has nine digits; the fifth and sixth fields are decimal. A missing sixth field is
    // reported in the same way as one that does not convert.
    const Case cases[] = {
        {"10000:00c00000:0401:0001:1:0", "not-hexadecimal parameter 1"},
        {"0001:100c00000:0401:0001:1:0", "not-hexadecimal parameter 2"},
        {"0001:00c00000:0401:-1:1:0", "not-hexadecimal parameter 4"},
        {"0001:00c00000:0401:0001:1-:0", "not-numeric parameter 5"},
        {"0001:00c00000:0401:0001:1:99999999999", "not-numeric parameter 6"},
        {"0001:00c00000:0401:0001:1", "not-numeric parameter 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The name line after a bad identity line is tried as one too; the data line is skipped.
        Read r(V4(Block("Bad", "p:A", c.id) + Block("Good", "p:B")));
        // One error for the broken identity and one for the line "Bad", which is then tried as an
        // identity.
        EXPECT_EQ(r.errors, 2);
        EXPECT_TRUE(r.ui.logged(c.logged)) << r.ui.logText();
        ASSERT_EQ(r.set.cdsSERV.size(), 1u);
        // After the damage reading finds the next block again, so a bad line does not cost the
        // services after it.
        EXPECT_EQ(r.svc().servName, "Good");
    }
}

TEST(ServicesDb, TransponderValuesOutOfRangeAreLineErrors) {
    struct Case {
        const char* key;
        const char* data;
        int errors;  // the service on it counts too when the key is refused
        const char* logged;
    };
    // In the data line the letter for the kind counts as parameter 1, so in s 1:2:3:4:192 the
    // position is parameter 6, and the last value of the eighth-field case is 9. A refused key
    // loses the transponder and with it the service, giving 2 errors; refused data gives 1, as the
    // service is not counted.
    const Case cases[] = {
        {"00c00000:10000:0001", "\ts 1:2:3:4:192", 2, "not-hexadecimal parameter 2"},
        {"100c00000:0401:0001", "\ts 1:2:3:4:192", 2, "not-hexadecimal parameter 1"},
        {"00c00000:0401", "\ts 1:2:3:4:192", 2, "not-hexadecimal parameter 3"},
        {"00c00000:0401:0001", "\ts 1:2:3:4:99999999999", 1, "not-numeric parameter 6"},
        {"00c00000:0401:0001", "\ts 1:2:3:4:192:2:0:x", 1, "not-numeric parameter 9"},
        {"00c00000:0401:0001", "\ts 1:2:3:4:192:1-", 1, "not-numeric parameter 7"},
        {"00c00000:0401:0001", "\ts 1:2:3:4", 1, "not-numeric parameter 6"},
        {"00c00000:0401:0001", "\ts 1:2:3", 1, "not enough parameters"},
        {"00c00000:0401:0001", "\t:1:2:3:4:5", 1, "missing parameter 1"},
    };
    for (const Case& c : cases) {
        // The key alone would not tell the cases apart, because six of them share it.
        SCOPED_TRACE(c.key + std::string(" ") + c.data);
        Read r(V4(Block("S", "p:A"), std::string(c.key) + "\n" + c.data + "\n/\n"));
        EXPECT_EQ(r.errors, c.errors) << r.ui.logText();
        EXPECT_TRUE(r.ui.logged(c.logged)) << r.ui.logText();
    }
}

TEST(ServicesDb, MissingDataLineDropsTheTransponderAndReadsTheNextKey) {
    // The closing slash stands where the data line should be. It must end the broken entry there,
    // or the next key would be swallowed as data.
    Read r(V4(Block("S", "p:A"), "00c00000:0402:0001\n/\n" + std::string(kSatTransponder)));
    EXPECT_EQ(r.errors, 1) << r.ui.logText();
    // 0402 is gone and 0401 remains, so the service on it still finds its transponder.
    ASSERT_EQ(r.set.cdsTSID.size(), 1u);
    EXPECT_EQ(r.set.cdsSERV.size(), 1u);
}

// Lines lost to a recovery that runs into the next section end that section instead of reading on.
TEST(ServicesDb, RecoveryThatSwallowsSectionLinesEndsAtTheEndOfTheFile) {
    // No slash follows the bad key, so the search for the end of that entry runs through both
    // section ends to the end of the file. It must stop there with the one error.
    Read r("eDVB services /4/\ntransponders\nbad key\nend\nservices\nend\n");
    EXPECT_EQ(r.errors, 1);
    EXPECT_EQ(r.set.cdsSERV.size(), 0u);
    // The same for the services section, where the bad identity has nothing but the closing "end"
    // after it.
    Read s(V4("bad identity\n"));
    EXPECT_EQ(s.errors, 1);
}

// ---- the save's transponder rebuild

TEST(ServicesDb, RebuildTakesTheFirstServiceByRunningNumber) {
    // Both services lie on 0401, so the rebuild has to choose whose values to take.
    std::string blocks =
        Block("A", "p:A", "0001:00c00000:0401:0001:1:0") + Block("B", "p:B", "0002:00c00000:0401:0001:1:0");
    Read r(V4(blocks,
              std::string(kSatTransponder) + "00c00000:0402:0001\n\ts 11000000:27500000:0:3:192:2:0\n/\n"));
    ASSERT_EQ(r.errors, 0);
    // The second row in table order runs first and has another frequency.
    r.set.cdsSERV.mutableRow(0).servAceNr = 5;
    // Gives the two services different values for one transponder, so the frequency in the result
    // tells which was used.
    r.set.cdsSERV.mutableRow(1).servFreq = 12345000;
    // Brings the running order in line with the changed number: B with 2 now stands before A with
    // 5.
    r.set.cdsSERV.reindex();
    RebuildTransponders(r.set);
    ASSERT_EQ(r.set.cdsTSID.size(), 1u);  // 0402 carries no service
    const TransponderRow& t = r.set.cdsTSID[0];
    // The frequency is B's, as B has the lower running number, although A comes first in the
    // table.
    EXPECT_EQ(t.tsidFreq, 12345000);
    EXPECT_EQ(t.tsidSTC, "s");
    EXPECT_EQ(t.tsidPos, 192);
    EXPECT_EQ(t.tsidExtra, ":2:0");
    // The tail :2:0 has no system value; the row keeps that as empty and does not turn it into 0.
    EXPECT_EQ(t.tsidSatSystem, std::nullopt);
    // The service lines follow the running number as well, so B's name is in the first block.
    EXPECT_EQ(ServiceLines(Written(r.set, 4)).at(1), "B");
}

// ---- the real set

TEST(ServicesDb, RealSetReadsCleanAndWritesBackToTheSameTables) {
    KESTROVA_REQUIRE_REAL_SET();
    std::string content = test::ReadFile(test::RealSetPath() / "lamedb");
    Read first(content);
    ASSERT_EQ(first.errors, 0) << first.ui.logText();
    EXPECT_EQ(first.set.cdsSERV.size(), 1368u);
    EXPECT_EQ(first.set.cdsTSID.size(), 101u);
    EXPECT_TRUE(first.ui.runLog.rows().empty()) << first.ui.logText();

    // The fixed stamp makes the footer the same on both writings, so the two texts can be compared
    // whole.
    std::string written = ServicesContent(first.set, first.options, test::FixedStamp());
    Read second(written);
    ASSERT_EQ(second.errors, 0);
    test::ExpectSameTables(first.set, second.set);
    // Writing what was read back gives the same bytes, so repeated saves do not drift.
    EXPECT_EQ(ServicesContent(second.set, second.options, test::FixedStamp()), written);

    // The save's way: rebuild the transponders from the services first.
    RebuildTransponders(first.set);
    // Reads the text written after the rebuild, to show that transponders taken from service rows
    // carry the same values as those read from the file.
    Read third(ServicesContent(first.set, first.options, test::FixedStamp()));
    ASSERT_EQ(third.errors, 0);
    ASSERT_EQ(third.set.cdsSERV.size(), second.set.cdsSERV.size());
    // Compared row by row, so a difference is reported with the index and the fields it concerns.
    for (size_t i = 0; i < third.set.cdsSERV.size(); ++i) {
        auto d = test::Diffs(second.set.cdsSERV[i], third.set.cdsSERV[i]);
        EXPECT_TRUE(d.empty()) << i << ": " << test::Joined(d);
    }
    // Goes through the rebuilt rows and looks each up by key, so the order may differ. The lookup
    // is used without a check and needs each of these keys in the second set.
    for (const TransponderRow& t : third.set.cdsTSID.rows()) {
        auto d = test::Diffs(*second.set.cdsTSID.get(t.key()), t);
        EXPECT_TRUE(d.empty()) << test::Joined(d);
    }

    // Version 3 keeps every service (the extra items are not written there).
    Read v3(Written(first.set, 3));
    // Writing version 3 has also changed the version in first.set, which is why this comes last.
    EXPECT_EQ(v3.errors, 0);
    EXPECT_EQ(v3.set.cdsSERV.size(), 1368u);
    EXPECT_EQ(v3.set.SettingsVersion, 3);
}

// ---- transponders no service uses

TEST(ServicesDb, UnusedTranspondersAreWrittenAfterTheUsedOnesAndOnceWhenUsedAgain) {
    const std::string used = "00c00000:0401:0001\n\ts 11538000:22000000:0:4:192:2:0\n/\n";
    const std::string unusedA = "00c00000:0300:0001\n\ts 11000000:22000000:0:4:192:2:0\n/\n";
    const std::string unusedB = "00c00000:0499:0001\n\ts 12000000:27500000:1:3:192:2:0\n/\n";
    // The unused entries stand on both sides of the used one and in falling order, so neither
    // grouping nor sorting can come right by accident.
    Read r(V4(Block("Name", "p:Prov"), unusedB + used + unusedA));
    ASSERT_EQ(r.errors, 0) << r.ui.logText();
    // Reading already notes which transponders have no service; the rebuild could not find them
    // later, as it starts from the services.
    EXPECT_EQ(r.set.unusedTransponders.size(), 2u);
    EXPECT_EQ(r.set.cdsTSID.size(), 3u);  // the table still holds everything read
    RebuildTransponders(r.set);
    std::string out = Written(r.set, 4);
    // Used transponders come first, then the unused ones by key, 0300 before 0499, not in the
    // order of the file.
    EXPECT_NE(out.find("transponders\n" + used + unusedA + unusedB + "end\n"), std::string::npos) << out;

    // A service moved onto 0499 carries it: written once, from the service.
    ServiceRow& s = r.set.cdsSERV.mutableRow(0);
    // Changes part of the service's key, so the table has to be indexed again before the rebuild.
    s.servTSID = 0x499;
    s.servFreq = 12100000;
    r.set.cdsSERV.reindex();
    RebuildTransponders(r.set);
    out = Written(r.set, 4);
    // 0401 lost its last service after reading. It was in use then, so it was not stored as unused
    // and disappears.
    EXPECT_EQ(out.find("\n00c00000:0401:0001\n"), std::string::npos);  // no longer used, not read as unused
    size_t first = out.find("\n00c00000:0499:0001\n");
    ASSERT_NE(first, std::string::npos);
    // The second search starts behind the first match; a match there would mean that 0499 was
    // written from the service and from the store.
    EXPECT_EQ(out.find("\n00c00000:0499:0001\n", first + 1), std::string::npos) << out;
    // The symbol rate 22000000 came along with the service, while the entry read from the file had
    // 27500000, so this line was built from the service.
    EXPECT_NE(out.find("00c00000:0499:0001\n\ts 12100000:22000000"), std::string::npos) << out;

    // The store's own API: replace by key, remove.
    UnusedTransponders& store = r.set.unusedTransponders;
    // Works on a copy of the stored row, so the change takes effect when it is added.
    TransponderRow row = *store.get({0xC00000, 0x300, 1});
    row.tsidFreq = 1;
    store.add(row);
    // Adding a row with a known key replaces the old one. The size of 2 also shows that 0499
    // stayed in the store while a service was using it.
    EXPECT_EQ(store.size(), 2u);
    EXPECT_EQ(store.get({0xC00000, 0x300, 1})->tsidFreq, 1);
    // The result tells whether something was removed, so the second call for the same key gives
    // false.
    EXPECT_TRUE(store.remove({0xC00000, 0x300, 1}));
    EXPECT_FALSE(store.remove({0xC00000, 0x300, 1}));
    ASSERT_NE(store.get({0xC00000, 0x499, 1}), nullptr);
    EXPECT_EQ(store.rows().front().tsidTsid, 0x499);
}

TEST(ServicesDb, ZeroCacheItemsAndExtraIdentityFieldsReadFromTheFileAreWrittenBack) {
    // Keys 00 and 09 are present with the value 0, and the identity has two fields more than
    // usual; neither may be lost.
    Read r(V4(Block("Name", "p:Prov,c:000000,c:01010a,c:090000", "0001:00c00000:0401:0001:1:7:0:x")));
    ASSERT_EQ(r.errors, 0) << r.ui.logText();
    // The fields after the channel number are kept as one text with the leading colon.
    EXPECT_EQ(r.svc().servIdExtra, ":0:x");
    EXPECT_EQ(ServiceLines(Written(r.set, 4)),
              (std::vector<std::string>{"0001:00c00000:0401:0001:1:7:0:x", "Name",
                                        "p:Prov,c:000000,c:01010a,c:090000"}));
    EXPECT_EQ(ServiceLines(Written(r.set, 3))[2], "c:000000,c:01010A,c:090000,p:Prov");
    // A value set to 0 by hand (not read as 0) still means absent.
    r.set.cdsSERV.mutableRow(0).servAPID = 0;
    // Key 01 was read as 0x10a, so setting it to 0 removes the item; key 00 was 0 in the file and
    // is still written.
    EXPECT_EQ(ServiceLines(Written(r.set, 4))[2], "p:Prov,c:000000,c:090000");
}

// ---- a large section read in shares

namespace {

// A version-4 database of n services on satellite, terrestrial and cable transponders (one of
// them unused), with the data-line forms a real file holds; bad[i] replaces service i's block.
std::string LargeDatabase(size_t n, const std::vector<std::pair<size_t, std::string>>& bad = {}) {
    std::string tp;
    // Entry i has namespace 10 hex plus i % 8, transport id i and position i % 8 * 30: entry 9 is
    // 00110000:0009:0001 at position 30, with frequency 11009000.
    for (int i = 0; i < 40; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "00%02x0000:%04x:0001\n", 0x10 + i % 8, i);
        tp += key;
        tp += "\ts 1" + std::to_string(1000000 + i * 1000) + ":27500000:1:3:" + std::to_string(i % 8 * 30) +
              ":2:0\n/\n";
    }
    tp += "eeee0000:0005:0005\n\tt 594000000:0:5:5:3:2:4:4:2:0:0:0\n/\n";
    tp += "ffff0000:0001:0085\n\tc 346000:6900000:0:3:0:0:0\n/\n";
    tp += "00c00000:0999:0001\n\ts 12000000:27500000:1:3:192:2:0\n/\n";  // no service lies on it
    std::string services;
    size_t b = 0;
    for (size_t i = 0; i < n; ++i) {
        // Looks at the next replacement only, so bad must be sorted by index; an entry that comes
        // too late in the list would be passed over.
        if (b < bad.size() && bad[b].first == i) {
            services += bad[b++].second;
            continue;
        }
        // 42 is the 40 satellite transponders plus one terrestrial and one cable: 0 to 39, 40 and
        // 41 choose between them.
        const size_t t = i % 42;
        char id[96];
        if (t < 40) {
            // Must build the same key as the transponder loop above, or the service would have no
            // transponder. Service 9 becomes 000a:00110000:0009:0001:1:9. The id is never 0, as 1
            // is added after the remainder, and each eleventh service gets extra identity fields.
            std::snprintf(id, sizeof id, "%04zx:00%02zx0000:%04zx:0001:%zu:%zu%s", i % 0xFFFF + 1,
                          0x10 + t % 8, t, i % 3 == 0 ? size_t{1} : size_t{25}, i % 700,
                          i % 11 == 0 ? ":0:x" : "");
        } else if (t == 40) {
            std::snprintf(id, sizeof id, "%04zx:eeee0000:0005:0005:1:0", i % 0xFFFF + 1);
        } else {
            std::snprintf(id, sizeof id, "%04zx:ffff0000:0001:0085:2:0", i % 0xFFFF + 1);
        }
        // Five forms in turn: with and without known items, with zero values, with the package in
        // the middle and a comma in it, and an empty line.
        static const char* kData[] = {"p:Prov A,c:000100,c:01010a,C:0963,f:40", "p:B,c:000000,c:090000",
                                      "p:Provider with a long name,c:0003e8,c:0103e9,c:0203ea,c:0303eb,f:4",
                                      "c:0010,p:Comma, inside,f:1", ""};
        // Each fifth name ends in a two-byte UTF-8 character, so bytes and characters do not match
        // up across the section.
        services += std::string(id) + "\nService " + std::to_string(i) + (i % 5 == 0 ? " \xc3\xa9" : "") +
                    "\n" + kData[i % 5] + "\n";
    }
    return "eDVB services /4/\ntransponders\n" + tp + "end\nservices\n" + services + "end\n";
}

// Reads one text twice into separate sets with separate logs, so that tables, messages and counts
// can be compared.
struct ReadBothWays {
    FileSet shares, oneThread;
    ScriptedUi sharesUi, oneThreadUi;
    int sharesErrors = 0, oneThreadErrors = 0;
    explicit ReadBothWays(const std::string& content) {
        FileSetOptions options;
        sharesErrors = ReadServices(content, "/set/lamedb", shares, false, options, sharesUi);
        // The switch stays on until it is reset, so it encloses the second read alone; left on, it
        // would make later comparisons test one thread against itself.
        detail::ServicesOnOneThread(true);
        oneThreadErrors = ReadServices(content, "/set/lamedb", oneThread, false, options, oneThreadUi);
        detail::ServicesOnOneThread(false);
    }
};

}  // namespace

TEST(ServicesDb, LargeSectionReadInSharesGivesTheOneThreadTables) {
    // The comparison says something only as long as this many services are enough for the reader
    // to share out the work.
    const size_t n = 20000;
    ReadBothWays r(LargeDatabase(n));
    ASSERT_EQ(r.sharesErrors, 0) << r.sharesUi.logText();
    ASSERT_EQ(r.shares.cdsSERV.size(), n);
    // Comes after the size check, so two tables that are short in the same way cannot pass as
    // equal.
    test::ExpectSameTables(r.oneThread, r.shares);
    EXPECT_EQ(r.shares.MaxNr, r.oneThread.MaxNr);
    // The one unused transponder is 0999; those met in just some of the shares must not be counted
    // as unused.
    EXPECT_EQ(r.shares.unusedTransponders.size(), 1u);
    // Equal logs mean that the order of the messages does not depend on the shares either.
    EXPECT_EQ(r.sharesUi.logText(), r.oneThreadUi.logText());
    // Every lookup finds the row of its identity, and the rows write back what was read.
    for (size_t i : {size_t{0}, n / 3, n - 1})
        EXPECT_EQ(r.shares.cdsSERV.find(r.shares.cdsSERV[i].key()), static_cast<long>(i));
    // Written in shares, the blocks come in order with their writing positions (an empty channel
    // number takes it), as on one thread; read back, they give the same tables.
    FileSetOptions options;
    // Empties the channel numbers of rows 7, 10001 and 19998. Their numbers then depend on the
    // position in the whole section, which a share has to know and not count from its own start.
    for (size_t i : {size_t{7}, n / 2 + 1, n - 2})
        r.shares.cdsSERV.mutableRow(i).servNr.reset();
    for (int version : {4, 3}) {
        SCOPED_TRACE(version);
        r.shares.SettingsVersion = version;
        // Both texts are made from the same set, first in shares, then with the switch on, so the
        // writing is the one difference.
        const std::string shares = ServicesContent(r.shares, options, test::FixedStamp());
        detail::ServicesOnOneThread(true);
        const std::string oneThread = ServicesContent(r.shares, options, test::FixedStamp());
        detail::ServicesOnOneThread(false);
        EXPECT_EQ(shares, oneThread);
        FileSet back;
        ScriptedUi ui;
        ASSERT_EQ(ReadServices(shares, "/set/lamedb", back, false, options, ui), 0) << ui.logText();
        ASSERT_EQ(back.cdsSERV.size(), n);
        EXPECT_EQ(back.cdsSERV[n - 1].servName, r.shares.cdsSERV[n - 1].servName);
        // Row 10001 was written without a number of its own and has one when read back, which
        // shows that the position was filled in.
        EXPECT_TRUE(back.cdsSERV[n / 2 + 1].servNr.has_value());
    }
}

TEST(ServicesDb, LargeSectionWithABadServiceAnywhereIsReadAndReportedAsOnOneThread) {
    const size_t n = 20000;
    // Each case replaces one block, at the start, in the middle or near the end of the section, so
    // that the trouble falls into different shares.
    const struct {
        const char* what;
        size_t at;
        std::string block;
        // True when the block is unusual but gives no message; the log must then be empty in both
        // runs.
        bool quiet = false;
    } cases[] = {
        {"bad identity", n - 5, "zzzz:00c00000:0401:0001:1:0\nName\np:P\n"},
        {"no transponder", n / 2, "0001:00c00000:0777:0001:1:0\nName\np:P\n"},
        {"bad item", 3 * n / 4, "0001:00100000:0000:0001:1:0\nName\np:P,c:00zz\n"},
        {"repeated flags", 1, "0001:00100000:0000:0001:1:0\nName\np:P,f:1,f:2\n"},
        // A last block cut short takes "end" as its data line, as on one thread, and says nothing.
        {"two lines", n - 1, "0001:00100000:0000:0001:1:0\nName\n", true},
        // A service named "end" is a service, though the section's first scan stops at it.
        {"named end", n / 3, "0001:00100000:0000:0001:1:0\nend\np:P\n", true},
        // Service 0's identity once more: a lookup finds service 0.
        {"repeated identity", n - 3, "0001:00100000:0000:0001:1:0\nTwin\np:P\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadBothWays r(LargeDatabase(n, {{c.at, c.block}}));
        EXPECT_EQ(r.sharesErrors, r.oneThreadErrors);
        // Ties the expectation to the case, since two logs that are both wrongly empty would still
        // be equal.
        EXPECT_EQ(r.sharesUi.runLog.rows().empty(), c.quiet);
        EXPECT_EQ(r.sharesUi.logText(), r.oneThreadUi.logText());
        test::ExpectSameTables(r.oneThread, r.shares);
        EXPECT_EQ(r.shares.MaxNr, r.oneThread.MaxNr);
        // A dropped or changed service can leave a different set of transponders in use, so the
        // two counts are compared too.
        EXPECT_EQ(r.shares.unusedTransponders.size(), r.oneThread.unusedTransponders.size());
        // The block's identity is also service 0's: both indexes find the first of the two.
        for (size_t i : {size_t{0}, c.at, n / 2}) {
            // A skipped block makes the table shorter, so an index near the end might no longer
            // exist.
            if (i >= r.oneThread.cdsSERV.size()) continue;
            const ServiceKey key = r.oneThread.cdsSERV[i].key();
            // Compares the positions found and not the rows: for the repeated identity, row 19997
            // has the key of row 0, and both tables must answer with the same one.
            EXPECT_EQ(r.shares.cdsSERV.find(key), r.oneThread.cdsSERV.find(key)) << i;
        }
    }
}
