/*
 * Tests reading TV and radio bouquet files into the tables of a FileSet and turning those tables
 * back into file text. ReadAll runs the lock file, provider, TV and radio readers in that order,
 * and WriteAll collects the content of the files by name in memory, so a round trip can be
 * compared with a fixture or with a second read. OneBouquet wraps a few lines in a set with one
 * bouquet, while LargeBouquets generates many files to compare reading on threads with reading on
 * one thread. The marker counter and the list of alternatives files pass from one
 * UserBouquetContent call to the next, so those calls must follow the order of the bouquets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Alternatives.h"
#include "BouquetTestSupport.h"
#include "LockFile.h"
#include "Numbers.h"
#include "ProviderBouquets.h"
#include "SetFolder.h"
#include "TextUtil.h"
#include "UserBouquets.h"

using namespace kestrova;
using kestrova::test::BouquetSet;
using kestrova::test::Crlf;

namespace {

// Appears as C00000 in the reference lines, which write their numbers in hexadecimal; a service
// added with this value is matched by such a line.
constexpr int32_t kAstra = 0xC00000;

// The four counts stay apart so that the thread comparison can look at the TV reader alone, while
// the round trips check the sum.
struct Errors {
    int lock = 0, providers = 0, tv = 0, radio = 0;
    int total() const { return lock + providers + tv + radio; }
};

// Separate statements fix the order of the readers, which fill one shared set. The lock file comes
// first: once all four have run, the fixture test expects its locks on the services and bouquets
// and nothing left in cdsLock.
Errors ReadAll(FileSet& set, const SetFolder& folder, const FileSetOptions& options, UiPort& ui) {
    Errors e;
    e.lock = ReadLockFile(set, folder, ui);
    e.providers = ReadProviderBouquets(set, folder, options, ui);
    e.tv = ReadUserBouquets(set, BouquetKind::TV, folder, options, ui);
    e.radio = ReadUserBouquets(set, BouquetKind::Radio, folder, options, ui);
    return e;
}
// Reads from the set's own folder. The overload above takes the folder separately, for a set that
// is read back from somewhere else.
Errors ReadAll(BouquetSet& b) {
    return ReadAll(b.set, b.folder, b.options, b.ui);
}

// Every file the save writes for the bouquets, by name (as the save road orders them).
std::map<std::string, std::string> WriteAll(FileSet& set, const FileSetOptions& options) {
    std::map<std::string, std::string> files;
    // Must come first: the lock file, the index and the map keys below all carry the bouquet file
    // names, so a later renaming would leave them with old ones. This changes the set itself.
    RenameV2BouquetFiles(set);
    files[set.lockFilename()] = LockFileContent(set, options);
    // One counter serves both kinds, so the radio markers continue where the TV markers ended.
    int markers = 0;
    std::vector<AltFileToWrite> alts;
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio}) {
        const BouquetRoot& root = set.tree.root(kind);
        for (size_t i = 0; i < root.size(); ++i)
            files[root.child(i).data.FileName] = UserBouquetContent(set, kind, root.child(i), markers, alts);
        // The index is written once for each kind, after its bouquets, under the name the set
        // holds for that kind.
        files[kind == BouquetKind::TV ? set.EplTVFilename : set.EplRDFilename] =
            IndexContent(set, kind, options);
    }
    // Only now is the list complete, since each UserBouquetContent call above may add groups to
    // it.
    std::vector<std::string> contents = AlternativesContents(set, alts);
    for (size_t i = 0; i < alts.size(); ++i) {
        const AltFileToWrite& a = alts[i];
        // Checks the function that makes all the contents in one go against the one that makes a
        // single file; both must give the same text at the same position of the list.
        EXPECT_EQ(contents[i], AlternativesContent(set, a.altFileName, a.altName, a.altBName));
        files[a.altFileName] = contents[i];
    }
    return files;
}

// The order matters: the tests expect the first service to have AceNr 1 and the second AceNr 2,
// and find the locked service at row 0.
void AddFixtureServices(BouquetSet& b) {
    b.addService(0x283D, kAstra, 0x3FB, 1, 0x19, "Das Erste HD");
    b.addService(0x2B66, kAstra, 0x3F2, 1, 0x19, "ZDF HD");
    // The bytes C2 86 and C2 87 are U+0086 and U+0087 in UTF-8, the DVB control codes that switch
    // emphasis on and off inside a name.
    b.addService(0x6FF0, kAstra, 0x421, 1, 1, "Sky \xC2\x86One\xC2\x87");
    b.addService(0x1, kAstra, 0x3FB, 1, 2, "Radio 1");
}

const EntryRow& Row(const EntryTable& t, size_t i) {
    return t[i];
}

// A full round trip: the fixture must read without errors, give exactly the rows listed below, and
// come back from WriteAll with the same bytes in every file.
TEST(UserBouquets, Version4SetReadsIntoTablesAndWritesBackByteForByte) {
    BouquetSet b;
    AddFixtureServices(b);
    test::CopyFolder(test::FixturePath("bouquets/v4"), b.dir.path());
    Errors e = ReadAll(b);
    EXPECT_EQ(e.total(), 0) << b.ui.logText();

    const BouquetRoot& tv = b.set.tree.tv();
    ASSERT_EQ(tv.size(), 2u);
    EXPECT_EQ(tv.child(0).text, "News");
    // Spelled as UTF-8 bytes, so the expected text doesn't depend on the encoding the compiler
    // assumes for the source.
    EXPECT_EQ(tv.child(1).text, "Mix \xC3\x84\xC3\x96 \xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD1\x8B\xD0\xB9");
    EXPECT_EQ(tv.child(1).data.FileName, "userbouquet.mix.tv");
    // Number counts from 0 and is the value the entries of this bouquet carry in SetNr, as the
    // last three expected rows show.
    EXPECT_EQ(tv.child(1).data.Number, 1);
    EXPECT_TRUE(tv.child(1).data.Locked);
    // No lock is left waiting: each one read has found its bouquet or service.
    EXPECT_EQ(b.set.cdsLock.size(), 0u);
    EXPECT_EQ(b.set.cdsSERV[0].servLock, 1);

    const EntryTable& ftv = b.set.cdsFTV;
    ASSERT_EQ(ftv.size(), 8u);
    // One row for each expected entry. SeqNr runs on from 1 to 8 across both bouquets instead of
    // starting again at the second. AceNr is 0 where no service is tied to the entry, which holds
    // for the last stream too, although its SID 6FF0 belongs to a known service. The renamed entry
    // keeps the service's name in Name and has its own text in Descr.
    struct Expect {
        char kind;
        int32_t setNr, seq, sid, aceNr;
        std::string name, descr, alt, url;
    } expected[] = {
        {'m', 0, 1, 0, 0, "Main", "Main", "", ""},
        {'n', 0, 2, 0x283D, 1, "Das Erste HD", "", "", ""},
        {'r', 0, 3, 0x2B66, 2, "ZDF HD", "Zweites", "", ""},
        {'n', 0, 4, 0x283D, 1, "News group", "", "alternatives.news.tv", ""},
        {'s', 0, 5, 7, 0, "Gone away", "Gone away", "", ""},
        {'m', 1, 6, 0, 0, "Streams", "Streams", "", ""},
        {'y', 1, 7, 0, 0, "Stream A", "Stream A", "", "http%3a//example.org/a.m3u8"},
        {'x', 1, 8, 0x6FF0, 0, "Sky One relay", "Sky One relay", "", "http%3a//127.0.0.1%3a8001/1%3a0%3a1"},
    };
    for (size_t i = 0; i < 8; ++i) {
        const EntryRow& r = Row(ftv, i);
        const Expect& x = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.T, x.kind);
        EXPECT_EQ(r.SetNr, x.setNr);
        EXPECT_EQ(r.SeqNr, x.seq);
        EXPECT_EQ(r.SID, x.sid);
        EXPECT_EQ(r.AceNr, x.aceNr);
        EXPECT_EQ(r.Name, x.name);
        EXPECT_EQ(r.Descr, x.descr);
        EXPECT_EQ(r.AltFilename, x.alt);
        EXPECT_EQ(r.StreamURL, x.url);
    }
    EXPECT_EQ(Row(ftv, 0).ServType, 0);  // a marker's number is not its type
    EXPECT_EQ(Row(ftv, 2).ServType, 0x19);
    // The entry of an alternatives group carries the identity of a service, here 283D with its
    // Uniq, next to the name of the group's file.
    EXPECT_EQ(Row(ftv, 4).Uniq, kAstra);

    const EntryTable& frd = b.set.cdsFRD;
    ASSERT_EQ(frd.size(), 3u);
    EXPECT_EQ(Row(frd, 0).SeqNr, 1);  // each kind counts on its own
    EXPECT_EQ(Row(frd, 2).Name, "Talk's group");
    EXPECT_EQ(b.set.cdsAlt.size(), 5u);

    auto written = WriteAll(b.set, b.options);
    // The loop below visits only what was written, so this count is what notices a file that is
    // missing.
    EXPECT_EQ(written.size(), 8u);
    for (const auto& [name, content] : written) {
        EXPECT_EQ(content, test::ReadFile(test::FixturePath("bouquets/v4") / name)) << name;
    }
}

// One TV bouquet file holding the given lines (LF), in a version-4 set with two services.
struct OneBouquet {
    BouquetSet b;
    // Neither service is locked or repeated, so what a test sees in the counts comes from its own
    // lines.
    explicit OneBouquet(int version = 4) : b(version) {
        b.addService(0x283D, kAstra, 0x3FB, 1, 0x19, "Das Erste HD");
        b.addService(0x2B66, kAstra, 0x3F2, 1, 0x19, "ZDF HD");
    }
    // Writes an index naming one bouquet and that bouquet's file, then runs the TV reader alone
    // and returns its error count. Version 2 has another index name and refers to the file by a
    // full path; versions 3 and 4 share the form with the quoted name.
    int read(const std::string& lines) {
        if (b.set.SettingsVersion == 2) {
            b.write("userbouquets.tv.epl",
                    "#SERVICE: 4097:7:0:ace01:0:0:0:0:0:0:/etc/enigma2/userbouquet.ace01.tv\n");
            b.write("userbouquet.ace01.tv", "#NAME Test\n" + lines);
        } else {
            b.write("bouquets.tv",
                    "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.t.tv\" ORDER BY bouquet\n");
            b.write("userbouquet.t.tv", "#NAME Test\n" + lines);
        }
        return ReadUserBouquets(b.set, BouquetKind::TV, b.folder, b.options, b.ui);
    }
    // One letter for each row in table order, so a single string comparison checks which lines
    // were kept, in what order and as what kind.
    std::string kinds() const {
        std::string s;
        for (const EntryRow& r : b.set.cdsFTV.rows())
            s += r.T;
        return s;
    }
};

// Reads the same lines with the default options and then with duplicates and fastscan markers
// allowed. Every line has its own fate, so the error count and the string of kinds together show
// which ones were dropped.
TEST(UserBouquets, UnsupportedAndIncompleteLinesAreLoggedCountedAndSkipped) {
    const std::string lines =
        "#SERVICE 2:0:1:283D:3FB:1:C00000:0:0:0:\n"         // neither 1 nor 4097, no address
        "#SERVICE 1:15:fffffffd:12:1a:ffffffff:0:0:0:0:\n"  // a provider bouquet
        "#SERVICE 1:15:1:0:0:0:0:0:0:0:\n"                  // another kind of list
        "#SERVICE 1:64:5:0:0:0:0:0:0:0:\n"                  // marker without a text: kept
        "#SERVICE 1:320:0:0:0:0:0:0:0:0::Hidden\n"          // kept as a marker without the option
        "#DESCRIPTION Hidden\n"
        "#SERVICE 1:0:19:1234:3FB:1:C00000:0:0:0:\n"      // no service, no text: kept, counted apart
        "#SERVICE 1:0:19:zz:3FB:1:C00000:0:0:0:\n"        // not hexadecimal
        "#SERVICE 1:0:19:283D:3FB\n"                      // too short
        "#SERVICE 1:0:19:283D:3FB:1:1C00000000:0:0:0:\n"  // more than 32 bits
        "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"
        "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n"  // the same service again
        "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0::Own\n"
        "#DESCRIPTION Own\n"  // again, with a name of its own
        "# a comment line\n"
        "#SERVICE 1:0:19:2B66:3F2:1:C00000:0:0:0:\n";
    OneBouquet one;
    // Three unsupported references, three malformed lines and two duplicates make 8. The entry
    // without a service isn't among them, because it is kept.
    EXPECT_EQ(one.read(lines), 8);
    // In file order: the marker without a text, the hidden marker, the entry without a service,
    // then 283D once and 2B66.
    EXPECT_EQ(one.kinds(), "mmsnn");
    auto& ui = one.b.ui;
    EXPECT_TRUE(ui.logged(
        "Unsupported reference in TV User Bouquet (userbouquet.t.tv) to User Bouquet itself skipped:"));
    EXPECT_TRUE(ui.logged("--data: #SERVICE 2:0:1:283D:3FB:1:C00000:0:0:0:"));
    EXPECT_TRUE(ui.logged("Reference in TV User Bouquet (userbouquet.t.tv) to bouquet skipped:"));
    EXPECT_TRUE(ui.logged("Unsupported reference in TV User Bouquet (userbouquet.t.tv) skipped:"));
    // These three messages would mean that a kept line had been dropped.
    EXPECT_FALSE(ui.logged("Empty marker ignored (userbouquet.t.tv)"));
    EXPECT_FALSE(ui.logged("fastscan / hidden marker (userbouquet.t.tv) not loaded"));
    EXPECT_FALSE(ui.logged("without corresponding service not loaded"));
    // Entries without a service are reported in one summary line for the bouquet, with their
    // number, and not as errors.
    EXPECT_EQ(ui.logCount("TV User Bouquet Test (userbouquet.t.tv): 1 entries whose service is not in the "
                          "services file kept"),
              1u);
    // Both repeats of 283D count, the second one too, although it has a name of its own.
    EXPECT_EQ(ui.logCount("Duplicate TV favourite (userbouquet.t.tv) not loaded"), 2u);
    EXPECT_TRUE(ui.logged(
        "-- data: #SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0: (service: Das Erste HD,  bouquet: Test)"));
    EXPECT_TRUE(ui.logged("number out of range in parameter 8"));
    // The flags are stored as read (320 is 256 + 64), even though the entry was loaded as a plain
    // marker with the kind of flag 64.
    EXPECT_EQ(one.b.set.cdsFTV[1].RefFlags, 320);
    EXPECT_EQ(one.b.set.cdsFTV[1].Descr, "Hidden");

    OneBouquet allowing;
    allowing.b.options.AllowDuplicates = true;
    allowing.b.options.AllowFastscan = true;
    // The two duplicates are now accepted, so 8 errors become 6; the unsupported and malformed
    // lines fail as before.
    EXPECT_EQ(allowing.read(lines), 6);
    // The hidden marker now has its own kind f, and the two repeats of 283D come in as n and as r,
    // the latter because it has its own description.
    EXPECT_EQ(allowing.kinds(), "mfsnnrn");
    EXPECT_EQ(allowing.b.set.cdsFTV[1].Descr, "Hidden");
    EXPECT_EQ(allowing.b.set.cdsFTV[5].Descr, "Own");
}

// Both versions read the URL into the table; the difference shows only in writing. Version 3 puts
// out a line of type 1 without the address, so the text survives only in the description line.
TEST(UserBouquets, StreamEntryKeepsUrlInVersion4AndLosesItInVersion3) {
    // %3a stands for a colon inside the address, since a plain colon separates the fields of the
    // line.
    const std::string line = "#SERVICE 4097:0:1:0:0:0:0:0:0:0:file%3a/media/clip.ts:My Stream";
    for (int version : {4, 3}) {
        OneBouquet one(version);
        EXPECT_EQ(one.read(line + "\n"), 0);
        ASSERT_EQ(one.kinds(), "y");
        const EntryRow& r = one.b.set.cdsFTV[0];
        EXPECT_EQ(r.Name, "My Stream");
        EXPECT_EQ(r.Descr, "My Stream");
        EXPECT_EQ(r.StreamURL, "file%3a/media/clip.ts");
        // A stream isn't tied to a service, so it has no service number.
        EXPECT_EQ(r.AceNr, 0);
        int markers = 0;
        std::vector<AltFileToWrite> alts;
        std::string out =
            UserBouquetContent(one.b.set, BouquetKind::TV, one.b.set.tree.tv().child(0), markers, alts);
        EXPECT_EQ(out, version == 4
                           ? Crlf("#NAME Test\n" + line + "\n#DESCRIPTION My Stream\n")
                           : Crlf("#NAME Test\n#SERVICE 1:0:1:0:0:0:0:0:0:0:\n#DESCRIPTION My Stream\n"));
    }
}

// The lines carry the identity of a service that is in the table. The address must still make them
// streams, and the type in front, 4097 or 1, has to come back when they are written.
TEST(UserBouquets, StreamWithTheIdentityOfAServiceKeepsItsReferenceType) {
    OneBouquet one;
    const std::string lines =
        "#SERVICE 4097:0:19:283D:3FB:1:C00000:0:0:0:http%3a//x/a.m3u8:A\n"
        "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:http%3a//x/b:B\n"
        "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:http%3a//x/b:B\n";  // streams may repeat
    // No errors, although the last two lines are equal and duplicates aren't allowed by default:
    // the check for duplicates leaves streams alone.
    EXPECT_EQ(one.read(lines), 0);
    // y is a stream of type 4097 and x one of type 1.
    EXPECT_EQ(one.kinds(), "yxx");
    int markers = 0;
    std::vector<AltFileToWrite> alts;
    EXPECT_EQ(UserBouquetContent(one.b.set, BouquetKind::TV, one.b.set.tree.tv().child(0), markers, alts),
              Crlf("#NAME Test\n"
                   "#SERVICE 4097:0:19:283D:3FB:1:C00000:0:0:0:http%3a//x/a.m3u8:A\n#DESCRIPTION A\n"
                   "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:http%3a//x/b:B\n#DESCRIPTION B\n"
                   "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:http%3a//x/b:B\n#DESCRIPTION B\n"));
}

// Three bouquets with 2, 8 and 1 markers are written with one counter, TV first. Their numbers run
// 1 to 2, 3 to 10 and 11, and appear in hexadecimal.
TEST(UserBouquets, MarkersAreNumberedOverTvThenRadio) {
    BouquetSet b;
    b.set.tree.tv().add("A", {"userbouquet.a.tv", 0, false});
    b.set.tree.tv().add("B", {"userbouquet.b.tv", 1, false});
    b.set.tree.radio().add("R", {"userbouquet.r.radio", 0, false});
    // SeqNr starts at 1 for each call, so the marker numbers in the output can't come from it;
    // they have to come from the counter passed along.
    auto marker = [&](BouquetKind kind, int32_t setNr, int count) {
        for (int i = 0; i < count; ++i) {
            EntryRow r;
            r.T = kEntryMarker;
            r.SetNr = setNr;
            r.SeqNr = i + 1;
            r.Descr = "M";
            r.Descr += std::to_string(i);
            r.Name = r.Descr;
            b.set.entries(kind).append(r);
        }
    };
    marker(BouquetKind::TV, 0, 2);
    marker(BouquetKind::TV, 1, 8);
    marker(BouquetKind::Radio, 0, 1);
    int k = 0;
    std::vector<AltFileToWrite> alts;
    std::string a = UserBouquetContent(b.set, BouquetKind::TV, b.set.tree.tv().child(0), k, alts);
    std::string bb = UserBouquetContent(b.set, BouquetKind::TV, b.set.tree.tv().child(1), k, alts);
    std::string r = UserBouquetContent(b.set, BouquetKind::Radio, b.set.tree.radio().child(0), k, alts);
    EXPECT_EQ(a, Crlf("#NAME A\n#SERVICE 1:64:1:0:0:0:0:0:0:0::M0\n#DESCRIPTION M0\n"
                      "#SERVICE 1:64:2:0:0:0:0:0:0:0::M1\n#DESCRIPTION M1\n"));
    // The eighth marker of the second bouquet is number 2 + 8 = 10, written as A.
    EXPECT_NE(bb.find("#SERVICE 1:64:A:0:0:0:0:0:0:0::M7\r\n"), std::string::npos);
    EXPECT_EQ(r, Crlf("#NAME R\n#SERVICE 1:64:B:0:0:0:0:0:0:0::M0\n#DESCRIPTION M0\n"));
    // The counter holds the last number given out, not the next free one: 2 + 8 + 1 = 11.
    EXPECT_EQ(k, 11);
    b.set.SettingsVersion = 3;
    // Set back by hand, since the counter belongs to the caller and would otherwise continue at
    // 12.
    k = 0;
    // Version 3 leaves the text out of the marker's reference line and gives it in the description
    // line only.
    EXPECT_EQ(UserBouquetContent(b.set, BouquetKind::TV, b.set.tree.tv().child(0), k, alts),
              Crlf("#NAME A\n#SERVICE 1:64:1:0:0:0:0:0:0:0:\n#DESCRIPTION M0\n"
                   "#SERVICE 1:64:2:0:0:0:0:0:0:0:\n#DESCRIPTION M1\n"));
}

// The text around the quoted file name is remembered from the index and used again for every line
// written, even for a bouquet that was listed by its plain name.
TEST(UserBouquets, Version3IndexKeepsTheFromBouquetClause) {
    BouquetSet b(3);
    b.addService(0x283D, kAstra, 0x3FB, 1, 0x19, "Das Erste HD");
    b.write("bouquets.tv",
            Crlf("#NAME User - bouquets (TV)\n"
                 "#SERVICE: 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.a.tv\" ORDER BY bouquet\n"
                 "#SERVICE: 1:7:1:0:0:0:0:0:0:0:userbouquet.b.tv\n"));
    b.write("bouquets.radio",
            "#SERVICE: 1:7:2:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.r.radio\" ORDER BY bouquet\n");
    // SID 7 matches no service. The entry must still be kept with its description and not counted
    // as an error.
    b.write("userbouquet.a.tv",
            "#NAME A\n#SERVICE 1:0:19:283d:3fb:1:c00000:0:0:0:\n#SERVICE 1:0:1:7:3fb:1:c00000:0:0:0:\n"
            "#DESCRIPTION Named\n");
    b.write("userbouquet.b.tv", "#NAME B\n");
    b.write("userbouquet.r.radio", "#NAME R\n");
    EXPECT_EQ(ReadAll(b).total(), 0) << b.ui.logText();
    // The clause is split at the file name: one part goes before it and the other after it, quotes
    // included.
    EXPECT_EQ(b.set.V3OrderBy1, "FROM BOUQUET \"");
    EXPECT_EQ(b.set.V3OrderBy2, "\" ORDER BY bouquet");
    EXPECT_EQ(b.set.tree.tv().size(), 2u);
    // The second bouquet came in without the clause and gets it on writing, because the clause is
    // kept for the set and not for the single line.
    EXPECT_EQ(IndexContent(b.set, BouquetKind::TV, b.options),
              Crlf("#NAME User - bouquets (TV)\n"
                   "#SERVICE: 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.a.tv\" ORDER BY bouquet\n"
                   "#SERVICE: 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.b.tv\" ORDER BY bouquet\n"));
    EXPECT_EQ(IndexContent(b.set, BouquetKind::Radio, b.options),
              Crlf("#NAME User - bouquets (Radio)\n"
                   "#SERVICE: 1:7:2:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.r.radio\" ORDER BY bouquet\n"));
    int k = 0;
    std::vector<AltFileToWrite> alts;
    // Version 3 writes its hexadecimal digits in lower case, where version 4 uses upper case.
    EXPECT_EQ(UserBouquetContent(b.set, BouquetKind::TV, b.set.tree.tv().child(0), k, alts),
              Crlf("#NAME A\n#SERVICE 1:0:19:283d:3fb:1:c00000:0:0:0:\n#SERVICE 1:0:1:7:3fb:1:c00000:0:0:0:\n"
                   "#DESCRIPTION Named\n"));

    b.set.V3OrderBy1.clear();  // no clause read: plain file names
    EXPECT_EQ(IndexContent(b.set, BouquetKind::Radio, b.options),
              Crlf("#NAME User - bouquets (Radio)\n#SERVICE: 1:7:2:0:0:0:0:0:0:0:userbouquet.r.radio\n"));
}

// Version 2 has a colon after the keyword, three index lines for each bouquet and the service type
// in decimal. Both files must come back unchanged.
TEST(UserBouquets, Version2FilesReadAndWriteInTheirOwnForm) {
    BouquetSet b(2);
    // 25 is 0x19. The line below says 25 as well, so the type is read as decimal while SID 283d
    // next to it is hexadecimal.
    b.addService(0x283D, kAstra, 0x3FB, 1, 25, "Das Erste HD");
    // The index holds full paths built from this option, so it has to match the folder in the
    // input for the text to come back the same.
    b.options.PathUserBouquets = "/var/tuxbox/config/enigma/";
    const std::string index =
        "#SERVICE: 4097:7:0:ace01:0:0:0:0:0:0:/var/tuxbox/config/enigma/userbouquet.ace01.tv\r\n"
        "#TYPE 16385\r\n"
        "/var/tuxbox/config/enigma/userbouquet.ace01.tv\r\n";
    b.write("userbouquets.tv.epl", "#NAME User - bouquets (TV)\r\n" + index);
    const std::string bouquet = Crlf(
        "#NAME Erste\n#SERVICE: 1:0:25:283d:3fb:1:c00000:0:0:0:\n#DESCRIPTION: Eins\n"
        "#SERVICE: 1:64:1:0:0:0:0:0:0:0:\n#DESCRIPTION: Mark\n");
    b.write("userbouquet.ace01.tv", bouquet);
    EXPECT_EQ(ReadAll(b).total(), 0) << b.ui.logText();
    EXPECT_EQ(b.set.cdsFTV[0].T, kEntryRenamed);
    EXPECT_EQ(b.set.cdsFTV[0].Descr, "Eins");
    EXPECT_EQ(b.set.cdsFTV[1].Descr, "Mark");
    auto files = WriteAll(b.set, b.options);
    EXPECT_EQ(files["userbouquets.tv.epl"], "#NAME User - bouquets (TV)\r\n" + index);
    EXPECT_EQ(files["userbouquet.ace01.tv"], bouquet);
    // No radio index was written above, so the set has the default radio bouquet and writes it out
    // without entries.
    EXPECT_EQ(files["userbouquet.ace00.radio"], "#NAME Favorites\r\n");
}

// Names with exactly five hexadecimal digits stay; the others get numbers counted down from fffff,
// separately for TV and radio.
TEST(UserBouquets, Version2RenamingCountsDownAndSkipsNamesInUse) {
    BouquetSet b(2);
    auto& tv = b.set.tree.tv();
    tv.add("1", {"userbouquet.12345678.tv", 0, true});
    // Too short with three digits, as the name before it is too long with eight; both are
    // replaced.
    tv.add("2", {"userbouquet.abc.tv", 1, false});
    tv.add("3", {"userbouquet.ace01.tv", 2, false});
    tv.add("4", {"userbouquet.fffff.tv", 3, false});  // already in use: the counter passes it
    tv.add("5", {"favourites.tv", 4, false});
    b.set.tree.radio().add("R", {"userbouquet.x.radio", 0, false});
    RenameV2BouquetFiles(b.set);
    // fffff is taken by the fourth bouquet, so the first renamed one gets ffffe, and the following
    // ones ffffd and ffffc. A name used later in the list counts as taken too.
    EXPECT_EQ(tv.child(0).data.FileName, "userbouquet.ffffe.tv");
    EXPECT_EQ(tv.child(1).data.FileName, "userbouquet.ffffd.tv");
    EXPECT_EQ(tv.child(2).data.FileName, "userbouquet.ace01.tv");
    EXPECT_EQ(tv.child(3).data.FileName, "userbouquet.fffff.tv");
    EXPECT_EQ(tv.child(4).data.FileName, "userbouquet.ffffc.tv");
    // The radio bouquets have a counter of their own: fffff is free here although a TV bouquet has
    // it.
    EXPECT_EQ(b.set.tree.radio().child(0).data.FileName, "userbouquet.fffff.radio");
    // The lock file, written after the renaming, names the new file.
    EXPECT_EQ(LockFileContent(b.set, b.options),
              "Parentallocked Services\n4097:7:0:ffffe:0:0:0:0:0:0:/etc/enigma2/userbouquet.ffffe.tv\n");

    // With no fffff in the set, the count starts at that number itself.
    BouquetSet plain(2);
    plain.set.tree.tv().add("1", {"userbouquet.12345678.tv", 0, false});
    plain.set.tree.tv().add("2", {"userbouquet.abc.tv", 1, false});
    RenameV2BouquetFiles(plain.set);
    EXPECT_EQ(plain.set.tree.tv().child(0).data.FileName, "userbouquet.fffff.tv");
    EXPECT_EQ(plain.set.tree.tv().child(1).data.FileName, "userbouquet.ffffe.tv");

    // Outside version 2 the call leaves the names alone, so WriteAll can make it for any set.
    BouquetSet v4;
    v4.set.tree.tv().add("1", {"userbouquet.12345678.tv", 0, false});
    RenameV2BouquetFiles(v4.set);
    EXPECT_EQ(v4.set.tree.tv().child(0).data.FileName, "userbouquet.12345678.tv");
}

// The TV index exists but is empty and the radio index is absent. Both cases count as no error and
// give one unlocked bouquet, so neither kind is left without one.
TEST(UserBouquets, EmptyOrMissingIndexGivesFavorites) {
    BouquetSet b;
    b.write("bouquets.tv", "");
    EXPECT_EQ(ReadAll(b).total(), 0);
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio}) {
        const BouquetRoot& root = b.set.tree.root(kind);
        ASSERT_EQ(root.size(), 1u);
        EXPECT_EQ(root.child(0).text, "Favorites");
        EXPECT_EQ(root.child(0).data.Number, 0);
        EXPECT_FALSE(root.child(0).data.Locked);
    }
    EXPECT_EQ(b.set.tree.radio().child(0).data.FileName, "userbouquet.ace00.radio");
    auto files = WriteAll(b.set, b.options);
    // The bouquet made up during reading is written like a real one: it has a file of its own and
    // a line in the index.
    EXPECT_EQ(files["userbouquet.ace00.tv"], "#NAME Favorites\r\n");
    EXPECT_EQ(files["bouquets.tv"],
              "#NAME User - bouquets (TV)\r\n"
              "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.ace00.tv\" ORDER BY bouquet\r\n");
}

// A listed file that doesn't exist is passed over without an error or a log line, but its number
// is used up.
TEST(UserBouquets, MissingBouquetFileLeavesAGapInTheNumbers) {
    BouquetSet b;
    b.write("bouquets.tv",
            "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.a.tv\" ORDER BY bouquet\n"
            "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.gone.tv\" ORDER BY bouquet\n"
            "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.c.tv\" ORDER BY bouquet\n");
    b.write("userbouquet.a.tv", "#NAME A\n");
    // Starts with the UTF-8 byte order mark, which has to be skipped for the name line to be
    // recognised.
    b.write("userbouquet.c.tv", "\xEF\xBB\xBF#NAME C\n");
    EXPECT_EQ(ReadUserBouquets(b.set, BouquetKind::TV, b.folder, b.options, b.ui), 0);
    ASSERT_EQ(b.set.tree.tv().size(), 2u);
    EXPECT_EQ(b.set.tree.tv().child(1).text, "C");
    // The position in the tree is 1 but the number is 2, so entries must be matched to their
    // bouquet by Number and not by position.
    EXPECT_EQ(b.set.tree.tv().child(1).data.Number, 2);
    EXPECT_TRUE(b.ui.runLog.rows().empty());
}

// File names with a path or a control character are refused line by line, in the index as well as
// inside a bouquet, and the rest of both files is still read.
TEST(UserBouquets, UnsafeFileNamesAreLineErrorsAndNeverRead) {
    test::TempDir root;
    std::filesystem::create_directories(root.path() / "set" / "a");
    // These files really exist where the names would lead. Without them the test could pass merely
    // because nothing was found.
    test::WriteFile(root.path() / "x.tv", "#NAME Outside\n");
    test::WriteFile(root.path() / "set" / "a" / "b.tv", "#NAME Below\n");
    test::WriteFile(root.path() / "alt.tv",
                    "#NAME Outside group\n#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n");
    BouquetSet b;
    // The folder is one level below the temporary root, so that "../" has a real place to point
    // to; b's own folder isn't used for reading here.
    SetFolder folder((root.path() / "set").string());
    b.addService(0x283D, kAstra, 0x3FB, 1, 0x19, "Das Erste HD");
    auto put = [&](std::string name, std::string content) {
        test::WriteFile(root.path() / "set" / name, content);
    };
    put("bouquets.tv",
        "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"../x.tv\" ORDER BY bouquet\n"
        "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"a/b.tv\" ORDER BY bouquet\n"
        "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"a\\b.tv\" ORDER BY bouquet\n"
        "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"u\x1b.tv\" ORDER BY bouquet\n"
        "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.ok.tv\" ORDER BY bouquet\n");
    put("u\x1b.tv", "#NAME Control\n");
    put("userbouquet.ok.tv",
        "#NAME Ok\n"
        "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"../alt.tv\" ORDER BY bouquet\n"
        "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"sub/alt.tv\" ORDER BY bouquet\n"
        "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\n");
    // Four refused names in the index and two in the bouquet make 6.
    EXPECT_EQ(ReadUserBouquets(b.set, BouquetKind::TV, folder, b.options, b.ui), 6);
    ASSERT_EQ(b.set.tree.tv().size(), 1u);
    EXPECT_EQ(b.set.tree.tv().child(0).text, "Ok");
    // Only the plain service line is left; a refused group leaves neither an entry nor rows in
    // cdsAlt.
    EXPECT_EQ(b.set.cdsFTV.size(), 1u);
    EXPECT_EQ(b.set.cdsAlt.size(), 0u);
    EXPECT_EQ(b.ui.logCount("Invalid file name in " + folder.path("bouquets.tv").string() + " skipped:"), 4u);
    EXPECT_EQ(
        b.ui.logCount("Invalid file name in " + folder.path("userbouquet.ok.tv").string() + " skipped:"), 2u);
    EXPECT_TRUE(b.ui.logged("--data: #SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"../alt.tv\""));
    EXPECT_EQ(b.set.V3OrderBy1, "FROM BOUQUET \"");  // taken from an accepted line only
}

// The services of a lamedb, enough to tie the bouquet entries to them. Test stand-in only.
void ReadLamedbServices(const std::filesystem::path& file, BouquetSet& b) {
    std::string content = test::ReadFile(file);
    auto lines = SplitLines(content);
    size_t i = 0;
    // Without a "services" line the index runs to the end and the loop below adds nothing.
    while (i < lines.size() && lines[i] != "services")
        ++i;
    // Each service takes three lines, of which the first two are used. The check on i + 2 keeps an
    // incomplete last record from being read past the end.
    for (++i; i + 2 < lines.size() && lines[i] != "end"; i += 3) {
        TokenList t;
        ParseString(lines[i], t);
        // The first four fields are hexadecimal but the type is decimal, hence std::stoi, which
        // throws on a field that isn't a number.
        b.addService(HexToInt(t[0]), HexToInt(t[1]), HexToInt(t[2]), HexToInt(t[3]),
                     std::stoi(std::string(t[4])), std::string(lines[i + 1]));
    }
}

TEST(UserBouquets, RealSetReadsWithoutErrorsAndWritesBackTheSameTables) {
    KESTROVA_REQUIRE_REAL_SET();
    BouquetSet b;
    test::CopyFolder(test::RealSetPath(), b.dir.path());
    // The services have to be in the table before the bouquets are read, since the entries are
    // tied to them during reading.
    ReadLamedbServices(b.dir.path() / "lamedb", b);
    ASSERT_EQ(b.set.cdsSERV.size(), 1368u);
    Errors e = ReadAll(b);
    EXPECT_EQ(e.total(), 0) << b.ui.logText();
    EXPECT_EQ(b.set.tree.tv().size() + b.set.tree.radio().size(), 46u);
    EXPECT_TRUE(b.set.tree.providers().empty());
    size_t markers = 0, streams = 0;
    for (const EntryRow& r : b.set.cdsFTV.rows()) {
        // A comparison adds 1 or 0, so each row is counted without a branch.
        markers += r.T == kEntryMarker;
        streams += r.T == kEntryStream || r.T == kEntryStream4097;
    }
    EXPECT_GT(markers, 100u);
    EXPECT_GT(streams, 100u);

    // Written into a fresh folder and read again, the set gives the same tables.
    test::TempDir out;
    for (const auto& [name, content] : WriteAll(b.set, b.options))
        test::WriteFile(out.path() / name, content);
    BouquetSet again;
    // The services aren't among the files written, so they are copied. With the same rows in the
    // same order, AceNr can be compared below.
    again.set.cdsSERV = b.set.cdsSERV;
    for (size_t i = 0; i < again.set.cdsSERV.size(); ++i)
        again.set.cdsSERV.mutableRow(i).servLock = 0;
    SetFolder outFolder(out.str());
    // Uses the overload with a folder of its own, because the files are in out and not in the
    // folder of again.
    EXPECT_EQ(ReadAll(again.set, outFolder, again.options, again.ui).total(), 0) << again.ui.logText();
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio}) {
        const EntryTable& x = b.set.entries(kind);
        const EntryTable& y = again.set.entries(kind);
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(x[i].SeqNr, y[i].SeqNr);
            EXPECT_EQ(x[i].key(), y[i].key());
            EXPECT_EQ(x[i].SetNr, y[i].SetNr);
            EXPECT_EQ(x[i].T, y[i].T);
            EXPECT_EQ(x[i].Name, y[i].Name);
            EXPECT_EQ(x[i].Descr, y[i].Descr);
            EXPECT_EQ(x[i].StreamURL, y[i].StreamURL);
            EXPECT_EQ(x[i].AceNr, y[i].AceNr);
        }
        const BouquetRoot& rx = b.set.tree.root(kind);
        const BouquetRoot& ry = again.set.tree.root(kind);
        ASSERT_EQ(rx.size(), ry.size());
        for (size_t i = 0; i < rx.size(); ++i) {
            EXPECT_EQ(rx.child(i).text, ry.child(i).text);
            EXPECT_EQ(rx.child(i).data.FileName, ry.child(i).data.FileName);
            EXPECT_EQ(rx.child(i).data.Locked, ry.child(i).data.Locked);
        }
    }
}

}  // namespace

namespace {

// A bouquet named inside a bouquet: a hostile name is never read, a name already read (the bouquet
// itself, here) is not read again, and the line stays as it is.
TEST(UserBouquets, NestedBouquetNamesAreCheckedAndReadOnce) {
    OneBouquet one;
    const std::string lines =
        "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"../escape.tv\" ORDER BY bouquet\n"
        "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.t.tv\" ORDER BY bouquet\n";
    // Only the name with "../" is an error. The bouquet naming itself is accepted as a line, and
    // the tree still holds one bouquet.
    EXPECT_EQ(one.read(lines), 1);
    EXPECT_TRUE(one.b.ui.logged("Invalid file name in"));
    EXPECT_EQ(one.b.set.tree.tv().size(), 1u);
    ASSERT_EQ(one.b.set.cdsFTV.size(), 1u);
    const EntryRow& e = one.b.set.cdsFTV[0];
    EXPECT_EQ(e.T, kEntryDescribed);
    EXPECT_EQ(e.RefFlags, 7);
    // The whole clause is kept, so the line can be written again as it was; Name gets only the
    // quoted file name.
    EXPECT_EQ(e.RefPath, "FROM BOUQUET \"userbouquet.t.tv\" ORDER BY bouquet");
    EXPECT_EQ(e.Name, "userbouquet.t.tv");
    EXPECT_TRUE(e.Descr.empty());
}

}  // namespace

// ---- many large bouquet files read on a few threads

namespace {

// The fixture set with 70 generated TV bouquets around its own (alternatives groups, markers,
// streams, a lock): services, renamed entries, markers, streams of types 1, 4097 and 5002,
// entries of missing services; one file has a duplicate, one a bad line, one a nested bouquet,
// one the name of the bouquet with the groups and its group member, one a group of its own.
// With none of these faults only the generated files are read, none with anything to say, so every
// file is read on a thread.
enum Fault : unsigned {
    // Single bits, so that faults can be combined: 1 + 2 + 4 + 8 + 16 = 31 selects all of them.
    kDuplicate = 1,
    kBadLine = 2,
    kNestedBouquet = 4,
    kGroupsBouquet = 8,
    kOwnGroup = 16,
    kEveryFault = 31,
};

// Builds the folder and reads it at once in the constructor. Two objects with the same faults
// therefore have equal input and differ only in their temporary folder and in the way the files
// were read.
struct LargeBouquets {
    BouquetSet b;
    Errors errors;
    explicit LargeBouquets(bool oneThread, unsigned faults = kEveryFault) {
        const bool plain = faults == 0;
        AddFixtureServices(b);
        // SIDs run from 0x100 to 0x28F, TSIDs from 0x400 to 0x413, and every seventh service has
        // type 2. The generated lines compute the same values from the same index, so each of them
        // finds its service.
        for (int32_t i = 0; i < 400; ++i)
            b.addService(0x100 + i, kAstra, 0x400 + i % 20, 1, i % 7 == 0 ? 2 : 0x19,
                         "Service " + std::to_string(i) + (i % 3 == 0 ? " with a longer name" : ""));
        test::CopyFolder(test::FixturePath("bouquets/v4"), b.dir.path());
        std::string index = "#NAME User - bouquets (TV)\r\n";
        auto indexLine = [&](const std::string& file) {
            index += "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"" + file + "\" ORDER BY bouquet\r\n";
        };
        for (int f = 0; f < 70; ++f) {
            const std::string file = "userbouquet.g" + std::to_string(f) + ".tv";
            std::string text =
                "#NAME " + std::string(f == 55 ? "News" : "Generated " + std::to_string(f)) + "\r\n";
            for (int e = 0; e < 120; ++e) {
                // 11 and 400 have no common factor, so the 120 entries of a file get 120 different
                // services and no duplicate arises by accident.
                const int32_t s = (f * 37 + e * 11) % 400;
                char ref[64];
                std::snprintf(ref, sizeof ref, "1:0:%X:%X:%X:1:C00000:0:0:0:", s % 7 == 0 ? 2 : 0x19,
                              0x100 + s, 0x400 + s % 20);
                // Each file gets 12 markers, 12 renamed entries, 12 streams, 12 entries without a
                // service and 72 plain ones.
                switch (e % 10) {
                    case 0:
                        text += "#SERVICE 1:64:" + std::to_string(e) + ":0:0:0:0:0:0:0::Part " +
                                std::to_string(e) + "\r\n#DESCRIPTION Part " + std::to_string(e) + "\r\n";
                        break;
                    case 3:
                        text += "#SERVICE " + std::string(ref) + "\r\n#DESCRIPTION Own name " +
                                std::to_string(e) + "\r\n";
                        break;
                    case 5:
                        // The streams alternate: entries 5, 25, 45 and so on have type 5002,
                        // entries 15, 35, 55 and so on type 4097. The number in the address
                        // differs for each file and entry.
                        text += "#SERVICE " + std::string(e % 20 == 5 ? "5002" : "4097") +
                                ":0:1:0:0:0:0:0:0:0:http%3a//127.0.0.1%3a8001/" +
                                std::to_string(f * 1000 + e) + ":Stream " + std::to_string(e) +
                                "\r\n#DESCRIPTION Stream " + std::to_string(e) + "\r\n";
                        break;
                    case 7:
                        // The decimal digits are read as hexadecimal, so entry 7 asks for SID
                        // 0x9007, far above the generated services and not among the fixture's
                        // either.
                        text += "#SERVICE 1:0:19:" + std::to_string(9000 + e) + ":1:1:C00000:0:0:0:\r\n";
                        break;
                    default:
                        text += "#SERVICE " + std::string(ref) + "\r\n";
                }
            }
            // Leaves out the faults and the fixture's own TV bouquets, whose files are in the
            // folder but are then not named by the index.
            if (plain) {
                b.write(file, text);
                indexLine(file);
                continue;
            }
            // SID 101 is service 1, which the pattern above doesn't place in file 11, so the first
            // line is new and only the second is a duplicate: one error.
            if (f == 11 && (faults & kDuplicate))
                text +=
                    "#SERVICE 1:0:19:101:401:1:C00000:0:0:0:\r\n#SERVICE 1:0:19:101:401:1:C00000:0:0:0:\r\n";
            if (f == 23 && (faults & kBadLine)) text += "#SERVICE 1:0:19:zz:401:1:C00000:0:0:0:\r\n";
            if (f == 31 && (faults & kNestedBouquet))
                text +=
                    "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.mix.tv\" ORDER BY bouquet\r\n";
            if (f == 55 && (faults & kGroupsBouquet)) text += "#SERVICE 1:0:19:283D:3FB:1:C00000:0:0:0:\r\n";
            if (f == 62 && (faults & kOwnGroup))
                text +=
                    "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.news.tv\" ORDER BY "
                    "bouquet\r\n";
            b.write(file, text);
            indexLine(file);
            // The fixture's bouquet stands after file 40, ahead of file 55, which has the same
            // name.
            if (f == 40 && (faults & kGroupsBouquet)) indexLine("userbouquet.news.tv");
        }
        // Replaces the TV index copied with the fixture. The radio index stays, so the radio
        // bouquets are the fixture's.
        b.write("bouquets.tv", index);
        // The switch holds for the whole process, so it is set just before the read and put back
        // right after it; otherwise later tests would read on one thread too.
        detail::ReadBouquetsOnOneThread(oneThread);
        errors = ReadAll(b);
        detail::ReadBouquetsOnOneThread(false);
    }
};

// The set read on one thread is the reference. Log, rows, tree and written files of the threaded
// read must be the same, including the order.
void ExpectThreadsGiveTheOneThreadSet(unsigned faults) {
    LargeBouquets threads(false, faults), one(true, faults);
    EXPECT_EQ(threads.errors.tv, one.errors.tv);
    // Only the duplicate and the bad line are errors; the other faults change how the files are
    // read but not the count.
    EXPECT_EQ(one.errors.tv, ((faults & kDuplicate) ? 1 : 0) + ((faults & kBadLine) ? 1 : 0));
    auto log = [](const LargeBouquets& r) {
        std::string text = r.b.ui.logText();
        // Each set has a temporary folder with its own name, which appears in log lines, so it is
        // replaced before the texts are compared.
        for (size_t at; (at = text.find(r.b.dir.str())) != std::string::npos;)
            text.replace(at, r.b.dir.str().size(), "DIR");
        return text;
    };
    EXPECT_EQ(log(threads), log(one));

    const EntryTable& a = threads.b.set.cdsFTV;
    const EntryTable& e = one.b.set.cdsFTV;
    ASSERT_EQ(a.size(), e.size());
    // 70 files with 120 entries each give at least 8400 rows. This catches the case where both
    // ways of reading lose the same files.
    ASSERT_GE(a.size(), 70u * 120u);
    for (size_t i = 0; i < a.size(); ++i) {
        const EntryRow &x = a[i], &y = e[i];
        SCOPED_TRACE(i);
        // Stops at the first row that differs, since one shifted row would make all the following
        // ones fail too.
        ASSERT_EQ(std::tie(x.SeqNr, x.Name, x.SID, x.Uniq, x.TSID, x.NID, x.ServType, x.SetNr, x.Descr,
                           x.AceNr, x.T, x.AltFilename, x.StreamURL, x.RefType, x.RefFlags, x.RefPath),
                  std::tie(y.SeqNr, y.Name, y.SID, y.Uniq, y.TSID, y.NID, y.ServType, y.SetNr, y.Descr,
                           y.AceNr, y.T, y.AltFilename, y.StreamURL, y.RefType, y.RefFlags, y.RefPath));
    }
    const BouquetRoot &ta = threads.b.set.tree.tv(), &te = one.b.set.tree.tv();
    ASSERT_EQ(ta.size(), te.size());
    for (size_t i = 0; i < ta.size(); ++i) {
        const BouquetNode &x = ta.child(i), &y = te.child(i);
        EXPECT_EQ(
            std::tie(x.text, x.data.FileName, x.data.Number, x.data.Locked, x.data.IndexFlags, x.data.Nested),
            std::tie(y.text, y.data.FileName, y.data.Number, y.data.Locked, y.data.IndexFlags, y.data.Nested))
            << i;
    }
    EXPECT_EQ(threads.b.set.cdsAlt.size(), one.b.set.cdsAlt.size());
    // Comparing the two maps checks the file names as well as the bytes.
    EXPECT_EQ(WriteAll(threads.b.set, threads.b.options), WriteAll(one.b.set, one.b.options));
}

}  // namespace

// Compares both ways of reading without faults, with all of them together, and with each one
// alone, so that no fault can hide behind another.
TEST(UserBouquets, ManyLargeFilesReadOnThreadsGiveTheOneThreadSet) {
    // Without faults every file goes straight into the table; any one fault sends the set back to
    // the files read in order, the other files' rows kept from the threads.
    for (unsigned faults : {0u, unsigned{kEveryFault}, unsigned{kDuplicate}, unsigned{kBadLine},
                            unsigned{kNestedBouquet}, unsigned{kGroupsBouquet}, unsigned{kOwnGroup}}) {
        SCOPED_TRACE("faults " + std::to_string(faults));
        ExpectThreadsGiveTheOneThreadSet(faults);
    }
}

// MarkerStarts has to give, for each bouquet, the counter value that writing the files one after
// the other would have reached there, so each file can be written on its own.
TEST(UserBouquets, MarkerStartsAreWhereWritingOneFileAfterTheOtherStartsEach) {
    LargeBouquets r(false);
    FileSet& set = r.b.set;
    // A marker that carries a group's file name but is no group is numbered as a marker.
    for (size_t i = 0; i < set.cdsFTV.size(); ++i) {
        if (set.cdsFTV[i].T == kEntryMarker) {
            set.cdsFTV.mutableRow(i).AltFilename = "alternatives.news.tv";
            break;
        }
    }
    // Two counters starting from the same value: MarkerStarts moves apart over a whole kind, and
    // the writing moves sequential file by file. Beginning at 5 shows that the caller's value is
    // taken into account.
    int sequential = 5, apart = 5;
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio}) {
        const BouquetRoot& root = set.tree.root(kind);
        const std::optional<std::vector<int>> starts = MarkerStarts(set, kind, apart);
        ASSERT_TRUE(starts);
        ASSERT_EQ(starts->size(), root.size());
        for (size_t i = 0; i < root.size(); ++i) {
            EXPECT_EQ((*starts)[i], sequential) << root.child(i).data.FileName;
            std::vector<AltFileToWrite> alternatives;
            // A copy, so this file is written from its computed start alone; the second call then
            // writes it with the running counter and must give the same text.
            int counter = (*starts)[i];
            const std::string content = UserBouquetContent(set, kind, root.child(i), counter, alternatives);
            std::vector<AltFileToWrite> again;
            EXPECT_EQ(UserBouquetContent(set, kind, root.child(i), sequential, again), content);
        }
        EXPECT_EQ(apart, sequential);
    }
    // The generated files alone have 70 * 12 = 840 markers; the fixture's bouquets among them add
    // more, hence greater and not equal.
    EXPECT_GT(sequential, 5 + 70 * 12);
    // Two bouquets with one set number: no starts, the counter as it was.
    set.tree.tv().child(1).data.Number = set.tree.tv().child(0).data.Number;
    int counter = 3;
    EXPECT_FALSE(MarkerStarts(set, BouquetKind::TV, counter));
    EXPECT_EQ(counter, 3);
}

// Both functions must agree for every name: a size is given exactly when exists is true, and links
// are followed to their target.
TEST(SetFolder, RegularFileSizeIsThereExactlyWhereExistsIs) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder.tv");
    {
        // Binary mode keeps the bytes as given, 7 characters and the line end, 9 in all. Each
        // stream is a temporary that closes at the end of its statement, so the sizes are final
        // before they are asked for.
        std::ofstream(dir.path() / "userbouquet.a.tv", std::ios::binary) << "#NAME A\r\n";
        std::ofstream(dir.path() / "empty.tv", std::ios::binary);
    }
    std::filesystem::create_symlink(dir.path() / "userbouquet.a.tv", dir.path() / "link.tv");
    std::filesystem::create_symlink(dir.path() / "gone.tv", dir.path() / "dangling.tv");
    const SetFolder folder(dir.str());
    // An empty optional means no regular file. It has to differ from 0, the size of the empty file
    // that does exist.
    const struct {
        const char* name;
        std::optional<uintmax_t> size;
    } cases[] = {{"userbouquet.a.tv", 9}, {"empty.tv", 0},    {"link.tv", 9},      {"dangling.tv", {}},
                 {"folder.tv", {}},       {"missing.tv", {}}, {"../empty.tv", {}}, {"folder.tv/x.tv", {}}};
    for (const auto& c : cases) {
        EXPECT_EQ(folder.regularFileSize(c.name), c.size) << c.name;
        EXPECT_EQ(folder.exists(c.name), c.size.has_value()) << c.name;
    }
}
