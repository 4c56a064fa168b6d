/*
 * Drives the editing core end to end on a scratch copy of a real settings folder: open, show,
 * edit, save and open again from disk. App joins session, shown bouquet, services view and bouquet
 * tree around the one set reached through the session, and its hooks carry the calls between them.
 * Before a set is replaced the view and the shown bouquet let go of it; after a load the view and
 * the tree are attached again and the first TV bouquet, if there is one, is selected. The tests
 * therefore begin with a bouquet already on show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "BouquetTreeEditor.h"
#include "EditingTestSupport.h"
#include "ServiceView.h"
#include "SetSession.h"
#include "ShownBouquet.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// The main window's wiring of the editing core to the open and save roads.
struct App : SessionHooks, EditorHooks {
    // The order of these members matters: the later ones take the earlier ones as constructor
    // arguments, and the tree's initializer already calls session.set(). The hooks reach shown,
    // view and tree, so they must not run before construction is over.
    FileSetOptions options;
    ListOptions list;
    test::EditUi ui;
    SetSession session{options, ui, *this};
    ShownBouquet shown{options, list, ui, *this};
    ServiceView view{options, list, ui, *this};
    BouquetTreeEditor tree{session.set(), shown, list, ui, *this};

    App() {
        // A fixed version and time go into both saves of the comparison test, so that no file can
        // differ merely because one folder was written later than the other.
        session.stamp = [] { return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point{}}; };
    }
    bool open(const fs::path& dir) { return session.openFolder(dir.string()); }
    FileSet& set() { return session.set(); }
    TreeItem tvAt(size_t i) { return {BouquetKind::TV, &set().tree.tv().child(i)}; }

    // SessionHooks
    void storeDetails() override { shown.StoreDetails(session.set()); }
    void beforeSetReplaced() override {
        view.detach();
        shown.clear();
    }
    void afterSetLoaded() override {
        view.attach(session.set());
        tree.attach(session.set());
        // The tree must be attached before anything is selected in it. A set without TV bouquets
        // skips the selection, since an empty root has no first child to point at.
        if (!set().tree.tv().empty()) tree.selectOnly(tvAt(0));
    }
    // EditorHooks
    void setChanged() override { session.markChanged(); }
};

// Reads the top level only, keyed by file name. Names ending in _bak or _org are left out, so two
// folders can be compared whatever such files lie in them.
std::map<std::string, std::string> FilesOf(const fs::path& dir) {
    std::map<std::string, std::string> m;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (e.is_regular_file() && !name.ends_with("_bak") && !name.ends_with("_org"))
            m[name] = test::ReadFile(e.path());
    }
    return m;
}

class RealSet : public ::testing::Test {
  protected:
    void SetUp() override {
        KESTROVA_REQUIRE_REAL_SET();
        test::CopyFolder(test::RealSetPath(), dir.path());
        ASSERT_TRUE(app.open(dir.path())) << app.ui.logText();
        ASSERT_EQ(app.session.lastOpenErrors().total(), 0) << app.ui.logText();
    }
    // Declared ahead of app, so it is destroyed after it and the folder outlives the session that
    // works in it.
    test::TempDir dir;
    App app;
};

// Both folders start as copies of the same source and are saved with the same stamp, so a
// difference between them points to the showing of bouquets in between.
TEST_F(RealSet, ShowingAndStoringEveryBouquetChangesNoFile) {
    // The same set saved without showing anything gives the reference files.
    test::TempDir plainDir;
    test::CopyFolder(test::RealSetPath(), plainDir.path());
    {
        App plain;
        ASSERT_TRUE(plain.open(plainDir.path()));
        plain.shown.clear();  // nothing shown: the save stores nothing
        plain.session.markChanged();
        ASSERT_TRUE(plain.session.save()) << plain.ui.logText();
    }

    EXPECT_EQ(app.shown.DetType(), 'T');
    size_t shownBouquets = 0;
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio, BouquetKind::Provider}) {
        BouquetRoot& root = app.set().tree.root(kind);
        for (size_t i = 0; i < root.size(); ++i) {
            app.tree.selectOnly({kind, &root.child(i)});
            ASSERT_TRUE(app.shown.shows(kind, root.child(i).data.Number));
            EXPECT_EQ(app.shown.size(), app.set().entries(kind).rowsOfSet(root.child(i).data.Number).size());
            ++shownBouquets;
        }
    }
    EXPECT_GT(shownBouquets, 40u);
    EXPECT_FALSE(app.session.changed());
    app.session.markChanged();
    ASSERT_TRUE(app.session.save()) << app.ui.logText();
    auto want = FilesOf(plainDir.path());
    auto got = FilesOf(dir.path());
    ASSERT_EQ(got.size(), want.size());
    for (auto& [name, content] : want)
        EXPECT_EQ(got[name], content) << name;
}

TEST_F(RealSet, SaveWritesTheEditsTheUserSees) {
    BouquetRoot& tv = app.set().tree.tv();
    const std::string firstName = tv.child(0).text;
    const size_t firstSize = app.shown.size();
    ASSERT_GT(firstSize, 3u);
    // Delete two entries of the shown bouquet and rename it.
    const std::string gone = app.shown.row(1).caption();
    app.shown.setSelection({1, 2});
    app.ui.answers.push_back(Answer::Yes);
    ASSERT_EQ(app.shown.deleteSelected(app.set()), 2);
    ASSERT_TRUE(app.tree.finishRename(app.tvAt(0), "Renamed \xC3\xA4"));
    EXPECT_TRUE(app.session.changed());

    // A new bouquet, then back to the second bouquet, where one entry goes while it stays shown.
    ASSERT_TRUE(app.tree.insert());
    // The new bouquet is the last child of the TV root. Its file name is kept as a string to be
    // matched against what the second App reads from disk.
    const std::string newFile = tv.child(tv.size() - 1).data.FileName;
    app.tree.selectOnly(app.tvAt(1));
    const std::string secondFile = tv.child(1).data.FileName;
    const size_t secondSize = app.shown.size();
    app.shown.select(0);
    app.ui.answers.push_back(Answer::Yes);
    ASSERT_EQ(app.shown.deleteSelected(app.set()), 1);
    ASSERT_TRUE(app.session.save()) << app.ui.logText();

    App again;
    ASSERT_TRUE(again.open(dir.path())) << again.ui.logText();
    EXPECT_EQ(again.session.lastOpenErrors().total(), 0) << again.ui.logText();
    BouquetRoot& tv2 = again.set().tree.tv();
    ASSERT_EQ(tv2.size(), tv.size());
    EXPECT_EQ(tv2.child(0).text, "Renamed \xC3\xA4");
    EXPECT_NE(tv2.child(0).text, firstName);
    EXPECT_EQ(again.shown.size(), firstSize - 2);
    for (const DetRow& r : again.shown.rows())
        EXPECT_NE(r.caption(), gone);
    EXPECT_EQ(tv2.child(tv2.size() - 1).text, "<new user bouquet>");
    EXPECT_EQ(tv2.child(tv2.size() - 1).data.FileName, newFile);
    EXPECT_TRUE(fs::exists(dir.path() / newFile));
    again.tree.selectOnly(again.tvAt(1));
    EXPECT_EQ(tv2.child(1).data.FileName, secondFile);
    EXPECT_EQ(again.shown.size(), secondSize - 1);
}

TEST_F(RealSet, ServicesViewFiltersSortsAndSearchesTheWholeTable) {
    const ServiceTable& t = app.set().cdsSERV;
    ASSERT_GT(t.size(), 1000u);
    EXPECT_EQ(app.view.rowCount(), t.size());
    for (size_t i = 1; i < app.view.rowCount(); ++i)
        ASSERT_LE(
            CompareNoCaseAscii(app.view.service(i - 1).servCleanName, app.view.service(i).servCleanName), 0);

    size_t tv = 0, hd = 0;
    for (const ServiceRow& r : t.rows()) {
        tv += r.servTypeTxt == "TV";
        hd += r.servCleanNameUpper.find("HD") != std::string::npos;
    }
    ServiceFilter f;
    f.type = TypeChoice::TV;
    app.view.setFilter(f);
    EXPECT_EQ(app.view.rowCount(), tv);
    f = {};
    f.name = "%hd%";
    app.view.setFilter(f);
    EXPECT_EQ(app.view.rowCount(), hd);

    // The satellites of the set come with their names from satellites.xml.
    auto choices = SatelliteChoices(app.set());
    ASSERT_FALSE(choices.empty());
    size_t named = 0, total = 0;
    for (const SatelliteChoice& c : choices) {
        named += c.text.find('(') != std::string::npos;
        f = {};
        f.satellite = c.position;
        app.view.setFilter(f);
        EXPECT_GT(app.view.rowCount(), 0u) << c.text;
        // A service missed by the choices or counted under two of them would shift the sum away
        // from the table's size.
        total += app.view.rowCount();
    }
    EXPECT_GT(named, 0u);
    EXPECT_EQ(total, t.size());

    app.view.setFilter({});
    for (int c = 0; c < kServColumnCount; ++c) {
        app.view.sortByColumn(static_cast<ServCol>(c));
        ASSERT_EQ(app.view.rowCount(), t.size());
    }
    app.view.sortByColumn(ServCol::Frequency);
    for (size_t i = 1; i < app.view.rowCount(); ++i) {
        const ServiceRow& a = app.view.service(i - 1);
        const ServiceRow& b = app.view.service(i);
        // Frequency alone leaves ties; within one frequency servPol decides, and equal pairs are
        // allowed.
        ASSERT_TRUE(a.servFreq < b.servFreq || (a.servFreq == b.servFreq && a.servPol <= b.servPol));
    }

    // Repeated searches walk the hits in list order and end with the box.
    app.view.setSearchArg("sky");
    size_t hits = 0;
    std::optional<size_t> last;
    // The search returns no value once it runs out, which ends the loop; that last call is also
    // the one that puts up the box checked below. Strictly rising hits rule out a search that
    // starts over at the top.
    while (auto hit = app.view.search(SearchMode::Repeat)) {
        if (last) {
            ASSERT_GT(*hit, *last);
        }
        last = hit;
        ++hits;
        ASSERT_LT(hits, t.size());
    }
    EXPECT_GT(hits, 10u);
    EXPECT_EQ(app.ui.boxes.back().text, "No (more) occurrences of \"sky\" found in services.");
}

}  // namespace
