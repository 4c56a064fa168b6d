/*
 * Cut, copy and paste of services and bouquet entries are tested within one set and between sets
 * that share a clipboard. A copy writes a block of fixed-width records to the shared board and
 * keeps the full rows in the instance's own list. A paste takes those full rows if the board still
 * holds that block, and otherwise decodes the bytes with their narrower fields. Pasting into a
 * bouquet also brings along services the target lacks and links the entries to the target's own
 * numbers. The last test does this with sets on disk and reads them again after saving.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "BouquetRows.h"
#include "ClipboardCommands.h"
#include "DndTestSupport.h"
#include "EditCommandsSupport.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// One running instance of the program: its set, its lists and its own record list. Instances
// share the system clipboard.
struct Instance : test::DndEnv {
    explicit Instance(MemoryClipboard& board) : port(board) {}
    MemoryClipboard& port;
    PrivateClipboard records;
    // clip refers to the two members above and so comes after them. records belongs to this
    // instance alone, while port is the board given from outside, which other instances may use
    // too.
    ClipboardContext clip{records, port};

    // Gives the first service with this name, or null. The result points into the table, so the
    // tests look a service up again after changing the table.
    const ServiceRow* named(const std::string& name) const {
        for (const ServiceRow& s : set.cdsSERV.rows())
            if (s.servCleanName == name) return &s;
        return nullptr;
    }
    void selectEntries(std::vector<size_t> rows) { shown.setSelection(std::move(rows)); }
};

// "A" with a service whose flags carry the file's 0x80 and a bit above it, and an encrypted "B".
void FillSource(Instance& a) {
    test::EditSet::Service s;
    s.name = "Alpha";
    // 0x1C1 is 0x100 + 0x80 + 0x40 + 0x01. The extra text below has 9 + 140 = 149 bytes. Both are
    // more than a clipboard record carries, so a test can tell a full row from a decoded one.
    s.flags = 0x1C1;
    s.extra = "c:050007," + std::string(140, 'e');
    a.add(s).servFileFlag80 = true;
    a.set.cdsSERV.mutableRow(0).servLock = 1;
    // The reset keeps Alpha's flags and extra text out of Beta.
    s = {};
    s.name = "Beta";
    s.extra = "C:0963";
    s.package = "Pay";
    a.add(s);
    a.ready();
}

// "B": other services (their identities differ from A's) and two TV bouquets.
void FillTarget(Instance& b) {
    for (const char* n : {"One", "Two", "Three"}) {
        test::EditSet::Service s;
        s.name = n;
        // The table size grows with each add, giving the SIDs 100, 101 and 102. They have to
        // differ from those in A, or a paste would take the services for ones already there.
        s.sid = 100 + static_cast<int32_t>(b.set.cdsSERV.size());
        b.add(s);
    }
    b.bouquet(BouquetKind::TV, "Target", 0, "userbouquet.target.tv");
    b.bouquet(BouquetKind::TV, "Other", 1, "userbouquet.other.tv");
    // Target holds One and Two; Three is in the services list but in no bouquet.
    b.entry(BouquetKind::TV, 0, b.set.cdsSERV[0]);
    b.entry(BouquetKind::TV, 0, b.set.cdsSERV[1]);
    b.ready();
    b.show(b.tv(0));
}

TEST(ClipboardServices, CopiedServicesJoinAnotherInstanceWithNumbersOfItsOwn) {
    MemoryClipboard board;
    Instance a(board), b(board);
    FillSource(a);
    FillTarget(b);
    a.selectServices({"Alpha", "Beta"});
    ASSERT_TRUE(CutOrCopyServices(a.ctx, a.clip, false));
    EXPECT_EQ(a.set.cdsSERV.size(), 2u);
    ASSERT_TRUE(board.data);
    // A block is 4 bytes followed by 2960 bytes for each record, so two services take 5924.
    EXPECT_EQ(board.data->size(), 4u + 2 * 2960u);

    EXPECT_EQ(PasteIntoServices(b.ctx, b.clip), 2);
    const ServiceRow* alpha = b.named("Alpha");
    const ServiceRow* beta = b.named("Beta");
    ASSERT_TRUE(alpha && beta);
    // B has services 1 to 3, so the new ones get 4 and 5 whatever their numbers were in A.
    EXPECT_EQ(alpha->servAceNr, 4);
    EXPECT_EQ(beta->servAceNr, 5);
    EXPECT_EQ(b.set.HighAceNr, 5);
    // Between instances the record's widths and flag bits hold.
    EXPECT_EQ(alpha->servFlags, 0x41);
    // The 149 bytes are cut to the 100 a record holds. In the same way the flags lost 0x100 and
    // 0x80 above, 0x1C1 becoming 0x41, and the lock does not travel at all.
    EXPECT_EQ(alpha->servExtra.size(), 100u);
    EXPECT_EQ(alpha->servLock, 0);
    EXPECT_EQ(beta->servCrypto, 1);
    EXPECT_EQ(beta->servPackage, "Pay");
    EXPECT_EQ(beta->servTypeTxt, "TV");
    EXPECT_EQ(b.ui.logCount("added to services list"), 2u);
    EXPECT_EQ(b.view.rowCount(), 5u);
    EXPECT_GT(b.hooks.changed, 0);

    // The same block again: one box per service, until "Yes to all".
    b.ui.answers = {Answer::Ok, Answer::Ok};
    // The result counts added services, so two duplicates give 0. Ok skips the one asked about,
    // and the next duplicate asks again.
    EXPECT_EQ(PasteIntoServices(b.ctx, b.clip), 0);
    ASSERT_EQ(b.ui.questions.size(), 2u);
    EXPECT_EQ(b.ui.questions[0].text,
              "Service Alpha already exists!\n\nSelect \"Yes to all\" to skip this warning during the "
              "remainder of this operation");
    b.ui.questions.clear();
    // Yes to all on Alpha silences the question for Beta as well.
    b.ui.answers = {Answer::YesToAll};
    EXPECT_EQ(PasteIntoServices(b.ctx, b.clip), 0);
    EXPECT_EQ(b.ui.questions.size(), 1u);
    EXPECT_EQ(b.set.cdsSERV.size(), 5u);
}

TEST(ClipboardServices, WithinOneInstanceTheFullRowsComeBack) {
    MemoryClipboard board;
    Instance a(board);
    FillSource(a);
    // A copy by value, since the cut below deletes the row it is compared with.
    const ServiceRow before = *a.named("Alpha");
    a.options.ConfirmDelete = true;
    a.ui.answers = {Answer::Yes};
    a.selectServices({"Alpha"});
    ASSERT_TRUE(CutOrCopyServices(a.ctx, a.clip, true));
    EXPECT_EQ(a.ui.questions.at(0).text, "Are you sure you want to delete service \"Alpha\" from all lists?");
    EXPECT_EQ(a.named("Alpha"), nullptr);

    EXPECT_EQ(PasteIntoServices(a.ctx, a.clip), 1);
    const ServiceRow* back = a.named("Alpha");
    ASSERT_TRUE(back);
    // Number 1 is free after the cut but is not used again: the next number follows the highest
    // one given so far, which is 2.
    EXPECT_EQ(back->servAceNr, 3);
    EXPECT_EQ(back->servExtra, before.servExtra);  // not cut to the record's 100 bytes
    EXPECT_EQ(back->servFlags, 0x1C1);             // the file's 0x80 and 0x100 kept
    EXPECT_TRUE(back->servFileFlag80);
    EXPECT_EQ(back->servLock, 1);

    // Another program's block on the clipboard is read from its bytes.
    a.ui.answers = {Answer::Yes};
    // Alpha is cut once more so that the next paste does not meet it as a duplicate.
    a.selectServices({"Alpha"});
    ASSERT_TRUE(CutOrCopyServices(a.ctx, a.clip, true));
    // This block replaces the one the instance wrote, so its own full rows no longer apply. The
    // row encoded here has all 149 bytes and all flags; the narrowing comes from the record.
    board.putBlock(EncodeBlock({RecordOf({ServiceEntry(before, 0, 0), before})}));
    EXPECT_EQ(PasteIntoServices(a.ctx, a.clip), 1);
    EXPECT_EQ(a.named("Alpha")->servExtra.size(), 100u);
    EXPECT_EQ(a.named("Alpha")->servFlags, 0x41);
}

TEST(ClipboardServices, AHostileBlockChangesNothingAndSaysWhy) {
    MemoryClipboard board;
    Instance b(board);
    FillTarget(b);
    // A well-formed block of one record, 2964 bytes, loses its last 10. The length no longer fits
    // a whole number of records.
    std::string block = EncodeBlock({RecordOf({ServiceEntry(b.set.cdsSERV[0], 0, 0), b.set.cdsSERV[0]})});
    block.resize(block.size() - 10);
    board.putBlock(block);
    const size_t services = b.set.cdsSERV.size(), rows = b.shown.size();
    EXPECT_EQ(PasteIntoServices(b.ctx, b.clip), 0);
    EXPECT_EQ(PasteIntoShownBouquet(b.ctx, b.clip), 0);
    EXPECT_EQ(b.set.cdsSERV.size(), services);
    EXPECT_EQ(b.shown.size(), rows);
    EXPECT_EQ(b.hooks.changed, 0);
    // One line for each of the two pastes. The plain text further down adds none, so the count
    // stays at 2.
    EXPECT_EQ(b.ui.logCount("Clipboard data not pasted: it is cut short"), 2u);
    // Nothing of the format: nothing at all.
    board.putText("plain");
    EXPECT_EQ(PasteIntoShownBouquet(b.ctx, b.clip), 0);
    EXPECT_EQ(b.ui.logCount("Clipboard data not pasted"), 2u);
}

// A TV bouquet of A with an entry of every kind, one whose service A lacks among them.
void FillEntries(Instance& a) {
    FillSource(a);
    // The tests address these rows by index: 0 marker, 1 Alpha, 2 Beta under its own name, 3 and 4
    // the streams, 5 Gone.
    a.bouquet(BouquetKind::TV, "Mixed", 7, "userbouquet.mixed.tv");
    a.marker(BouquetKind::TV, 7, "\xe2\x98\x85 News");
    a.entry(BouquetKind::TV, 7, a.set.cdsSERV[0]);
    a.entry(BouquetKind::TV, 7, a.set.cdsSERV[1], kEntryRenamed, "Beta own");
    // The address comes to 19 + 980 = 999 bytes, to show that a long one passes through the record
    // uncut.
    a.stream(BouquetKind::TV, 7, "Radio Stream", "http%3a//127.0.0.1/" + std::string(980, 's'));
    a.stream(BouquetKind::TV, 7, "Stream Y", "http%3a//127.0.0.1/y", kEntryStream4097);
    EntryRow& missing = a.entry(BouquetKind::TV, 7, a.set.cdsSERV[0]);
    // The row started as an entry of Alpha. A SID that no service has, together with AceNr 0,
    // turns it into an entry without a service.
    missing.SID = 0x777;
    missing.AceNr = 0;
    missing.Name = "Gone";
    a.ready();
    a.show(a.tv(0));
}

TEST(ClipboardEntries, EveryKindTravelsIntoABouquetOfAnotherSet) {
    MemoryClipboard board;
    Instance a(board), b(board);
    FillEntries(a);
    a.shown.selectAll();
    ASSERT_TRUE(CutOrCopyEntries(a.ctx, a.clip, false));
    // Markers and streams take a full record too: 4 + 6 x 2960 = 17764 bytes.
    EXPECT_EQ(board.data->size(), 4u + 6 * 2960u);

    FillTarget(b);
    // The paste goes in front of the selected row. Six rows land at 1 to 6, Two moves from 1 to 7,
    // and the pasted rows end up selected with the last one current.
    b.selectEntries({1});                                // before "Two"
    EXPECT_EQ(PasteIntoShownBouquet(b.ctx, b.clip), 5);  // not the marker
    EXPECT_EQ(b.captions(), (Names{"One", "\xe2\x98\x85 News", "Alpha", "Beta own", "Radio Stream",
                                   "Stream Y", "Gone", "Two"}));
    EXPECT_EQ(b.boxTexts(), (Names{"5 Services added to Bouquet Target"}));
    EXPECT_EQ(b.shown.selection(), (std::vector<size_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(b.shown.currentRow(), 6u);

    const DetRow& marker = b.shown.row(1);
    EXPECT_EQ(marker.T, kEntryMarker);
    EXPECT_EQ(marker.Descr, "\xe2\x98\x85 News");
    EXPECT_EQ(marker.typeText, "----");
    EXPECT_EQ(b.shown.row(3).T, kEntryRenamed);
    // The entry's own name is what the list shows; the name of the service stays beside it.
    EXPECT_EQ(b.shown.row(3).Name, "Beta");
    const DetRow& x = b.shown.row(4);
    EXPECT_EQ(x.StreamURL, "http%3a//127.0.0.1/" + std::string(980, 's'));
    EXPECT_EQ(x.satPos, "IPTV");
    EXPECT_EQ(b.shown.row(5).T, kEntryStream4097);
    // The marker has no channel number and uses none up: One is 1 and Alpha, two rows further, is
    // 2.
    EXPECT_EQ(b.channels(), (std::vector<int>{1, 0, 2, 3, 4, 5, 6, 7}));

    // The services B lacked came along; the entry whose service A lacked did not bring one.
    ASSERT_TRUE(b.named("Alpha") && b.named("Beta"));
    EXPECT_EQ(b.set.cdsSERV.size(), 5u);
    // The entry is linked by the number the service received in B, not by the one it had in A.
    EXPECT_EQ(b.shown.row(2).AceNr, b.named("Alpha")->servAceNr);
    EXPECT_EQ(b.shown.row(2).satPos, "19.2");
    EXPECT_EQ(b.shown.row(6).AceNr, 0);
    EXPECT_EQ(b.shown.row(6).SID, 0x777);
    // The table holds the pasted entries at once.
    EXPECT_EQ(b.set.cdsFTV.rowsOfSet(0).size(), 8u);
    // The log has a line for each of the six rows, while the box and the result count the five
    // that are not markers.
    EXPECT_EQ(b.ui.logCount("added to User Bouquet Target"), 6u);
}

TEST(ClipboardEntries, CutEntriesMoveWithinOneSetAndDuplicatesAreAsked) {
    MemoryClipboard board;
    Instance a(board);
    FillEntries(a);
    a.bouquet(BouquetKind::TV, "Second", 8, "userbouquet.second.tv");
    // Second was added after ready(), so the tree is attached again before it is used.
    a.tree.attach(a.set);
    a.show(a.tv(0));
    a.selectEntries({0, 1});  // the marker and "Alpha"
    a.ui.answers = {Answer::Yes};
    ASSERT_TRUE(CutOrCopyEntries(a.ctx, a.clip, true));
    EXPECT_EQ(a.ui.questions.at(0).text, "Are you sure you want to delete 2 services from this bouquet?");
    EXPECT_EQ(a.captions(), (Names{"Beta own", "Radio Stream", "Stream Y", "Gone"}));
    EXPECT_TRUE(a.ui.boxes.empty());  // the cut's delete shows no closing box

    a.show(a.tv(1));
    // Two rows arrive but one counts, since the marker is no service.
    EXPECT_EQ(PasteIntoShownBouquet(a.ctx, a.clip), 1);
    EXPECT_EQ(a.captions(), (Names{"\xe2\x98\x85 News", "Alpha"}));
    EXPECT_EQ(a.boxTexts(), (Names{"1 Services added to Bouquet Second"}));
    // Cutting an entry removes it from the bouquet only; its service stays in the set.
    EXPECT_EQ(a.set.cdsSERV.size(), 2u);

    // A second paste meets the entry: the question, and Yes silences it for the action.
    a.ui.questions.clear();
    a.ui.answers = {Answer::Yes};
    // With no row selected the paste goes to the end of the list.
    a.shown.clearSelection();
    EXPECT_EQ(PasteIntoShownBouquet(a.ctx, a.clip), 0);
    ASSERT_EQ(a.ui.questions.size(), 1u);
    EXPECT_EQ(a.ui.questions[0].text,
              "Service Alpha already exists in bouquet Second\n\nSkip this warning for the remainder of this "
              "action?");
    // Alpha is skipped as a duplicate, but markers are not compared, so the heading is there twice
    // and the result is still 0.
    EXPECT_EQ(a.captions(), (Names{"\xe2\x98\x85 News", "Alpha", "\xe2\x98\x85 News"}));
}

TEST(ClipboardEntries, AProviderBouquetTakesPlainServiceEntriesOnly) {
    MemoryClipboard board;
    Instance a(board), b(board);
    FillEntries(a);
    a.shown.selectAll();
    ASSERT_TRUE(CutOrCopyEntries(a.ctx, a.clip, false));
    FillTarget(b);
    b.bouquet(BouquetKind::Provider, "Prov", 0);
    b.tree.attach(b.set);
    b.show(b.provider(0));
    // Its lines in "bouquets" are bare references: markers, own names and streams stay out.
    EXPECT_EQ(PasteIntoShownBouquet(b.ctx, b.clip), 2);
    // Of the six rows the two plain ones are left. Gone is taken although its service is unknown,
    // because its reference is enough for the line.
    EXPECT_EQ(b.captions(), (Names{"Alpha", "Gone"}));
}

TEST(ClipboardEntries, AlternativesFileOnlyWithItsGroupAndLocksFromTheService) {
    MemoryClipboard board;
    Instance a(board), b(board);
    FillEntries(a);
    a.shown.mutableRow(1).AltFilename = "alternatives.alpha.tv";
    // B has a group for the first file name and none for this one, so one paste shows both
    // outcomes.
    a.shown.mutableRow(2).AltFilename = "../escape.tv";
    a.selectEntries({1, 2});
    ASSERT_TRUE(CutOrCopyEntries(a.ctx, a.clip, false));

    FillTarget(b);
    AltRow group;
    group.altFileName = "alternatives.alpha.tv";
    b.set.cdsAlt.append(group);
    test::EditSet::Service locked;
    locked.name = "Beta";
    locked.lock = 1;
    // The SID of A's Beta makes this the same service, so the paste links to B's row and its lock
    // instead of adding a second Beta.
    locked.sid = a.set.cdsSERV[1].servSID;
    b.add(locked);
    b.view.attach(b.set);
    EXPECT_EQ(PasteIntoShownBouquet(b.ctx, b.clip), 2);
    // Target had rows 0 and 1 and nothing was selected, so the pasted entries are rows 2 and 3.
    EXPECT_EQ(b.shown.row(2).AltFilename, "alternatives.alpha.tv");
    EXPECT_EQ(b.shown.row(3).AltFilename, "");
    EXPECT_FALSE(b.shown.row(2).locked);
    EXPECT_TRUE(b.shown.row(3).locked);  // B's own "Beta" is locked
    EXPECT_EQ(b.shown.row(3).AceNr, b.named("Beta")->servAceNr);

    // A group B lacks: the name is dropped.
    Instance c(board);
    FillTarget(c);
    EXPECT_EQ(PasteIntoShownBouquet(c.ctx, c.clip), 2);
    EXPECT_EQ(c.shown.row(2).AltFilename, "");
}

TEST(ClipboardEntries, AnEntryWhoseServiceWentStopsTheCut) {
    MemoryClipboard board;
    Instance a(board);
    FillEntries(a);
    // The entry keeps its service number while the service is gone. That is an error, unlike Gone,
    // which has number 0 and can be copied.
    a.set.cdsSERV.eraseIf([](const ServiceRow& s) { return s.servCleanName == "Beta"; });
    a.selectEntries({1, 2});
    EXPECT_FALSE(CutOrCopyEntries(a.ctx, a.clip, true));
    EXPECT_EQ(a.boxTexts(),
              (Names{"Error processing Cut action for Beta own: service not found in Servicetable"}));
    EXPECT_TRUE(a.ui.logged("service not found in Servicetable"));
    // Alpha was selected too and is in order, but one bad entry stops the whole cut: the board
    // stays empty and all six rows remain.
    EXPECT_FALSE(board.data);
    EXPECT_EQ(a.shown.size(), 6u);

    // A clipboard that cannot be had: the box, and a cut deletes nothing.
    board.refuse = true;
    a.ui.boxes.clear();
    // Alpha's service still exists, so the refusing clipboard is the one cause of failure here.
    a.selectEntries({1});
    EXPECT_FALSE(CutOrCopyEntries(a.ctx, a.clip, true));
    EXPECT_EQ(a.boxTexts(), (Names{"Error copying data to clipboard"}));
    EXPECT_EQ(a.shown.size(), 6u);
}

TEST(ClipboardReference, ThePiconStemOfTheRowAsText) {
    MemoryClipboard board;
    Instance a(board);
    FillEntries(a);
    a.selectServices({"Alpha"});
    ASSERT_TRUE(CopyServiceReference(a.ctx, board));
    EXPECT_EQ(board.text, "1_0_1_1_1_1_C00000_0_0_0");
    a.selectEntries({4});
    ASSERT_TRUE(CopyEntryReference(a.ctx, board));
    EXPECT_EQ(board.text, "4097_0_1_1234_0_0_0_0_0_0");
    // The numbers are written in hexadecimal. The last one is negative as a 32-bit integer and has
    // to come out as FFFF0000, without a sign.
    EXPECT_EQ(PiconStem('n', 0x19, 0x1234, 5, 1, static_cast<int32_t>(0xFFFF0000u)),
              "1_0_19_1234_5_1_FFFF0000_0_0_0");
    a.shown.selectAll();
    // A reference belongs to a single row, so a selection of several gives none.
    EXPECT_FALSE(CopyEntryReference(a.ctx, board));
}

// The clipboard between two opened sets: services of a version-4 set pasted into a bouquet of a
// version-2 set and of another version-4 set, saved and read again.
TEST(ClipboardSaved, PastedServicesAndEntriesSurviveSaveAndReopen) {
    for (const std::string version : {"v2", "v4"}) {
        SCOPED_TRACE(version);
        const bool v4 = version == "v4";
        const size_t bouquet = v4 ? 1 : 0;  // "News" in version 4, "Favourites (TV)" in version 2
        test::TempDir from, to;
        test::CopyFolder(test::FixturePath("v4"), from.path());
        test::CopyFolder(test::FixturePath(version), to.path());
        MemoryClipboard board;
        Names expected;
        {
            // Both opened sets end with this inner scope; what is checked after it was read from
            // the saved folder by a new session.
            test::OpenedSet a, b;
            PrivateClipboard ra, rb;
            ClipboardContext ca{ra, board}, cb{rb, board};
            ASSERT_TRUE(a.open(from.path())) << a.ui.logText();
            ASSERT_TRUE(b.open(to.path())) << b.ui.logText();
            ListsContext ac = a.ctx(), bc = b.ctx();
            b.tree.selectOnly(b.at(BouquetKind::TV, bouquet));
            // The names already in the bouquet come first, because with no selection the paste
            // appends.
            expected = b.names(BouquetKind::TV, bouquet);
            a.selectServices({"ZDF", "Новости"});
            ASSERT_TRUE(CutOrCopyServices(ac, ca, false));
            b.shown.clearSelection();
            // Services copied from the services list can go straight into a bouquet: the paste
            // makes the entries and adds the services the set lacks.
            ASSERT_EQ(PasteIntoShownBouquet(bc, cb), 2) << b.ui.logText();
            expected.insert(expected.end(), {"ZDF", "Новости"});
            if (v4) {
                // The stream entry of the favourites, too.
                for (size_t i = 0; i < a.shown.size(); ++i)
                    if (a.shown.row(i).T == kEntryStream4097) a.shown.select(i);
                ASSERT_TRUE(CutOrCopyEntries(ac, ca, false));
                b.shown.clearSelection();
                ASSERT_EQ(PasteIntoShownBouquet(bc, cb), 1);
                expected.push_back("My Stream");
            }
            EXPECT_TRUE(b.session.changed());
            ASSERT_TRUE(b.session.save()) << b.ui.logText();
        }
        test::OpenedSet again;
        ASSERT_TRUE(again.open(to.path())) << again.ui.logText();
        // No open errors means that what was pasted was also written in a form the reader accepts
        // for this version.
        EXPECT_EQ(again.session.lastOpenErrors().total(), 0) << again.ui.logText();
        EXPECT_EQ(again.names(BouquetKind::TV, bouquet), expected);
        ASSERT_TRUE(again.service("ZDF"));
        EXPECT_TRUE(again.service("Новости"));
        EXPECT_EQ(again.service("ZDF")->servPackage, "ZDF");
    }
}

}  // namespace
