/*
 * Checks the bouquet contents list end to end: showing, storing, sorting, deleting, inserting and
 * locating entries, the popup rules, and how numbers and file names for new bouquets are picked.
 * Each test builds its fixture as a local object. The fixture's constructor fills the tables,
 * ShowDetails loads one bouquet into the list, the test acts on that list, and StoreDetails writes
 * it back. Questions take answers queued in ui.answers, so an answer has to be pushed before the
 * call that asks. Boxes, questions, log lines and wait commands are recorded in ui, repaint and
 * change counts in hooks.
 */
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "NewBouquet.h"
#include "Numbers.h"
#include "PopupMenus.h"
#include "ServiceView.h"
#include "ShownBouquet.h"

using namespace kestrova;
using test::EditSet;

namespace {

// The list and the services view are built on the options, ui and hooks inherited from EditSet.
// Base classes are constructed before members, so those exist by the time these two initialisers
// use them. A test that changes options afterwards, such as ConfirmSort, expects the list to
// follow.
struct ShownEnv : EditSet {
    ShownBouquet shown{fileOptions, options, ui, hooks};
    ServiceView view{fileOptions, options, ui, hooks};

    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const DetRow& r : shown.rows())
            out.push_back(r.caption());
        return out;
    }
    // Reads through cellText, so the expected values are the displayed strings, such as "19.2" or
    // "IPTV", and not the stored numbers.
    std::vector<std::string> column(DetCol c) const {
        std::vector<std::string> out;
        for (size_t i = 0; i < shown.size(); ++i)
            out.push_back(shown.cellText(i, c));
        return out;
    }
};

// A TV bouquet holding one entry of every kind.
struct EveryKind : ShownEnv {
    // The order of the appends fixes the row numbers used throughout the tests: 0 marker, 1 plain
    // service, 2 renamed and locked, 3 fastscan marker, 4 sub service, 5 stream, 6 stream of type
    // 4097, 7 terrestrial, 8 cable, 9 alternatives. Inserting a kind in the middle shifts all of
    // those expectations.
    EveryKind() {
        Service s;
        s.name = "Das Erste";
        add(s);
        s.name = "Locked One";
        s.lock = 1;
        add(s);
        // The same Service object is reused, so a field keeps its value until it is set again.
        // Without this reset the remaining services would be locked too.
        s.lock = 0;
        s.name = "Terr";
        s.stc = "t";
        add(s);
        s.name = "Cab";
        s.stc = "c";
        add(s);
        s.name = "Alt Member";
        s.stc = "s";
        add(s);
        // The references are taken after the last add, so they do not depend on whether appending
        // to the services table moves its rows.
        const ServiceRow& ard = set.cdsSERV[0];
        const ServiceRow& locked = set.cdsSERV[1];
        const ServiceRow& terr = set.cdsSERV[2];
        const ServiceRow& cab = set.cdsSERV[3];
        const ServiceRow& alt = set.cdsSERV[4];

        bouquet(BouquetKind::TV, "Favourites", 0, "userbouquet.favourites.tv");
        bouquet(BouquetKind::TV, "Second", 1, "userbouquet.second.tv");
        marker(BouquetKind::TV, 0, "-- News --");
        entry(BouquetKind::TV, 0, ard);
        entry(BouquetKind::TV, 0, locked, kEntryRenamed, "My own name");
        marker(BouquetKind::TV, 0, "fast", kEntryFastscan);
        // Built from the same service as row 1 and then changed. The reference is finished with
        // before the next append to the entry table, and the same holds for group below.
        EntryRow& sub = entry(BouquetKind::TV, 0, ard, kEntryDescribed, "Sub \xC3\xA4");
        sub.Name = sub.Descr;  // a sub service has no service: its own text is its name
        sub.AceNr = 0;
        sub.SID = 0x77;
        stream(BouquetKind::TV, 0, "Web TV", "http%3a//example.org/a");
        stream(BouquetKind::TV, 0, "Web 4097", "http%3a//example.org/b", kEntryStream4097);
        entry(BouquetKind::TV, 0, terr);
        entry(BouquetKind::TV, 0, cab);
        EntryRow& group = entry(BouquetKind::TV, 0, alt);
        group.Name = "My Group";
        group.AltFilename = "alternatives.mygroup.tv";
        // The 4097 stream is locked by a lock row with its URL.
        LockRow lock;
        // Both streams of the bouquet differ in type and URL, and this row matches the second one.
        // The Lock column is therefore expected to be "1" in row 6 and "0" in row 5.
        lock.lockI1 = 4097;
        lock.lockSID = 0x1234;
        lock.lockServType = 1;
        lock.lockString = "http%3a//example.org/b";
        set.cdsLock.append(lock);
        original = set.cdsFTV.rows();
    }
    // A copy of the entry table as first filled, in append order. Later changes to the table do
    // not reach it, so a test can compare a stored bouquet with it index by index.
    std::vector<EntryRow> original;
};

TEST(ShowDetails, RowsOfEveryKindFollowTheLayout) {
    EveryKind e;
    // The last argument is the number of services in the bouquets above. With 15, the first
    // numbered row gets 16. Nine of the ten rows are numbered, which ends the list at 24.
    e.shown.ShowDetails(e.set, BouquetKind::TV, 0, "Favourites", "userbouquet.favourites.tv", 15);
    EXPECT_EQ(e.shown.DetType(), 'T');
    EXPECT_EQ(e.shown.panelCaption(), "TV User Bouquet details");
    EXPECT_FALSE(e.shown.DetChanged());
    EXPECT_EQ(e.captions(),
              (std::vector<std::string>{"-- News --", "Das Erste", "My own name", "fast", "Sub \xC3\xA4",
                                        "Web TV", "Web 4097", "Terr", "Cab", "My Group"}));
    EXPECT_EQ(e.column(DetCol::Type),
              (std::vector<std::string>{"----", "TV", "TV", "----", "TV", "TV", "TV", "TV", "TV", "TV"}));
    EXPECT_EQ(e.column(DetCol::Satpos),
              (std::vector<std::string>{"", "19.2", "19.2", "", "", "IPTV", "IPTV", "T", "C", "19.2"}));
    // The renamed entry shows its own text as caption and the service's name here. Markers, the
    // sub service and streams repeat their caption. Entries of kind n stay blank, including the
    // alternatives group, whose caption is not the service's name either.
    EXPECT_EQ(e.column(DetCol::SecondName),
              (std::vector<std::string>{"-- News --", "", "Locked One", "fast", "Sub \xC3\xA4", "Web TV",
                                        "Web 4097", "", "", ""}));
    // The two locks come from different places: row 2 from the lock field of its service, row 6
    // from the lock row with the stream's URL.
    EXPECT_EQ(e.column(DetCol::Lock),
              (std::vector<std::string>{"0", "0", "1", "0", "0", "0", "1", "0", "0", "0"}));
    // The group in row 9 has the same kind as a plain service. What sets it apart is its AltFile
    // cell, so code that needs to recognise a group cannot go by the kind letter.
    EXPECT_EQ(e.column(DetCol::Kind),
              (std::vector<std::string>{"m", "n", "r", "f", "s", "x", "y", "n", "n", "n"}));
    // Numbers continue from the bouquets above; markers get none, fastscan markers do.
    EXPECT_EQ(e.column(DetCol::ChannelNr),
              (std::vector<std::string>{"", "16", "17", "18", "19", "20", "21", "22", "23", "24"}));
    EXPECT_EQ(e.shown.cellText(1, DetCol::AceNr), "1");
    EXPECT_EQ(e.shown.cellText(4, DetCol::AceNr), "0");
    EXPECT_EQ(e.shown.cellText(9, DetCol::AltFile), "alternatives.mygroup.tv");
    EXPECT_EQ(e.shown.cellText(5, DetCol::StreamURL), "http%3a//example.org/a");
    EXPECT_EQ(e.shown.cellText(1, DetCol::Namespace), "12582912");

    // Fonts and backgrounds.
    EXPECT_EQ(e.shown.rowStyle(0, true, 4).font, DetFont::Red);
    EXPECT_EQ(e.shown.rowStyle(1, true, 4).font, DetFont::Black);
    EXPECT_EQ(e.shown.rowStyle(2, true, 4).font, DetFont::Green);
    // The lock shade wins over the alternating one: row 2 has an even index and would otherwise be
    // shaded like row 8. The second argument picks between the blacklist and the whitelist shade.
    EXPECT_EQ(e.shown.rowStyle(2, true, 4).shade, RowShade::LockedBlacklist);
    EXPECT_EQ(e.shown.rowStyle(2, false, 4).shade, RowShade::LockedWhitelist);
    EXPECT_EQ(e.shown.rowStyle(4, true, 4).font, DetFont::Blue);  // a second name
    EXPECT_EQ(e.shown.rowStyle(5, true, 4).font, DetFont::Olive);
    EXPECT_EQ(e.shown.rowStyle(9, true, 4).font, DetFont::Teal);
    // The third argument decides whether alternatives are marked at all. The same row is teal with
    // 4 and black, like a plain service, with 3.
    EXPECT_EQ(e.shown.rowStyle(9, true, 3).font, DetFont::Black);
    EXPECT_EQ(e.shown.rowStyle(8, true, 4).shade, RowShade::Even);
    EXPECT_EQ(e.shown.rowStyle(7, true, 4).shade, RowShade::Odd);
}

TEST(ShowDetails, StoreWritesTheRowsBackInListOrder) {
    EveryKind e;
    // The reference as read (a stream's type, a spacer's flags, a list's clause) survives a store.
    for (size_t i = 0; i < e.original.size(); ++i) {
        // Writes the same values to the table row and to its copy, so the comparison after the
        // store still holds. Each row gets its own values (row 3 has 5003, 3 and "clause 3"), so a
        // store that mixed up two rows would show.
        for (EntryRow* r : {&e.set.cdsFTV.mutableRow(e.set.cdsFTV.rowsOfSet(0)[i]), &e.original[i]}) {
            r->RefType = 5000 + static_cast<int32_t>(i);
            r->RefFlags = static_cast<int32_t>(i);
            r->RefPath = "clause " + std::to_string(i);
        }
    }
    // This call passes no name, file name or count. The name and file name checked next therefore
    // have to be found from the kind and number alone.
    ASSERT_TRUE(e.shown.ShowDetails(e.set, BouquetKind::TV, 0));
    EXPECT_EQ(e.shown.DetName(), "Favourites");
    EXPECT_EQ(e.shown.DetFileName(), "userbouquet.favourites.tv");
    e.shown.StoreDetails(e.set);
    // The row indexes are looked up again, because a store may have rewritten the rows and indexes
    // from before it need not be valid.
    const std::vector<size_t> rows = e.set.cdsFTV.rowsOfSet(0);
    ASSERT_EQ(rows.size(), e.original.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const EntryRow& a = e.set.cdsFTV[rows[i]];
        const EntryRow& b = e.original[i];
        EXPECT_EQ(a.SeqNr, static_cast<int32_t>(i));
        EXPECT_EQ(a.Name, b.Name) << i;
        EXPECT_EQ(a.Descr, b.Descr) << i;
        EXPECT_EQ(a.key(), b.key()) << i;
        EXPECT_EQ(a.SetNr, 0);
        EXPECT_EQ(a.AceNr, b.AceNr) << i;
        EXPECT_EQ(a.T, b.T) << i;
        EXPECT_EQ(a.AltFilename, b.AltFilename) << i;
        EXPECT_EQ(a.StreamURL, b.StreamURL) << i;
        EXPECT_EQ(a.RefType, b.RefType) << i;
        EXPECT_EQ(a.RefFlags, b.RefFlags) << i;
        EXPECT_EQ(a.RefPath, b.RefPath) << i;
    }
    // Showing again gives the same list; the own name of kind r is still the caption.
    std::vector<std::string> before = e.captions();
    // The second show reads what the store wrote. For kind r this proves that Name and Descr were
    // not swapped or merged on the way: the service's name stays in Name and the user's text in
    // Descr.
    e.shown.ShowDetails(e.set, BouquetKind::TV, 0);
    EXPECT_EQ(e.captions(), before);
    EXPECT_EQ(e.shown.row(2).Descr, "My own name");
    EXPECT_EQ(e.shown.row(2).Name, "Locked One");
}

// A switch changes nothing the services list draws: redrawing it cost a services page each time.
TEST(ShowDetails, ASwitchRedrawsTheContentsListButNotTheServicesList) {
    EveryKind e;
    ASSERT_TRUE(e.shown.ShowDetails(e.set, BouquetKind::TV, 0));
    // The first pass leaves bouquet 0 unedited for bouquet 1, the second leaves an edited bouquet
    // 1 for bouquet 0. Bouquet 1 has no entries, so this also shows that an empty bouquet can be
    // shown and stored.
    for (bool edited : {false, true}) {
        if (edited) e.shown.markChanged();
        // The counters are cleared after markChanged, so that what is counted comes from the store
        // and the show alone.
        e.hooks.repaints = e.hooks.shownChanged = 0;
        e.shown.StoreDetails(e.set);
        ASSERT_TRUE(e.shown.ShowDetails(e.set, BouquetKind::TV, edited ? 0 : 1));
        EXPECT_EQ(e.hooks.repaints, 0) << edited;
        EXPECT_EQ(e.hooks.shownChanged, 1) << edited;
    }
}

TEST(ShowDetails, StoreWithNothingShownLeavesTheTablesAlone) {
    EveryKind e;
    // Nothing has been shown yet. A store that went ahead here would replace a bouquet's rows with
    // an empty list.
    e.shown.StoreDetails(e.set);
    EXPECT_EQ(e.set.cdsFTV.size(), e.original.size());
    // A number without a bouquet makes ShowDetails return false, and the list stays in the state
    // where nothing is shown.
    EXPECT_FALSE(e.shown.ShowDetails(e.set, BouquetKind::TV, 42));
    EXPECT_FALSE(e.shown.shown());
}

TEST(ShowDetails, ServiceCountCountsEveryKindButMarkersAbove) {
    EditSet e;
    ServiceRow& s = e.add("S");
    for (int b = 0; b < 3; ++b) {
        e.bouquet(BouquetKind::TV, std::string(1, static_cast<char>('A' + b)), b);
        for (int i = 0; i < 10; ++i)
            e.entry(BouquetKind::TV, b, s);
        e.marker(BouquetKind::TV, b, "m1");
        e.marker(BouquetKind::TV, b, "f", kEntryFastscan);
    }
    EXPECT_EQ(ServiceCountAbove(e.set, BouquetKind::TV, 0), 0);
    // Each bouquet counts 10 services and 1 fastscan marker, its plain marker being left out. Two
    // bouquets lie above number 2, which gives 2 * 11 = 22.
    EXPECT_EQ(ServiceCountAbove(e.set, BouquetKind::TV, 2), 22);
    EXPECT_EQ(ServiceCountAbove(e.set, BouquetKind::Provider, 2), 0);
}

// ---- Provider bouquets

struct Providers : ShownEnv {
    // The names are added unsorted and in mixed case so that the order on screen can be told from
    // the table order. The second bouquet holds -1, which makes -2 the next free number for a
    // modified bouquet.
    Providers() {
        for (const char* n : {"Zulu", "alpha", "Mike"}) {
            Service s;
            s.name = n;
            ServiceRow& r = add(s);
            entry(BouquetKind::Provider, 5, r);
        }
        bouquet(BouquetKind::Provider, "Scanned", 5);
        bouquet(BouquetKind::Provider, "Made here", -1);
    }
};

TEST(ProviderBouquet, ShownSortedAndKeepsItsNumberUntilChanged) {
    Providers p;
    p.shown.ShowDetails(p.set, BouquetKind::Provider, 5);
    EXPECT_EQ(p.shown.panelCaption(), "Bouquet details");
    // The sort ignores case: a comparison by character code would put "alpha" after "Zulu". This
    // sorting on show is not an edit, so the changed flag, the change counter and the sort column
    // stay untouched. Otherwise just looking at a scanned bouquet would renumber it on the next
    // store.
    EXPECT_EQ(p.captions(), (std::vector<std::string>{"alpha", "Mike", "Zulu"}));
    EXPECT_FALSE(p.shown.DetChanged());
    EXPECT_EQ(p.hooks.changed, 0);
    EXPECT_EQ(p.shown.sortColumn(), ShownBouquet::kNoSortColumn);
    p.shown.StoreDetails(p.set);
    EXPECT_EQ(p.shown.DetSetNr(), 5);
    EXPECT_EQ(p.set.cdsFBQ.rowsOfSet(5).size(), 3u);
    EXPECT_EQ(p.shown.nameHint(),
              "Bouquet name: Scanned\nBouquet number: 5\n(original as scanned by Dreambox)");

    // An edit makes it the program's own: a new negative number, and its node follows.
    p.shown.select(0);
    p.ui.answers.push_back(Answer::Yes);
    EXPECT_EQ(p.shown.deleteSelected(p.set), 1);
    EXPECT_TRUE(p.shown.DetChanged());
    // The renumbering happens in the store, not in the delete. The rows move from set 5 to set -2,
    // two of them after the deletion, and the tree node takes the new number, so node and rows
    // still belong together. The changed flag is then cleared, or the next store would renumber
    // again.
    p.shown.StoreDetails(p.set);
    EXPECT_EQ(p.shown.DetSetNr(), -2);  // -1 is taken
    EXPECT_EQ(p.set.tree.providers().child(0).data.Number, -2);
    EXPECT_FALSE(p.set.cdsFBQ.hasSet(5));
    EXPECT_EQ(p.set.cdsFBQ.rowsOfSet(-2).size(), 2u);
    EXPECT_FALSE(p.shown.DetChanged());
    // The last line of the hint follows the number: 5 was reported as scanned, -2 is reported as
    // modified.
    EXPECT_EQ(p.shown.nameHint(), "Bouquet name: Scanned\nBouquet number: -2\n(modified with Kestrova)");
}

TEST(ProviderBouquet, KeepsItsNumberWhenNoNewOneIsLeft) {
    Providers p;
    // Together with the fixture's -1 this takes every number from -1 to -999. The store then shows
    // one box and keeps the edited bouquet under 5 with its three rows, so no entries are lost.
    for (int n = 2; n <= 999; ++n)
        p.bouquet(BouquetKind::Provider, "P", -n);
    p.shown.ShowDetails(p.set, BouquetKind::Provider, 5);
    p.shown.markChanged();
    p.shown.StoreDetails(p.set);
    EXPECT_EQ(p.shown.DetSetNr(), 5);
    EXPECT_EQ(p.set.cdsFBQ.rowsOfSet(5).size(), 3u);
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].text, "No new bouquet possible. Maximum number of 1000 bouquets is reached.");
}

// ---- Sorting

struct Positions : ShownEnv {
    Positions() {
        // Positions are given in tenths of a degree, with west negative: 192 is shown as "19.2"
        // and -300 as "-30.0".
        auto sat = [&](const char* name, int32_t pos, std::string stc = "s") {
            Service s;
            s.name = name;
            s.pos = pos;
            s.stc = std::move(stc);
            // A lambda without a declared return type would return a copy of the row. std::ref
            // keeps it a reference to the row in the table, and it converts back to ServiceRow&
            // when passed to entry.
            return std::ref(add(s));
        };
        bouquet(BouquetKind::TV, "T", 0);
        entry(BouquetKind::TV, 0, sat("cable", 0, "c"));
        entry(BouquetKind::TV, 0, sat("east 19", 192));
        stream(BouquetKind::TV, 0, "iptv", "u");
        marker(BouquetKind::TV, 0, "Marker");
        entry(BouquetKind::TV, 0, sat("Terr", 0, "t"));
        entry(BouquetKind::TV, 0, sat("west", -300));
        entry(BouquetKind::TV, 0, sat("Bravo", 130));
        // The list starts unsorted in table order: cable, east 19, iptv, Marker, Terr, west,
        // Bravo. Tests that select by index rely on this.
        shown.ShowDetails(set, BouquetKind::TV, 0);
    }
};

TEST(DetSorting, PositionsThenTerrestrialCableAndIptvWithEmptyFirst) {
    Positions p;
    p.ui.answers.push_back(Answer::Yes);
    ASSERT_TRUE(p.shown.columnClick(DetCol::Satpos));
    EXPECT_EQ(p.ui.questions.back().text, "Are you sure you want to sort the services within this bouquet?");
    // The order follows neither the number nor the text. "Terr" and "cable" have position 0 and
    // still come after 192, and by text "C" would precede "T". The marker, which has no position,
    // comes first.
    EXPECT_EQ(p.captions(),
              (std::vector<std::string>{"Marker", "west", "Bravo", "east 19", "Terr", "cable", "iptv"}));
    // Channel numbers are given out again after the sort: west was the fifth numbered entry and is
    // now 1.
    EXPECT_EQ(p.column(DetCol::ChannelNr), (std::vector<std::string>{"", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(p.column(DetCol::Satpos),
              (std::vector<std::string>{"", "-30.0", "13.0", "19.2", "T", "C", "IPTV"}));
    EXPECT_GT(p.hooks.changed, 0);

    // A second click on the same column reverses.
    p.ui.answers.push_back(Answer::Yes);
    ASSERT_TRUE(p.shown.columnClick(DetCol::Satpos));
    // Descending reverses the whole list, so the entry without a position moves to the end as
    // well.
    EXPECT_EQ(p.captions(),
              (std::vector<std::string>{"iptv", "cable", "Terr", "east 19", "Bravo", "west", "Marker"}));
    EXPECT_TRUE(p.shown.sortDescending());

    // "Sort alphabetically" keeps the column and direction of the last click.
    p.shown.sortClick();
    EXPECT_EQ(p.captions().front(), "iptv");
    EXPECT_TRUE(p.shown.DetChanged());
}

TEST(DetSorting, FreshBouquetSortsByNameThenAClickOnNameReverses) {
    Positions p;
    p.options.ConfirmSort = false;
    p.shown.sortClick();
    EXPECT_EQ(p.captions(),
              (std::vector<std::string>{"Bravo", "cable", "east 19", "iptv", "Marker", "Terr", "west"}));
    EXPECT_EQ(p.shown.sortColumn(), 0);
    // sortClick on a list without a sort column chose column 0, ascending. A click on the service
    // column counts as the second click on that same column and therefore reverses.
    ASSERT_TRUE(p.shown.columnClick(DetCol::Service));
    EXPECT_TRUE(p.shown.sortDescending());
    EXPECT_EQ(p.captions().front(), "west");
    EXPECT_TRUE(p.ui.questions.empty());
}

TEST(DetSorting, NoOrNumberColumnLeavesTheList) {
    Positions p;
    std::vector<std::string> before = p.captions();
    // The one queued answer is used up by the click on the service column. The click on the number
    // column is refused without needing an answer. Neither may record a sort column, or the next
    // click would start out descending.
    p.ui.answers.push_back(Answer::No);
    EXPECT_FALSE(p.shown.columnClick(DetCol::Service));
    EXPECT_FALSE(p.shown.columnClick(DetCol::ChannelNr));
    EXPECT_EQ(p.captions(), before);
    EXPECT_EQ(p.shown.sortColumn(), ShownBouquet::kNoSortColumn);
}

TEST(DetSorting, SelectionFollowsItsRows) {
    Positions p;
    p.options.ConfirmSort = false;
    p.shown.setSelection({1});  // "east 19"
    // The sort moves "east 19" from index 1 to index 2, behind Bravo and cable. The selection and
    // the current row have to be mapped to the new index, otherwise a following delete would hit
    // another entry.
    p.shown.columnClick(DetCol::Service);
    ASSERT_EQ(p.shown.selectedCount(), 1u);
    EXPECT_EQ(p.shown.row(*p.shown.firstSelected()).caption(), "east 19");
    EXPECT_EQ(p.shown.currentRow(), p.shown.firstSelected());
}

// ---- Deleting

TEST(DetDelete, AsksAlwaysDeletesRowsAndTableRowsAndRenumbers) {
    Positions p;
    p.options.ConfirmDelete = false;  // the question is asked anyway
    p.shown.setSelection({0, 1, 2});
    p.ui.answers.push_back(Answer::No);
    EXPECT_EQ(p.shown.deleteSelected(p.set), 0);
    EXPECT_EQ(p.ui.questions.back().text, "Are you sure you want to delete 3 services from this bouquet?");
    EXPECT_EQ(p.shown.size(), 7u);

    p.ui.answers.push_back(Answer::Yes);
    // The deletion works on the list and the entry table together, without a store: 7 rows less 3
    // leaves 4 in both. The remaining rows are numbered anew.
    EXPECT_EQ(p.shown.deleteSelected(p.set), 3);
    EXPECT_EQ(p.captions(), (std::vector<std::string>{"Marker", "Terr", "west", "Bravo"}));
    EXPECT_EQ(p.column(DetCol::ChannelNr), (std::vector<std::string>{"", "1", "2", "3"}));
    EXPECT_EQ(p.set.cdsFTV.rowsOfSet(0).size(), 4u);
    EXPECT_EQ(p.ui.boxes.back().text, "3 entries deleted");
    EXPECT_TRUE(p.ui.logged("Service cable deleted from User Bouquet T"));
    EXPECT_TRUE(p.ui.logged("Service iptv deleted from User Bouquet T"));
    EXPECT_EQ(p.ui.waits.front().cmd, WaitCommand::Init);
    EXPECT_EQ(p.ui.waits.back().cmd, WaitCommand::Free);
    EXPECT_TRUE(p.shown.DetChanged());

    p.shown.select(0);
    p.ui.answers.push_back(Answer::Yes);
    p.shown.deleteSelected(p.set);
    // A single deletion is reported with the entry's name, several with their count.
    EXPECT_EQ(p.ui.boxes.back().text, "Entry Marker deleted");

    p.options.ShowResultMsg = false;
    // The question goes to ui.questions and not to ui.boxes, so an unchanged box count means that
    // the result message was left out.
    size_t boxes = p.ui.boxes.size();
    p.shown.select(0);
    p.ui.answers.push_back(Answer::Yes);
    p.shown.deleteSelected(p.set);
    EXPECT_EQ(p.ui.boxes.size(), boxes);
}

TEST(DetDelete, StopsAtAnEntryWithoutTableRow) {
    Positions p;
    // A row the table does not hold (as a faulty command would leave it).
    p.set.cdsFTV.eraseIf([](const EntryRow& e) { return e.Name == "east 19"; });
    p.shown.setSelection({0, 1, 2});
    p.ui.answers.push_back(Answer::Yes);
    // Entries are deleted one at a time in list order. cable goes, the lookup for "east 19" fails
    // and the loop ends, so iptv is not reached and the result is 1. The wait window still has to
    // be freed on this path.
    EXPECT_EQ(p.shown.deleteSelected(p.set), 1);
    EXPECT_EQ(p.ui.boxes.back().text, "Delete User Bouquet: east 19 from list T not found ....");
    EXPECT_EQ(p.ui.boxes.back().kind, BoxKind::Info);
    EXPECT_EQ(p.captions().front(), "east 19");  // entries deleted before it stay deleted
    EXPECT_EQ(p.ui.waits.back().cmd, WaitCommand::Free);
}

TEST(DetInsert, RowsAddedGetTableRowsAtOnce) {
    Positions p;
    EntryRow e;
    e.Name = "Added";
    e.SID = 99;
    e.ServType = 1;
    e.T = kEntryService;
    // Inserting at 1 puts the new row behind cable, which is number 1, so it becomes number 2 and
    // the later ones move up. The table row can be found right away, which a later delete depends
    // on.
    p.shown.insertRows(p.set, 1, {p.shown.makeRow(p.set, e)});
    EXPECT_EQ(p.shown.row(1).caption(), "Added");
    EXPECT_EQ(p.shown.row(1).channelNr, 2);
    EXPECT_GE(p.set.cdsFTV.find(0, e.key()), 0);
    EXPECT_TRUE(p.shown.DetChanged());
}

// ---- Locating

TEST(DetLocate, SelectsTheServiceWithinTheFilterOrExplains) {
    EveryKind e;
    e.view.attach(e.set);
    e.shown.ShowDetails(e.set, BouquetKind::TV, 0);
    e.shown.select(1);  // "Das Erste"
    // The result is a row index in the services view, empty when nothing was found. On success
    // that row becomes the view's whole selection.
    auto row = e.shown.locateInServices(e.view);
    ASSERT_TRUE(row);
    EXPECT_EQ(e.view.service(*row).servCleanName, "Das Erste");
    EXPECT_EQ(e.view.selection(), std::vector<size_t>{*row});

    ServiceFilter f;
    f.system = SystemChoice::DVBT;
    // Das Erste is a satellite service, so the terrestrial filter hides it. A failed search also
    // leaves the view without a selection, so no unrelated service looks like the match.
    e.view.setFilter(f);
    EXPECT_FALSE(e.shown.locateInServices(e.view));
    EXPECT_EQ(e.ui.boxes.back().kind, BoxKind::Error);
    EXPECT_EQ(
        e.ui.boxes.back().text,
        "The service you selected in the details panel is currently not available in the services panel\ndue "
        "to the there made selection on type or satellite");
    EXPECT_EQ(e.view.selectedCount(), 0u);

    // The filter is still set, yet the message is about the kind of entry. The kind is thus judged
    // before the search, and a stream or sub service is not blamed on the filter.
    e.shown.select(5);
    e.shown.locateInServices(e.view);
    EXPECT_EQ(e.ui.boxes.back().text,
              "The entry you selected in the details panel is not a regular service but a \"streaming "
              "service\",\nwhich means there is no corresponding service definition.");
    e.shown.select(4);
    e.shown.locateInServices(e.view);
    EXPECT_EQ(e.ui.boxes.back().text,
              "The entry you selected in the details panel is not a regular service but a \"sub "
              "service\",\nwhich means there is no corresponding service definition.");
    size_t boxes = e.ui.boxes.size();
    e.shown.select(0);
    // A marker is passed over without any box.
    e.shown.locateInServices(e.view);
    EXPECT_EQ(e.ui.boxes.size(), boxes);
}

TEST(DetHint, UserBouquetNamesItsFile) {
    EveryKind e;
    e.shown.ShowDetails(e.set, BouquetKind::TV, 0);
    EXPECT_EQ(e.shown.nameHint(),
              "Bouquet name: Favourites\nBouquet number: 0\nFilename: userbouquet.favourites.tv");
}

// ---- Popup

TEST(DetPopupRules, EnableByTheFirstSelectedEntry) {
    EveryKind e;
    e.shown.ShowDetails(e.set, BouquetKind::TV, 0);
    PopupContext ctx;
    ctx.setLoaded = true;
    ctx.playerAvailable = true;
    e.options.EnableZAP = true;
    // Works the popup state out anew on each call. It captures by reference, so later changes to
    // the selection, the options and ctx take effect at the next st().
    auto st = [&] { return DetPopup(e.shown, e.options, ctx, e.ui); };

    auto none = st();
    EXPECT_FALSE(none.deleteEntry.enabled);
    EXPECT_TRUE(none.sortAlphabetically.enabled);
    EXPECT_FALSE(none.paste.enabled);
    EXPECT_TRUE(none.iptv.visible && none.iptv.enabled && none.iptvAdd.enabled);
    EXPECT_FALSE(none.iptvPaste.enabled);

    e.shown.select(1);  // a service
    auto n = st();
    EXPECT_TRUE(n.zap.enabled && n.locate.enabled && n.toggleLock.enabled && n.rename.enabled &&
                n.format.enabled);
    EXPECT_TRUE(n.addAlternatives.visible && n.addAlternatives.enabled);
    EXPECT_TRUE(n.stream.enabled && n.assignPicon.enabled);
    // With || inside EXPECT_FALSE, every one of the listed entries has to be disabled. The checks
    // below use the same form.
    EXPECT_FALSE(n.editMarkerText.enabled || n.iptvEdit.enabled);

    e.shown.select(0);  // a marker
    auto m = st();
    EXPECT_TRUE(m.editMarkerText.enabled);
    EXPECT_FALSE(m.toggleLock.enabled || m.rename.enabled || m.assignPicon.enabled || m.stream.enabled);
    EXPECT_TRUE(m.zap.enabled);  // the zap command itself refuses markers

    e.shown.select(3);  // a fastscan marker is a marker, but not kind m
    EXPECT_FALSE(st().editMarkerText.enabled);

    e.shown.select(4);  // kind s
    auto s = st();
    EXPECT_FALSE(s.toggleLock.enabled || s.rename.enabled || s.stream.enabled);

    e.shown.select(6);  // kind y
    auto y = st();
    EXPECT_FALSE(y.zap.enabled || y.rename.enabled || y.stream.enabled);
    EXPECT_TRUE(y.iptvEdit.enabled && y.toggleLock.enabled);

    e.shown.select(9);  // alternatives
    auto a = st();
    EXPECT_FALSE(a.rename.enabled || a.addAlternatives.enabled);
    // With version 3 a group is treated like a plain entry and may be renamed, in line with its
    // black font in that version. The alternatives and iptv entries are then hidden, not just
    // disabled.
    ctx.settingsVersion = 3;
    auto a3 = st();
    EXPECT_TRUE(a3.rename.enabled);
    EXPECT_FALSE(a3.addAlternatives.visible || a3.iptv.visible);

    // With two rows selected, commands that work on a set of rows stay enabled, while those
    // needing one particular row are off. Paste depends on the clipboard flag set below and not on
    // the selection.
    e.shown.setSelection({1, 2});
    ctx.settingsVersion = 4;
    ctx.clipboardHasPrivate = true;
    auto two = st();
    EXPECT_TRUE(two.deleteEntry.enabled && two.format.enabled && two.paste.enabled &&
                two.removePicon.enabled);
    EXPECT_FALSE(two.rename.enabled || two.locate.enabled || two.insertMarker.enabled || two.zap.enabled);

    ctx.playerAvailable = false;
    EXPECT_FALSE(st().stream.visible);
}

TEST(DetPopupRules, ProviderBouquetHidesMarkerAndNameEntries) {
    Providers p;
    p.shown.ShowDetails(p.set, BouquetKind::Provider, 5);
    p.shown.select(0);
    PopupContext ctx;
    ctx.setLoaded = true;
    auto st = DetPopup(p.shown, p.options, ctx, p.ui);
    // Hidden and disabled are kept apart here: marker, rename and format entries vanish for a
    // provider bouquet, while iptv stays visible but cannot be used.
    EXPECT_FALSE(st.insertMarker.visible || st.rename.visible || st.format.visible ||
                 st.editMarkerText.visible);
    EXPECT_FALSE(st.markerSeparatorsVisible);
    EXPECT_TRUE(st.iptv.visible);
    EXPECT_FALSE(st.iptv.enabled || st.addAlternatives.visible);
}

// ---- New bouquets

TEST(NewBouquetNumbers, LowestFreeNumberAndFirstFreeFileName) {
    EditSet e;
    e.bouquet(BouquetKind::TV, "a", 0, "userbouquet.ace00.tv");
    e.bouquet(BouquetKind::TV, "b", 1, "userbouquet.ace01.tv");
    e.bouquet(BouquetKind::TV, "c", 3, "userbouquet.ACE02.tv");  // upper case blocks nothing
    auto tv = NewBouquet(e.set, BouquetKind::TV, e.ui);
    ASSERT_TRUE(tv);
    // The number and the file name are searched for separately. Numbers 0, 1 and 3 are taken,
    // which leaves 2. The names ace00 and ace01 are taken, and ACE02 does not count as ace02.
    EXPECT_EQ(tv->Number, 2);
    EXPECT_EQ(tv->FileName, "userbouquet.ace02.tv");
    EXPECT_FALSE(tv->Locked);

    auto radio = NewBouquet(e.set, BouquetKind::Radio, e.ui);
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->Number, 0);
    EXPECT_EQ(radio->FileName, "userbouquet.ace00.radio");

    e.bouquet(BouquetKind::Provider, "p", -1);
    e.bouquet(BouquetKind::Provider, "p", -3);
    e.bouquet(BouquetKind::Provider, "scanned", 2);
    auto p = NewBouquet(e.set, BouquetKind::Provider, e.ui);
    ASSERT_TRUE(p);
    // Provider numbers are tried downwards from -1. With -1 and -3 taken the gap at -2 is used,
    // the scanned bouquet's positive number plays no part, and no file name is given.
    EXPECT_EQ(p->Number, -2);
    EXPECT_EQ(p->FileName, "");
}

TEST(NewBouquetNumbers, NumbersStillHeldByTableRowsAreTaken) {
    EditSet e;
    ServiceRow& s = e.add("S");
    e.bouquet(BouquetKind::TV, "a", 0, "userbouquet.ace00.tv");
    e.entry(BouquetKind::TV, 1, s);  // rows without a bouquet
    e.entry(BouquetKind::Provider, -1, s);
    // Number 1 has entries but no bouquet. Handing it out would make those leftover entries the
    // contents of the new bouquet, so the search goes on to 2.
    EXPECT_EQ(NewBouquet(e.set, BouquetKind::TV, e.ui)->Number, 2);
    EXPECT_EQ(NewBouquet(e.set, BouquetKind::Provider, e.ui)->Number, -2);
    // Only the same kind's rows count.
    EXPECT_EQ(NewBouquet(e.set, BouquetKind::Radio, e.ui)->Number, 0);
}

TEST(NewBouquetNumbers, LimitsShowTheirBoxes) {
    EditSet e;
    for (int n = 1; n <= 999; ++n)
        e.bouquet(BouquetKind::Provider, "p", -n);
    EXPECT_FALSE(NewBouquet(e.set, BouquetKind::Provider, e.ui));
    ASSERT_EQ(e.ui.boxes.size(), 1u);
    EXPECT_EQ(e.ui.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(e.ui.boxes[0].text, "No new bouquet possible. Maximum number of 1000 bouquets is reached.");

    // User bouquets count from 0 upwards, so this fills 0 to 1000. The names do not have the ace
    // form, which leaves the number limit as the reason for the refusal.
    for (int n = 0; n <= 1000; ++n)
        e.bouquet(BouquetKind::Radio, "r", n, "userbouquet.r" + std::to_string(n) + ".radio");
    EXPECT_FALSE(NewBouquet(e.set, BouquetKind::Radio, e.ui));
    EXPECT_EQ(e.ui.boxes.back().text, "No new bouquet possible. Maximum number of 1000 bouquets is reached.");
}

TEST(NewBouquetNumbers, AllFileNamesTaken) {
    EditSet e;
    // Takes every name from userbouquet.ace00.tv to userbouquet.fffff.tv, the range of the
    // five-digit hex counter. All these bouquets share number 0, so numbers are still free and it
    // is the file name search that fails.
    for (int32_t i = 0xACE00; i <= 0xFFFFF; ++i)
        e.bouquet(BouquetKind::TV, "t", 0, "userbouquet." + HexLower(i, 5) + ".tv");
    EXPECT_FALSE(NewBouquet(e.set, BouquetKind::TV, e.ui));
    EXPECT_EQ(e.ui.boxes.back().text, "Maximum number of 340.479 tv user bouquets reached.");
}

}  // namespace
