/*
 * Checks the data model in memory, without reading a set: version defaults, the service and entry
 * tables, the bouquet tree, message translation and the run log. Table lookups return row
 * positions, or -1 when nothing matches, and the positions shift when rows are erased. A position
 * found earlier must therefore be looked up again after an erase.
 */
#include <gtest/gtest.h>

#include "FileSet.h"
#include "TestSupport.h"
#include "Translate.h"

using namespace kestrova;

TEST(SetVersionDefaults, SetsNamesAndStatusAndIgnoresOtherNumbers) {
    FileSet set;
    test::ScriptedUi ui;
    SetVersionDefaults(set, 2, ui);
    EXPECT_EQ(set.SettingsVersion, 2);
    EXPECT_EQ(set.ServFilename, "services");
    EXPECT_EQ(set.EplTVFilename, "userbouquets.tv.epl");
    EXPECT_EQ(set.EplRDFilename, "userbouquets.radio.epl");
    EXPECT_EQ(ui.status[3], "Settings-type: 2");
    EXPECT_EQ(ui.status[4], "Parental control: Blacklist");
    SetVersionDefaults(set, 3, ui);
    EXPECT_EQ(set.ServFilename, "lamedb");
    EXPECT_EQ(set.EplTVFilename, "bouquets.tv");
    // 7 is no known version, so the call leaves the values set for version 3 in place.
    SetVersionDefaults(set, 7, ui);
    EXPECT_EQ(set.SettingsVersion, 3);
    EXPECT_EQ(set.ServFilename, "lamedb");
    EXPECT_EQ(ui.status[3], "Settings-type: 3");
}

TEST(ServiceTable, IndexesIdentityAndRunningNumberThroughEdits) {
    ServiceTable t;
    for (int i = 1; i <= 3; ++i) {
        ServiceRow r;
        r.servSID = i;
        // This is EEEE0000 read as a signed 32-bit number; a negative value must work as part of
        // the key.
        r.servUniq = -286392320;
        r.servType = 1;
        r.servAceNr = i;
        t.append(r);
    }
    ServiceRow dup = t[0];
    dup.servAceNr = 4;
    t.append(dup);  // same identity: lookups keep finding the first
    EXPECT_EQ(t.find({1, -286392320, 0, 0, 1}), 0);
    EXPECT_EQ(t.findByAceNr(4), 3);
    // Erasing the first row leaves services 2, 3 and the duplicate of 1 at positions 0, 1 and 2.
    // The duplicate now answers for the identity, which works only if the lookups are rebuilt
    // after an erase.
    t.eraseIf([](const ServiceRow& r) { return r.servAceNr == 1; });
    EXPECT_EQ(t.find({1, -286392320, 0, 0, 1}), 2);
    EXPECT_EQ(t.findByAceNr(3), 1);
    // The type is not part of this lookup; the row has type 1 and is found without naming it.
    EXPECT_EQ(t.findAnyType(2, -286392320, 0, 0), 0);
    EXPECT_EQ(t.findByAceNr(1), -1);
}

TEST(EntryTable, KeysBySetAndIdentityAndOrdersBySeqNr) {
    EntryTable t;
    auto add = [&](int set, int sid, int seq) {
        EntryRow r;
        r.SetNr = set;
        r.SID = sid;
        r.SeqNr = seq;
        t.append(r);
    };
    add(0, 1, 5);
    add(1, 1, 1);
    add(0, 2, 2);
    EXPECT_EQ(t.find(0, {1, 0, 0, 0, 0}), 0);
    EXPECT_EQ(t.find(1, {1, 0, 0, 0, 0}), 1);
    EXPECT_EQ(t.find(2, {1, 0, 0, 0, 0}), -1);
    // Positions are returned, ordered by SeqNr: in set 0, row 2 has 2 and row 0 has 5. Row 1
    // belongs to set 1 and is left out although its SeqNr is the lowest.
    EXPECT_EQ(t.rowsOfSet(0), (std::vector<size_t>{2, 0}));
    EXPECT_EQ(t.maxSeqNr(), 5);
}

TEST(BouquetTree, ProvidersSortWithLettersFoldedOnly) {
    BouquetTree tree;
    auto& p = tree.providers();
    p.add("zeta", {"", -1, false});
    p.add("Alpha", {"", -2, false});
    p.add("_under", {"", -3, false});
    p.sortByText();
    EXPECT_EQ(p.child(0).text, "Alpha");
    EXPECT_EQ(p.child(1).text, "zeta");  // letters compare as upper case, so "_" (0x5F) sorts after "Z"
    EXPECT_EQ(p.child(2).text, "_under");
    EXPECT_EQ(tree.roots()[0].text(), "TV User Bouquets");
    EXPECT_EQ(static_cast<char>(tree.root(BouquetKind::Radio).kind()), 'R');
}

TEST(Translator, FillsPlaceholdersInTheTemplateOnly) {
    Translator t;
    // Each "%" takes the next argument, and inserted text is not scanned again, so the "%" in "a%"
    // and the "~" in "c~" survive.
    EXPECT_EQ(t.ztLngTrns("FormMain", "% renamed to % in %", {"a%", "b", "c~"}), "a% renamed to b in c~");
    // A "~" in the template becomes a line break, and a "%" without an argument stays as it is.
    EXPECT_EQ(t.ztLngTrns("FormMain", "one~two %", {}), "one\ntwo %");
    t.setLanguage("Deutsch",
                  {{"mFormMain.message.Files loaded", "Dateien geladen"}, {"mFormMain.message.Blank", "  "}});
    EXPECT_EQ(t.ztLngTrns("FormMain", "Files loaded"), "Dateien geladen");
    // A blank translation counts as none and the source text is used. The form name is part of the
    // key, so FormOther below finds nothing either.
    EXPECT_EQ(t.ztLngTrns("FormMain", "Blank"), "Blank");
    EXPECT_EQ(t.ztLngTrns("FormOther", "Files loaded"), "Files loaded");
}

TEST(RunLog, FormatsSeverityTrimsAndCuts) {
    RunLog log([] { return std::chrono::system_clock::time_point{}; });
    log.log('i', "  hello  ");
    log.log('q', "x");
    // Nothing is left of this text after trimming, so four calls give three rows.
    log.log('e', "   ");
    log.log('w', std::string(200, 'a'));
    ASSERT_EQ(log.rows().size(), 3u);
    EXPECT_EQ(log.rows()[0].Severity, "Info");
    EXPECT_EQ(log.rows()[0].Text, "hello");
    EXPECT_EQ(log.rows()[1].Severity, "?????");
    EXPECT_EQ(log.rows()[2].Text.size(), 150u);
    EXPECT_EQ(log.rows()[0].Time.size(), 19u);
}
