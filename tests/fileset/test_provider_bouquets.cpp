/*
 * Reads provider bouquet text into a set's tree and its cdsFBQ table, then compares what
 * ProviderBouquetsContent writes back. In the text a bouquet is a number line, a name line, its
 * service lines and a closing "/", framed by two header lines and "end". Services are added to the
 * set before the read, because an entry whose service is not found is dropped. The return value
 * counts the entries and bouquets left out.
 */
#include <gtest/gtest.h>

#include "BouquetTestSupport.h"
#include "Footer.h"
#include "ProviderBouquets.h"

using namespace kestrova;
using kestrova::test::BouquetSet;

namespace {

// 192 << 16, that is position 19.2; it appears as 00c00000 in the file text and as 12582912 in log
// messages.
constexpr int32_t kAstra = 0xC00000;

// A fixed time keeps the footer the same in the input and in the expected output.
WriteStamp Stamp() {
    return {"1.2.3.4", std::chrono::system_clock::from_time_t(1700000000)};
}

void AddServices(BouquetSet& b) {
    b.addService(0x1, kAstra, 0x3FB, 1, 1, "One");
    // The name carries the control characters U+0086 and U+0087; the entry read later is named
    // "Two radio" without them.
    b.addService(0x2, kAstra, 0x3FB, 1, 2, "Two \xC2\x86radio\xC2\x87");
    b.addService(0x3, kAstra, 0x3FB, 1, 0x19, "Three");
}

TEST(ProviderBouquets, ReadsSortsAndWritesBackByteForByte) {
    BouquetSet b(2);
    AddServices(b);
    // Service lines hold hexadecimal fields except the last, the type, which is decimal: service 3
    // was added with type 0x19 and is written here as 25.
    const std::string file =
        "eDVB bouquets /2/\n"
        "bouquets\n"
        "7\n"
        "zeta provider\n"
        "0003:00c00000:03fb:0001:25\n"
        "0001:00c00000:03fb:0001:1\n"
        "/\n"
        "3\n"
        "Alpha\n"
        "0002:00c00000:03fb:0001:2\n"
        "/\n"
        "end\n" +
        FooterLine(Stamp()) + "\n";
    b.write("bouquets", file);
    EXPECT_EQ(ReadProviderBouquets(b.set, b.folder, b.options, b.ui), 0);
    const BouquetRoot& p = b.set.tree.providers();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p.child(0).text, "Alpha");  // "zeta" sorts after "Alpha": letters compare without case
    EXPECT_EQ(p.child(0).data.Number, 3);
    EXPECT_EQ(p.child(1).data.Number, 7);
    EXPECT_EQ(p.child(1).data.FileName, "");
    ASSERT_EQ(b.set.cdsFBQ.size(), 3u);
    // Rows stay in file order although the tree is sorted: index 2 is the only entry of Alpha, the
    // second bouquet in the file.
    const EntryRow& two = b.set.cdsFBQ[2];
    EXPECT_EQ(two.SeqNr, 3);  // one counter over the whole file
    EXPECT_EQ(two.SetNr, 3);
    EXPECT_EQ(two.Name, "Two radio");
    EXPECT_EQ(two.AceNr, 2);
    EXPECT_EQ(two.T, kEntryService);
    EXPECT_EQ(b.set.cdsFBQ[0].ServType, 25);

    // Written in tree order, so the sorted bouquets change places.
    EXPECT_EQ(ProviderBouquetsContent(b.set, Stamp()),
              "eDVB bouquets /2/\nbouquets\n"
              "3\nAlpha\n0002:00c00000:03fb:0001:2\n/\n"
              "7\nzeta provider\n0003:00c00000:03fb:0001:25\n0001:00c00000:03fb:0001:1\n/\n"
              "end\n" +
                  FooterLine(Stamp()) + "\n");
}

TEST(ProviderBouquets, DuplicatesUnknownServicesAndBadLinesAreSkipped) {
    const std::string file =
        "eDVB bouquets /2/\nbouquets\n"
        "1\nProv\n"
        "0001:00c00000:03fb:0001:1\n"
        "0001:00C00000:03FB:0001:1\n"  // the same service again
        "0009:00c00000:03fb:0001:1\n"  // no such service
        "0001:00c00000:03fb\n"         // too short
        "00x1:00c00000:03fb:0001:1\n"  // not hexadecimal
        "0003:00c00000:03fb:0001:19x\n"
        "/\n"
        "x1\nBad number\n0001:00c00000:03fb:0001:1\n/\n"
        "1\nSame number\n0001:00c00000:03fb:0001:1\n/\n"
        "end\n";
    for (bool allow : {false, true}) {
        BouquetSet b(2);
        AddServices(b);
        b.options.AllowDuplicates = allow;
        b.write("bouquets", file);
        // Left out are the repeated service, the unknown one, the three malformed lines and two
        // whole bouquets, which makes 7. A dropped bouquet counts once, without its services. With
        // duplicates allowed the repeated service stays, giving 6 and a second row.
        EXPECT_EQ(ReadProviderBouquets(b.set, b.folder, b.options, b.ui), allow ? 6 : 7);
        EXPECT_EQ(b.set.tree.providers().size(), 1u);
        EXPECT_EQ(b.set.cdsFBQ.size(), allow ? 2u : 1u);
        EXPECT_EQ(b.ui.logged("Duplicate bouquet not loaded: Prov type: 1 (1:12582912:1019:1 hex: "
                              "0001:00C00000:03FB:0001)"),
                  !allow);
        EXPECT_TRUE(
            b.ui.logged("Invalid bouquet entry in \"Prov\" not loaded: SID: 9, Namespace: 12582912, TSID: "
                        "1019, NID: 1, Type: 1: Service not found."));
        // Comes from the bouquet number "x1", the first field of its line; the bad type "19x"
        // would be parameter 5.
        EXPECT_TRUE(b.ui.logged("missing or invalid not-numeric parameter 1"));
        EXPECT_TRUE(b.ui.logged("Provider bouquet with a number already used skipped: Same number (1)"));
    }
}

TEST(ProviderBouquets, NoFileGivesNoBouquetsAndAnEmptySetWritesTheFrame) {
    BouquetSet b(2);
    EXPECT_EQ(ReadProviderBouquets(b.set, b.folder, b.options, b.ui), 0);
    EXPECT_TRUE(b.set.tree.providers().empty());
    EXPECT_EQ(ProviderBouquetsContent(b.set, Stamp()),
              "eDVB bouquets /2/\nbouquets\nend\n" + FooterLine(Stamp()) + "\n");
}

TEST(ProviderBouquets, FileEndingEarlyKeepsWhatWasRead) {
    BouquetSet b(2);
    AddServices(b);
    // The lines end in CR LF, and the name must still come out as "Cut". Neither "/" nor "end"
    // follows, so the end of the text closes the bouquet, and nothing counts as skipped.
    b.write("bouquets", "eDVB bouquets /2/\r\nbouquets\r\n5\r\nCut\r\n0001:00c00000:03fb:0001:1\r\n");
    EXPECT_EQ(ReadProviderBouquets(b.set, b.folder, b.options, b.ui), 0);
    ASSERT_EQ(b.set.tree.providers().size(), 1u);
    EXPECT_EQ(b.set.tree.providers().child(0).text, "Cut");
    EXPECT_EQ(b.set.cdsFBQ.size(), 1u);
}

}  // namespace
