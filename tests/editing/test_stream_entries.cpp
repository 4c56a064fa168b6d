// Stream entries of the shown bouquet: the dialog's checks, a new and a changed entry, and
// bouquet-file lines pasted from text, hostile ones included, down to the written bouquet file.
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "ShownBouquet.h"
#include "StreamEntries.h"
#include "UserBouquets.h"

using namespace kestrova;
using test::EditSet;

namespace {

// Runs the stream-entry functions against a small fixture: a TV bouquet with a marker in row 0 and
// the service "Das Erste" in row 1, so a new stream lands from row 2 on. A bouquet has to be shown
// first, because adding, editing and pasting work on the rows held in shown. Results are then read
// from those rows, from the entry table in set, from the boxes and run log of ui, and through
// written() as bouquet-file text.
struct StreamEnv : EditSet {
    ShownBouquet shown{fileOptions, options, ui, hooks};

    StreamEnv() {
        set.SettingsVersion = 4;
        const ServiceRow& s = add("Das Erste");
        bouquet(BouquetKind::TV, "Favourites", 0, "userbouquet.favourites.tv");
        bouquet(BouquetKind::Radio, "Radio", 0, "userbouquet.radio.radio");
        marker(BouquetKind::TV, 0, "-- Top --");
        entry(BouquetKind::TV, 0, s);
    }
    // Numbering continues from serviceCount: with the default of 10, the first entry that takes a
    // number gets 11.
    void show(BouquetKind kind = BouquetKind::TV, int serviceCount = 10) {
        shown.ShowDetails(set, kind, 0, "Favourites", "userbouquet.favourites.tv", serviceCount);
    }
    // Stores the shown rows into the set before building the text, so a test that wants to prove
    // something was stored earlier must look at the entry table before calling this. The marker
    // counter and the alternatives list are required by the call, but their results are dropped.
    std::string written() {
        shown.StoreDetails(set);
        int markers = 0;
        std::vector<AltFileToWrite> alts;
        return UserBouquetContent(set, BouquetKind::TV, set.tree.root(BouquetKind::TV).child(0), markers,
                                  alts);
    }
    // Leaves dvb and the number fields at their defaults, which yields a 4097 entry when added.
    StreamEntryInput nonTs(std::string name, std::string url) {
        StreamEntryInput in;
        in.name = std::move(name);
        in.url = std::move(url);
        return in;
    }
};

TEST(StreamUrl, EncodingAndDecodingForTheDialog) {
    // The colon separates the fields of a #SERVICE line, so one inside the address must become
    // %3a; slashes stay.
    EXPECT_EQ(EncodeStreamUrl("http://host:8001/a:b"), "http%3a//host%3a8001/a%3ab");
    EXPECT_EQ(EncodeStreamUrl("rtmp://h/app<playpath>live<swfUrl>http://s/p.swf<pageUrl>http://p"),
              "rtmp%3a//h/app playpath=liveswfUrl=http%3a//s/p.swfpageUrl=http%3a//p");
    // Only the colon comes back for the dialog; the marker forms stay as stored.
    EXPECT_EQ(DecodeStreamUrl("rtmp%3a//h/app playpath=liveswfUrl=x"), "rtmp://h/app playpath=liveswfUrl=x");
    // The limit is inclusive: exactly kMaxStreamUrl bytes pass, one more fails.
    EXPECT_TRUE(StreamUrlAcceptable(std::string(kMaxStreamUrl, 'a')));
    EXPECT_FALSE(StreamUrlAcceptable(std::string(kMaxStreamUrl + 1, 'a')));
    // An escape byte is refused even in a short address.
    EXPECT_FALSE(StreamUrlAcceptable("http%3a//x\x1b[2J"));
}

// Several cases have two bad fields, so the expected text shows which check comes first. Type "1a"
// with service "x" reports the type, service "2x" with network "y" reports the service, and a bad
// network is reported before a bad transponder.
TEST(StreamEntryDialogChecks, FirstFailureInTheOrderOfTheChecks) {
    // The transponder comes before the network in the parameters, the reverse of the order in
    // which the two are checked: in the case with "z" and "y", "z" is the transponder and "y" the
    // network.
    auto dvb = [](std::string type, std::string sid, std::string tsid, std::string nid, std::string ns) {
        StreamEntryInput in;
        in.dvb = true;
        in.name = "N";
        in.url = "http://x";
        in.type = type;
        in.sid = sid;
        in.tsid = tsid;
        in.nid = nid;
        in.nameSpace = ns;
        return in;
    };
    // An empty failure means the input is accepted. A service ID has 16 bits, so 70000 lies above
    // its maximum of 65535, while the namespace 4294901760 is 0xFFFF0000 and would not fit a
    // signed 32-bit number.
    struct Case {
        StreamEntryInput in;
        std::optional<std::string> failure;
    } cases[] = {
        {dvb("1", "2", "3", "4", "5"), std::nullopt},
        {dvb("1", "2", "3", "4", ""), "Enter something in all fields!"},
        {dvb("1a", "x", "3", "4", "5"), "Service type must be a numeric value!"},
        {dvb("1", "2x", "3", "y", "5"), "Service ID must be a numeric value!"},
        {dvb("1", "2", "z", "y", "5"), "Network ID must be a numeric value!"},
        {dvb("1", "2", "z", "4", "5"), "Transponder ID must be a numeric value!"},
        {dvb("1", "2", "3", "4", "5.5"), "Namespace must be a numeric value!"},
        // Passes the lenient check but is no number, or out of range: refused the same way.
        {dvb("1", "1-2", "3", "4", "5"), "Service ID must be a numeric value!"},
        {dvb("1", "70000", "3", "4", "5"), "Service ID must be a numeric value!"},
        // Namespaces take all 32 bits.
        {dvb("1", "2", "3", "4", "4294901760"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckStreamEntryInput(c.in), c.failure) << c.in.sid << " " << c.in.nameSpace;

    StreamEntryInput non;
    non.name = "N";
    EXPECT_EQ(CheckStreamEntryInput(non), "Enter something in all fields!");
    non.url = "http://x";
    EXPECT_EQ(CheckStreamEntryInput(non), std::nullopt);  // hidden number fields empty: fine
    non.sid = "abc";                                      // hidden ones take part
    EXPECT_EQ(CheckStreamEntryInput(non), "Service ID must be a numeric value!");
    // Without this the leftover "abc" would still cause a failure, and the last check, which only
    // asks for some failure, would pass without testing the address length.
    non.sid.clear();
    // The typed address has exactly 1000 bytes, but its one colon is stored as the three bytes
    // %3a: 999 + 3 = 1002. The length must therefore be judged on the encoded form.
    non.url = std::string(kMaxStreamUrl, 'u');
    non.url[5] = ':';  // grows to 1002 bytes when stored: refused, never cut
    EXPECT_TRUE(CheckStreamEntryInput(non).has_value());
}

TEST(StreamEntries, AddedEntriesAreNumberedAfterTheMarkerAndWrittenEncoded) {
    StreamEnv env;
    env.show();
    ASSERT_TRUE(AddStreamEntry(env.set, env.shown, env.fileOptions, env.nonTs("My Stream", "http://h:80/s")));
    StreamEntryInput dvb;
    // The dialog takes decimal numbers and the bouquet file holds hexadecimal ones: 25 is written
    // as 19, 28106 as 6DCA, 1079 as 437 and 4294901760 as FFFF0000.
    dvb.dvb = true;
    dvb.name = "DVB one";
    dvb.url = "http://h/ts";
    dvb.type = "25";
    dvb.sid = "28106";
    dvb.tsid = "1079";
    dvb.nid = "1";
    dvb.nameSpace = "4294901760";
    ASSERT_TRUE(AddStreamEntry(env.set, env.shown, env.fileOptions, dvb));

    ASSERT_EQ(env.shown.size(), 4u);
    const DetRow& y = env.shown.row(2);
    EXPECT_EQ(y.T, kEntryStream4097);
    EXPECT_EQ(y.StreamURL, "http%3a//h%3a80/s");
    EXPECT_EQ(y.satPos, "IPTV");
    EXPECT_EQ(y.typeText, "TV");
    EXPECT_EQ(env.shown.row(3).T, kEntryStream);
    // The marker has no number; the others follow ServiceCount.
    EXPECT_EQ(env.shown.row(0).channelNr, 0);
    // The count of 10 goes on at the first row after the marker, giving 11 for the service, then
    // 12 and 13 for the two streams.
    EXPECT_EQ(env.shown.row(1).channelNr, 11);
    EXPECT_EQ(env.shown.row(2).channelNr, 12);
    EXPECT_EQ(env.shown.row(3).channelNr, 13);
    EXPECT_TRUE(env.shown.DetChanged());
    EXPECT_GT(env.hooks.changed, 0);
    // The entry table has the rows at once.
    EXPECT_EQ(env.set.entries(BouquetKind::TV).size(), 4u);

    // Comes after the check of the entry table, since written() stores the rows itself and would
    // hide a missing store in AddStreamEntry.
    const std::string file = env.written();
    EXPECT_NE(file.find("#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//h%3a80/s:My Stream\r\n"), std::string::npos)
        << file;
    EXPECT_NE(file.find("#SERVICE 1:0:19:6DCA:437:1:FFFF0000:0:0:0:http%3a//h/ts:DVB one\r\n"),
              std::string::npos)
        << file;
}

TEST(StreamEntries, EditShowsColonsAgainAndStoresAtOnce) {
    StreamEnv env;
    // Row 2 starts as a kEntryStream entry, so the input made from it has dvb set; a 4097 entry is
    // the form with dvb off.
    env.stream(BouquetKind::TV, 0, "Old", "http%3a//old swfUrl=x", kEntryStream);
    env.show();
    StreamEntryInput in = StreamEntryInputFrom(env.shown.row(2));
    EXPECT_TRUE(in.dvb);
    EXPECT_EQ(in.url, "http://old swfUrl=x");
    // The row's number is turned into decimal text for the dialog: 0x1234 becomes "4660".
    EXPECT_EQ(in.sid, std::to_string(0x1234));

    // Only the switch is changed; the input still carries "4660" as its service ID. The edited row
    // must nevertheless end up with SID 0, and its type comes from serviceTypeChoice instead.
    in.dvb = false;
    in.name = "New";
    in.serviceTypeChoice = 2;
    ASSERT_TRUE(EditStreamEntry(env.set, env.shown, 2, env.fileOptions, in));
    const DetRow& r = env.shown.row(2);
    EXPECT_EQ(r.T, kEntryStream4097);
    EXPECT_EQ(r.SID, 0);
    EXPECT_EQ(r.ServType, 2);
    EXPECT_EQ(r.typeText, "Radio");
    EXPECT_EQ(r.StreamURL, "http%3a//old swfUrl=x");
    // Stored: the table row changed without a further store.
    const auto& rows = env.set.entries(BouquetKind::TV).rows();
    // Searches the table by content, so the check does not depend on where the entry is kept.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const EntryRow& e) {
        return e.Descr == "New" && e.T == kEntryStream4097 && e.ServType == 2;
    }));
    // Only stream rows are edited.
    EXPECT_FALSE(EditStreamEntry(env.set, env.shown, 1, env.fileOptions, in));
}

TEST(StreamEntries, NothingHappensOutsideTvAndRadioBouquets) {
    StreamEnv env;
    env.bouquet(BouquetKind::Provider, "Prov", 5);
    env.shown.ShowDetails(env.set, BouquetKind::Provider, 5, "Prov", "", 0);
    EXPECT_FALSE(AddStreamEntry(env.set, env.shown, env.fileOptions, env.nonTs("a", "b")));
    // The line itself would be importable, so the zero counts come from the kind of bouquet. It is
    // counted neither as imported nor as ignored, and no summary box appears.
    PasteOutcome o = PasteStreamEntries(env.set, env.shown, env.fileOptions, env.options,
                                        "#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//x:X\n", env.ui);
    EXPECT_EQ(o.imported + o.ignored, 0);
    EXPECT_TRUE(env.ui.boxes.empty());
}

// Expected result of one pasted text. logLines is separate from ignored because markers and
// described references are skipped without a log row, while other refused entries add one.
struct PasteCase {
    const char* what;
    std::string text;
    int imported, ignored;
    int logLines;
};

TEST(StreamPaste, TableOfLines) {
    const std::string longUrl(kMaxStreamUrl + 1, 'a');
    // A #DESCRIPTION belongs to the #SERVICE before it, so control bytes in it refuse the whole
    // entry. Lowercase "#service" and unrelated lines count as nothing at all. In the last case
    // the bad middle line does not stop the one after it: 2 imported, 1 ignored, 1 logged.
    const PasteCase cases[] = {
        {"4097 with a description",
         "#NAME Fav\n#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//a:\r\n#DESCRIPTION   Described  \r\n", 1, 0, 0},
        {"marker with its description", "#SERVICE 1:64:1:0:0:0:0:0:0:0::Top\n#DESCRIPTION Top\n", 0, 1, 0},
        {"bare marker", "#SERVICE 1:64:1:0:0:0:0:0:0:0:\n", 0, 1, 0},
        {"described reference", "#SERVICE 1:0:1:1:1:1:C00000:0:0:0:\n#DESCRIPTION x\n", 0, 1, 0},
        {"reference without anything", "#SERVICE 1:0:1:1:1:1:C00000:0:0:0:\n", 0, 1, 1},
        {"bouquet reference", "#SERVICE 1:15:1:0:0:0:0:0:0:0:http%3a//x\n", 0, 1, 1},
        {"type 5001 without address", "#SERVICE 5001:0:1:0:0:0:0:0:0:0:\n", 0, 1, 1},
        {"reference type not a number", "#SERVICE abc:0:1:0:0:0:0:0:0:0:http%3a//x:X\n", 0, 1, 1},
        {"kind x with name words", "#SERVICE 1:0:1:A:B:C:D:0:0:0:http%3a//x:Two Words\n", 1, 0, 0},
        {"number fields not hexadecimal", "#SERVICE 4097:0:1:XYZ:0:0:0:0:0:0:http%3a//x:X\n", 0, 1, 1},
        {"address too long", "#SERVICE 4097:0:1:0:0:0:0:0:0:0:" + longUrl + ":X\n", 0, 1, 1},
        {"address with control bytes", "#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//x\x07\x1b:X\n", 0, 1, 1},
        {"carriage return inside the name", "#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//x:A\rB\n", 0, 1, 1},
        {"control bytes in the description",
         "#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//x:\n#DESCRIPTION A\x1b[2JB\n", 0, 1, 1},
        {"other lines and case", "#service 4097:0:1:0:0:0:0:0:0:0:http%3a//x:X\nrm -rf /\n\n#NAME x\n", 0, 0,
         0},
        {"two entries, one bad",
         "#SERVICE 4097:0:2:0:0:0:0:0:0:0:http%3a//r:R\n#SERVICE 2:0:1:0:0:0:0:0:0:0:\n"
         "#SERVICE 5002:0:1:0:0:0:0:0:0:0:http%3a//v:V\n",
         2, 1, 1},
    };
    for (const PasteCase& c : cases) {
        // Each case gets a new set, so rows and log lines from one cannot affect the counts of the
        // next.
        StreamEnv env;
        env.show();
        const size_t before = env.shown.size();
        const size_t logBefore = env.ui.runLog.rows().size();
        PasteOutcome o = PasteStreamEntries(env.set, env.shown, env.fileOptions, env.options, c.text, env.ui);
        EXPECT_EQ(o.imported, c.imported) << c.what;
        EXPECT_EQ(o.ignored, c.ignored) << c.what;
        // Growth by exactly the imported count also proves that ignored lines leave no row behind.
        EXPECT_EQ(env.shown.size(), before + static_cast<size_t>(c.imported)) << c.what;
        EXPECT_EQ(env.ui.runLog.rows().size() - logBefore, static_cast<size_t>(c.logLines)) << c.what;
        // The rows that were there stay as they were.
        EXPECT_EQ(env.shown.row(1).caption(), "Das Erste") << c.what;
    }
}

TEST(StreamPaste, EntriesTakeTheirFieldsAndOtherTypesKeepTheirOwn) {
    StreamEnv env;
    env.show();
    // The first entry has both an inline name and a description: the description wins and loses
    // its outer spaces. The last has neither and is still imported, with an empty caption.
    const std::string text =
        "#SERVICE 4097:0:19:6DCA:437:1:FFFF0000:0:0:0:http%3a//a/b:ignored name\n#DESCRIPTION  Named  \n"
        "#SERVICE 5001:0:1:0:0:0:0:0:0:0:http%3a//c:Five Thousand One\n"
        "#SERVICE 1:0:1:0:0:0:0:0:0:0:http%3a//d\n";
    PasteOutcome o = PasteStreamEntries(env.set, env.shown, env.fileOptions, env.options, text, env.ui);
    ASSERT_EQ(o.imported, 3);
    const DetRow& a = env.shown.row(2);
    EXPECT_EQ(a.caption(), "Named");
    EXPECT_EQ(a.T, kEntryStream4097);
    EXPECT_EQ(a.ServType, 25);
    EXPECT_EQ(a.SID, 28106);
    // Uniq is signed, so namespace FFFF0000 is held as the same 32 bits with the value -65536.
    EXPECT_EQ(a.Uniq, static_cast<int32_t>(0xFFFF0000u));
    EXPECT_EQ(a.StreamURL, "http%3a//a/b");
    EXPECT_EQ(a.typeText, TrnsServType(25, env.fileOptions));
    // The original reference type must survive in RefType, because the file line checked below has
    // to begin with 5001 again, not 4097.
    EXPECT_EQ(env.shown.row(3).RefType, 5001);
    EXPECT_EQ(env.shown.row(3).caption(), "Five Thousand One");
    EXPECT_EQ(env.shown.row(4).T, kEntryStream);
    EXPECT_EQ(env.shown.row(4).caption(), "");
    // Counting from 10, the service has 11 and the three pasted rows 12, 13 and 14.
    EXPECT_EQ(env.shown.row(4).channelNr, 14);
    // One box sums up the whole paste, however many entries it held.
    ASSERT_EQ(env.ui.boxes.size(), 1u);
    EXPECT_EQ(env.ui.boxes[0].kind, BoxKind::Info);
    EXPECT_EQ(env.ui.boxes[0].text, "Imported 3 IPTV services from clipboard.");

    const std::string file = env.written();
    EXPECT_NE(file.find("#SERVICE 5001:0:1:0:0:0:0:0:0:0:http%3a//c:Five Thousand One\r\n"),
              std::string::npos)
        << file;
}

TEST(StreamPaste, SummaryBoxes) {
    {
        StreamEnv env;
        // Turns off the box for a paste without errors; the second paste shows that ignored
        // entries are reported even so.
        env.options.ShowResultMsg = false;
        env.show();
        PasteStreamEntries(env.set, env.shown, env.fileOptions, env.options,
                           "#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//a:A\n", env.ui);
        EXPECT_TRUE(env.ui.boxes.empty());
        // Uses the same environment, so the single box found afterwards can only come from this
        // paste.
        PasteStreamEntries(env.set, env.shown, env.fileOptions, env.options,
                           "#SERVICE 1:64:1:0:0:0:0:0:0:0::T\n#DESCRIPTION T\n", env.ui);
        ASSERT_EQ(env.ui.boxes.size(), 1u);
        EXPECT_EQ(env.ui.boxes[0].kind, BoxKind::Error);
        EXPECT_EQ(env.ui.boxes[0].text,
                  "Imported 0 IPTV services from clipboard.\n\n1 service(s) with errors have been ignored.\n"
                  "See the log file for details about the errors.");
    }
}

}  // namespace
