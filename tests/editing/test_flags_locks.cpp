/*
 * Checks parental locks and service flags, first on a small set in memory and then on copied
 * fixture folders that are saved and opened again. A lock on a service is kept in the service row,
 * so it shows on every entry of that service, while streams and entries without a service get rows
 * in a separate lock table. The commands act on the selection in the services list or in the
 * contents list and clear or toggle state there. The tests then read the tables, the lock column
 * of the shown rows, the message boxes and the change counter, which should move only when
 * something that gets saved has changed.
 */
#include <gtest/gtest.h>

#include "DndTestSupport.h"
#include "EditCommandsSupport.h"
#include "FlagsAndLocks.h"
#include "LockFile.h"

using namespace kestrova;

namespace {

using Names = std::vector<std::string>;

// TV services A and B (B twice in the shown bouquet), radio service R, a marker, streams of
// kinds x and y, an entry whose service the set lacks, and a locked provider bouquet.
struct Set : test::DndEnv {
    // The shown list has seven rows that the tests address by index: 0 the marker, 1 A, 2 B, 3
    // stream X, 4 stream Y, 5 the lost entry, 6 "B again". Services are addressed the same way: 0
    // is A, 1 is B and 2 is R.
    Set() {
        add("A");
        add("B");
        Service r;
        r.name = "R";
        r.type = 2;
        add(r);
        bouquet(BouquetKind::TV, "One", 0, "userbouquet.one.tv");
        bouquet(BouquetKind::Radio, "Radio", 0, "userbouquet.radio.radio");
        bouquet(BouquetKind::Provider, "Prov", 0).data.Locked = true;
        marker(BouquetKind::TV, 0, "Top");
        entry(BouquetKind::TV, 0, set.cdsSERV[0]);
        entry(BouquetKind::TV, 0, set.cdsSERV[1]);
        stream(BouquetKind::TV, 0, "X", "http%3a//127.0.0.1/x");
        stream(BouquetKind::TV, 0, "Y", "http%3a//127.0.0.1/" + std::string(300, 'y'), kEntryStream4097);
        // Starts as a normal entry for A and is then given another service id and no link number,
        // so that no service in the set matches it.
        EntryRow& lost = entry(BouquetKind::TV, 0, set.cdsSERV[0]);
        lost.SID = 0x999;
        lost.AceNr = 0;
        lost.Name = "Lost";
        entry(BouquetKind::TV, 0, set.cdsSERV[1], kEntryRenamed, "B again");
        entry(BouquetKind::Radio, 0, set.cdsSERV[2]);
        ready();
        show(tv(0));
    }
    // One value for each shown row in list order, so an expected vector can be read directly
    // against the row indices.
    std::vector<bool> locks() const {
        std::vector<bool> out;
        for (const DetRow& r : shown.rows())
            out.push_back(r.locked);
        return out;
    }
};

// Locking B sets rows 2 and 6 together, because both entries refer to the same service. The toggle
// clears the selection, so B has to be selected again before it is unlocked.
TEST(ParentalLocks, AServiceLockShowsOnEveryRowOfItAndTogglesBack) {
    Set s;
    s.selectServices({"B"});
    EXPECT_EQ(ToggleServiceLocks(s.ctx), 1);
    EXPECT_EQ(s.set.cdsSERV[1].servLock, 1);
    EXPECT_EQ(s.locks(), (std::vector<bool>{false, false, true, false, false, false, true}));
    EXPECT_EQ(s.view.selectedCount(), 0u);
    EXPECT_GT(s.hooks.changed, 0);
    s.selectServices({"B"});
    ToggleServiceLocks(s.ctx);
    EXPECT_EQ(s.set.cdsSERV[1].servLock, 0);
    EXPECT_EQ(s.locks(), std::vector<bool>(7, false));
    // The wait display has to be opened first and released last; otherwise it would stay up after
    // the command.
    EXPECT_EQ(s.ui.waits.front().cmd, WaitCommand::Init);
    EXPECT_EQ(s.ui.waits.back().cmd, WaitCommand::Free);
}

TEST(ParentalLocks, EntriesLockTheirServiceOrALockRowOfTheirOwn) {
    Set s;
    // The marker, "B", both streams, the entry without a service and "B" again: B toggles once.
    s.shown.setSelection({0, 2, 3, 4, 5, 6});
    // Six rows are selected but four things are toggled: B once, the two streams and the lost
    // entry. Toggling B for each of its rows would lock it and unlock it again. The marker has
    // nothing to lock.
    EXPECT_EQ(ToggleEntryLocks(s.ctx), 4);
    EXPECT_EQ(s.set.cdsSERV[1].servLock, 1);
    EXPECT_EQ(s.locks(), (std::vector<bool>{false, false, true, true, true, true, true}));
    // B adds no row here since its lock sits in the service. The three rows follow the list order:
    // X, Y, then the lost entry.
    ASSERT_EQ(s.set.cdsLock.size(), 3u);
    const LockRow& x = s.set.cdsLock.rows()[0];
    EXPECT_EQ(x.lockI1, 1);
    EXPECT_EQ(x.lockSID, 0x1234);
    EXPECT_EQ(x.lockString, "http%3a//127.0.0.1/x");
    const LockRow& y = s.set.cdsLock.rows()[1];
    EXPECT_EQ(y.lockI1, 4097);
    // 19 characters of address start plus 300 times "y"; a shortened text would no longer identify
    // the stream.
    EXPECT_EQ(y.lockString.size(), 19u + 300u);  // the whole address
    const LockRow& lost = s.set.cdsLock.rows()[2];
    EXPECT_EQ(lost.lockI1, 1);
    EXPECT_EQ(lost.lockSID, 0x999);
    EXPECT_EQ(lost.lockString, "");

    // A second toggle of one row of B unlocks it everywhere; the stream's row goes.
    s.shown.setSelection({6, 3});
    EXPECT_EQ(ToggleEntryLocks(s.ctx), 2);
    EXPECT_EQ(s.set.cdsSERV[1].servLock, 0);
    // Rows 2 and 6 are free again through B, and row 3 through its removed lock row. Rows 4 and 5
    // were not selected, so their two lock rows remain.
    EXPECT_EQ(s.locks(), (std::vector<bool>{false, false, false, false, true, true, false}));
    EXPECT_EQ(s.set.cdsLock.size(), 2u);

    // A marker alone changes nothing.
    s.hooks.changed = 0;
    s.shown.setSelection({0});
    EXPECT_EQ(ToggleEntryLocks(s.ctx), 0);
    EXPECT_EQ(s.hooks.changed, 0);
}

TEST(ParentalLocks, ClearAllCountsServicesBouquetsAndOtherLocks) {
    Set s;
    for (size_t i = 0; i < 3; ++i)
        s.set.cdsSERV.mutableRow(i).servLock = 1;
    s.set.cdsLock.append(LockRow{1, 0, 1, 0x55, 1, 1, 0, "", ""});
    s.set.cdsLock.append(LockRow{4097, 0, 1, 0x56, 1, 1, 0, "http%3a//a", ""});
    // The locks were written straight into the tables, so the open list must be loaded again
    // before its lock column can show them.
    s.shown.ShowDetails(s.set, BouquetKind::TV, 0);
    EXPECT_TRUE(s.locks()[1]);
    // Three places are emptied and counted apart: the three services, the locked provider bouquet,
    // and the two rows of the lock table.
    const ClearedLocks n = ClearAllLocks(s.ctx);
    EXPECT_EQ(n.services, 3);
    EXPECT_EQ(n.bouquets, 1);
    EXPECT_EQ(n.other, 2);
    EXPECT_EQ(
        s.boxTexts(),
        (Names{"3 locks from services removed,\n1 locks from bouquets removed,\n2 other locks removed."}));
    EXPECT_EQ(s.locks(), std::vector<bool>(7, false));
    EXPECT_FALSE(s.set.tree.providers().child(0).data.Locked);
    EXPECT_EQ(s.set.cdsLock.size(), 0u);
    // Nothing left: nothing changes.
    s.hooks.changed = 0;
    ClearAllLocks(s.ctx);
    EXPECT_EQ(s.hooks.changed, 0);
}

// Each command may change only its own bits. Keep turns 0x1C2 into 0x1C3 and back, and clearing N
// and X takes 0xC0 away, leaving 0x102 with the unknown bit intact.
TEST(ServiceFlags, KeepNewAndTheMarkChangeOnlyTheirBits) {
    Set s;
    s.set.cdsSERV.mutableRow(0).servFlags = 0x1C2;  // H, N, X and a bit the program does not know
    s.set.cdsSERV.mutableRow(0).servFileFlag80 = true;
    s.set.cdsSERV.mutableRow(1).servFlags = kFlagOwnMark;
    // The flags were set directly in the table, so the services view is refreshed before anything
    // is selected in it.
    s.view.refresh();
    s.selectServices({"A", "B"});
    EXPECT_EQ(SetKeepFlag(s.ctx, true), 2);
    EXPECT_EQ(s.set.cdsSERV[0].servFlags, 0x1C3);
    s.selectServices({"A"});
    SetKeepFlag(s.ctx, false);
    EXPECT_EQ(s.set.cdsSERV[0].servFlags, 0x1C2);

    s.hooks.changed = 0;
    s.selectServices({"B"});
    ClearedFlags only = ClearNewAndMarkOfSelected(s.ctx);
    EXPECT_EQ(only.n, 0);
    EXPECT_EQ(only.x, 1);
    EXPECT_EQ(s.hooks.changed, 0);  // the mark is never written
    s.ui.boxes.clear();
    // The earlier call already cleared B, so both counts of 1 come from A. Here the change counter
    // does move, because N belongs to the saved flags.
    const ClearedFlags all = ClearAllNewAndMark(s.ctx);
    EXPECT_EQ(all.n, 1);
    EXPECT_EQ(all.x, 1);
    EXPECT_EQ(s.boxTexts(), (Names{"1 \"N\" and 1 \"X\" flags from services removed."}));
    EXPECT_EQ(s.set.cdsSERV[0].servFlags, 0x102);
    // The 0x80 read from the file is remembered apart from the flags in memory, so 0x102 is
    // written as 0x182 even after the mark is gone.
    EXPECT_EQ(s.set.cdsSERV[0].writtenFlags(), 0x182);  // the file's 0x80 is still written
    EXPECT_GT(s.hooks.changed, 0);
}

// With the radio filter only R and "Lonely Radio" are looked at. R is in a radio bouquet and loses
// its old mark, "Lonely Radio" gets one, and "Lonely TV" stays unmarked although no bouquet holds
// it, because the filter hides it.
TEST(ServiceFlags, MarkingServicesNotInUserBouquetsFollowsTheFilter) {
    Set s;
    s.add("Lonely TV");
    test::EditSet::Service r;
    r.name = "Lonely Radio";
    r.type = 2;
    s.add(r);
    s.set.cdsSERV.mutableRow(2).servFlags = kFlagOwnMark;  // R is in a radio bouquet: cleared
    // Two services were added after the set was made ready, so the view is attached again to take
    // them in.
    s.view.attach(s.set);
    ServiceFilter f;
    f.type = TypeChoice::Radio;
    s.view.setFilter(f);
    EXPECT_EQ(MarkServicesNotInUserbouquets(s.ctx), 1);
    EXPECT_EQ(s.set.cdsSERV[4].servFlags, kFlagOwnMark);
    EXPECT_EQ(s.set.cdsSERV[3].servFlags, 0);
    EXPECT_EQ(s.set.cdsSERV[2].servFlags, 0);
    EXPECT_EQ(s.hooks.changed, 0);
    EXPECT_EQ(s.boxTexts(),
              (Names{"1 services were not found in any userbouquet and are marked with flag \"X\""}));
}

// Locks and flags in opened sets, saved and read again: the lock file holds them.
TEST(LocksSaved, ServiceAndEntryLocksAndFlagsSurviveSaveAndReopen) {
    for (const std::string version : {"v2", "v4"}) {
        SCOPED_TRACE(version);
        const bool v4 = version == "v4";
        test::TempDir dir;
        // Saving writes into the folder, so the test works on a temporary copy and leaves the
        // fixture as it was.
        test::CopyFolder(test::FixturePath(version), dir.path());
        {
            test::OpenedSet a;
            ASSERT_TRUE(a.open(dir.path())) << a.ui.logText();
            ListsContext c = a.ctx();
            // Version 2 locks "Radio Zwei" already; it is unlocked, "Das Erste HD" locked.
            a.selectServices(v4 ? std::vector<std::string>{"ZDF"}
                                : std::vector<std::string>{"Radio Zwei", "Das Erste HD"});
            ASSERT_GE(ToggleServiceLocks(c), 1);
            a.selectServices({"Das Erste HD"});
            ASSERT_EQ(SetKeepFlag(c, true), 1);
            if (v4) {
                // Rows selected earlier would be toggled too, so the selection is emptied before
                // the stream is picked by its kind. The count of 1 also confirms that a stream was
                // found.
                a.shown.clearSelection();
                for (size_t i = 0; i < a.shown.size(); ++i)
                    if (a.shown.row(i).T == kEntryStream4097) a.shown.select(i);
                ASSERT_EQ(ToggleEntryLocks(c), 1);
            }
            ASSERT_TRUE(a.session.save()) << a.ui.logText();
        }
        test::OpenedSet again;
        ASSERT_TRUE(again.open(dir.path())) << again.ui.logText();
        EXPECT_EQ(again.session.lastOpenErrors().total(), 0) << again.ui.logText();
        if (v4) {
            EXPECT_EQ(again.service("ZDF")->servLock, 0);  // it was locked in the file
            // Starts as false, so the test also fails when the stream entry itself is missing
            // after reopening.
            bool streamLocked = false;
            for (const DetRow& r : again.shown.rows())
                if (r.T == kEntryStream4097) streamLocked = r.locked;
            EXPECT_TRUE(streamLocked);
        } else {
            EXPECT_EQ(again.service("Radio Zwei")->servLock, 0);
            EXPECT_EQ(again.service("Das Erste HD")->servLock, 1);
        }
        // Only the keep bit is compared, since the service may carry other flags from the file.
        EXPECT_EQ(again.service("Das Erste HD")->servFlags & kFlagKeep, kFlagKeep);
    }
}

}  // namespace
