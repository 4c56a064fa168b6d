/*
 * Checks that groups of alternative services survive a read and a write. ReadUserBouquets follows
 * a bouquet line to its group file and fills two tables: cdsFTV gets one entry for the group,
 * cdsAlt one row per member. Writing takes two steps: UserBouquetContent renders the bouquet and
 * lists the group files it refers to, then AlternativesContent renders such a file from the cdsAlt
 * rows that match its file and bouquet name. Services and group files must be in place before the
 * read, since member names, positions and types are looked up then.
 */
#include <gtest/gtest.h>

#include "Alternatives.h"
#include "BouquetTestSupport.h"
#include "UserBouquets.h"

using namespace kestrova;
using kestrova::test::BouquetSet;
using kestrova::test::Crlf;

namespace {

// 0xC00000 is 192 shifted left by 16 bits, in line with the position 192 given to the first two
// services.
constexpr int32_t kAstra = 0xC00000;
constexpr ServiceKey kS1{0x283D, kAstra, 0x3FB, 1, 0x19};
constexpr ServiceKey kS2{0x2B66, kAstra, 0x3F2, 1, 0x19};
// Type 1 against 0x19 for the others. AltSet also gives this service position 282 under the same
// kAstra value, so a position of 282 in a member row must come from the service row and not from
// the key.
constexpr ServiceKey kS3{0x6FF0, kAstra, 0x421, 1, 1};

// A version-4 set with three services and one TV bouquet "B" of the given lines.
struct AltSet {
    BouquetSet b;
    AltSet() {
        b.addService(kS1.sid, kS1.uniq, kS1.tsid, kS1.nid, kS1.type, "Das Erste HD", 192);
        b.addService(kS2.sid, kS2.uniq, kS2.tsid, kS2.nid, kS2.type, "ZDF HD", 192);
        b.addService(kS3.sid, kS3.uniq, kS3.tsid, kS3.nid, kS3.type, "Sky One", 282);
    }
    // Writes the index file and the bouquet, then reads both. The result is the number of lines
    // that could not be read, 0 when none failed. A group file named in the lines has to be
    // written first, or the group counts as missing.
    int read(const std::string& bouquetLines) {
        b.write("bouquets.tv",
                "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.b.tv\" ORDER BY bouquet\n");
        b.write("userbouquet.b.tv", "#NAME B\n" + bouquetLines);
        return ReadUserBouquets(b.set, BouquetKind::TV, b.folder, b.options, b.ui);
    }
    // child(0) is the single bouquet that read() sets up. The marker count starts afresh on each
    // call and is dropped, while alts belongs to the caller and receives the group files still to
    // be written.
    std::string writeBouquet(std::vector<AltFileToWrite>& alts) {
        int markers = 0;
        return UserBouquetContent(b.set, BouquetKind::TV, b.set.tree.tv().child(0), markers, alts);
    }
    // Numbers in table order, so one comparison checks both the numbering and the row order.
    std::vector<int32_t> seqNrs() const {
        std::vector<int32_t> v;
        for (const AltRow& r : b.set.cdsAlt.rows())
            v.push_back(r.altSeqNr);
        return v;
    }
};

std::string AltRef(const std::string& file) {
    return "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"" + file + "\" ORDER BY bouquet\n";
}

TEST(Alternatives, GroupIsReadIntoMembersAndWrittenBackByteForByte) {
    AltSet s;
    // Already in the writer's own form, with CR LF ends and upper-case hex, so the output can
    // equal the input byte for byte.
    const std::string file = Crlf(
        "#NAME News\n"
        "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0::Erste\n"
        "#DESCRIPTION Erste\n"
        "#SERVICE 1:0:19:2B66:3F2:1:C00000:0:0:0:\n"
        "#SERVICE 1:0:1:6FF0:421:1:C00000:0:0:0:\n");
    s.b.write("alternatives.news.tv", file);
    EXPECT_EQ(s.read(AltRef("alternatives.news.tv")), 0) << s.b.ui.logText();

    const AltTable& alt = s.b.set.cdsAlt;
    ASSERT_EQ(alt.size(), 3u);
    EXPECT_EQ(s.seqNrs(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(alt[0].key(), kS1);
    EXPECT_EQ(alt[0].altDescrRenamed, "Erste");
    // A member without a name of its own keeps this field empty; the service's name goes to
    // altName instead.
    EXPECT_EQ(alt[1].altDescrRenamed, "");
    EXPECT_EQ(alt[2].altDescrRenamed, "");
    EXPECT_EQ(alt[2].altName, "Sky One");
    EXPECT_EQ(alt[2].altPos, 282);
    EXPECT_EQ(alt[2].altTypeTxt, "TV");
    for (const AltRow& r : alt.rows()) {
        EXPECT_EQ(r.altDescr, "News");
        EXPECT_EQ(r.altDescrOrg, "News");
        EXPECT_EQ(r.altBName, "B");
        EXPECT_EQ(r.altFileName, "alternatives.news.tv");
    }

    // The entry stands for the group: the primary member's identity and the group's name.
    ASSERT_EQ(s.b.set.cdsFTV.size(), 1u);
    const EntryRow& e = s.b.set.cdsFTV[0];
    EXPECT_EQ(e.key(), kS1);
    EXPECT_EQ(e.Name, "News");
    EXPECT_EQ(e.Descr, "");
    EXPECT_EQ(e.AltFilename, "alternatives.news.tv");
    EXPECT_EQ(e.AceNr, 1);

    std::vector<AltFileToWrite> alts;
    // The bouquet was read with bare LF ends and is written with CR LF.
    EXPECT_EQ(s.writeBouquet(alts), Crlf("#NAME B\n" + AltRef("alternatives.news.tv")));
    ASSERT_EQ(alts.size(), 1u);
    EXPECT_EQ(alts[0], (AltFileToWrite{"alternatives.news.tv", "News", "B"}));
    EXPECT_EQ(AlternativesContent(s.b.set, alts[0].altFileName, alts[0].altName, alts[0].altBName), file);
}

TEST(Alternatives, NamesAndDescriptionsKeepTheirBytesAndUnknownMembersStay) {
    AltSet s;
    // C2 86 and C2 87 are the UTF-8 forms of the control codes U+0086 and U+0087. The apostrophe,
    // the colon and the double space must not be taken for syntax or tidied away.
    s.b.write("alternatives.x.tv",
              "#NAME Tom's:  News \xC2\x86Mix\xC2\x87\n"
              "#SERVICE 1:0:19:283d:3fb:1:c00000:0:0:0:\n"
              "#SERVICE 1:0:19:77:3fb:1:c00000:0:0:0::\xC2\x86Own\xC2\x87\n"
              "#DESCRIPTION:  \xC2\x86Own\xC2\x87 \n");
    EXPECT_EQ(s.read(AltRef("alternatives.x.tv")), 0) << s.b.ui.logText();
    const AltTable& alt = s.b.set.cdsAlt;
    ASSERT_EQ(alt.size(), 2u);
    // The original name keeps the control codes for writing back; the cleaned one loses them and
    // is what the entry shows.
    EXPECT_EQ(alt[0].altDescrOrg, "Tom's:  News \xC2\x86Mix\xC2\x87");
    EXPECT_EQ(alt[0].altDescr, "Tom's:  News Mix");
    EXPECT_EQ(alt[1].altName, "");  // no such service: kept all the same
    EXPECT_EQ(alt[1].altPos, 0);
    EXPECT_EQ(alt[1].altTypeTxt, "");
    EXPECT_EQ(alt[1].altDescrRenamed, "\xC2\x86Own\xC2\x87");
    EXPECT_EQ(s.b.set.cdsFTV[0].Name, "Tom's:  News Mix");

    std::vector<AltFileToWrite> alts;
    s.writeBouquet(alts);
    ASSERT_EQ(alts.size(), 1u);
    // The form is normalised but the text is not: hex turns upper-case, "#DESCRIPTION:" loses its
    // colon, and the spaces around the description go.
    EXPECT_EQ(AlternativesContent(s.b.set, alts[0].altFileName, alts[0].altName, alts[0].altBName),
              Crlf("#NAME Tom's:  News \xC2\x86Mix\xC2\x87\n"
                   "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"
                   "#SERVICE 1:0:19:77:3FB:1:C00000:0:0:0::\xC2\x86Own\xC2\x87\n"
                   "#DESCRIPTION \xC2\x86Own\xC2\x87\n"));
}

TEST(Alternatives, RepeatedMemberKeepsItsFirstPlace) {
    AltSet s;
    s.b.write("alternatives.r.tv",
              "#NAME R\n"
              "#SERVICE 1:0:19:2B66:3F2:1:C00000:0:0:0:\n"
              "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"
              "#SERVICE 1:0:19:2B66:3F2:1:C00000:0:0:0:\n");
    // A repeated member is dropped without counting as an error. If the later place won, kS1 would
    // become the primary member.
    EXPECT_EQ(s.read(AltRef("alternatives.r.tv")), 0);
    ASSERT_EQ(s.b.set.cdsAlt.size(), 2u);
    EXPECT_EQ(s.b.set.cdsAlt[0].key(), kS2);
    EXPECT_EQ(s.seqNrs(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(s.b.set.cdsFTV[0].key(), kS2);  // the entry and the group agree on the primary member
    EXPECT_EQ(
        AlternativesContent(s.b.set, "alternatives.r.tv", "R", "B"),
        Crlf(
            "#NAME R\n#SERVICE 1:0:19:2B66:3F2:1:C00000:0:0:0:\n#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"));
}

// Fills the table directly, because reading numbers the members 1, 2, 3 and could not produce ties
// or odd values. Sorted by number, C (0) comes before A and B (both 5), which stay in the order
// they were added.
TEST(Alternatives, WriterKeepsMembersWithEqualNumbersInTableOrder) {
    BouquetSet b;
    auto add = [&](int32_t sid, int32_t seq, std::string file = "alternatives.a.tv",
                   std::string bname = "B") {
        AltRow r;
        r.altSID = sid;
        r.altServType = 1;
        r.altSeqNr = seq;
        r.altFileName = std::move(file);
        r.altBName = std::move(bname);
        b.set.cdsAlt.append(r);
    };
    add(0xA, 5);
    add(0xB, 5);
    add(0xC, 0);
    add(0xD, 10000);  // outside the numbers a group file holds
    add(0xE, -1);
    // This row and the next differ from the wanted group in just the file name or just the bouquet
    // name, so both must match.
    add(0xF, 1, "alternatives.other.tv");
    add(0x10, 1, "alternatives.a.tv", "Other bouquet");
    EXPECT_EQ(AlternativesContent(b.set, "alternatives.a.tv", "G", "B"),
              Crlf("#NAME G\n#SERVICE 1:0:1:C:0:0:0:0:0:0:\n#SERVICE 1:0:1:A:0:0:0:0:0:0:\n"
                   "#SERVICE 1:0:1:B:0:0:0:0:0:0:\n"));
}

TEST(Alternatives, BadMemberLinesAreCountedAndTheGroupKeepsTheRest) {
    AltSet s;
    s.b.write("alternatives.bad.tv",
              "#NAME Bad\n"
              "#SERVICE 1:0:19:zz:3FB:1:C00000:0:0:0:\n"
              "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"
              "#SERVICE 1:0:19:2B66:3F2:1:C00000:0:0:0:\n");
    // "zz" is not hex, so one line fails. It uses up no sequence number: the two good members are
    // still 1 and 2.
    EXPECT_EQ(s.read(AltRef("alternatives.bad.tv")), 1);
    // The log names the bouquet that refers to the group, not the group file.
    EXPECT_TRUE(s.b.ui.logged(s.b.folder.path("userbouquet.b.tv").string()));
    EXPECT_EQ(s.b.set.cdsAlt.size(), 2u);
    EXPECT_EQ(s.seqNrs(), (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(s.b.set.cdsFTV.size(), 1u);
    EXPECT_EQ(s.b.set.cdsFTV[0].key(), kS1);  // the first member that could be read
}

// The entry finds no service and is kept as the reference it is, so a save writes it back.
TEST(Alternatives, MissingOrEmptyGroupLeavesTheEntryWithoutService) {
    // Three cases: no file at all, a file with only a name, and an empty file. The cast gives the
    // list's elements one common type, which the loop needs.
    for (const char* content : {static_cast<const char*>(nullptr), "#NAME Empty\n", ""}) {
        AltSet s;
        if (content) s.b.write("alternatives.e.tv", content);
        // The plain service after the reference shows that reading goes on: two entries result.
        EXPECT_EQ(s.read(AltRef("alternatives.e.tv") + "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"), 0);
        EXPECT_FALSE(s.b.ui.logged("without corresponding service not loaded"));
        ASSERT_EQ(s.b.set.cdsFTV.size(), 2u);
        EXPECT_EQ(s.b.set.cdsFTV[0].T, kEntryDescribed);
        EXPECT_EQ(s.b.set.cdsFTV[0].RefFlags, 134);
        EXPECT_EQ(s.b.set.cdsFTV[0].RefPath, "FROM BOUQUET \"alternatives.e.tv\" ORDER BY bouquet");
        EXPECT_EQ(s.b.set.cdsAlt.size(), 0u);
    }
}

TEST(Alternatives, GroupNamedTwiceInOneBouquetIsReadAndWrittenOnce) {
    AltSet s;
    s.b.write("alternatives.twice.tv",
              "#NAME Twice\n#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"
              "#SERVICE 1:0:19:2B66:3F2:1:C00000:0:0:0:\n");
    EXPECT_EQ(s.read(AltRef("alternatives.twice.tv") + AltRef("alternatives.twice.tv") +
                     "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"),
              0);
    // Two members and not four: the second reference reuses the rows of the first.
    EXPECT_EQ(s.b.set.cdsAlt.size(), 2u);
    // Two group entries plus the plain service, although the latter equals the primary member of
    // both.
    EXPECT_EQ(s.b.set.cdsFTV.size(), 3u);  // members of the bouquet's groups are never duplicates
    std::vector<AltFileToWrite> alts;
    EXPECT_EQ(s.writeBouquet(alts),
              Crlf("#NAME B\n" + AltRef("alternatives.twice.tv") + AltRef("alternatives.twice.tv") +
                   "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"));
    // Two lines refer to the group, but its file is listed for writing once.
    EXPECT_EQ(alts.size(), 1u);

    // Once its group is gone, the entry is written as the service it stands for.
    s.b.set.cdsAlt.clear();
    // Emptied so that the last check shows this second write adds no group file.
    alts.clear();
    EXPECT_EQ(s.writeBouquet(alts), Crlf("#NAME B\n#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"
                                         "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"
                                         "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"));
    EXPECT_TRUE(alts.empty());
}

TEST(Alternatives, NotReadInVersion2) {
    AltSet s;
    s.b.set.SettingsVersion = 2;
    s.b.set.EplTVFilename = "userbouquets.tv.epl";
    s.b.write("userbouquets.tv.epl",
              "#SERVICE: 4097:7:0:ace01:0:0:0:0:0:0:/etc/enigma2/userbouquet.ace01.tv\n");
    s.b.write("userbouquet.ace01.tv", "#NAME V2\n" + AltRef("alternatives.v2.tv"));
    // The group file exists and holds a member, so an empty cdsAlt below means it was not read,
    // rather than not found.
    s.b.write("alternatives.v2.tv", "#NAME G\n#SERVICE 1:0:25:283D:3FB:1:C00000:0:0:0:\n");
    // The line itself is kept as read.
    EXPECT_EQ(ReadUserBouquets(s.b.set, BouquetKind::TV, s.b.folder, s.b.options, s.b.ui), 0);
    // read() is not used above because it writes the version-4 index file; here the bouquet is
    // found through EplTVFilename.
    EXPECT_EQ(s.b.set.cdsAlt.size(), 0u);
    ASSERT_EQ(s.b.set.cdsFTV.size(), 1u);
    EXPECT_EQ(s.b.set.cdsFTV[0].RefFlags, 134);
}

}  // namespace
