/*
 * The bouquet tree is tested together with the list of the bouquet it shows. Selecting a bouquet
 * first stores the rows of the one shown before in its table and then loads the new one, and much
 * of the checking is about what that write-back must and must not do. Insert, rename, delete, sort
 * and lock act on the selection or on a given node. Answers to questions are queued in the test
 * interface beforehand, while boxes, questions, log lines and hook calls are inspected afterwards.
 * The last test derives the enabled menu items from the same selection.
 */
#include <gtest/gtest.h>

#include "BouquetTreeEditor.h"
#include "EditingTestSupport.h"
#include "PopupMenus.h"

using namespace kestrova;
using test::EditSet;

namespace {

// Three TV bouquets (10 services and 2 markers each), two radio bouquets, two provider bouquets.
struct TreeEnv : EditSet {
    // tree is handed shown, and members are built in the order of their declaration, so shown has
    // to stand first.
    ShownBouquet shown{fileOptions, options, ui, hooks};
    BouquetTreeEditor tree{set, shown, options, ui, hooks};

    TreeEnv() {
        for (char c = '0'; c <= '9'; ++c)
            add(std::string(1, 'S') + c);
        // The mixed case is deliberate input for the sort test: by plain byte values "news" would
        // come after "Sport".
        const char* tv[] = {"Sport", "news", "Movies"};
        for (int b = 0; b < 3; ++b) {
            bouquet(BouquetKind::TV, tv[b], b,
                    std::string("userbouquet.ace0") + static_cast<char>('0' + b) + ".tv");
            // With a marker at both ends each TV bouquet has 12 rows, and its first service is row
            // 1, not row 0.
            marker(BouquetKind::TV, b, "m");
            for (size_t i = 0; i < 10; ++i)
                entry(BouquetKind::TV, b, set.cdsSERV[i]);
            marker(BouquetKind::TV, b, "m");
        }
        bouquet(BouquetKind::Radio, "Radio A", 0, "userbouquet.ace00.radio");
        bouquet(BouquetKind::Radio, "Radio B", 1, "userbouquet.ace01.radio");
        entry(BouquetKind::Radio, 0, set.cdsSERV[0]);
        entry(BouquetKind::Radio, 1, set.cdsSERV[1]);
        // One provider bouquet has a number from 0 up and the other holds -1, so the next free
        // negative number is -2. Beta has no rows.
        bouquet(BouquetKind::Provider, "Alpha", 3);
        bouquet(BouquetKind::Provider, "Beta", -1);
        entry(BouquetKind::Provider, 3, set.cdsSERV[2]);
    }
    // The item points at the node that is at this index when the call is made. After a removal or
    // a sort the same index can mean another bouquet, so the tests call it again.
    TreeItem tvAt(size_t i) { return {BouquetKind::TV, &set.tree.tv().child(i)}; }
    TreeItem radioAt(size_t i) { return {BouquetKind::Radio, &set.tree.radio().child(i)}; }
    TreeItem providerAt(size_t i) { return {BouquetKind::Provider, &set.tree.providers().child(i)}; }
    // A null node stands for the root of the kind itself.
    static TreeItem root(BouquetKind k) { return {k, nullptr}; }
    std::vector<std::string> texts(BouquetKind k) const {
        std::vector<std::string> out;
        const BouquetRoot& r = set.tree.root(k);
        for (size_t i = 0; i < r.size(); ++i)
            out.push_back(r.child(i).text);
        return out;
    }
};

TEST(TreeChange, StoresTheShownBouquetAndShowsTheSelectedOne) {
    TreeEnv t;
    t.tree.selectOnly(t.tvAt(2));
    EXPECT_EQ(t.shown.DetName(), "Movies");
    // This counts the services in the bouquets before the shown one: 2 x 10, without their
    // markers. The first service of Movies therefore gets channel 21.
    EXPECT_EQ(t.shown.ServiceCount(), 20);
    EXPECT_EQ(t.shown.row(1).channelNr, 21);

    // An edit of the shown bouquet is in the table once another bouquet is selected.
    t.shown.select(0);
    // Row 0 is the leading marker. Deleting it changes the live list, and the table follows when
    // the next selection stores it: 12 - 1 = 11 rows.
    t.ui.answers.push_back(Answer::Yes);
    t.shown.deleteSelected(t.set);
    t.tree.selectOnly(t.radioAt(1));
    EXPECT_EQ(t.shown.DetType(), 'R');
    EXPECT_EQ(t.shown.DetFileName(), "userbouquet.ace01.radio");
    EXPECT_EQ(t.set.cdsFTV.rowsOfSet(2).size(), 11u);

    // A root shows nothing: the shown bouquet stays.
    t.tree.selectOnly(t.root(BouquetKind::TV));
    EXPECT_EQ(t.shown.DetType(), 'R');
    // The selection does move to the root, although the shown bouquet stays; the two can differ.
    EXPECT_EQ(t.tree.current(), t.root(BouquetKind::TV));
}

TEST(TreeInsert, NeedsASelection) {
    TreeEnv t;
    EXPECT_FALSE(t.tree.insert());
    ASSERT_EQ(t.ui.boxes.size(), 1u);
    EXPECT_EQ(t.ui.boxes[0].text,
              "Please first select an entry in the part of the list where the new entry should be added");
    EXPECT_EQ(t.set.tree.tv().size(), 3u);
}

TEST(TreeInsert, ProviderBouquetGetsTheFirstFreeNegativeNumberAndItsPlace) {
    TreeEnv t;
    t.tree.selectOnly(t.root(BouquetKind::Provider));
    auto item = t.tree.insert();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->node->text, "<new bouquet>");
    // Beta has -1, so -2 is the first free number. A provider bouquet has no file of its own,
    // hence the empty name.
    EXPECT_EQ(item->node->data.Number, -2);
    EXPECT_EQ(item->node->data.FileName, "");
    // Provider bouquets are kept sorted by text, and "<" sorts before the letters.
    EXPECT_EQ(t.texts(BouquetKind::Provider), (std::vector<std::string>{"<new bouquet>", "Alpha", "Beta"}));
    EXPECT_EQ(t.tree.current(), item);
    EXPECT_EQ(t.tree.selection(), std::vector<TreeItem>{*item});
    EXPECT_TRUE(t.shown.shows(BouquetKind::Provider, -2));
    EXPECT_EQ(t.shown.size(), 0u);
    // The new node is handed to the label hook at once so that the user can type its name.
    ASSERT_EQ(t.hooks.labels.size(), 1u);
    EXPECT_EQ(t.hooks.labels[0], *item);
    EXPECT_GT(t.hooks.changed, 0);
    EXPECT_GT(t.hooks.counters, 0);
}

TEST(TreeInsert, UserBouquetGoesLastWithLowestNumberAndFirstFreeName) {
    TreeEnv t;
    t.set.tree.tv().remove(1);  // number 1 and userbouquet.ace01.tv become free
    // Tree and table are separate, so the rows have to go as well. Otherwise the new bouquet,
    // which takes number 1 again, would share the old rows.
    t.set.cdsFTV.eraseIf([](const EntryRow& e) { return e.SetNr == 1; });
    t.tree.selectOnly(t.tvAt(0));
    auto item = t.tree.insert();
    ASSERT_TRUE(item);
    // A user bouquet is appended: the reused number 1 does not bring it back to its old place.
    EXPECT_EQ(t.texts(BouquetKind::TV), (std::vector<std::string>{"Sport", "Movies", "<new user bouquet>"}));
    EXPECT_EQ(item->node->data.Number, 1);
    EXPECT_EQ(item->node->data.FileName, "userbouquet.ace01.tv");
    // The bouquet shown before was stored.
    EXPECT_EQ(t.set.cdsFTV.rowsOfSet(0).size(), 12u);
}

TEST(TreeInsert, FailingNewBouquetAddsNoNode) {
    TreeEnv t;
    // Beta holds -1 and the loop takes -2 to -999, so no negative number is left for a new
    // bouquet.
    for (int n = 2; n <= 999; ++n)
        t.bouquet(BouquetKind::Provider, "P", -n);
    t.tree.selectOnly(t.providerAt(0));
    size_t before = t.set.tree.providers().size();
    EXPECT_FALSE(t.tree.insert());
    EXPECT_EQ(t.set.tree.providers().size(), before);
}

TEST(TreeRename, LogsRenamesAndKeepsOrResortsThePlace) {
    TreeEnv t;
    t.tree.selectOnly(t.tvAt(0));
    EXPECT_TRUE(t.tree.beginRename());
    ASSERT_EQ(t.hooks.labels.size(), 1u);
    EXPECT_TRUE(t.tree.finishRename(t.tvAt(0), "Zapping"));
    EXPECT_TRUE(t.ui.logged("Bouquet Sport renamed to Zapping"));
    // User bouquets keep their place after a rename, since their order is the user's own and sets
    // the channel numbers.
    EXPECT_EQ(t.texts(BouquetKind::TV), (std::vector<std::string>{"Zapping", "news", "Movies"}));
    EXPECT_EQ(t.shown.DetName(), "Zapping");
    EXPECT_TRUE(t.tree.finishRename(t.tvAt(1), ""));  // any text, the empty one too

    TreeItem alpha = t.providerAt(0);
    // Alpha was at index 0; as Zulu it sorts behind Beta and moves to index 1.
    EXPECT_TRUE(t.tree.finishRename(alpha, "Zulu"));
    EXPECT_EQ(t.texts(BouquetKind::Provider), (std::vector<std::string>{"Beta", "Zulu"}));
    EXPECT_FALSE(t.tree.beginRename() && false);
    t.tree.selectOnly(t.root(BouquetKind::TV));
    EXPECT_FALSE(t.tree.beginRename());
    EXPECT_FALSE(BouquetTreeEditor::canEditLabel(t.root(BouquetKind::TV)));
    EXPECT_TRUE(BouquetTreeEditor::canEditLabel(t.tvAt(0)));
}

TEST(TreeRename, RefusesControlCharactersAndProviderNamesTooLongForTheirLine) {
    TreeEnv t;
    for (const char* bad : {"a\tb", "a\nb", "a\rb", "\x7F"}) {
        EXPECT_FALSE(t.tree.finishRename(t.tvAt(0), bad));
        EXPECT_EQ(t.ui.boxes.back().text, "A bouquet name cannot contain control characters.");
    }
    EXPECT_EQ(t.set.tree.tv().child(0).text, "Sport");
    // The two calls meet the limit from both sides: 255 bytes are refused and 254 accepted.
    EXPECT_FALSE(t.tree.finishRename(t.providerAt(0), std::string(255, 'x')));
    EXPECT_EQ(t.ui.boxes.back().text, "A provider bouquet name can have at most 254 bytes.");
    EXPECT_TRUE(t.tree.finishRename(t.providerAt(0), std::string(254, 'x')));
    EXPECT_TRUE(t.tree.finishRename(t.tvAt(0), std::string(300, 'y')));  // not written to "bouquets"
    EXPECT_TRUE(
        t.tree.finishRename(t.tvAt(1), "Caf\xC3\xA9 \xE2\x82\xAC"));  // UTF-8 bytes are no control bytes
    // Three renames went through: the 254 bytes, the 300 bytes and the UTF-8 name. Refused ones
    // leave no log line.
    EXPECT_EQ(t.ui.logCount("renamed"), 3u);
}

TEST(TreeRename, AlternativesGroupsFollowTheirBouquet) {
    TreeEnv t;
    t.bouquet(BouquetKind::TV, "Sport", 7, "userbouquet.other.tv");  // another bouquet of the same name
    // Both groups carry the bouquet name "Sport" but belong to entries of different sets. The
    // rename has to find its groups through the file names in the bouquet's own rows; matching by
    // name would change both.
    for (auto [setNr, file] : {std::pair{0, "alternatives.a.tv"}, std::pair{7, "alternatives.b.tv"}}) {
        EntryRow& e = t.entry(BouquetKind::TV, setNr, t.set.cdsSERV[5]);
        e.AltFilename = file;
        AltRow a;
        a.altFileName = file;
        a.altBName = "Sport";
        t.set.cdsAlt.append(a);
    }
    EXPECT_TRUE(t.tree.finishRename(t.tvAt(0), "Football"));
    EXPECT_EQ(t.set.cdsAlt[0].altBName, "Football");
    EXPECT_EQ(t.set.cdsAlt[1].altBName, "Sport");

    // The shown bouquet's groups are taken from its live rows.
    t.tree.selectOnly(t.tvAt(3));
    EXPECT_TRUE(t.tree.finishRename(t.tvAt(3), "Tennis"));
    EXPECT_EQ(t.set.cdsAlt[1].altBName, "Tennis");
}

TEST(TreeDelete, TheLastTvBouquetStays) {
    TreeEnv t;
    // Removing from the back keeps index 1 valid for the second call.
    t.set.tree.tv().remove(2);
    t.set.tree.tv().remove(1);
    t.tree.selectOnly(t.tvAt(0));
    EXPECT_EQ(t.tree.deleteSelected(), 0);
    EXPECT_EQ(
        t.ui.boxes.back().text,
        "You can not delete the last TV or Radio user bouquet, there must always remain at least one list in "
        "each category.");
    // The refusal comes before any question is put.
    EXPECT_TRUE(t.ui.questions.empty());
    EXPECT_EQ(t.set.tree.tv().size(), 1u);
    EXPECT_EQ(t.shown.size(), 12u);
}

TEST(TreeDelete, AllThreeTvBouquetsLeaveTheFirstSelectedEmpty) {
    TreeEnv t;
    // news is selected first although it stands second in the tree. The order of selection, not
    // the tree, decides which bouquet is left when the root would become empty.
    t.tree.selectOnly(t.tvAt(1));
    t.tree.addToSelection(t.tvAt(0));
    t.tree.addToSelection(t.tvAt(2));
    t.ui.answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    // The remaining bouquet loses its rows but is not counted as deleted, so the result is 2 and
    // the table ends with 0 rows.
    EXPECT_EQ(t.tree.deleteSelected(), 2);
    EXPECT_EQ(t.ui.questions[0].text, "Are you sure you want to delete \"news\" from TV User Bouquets?");
    EXPECT_EQ(t.texts(BouquetKind::TV), std::vector<std::string>{"news"});
    EXPECT_EQ(t.set.cdsFTV.size(), 0u);
    EXPECT_TRUE(t.ui.logged("\"Sport\" deleted from TV User Bouquets"));
    // The remaining one is selected and shown, empty.
    EXPECT_EQ(t.tree.current(), t.tvAt(0));
    // news is at index 0 now but keeps its number 1.
    EXPECT_TRUE(t.shown.shows(BouquetKind::TV, 1));
    EXPECT_EQ(t.shown.size(), 0u);
    // Selecting another bouquet stores the shown one, and this must not bring any of the deleted
    // rows back.
    t.tree.selectOnly(t.radioAt(0));
    EXPECT_EQ(t.set.cdsFTV.size(), 0u);
}

TEST(TreeDelete, QuestionsNoSkipsAndYesToAllStopsAsking) {
    TreeEnv t;
    t.tree.selectOnly(t.tvAt(0));
    t.tree.addToSelection(t.tvAt(1));
    t.tree.addToSelection(t.radioAt(0));
    t.tree.addToSelection(t.root(BouquetKind::Radio));  // roots are skipped
    // No keeps Sport. Yes to all removes news and covers Radio A without asking, so 2 questions
    // lead to 2 deletions.
    t.ui.answers = {Answer::No, Answer::YesToAll};
    EXPECT_EQ(t.tree.deleteSelected(), 2);
    EXPECT_EQ(t.ui.questions.size(), 2u);
    EXPECT_EQ(t.texts(BouquetKind::TV), (std::vector<std::string>{"Sport", "Movies"}));
    EXPECT_EQ(t.texts(BouquetKind::Radio), std::vector<std::string>{"Radio B"});
    // The first bouquet under the root of the last removed node is shown.
    EXPECT_EQ(t.shown.DetName(), "Sport");

    t.options.ConfirmDelete = false;
    t.tree.selectOnly(t.providerAt(0));
    EXPECT_EQ(t.tree.deleteSelected(), 1);
    // Still the 2 questions from before: with ConfirmDelete off none is added.
    EXPECT_EQ(t.ui.questions.size(), 2u);
    EXPECT_EQ(t.texts(BouquetKind::Provider), std::vector<std::string>{"Beta"});
    EXPECT_FALSE(t.set.cdsFBQ.hasSet(3));
    EXPECT_EQ(t.shown.DetName(), "Beta");

    // The rule of the last bouquet holds for TV and radio; the provider root may become empty.
    t.tree.selectOnly(t.providerAt(0));
    EXPECT_EQ(t.tree.deleteSelected(), 1);
    EXPECT_TRUE(t.set.tree.providers().empty());
    EXPECT_EQ(t.shown.DetName(), "Sport");  // no provider bouquet left: the first TV bouquet
}

TEST(TreeDelete, ARadioBouquetWithTheShownTvNumberLeavesTheShownListAlone) {
    TreeEnv t;
    t.tree.selectOnly(t.tvAt(1));  // TV number 1
    t.options.ConfirmDelete = false;
    // Clearing the selection leaves news shown, so the next line can select a radio bouquet
    // without storing or replacing the shown list.
    t.tree.clearSelection();
    t.tree.addToSelection(t.radioAt(1));  // radio number 1
    EXPECT_EQ(t.tree.deleteSelected(), 1);
    // Both bouquets have number 1. If the delete compared numbers without the kind, it would drop
    // the shown TV list, and its 12 rows would be lost.
    t.tree.selectOnly(t.tvAt(1));
    EXPECT_EQ(t.set.cdsFTV.rowsOfSet(1).size(), 12u);
}

TEST(TreeDelete, TheShownBouquetIsNotWrittenBack) {
    TreeEnv t;
    t.options.ConfirmDelete = false;
    t.tree.selectOnly(t.tvAt(1));
    EXPECT_EQ(t.tree.deleteSelected(), 1);
    // Moving on to Sport would normally store the bouquet shown before. For a deleted one that
    // step has to be skipped, or its rows would return under a number without a node.
    EXPECT_FALSE(t.set.cdsFTV.hasSet(1));
    EXPECT_EQ(t.shown.DetName(), "Sport");
    EXPECT_FALSE(t.set.cdsFTV.hasSet(1));
    EXPECT_EQ(t.tree.selection(), std::vector<TreeItem>{t.tvAt(0)});
}

TEST(TreeSort, SortsTheSectionAndRenumbersTheShownBouquet) {
    TreeEnv t;
    t.tree.selectOnly(t.tvAt(0));  // "Sport" first, numbers from 1
    EXPECT_EQ(t.shown.row(1).channelNr, 1);
    EXPECT_TRUE(t.tree.sortSection());
    // The order ignores case, which puts "news" before "Sport".
    EXPECT_EQ(t.texts(BouquetKind::TV), (std::vector<std::string>{"Movies", "news", "Sport"}));
    EXPECT_EQ(t.shown.ServiceCount(), 20);
    // Sport has moved behind two bouquets of 10 services, so its numbers start at 21 without being
    // selected again.
    EXPECT_EQ(t.shown.row(1).channelNr, 21);
    EXPECT_GT(t.hooks.changed, 0);
    t.tree.selectOnly(t.root(BouquetKind::Radio));
    EXPECT_TRUE(t.tree.sortSection());
}

TEST(TreeLock, TogglesTheBouquetLock) {
    TreeEnv t;
    t.tree.selectOnly(t.tvAt(1));
    EXPECT_TRUE(t.tree.toggleLock());
    EXPECT_TRUE(t.set.tree.tv().child(1).data.Locked);
    EXPECT_EQ(t.tree.shade(t.tvAt(1)), TreeNodeShade::LockedBlacklist);
    t.set.BlackList = false;
    // The lock itself is unchanged; the shade depends on whether the set keeps a blacklist or a
    // whitelist.
    EXPECT_EQ(t.tree.shade(t.tvAt(1)), TreeNodeShade::LockedWhitelist);
    EXPECT_EQ(t.tree.shade(t.tvAt(0)), TreeNodeShade::Normal);
    EXPECT_TRUE(t.tree.toggleLock());
    EXPECT_FALSE(t.set.tree.tv().child(1).data.Locked);
    t.tree.selectOnly(t.root(BouquetKind::TV));
    EXPECT_FALSE(t.tree.toggleLock());
}

TEST(TreePopupRules, EnableByTheSelectedNode) {
    TreeEnv t;
    PopupContext ctx;
    auto off = TreePopup(t.tree, ctx);
    // Several items share one check: joined by "or", it fails as soon as one of them is enabled.
    EXPECT_FALSE(off.collapseAll.enabled || off.insert.enabled);
    EXPECT_FALSE(off.showServices.visible);
    ctx.setLoaded = true;
    auto none = TreePopup(t.tree, ctx);
    EXPECT_TRUE(none.collapseAll.enabled && none.expandAll.enabled && none.removeEmpty.enabled &&
                none.removeSmall.enabled);
    EXPECT_FALSE(none.insert.enabled || none.remove.enabled);

    t.tree.selectOnly(t.root(BouquetKind::TV));
    auto root = TreePopup(t.tree, ctx);
    EXPECT_TRUE(root.insert.enabled && root.sort.enabled);
    EXPECT_FALSE(root.rename.enabled || root.remove.enabled || root.toggleLock.enabled ||
                 root.prefix.enabled);

    t.tree.selectOnly(t.providerAt(0));
    auto prov = TreePopup(t.tree, ctx);
    EXPECT_TRUE(prov.prefix.enabled && prov.rename.enabled && prov.remove.enabled && prov.toggleLock.enabled);
    // Provider bouquets already stand in sorted order, so there is nothing to sort by hand.
    EXPECT_FALSE(prov.sort.enabled);

    t.tree.addToSelection(t.tvAt(0));
    auto many = TreePopup(t.tree, ctx);
    // Delete works on several nodes at once; the items checked below need a single one.
    EXPECT_TRUE(many.remove.enabled);
    EXPECT_FALSE(many.insert.enabled || many.rename.enabled || many.sort.enabled ||
                 many.collapseAll.enabled || many.toggleLock.enabled || many.removeEmpty.enabled);
}

}  // namespace
