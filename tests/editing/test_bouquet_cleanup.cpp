/*
 * Two bulk edits are exercised here: removing the bouquets that hold a given number of rows, and
 * splitting provider bouquets by the satellite position of their services. The fixtures fill a set
 * in memory, call ready(), and leave it to the test to select a bouquet, because the selection
 * decides which root is cleaned up. Results are then read from the tree, the entry tables, the
 * log, the message boxes and the shown bouquet. The last test runs the split on a set on disk,
 * through save and reopen.
 */
#include <gtest/gtest.h>

#include "BouquetCleanUp.h"
#include "DndTestSupport.h"
#include "SetSession.h"

using namespace kestrova;
using test::DndEnv;

namespace {

using Names = std::vector<std::string>;

// Row counts are chosen so that a size picks known bouquets: Fav and One have 1 row, Empty1 and
// Empty2 have 0, Two has 2 (an entry and a marker). The provider root has one bouquet with no rows
// and one with a single row. Entries are attached by set number, not by place in the tree.
struct CleanUp : DndEnv {
    CleanUp() {
        add("A");
        add("B");
        add("C");
        bouquet(BouquetKind::TV, "Fav", 0, "userbouquet.ace00.tv");
        entry(BouquetKind::TV, 0, set.cdsSERV[0]);
        bouquet(BouquetKind::TV, "Empty1", 1, "userbouquet.ace01.tv");
        bouquet(BouquetKind::TV, "One", 2, "userbouquet.ace02.tv");
        entry(BouquetKind::TV, 2, set.cdsSERV[1]);
        bouquet(BouquetKind::TV, "Two", 3, "userbouquet.ace03.tv");
        entry(BouquetKind::TV, 3, set.cdsSERV[1]);
        marker(BouquetKind::TV, 3, "--- news ---");
        bouquet(BouquetKind::TV, "Empty2", 4, "userbouquet.ace04.tv");
        bouquet(BouquetKind::Provider, "P-empty", 7);
        bouquet(BouquetKind::Provider, "P-full", 8);
        entry(BouquetKind::Provider, 8, set.cdsSERV[2]);
        ready();
    }
};

TEST(RemoveBouquetsBySize, EmptyOnesGoUnderTheSelectedRootAndTheCountIsReported) {
    CleanUp s;
    // Index 1 is Empty1, so the selection sits under the TV root and the shown bouquet is itself
    // one of those removed.
    s.show(s.tv(1));
    EXPECT_EQ(RemoveBouquetsBySize(s.ctx, CleanUpSize::Empty), 2);
    EXPECT_EQ(s.texts(BouquetKind::TV), (Names{"Fav", "One", "Two"}));
    // P-empty has no rows either, but it stays because the selection was under the TV root.
    EXPECT_EQ(s.texts(BouquetKind::Provider), (Names{"P-empty", "P-full"}));
    EXPECT_TRUE(s.ui.logged("Bouquet Empty2 with 0 services removed"));
    EXPECT_TRUE(s.ui.logged("Bouquet Empty1 with 0 services removed"));
    EXPECT_EQ(s.boxTexts().back(), "2 Bouquets with 0 services deleted");
    // The shown bouquet went: the first TV bouquet is shown.
    EXPECT_TRUE(s.shown.shows(BouquetKind::TV, 0));
    EXPECT_GT(s.hooks.changed, 0);
}

TEST(RemoveBouquetsBySize, CountsMarkersAndRemovesTheRowsAskingUntilANumber) {
    CleanUp s;
    s.show(s.tv(0));
    // The first answer is no number and the second is negative, so both are asked again; the third
    // is accepted with its blanks. That makes three input boxes.
    s.ui.inputAnswers = {std::string("two"), std::string("-1"), std::string(" 2 ")};
    // Two holds one service and one marker. Its size is 2 because markers count as rows, so it is
    // the one bouquet that matches.
    EXPECT_EQ(RemoveBouquetsBySize(s.ctx, CleanUpSize::AskForCount), 1);
    EXPECT_EQ(s.ui.inputs.size(), 3u);
    EXPECT_EQ(s.ui.inputs[0].caption, "Remove bouquets with only x services");
    EXPECT_EQ(s.ui.inputs[0].prompt, "Enter the number of services to look for");
    EXPECT_EQ(s.texts(BouquetKind::TV), (Names{"Fav", "Empty1", "One", "Empty2"}));
    EXPECT_FALSE(s.set.cdsFTV.hasSet(3));
    // Fav, One and Two had 1 + 1 + 2 rows; the two rows of Two go with their bouquet.
    EXPECT_EQ(s.set.cdsFTV.size(), 2u);
    // Fav stays shown.
    EXPECT_TRUE(s.shown.shows(BouquetKind::TV, 0));

    CleanUp cancelled;
    cancelled.show(cancelled.tv(0));
    // An empty optional stands for a cancelled input box. The result is then -1, which callers can
    // tell from 0 bouquets removed.
    cancelled.ui.inputAnswers = {std::nullopt};
    EXPECT_EQ(RemoveBouquetsBySize(cancelled.ctx, CleanUpSize::AskForCount), -1);
    EXPECT_EQ(cancelled.set.tree.tv().size(), 5u);
    EXPECT_EQ(cancelled.hooks.changed, 0);
}

TEST(RemoveBouquetsBySize, KeepsTheLastTvBouquetButEmptiesProvidersWhollyAndShowsTheFirstTv) {
    CleanUp s;
    // Without TV rows all five TV bouquets have size 0, which the second half needs. Provider rows
    // are in another table and keep their sizes.
    s.set.cdsFTV.clear();
    s.show(s.provider(0));
    EXPECT_EQ(RemoveBouquetsBySize(s.ctx, CleanUpSize::Empty), 1);
    EXPECT_EQ(s.texts(BouquetKind::Provider), (Names{"P-full"}));
    EXPECT_TRUE(s.shown.shows(BouquetKind::TV, 0));

    // All five TV bouquets match now, yet 4 are removed: the first stays so that the root is not
    // left empty.
    s.show(s.tv(2));
    EXPECT_EQ(RemoveBouquetsBySize(s.ctx, CleanUpSize::Empty), 4);
    EXPECT_EQ(s.texts(BouquetKind::TV), (Names{"Fav"}));

    CleanUp none;
    // With no node selected there is no root to clean up, so the call gives -1 and removes
    // nothing.
    none.tree.clearSelection();
    EXPECT_EQ(RemoveBouquetsBySize(none.ctx, CleanUpSize::Empty), -1);
    EXPECT_EQ(none.set.tree.tv().size(), 5u);
}

TEST(SatellitePrefix, EastWestAndTheNormalisedWestForm) {
    // Positions are tenths of a degree, with the whole degrees padded to two digits: 50 gives
    // E05.0. Negative values are west. 3300 is west too, counted from 3600: 3600 - 3300 = 300,
    // hence W30.0, the same text as for -300. The terrestrial and cable constants must not be
    // folded that way and come out as east values.
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {192, "E19.2"},
        {50, "E05.0"},
        {0, "E00.0"},
        {-300, "W30.0"},
        {3300, "W30.0"},
        {1300, "E130.0"},
        {kPosTerrestrial, "E888.8"},
        {kPosCable, "E999.9"},
        {-5, "W00.5"},
    };
    for (const auto& [pos, text] : cases)
        EXPECT_EQ(SatellitePrefix(pos), text) << pos;
}

// Provider bouquets as a scan makes them: Alpha with services on 19.2E, 13.0E and 30.0W (in the
// 3600-based form), Beta on 19.2E, and one made in the program.
struct Prefix : DndEnv {
    Prefix() {
        set.SettingsVersion = 2;
        auto sat = [this](const char* name, int32_t pos) {
            Service s;
            s.name = name;
            s.pos = pos;
            return add(s);
        };
        // The order matters: Alpha takes the first four services by index, and B1 at index 4 goes
        // to Beta. A1 and A3 share a position with A2 between them, which shows whether a split
        // keeps the row order.
        sat("A1", 192);
        sat("A2", 130);
        sat("A3", 192);
        sat("A4", 3300);
        sat("B1", 192);
        bouquet(BouquetKind::TV, "Fav", 0, "userbouquet.ace00.tv");
        entry(BouquetKind::TV, 0, set.cdsSERV[0]);
        bouquet(BouquetKind::Provider, "Alpha", 0);
        for (size_t i = 0; i < 4; ++i)
            entry(BouquetKind::Provider, 0, set.cdsSERV[i]);
        bouquet(BouquetKind::Provider, "Beta", 1);
        entry(BouquetKind::Provider, 1, set.cdsSERV[4]);
        // The negative number marks a bouquet made in the program, which the split leaves alone.
        bouquet(BouquetKind::Provider, "Mine", -1);
        entry(BouquetKind::Provider, -1, set.cdsSERV[1]);
        ready();
    }
    // Looks the bouquet up by its text and reads its rows by number; the first match wins. A
    // missing bouquet gives a marker text instead of an empty list, so it cannot pass for a
    // bouquet without rows.
    Names rowsOf(const std::string& name) const {
        const BouquetRoot& r = set.tree.providers();
        for (size_t i = 0; i < r.size(); ++i)
            if (r.child(i).text == name) return tableNames(BouquetKind::Provider, r.child(i).data.Number);
        return {"<no bouquet>"};
    }
};

TEST(PrefixBouquets, SplitsPerPositionKeepingOrderAndProgramMadeBouquets) {
    Prefix s;
    s.show(s.provider(0));
    PrefixResult r = PrefixBouquetsWithPosition(s.ctx);
    // Alpha gives three bouquets and Beta one. The 6 entries read are 4 + 1 + 1, so the row of
    // Mine is counted although it does not move.
    EXPECT_EQ(r.prefixed, 4);
    EXPECT_EQ(r.entries, 6u);
    EXPECT_EQ(r.kept, 0u);
    EXPECT_EQ(s.texts(BouquetKind::Provider),
              (Names{"E13.0 Alpha", "E19.2 Alpha", "E19.2 Beta", "Mine", "W30.0 Alpha"}));
    EXPECT_EQ(s.rowsOf("E19.2 Alpha"), (Names{"A1", "A3"}));
    EXPECT_EQ(s.rowsOf("E13.0 Alpha"), (Names{"A2"}));
    EXPECT_EQ(s.rowsOf("W30.0 Alpha"), (Names{"A4"}));
    EXPECT_EQ(s.rowsOf("Mine"), (Names{"A2"}));
    // Rows follow their new bouquets, which take negative set numbers as Mine does; none is left
    // under the old numbers 0 and 1.
    for (const EntryRow& e : s.set.cdsFBQ.rows())
        EXPECT_LT(e.SetNr, 0);
    EXPECT_TRUE(s.ui.logged("Prefixing bouquet names: bouquet W30.0 Alpha created"));
    EXPECT_TRUE(s.ui.logged("Prefixing bouquetnames: 6 bouquet entries read,4 bouquetnames prefixed"));
    // rfind with start 0 gives 0 exactly when the text begins with this string; the rest of the
    // box is not compared.
    EXPECT_EQ(s.boxTexts().back().rfind(
                  "6 bouquet entries read.\n4 bouquetnames prefixed with satellite position.\n\n(Only", 0),
              0u);
    EXPECT_TRUE(s.shown.shows(BouquetKind::TV, 0));
    EXPECT_GT(s.hooks.changed, 0);
    // Version 2 saves provider bouquets: no notice.
    EXPECT_FALSE(s.ui.logged("will not be saved"));

    // Running again finds nothing to split.
    s.ui.runLog = {};
    PrefixResult again = PrefixBouquetsWithPosition(s.ctx);
    EXPECT_EQ(again.prefixed, 0);
    EXPECT_EQ(again.entries, 6u);
    EXPECT_EQ(s.set.tree.providers().size(), 5u);
}

TEST(PrefixBouquets, RowsWhoseBouquetCannotBeMadeStayWithTheirOldBouquet) {
    Prefix s;
    s.set.SettingsVersion = 4;
    // An entry whose service is gone, and no set number left for the second new bouquet.
    EntryRow& orphan = s.entry(BouquetKind::Provider, 1, s.set.cdsSERV[4]);
    // The changed SID matches no service, so this row has no position to be split by. The row was
    // edited in place, hence the reindex.
    orphan.SID = 0x7777;
    s.set.cdsFBQ.reindex();
    // Mine holds -1 and the fillers take -2 to -998, which leaves -999 as the single free number.
    for (int32_t n = -2; n >= -998; --n)
        s.bouquet(BouquetKind::Provider, "Filler", n);
    s.show(s.tv(0));
    PrefixResult r = PrefixBouquetsWithPosition(s.ctx);
    // A1 claims the last number for E19.2 Alpha and A3 joins it. A2, A4 and B1 find no number
    // left, and the orphan has no position, so 4 rows are kept where they were and all 7 survive.
    EXPECT_EQ(r.prefixed, 1);
    EXPECT_EQ(s.rowsOf("E19.2 Alpha"), (Names{"A1", "A3"}));
    EXPECT_EQ(s.rowsOf("Alpha"), (Names{"A2", "A4"}));
    EXPECT_EQ(s.rowsOf("Beta"), (Names{"B1", "B1"}));
    EXPECT_EQ(r.kept, 4u);
    EXPECT_EQ(s.set.cdsFBQ.size(), 7u);
    // The limit's box once, and the version 4 notice once.
    size_t notices = 0;
    for (const auto& b : s.ui.boxes)
        notices += b.text.find("will not be saved") != std::string::npos;
    EXPECT_EQ(notices, 1u);
}

}  // namespace

namespace {

// The split of a version 2 set survives its save and reopen, and a second run on the reread set
// leaves the split bouquets as they are.
TEST(PrefixBouquets, SurvivesSaveAndReopenAndIsNotAppliedTwice) {
    test::TempDir dir;
    test::CopyFolder(test::FixturePath("v2"), dir.path());
    FileSetOptions fileOptions;
    fileOptions.PathUserBouquets = "/var/tuxbox/config/enigma/";
    ListOptions options;
    options.ShowResultMsg = false;
    test::EditUi ui;
    test::CountingHooks hooks;
    SessionHooks sessionHooks;
    SetSession session(fileOptions, ui, sessionHooks);
    ASSERT_TRUE(session.openFolder(dir.str())) << ui.logText();

    // Builds the lists anew for each run, because the set is reread between the two. The objects
    // refer to those declared before them, so their order matters, and both attach calls come
    // before the split.
    auto run = [&] {
        ServiceView view{fileOptions, options, ui, hooks};
        ShownBouquet shown{fileOptions, options, ui, hooks};
        BouquetTreeEditor tree{session.set(), shown, options, ui, hooks};
        ListsContext ctx{session.set(), view, shown, tree, fileOptions, options, ui, hooks};
        view.attach(session.set());
        tree.attach(session.set());
        return PrefixBouquetsWithPosition(ctx);
    };
    PrefixResult first = run();
    EXPECT_EQ(first.prefixed, 1);
    const BouquetRoot& providers = session.set().tree.providers();
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_EQ(providers.child(0).text, "E19.2 ARD");
    // The lists report to the counting hooks, which are not tied to the session here, so the test
    // marks the change itself before saving.
    session.markChanged();
    ASSERT_TRUE(session.save()) << ui.logText();
    EXPECT_NE(test::ReadFile(dir.path() / "bouquets").find("E19.2 ARD"), std::string::npos);

    ASSERT_TRUE(session.openFolder(dir.str())) << ui.logText();
    ASSERT_EQ(session.set().tree.providers().size(), 1u);
    EXPECT_EQ(session.set().tree.providers().child(0).text, "E19.2 ARD");
    EXPECT_EQ(session.set().cdsFBQ.size(), 2u);
    // The hooks outlive both runs and go on counting, so the second run is judged against the
    // count reached so far.
    const int changedBefore = hooks.changed;
    PrefixResult second = run();
    EXPECT_EQ(second.prefixed, 0);
    EXPECT_EQ(session.set().tree.providers().child(0).text, "E19.2 ARD");
    EXPECT_EQ(session.set().cdsFBQ.size(), 2u);
    EXPECT_EQ(hooks.changed, changedBefore);
}

}  // namespace
