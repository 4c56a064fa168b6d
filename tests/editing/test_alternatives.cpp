/*
 * Tests groups of alternative services, first on a set built in memory and then on set folders
 * that are saved and opened again. A group is made on the selected entry of the shown bouquet and
 * filled by dropping the selection of the services list on it. Its members are rows of cdsAlt
 * found by file name and bouquet name together, while the panel holds the copy on display, so many
 * tests compare the two. The folder tests end the first application before a second one opens the
 * same folder, so the second sees only what the save wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "AltTestSupport.h"
#include "AlternativesEditor.h"
#include "AlternativesGroups.h"
#include "BouquetTreeEditor.h"
#include "DndTestSupport.h"

using namespace kestrova;
using test::DndEnv;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// A version-4 set: the TV bouquet "Fav" with three entries named Sport 1 HD, a data service, a
// renamed entry, a marker, a name with an umlaut and three more services; a radio bouquet; a
// provider bouquet.
struct Groups : DndEnv {
    AlternativesPanel panel;

    Groups() {
        set.SettingsVersion = 4;
        // The order of these calls fixes the numbers the tests expect: the three Sport 1 HD
        // services get SID 1 to 3, B gets 4, C gets 5 and D gets 6. A service put in between would
        // shift the pairs that tableOrder is compared with.
        for (const char* n : {"Sport 1 HD", "Sport 1 HD", "Sport 1 HD", "B", "C", "D", "Z\xC3\xBCrich"})
            add(n);
        Service data;
        data.name = "Data X";
        // Type 12 is shown as "Data", the type for which AddAlternatives refuses a group with a
        // message.
        data.type = 12;
        add(data);
        Service radio;
        radio.name = "R1";
        radio.type = 2;
        add(radio);
        bouquet(BouquetKind::TV, "Fav", 0, "userbouquet.fav.tv");
        // Three different services that share one name, so that groups made on them compete for
        // the same file name.
        for (size_t i = 0; i < 3; ++i)
            entry(BouquetKind::TV, 0, set.cdsSERV[i]);
        entry(BouquetKind::TV, 0, service("Data X"));
        // The entry still points to service B and only its caption differs, which is enough for a
        // group to be refused.
        entry(BouquetKind::TV, 0, service("B"), kEntryRenamed, "My B");
        marker(BouquetKind::TV, 0, "-- News --");
        entry(BouquetKind::TV, 0, service("Z\xC3\xBCrich"));
        entry(BouquetKind::TV, 0, service("C"));
        bouquet(BouquetKind::Radio, "Radio", 0, "userbouquet.radio.radio");
        entry(BouquetKind::Radio, 0, service("R1"));
        bouquet(BouquetKind::Provider, "Alpha", 3);
        entry(BouquetKind::Provider, 3, service("C"));
        ready();
        // The tests address entries by row in this bouquet: 0 to 2 Sport 1 HD, 3 Data X, 4 My B, 5
        // the marker, 6 the umlaut name, 7 C. A new entry belongs at the end, or those rows move.
        show(tv(0));
    }
    // Gives the first service of that name, so "Sport 1 HD" would give SID 1. An unknown name
    // throws with the name as its text, which ends the test instead of building a wrong set.
    const ServiceRow& service(const std::string& name) {
        for (const ServiceRow& s : set.cdsSERV.rows())
            if (s.servCleanName == name) return s;
        throw std::runtime_error(name);
    }
    // A group made on the first Sport 1 HD entry.
    void makeGroup() {
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after the call still run and fail as well.
        shown.select(0);
        ASSERT_TRUE(AddAlternatives(ctx, panel));
    }
    // Names in display order. The star marks SID 1, the primary service of the group from
    // makeGroup; the name alone could not tell it from the other two Sport 1 HD services.
    Names members() const {
        Names out;
        for (const AltListRow& r : panel.rows)
            out.push_back(r.name + (r.SID == 1 ? "*" : ""));
        return out;
    }
    // The group's members in the table, in sequence order, with their numbers.
    std::vector<std::pair<int32_t, int32_t>> tableOrder() const {
        // Read from cdsAlt and not from the panel, so a change that reached only the display shows
        // up as a difference. GroupMembers gives positions in cdsAlt, valid until rows are added
        // or erased.
        std::vector<std::pair<int32_t, int32_t>> out;
        for (size_t i : GroupMembers(set.cdsAlt, panel.fileName, panel.bouquet))
            out.emplace_back(set.cdsAlt[i].altSID, set.cdsAlt[i].altSeqNr);
        return out;
    }
};

TEST(AltGroups, MakingAGroupNamesItsFileAndRefusesWhatCannotHaveOne) {
    // An empty file together with an empty box means a silent refusal: AddAlternatives returns
    // false and shows nothing.
    struct Case {
        BouquetKind kind;
        size_t row;
        int version;
        std::string file;  // empty: refused
        std::string box;
    };
    const std::string data =
        "Alternatives for type Data are not allowed, type must be TV or Radio.\nPlease, define correct "
        "service "
        "types in advanced options.";
    const std::string renamed =
        "Alternatives for renamed services are not allowed.\nPlease, rename service first to its real name.";
    // The order matters, because all cases share one set. Row 0 takes alternatives.sport_1_hd.tv,
    // so row 1 gets the suffix _0 and row 2 gets _1. Run alone, row 1 would get the name without a
    // suffix.
    const std::vector<Case> cases{
        {BouquetKind::TV, 0, 4, "alternatives.sport_1_hd.tv", ""},
        {BouquetKind::TV, 1, 4, "alternatives.sport_1_hd_0.tv", ""},
        {BouquetKind::TV, 2, 4, "alternatives.sport_1_hd_1.tv", ""},
        // One "_" for the two bytes of the umlaut.
        {BouquetKind::TV, 6, 4, "alternatives.z_rich.tv", ""},
        {BouquetKind::TV, 3, 4, "", data},
        {BouquetKind::TV, 4, 4, "", renamed},
        {BouquetKind::TV, 5, 4, "", ""},  // a marker
        {BouquetKind::TV, 7, 3, "", ""},  // only in version 4
        {BouquetKind::Radio, 0, 4, "alternatives.r1.radio", ""},
        {BouquetKind::Provider, 0, 4, "", ""},
    };
    Groups g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " row " + std::to_string(c.row));
        // Set anew for each case, since the case with version 3 would otherwise make the radio
        // case after it fail.
        g.set.SettingsVersion = c.version;
        g.show(g.at(c.kind, 0));
        g.shown.select(c.row);
        g.ui.boxes.clear();
        const int changedBefore = g.hooks.changed;
        const bool made = AddAlternatives(g.ctx, g.panel);
        EXPECT_EQ(made, !c.file.empty());
        // Success must be silent too, so an empty box text is expected both for a made group and
        // for a silent refusal.
        EXPECT_EQ(g.boxTexts(), c.box.empty() ? Names{} : Names{c.box});
        const DetRow& r = g.shown.row(c.row);
        if (!made) {
            EXPECT_TRUE(r.AltFilename.empty());
            // A refusal must not mark the set as changed, or the user would be asked to save
            // nothing.
            EXPECT_EQ(g.hooks.changed, changedBefore);
            continue;
        }
        EXPECT_EQ(r.AltFilename, c.file);
        EXPECT_TRUE(EntryHasAlternatives(g.set, g.shown, r));
        EXPECT_EQ(g.shown.rowStyle(c.row, true, 4).font, DetFont::Teal);
        EXPECT_TRUE(g.shown.DetChanged());
        // Only a rise is required, so the number of change notices that one new group sends is
        // left open.
        EXPECT_GT(g.hooks.changed, changedBefore);
        // The panel shows the primary service alone; the services list selects it.
        EXPECT_TRUE(g.panel.visible);
        EXPECT_EQ(g.panel.fileName, c.file);
        EXPECT_EQ(g.panel.countText(), " 1");
        ASSERT_EQ(g.panel.rows.size(), 1u);
        EXPECT_EQ(g.panel.rows[0].key(), r.key());
        ASSERT_EQ(g.view.selectedCount(), 1u);
        // Compared by number and not by name: for row 1 the name would also match the services of
        // rows 0 and 2.
        EXPECT_EQ(g.view.service(g.view.selection()[0]).servAceNr, r.AceNr);
        // A group already made is not made again.
        EXPECT_FALSE(AddAlternatives(g.ctx, g.panel));
    }
    // Outside version 4 the entries show no group.
    g.show(g.tv(0));
    // Row 0 got its group in the first case, so the answer turns to false through the version
    // alone, which is read at the time of the call.
    g.set.SettingsVersion = 3;
    EXPECT_FALSE(EntryHasAlternatives(g.set, g.shown, g.shown.row(0)));
}

TEST(AltGroups, DroppedServicesJoinAtTheDropRowAndDuplicatesAreRefused) {
    Groups g;
    g.makeGroup();
    g.selectServices({"B", "C"});
    // Without a drop row the services go to the end, in the order of the services list. The result
    // counts those that joined.
    EXPECT_EQ(DropServicesOnAlternatives(g.ctx, g.panel, std::nullopt), 2);
    EXPECT_EQ(g.members(), (Names{"Sport 1 HD*", "B", "C"}));
    EXPECT_EQ(g.panel.selected, (std::vector<size_t>{1, 2}));
    EXPECT_TRUE(g.ui.logged("Service B added to alternatives of Sport 1 HD"));
    // The drop uses up the selection of the services list, so the next drop cannot carry B and C
    // along.
    EXPECT_EQ(g.view.selectedCount(), 0u);

    // The primary service is a duplicate; D lands at the drop row.
    g.ui.boxes.clear();
    g.selectServices({"D"});
    // Adds the primary service to the selected D, so one drop holds both a service that may join
    // and one that may not. The refused one must not stop the other.
    std::vector<size_t> rows = g.view.selection();
    rows.push_back(*g.view.rowOfAceNr(1));
    g.view.setSelection(rows);
    EXPECT_EQ(DropServicesOnAlternatives(g.ctx, g.panel, 1), 1);
    EXPECT_EQ(g.boxTexts(), (Names{"Service Sport 1 HD already exists in alternatives of Sport 1 HD."}));
    EXPECT_EQ(g.members(), (Names{"Sport 1 HD*", "D", "B", "C"}));
    // Inserting D at row 1 renumbers the members behind it: B goes from 1 to 2 and C from 2 to 3.
    // The numbers run from 0 without gaps.
    EXPECT_EQ(g.tableOrder(), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {6, 1}, {4, 2}, {5, 3}}));
    const AltRow& d = g.set.cdsAlt[GroupMembers(g.set.cdsAlt, g.panel.fileName, "Fav")[1]];
    // altDescr holds the name of the entry that owns the group, altDescrOrg the member's own name.
    EXPECT_EQ(d.altDescr, "Sport 1 HD");
    EXPECT_EQ(d.altDescrOrg, "D");
    // Stored in tenths of a degree: 192 is what the panel shows as "19.2".
    EXPECT_EQ(d.altPos, 192);
    EXPECT_EQ(d.altTypeTxt, "TV");
    EXPECT_TRUE(d.altDescrRenamed.empty());

    // Reordered, then shown again after another entry was selected.
    g.panel.selected = {3};
    // Moves C from row 3 to the top. The primary service slides to row 1, so it is not tied to the
    // first place and code must not take row 0 for it.
    EXPECT_TRUE(MoveWithinAlternatives(g.ctx, g.panel, 0));
    EXPECT_EQ(g.members(), (Names{"C", "Sport 1 HD*", "D", "B"}));
    // Row 7 is the plain entry of C. That C is a member of the group on row 0 does not matter;
    // only an entry that has a group itself shows the panel.
    g.shown.select(7);
    ShowAlternativesOfSelection(g.ctx, g.panel);
    EXPECT_FALSE(g.panel.visible);
    g.shown.select(0);
    ShowAlternativesOfSelection(g.ctx, g.panel);
    EXPECT_TRUE(g.panel.visible);
    EXPECT_EQ(g.panel.caption, "Sport 1 HD");
    // The panel was hidden in between, so this order comes from the sequence numbers in the table
    // and shows that the move was stored there.
    EXPECT_EQ(g.members(), (Names{"C", "Sport 1 HD*", "D", "B"}));
    EXPECT_EQ(g.panel.rows[0].posText, "19.2");
    EXPECT_TRUE(AlternativesAccepts(g.panel, DragSource::Serv));
    EXPECT_FALSE(AlternativesAccepts(g.panel, DragSource::Det));
}

TEST(AltGroups, DeletingMembersKeepsThePrimaryWhileOthersStayAndTheLastOneEndsTheGroup) {
    // The selected numbers are panel rows: 0 is the primary service, 1 is B and 2 is C.
    struct Case {
        std::vector<size_t> selected;
        Answer answer;
        Names left;  // empty: the group is gone
        Names boxes;
    };
    const std::string kept =
        "Primary service was not removed, because there are still\nsome other alternatives added for service "
        "Sport 1 HD.";
    // With {0, 2} only C goes, so the count box says 1 and the second box explains the primary
    // service. With {0} nothing is deleted and no count is shown. The primary service may go only
    // when no other member stays, as in {0, 1, 2}.
    const std::vector<Case> cases{
        {{1}, Answer::Yes, {"Sport 1 HD*", "C"}, {"Entry B deleted"}},
        {{0, 2}, Answer::Yes, {"Sport 1 HD*", "B"}, {"1 entries deleted", kept}},
        {{0}, Answer::Yes, {"Sport 1 HD*", "B", "C"}, {kept}},
        {{0, 1, 2}, Answer::Yes, {}, {"3 entries deleted"}},
        {{1, 2}, Answer::No, {"Sport 1 HD*", "B", "C"}, {}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh group, because the deletion changes the panel, the table and the
        // entry.
        Groups g;
        g.makeGroup();
        g.selectServices({"B", "C"});
        DropServicesOnAlternatives(g.ctx, g.panel, std::nullopt);
        g.panel.selected = c.selected;
        g.ui.answers = {c.answer};
        DeleteAlternatives(g.ctx, g.panel);
        SCOPED_TRACE(std::to_string(c.selected.size()));
        ASSERT_EQ(g.ui.questions.size(), 1u);
        // The question counts the selected rows, before it is known that the primary service will
        // stay: {0, 2} asks about 2 and deletes 1.
        EXPECT_EQ(g.ui.questions[0].text, "Are you sure you want to delete " +
                                              std::to_string(c.selected.size()) +
                                              " alternatives from this list?");
        EXPECT_EQ(g.boxTexts(), c.boxes);
        if (c.left.empty()) {
            EXPECT_FALSE(g.panel.visible);
            EXPECT_TRUE(g.shown.row(0).AltFilename.empty());
            EXPECT_TRUE(g.set.cdsAlt.rows().empty());
            EXPECT_EQ(g.shown.rowStyle(0, true, 4).font, DetFont::Black);
            // The stored entry no longer names the file.
            g.shown.StoreDetails(g.set);
            // StoreDetails writes the shown rows back to the bouquet table. Had the file name
            // stayed there, the saved bouquet would point to a group without members.
            EXPECT_TRUE(g.set.cdsFTV[g.set.cdsFTV.rowsOfSet(0)[0]].AltFilename.empty());
        } else {
            EXPECT_EQ(g.members(), c.left);
            // The table must shrink along with the panel, or the deleted members would be back
            // when the group is next shown.
            EXPECT_EQ(GroupMembers(g.set.cdsAlt, g.panel.fileName, "Fav").size(), c.left.size());
            EXPECT_TRUE(EntryHasAlternatives(g.set, g.shown, g.shown.row(0)));
        }
    }
}

TEST(AltGroups, AMemberMissingFromTheTableStopsTheDeletion) {
    Groups g;
    g.makeGroup();
    g.selectServices({"B", "C"});
    DropServicesOnAlternatives(g.ctx, g.panel, std::nullopt);
    // Takes C out of the table behind the panel's back, so the panel still lists a member that the
    // table does not have.
    g.set.cdsAlt.eraseIf([](const AltRow& r) { return r.altName == "C"; });
    g.panel.selected = {1, 2};
    g.ui.answers = {Answer::Yes};
    // B comes before C and is already deleted when C is not found. The deletion stops there
    // without undoing B, and the result counts just B.
    EXPECT_EQ(DeleteAlternatives(g.ctx, g.panel), 1);
    const std::string text = "Delete alternatives: C from list Sport 1 HD not found ....";
    EXPECT_EQ(g.boxTexts(), (Names{text}));
    EXPECT_TRUE(g.ui.logged(text));
    // C stays on display, because its row leaves the panel only after a successful deletion from
    // the table.
    EXPECT_EQ(g.members(), (Names{"Sport 1 HD*", "C"}));
    ASSERT_FALSE(g.ui.waits.empty());
    // The early stop must also end the wait that the deletion began.
    EXPECT_EQ(g.ui.waits.back().cmd, WaitCommand::Free);
}

// A copy of the version-4 fixture: "Favourites (TV)" holds the group "News" in
// alternatives.news.tv (Das Erste HD, then ZDF with its own description).
struct SavedSet {
    test::TempDir dir;
    SavedSet() { test::CopyFolder(test::FixturePath("v4"), dir.path()); }
    fs::path path(const std::string& name) const { return dir.path() / name; }
    std::string file(const std::string& name) const { return test::ReadFile(path(name)); }
    bool has(const std::string& name) const { return fs::exists(path(name)); }
    // A second TV bouquet of the same name that names the same group.
    void addTwin() {
        // Has to be called before the set is opened. The bouquet has the same name as the first
        // one but a file of its own, so both lead to the same group key.
        test::WriteFile(path("userbouquet.twin.tv"),
                        "#NAME Favourites (TV)\r\n#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET "
                        "\"alternatives.news.tv\" ORDER BY bouquet\r\n");
        // The old text is read while the argument is built, before the file is written, so the new
        // line is appended and the bouquets already listed stay.
        test::WriteFile(path("bouquets.tv"), file("bouquets.tv") +
                                                 "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET "
                                                 "\"userbouquet.twin.tv\" ORDER BY bouquet\r\n");
    }
};

// Includes the line end, so a find matches only when the line is closed with CR LF right after its
// last word.
const std::string kNewsLine =
    "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.news.tv\" ORDER BY bouquet\r\n";

// The members of a group as (SID, altSeqNr) in sequence order.
std::vector<int32_t> MemberSids(const FileSet& set, const std::string& file, const std::string& bouquet) {
    // Only the SIDs are returned; the sequence numbers show through the order of the result.
    std::vector<int32_t> out;
    for (size_t i : GroupMembers(set.cdsAlt, file, bouquet))
        out.push_back(set.cdsAlt[i].altSID);
    return out;
}

TEST(AltSaved, AGroupMadeFromTheListIsWrittenAndReadBack) {
    SavedSet s;
    {
        // Lives in a block of its own so that nothing held in memory can help the second opening
        // below.
        test::SavingApp app;
        ASSERT_TRUE(app.open(s.dir.path())) << app.ui.logText();
        AlternativesPanel panel;
        app.shown.select(app.rowOf("Das Erste HD"));
        ASSERT_TRUE(AddAlternatives(app.ctx(), panel));
        app.selectServices({"Cable One", "DVB-T Eins"});
        ASSERT_EQ(DropServicesOnAlternatives(app.ctx(), panel, std::nullopt), 2);
        EXPECT_TRUE(app.session.changed());
        ASSERT_TRUE(app.session.save()) << app.ui.logText();
    }
    // The primary service comes first, then the others as they were dropped. The SID is the fourth
    // field and is written in hexadecimal: "11" here is the 0x11 (17) expected after reading back.
    EXPECT_EQ(s.file("alternatives.das_erste_hd.tv"),
              "#NAME Das Erste HD\r\n"
              "#SERVICE 1:0:1:1:401:1:C00000:0:0:0:\r\n"
              "#SERVICE 1:0:1:11:5:1:FFFF0000:0:0:0:\r\n"
              "#SERVICE 1:0:1:10:1:1:EEEE0000:0:0:0:\r\n");
    const std::string bouquet = s.file("userbouquet.favourites.tv");
    EXPECT_NE(
        bouquet.find("#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.das_erste_hd.tv\" ORDER "
                     "BY bouquet\r\n"),
        std::string::npos)
        << bouquet;
    // The group that the bouquet already had keeps its line next to the new one.
    EXPECT_NE(bouquet.find(kNewsLine), std::string::npos);

    test::SavingApp again;
    ASSERT_TRUE(again.open(s.dir.path())) << again.ui.logText();
    EXPECT_EQ(again.session.lastOpenErrors().total(), 0) << again.ui.logText();
    EXPECT_EQ(MemberSids(again.set(), "alternatives.das_erste_hd.tv", "Favourites (TV)"),
              (std::vector<int32_t>{1, 0x11, 0x10}));
    AlternativesPanel panel;
    again.shown.select(again.rowOf("Das Erste HD"));
    ShowAlternativesOfSelection(again.ctx(), panel);
    EXPECT_TRUE(panel.visible);
    EXPECT_EQ(panel.rows.size(), 3u);
}

TEST(AltSaved, GroupsFollowTheirBouquetThroughRenameCopyAndDelete) {
    // Renamed: the group takes the new name and its file stays.
    {
        SavedSet s;
        {
            test::SavingApp app;
            ASSERT_TRUE(app.open(s.dir.path()));
            ASSERT_TRUE(app.tree.finishRename(app.at(BouquetKind::TV, 0), "Lieblinge"));
            ASSERT_TRUE(app.session.save()) << app.ui.logText();
        }
        EXPECT_TRUE(s.has("alternatives.news.tv"));
        EXPECT_NE(s.file("userbouquet.favourites.tv").find(kNewsLine), std::string::npos);
        test::SavingApp again;
        ASSERT_TRUE(again.open(s.dir.path()));
        // Members are found by bouquet name, so this would be empty if the group had not followed
        // the rename. The bouquet's file keeps its old name.
        EXPECT_EQ(MemberSids(again.set(), "alternatives.news.tv", "Lieblinge"), (std::vector<int32_t>{1, 2}));
    }
    // Copied into the radio bouquets: the TV bouquet keeps its group.
    {
        SavedSet s;
        {
            test::SavingApp app;
            ASSERT_TRUE(app.open(s.dir.path()));
            ASSERT_EQ(DropOnTree(app.ctx(), DragSource::Bouq, app.at(BouquetKind::Radio, 0)), 1);
            ASSERT_TRUE(app.session.save()) << app.ui.logText();
        }
        EXPECT_TRUE(s.has("alternatives.news.tv"));
        EXPECT_NE(s.file("userbouquet.favourites.tv").find(kNewsLine), std::string::npos);
        test::SavingApp again;
        ASSERT_TRUE(again.open(s.dir.path()));
        // Only the TV bouquet is checked here. The test leaves open what the radio copy does with
        // the group.
        EXPECT_EQ(MemberSids(again.set(), "alternatives.news.tv", "Favourites (TV)"),
                  (std::vector<int32_t>{1, 2}));
    }
    // Two bouquets of one name share the group: deleting one keeps it for the other; deleting
    // both ends it, and the save removes its file.
    {
        SavedSet s;
        s.addTwin();
        {
            test::SavingApp app;
            // Without this the deletion would first ask for confirmation.
            app.list.ConfirmDelete = false;
            ASSERT_TRUE(app.open(s.dir.path())) << app.ui.logText();
            ASSERT_EQ(app.set().tree.tv().size(), 3u);
            app.tree.selectOnly(app.at(BouquetKind::TV, 0));
            ASSERT_EQ(app.tree.deleteSelected(), 1);
            // cdsAlt has one set of rows for both bouquets, since file and name are equal. The
            // deletion must look for another bouquet that uses them before it removes them.
            EXPECT_EQ(MemberSids(app.set(), "alternatives.news.tv", "Favourites (TV)"),
                      (std::vector<int32_t>{1, 2}));
            ASSERT_TRUE(app.session.save()) << app.ui.logText();
        }
        EXPECT_TRUE(s.has("alternatives.news.tv"));
        EXPECT_NE(s.file("userbouquet.twin.tv").find(kNewsLine), std::string::npos);
        test::SavingApp again;
        again.list.ConfirmDelete = false;
        ASSERT_TRUE(again.open(s.dir.path()));
        ASSERT_EQ(again.set().tree.tv().size(), 2u);
        EXPECT_EQ(MemberSids(again.set(), "alternatives.news.tv", "Favourites (TV)"),
                  (std::vector<int32_t>{1, 2}));
        again.tree.selectOnly(again.at(BouquetKind::TV, 1));
        // Once bouquet 0 is gone, the twin has moved from place 2 to place 1. This makes sure that
        // the twin is deleted and not its neighbour.
        ASSERT_EQ(again.set().tree.tv().child(1).text, "Favourites (TV)");
        ASSERT_EQ(again.tree.deleteSelected(), 1);
        EXPECT_TRUE(again.set().cdsAlt.rows().empty());
        ASSERT_TRUE(again.session.save()) << again.ui.logText();
        // Checked after the save, because deleting the bouquet changes only the tables; the file
        // is removed when the set is written.
        EXPECT_FALSE(s.has("alternatives.news.tv"));
    }
    // Renaming one of the two gives it a copy of the group under a file of its own.
    {
        SavedSet s;
        s.addTwin();
        {
            test::SavingApp app;
            ASSERT_TRUE(app.open(s.dir.path()));
            ASSERT_TRUE(app.tree.finishRename(app.at(BouquetKind::TV, 0), "Lieblinge"));
            ASSERT_TRUE(app.session.save()) << app.ui.logText();
        }
        // After the rename the bouquets no longer share a key, so each needs its own file or
        // editing one group would change the other. The copy takes the free name with _0 and
        // starts out with identical content.
        EXPECT_EQ(s.file("alternatives.news_0.tv"), s.file("alternatives.news.tv"));
        EXPECT_NE(s.file("userbouquet.favourites.tv")
                      .find("#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.news_0.tv\" ORDER BY "
                            "bouquet\r\n"),
                  std::string::npos);
        // The bouquet that was not renamed keeps the original file.
        EXPECT_NE(s.file("userbouquet.twin.tv").find(kNewsLine), std::string::npos);
        test::SavingApp again;
        ASSERT_TRUE(again.open(s.dir.path()));
        EXPECT_EQ(MemberSids(again.set(), "alternatives.news_0.tv", "Lieblinge"),
                  (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(MemberSids(again.set(), "alternatives.news.tv", "Favourites (TV)"),
                  (std::vector<int32_t>{1, 2}));
    }
}

}  // namespace

namespace {

// On a copy of the real set: a group of two services made in its first TV bouquet is written as
// its own file and named by the bouquet's line, and reads back whole.
TEST(AltRealSet, AGroupOfTwoServicesIsWrittenIntoTheRealSetAndReadBack) {
    KESTROVA_REQUIRE_REAL_SET();
    test::TempDir dir;
    test::CopyFolder(test::RealSetPath(), dir.path());
    // Declared outside the block because they are compared after the first application is gone.
    std::string file, bouquetFile;
    std::vector<int32_t> sids;
    {
        test::SavingApp app;
        ASSERT_TRUE(app.open(dir.path())) << app.ui.logText();
        ASSERT_TRUE(app.shown.shown());
        std::optional<size_t> at;
        for (size_t i = 0; i < app.shown.size() && !at; ++i) {
            const DetRow& r = app.shown.row(i);
            // The contents of a real set are not known beforehand, so the test looks for an entry
            // that can have a group: no marker, not of type Data and without a group so far.
            if (r.T == kEntryService && r.AceNr != 0 && r.typeText != "Data" && r.AltFilename.empty()) at = i;
        }
        ASSERT_TRUE(at);
        // A copy, not a reference, since making the group changes the row while the key and type
        // are still needed below.
        const DetRow entry = app.shown.row(*at);
        app.shown.select(*at);
        AlternativesPanel panel;
        ASSERT_TRUE(AddAlternatives(app.ctx(), panel));
        file = panel.fileName;
        // The first other service of the entry's type joins it.
        std::optional<size_t> other;
        for (size_t v = 0; v < app.view.rowCount() && !other; ++v) {
            const ServiceRow& s = app.view.service(v);
            // The key must differ, or the drop would be refused as a duplicate of the primary
            // service.
            if (s.key() != entry.key() && s.servType == entry.ServType) other = v;
        }
        ASSERT_TRUE(other);
        app.view.setSelection({*other});
        ASSERT_EQ(DropServicesOnAlternatives(app.ctx(), panel, std::nullopt), 1);
        for (const AltListRow& r : panel.rows)
            sids.push_back(r.SID);
        bouquetFile = app.shown.DetFileName();
        ASSERT_TRUE(app.session.save()) << app.ui.logText();
    }
    const std::string written = test::ReadFile(dir.path() / file);
    EXPECT_TRUE(written.starts_with("#NAME ")) << written;
    // One line for the name and one for each of the two members.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3) << written;
    EXPECT_NE(test::ReadFile(dir.path() / bouquetFile)
                  .find("#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"" + file + "\" ORDER BY bouquet\r\n"),
              std::string::npos);

    test::SavingApp again;
    ASSERT_TRUE(again.open(dir.path())) << again.ui.logText();
    EXPECT_EQ(again.session.lastOpenErrors().total(), 0) << again.ui.logText();
    // Compares the order as well as the members. It relies on the second opening showing the same
    // bouquet as the first, as DetName is part of the group's key.
    EXPECT_EQ(MemberSids(again.set(), file, again.shown.DetName()), sids);
}

}  // namespace
