/*
 * Runs the commands on selected services (delete, remove from bouquets, package name, change to
 * TV, renumber, locks and flags) and checks what they leave in the service, entry and alternatives
 * tables, in the shown bouquet, in the services list, and in the log and boxes. Set builds a small
 * set in memory; a test typically selects rows in the view, queues answers where the command asks,
 * and then calls it through the shared context. One test saves opened folders and reads them back,
 * and the last compares the services list with one built anew over the same table.
 */
#include <gtest/gtest.h>

#include "DndTestSupport.h"
#include "EditCommandsSupport.h"
#include "FlagsAndLocks.h"
#include "ServiceCommands.h"

using namespace kestrova;

namespace {

using Names = std::vector<std::string>;

// Services A to F; A and B in the TV bouquets, R a radio service; a provider bouquet; a group
// with B as a member; the first TV bouquet shown.
struct Set : test::DndEnv {
    Set() {
        position(192, "Astra 19.2E");
        position(130, "Hot Bird");
        for (const char* n : {"A", "B", "C", "D", "E"})
            add(n);
        Service f;
        f.name = "F";
        f.pos = 130;
        add(f);
        Service r;
        r.name = "R";
        r.type = 2;
        add(r);
        bouquet(BouquetKind::TV, "One", 0, "userbouquet.one.tv");
        bouquet(BouquetKind::TV, "Two", 1, "userbouquet.two.tv");
        bouquet(BouquetKind::Provider, "Prov", 0);
        // The shown bouquet gets the rows Top, A, B own, Web and R in that order, at indexes 0 to
        // 4; later checks count on R being row 4.
        marker(BouquetKind::TV, 0, "Top");
        entry(BouquetKind::TV, 0, svc("A"));
        entry(BouquetKind::TV, 0, svc("B"), kEntryRenamed, "B own");
        stream(BouquetKind::TV, 0, "Web", "http%3a//127.0.0.1/x");
        entry(BouquetKind::TV, 0, svc("R"));
        entry(BouquetKind::TV, 1, svc("B"));
        entry(BouquetKind::TV, 1, svc("R"));
        entry(BouquetKind::Provider, 0, svc("B"));
        entry(BouquetKind::Provider, 0, svc("C"));
        // A member is matched to a service by these identity fields, not by name. The second row
        // is a copy with R's SID and type, so the one file name groups B at index 0 and R at index
        // 1.
        AltRow m;
        const ServiceRow& b = svc("B");
        m.altSID = b.servSID;
        m.altUniq = b.servUniq;
        m.altTSID = b.servTSID;
        m.altNID = b.servNID;
        m.altServType = b.servType;
        m.altFileName = "alternatives.b.tv";
        set.cdsAlt.append(m);
        AltRow other = m;
        other.altSID = svc("R").servSID;
        other.altServType = 2;
        set.cdsAlt.append(other);
        ready();
        show(tv(0));
    }
    const ServiceRow& svc(const std::string& name) const {
        for (const ServiceRow& s : set.cdsSERV.rows())
            if (s.servCleanName == name) return s;
        // Throws instead of returning a null, so a misspelled name or a service already deleted
        // ends the test at once; has() is the question to ask about a service that may be gone.
        throw std::runtime_error("no service " + name);
    }
    bool has(const std::string& name) const {
        for (const ServiceRow& s : set.cdsSERV.rows())
            if (s.servCleanName == name) return true;
        return false;
    }
    // Counts over the TV, radio and provider entry tables together, so zero means that no bouquet
    // of these kinds holds the service any more.
    size_t rowsOf(int32_t ace) const {
        size_t n = 0;
        for (const EntryTable* t : {&set.cdsFTV, &set.cdsFRD, &set.cdsFBQ})
            for (const EntryRow& e : t->rows())
                n += e.AceNr == ace;
        return n;
    }
};

TEST(DeleteServices, EachServiceWithItsOwnCountAndTheTotalInTheBox) {
    Set s;
    s.options.ConfirmDelete = true;
    s.ui.answers = {Answer::Yes};
    s.selectServices({"A", "B", "C"});
    const int32_t b = s.svc("B").servAceNr;
    EXPECT_EQ(DeleteServices(s.ctx), 3);
    EXPECT_EQ(s.ui.questions.at(0).text, "Are you sure you want to delete 3 services from all lists?");
    EXPECT_FALSE(s.has("A") || s.has("B") || s.has("C"));
    EXPECT_EQ(s.rowsOf(b), 0u);
    EXPECT_TRUE(s.ui.logged("Service A deleted from services and from 1 bouquet(s)"));
    EXPECT_TRUE(s.ui.logged("Service B deleted from services and from 3 bouquet(s)"));
    EXPECT_TRUE(s.ui.logged("Service C deleted from services and from 1 bouquet(s)"));
    // The total adds the services' own counts: A stands in one bouquet, B in three and C in one,
    // which makes 5.
    EXPECT_EQ(s.boxTexts(), (Names{"3 services deleted from services and from  5 bouquet(s)"}));
    // The group loses its member; the shown bouquet its rows, markers and streams stay.
    EXPECT_EQ(s.set.cdsAlt.size(), 1u);
    EXPECT_EQ(s.captions(), (Names{"Top", "Web", "R"}));
    EXPECT_EQ(s.channels(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(s.shown.DetChanged());
    EXPECT_EQ(s.view.rowCount(), 4u);
    EXPECT_GT(s.hooks.changed, 0);

    // No: nothing goes.
    s.ui.answers = {Answer::No};
    s.selectServices({"D"});
    EXPECT_EQ(DeleteServices(s.ctx), 0);
    EXPECT_EQ(s.ui.questions.back().text, "Are you sure you want to delete service \"D\" from all lists?");
    EXPECT_TRUE(s.has("D"));
}

TEST(DeleteServices, FromAllBouquetsTheServicesStay) {
    Set s;
    s.selectServices({"B", "R"});
    EXPECT_EQ(DeleteFromAllBouquets(s.ctx), 5);
    EXPECT_TRUE(s.has("B") && s.has("R"));
    EXPECT_EQ(s.captions(), (Names{"Top", "A", "Web"}));
    EXPECT_EQ(s.set.cdsFBQ.size(), 1u);
    // The two TV bouquets held 7 rows, and B and R leave each of them once: 7 - 4 = 3. The
    // provider bouquet loses B and keeps C, so the total of 5 is 3 rows of B and 2 of R.
    EXPECT_EQ(s.set.cdsFTV.size(), 3u);
    EXPECT_TRUE(s.ui.logged("Deleted B from bouquet number 0"));
    EXPECT_TRUE(s.ui.logged("Deleted B from TV user bouquet number 1"));
    EXPECT_TRUE(s.ui.logged("Deleted R from TV user bouquet number 0"));
    EXPECT_EQ(s.boxTexts(), (Names{"5 entries deleted from one or more bouquets."}));
    EXPECT_EQ(s.set.cdsAlt.size(), 2u);  // groups are not touched
}

TEST(DeleteServices, ASatelliteWithinTheFilter) {
    Set s;
    s.options.ConfirmDelete = false;
    ServiceFilter f;
    f.type = TypeChoice::Radio;
    s.view.setFilter(f);
    // Only services the view lists under its filter are deleted: with Radio chosen R goes and A
    // stays. F needs the cleared filter below before it can be reached.
    EXPECT_EQ(DeleteServicesOfPosition(s.ctx, "Astra 19.2E"), 1);
    EXPECT_FALSE(s.has("R"));
    EXPECT_TRUE(s.has("A"));
    s.view.setFilter(ServiceFilter{});
    EXPECT_EQ(DeleteServicesOfPosition(s.ctx, "Hot Bird"), 1);
    EXPECT_FALSE(s.has("F"));
    EXPECT_EQ(s.view.selectedCount(), 0u);
}

TEST(EditPackageName, SetsTheNameAndRefusesWhatALineCannotHold) {
    Set s;
    // Row 0 is A, whose old name must turn up as the prefilled text of the dialog. The table is
    // changed behind the view's back, hence the refresh before the selection.
    s.set.cdsSERV.mutableRow(0).servPackage = "Old";
    s.view.refresh();
    s.selectServices({"A", "B"});
    s.ui.inputAnswers = {std::string("Neu \xc3\xa4")};
    EXPECT_EQ(EditPackageName(s.ctx), 2);
    ASSERT_EQ(s.ui.inputs.size(), 1u);
    EXPECT_EQ(s.ui.inputs[0].caption, "Edit package name");
    EXPECT_EQ(s.ui.inputs[0].prompt, "Package name");
    EXPECT_EQ(s.ui.inputs[0].prefilled, "Old");
    EXPECT_EQ(s.svc("B").servPackage, "Neu \xc3\xa4");
    EXPECT_EQ(s.svc("B").servPackageUpper, "NEU \xc3\xa4");

    // An overlong name and one with a line break are refused with one box each and leave the
    // package untouched; a cancelled dialog, further down, changes nothing either.
    for (const std::string& bad : {std::string(300, 'p'), std::string("two\nlines")}) {
        s.selectServices({"A"});
        s.ui.inputAnswers = {bad};
        s.ui.boxes.clear();
        EXPECT_EQ(EditPackageName(s.ctx), 0);
        EXPECT_EQ(s.ui.boxes.size(), 1u);
        EXPECT_EQ(s.svc("A").servPackage, "Neu \xc3\xa4");
    }
    s.selectServices({"A"});
    s.ui.inputAnswers = {std::nullopt};
    EXPECT_EQ(EditPackageName(s.ctx), 0);
}

TEST(ChangeTypeToTV, EntriesGroupsAndTheShownRowsFollowAndATakenIdentityIsRefused) {
    Set s;
    // A second radio service whose TV identity is A's.
    test::EditSet::Service clash;
    clash.name = "Clash";
    clash.type = 2;
    // With A's SID, Clash differs from A's identity in type alone, so turning it into TV would
    // give two services one identity.
    clash.sid = s.svc("A").servSID;
    s.add(clash);
    s.view.attach(s.set);
    s.selectServices({"R", "Clash"});
    EXPECT_EQ(ChangeTypeToTV(s.ctx), 1);
    EXPECT_EQ(s.svc("R").servType, 1);
    EXPECT_EQ(s.svc("R").servTypeTxt, "TV");
    EXPECT_EQ(s.svc("Clash").servType, 2);
    EXPECT_TRUE(s.ui.logged("Service R set to type TV"));
    EXPECT_EQ(s.boxTexts(),
              (Names{"Service Clash not set to type TV: a TV service with its identity exists already"}));
    const int32_t r = s.svc("R").servAceNr;
    for (const EntryRow& e : s.set.cdsFTV.rows())
        if (e.AceNr == r) {
            EXPECT_EQ(e.ServType, 1);
        }
    EXPECT_EQ(s.shown.row(4).ServType, 1);
    EXPECT_EQ(s.shown.row(4).typeText, "TV");
    EXPECT_EQ(s.set.cdsAlt[1].altServType, 1);
    ServiceKey tv = s.svc("R").key();
    // Looking up by the new key shows that the alternatives, entry and service tables find the
    // retyped service, not merely that the type field was rewritten.
    EXPECT_EQ(s.set.cdsAlt.withKey(tv).size(), 1u);
    EXPECT_GE(s.set.cdsFTV.find(1, tv), 0);
    EXPECT_EQ(s.set.cdsSERV.find(tv), s.set.cdsSERV.findByAceNr(r));
}

TEST(RenumberAllServices, FromTwoHundredInTheListsOrderWhateverTheFilter) {
    Set s;
    ServiceFilter f;
    f.type = TypeChoice::Radio;
    s.view.setFilter(f);
    s.view.sortByColumn(ServCol::Service);
    EXPECT_EQ(RenumberAllServices(s.ctx), 7);
    // Numbers run from 200 in table order: A to F get 200 to 205 and R 206, although the view
    // lists only R at the time.
    EXPECT_EQ(s.svc("A").servNr, 200);
    EXPECT_EQ(s.svc("F").servNr, 205);
    EXPECT_EQ(s.svc("R").servNr, 206);
}

// Deleting and retyping in opened sets, saved and read again.
TEST(ServiceCommandsSaved, DeletesAndTypeChangesSurviveSaveAndReopen) {
    for (const char* version : {"v2", "v4"}) {
        SCOPED_TRACE(version);
        test::TempDir dir;
        test::CopyFolder(test::FixturePath(version), dir.path());
        {
            // The scope ends the first set before the folder is opened again, so the checks rest
            // on the files.
            test::OpenedSet a;
            ASSERT_TRUE(a.open(dir.path())) << a.ui.logText();
            ListsContext c = a.ctx();
            a.selectServices({std::string(version) == "v4" ? "Radio Eins" : "Radio Zwei"});
            ASSERT_EQ(ChangeTypeToTV(c), 1);
            a.selectServices({"Das Erste HD"});
            ASSERT_EQ(DeleteServices(c), 1);
            ASSERT_TRUE(a.session.save()) << a.ui.logText();
        }
        test::OpenedSet again;
        ASSERT_TRUE(again.open(dir.path())) << again.ui.logText();
        EXPECT_FALSE(again.service("Das Erste HD"));
        const ServiceRow* retyped = again.service(std::string(version) == "v4" ? "Radio Eins" : "Radio Zwei");
        ASSERT_TRUE(retyped);
        EXPECT_EQ(retyped->servType, 1);
        for (const EntryTable* t : {&again.set().cdsFTV, &again.set().cdsFRD})
            for (const EntryRow& e : t->rows()) {
                EXPECT_NE(e.Name, "Das Erste HD");
                if (e.AceNr == retyped->servAceNr) {
                    EXPECT_EQ(e.ServType, 1);
                }
            }
    }
}

// The services list after a command shows what a list built afresh over the table shows.
Names Shown(const ServiceView& v) {
    Names out;
    for (size_t r = 0; r < v.rowCount(); ++r)
        out.push_back(v.cellText(r, ServCol::Service));
    return out;
}
// Builds a second view with the filter of the test's own view and the given order, as the
// reference that the list under test has to match.
Names Fresh(Set& s, ServiceOrder order) {
    ServiceView fresh{s.fileOptions, s.options, s.ui, s.hooks};
    fresh.attach(s.set);
    fresh.setFilter(s.view.filter());
    fresh.sortBy(order);
    return Shown(fresh);
}

TEST(ServicesListFollows, RemovedRowsAndChangedFlagsGiveTheOrderOfAFreshList) {
    Set s;
    s.options.ConfirmDelete = false;
    s.view.sortByColumn(ServCol::Package);  // a prepared order besides the shown one
    s.view.sortByColumn(ServCol::Service);
    s.selectServices({"B", "D"});
    ASSERT_EQ(DeleteServices(s.ctx), 2);
    EXPECT_EQ(Shown(s.view), Fresh(s, ServiceOrder::Column(ServCol::Service)));
    EXPECT_EQ(Shown(s.view), (Names{"A", "C", "E", "F", "R"}));
    s.view.sortByColumn(ServCol::Package);
    EXPECT_EQ(Shown(s.view), Fresh(s, ServiceOrder::Column(ServCol::Package)));

    s.view.sortByColumn(ServCol::Flags);
    s.selectServices({"A", "E"});
    ASSERT_EQ(SetKeepFlag(s.ctx, true), 2);
    EXPECT_EQ(Shown(s.view), Fresh(s, ServiceOrder::Column(ServCol::Flags)));
    // Rows with the keep flag sort after those without, and A comes before E among the flagged, so
    // E is last.
    EXPECT_EQ(Shown(s.view).back(), "E");
    ServiceFilter lockedOnly;
    lockedOnly.crypto = CryptoChoice::OnlyLocked;
    s.view.setFilter(lockedOnly);
    EXPECT_EQ(s.view.rowCount(), 0u);
    s.view.setFilter(ServiceFilter{});
    s.selectServices({"C"});
    ASSERT_EQ(ToggleServiceLocks(s.ctx), 1);
    s.view.setFilter(lockedOnly);
    EXPECT_EQ(Shown(s.view), (Names{"C"}));
    // The filter is applied again after the change.
    ClearAllLocks(s.ctx);
    EXPECT_EQ(s.view.rowCount(), 0u);
}

}  // namespace
