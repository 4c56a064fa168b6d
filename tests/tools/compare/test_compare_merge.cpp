// The merge of the ticked differences: the tables after it, the shown bouquet, the provider
// bouquet, and the written files after save and reopen in every settings version.
#include <gtest/gtest.h>

#include "CompareTestSupport.h"
#include "ListOptions.h"

namespace kestrova {
namespace {

using test::Edited;
using test::LoadedSet;

// Takes the place of the "end" line that closes the transponders, so it repeats "end" and
// "services" after the new entry. The -300 is the position in tenths of a degree, and 0x0ce4 in
// the first field agrees with it: 3300 is 3600 - 300.
const char* const kWestTransponder =
    "0ce40000:0001:0002\n\ts 11000000:27500000:0:3:-300:2:0\n/\nend\nservices\n";
// The key's fields stand in the order of a service line, whose numbers are hexadecimal:
// "0001:0ce40000:0001:0002:1" gives 1, 0x0ce40000, 1, 2, 1. A key here must match the text in
// NewerV4, or the lookups find nothing.
const ServiceKey kWestOne{1, 0x0ce40000, 1, 2, 1};
const ServiceKey kSatNew{0x20, 0x00c00000, 0x0401, 1, 1};
const ServiceKey kZdf{2, 0x00c00000, 0x0401, 1, 1};
const ServiceKey kErste{1, 0x00c00000, 0x0401, 1, 1};
// 0xffff0000 is above the int32_t range; the cast makes it -65536, which the braces accept without
// a narrowing error.
const ServiceKey kCableOne{0x11, static_cast<int32_t>(0xffff0000), 5, 1, 1};

// The v4 set's lamedb as the newer file has it: ZDF renamed, "Das Erste HD" and "Cable One" gone,
// two services added (one on a new west transponder).
std::string NewerV4(const std::string& lamedb) {
    // The edits run in order, each on the first match. The third swaps just the key and name
    // lines, so the provider line of "Das Erste HD" passes to "Sat New". The last puts "West One"
    // in front of the closing "end", whose leading line break ends the service before it.
    return Edited(lamedb,
                  {{"end\nservices\n", kWestTransponder},
                   {"\nZDF\n", "\nZDF HD\n"},
                   {"0001:00c00000:0401:0001:1:0\nDas Erste HD\n", "0020:00c00000:0401:0001:1:0\nSat New\n"},
                   {"0011:ffff0000:0005:0001:1:0\nCable One\np:Kabel\n", ""},
                   {"\nend\nEdited", "\n0001:0ce40000:0001:0002:1:0\nWest One\np:West\nend\nEdited"}});
}

// Keeps the other set next to its rows, as MergeDifferences is given both: a row says what
// differs, the other set holds the services to add.
struct Merged {
    OtherSet other;
    std::vector<DiffRow> rows;
};

// Goes through a real file because ReadOtherServices takes a path. The folder is gone on return,
// so the merge has to work from the set in memory. A failed read is reported with the log, but the
// comparison still runs.
Merged ReadAndCompare(LoadedSet& loaded, const std::string& otherText) {
    Merged m;
    test::TempDir dir;
    const std::string file = (dir.path() / "lamedb").string();
    test::WriteFile(file, otherText);
    EXPECT_TRUE(ReadOtherServices(file, loaded.set(), m.other, loaded.options, loaded.ui))
        << loaded.ui.logText();
    m.rows = CompareSets(loaded.set(), m.other.set, loaded.options, loaded.ui);
    return m;
}

// Rows arrive from CompareSets with additions and renames ticked and deletions unticked, so tests
// call this for a deletion they want carried out. A key without a row changes nothing.
void Tick(std::vector<DiffRow>& rows, const ServiceKey& key, bool on = true) {
    for (DiffRow& r : rows)
        if (r.key == key) r.checked = on;
}

// Looks at message boxes alone; questions are recorded in another list. Each comparison adds 0 or
// 1, so a box counts once however often it holds the text.
size_t BoxesWith(const test::ScriptedUi& ui, std::string_view needle) {
    size_t n = 0;
    for (const auto& b : ui.boxes)
        n += b.text.find(needle) != std::string::npos;
    return n;
}

// Gives the first provider bouquet of that name, or nullptr. The pointer leads into the set's own
// tree, so the tests look the node up again after reopening the set.
const BouquetNode* ProviderNode(const FileSet& set, const std::string& name) {
    const BouquetRoot& root = set.tree.providers();
    for (size_t i = 0; i < root.size(); ++i)
        if (root.child(i).text == name) return &root.child(i);
    return nullptr;
}

TEST(CompareMerge, TicksGoIntoTheTables) {
    LoadedSet loaded("v4");
    ASSERT_TRUE(loaded.opened) << loaded.ui.logText();
    FileSet& set = loaded.set();
    // Taken before the merge, which raises both numbers; the expected values below are counted
    // from these.
    const int32_t high = set.HighAceNr;
    const int32_t maxNr = set.MaxNr;
    // The rename leaves this number alone, so it still finds the service's entries once the name
    // has changed.
    const int32_t zdfAce = set.cdsSERV.get(kZdf)->servAceNr;
    // Makes sure there is an alternatives member to lose; otherwise the check that none is left
    // would pass without proving anything.
    ASSERT_EQ(set.cdsAlt.withKey(kErste).size(), 1u);
    // "Das Erste HD" also in the second TV bouquet: its deletion counts the entries of every bouquet.
    for (size_t i = 0; i < set.cdsFTV.size(); ++i) {
        // Entries with an AltFilename stand for an alternatives group and may carry the same key
        // through their leader, so they are passed over here.
        if (set.cdsFTV[i].key() != kErste || !set.cdsFTV[i].AltFilename.empty()) continue;
        // A copy by value, because the append below may move the rows in memory. The loop ends
        // right after it, so the new row is not met and copied again.
        EntryRow copy = set.cdsFTV[i];
        copy.SetNr = set.tree.tv().child(1).data.Number;
        copy.SeqNr = 99;
        set.cdsFTV.append(copy);
        break;
    }

    Merged m = ReadAndCompare(loaded, NewerV4(loaded.servicesText()));
    // Two services added, one renamed and two missing from the other file make five rows.
    ASSERT_EQ(m.rows.size(), 5u);
    Tick(m.rows, kErste);  // "Cable One" stays unticked
    MergeContext c{set, m.other.set, nullptr, loaded.options, loaded.ui, loaded.hooks, true};
    // Reading and comparing use the same ui, so earlier progress calls are dropped to make the
    // first one left the merge's own.
    loaded.ui.waits.clear();
    MergeCounts counts = MergeDifferences(c, m.rows, "@Kestrova Compare");
    // The progress window: from the first row to the last, then closed.
    ASSERT_GE(loaded.ui.waits.size(), 2u);
    EXPECT_EQ(loaded.ui.waits.front().cmd, WaitCommand::Init);
    // Five rows give a maximum of 4, the last index, while the last step before the window closes
    // reports 5, the number of rows.
    EXPECT_EQ(loaded.ui.waits.front().max, 4);
    EXPECT_EQ(loaded.ui.waits.back().cmd, WaitCommand::Free);
    EXPECT_EQ(loaded.ui.waits[loaded.ui.waits.size() - 2].pos, 5);

    EXPECT_EQ(counts.added, 2);
    EXPECT_EQ(counts.updated, 1);
    // Of the two missing services just the ticked one counts, and the bouquet count covers the two
    // added services, not the renamed one.
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_EQ(counts.inBouquet, 2);

    // Added in the list's order ("Sat New" before "West One"), numbered from the loaded set's own values.
    const ServiceRow* satNew = set.cdsSERV.get(kSatNew);
    const ServiceRow* west = set.cdsSERV.get(kWestOne);
    ASSERT_TRUE(satNew && west);
    EXPECT_EQ(satNew->servAceNr, high + 1);
    EXPECT_EQ(west->servAceNr, high + 2);
    EXPECT_EQ(satNew->servNr, maxNr + 1);
    EXPECT_EQ(west->servNr, maxNr + 2);
    EXPECT_EQ(set.HighAceNr, high + 2);
    EXPECT_EQ(set.MaxNr, maxNr + 2);
    // Added and renamed services both carry this mark after a merge; the renamed one is checked
    // further down.
    EXPECT_TRUE(west->servFlags & kFlagOwnMark);
    EXPECT_EQ(west->servPos, -300);
    EXPECT_EQ(west->servPackage, "West");
    EXPECT_EQ(west->servTypeTxt, "TV");
    // The position needs a row of its own for the new transponder: -300 tenths become the text
    // "-30.0", which also serves as the name.
    const PosRow* westPos = set.cdsPos.get(-300);
    ASSERT_NE(westPos, nullptr);
    EXPECT_EQ(westPos->PosStr, "-30.0");
    EXPECT_EQ(westPos->PosName, westPos->PosStr);

    // Updated: the service and every entry of it take the new name; a renamed entry keeps its own.
    const ServiceRow* zdf = set.cdsSERV.get(kZdf);
    ASSERT_NE(zdf, nullptr);
    EXPECT_EQ(zdf->servName, "ZDF HD");
    EXPECT_EQ(zdf->servCleanName, "ZDF HD");
    EXPECT_TRUE(zdf->servFlags & kFlagOwnMark);
    int zdfEntries = 0;
    for (const EntryRow& e : set.cdsFTV.rows()) {
        // The entry is found by number rather than by name, since the name is what is being
        // tested. Group entries are left out, as they have a name of their own.
        if (e.AceNr != zdfAce || !e.AltFilename.empty()) continue;
        ++zdfEntries;
        EXPECT_EQ(e.Name, "ZDF HD");
        EXPECT_EQ(e.Descr, "Zweites");
    }
    // Without this count the loop would also pass if it had found no entry at all.
    EXPECT_EQ(zdfEntries, 1);

    // Deleted with its bouquet entry and alternatives member; the unticked deletion did nothing.
    EXPECT_EQ(set.cdsSERV.get(kErste), nullptr);
    for (const EntryRow& e : set.cdsFTV.rows())
        EXPECT_NE(e.key(), kErste);
    EXPECT_TRUE(set.cdsAlt.withKey(kErste).empty());
    EXPECT_NE(set.cdsSERV.get(kCableOne), nullptr);
    // The deleted service led its alternatives group: the group stays in its bouquet, led by the
    // next member, under its own name.
    size_t groups = 0;
    for (const EntryRow& e : set.cdsFTV.rows()) {
        if (e.AltFilename != "alternatives.news.tv") continue;
        ++groups;
        EXPECT_EQ(e.key(), kZdf);
        EXPECT_EQ(e.Name, "News");
        // The number has to move along with the key; otherwise the group would still point at the
        // deleted service.
        EXPECT_EQ(e.AceNr, zdfAce);
    }
    EXPECT_EQ(groups, 1u);

    // The provider bouquet, made once, with the added services from sequence number 0.
    const BouquetNode* node = ProviderNode(set, "@Kestrova Compare");
    ASSERT_NE(node, nullptr);
    std::vector<size_t> inBouquet = set.cdsFBQ.rowsOfSet(node->data.Number);
    // Stops the test here when rows are missing, because the lines below index the first two
    // directly.
    ASSERT_EQ(inBouquet.size(), 2u);
    EXPECT_EQ(set.cdsFBQ[inBouquet[0]].key(), kSatNew);
    EXPECT_EQ(set.cdsFBQ[inBouquet[0]].SeqNr, 0);
    EXPECT_EQ(set.cdsFBQ[inBouquet[0]].AceNr, high + 1);
    EXPECT_EQ(set.cdsFBQ[inBouquet[1]].key(), kWestOne);
    EXPECT_EQ(set.cdsFBQ[inBouquet[1]].Name, "West One");
    // The new bouquet is a new node, so the merge must announce a change of the tree as well as
    // one of the set.
    EXPECT_GT(loaded.hooks.tree, 0);

    // Told once that a version-4 set does not keep provider bouquets; the closing box has the counts.
    EXPECT_EQ(BoxesWith(loaded.ui, "will not be saved"), 1u);
    EXPECT_EQ(BoxesWith(loaded.ui,
                        "Compare and merge services files:\n 2 services added to active fileset\n 1 "
                        "services deleted from active fileset\n 1 servicenames updated"),
              1u);
    EXPECT_TRUE(loaded.ui.logged("Compare services: service West One on satellite at -30.0 added"));
    EXPECT_TRUE(
        loaded.ui.logged("Compare services: service West One on satellite at -30.0 added to bouquet "
                         "@Kestrova Compare"));
    EXPECT_TRUE(
        loaded.ui.logged("Compare services: service/package ZDF/ZDF on satellite at 19.2 updated. New "
                         "servicename/package: ZDF HD/ZDF"));
    // The two are the plain entry the fixture has and the copy added above. The group entry is not
    // among them, since it stays under its next member.
    EXPECT_TRUE(
        loaded.ui.logged("Compare services: service Das Erste HD on satellite at 19.2 deleted from services "
                         "and from 2 bouquets"));
    EXPECT_TRUE(loaded.ui.logged("2 services added to active fileset"));
    EXPECT_GT(loaded.hooks.changed, 0);

    // Saved and opened again: the written lamedb holds the merge.
    ASSERT_TRUE(loaded.session.save()) << loaded.ui.logText();
    const std::string written = loaded.servicesText();
    EXPECT_NE(written.find("0ce40000:0001:0002\n\ts 11000000:27500000:0:3:-300:2:0"), std::string::npos)
        << written;
    // The other file gave "West One" the number 0 at the end of its line. The written line must
    // hold maxNr + 2 instead, the number taken from the loaded set's own count.
    EXPECT_NE(written.find("0001:0ce40000:0001:0002:1:" + std::to_string(maxNr + 2) + "\nWest One\np:West\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("\nZDF HD\n"), std::string::npos);
    EXPECT_EQ(written.find("Das Erste HD"), std::string::npos);
    const std::string favourites = test::ReadFile(loaded.dir.path() / "userbouquet.favourites.tv");
    EXPECT_NE(favourites.find("FROM BOUQUET \"alternatives.news.tv\""), std::string::npos) << favourites;
    const std::string group = test::ReadFile(loaded.dir.path() / "alternatives.news.tv");
    EXPECT_NE(group.find("#SERVICE 1:0:1:2:401:1:C00000:0:0:0::Second choice"), std::string::npos) << group;
    // References are written in hexadecimal without leading zeros, with the service id before 401.
    // ZDF reads ":2:401:1:C00000:", so this text with 1 can only come from the deleted service.
    EXPECT_EQ(group.find(":1:401:1:C00000:"), std::string::npos) << group;
    // Opening the folder again replaces the tables with what is on disk, so the checks below fetch
    // each row anew instead of using the pointers from before.
    ASSERT_TRUE(loaded.session.openFolder(loaded.dir.str()));
    EXPECT_NE(loaded.set().cdsSERV.get(kWestOne), nullptr);
    EXPECT_NE(loaded.set().cdsSERV.get(kSatNew), nullptr);
    EXPECT_EQ(loaded.set().cdsSERV.get(kErste), nullptr);
    EXPECT_EQ(loaded.set().cdsSERV.get(kZdf)->servName, "ZDF HD");
    EXPECT_TRUE(loaded.set().cdsPos.contains(-300));
}

// One service added on the set's first satellite transponder, which every fixture version has.
std::string WithOneAdded(const std::string& services) {
    // The searched text starts with the line break that ends the last service, so the new one
    // lands behind it and before the closing "end".
    return Edited(services,
                  {{"\nend\nEdited", "\n0099:00c00000:0401:0001:1:0\nAdded One\np:Extra\nend\nEdited"}});
}

class CompareMergeVersions : public ::testing::TestWithParam<const char*> {};

TEST_P(CompareMergeVersions, MergedServicesSurviveSaveAndReopen) {
    const ServiceKey added{0x99, 0x00c00000, 0x0401, 1, 1};
    LoadedSet loaded(GetParam());
    ASSERT_TRUE(loaded.opened) << loaded.ui.logText();
    // The expectations below follow the version the set reports, not the name of the fixture
    // folder.
    const int version = loaded.set().SettingsVersion;
    const size_t before = loaded.set().cdsSERV.size();

    // The other file lacks one service of the set: its default-unticked deletion never runs.
    std::string other = WithOneAdded(loaded.servicesText());
    Merged m = ReadAndCompare(loaded, other);
    ASSERT_EQ(m.rows.size(), 1u);
    MergeContext c{loaded.set(), m.other.set, nullptr, loaded.options, loaded.ui, loaded.hooks, false};
    MergeDifferences(c, m.rows, "@Kestrova Compare");
    EXPECT_EQ(loaded.set().cdsSERV.size(), before + 1);
    EXPECT_TRUE(loaded.session.changed());
    // Version 2 stores provider bouquets and needs no warning; the other versions give it once for
    // the merge.
    EXPECT_EQ(BoxesWith(loaded.ui, "will not be saved"), version == 2 ? 0u : 1u);
    EXPECT_EQ(BoxesWith(loaded.ui, "Compare and merge"), 0u);  // result messages are off

    ASSERT_TRUE(loaded.session.save()) << loaded.ui.logText();
    EXPECT_NE(loaded.servicesText().find("\nAdded One\n"), std::string::npos);
    ASSERT_TRUE(loaded.session.openFolder(loaded.dir.str()));
    EXPECT_EQ(loaded.set().cdsSERV.size(), before + 1);
    EXPECT_NE(loaded.set().cdsSERV.get(added), nullptr);
    const BouquetNode* node = ProviderNode(loaded.set(), "@Kestrova Compare");
    // In version 2 the bouquet comes back from disk with its one service. In the others it lived
    // in memory only and is gone after reopening, while the added service itself stays.
    if (version == 2) {
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(loaded.set().cdsFBQ.rowsOfSet(node->data.Number).size(), 1u);
        EXPECT_EQ(loaded.set().cdsFBQ[loaded.set().cdsFBQ.rowsOfSet(node->data.Number)[0]].key(), added);
    } else {
        EXPECT_EQ(node, nullptr);
    }
}

// Each value is a fixture folder. A further one needs the 00c00000:0401:0001 transponder and a
// services file that ends in "end" and a line starting with "Edited", or WithOneAdded fails.
INSTANTIATE_TEST_SUITE_P(Versions, CompareMergeVersions, ::testing::Values("v2", "v3", "v4"));

TEST(CompareMerge, ASecondMergeFindsTheBouquetByNameAndAnEmptyNameMakesNone) {
    LoadedSet loaded("v2");
    ASSERT_TRUE(loaded.opened) << loaded.ui.logText();
    FileSet& set = loaded.set();
    // Read once before any merge, so each file made from it holds exactly one service more than
    // the set had at first.
    const std::string base = loaded.servicesText();
    // sid is pasted in as hexadecimal text: "0031" becomes the key 0x31 looked up at the end.
    auto mergeOne = [&](const char* sid, const char* name, const std::string& bouquet) {
        Merged m = ReadAndCompare(
            loaded, Edited(base, {{"\nend\nEdited", std::string("\n") + sid + ":00C00000:0401:0001:1:0\n" +
                                                        name + "\np:P\nend\nEdited"}}));
        // The services of earlier merges are not in this file: their deletions stay unticked.
        MergeContext c{set, m.other.set, nullptr, loaded.options, loaded.ui, loaded.hooks, false};
        return MergeDifferences(c, m.rows, bouquet);
    };
    const size_t providers = set.tree.providers().size();
    EXPECT_EQ(mergeOne("0031", "First", "@Kestrova Compare").inBouquet, 1);
    EXPECT_EQ(mergeOne("0032", "Second", "@Kestrova Compare").inBouquet, 1);
    // Two merges under one name raise the count by one: the second finds the first one's bouquet
    // instead of making another.
    EXPECT_EQ(set.tree.providers().size(), providers + 1);
    const BouquetNode* node = ProviderNode(set, "@Kestrova Compare");
    ASSERT_NE(node, nullptr);
    std::vector<size_t> rows = set.cdsFBQ.rowsOfSet(node->data.Number);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(set.cdsFBQ[rows[0]].SeqNr, 0);
    // Every merge numbers its entries from 0 again, so the two rows share a sequence number.
    EXPECT_EQ(set.cdsFBQ[rows[1]].SeqNr, 0);

    const size_t entries = set.cdsFBQ.size();
    // An empty bouquet name still adds the service to the tables but leaves the entries and the
    // tree as they were.
    MergeCounts third = mergeOne("0033", "Third", "");
    EXPECT_EQ(third.added, 1);
    EXPECT_EQ(third.inBouquet, 0);
    EXPECT_EQ(set.cdsFBQ.size(), entries);
    EXPECT_EQ(set.tree.providers().size(), providers + 1);
    // The running number goes on from one merge to the next: the service of the second merge gets
    // the number right after that of the first.
    EXPECT_EQ(set.cdsSERV.get(ServiceKey{0x31, 0x00c00000, 0x0401, 1, 1})->servAceNr + 1,
              set.cdsSERV.get(ServiceKey{0x32, 0x00c00000, 0x0401, 1, 1})->servAceNr);
}

TEST(CompareMerge, TheShownBouquetIsStoredFirstAndShownAgain) {
    LoadedSet loaded("v4");
    ASSERT_TRUE(loaded.opened) << loaded.ui.logText();
    FileSet& set = loaded.set();
    ListOptions listOptions;
    ShownBouquet shown(loaded.options, listOptions, loaded.ui, loaded.hooks);
    const BouquetNode& favourites = set.tree.tv().child(0);
    ASSERT_TRUE(shown.ShowDetails(set, BouquetKind::TV, favourites.data.Number));
    const size_t n = shown.size();
    ASSERT_GT(n, 3u);
    // An edit of the shown rows that is not in the table yet: the order reversed.
    std::vector<size_t> reversed;
    // Tests i before lowering it, which keeps the unsigned counter from wrapping: n = 4 gives 3,
    // 2, 1, 0.
    for (size_t i = n; i-- > 0;)
        reversed.push_back(i);
    std::vector<std::string> order;
    for (size_t i : reversed)
        order.push_back(shown.row(i).caption());
    // Comes after the captions are collected, because the indices refer to the rows as they stood
    // before the move.
    shown.reorder(reversed);

    Merged m = ReadAndCompare(loaded, NewerV4(loaded.servicesText()));
    Tick(m.rows, kErste);
    // Passing the shown bouquet lets the merge store its pending rows first. Without that, showing
    // it again from the table would bring back the old order.
    MergeContext c{set, m.other.set, &shown, loaded.options, loaded.ui, loaded.hooks, false};
    MergeDifferences(c, m.rows, "");

    // The reversed order survived; the deleted service's row left; the renamed service shows its new name.
    std::vector<std::string> after;
    bool zdfRenamed = false;
    for (size_t i = 0; i < shown.size(); ++i) {
        after.push_back(shown.row(i).caption());
        // The deleted service's group passes to ZDF, so more than one row can have this key; the
        // last one decides. A missing row leaves the flag false and fails the test too.
        if (shown.row(i).key() == kZdf) zdfRenamed = shown.row(i).Name == "ZDF HD";
    }
    std::erase(order, std::string("Das Erste HD"));
    // The captions are equal although ZDF was renamed, so they do not prove the new name; that is
    // why the row's Name is checked separately.
    EXPECT_EQ(after, order);
    EXPECT_TRUE(zdfRenamed);
    // Being shown again must not clear the user's unsaved change.
    EXPECT_TRUE(shown.DetChanged());
    std::vector<size_t> tableRows = set.cdsFTV.rowsOfSet(favourites.data.Number);
    ASSERT_EQ(tableRows.size(), shown.size());
    // The first table row matches the first shown one, so the reversed order has reached the table
    // and not just the display.
    EXPECT_EQ(set.cdsFTV[tableRows.front()].key(), shown.row(0).key());
}

TEST(CompareMerge, AnUpdatedGroupLeaderKeepsItsGroupsName) {
    LoadedSet loaded("v4");
    ASSERT_TRUE(loaded.opened) << loaded.ui.logText();
    Merged m = ReadAndCompare(loaded, Edited(loaded.servicesText(), {{"\nDas Erste HD\n", "\nDas Erste\n"}}));
    ASSERT_EQ(m.rows.size(), 1u);
    MergeContext c{loaded.set(), m.other.set, nullptr, loaded.options, loaded.ui, loaded.hooks, false};
    MergeDifferences(c, m.rows, "");
    size_t plain = 0, groups = 0;
    for (const EntryRow& e : loaded.set().cdsFTV.rows()) {
        // Both the plain entry and the group carry this key, since the service leads the group.
        // AltFilename tells them apart: the plain one takes the new name, the group stays "News".
        if (e.key() != kErste) continue;
        if (e.AltFilename.empty()) {
            ++plain;
            EXPECT_EQ(e.Name, "Das Erste");
        } else {
            ++groups;
            EXPECT_EQ(e.Name, "News");
        }
    }
    // Both counts are needed to show that each branch of the loop really ran.
    EXPECT_EQ(plain, 1u);
    EXPECT_EQ(groups, 1u);
    ASSERT_TRUE(loaded.session.save()) << loaded.ui.logText();
    // The saved bouquet must still refer to the group's file; an update that treated the group as
    // a plain entry would lose that link.
    EXPECT_NE(test::ReadFile(loaded.dir.path() / "userbouquet.favourites.tv").find("alternatives.news.tv"),
              std::string::npos);
}

}  // namespace
}  // namespace kestrova
