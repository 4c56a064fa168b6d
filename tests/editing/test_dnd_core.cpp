/*
 * Exercises drag and drop in the bouquet editor: moving rows inside the contents list, dropping
 * services, entries or whole bouquets onto the list or the tree, the accept rules, and
 * auto-scrolling near the edges. Apart from the pure order and scroll tests, a test builds its own
 * small set, shows a bouquet, sets a selection and hands the shared context to a drop function. It
 * then compares the shown list, the tables behind it, and the recorded questions, message boxes,
 * log lines and change notices. The shown list and its table can differ after an edit: showing
 * another bouquet stores the list, so several tests switch bouquets before they read the table.
 */
#include <gtest/gtest.h>

#include "DndTestSupport.h"
#include "DragDrop.h"

using namespace kestrova;
using test::DndEnv;

namespace {

using Names = std::vector<std::string>;

// TV bouquets "Fav" (A, B, a marker, C), "Second" (D, E) and "Third" (H); a radio bouquet; the
// provider bouquets "Alpha" (read from "bouquets") and "Beta".
struct Lists : DndEnv {
    // Services come first because entries are built from rows found by name, and ready() comes
    // last, once the whole set is in place. The tables address a bouquet by its number, not by its
    // place in the tree: provider(0) is Alpha with number 3 and provider(1) is Beta with number
    // -1.
    Lists() {
        for (const char* n : {"A", "B", "C", "D", "E", "F", "G", "H"})
            add(n);
        Service r;
        r.name = "R1";
        r.type = 2;
        add(r);
        bouquet(BouquetKind::TV, "Fav", 0, "userbouquet.ace00.tv");
        bouquet(BouquetKind::TV, "Second", 1, "userbouquet.ace01.tv");
        bouquet(BouquetKind::TV, "Third", 2, "userbouquet.ace02.tv");
        entry(BouquetKind::TV, 0, service("A"));
        entry(BouquetKind::TV, 0, service("B"));
        marker(BouquetKind::TV, 0, "-- News --");
        entry(BouquetKind::TV, 0, service("C"));
        entry(BouquetKind::TV, 1, service("D"));
        entry(BouquetKind::TV, 1, service("E"));
        entry(BouquetKind::TV, 2, service("H"));
        bouquet(BouquetKind::Radio, "Radio", 0, "userbouquet.ace00.radio");
        entry(BouquetKind::Radio, 0, service("R1"));
        bouquet(BouquetKind::Provider, "Alpha", 3);
        bouquet(BouquetKind::Provider, "Beta", -1);
        entry(BouquetKind::Provider, 3, service("F"));
        ready();
    }
    // Looks a service up by its cleaned name and throws when there is none, so a mistyped name
    // stops the test instead of silently testing the wrong row.
    const ServiceRow& service(const std::string& name) {
        for (const ServiceRow& s : set.cdsSERV.rows())
            if (s.servCleanName == name) return s;
        throw std::runtime_error(name);
    }
};

// The result lists old row indices in their new order, and the target is also an index into the
// old list. With 9 rows, moving row 1 to target 4 gives 0, 2, 3, 1, 4: the moved row ends at index
// 3, directly above old row 4. Taking the row out first therefore must not shift the target.
TEST(DndMoveOrder, SelectedRowsLandAboveTheDropRowInListOrder) {
    struct Case {
        size_t count;
        std::vector<size_t> selected;
        size_t target;
        std::vector<size_t> order;
        // False when the resulting order equals the old one, as for an empty selection or a single
        // row dropped on itself; callers can then skip the edit.
        bool moved;
    };
    const std::vector<Case> cases{
        {9, {5, 7}, 2, {0, 1, 5, 7, 2, 3, 4, 6, 8}, true},
        {9, {1}, 4, {0, 2, 3, 1, 4, 5, 6, 7, 8}, true},
        // A selected row at the drop row stays; rows from below land above it.
        {9, {2, 5}, 2, {0, 1, 5, 2, 3, 4, 6, 7, 8}, true},
        {9, {3}, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
        // The end of the list.
        {5, {0, 1}, 5, {2, 3, 4, 0, 1}, true},
        {5, {4}, 0, {4, 0, 1, 2, 3}, true},
        {9, {0, 8}, 4, {1, 2, 3, 0, 8, 4, 5, 6, 7}, true},
        {3, {}, 1, {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        bool moved = false;
        EXPECT_EQ(MovedOrder(c.count, c.selected, c.target, &moved), c.order) << "target " << c.target;
        EXPECT_EQ(moved, c.moved) << "target " << c.target;
    }
}

// The list starts as A, B, marker, C. Dropping rows 0 and 3 on row 2 puts A and C above the
// marker, which gives B, A, C, marker. Channel numbers are then counted again from the top, and
// the marker takes 0 without using up a number.
TEST(DndContents, MovedEntriesAreRenumberedAndStoredInTheirNewOrder) {
    Lists l;
    l.show(l.tv(0));
    l.shown.setSelection({0, 3});
    EXPECT_TRUE(MoveWithinContents(l.ctx, 2));
    EXPECT_EQ(l.captions(), (Names{"B", "A", "C", "-- News --"}));
    EXPECT_EQ(l.channels(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(l.shown.selectedCount(), 0u);
    EXPECT_TRUE(l.shown.DetChanged());
    EXPECT_GT(l.hooks.changed, 0);

    // A drop of the one selected row onto itself changes nothing.
    const int changed = l.hooks.changed;
    l.shown.setSelection({1});
    EXPECT_FALSE(MoveWithinContents(l.ctx, 1));
    EXPECT_EQ(l.hooks.changed, changed);

    // Switching to another bouquet stores the one being left, so only after this line is the table
    // expected to hold the moved order.
    l.show(l.tv(1));
    EXPECT_EQ(l.tableNames(BouquetKind::TV, 0), (Names{"B", "A", "C", "-- News --"}));
}

// A and B are already in Fav, so three of the five dropped services are added whichever answer
// comes first. The answer decides only how often the user is asked: No leads to a second question
// for B, while Yes skips B without asking. Neither answer adds the duplicate.
TEST(DndContents, DroppedServicesAskAboutDuplicatesAndLandAtTheDropRow) {
    for (Answer first : {Answer::No, Answer::Yes}) {
        Lists l;
        l.show(l.tv(0));
        l.shown.setSelection({0});
        l.selectServices({"A", "B", "F", "G", "H"});
        l.ui.answers = {first, Answer::No};
        EXPECT_EQ(DropServicesOnContents(l.ctx, 1), 3);
        // Yes to the first duplicate silences the question for the rest of this drop.
        EXPECT_EQ(l.ui.questions.size(), first == Answer::Yes ? 1u : 2u);
        EXPECT_EQ(
            l.ui.questions[0].text,
            "Service A already exists in bouquet Fav\n\nSkip this warning for the remainder of this action?");
        // The drop on row 1 inserts F, G and H between A and B. They become the new selection in
        // place of row 0, and the last of them, row 3, becomes the current row.
        EXPECT_EQ(l.captions(), (Names{"A", "F", "G", "H", "B", "-- News --", "C"}));
        EXPECT_EQ(l.channels(), (std::vector<int>{1, 2, 3, 4, 5, 0, 6}));
        EXPECT_EQ(l.shown.selection(), (std::vector<size_t>{1, 2, 3}));
        EXPECT_EQ(l.shown.currentRow(), 3u);
        EXPECT_EQ(l.view.selectedCount(), 0u);
        EXPECT_EQ(l.ui.logCount("added to list Fav"), 3u);
        EXPECT_TRUE(l.ui.logged("Service G added to list Fav"));
        EXPECT_EQ(l.boxTexts(), (Names{"3 Services added to Bouquet Fav"}));
        // The table sees the new entries at once; the next store writes the list's order.
        EXPECT_GE(l.set.cdsFTV.find(0, l.service("G").key()), 0);
        EXPECT_TRUE(l.shown.DetChanged());
        l.show(l.tv(1));
        EXPECT_EQ(l.tableNames(BouquetKind::TV, 0), (Names{"A", "F", "G", "H", "B", "-- News --", "C"}));
    }
}

// With duplicates allowed, D is added a second time and no question appears. An absent drop row
// means the end of the list, while row 0 puts the service above everything.
TEST(DndContents, DuplicatesAllowedAndDropsBelowTheLastRowOrAboveTheFirst) {
    Lists l;
    l.fileOptions.AllowDuplicates = true;
    l.show(l.tv(1));  // below Fav's three services
    l.selectServices({"D"});
    EXPECT_EQ(DropServicesOnContents(l.ctx, std::nullopt), 1);
    EXPECT_TRUE(l.ui.questions.empty());
    EXPECT_EQ(l.captions(), (Names{"D", "E", "D"}));
    // Numbering runs on across the TV bouquets: Fav uses 1 to 3 and its marker none, so Second
    // starts at 4 and the added D gets 6.
    EXPECT_EQ(l.channels(), (std::vector<int>{4, 5, 6}));
    l.selectServices({"G"});
    EXPECT_EQ(DropServicesOnContents(l.ctx, 0), 1);
    EXPECT_EQ(l.captions(), (Names{"G", "D", "E", "D"}));
    EXPECT_EQ(l.shown.row(0).T, kEntryService);
    EXPECT_EQ(l.shown.row(0).satPos, "19.2");
    EXPECT_EQ(l.shown.row(0).SetNr, 1);
}

// A is refused as a duplicate, so there is no new row to select and the drop row 2 is selected
// instead. The summary box still appears with a count of 0, but neither the list nor the set is
// marked as changed.
TEST(DndContents, NothingDroppedLeavesTheRowUnderThePointerSelected) {
    Lists l;
    l.show(l.tv(0));
    l.selectServices({"A"});
    l.ui.answers = {Answer::No};
    EXPECT_EQ(DropServicesOnContents(l.ctx, 2), 0);
    EXPECT_EQ(l.shown.selection(), (std::vector<size_t>{2}));
    EXPECT_EQ(l.boxTexts(), (Names{"0 Services added to Bouquet Fav"}));
    EXPECT_FALSE(l.shown.DetChanged());
    EXPECT_EQ(l.hooks.changed, 0);
}

// No bouquet is passed as the dragged one: the drop takes the tree's current item, so show()
// decides what moves. The tv(n) helper goes by the present position in the tree, which means that
// after the first move tv(0) is Second and no longer Fav.
TEST(DndTree, BouquetMovesJustAboveTheTargetAndTheShownOneIsRenumbered) {
    Lists l;
    l.show(l.tv(1));  // Second, after Fav's three services
    EXPECT_EQ(l.channels(), (std::vector<int>{4, 5}));
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Bouq, l.tv(0)), 1);
    EXPECT_EQ(l.texts(BouquetKind::TV), (Names{"Second", "Fav", "Third"}));
    // Second now stands before Fav, so its numbers drop from 4 and 5 to 1 and 2 in the list that
    // is already open.
    EXPECT_EQ(l.channels(), (std::vector<int>{1, 2}));
    EXPECT_GT(l.hooks.changed, 0);
    // From above, onto a later bouquet: it lands just above that one.
    l.show(l.tv(0));
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Bouq, l.tv(2)), 1);
    EXPECT_EQ(l.texts(BouquetKind::TV), (Names{"Fav", "Second", "Third"}));
    EXPECT_EQ(l.channels(), (std::vector<int>{4, 5}));
}

// A drop onto a bouquet of another kind copies instead of moving. The copy goes above the target,
// keeps the lock, and gets a number and file name of its own: Radio already holds number 0 and
// ace00, so Fav becomes number 1 in ace01.
TEST(DndTree, BouquetCopiedIntoTheOtherKindKeepsOrderAndStreamsButNotAlternatives) {
    Lists l;
    l.stream(BouquetKind::TV, 0, "Web TV", "http%3a//example.org/a", kEntryStream4097);
    l.set.cdsFTV.mutableRow(3).AltFilename = "alternatives.c.tv";  // C's entry
    l.set.tree.tv().child(0).data.Locked = true;
    l.show(l.tv(0));
    // An unsaved move of the shown bouquet is copied as it stands.
    l.shown.setSelection({3});
    // C moves to the top of the shown list only. The copy can start with C only if that pending
    // order is taken into account before the entries are read.
    MoveWithinContents(l.ctx, 0);
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Bouq, l.radio(0)), 1);

    ASSERT_EQ(l.texts(BouquetKind::Radio), (Names{"Fav", "Radio"}));
    const BouquetNode& copy = l.set.tree.radio().child(0);
    EXPECT_EQ(copy.data.FileName, "userbouquet.ace01.radio");
    EXPECT_EQ(copy.data.Number, 1);
    EXPECT_TRUE(copy.data.Locked);
    EXPECT_EQ(l.tableNames(BouquetKind::Radio, 1), (Names{"C", "A", "B", "-- News --", "Web TV"}));
    std::vector<std::string> alts, urls;
    for (size_t p : l.set.cdsFRD.rowsOfSet(1)) {
        alts.push_back(l.set.cdsFRD[p].AltFilename);
        urls.push_back(l.set.cdsFRD[p].StreamURL);
    }
    EXPECT_EQ(alts, (Names{"", "", "", "", ""}));
    EXPECT_EQ(urls, (Names{"", "", "", "", "http%3a//example.org/a"}));
    EXPECT_EQ(l.set.cdsFRD[l.set.cdsFRD.rowsOfSet(1).back()].T, kEntryStream4097);
    // The original keeps its alternatives; the copy is selected and shown.
    EXPECT_EQ(l.set.cdsFTV[l.set.cdsFTV.rowsOfSet(0).front()].AltFilename, "alternatives.c.tv");
    EXPECT_TRUE(l.shown.shows(BouquetKind::Radio, 1));
    EXPECT_EQ(l.shown.size(), 5u);
    EXPECT_EQ(l.tree.current(), l.radio(0));
    EXPECT_TRUE(l.ui.logged("Bouquet Fav copied from TV User Bouquets to Radio User Bouquets"));
    EXPECT_EQ(l.boxTexts(), (Names{"Bouquet Fav copied from TV User Bouquets to Radio User Bouquets"}));
}

// Provider bouquets take plain service entries only, so the marker and the renamed "My D" are left
// out and A, B and C remain. The drop is on Alpha, yet the copy ends up third, because the place
// follows from the name and not from the target. Its number is -2, one below Beta's -1, and it has
// no file name.
TEST(DndTree, CopyIntoProvidersKeepsEntriesWithoutTextAndSortsIn) {
    Lists l;
    l.entry(BouquetKind::TV, 0, l.service("D"), kEntryRenamed, "My D");
    l.show(l.tv(0));
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Bouq, l.provider(0)), 1);
    EXPECT_EQ(l.texts(BouquetKind::Provider), (Names{"Alpha", "Beta", "Fav"}));
    const BouquetNode& copy = l.set.tree.providers().child(2);
    EXPECT_EQ(copy.data.Number, -2);
    EXPECT_EQ(copy.data.FileName, "");
    EXPECT_EQ(l.tableNames(BouquetKind::Provider, -2), (Names{"A", "B", "C"}));
}

// The rule is checked twice, in the accept test and in the drop itself, so a drop that arrives
// without a previous accept check still changes nothing.
TEST(DndTree, ProviderOntoProviderIsRefusedAndChangesNothing) {
    Lists l;
    l.show(l.provider(1));
    EXPECT_FALSE(TreeAccepts(DragSource::Bouq, l.provider(0), l.tree.current()));
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Bouq, l.provider(0)), 0);
    EXPECT_EQ(l.texts(BouquetKind::Provider), (Names{"Alpha", "Beta"}));
    EXPECT_EQ(l.hooks.changed, 0);
}

// Second is not on screen, so the new entries go straight into its table behind D and E, and the
// open list of Fav stays as it was. The user gets a summary box but no log line for each service.
TEST(DndTree, ServicesOnABouquetNotShownFollowItsRowsWithoutLogLines) {
    Lists l;
    l.show(l.tv(0));
    l.selectServices({"F", "G", "H"});
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Serv, l.tv(1)), 3);
    EXPECT_EQ(l.tableNames(BouquetKind::TV, 1), (Names{"D", "E", "F", "G", "H"}));
    std::vector<int32_t> seq;
    for (size_t p : l.set.cdsFTV.rowsOfSet(1))
        seq.push_back(l.set.cdsFTV[p].SeqNr);
    // Sorted and without equal neighbours together mean strictly rising sequence numbers, so the
    // added rows have one definite order behind the existing ones.
    EXPECT_TRUE(std::is_sorted(seq.begin(), seq.end()));
    EXPECT_EQ(std::adjacent_find(seq.begin(), seq.end()), seq.end());
    EXPECT_FALSE(l.ui.logged("added to Bouquet"));
    EXPECT_EQ(l.boxTexts(), (Names{"3 Services added to Bouquet Second"}));
    EXPECT_EQ(l.captions(), (Names{"A", "B", "-- News --", "C"}));
    EXPECT_EQ(l.view.selectedCount(), 0u);
    EXPECT_GT(l.hooks.changed, 0);
}

// Dropping on the tree item of the bouquet that is open inserts the services at the top of its
// list, not at the end as for a bouquet that is not shown. They arrive as F, G although they were
// named G, F, so the order of the services list counts, not the order of selecting.
TEST(DndTree, ServicesOnTheShownBouquetComeFirstAndAreLogged) {
    Lists l;
    l.show(l.tv(0));
    l.selectServices({"G", "F"});
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Serv, l.tv(0)), 2);
    EXPECT_EQ(l.captions(), (Names{"F", "G", "A", "B", "-- News --", "C"}));
    EXPECT_EQ(l.ui.logCount("added to Bouquet Fav"), 2u);
    EXPECT_TRUE(l.shown.DetChanged());
    l.show(l.tv(2));
    EXPECT_EQ(l.tableNames(BouquetKind::TV, 0), (Names{"F", "G", "A", "B", "-- News --", "C"}));
}

// D brings up the question, Yes then skips E silently, and only F is added. The second drop of E
// asks again, so the wish to skip must not be kept beyond a single drop.
TEST(DndTree, YesToTheDuplicateWarningSilencesItForThatDropOnly) {
    Lists l;
    l.show(l.tv(0));
    l.selectServices({"D", "E", "F"});
    l.ui.answers = {Answer::Yes};
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Serv, l.tv(1)), 1);
    ASSERT_EQ(l.ui.questions.size(), 1u);
    EXPECT_EQ(
        l.ui.questions[0].text,
        "Service D already exists in bouquet Second\n\nSkip this warning for the remainder of this action?");
    l.selectServices({"E"});
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Serv, l.tv(1)), 0);
    EXPECT_EQ(l.ui.questions.size(), 2u);
}

TEST(DndTree, EntriesCopiedWithTheirNamesKindsAndStreams) {
    Lists l;
    l.entry(BouquetKind::TV, 0, l.service("G"), kEntryRenamed, "My G");
    l.stream(BouquetKind::TV, 0, "Web TV", "http%3a//example.org/a");
    l.show(l.tv(0));  // A, B, marker, C, My G, Web TV
    l.shown.setSelection({2, 4, 5});

    // Markers, own names and streams never enter a provider bouquet, and nothing is said about it.
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Det, l.provider(1)), 0);
    EXPECT_TRUE(l.ui.questions.empty());
    EXPECT_TRUE(l.set.cdsFBQ.rowsOfSet(-1).empty());
    // The selection is cleared even though nothing was added, so the next step has to select its
    // rows again.
    EXPECT_EQ(l.shown.selectedCount(), 0u);

    l.shown.setSelection({0, 2, 4, 5});
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Det, l.tv(1)), 4);
    EXPECT_EQ(l.tableNames(BouquetKind::TV, 1), (Names{"D", "E", "A", "-- News --", "My G", "Web TV"}));
    const EntryTable& t = l.set.cdsFTV;
    const std::vector<size_t> rows = t.rowsOfSet(1);
    // D and E fill the first two rows, so the copies start at index 2 with A, followed by the
    // marker at 3, the renamed G at 4 and the stream at 5.
    EXPECT_EQ(t[rows[3]].T, kEntryMarker);
    EXPECT_EQ(t[rows[4]].T, kEntryRenamed);
    // A renamed entry keeps two texts: the service's own name stays in Name, and the user's text
    // is in Descr, which is the one listed as the caption.
    EXPECT_EQ(t[rows[4]].Name, "G");
    EXPECT_EQ(t[rows[4]].Descr, "My G");
    EXPECT_EQ(t[rows[5]].StreamURL, "http%3a//example.org/a");
    EXPECT_EQ(l.ui.logCount("added to Bouquet Second"), 4u);
    EXPECT_EQ(l.boxTexts().back(), "4 Services added to Bouquet Second");
    // The contents list keeps its entries.
    EXPECT_EQ(l.shown.size(), 6u);

    // Markers and streams carry no service: never duplicates, also where one is already.
    l.ui.boxes.clear();
    l.shown.setSelection({2, 5});
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Det, l.tv(1)), 2);
    EXPECT_TRUE(l.ui.questions.empty());
    EXPECT_EQ(l.tableNames(BouquetKind::TV, 1).size(), 8u);
}

// Both selected entries are duplicates of themselves here, so two questions come and nothing is
// added until duplicates are allowed. The copies must then appear in the open list as well, at its
// end, because the next store writes the table from that list.
TEST(DndTree, EntriesOntoTheShownBouquetItselfAreKeptByItsNextStore) {
    Lists l;
    l.show(l.tv(0));
    l.shown.setSelection({0, 3});
    l.ui.answers = {Answer::No, Answer::No};
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Det, l.tv(0)), 0);
    EXPECT_EQ(l.ui.questions.size(), 2u);

    l.fileOptions.AllowDuplicates = true;
    l.shown.setSelection({0, 3});
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Det, l.tv(0)), 2);
    EXPECT_EQ(l.captions(), (Names{"A", "B", "-- News --", "C", "A", "C"}));
    l.show(l.tv(1));
    EXPECT_EQ(l.tableNames(BouquetKind::TV, 0), (Names{"A", "B", "-- News --", "C", "A", "C"}));
}

// An alternatives drag onto a bouquet passes the accept check, yet the drop adds nothing. A root
// is a tree item with a kind but a null node, so there is no bouquet to add to.
TEST(DndTree, AlternativesDropsAndRootsAddNothing) {
    Lists l;
    l.show(l.tv(0));
    l.selectServices({"G"});
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Alt, l.tv(1)), 0);
    EXPECT_EQ(DropOnTree(l.ctx, DragSource::Serv, TreeItem{BouquetKind::TV, nullptr}), 0);
    EXPECT_EQ(l.tableNames(BouquetKind::TV, 1), (Names{"D", "E"}));
    EXPECT_EQ(l.hooks.changed, 0);
}

TEST(DndAccept, TargetsAcceptByTheirSourceRules) {
    Lists l;
    const TreeItem tvRoot{BouquetKind::TV, nullptr};
    EXPECT_FALSE(ContentsAccepts(l.shown, DragSource::Serv));  // no bouquet shown
    l.show(l.tv(0));
    EXPECT_TRUE(ContentsAccepts(l.shown, DragSource::Serv));
    EXPECT_TRUE(ContentsAccepts(l.shown, DragSource::Det));
    EXPECT_FALSE(ContentsAccepts(l.shown, DragSource::Bouq));
    EXPECT_FALSE(ContentsAccepts(l.shown, DragSource::Alt));

    struct Case {
        DragSource source;
        // An empty target stands for a pointer that is over no tree item. The dragged item matters
        // only for bouquet drags; the other sources leave it empty.
        std::optional<TreeItem> target, dragged;
        bool accepted;
    };
    const std::vector<Case> cases{
        {DragSource::Serv, l.tv(1), std::nullopt, true},
        {DragSource::Det, l.provider(0), std::nullopt, true},
        {DragSource::Alt, l.radio(0), std::nullopt, true},
        {DragSource::Serv, tvRoot, std::nullopt, false},
        {DragSource::Serv, std::nullopt, std::nullopt, false},
        {DragSource::Bouq, l.tv(1), l.tv(0), true},
        {DragSource::Bouq, l.provider(0), l.tv(0), true},
        {DragSource::Bouq, l.tv(0), l.provider(0), true},
        {DragSource::Bouq, l.provider(0), l.provider(1), false},
        {DragSource::Bouq, l.tv(1), tvRoot, false},
        {DragSource::Bouq, tvRoot, l.tv(0), false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(TreeAccepts(cases[i].source, cases[i].target, cases[i].dragged), cases[i].accepted) << i;
    EXPECT_EQ(ParseDragSource("Det"), DragSource::Det);
    EXPECT_EQ(ParseDragSource("Tree"), std::nullopt);
}

// The arguments are the pointer's x and y, then the width and height of the control. Negative
// results scroll up and positive ones down. The limits themselves lie outside the bands: at a
// height of 300, y = 25 and y = 285 give 0 in the contents list.
TEST(DndAutoScroll, BandsAndSteps) {
    // The contents list: 32 pixels a tick inside the top 25 and the bottom 15 pixels.
    EXPECT_TRUE(ContentsScrollZone(10, 300));
    EXPECT_TRUE(ContentsScrollZone(290, 300));
    EXPECT_FALSE(ContentsScrollZone(150, 300));
    EXPECT_EQ(ContentsScrollPixels(50, 10, 200, 300), -32);
    EXPECT_EQ(ContentsScrollPixels(50, 290, 200, 300), 32);
    EXPECT_EQ(ContentsScrollPixels(50, 25, 200, 300), 0);
    EXPECT_EQ(ContentsScrollPixels(50, 285, 200, 300), 0);
    EXPECT_EQ(ContentsScrollPixels(250, 10, 200, 300), 0);  // beside the list
    // The tree: 4, 2 or 1 lines by the distance from the edge.
    const std::vector<std::pair<int, int>> tree{{2, -4},  {5, -2},  {10, -1}, {15, 0},
                                                {150, 0}, {290, 1}, {295, 2}, {298, 4}};
    for (auto [y, lines] : tree)
        EXPECT_EQ(TreeScrollLines(50, y, 200, 300), lines) << y;
    EXPECT_EQ(TreeScrollLines(-1, 2, 200, 300), 0);
    EXPECT_TRUE(TreeScrollZone(14, 300));
    EXPECT_FALSE(TreeScrollZone(15, 300));
}

}  // namespace
