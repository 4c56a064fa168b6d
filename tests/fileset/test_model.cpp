#include <gtest/gtest.h>
#include <algorithm>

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
    t.eraseIf([](const ServiceRow& r) { return r.servAceNr == 1; });
    EXPECT_EQ(t.find({1, -286392320, 0, 0, 1}), 2);
    EXPECT_EQ(t.findByAceNr(3), 1);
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
    EXPECT_EQ(t.rowsOfSet(0), (std::vector<size_t>{2, 0}));
    EXPECT_EQ(t.maxSeqNr(), 5);
}

// Replacing one bouquet's rows keeps every index right whether it grows, keeps its size or
// shrinks, and leaves the other bouquets as they were.
TEST(EntryTable, ReplaceSetKeepsTheIndexesOfEveryBouquet) {
    auto row = [](int sid, char kind = kEntryService) {
        EntryRow r;
        r.SID = sid;
        r.T = kind;
        return r;
    };
    struct Case {
        const char* name;
        std::vector<int> sids;  // the new rows of bouquet 0; 0 is a marker
    };
    for (const Case& c : {Case{"grows", {7, 0, 8, 7, 9}}, Case{"same size", {9, 8, 0}}, Case{"shrinks", {8}},
                          Case{"empties", {}}}) {
        SCOPED_TRACE(c.name);
        EntryTable t;
        for (int i = 0; i < 3; ++i) {  // bouquet 0: 1 2 3, bouquet 1: 1 2 3, interleaved
            EntryRow a = row(i + 1);
            a.SetNr = 0;
            a.SeqNr = i;
            t.append(a);
            EntryRow b = row(i + 1);
            b.SetNr = 1;
            b.SeqNr = i;
            t.append(b);
        }
        std::vector<EntryRow> rows;
        for (size_t i = 0; i < c.sids.size(); ++i) {
            rows.push_back(row(c.sids[i], c.sids[i] == 0 ? kEntryMarker : kEntryService));
            rows.back().SeqNr = static_cast<int32_t>(i);
        }
        t.replaceSet(0, rows);

        std::vector<int> got;
        for (size_t p : t.rowsOfSet(0))
            got.push_back(t[p].SID);
        EXPECT_EQ(got, c.sids);
        const size_t markers = static_cast<size_t>(std::count(c.sids.begin(), c.sids.end(), 0));
        EXPECT_EQ(t.numberedCount(0), c.sids.size() - markers);
        EXPECT_EQ(t.hasSet(0), !c.sids.empty());
        for (int sid : {1, 2, 3, 7, 8, 9}) {
            const long first = t.find(0, {sid, 0, 0, 0, 0});
            const auto at = std::find(c.sids.begin(), c.sids.end(), sid);
            if (at == c.sids.end()) {
                EXPECT_EQ(first, -1) << sid;
                continue;
            }
            ASSERT_GE(first, 0) << sid;
            EXPECT_EQ(t[static_cast<size_t>(first)].SID, sid);
            EXPECT_EQ(t[static_cast<size_t>(first)].SeqNr, at - c.sids.begin()) << "the first row of " << sid;
        }
        got.clear();
        for (size_t p : t.rowsOfSet(1))
            got.push_back(t[p].SID);
        EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(t.numberedCount(1), 3u);
        EXPECT_GE(t.find(1, {2, 0, 0, 0, 0}), 0);
    }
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
    EXPECT_EQ(t.ztLngTrns("FormMain", "% renamed to % in %", {"a%", "b", "c~"}), "a% renamed to b in c~");
    EXPECT_EQ(t.ztLngTrns("FormMain", "one~two %", {}), "one\ntwo %");
    t.setLanguage("Deutsch",
                  {{"mFormMain.message.Files loaded", "Dateien geladen"}, {"mFormMain.message.Blank", "  "}});
    EXPECT_EQ(t.ztLngTrns("FormMain", "Files loaded"), "Dateien geladen");
    EXPECT_EQ(t.ztLngTrns("FormMain", "Blank"), "Blank");
    EXPECT_EQ(t.ztLngTrns("FormOther", "Files loaded"), "Files loaded");
}

TEST(RunLog, FormatsSeverityTrimsAndCuts) {
    RunLog log([] { return std::chrono::system_clock::time_point{}; });
    log.log('i', "  hello  ");
    log.log('q', "x");
    log.log('e', "   ");
    log.log('w', std::string(200, 'a'));
    ASSERT_EQ(log.rows().size(), 3u);
    EXPECT_EQ(log.rows()[0].Severity, "Info");
    EXPECT_EQ(log.rows()[0].Text, "hello");
    EXPECT_EQ(log.rows()[1].Severity, "?????");
    EXPECT_EQ(log.rows()[2].Text.size(), 150u);
    EXPECT_EQ(log.rows()[0].Time.size(), 19u);
}

// The cut counts characters: a name in Cyrillic or with umlauts keeps its 150 letters.
TEST(RunLog, CutsAtCharactersNotBytes) {
    RunLog log([] { return std::chrono::system_clock::time_point{}; });
    std::string cyrillic;
    for (int i = 0; i < 160; ++i)
        cyrillic += "\xD0\x96";  // Zhe, two bytes
    log.log('i', cyrillic);
    log.log('i', "Sat \xE2\x82\xAC" + std::string(145, 'x') + "\xC3\xBC");  // 151 characters
    ASSERT_EQ(log.rows().size(), 2u);
    EXPECT_EQ(log.rows()[0].Text, cyrillic.substr(0, 300));
    EXPECT_EQ(log.rows()[1].Text, "Sat \xE2\x82\xAC" + std::string(145, 'x'));
}
