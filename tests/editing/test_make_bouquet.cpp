/*
 * Tests the commands that build provider bouquets from the service list, for the selected
 * service's satellite or package or for all of them in one run. Services fills a set in memory and
 * ScriptedAdd answers the bouquet dialog, so a test runs a command and then reads the tables, the
 * log and the message boxes. App joins a real SetSession to the editors instead: the tests named
 * DndSaved use it to edit a copied fixture folder, save it and open it again with a second App.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>

#include "DndTestSupport.h"
#include "DragDrop.h"
#include "MakeBouquet.h"
#include "SetSession.h"

using namespace kestrova;
using test::DndEnv;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// The add-to-bouquet dialog as a person fills it: each attempt sets the boxes and presses OK;
// when no attempt is left the dialog is cancelled.
struct ScriptedAdd : AddBouquetDialog {
    explicit ScriptedAdd(ListsContext& context) : c(context) {}
    // Records what the dialog offers right after show(), before an attempt can alter it. The
    // attempts then work on the same rules object, so a refused OK leaves its state to the next
    // attempt, as in a dialog that stays open.
    std::optional<AddBouquetResult> choose(const std::string& proposal) override {
        proposals.push_back(proposal);
        rules.show(c.set, proposal);
        shownNames = rules.names();
        shownNewName = rules.newName();
        shownSelected = rules.selected();
        while (!attempts.empty()) {
            auto attempt = attempts.front();
            // Removed before it runs, so a refused attempt is not repeated. Attempts left over
            // after a successful OK stay queued for the next choose() unless the test replaces
            // them.
            attempts.pop_front();
            attempt(rules);
            if (rules.ok(c)) return rules.result();
        }
        return std::nullopt;
    }
    ListsContext& c;
    AddToBouquet rules;
    std::deque<std::function<void(AddToBouquet&)>> attempts;
    Names proposals;
    Names shownNames;
    std::string shownNewName;
    std::optional<size_t> shownSelected;
};

// Presses OK on whatever the proposal has set, be it a new name or a selected bouquet.
std::function<void(AddToBouquet&)> Keep() {
    return [](AddToBouquet&) {};
}
// The name is captured by value because the function runs later, inside choose(), when the
// argument is gone.
std::function<void(AddToBouquet&)> Type(std::string name) {
    return [name](AddToBouquet& a) { a.setNewName(name); };
}
std::function<void(AddToBouquet&)> Pick(size_t i) {
    return [i](AddToBouquet& a) { a.select(i); };
}

// Services at 19.2E (named), at 13.0E (no name) and on cable, with packages of mixed case; a TV
// bouquet and the provider bouquet "Alpha" read from "bouquets".
struct Services : DndEnv {
    Services() {
        set.SettingsVersion = 2;  // provider bouquets are saved ("bouquets")
        position(192, "Astra 19.2E");
        position(130, "");
        position(kPosCable, "Cable");
        // The defaults describe a TV service on satellite. Type 2, used for "R", is what the radio
        // filter lets through, and stc "c" marks the cable services.
        auto service = [this](const char* name, const char* package, int32_t pos, int32_t type = 1,
                              const char* stc = "s") {
            Service s;
            s.name = name;
            s.package = package;
            s.pos = pos;
            s.type = type;
            s.stc = stc;
            add(s);
        };
        service("A", "ARD", 192);
        service("B", "ZDF", 192);
        // "Sky" and "SKY" differ in case alone: the run over all packages joins them, while the
        // command for one package keeps them apart.
        service("C", "Sky", 130);
        service("D", "SKY", 130);
        service("E", "", 192);
        // The cable services carry position 0; they are matched with the "Cable" position through
        // their stc, not through pos.
        service("F", "Kabel", 0, 1, "c");
        service("G", "Kabel", 0, 1, "c");
        service("R", "ARD", 192, 2);
        bouquet(BouquetKind::TV, "Fav", 0, "userbouquet.ace00.tv");
        entry(BouquetKind::TV, 0, named("A"));
        bouquet(BouquetKind::Provider, "Alpha", 3);
        entry(BouquetKind::Provider, 3, named("B"));
        ready();
        show(tv(0));
    }
    // Returns the first row of that name. An unknown name throws, so a misspelt name stops the
    // test instead of adding a wrong entry.
    const ServiceRow& named(const std::string& name) {
        for (const ServiceRow& s : set.cdsSERV.rows())
            if (s.servCleanName == name) return s;
        throw std::runtime_error(name);
    }
    // Compares the exact text, case included, which lets a test tell a bouquet "Sky" from a
    // bouquet "SKY". The result is null if there is none.
    const BouquetNode* providerNamed(const std::string& name) const {
        const BouquetRoot& r = set.tree.providers();
        for (size_t i = 0; i < r.size(); ++i)
            if (r.child(i).text == name) return &r.child(i);
        return nullptr;
    }
    // Reads the stored table, not the shown details. The placeholder keeps a bouquet that does not
    // exist apart from one that is empty.
    Names providerRows(const std::string& name) const {
        const BouquetNode* n = providerNamed(name);
        return n ? tableNames(BouquetKind::Provider, n->data.Number) : Names{"<no bouquet>"};
    }
    // Starts from a fresh ServiceFilter, so the type is the one condition set and an earlier
    // filter leaves nothing behind.
    void filterType(TypeChoice type) {
        ServiceFilter f;
        f.type = type;
        view.setFilter(f);
    }
};

TEST(AddToBouquetDialog, ProposalChoiceAndTheChecksOfOk) {
    Services s;
    AddToBouquet add;
    // A proposal that names no existing bouquet becomes the typed name with nothing selected. One
    // that does, like "Alpha" below, selects that entry and leaves the name empty.
    add.show(s.set, "@Astra 19.2E");
    EXPECT_EQ(add.names(), (Names{"Alpha"}));
    EXPECT_EQ(add.numbers(), (std::vector<int32_t>{3}));
    EXPECT_EQ(add.newName(), "@Astra 19.2E");
    EXPECT_FALSE(add.selected());
    add.show(s.set, "Alpha");
    EXPECT_EQ(add.selected(), 0u);
    EXPECT_EQ(add.newName(), "");

    // Four refusals follow, each with one box: nothing chosen, a name in use, a control character,
    // and 255 bytes where 254 is the limit. The boxes are compared together afterwards, so their
    // order has to follow the calls.
    add.select(std::nullopt);
    EXPECT_FALSE(add.ok(s.ctx));
    add.setNewName("Alpha");
    EXPECT_FALSE(add.ok(s.ctx));
    add.setNewName("Bad\x01Name");
    EXPECT_FALSE(add.ok(s.ctx));
    add.setNewName(std::string(255, 'x'));
    EXPECT_FALSE(add.ok(s.ctx));
    EXPECT_EQ(
        s.boxTexts(),
        (Names{"No selection made and no new Bouquet name provided!",
               "Bouquet Alpha already exists, enter a different name or leave the new name blank and click "
               "on a existing bouquet.",
               "A bouquet name cannot contain control characters.",
               "A provider bouquet name can have at most 254 bytes."}));
    // A refused OK must not leave a bouquet behind: "Alpha" is still the single one.
    EXPECT_EQ(s.set.tree.providers().size(), 1u);

    // A chosen entry wins over a typed name.
    add.setNewName("Typed");
    add.select(0);
    EXPECT_EQ(add.newName(), "");
    ASSERT_TRUE(add.ok(s.ctx));
    EXPECT_EQ(add.result()->name, "Alpha");
    EXPECT_EQ(add.result()->number, 3);
    EXPECT_FALSE(add.result()->isNew);

    // A new name makes the bouquet, sorted in, selected and shown.
    add.select(std::nullopt);
    add.setNewName("@Zulu");
    ASSERT_TRUE(add.ok(s.ctx));
    EXPECT_TRUE(add.result()->isNew);
    // Bouquets made here get negative numbers, starting at -1, while "Alpha" from "bouquets" keeps
    // its positive 3.
    EXPECT_EQ(add.result()->number, -1);
    EXPECT_EQ(s.texts(BouquetKind::Provider), (Names{"@Zulu", "Alpha"}));
    EXPECT_TRUE(s.shown.shows(BouquetKind::Provider, -1));
    EXPECT_EQ(s.tree.current()->node->text, "@Zulu");
}

TEST(MakeForSatellite, TheWholeTableAtThePositionGoesIntoTheDialogsBouquet) {
    Services s;
    s.filterType(TypeChoice::Radio);  // the command ignores the filter
    s.selectServices({"R"});
    ScriptedAdd dialog(s.ctx);
    // The first attempt is enough, since the proposal is a valid new name; the second stays in the
    // queue. The single recorded proposal shows that the dialog was opened once.
    dialog.attempts = {Keep(), Keep()};
    // A, B, E and R lie at 19.2E, which makes 4, though the filter shows R alone.
    EXPECT_EQ(MakeBouquetForSatellite(s.ctx, dialog), 4);
    EXPECT_EQ(dialog.proposals, (Names{"@Astra 19.2E"}));
    EXPECT_EQ(s.providerRows("@Astra 19.2E"), (Names{"A", "B", "E", "R"}));
    // The new bouquet is shown with what the command put in.
    EXPECT_TRUE(s.shown.isProvider());
    EXPECT_EQ(s.captions(), (Names{"A", "B", "E", "R"}));
    EXPECT_TRUE(s.ui.logged("Service A added to new bouquet @Astra 19.2E"));
    EXPECT_EQ(s.boxTexts(), (Names{"4 Services added to Bouquet @Astra 19.2E"}));
    EXPECT_GT(s.hooks.changed, 0);

    // Again: the proposal is the existing bouquet now, and everything is in it already.
    s.ui.boxes.clear();
    dialog.attempts = {Keep()};
    EXPECT_EQ(MakeBouquetForSatellite(s.ctx, dialog), 0);
    EXPECT_EQ(dialog.shownNewName, "");
    EXPECT_TRUE(dialog.shownSelected);
    // Each of the four services gets its own line when it is already there, so the count shows
    // that none was passed over silently.
    EXPECT_EQ(s.ui.logCount("Create bouquet @Astra 19.2E for satellite position 19.2: service"), 4u);
    EXPECT_TRUE(
        s.ui.logged("Create bouquet @Astra 19.2E for satellite position 19.2: service B already in "
                    "bouquet @Astra 19.2E"));
    EXPECT_EQ(s.boxTexts(), (Names{"0 Services added to Bouquet @Astra 19.2E"}));

    // Cancelled: nothing.
    dialog.attempts.clear();
    // The row count of the provider table is taken first, to show that a cancelled dialog adds no
    // entries.
    const size_t rows = s.set.cdsFBQ.size();
    EXPECT_EQ(MakeBouquetForSatellite(s.ctx, dialog), 0);
    EXPECT_EQ(s.set.cdsFBQ.size(), rows);
}

TEST(MakeForSatellite, EmptyChoiceStaysOpenAndCableTakesTheCableServices) {
    Services s;
    s.selectServices({"F"});
    ScriptedAdd dialog(s.ctx);
    // The empty name wipes the proposed "@Cable". With nothing selected either, OK is refused with
    // a box, and the second attempt goes on in the same dialog.
    dialog.attempts = {Type(""), Type("@My cable")};
    EXPECT_EQ(MakeBouquetForSatellite(s.ctx, dialog), 2);
    EXPECT_EQ(dialog.proposals, (Names{"@Cable"}));
    EXPECT_EQ(s.boxTexts().front(), "No selection made and no new Bouquet name provided!");
    EXPECT_EQ(s.providerRows("@My cable"), (Names{"F", "G"}));
    EXPECT_TRUE(s.ui.logged("Service F added to new bouquet @My cable"));
}

TEST(MakeForSatellite, AnExistingShownBouquetKeepsItsUnsavedRows) {
    Services s;
    s.show(s.provider(0));  // Alpha, read from "bouquets": B
    s.selectServices({"C"});
    // Without a row the drop goes to the end, after B. C now stands in the shown details and is
    // not yet stored, which is the state the command has to keep.
    ASSERT_EQ(DropServicesOnContents(s.ctx, std::nullopt), 1);
    s.selectServices({"A"});
    ScriptedAdd dialog(s.ctx);
    dialog.attempts = {Pick(0)};
    // Four services lie at 19.2E, but B is already in Alpha, so 3 are added, behind the dropped C.
    EXPECT_EQ(MakeBouquetForSatellite(s.ctx, dialog), 3);
    // The changed bouquet got its own negative number when it was stored; the drop is kept.
    EXPECT_EQ(s.set.tree.providers().child(0).data.Number, -1);
    EXPECT_EQ(s.captions(), (Names{"B", "C", "A", "E", "R"}));
    EXPECT_TRUE(
        s.ui.logged("Create bouquet Alpha for satellite position 19.2: service B already in bouquet Alpha"));
    // Showing another bouquet and then reading the table proves that the rows were stored and did
    // not merely stand in the shown details.
    s.show(s.tv(0));
    EXPECT_EQ(s.providerRows("Alpha"), (Names{"B", "C", "A", "E", "R"}));
}

TEST(MakePerSatellite, OneBouquetPerPositionNameAndNothingTwice) {
    Services s;
    EXPECT_EQ(MakeBouquetsPerSatellite(s.ctx), 8);
    // The tree is sorted by name, while the box further down lists the new bouquets in the order
    // they were made: A needs the first, C the second and F the third. The position without a name
    // gives "@Satellite at 130", and the second bouquet made has the number -2.
    EXPECT_EQ(s.texts(BouquetKind::Provider),
              (Names{"@Astra 19.2E", "@Cable", "@Satellite at 130", "Alpha"}));
    EXPECT_EQ(s.providerRows("@Astra 19.2E"), (Names{"A", "B", "E", "R"}));
    EXPECT_EQ(s.providerRows("@Satellite at 130"), (Names{"C", "D"}));
    EXPECT_EQ(s.providerRows("@Cable"), (Names{"F", "G"}));
    EXPECT_TRUE(s.ui.logged("Service C added to bouquet @Satellite at 130 (-2)"));
    EXPECT_EQ(s.boxTexts(), (Names{"8 services added to bouquets per satellite.\n\n3 new bouquets created:\n"
                                   "@Astra 19.2E, @Satellite at 130, @Cable"}));
    // The progress window ran from 0 to the number of services, and the first TV bouquet is shown.
    ASSERT_GE(s.ui.waits.size(), 3u);
    EXPECT_EQ(s.ui.waits.front().cmd, WaitCommand::Init);
    EXPECT_EQ(s.ui.waits.front().max, 8);
    EXPECT_EQ(s.ui.waits.back().cmd, WaitCommand::Free);
    EXPECT_TRUE(s.shown.shows(BouquetKind::TV, 0));

    // Emptied so that the next comparison sees the box of the second run alone.
    s.ui.boxes.clear();
    EXPECT_EQ(MakeBouquetsPerSatellite(s.ctx), 0);
    EXPECT_EQ(s.ui.logCount("Creating bouquet per position: service"), 8u);
    EXPECT_TRUE(s.ui.logged("Creating bouquet per position: service A already in bouquet @Astra 19.2E"));
    EXPECT_EQ(s.boxTexts(),
              (Names{"0 services added to bouquets per satellite.\n\n0 new bouquets created:\n"}));
    EXPECT_EQ(s.set.tree.providers().size(), 4u);
}

TEST(MakePerSatellite, FollowsTheFilterAndAppendsAfterTheBouquetsOwnRows) {
    Services s;
    // Has the very name the command would give to 19.2E, so the command must fill this bouquet
    // rather than make another.
    s.bouquet(BouquetKind::Provider, "@Astra 19.2E", -3);
    s.entry(BouquetKind::Provider, -3, s.named("E"));
    s.filterType(TypeChoice::Radio);
    EXPECT_EQ(MakeBouquetsPerSatellite(s.ctx), 1);
    EXPECT_EQ(s.providerRows("@Astra 19.2E"), (Names{"E", "R"}));
    s.filterType(TypeChoice::All);
    // Of the eight services E and R are in the bouquet already, so 6 are added in all; A and B are
    // the two that belong here and go behind the existing rows.
    EXPECT_EQ(MakeBouquetsPerSatellite(s.ctx), 6);
    EXPECT_EQ(s.providerRows("@Astra 19.2E"), (Names{"E", "R", "A", "B"}));
}

TEST(MakePerSatellite, TheShownTargetKeepsItsUnsavedRowsAndShowsTheNewOnes) {
    Services s;
    s.bouquet(BouquetKind::Provider, "@Astra 19.2E", -3);
    s.show(s.provider(1));
    // Makes sure that index 1 is the bouquet just added; otherwise the drop below would go into
    // the wrong one.
    ASSERT_EQ(s.shown.DetName(), "@Astra 19.2E");
    s.selectServices({"C"});
    ASSERT_EQ(DropServicesOnContents(s.ctx, std::nullopt), 1);
    // All eight still count. C was dropped into the 19.2E bouquet by hand, but its own position is
    // 13.0E, so it is also added to that bouquet.
    EXPECT_EQ(MakeBouquetsPerSatellite(s.ctx), 8);
    // The first TV bouquet is shown at the end; the provider bouquet was stored with everything.
    EXPECT_TRUE(s.shown.shows(BouquetKind::TV, 0));
    EXPECT_EQ(s.providerRows("@Astra 19.2E"), (Names{"C", "A", "B", "E", "R"}));
}

TEST(MakePerSatellite, StopsAtTheFirstFailureOfNewBouquet) {
    Services s;
    // These 999 and "Alpha" reach the limit of 1000. None has the name of a position, so the first
    // service already needs a new bouquet and fails. One error box instead of eight shows that the
    // run ends there, and the progress window must still be closed.
    for (int n = 1; n <= 999; ++n)
        s.bouquet(BouquetKind::Provider, "P", -n);
    EXPECT_EQ(MakeBouquetsPerSatellite(s.ctx), 0);
    EXPECT_EQ(s.boxTexts(),
              (Names{"No new bouquet possible. Maximum number of 1000 bouquets is reached.",
                     "0 services added to bouquets per satellite.\n\n0 new bouquets created:\n"}));
    EXPECT_EQ(s.set.tree.providers().size(), 1000u);
    EXPECT_EQ(s.ui.waits.back().cmd, WaitCommand::Free);
}

TEST(MakePerPackage, CaseBlindRunsEmptyPackagesAndExistingBouquets) {
    Services s;
    s.bouquet(BouquetKind::Provider, "ZDF", -5);
    s.options.ShowResultMsg = true;
    // Five packages take the eight services. "ZDF" exists already, so four bouquets are new. D
    // joins C under "Sky", the spelling met first, and E's empty package makes a bouquet with an
    // empty name, seen as the gap between two commas in the box.
    EXPECT_EQ(MakeBouquetsPerPackage(s.ctx), 8);
    EXPECT_EQ(s.providerRows("ARD"), (Names{"A", "R"}));
    EXPECT_EQ(s.providerRows("ZDF"), (Names{"B"}));
    EXPECT_EQ(s.providerRows("Sky"), (Names{"C", "D"}));
    EXPECT_EQ(s.providerRows(""), (Names{"E"}));
    EXPECT_EQ(s.providerRows("Kabel"), (Names{"F", "G"}));
    EXPECT_EQ(s.providerNamed("SKY"), nullptr);
    // The order ignores case: "Alpha" comes before "ARD" because l sorts before r, whereas by
    // bytes the capital R would come first.
    EXPECT_EQ(s.texts(BouquetKind::Provider), (Names{"", "Alpha", "ARD", "Kabel", "Sky", "ZDF"}));
    EXPECT_TRUE(s.ui.logged("Service B added to bouquet ZDF (-5)"));
    EXPECT_EQ(s.boxTexts(), (Names{"8 Services added to Bouquets per package.\n\n4 new Bouquets created:\n"
                                   "ARD, Sky, , Kabel"}));
    s.ui.boxes.clear();
    EXPECT_EQ(MakeBouquetsPerPackage(s.ctx), 0);
    EXPECT_EQ(s.ui.logCount("Creating bouquet per package: service"), 8u);
}

TEST(MakeForPackage, TheSelectedPackageOnlyWithinTheFilter) {
    Services s;
    s.selectServices({"A"});
    s.filterType(TypeChoice::TV);  // R (radio, ARD) is not shown
    // Selected again because the filter has changed the rows of the view since the first
    // selection.
    s.selectServices({"A"});
    EXPECT_EQ(MakeBouquetForPackage(s.ctx), 1);
    EXPECT_EQ(s.providerRows("ARD"), (Names{"A"}));
    EXPECT_EQ(s.boxTexts(), (Names{"1 Services added to Bouquet ARD"}));
    s.filterType(TypeChoice::All);
    s.selectServices({"D"});
    // C has the package "Sky" and is left out: unlike the run over all packages, this command
    // compares the case too.
    EXPECT_EQ(MakeBouquetForPackage(s.ctx), 1);
    EXPECT_EQ(s.providerRows("SKY"), (Names{"D"}));
    s.selectServices({"R"});
    // The bouquet "ARD" is found again. A is in it already and is logged, so R is the one service
    // added.
    EXPECT_EQ(MakeBouquetForPackage(s.ctx), 1);
    EXPECT_EQ(s.providerRows("ARD"), (Names{"A", "R"}));
    EXPECT_TRUE(s.ui.logged("Creating bouquet per package: service A already in bouquet ARD"));
}

// The main window's wiring of the core to the open and save roads.
struct App : SessionHooks, EditorHooks {
    FileSetOptions options;
    ListOptions list;
    test::EditUi ui;
    // Members are initialised in the order of their declaration. The options, list and ui have to
    // stand above the objects that take them, and tree comes after session and shown because it is
    // built from both.
    SetSession session{options, ui, *this};
    ShownBouquet shown{options, list, ui, *this};
    ServiceView view{options, list, ui, *this};
    BouquetTreeEditor tree{session.set(), shown, list, ui, *this};

    App() {
        list.ShowResultMsg = false;
        // A fixed stamp, so that what a save takes from it does not change from run to run.
        session.stamp = [] { return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point{}}; };
    }
    ListsContext ctx() { return {session.set(), view, shown, tree, options, list, ui, *this}; }
    bool open(const fs::path& dir) { return session.openFolder(dir.string()); }
    FileSet& set() { return session.set(); }
    // The item holds the address of the child node. Take a new one after bouquets were added or
    // moved instead of keeping it.
    TreeItem at(BouquetKind k, size_t i) { return {k, &set().tree.root(k).child(i)}; }
    // Selects every service with one of these names. The row lookup is dereferenced unchecked, so
    // each service must be visible under the current filter.
    void selectServices(const Names& names) {
        std::vector<size_t> rows;
        for (const std::string& n : names)
            for (const ServiceRow& s : set().cdsSERV.rows())
                if (s.servCleanName == n) rows.push_back(*view.rowOfAceNr(s.servAceNr));
        view.setSelection(rows);
    }
    // Reads the stored table. A renamed entry keeps its own name in Descr; the others are taken
    // from Name.
    Names names(BouquetKind kind, size_t i) {
        Names out;
        const EntryTable& t = set().entries(kind);
        for (size_t p : t.rowsOfSet(set().tree.root(kind).child(i).data.Number))
            out.push_back(t[p].T == kEntryRenamed ? t[p].Descr : t[p].Name);
        return out;
    }
    // Edits may still stand in the shown details alone; this hook moves them into the set's
    // tables.
    void storeDetails() override { shown.StoreDetails(session.set()); }
    // View and details work on the current set, so both let go of it before it is replaced.
    void beforeSetReplaced() override {
        view.detach();
        shown.clear();
    }
    // View and tree are attached before a bouquet is selected, and the check for an empty TV root
    // comes first because at() takes the address of child 0.
    void afterSetLoaded() override {
        view.attach(session.set());
        tree.attach(session.set());
        if (!set().tree.tv().empty()) tree.selectOnly(at(BouquetKind::TV, 0));
    }
    void setChanged() override { session.markChanged(); }
};

TEST(DndSaved, DropsCopiesAndMovesSurviveSaveAndReopen) {
    test::TempDir dir;
    test::CopyFolder(test::FixturePath("v4"), dir.path());
    Names favourites, copied;
    {
        App app;
        ASSERT_TRUE(app.open(dir.path())) << app.ui.logText();
        ListsContext c = app.ctx();
        // A service into the shown "Favourites" above its second row, two into "News" (not shown).
        favourites = app.names(BouquetKind::TV, 0);
        app.selectServices({"Radio Eins"});
        ASSERT_EQ(DropServicesOnContents(c, 1), 1);
        // The same insertion is made on the list read before the drop: row index 1 is the place
        // above the second row.
        favourites.insert(favourites.begin() + 1, "Radio Eins");
        app.selectServices({"ZDF", "Das Erste HD"});
        ASSERT_EQ(DropOnTree(c, DragSource::Serv, app.at(BouquetKind::TV, 1)), 2);
        // "News" moves above "Favourites", then is copied into the radio bouquets.
        app.tree.selectOnly(app.at(BouquetKind::TV, 1));
        // Read before the move, while "News" is still at index 1. Both drops that follow drag the
        // bouquet selected here: the first moves it within the TV bouquets, the second copies it
        // to radio.
        copied = app.names(BouquetKind::TV, 1);
        ASSERT_EQ(DropOnTree(c, DragSource::Bouq, app.at(BouquetKind::TV, 0)), 1);
        ASSERT_EQ(DropOnTree(c, DragSource::Bouq, app.at(BouquetKind::Radio, 0)), 1);
        EXPECT_TRUE(app.session.changed());
        ASSERT_TRUE(app.session.save()) << app.ui.logText();
    }
    // The first App is gone by now, so everything checked from here on comes from the saved files.
    App again;
    ASSERT_TRUE(again.open(dir.path())) << again.ui.logText();
    EXPECT_EQ(again.session.lastOpenErrors().total(), 0) << again.ui.logText();
    const BouquetRoot& tv = again.set().tree.tv();
    ASSERT_EQ(tv.size(), 2u);
    EXPECT_EQ(tv.child(0).text, "News");
    EXPECT_EQ(again.names(BouquetKind::TV, 1), favourites);
    // The services were selected as "ZDF", "Das Erste HD" but arrive the other way round: the drop
    // does not follow the order in which the names were given.
    const Names news{"Headlines", "Cable One", "Das Erste HD", "ZDF"};
    EXPECT_EQ(copied, news);
    EXPECT_EQ(again.names(BouquetKind::TV, 0), news);
    const BouquetRoot& radio = again.set().tree.radio();
    ASSERT_EQ(radio.size(), 2u);
    EXPECT_EQ(radio.child(0).text, "News");
    EXPECT_EQ(again.names(BouquetKind::Radio, 0), news);
}

// Provider bouquets are saved only in version 2: in versions 3 and 4 each run says once that its
// bouquets will not be saved, and a version-4 save indeed drops them.
TEST(DndSaved, MadeProviderBouquetsInAVersion3Or4SetGetTheNoticeOnce) {
    const std::string notice =
        "Provider bouquets are saved only in settings version 2. The provider bouquets made or changed now "
        "will not be saved in settings version ";
    for (int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        // A fresh set for each version, so boxes and log lines start at zero and the notice can be
        // counted.
        Services s;
        s.set.SettingsVersion = version;
        ASSERT_EQ(MakeBouquetsPerSatellite(s.ctx), 8);
        ASSERT_EQ(MakeBouquetForPackage(s.ctx), 0);  // nothing selected: no run, no notice
        const std::string text = notice + std::to_string(version) + ".";
        // Both commands have run by now. A total of one in versions 3 and 4 shows that the first
        // gave a single notice for its eight services and the second added none.
        const auto told = std::count_if(s.ui.boxes.begin(), s.ui.boxes.end(), [&](const auto& box) {
            return box.kind == BoxKind::Warning && box.text == text;
        });
        EXPECT_EQ(told, version == 2 ? 0 : 1);
        EXPECT_EQ(s.ui.logCount(notice), version == 2 ? 0u : 1u);
    }

    test::TempDir dir;
    test::CopyFolder(test::FixturePath("v4"), dir.path());
    {
        App app;
        ASSERT_TRUE(app.open(dir.path())) << app.ui.logText();
        ListsContext c = app.ctx();
        ASSERT_GT(MakeBouquetsPerSatellite(c), 0);
        EXPECT_TRUE(app.ui.logged(notice + "4."));
        ASSERT_TRUE(app.session.save()) << app.ui.logText();
    }
    App again;
    ASSERT_TRUE(again.open(dir.path())) << again.ui.logText();
    EXPECT_EQ(again.set().tree.providers().size(), 0u);
}

TEST(DndSaved, MadeProviderBouquetsSurviveInAVersion2Set) {
    test::TempDir dir;
    test::CopyFolder(test::FixturePath("v2"), dir.path());
    {
        App app;
        ASSERT_TRUE(app.open(dir.path())) << app.ui.logText();
        ListsContext c = app.ctx();
        ASSERT_EQ(MakeBouquetsPerSatellite(c), 2);
        ASSERT_TRUE(app.session.save()) << app.ui.logText();
    }
    App again;
    ASSERT_TRUE(again.open(dir.path())) << again.ui.logText();
    const BouquetRoot& p = again.set().tree.providers();
    ASSERT_EQ(p.size(), 2u);
    // The expected name is built from the position table of the reopened set, so the test does not
    // repeat the fixture's spelling.
    EXPECT_EQ(p.child(0).text, "@" + again.set().cdsPos.get(192)->PosName);
    EXPECT_EQ(again.names(BouquetKind::Provider, 0), (Names{"Das Erste HD", "Radio Zwei"}));
}

}  // namespace
