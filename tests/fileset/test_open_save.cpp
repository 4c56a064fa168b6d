/*
 * Runs SetSession through open, save and save-as on temporary copies of fixture sets, then checks
 * the loaded set, the recorded messages and the files on disk. ScriptedUi plays the user: answers
 * to questions and folder dialogs are queued before the call that asks for them. Hooks plays the
 * main window and records what it was told. A refused open must leave the earlier set loaded, and
 * a failed save must leave the set marked as changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "SetSession.h"
#include "TestSupport.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// Records what the session asked of the main window.
struct Hooks : SessionHooks {
    // One field serves both directions: a test can preset the folder where the dialog starts, and
    // can read back which folder the session stored.
    std::string last;
    std::string caption;
    std::vector<MenuState> menus;
    // A counter and not a flag, so a test can tell one call from several.
    int stored = 0;
    std::string lastUsedDirectory() override { return last; }
    void setLastUsedDirectory(const std::string& d) override { last = d; }
    void setCaption(const std::string& c) override { caption = c; }
    void setMenu(MenuState s) override { menus.push_back(s); }
    void storeDetails() override { ++stored; }
};

// The first three members must be built before session, whose initialiser uses them, so they are
// declared ahead of it.
struct Env {
    FileSetOptions options;
    test::ScriptedUi ui;
    Hooks hooks;
    SetSession session{options, ui, hooks};
    Env() {
        // A pinned version and clock keep the footer of the written files from changing with each
        // run.
        session.stamp = [] { return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point{}}; };
    }
    bool openFolder(const fs::path& p) { return session.openFolder(p.string()); }
};

using test::FilesOf;

// Drops the "Edited with" footer line, which carries the clock.
std::string WithoutFooter(std::string s) {
    // Everything from the mark to the end is cut off. A file without the mark is returned whole,
    // so this can be used on every file of a set.
    auto p = s.find("Edited with Kestrova ");
    return p == std::string::npos ? s : s.substr(0, p);
}

// The canonical sets: open, save into another folder, and every file comes out as it went in.
class CanonicalSet : public ::testing::TestWithParam<const char*> {};

// A plain round trip for each fixture. Nothing is edited, so any difference in the files comes
// from reading or writing them.
TEST_P(CanonicalSet, OpenThenSaveAsWritesTheSameBytes) {
    Env env;
    if (std::string(GetParam()) == "v2") env.options.PathUserBouquets = "/var/tuxbox/config/enigma/";
    test::TempDir in, out;
    test::CopyFolder(test::FixturePath(GetParam()), in.path());
    ASSERT_TRUE(env.openFolder(in.path())) << env.ui.logText();
    EXPECT_EQ(env.session.lastOpenErrors().total(), 0) << env.ui.logText();
    EXPECT_EQ(env.session.menu(), MenuState::Loaded);
    EXPECT_TRUE(env.ui.logged("Files loaded"));
    EXPECT_EQ(env.hooks.caption, "Kestrova - " + in.str());
    EXPECT_EQ(env.hooks.last, in.str());

    // This is the answer to the folder dialog that saveAs opens.
    env.ui.dirAnswers.push_back(out.str());
    ASSERT_TRUE(env.session.saveAs()) << env.ui.logText();
    EXPECT_TRUE(env.ui.lastAllowCreate);
    // After a save-as the session belongs to the new folder, so a later save would go there and
    // not to the folder that was opened.
    EXPECT_EQ(env.session.set().Dir, out.str());
    EXPECT_EQ(env.session.menu(), MenuState::Loaded);

    auto before = FilesOf(in.path());
    auto after = FilesOf(out.path());
    // This pass finds files that are missing or differ; the one below finds files written without
    // having been read. Both are needed for the two folders to match.
    for (auto& [name, content] : before) {
        // The check must come before after[name], because indexing a map with an unknown name
        // would add an empty entry.
        ASSERT_TRUE(after.count(name)) << name << " not written";
        EXPECT_EQ(WithoutFooter(after[name]), WithoutFooter(content)) << name;
    }
    for (auto& [name, content] : after)
        EXPECT_TRUE(before.count(name)) << name << " written but not read";
}

// The values are the names of the fixture folders, and v2 also selects the path option in the
// test.
INSTANTIATE_TEST_SUITE_P(Versions, CanonicalSet, ::testing::Values("v2", "v3", "v4"));

TEST(OpenSet, ReadsVersionFourWithEveryEntryKind) {
    Env env;
    test::TempDir in;
    test::CopyFolder(test::FixturePath("v4"), in.path());
    ASSERT_TRUE(env.openFolder(in.path()));
    const FileSet& s = env.session.set();
    EXPECT_EQ(s.SettingsVersion, 4);
    EXPECT_EQ(s.cdsSERV.size(), 6u);
    // The highest running number equals the count of six services; new services are numbered on
    // from here.
    EXPECT_EQ(s.HighAceNr, 6);
    ASSERT_EQ(s.tree.tv().size(), 2u);
    EXPECT_EQ(s.tree.tv().child(0).text, "Favourites (TV)");
    EXPECT_TRUE(s.tree.tv().child(1).data.Locked);
    EXPECT_EQ(s.cdsSERV[1].servLock, 1);
    std::string kinds;
    // Adds up one letter for each entry of the first TV bouquet in order, so a wrong kind, a lost
    // entry and a changed order all show in one comparison.
    for (size_t i : s.cdsFTV.rowsOfSet(0))
        kinds += s.cdsFTV[i].T;
    EXPECT_EQ(kinds, "mnrnynn");
    EXPECT_EQ(s.cdsAlt.size(), 2u);
    // Positions are keyed in tenths of a degree, 192 for 19.2E. The ASSERT stops the test before
    // the pointer is used if there is no such position.
    ASSERT_NE(s.cdsPos.get(192), nullptr);
    EXPECT_EQ(s.cdsPos.get(192)->PosName, "Astra 1KR/1L/1M/1N (19.2E)");
    EXPECT_TRUE(s.cdsPos.contains(8888));
    EXPECT_TRUE(s.cdsPos.contains(9999));
}

// Two gaps are covered: the whitelist mode must survive the save, and a radio index without
// bouquets must not leave the set without a radio bouquet.
TEST(OpenSet, WhitelistSetStaysAWhitelistAndEmptyRadioIndexGetsFavorites) {
    Env env;
    test::TempDir in, out;
    test::CopyFolder(test::FixturePath("v4-whitelist"), in.path());
    ASSERT_TRUE(env.openFolder(in.path()));
    EXPECT_FALSE(env.session.set().BlackList);
    EXPECT_EQ(env.ui.status[4], "Parental control: Whitelist");
    EXPECT_EQ(env.session.set().cdsSERV[0].servLock, 1);
    ASSERT_EQ(env.session.set().tree.radio().size(), 1u);
    EXPECT_EQ(env.session.set().tree.radio().child(0).text, "Favorites");
    env.ui.dirAnswers.push_back(out.str());
    ASSERT_TRUE(env.session.saveAs());
    // The lock goes into the whitelist, and no blacklist may appear beside it. The settings file
    // has to be written along, because it is what selects the whitelist on the next open.
    EXPECT_EQ(test::ReadFile(out.path() / "whitelist"), "1:0:1:1:401:1:C00000:0:0:0:\n");
    EXPECT_TRUE(fs::exists(out.path() / "settings"));
    EXPECT_FALSE(fs::exists(out.path() / "blacklist"));
    // The bouquet added on opening gets a file of its own, holding nothing but its name line.
    EXPECT_EQ(test::ReadFile(out.path() / "userbouquet.ace00.radio"), "#NAME Favorites\r\n");
}

TEST(OpenSet, FolderChecksRefuseAndLeaveTheLoadedSetAlone) {
    Env env;
    test::TempDir good, nob, empty;
    test::CopyFolder(test::FixturePath("v4"), good.path());
    test::CopyFolder(test::FixturePath("v2-nobouquets"), nob.path());
    ASSERT_TRUE(env.openFolder(good.path()));
    // Taken before the refused opens, to be compared with the count after them.
    size_t services = env.session.set().cdsSERV.size();

    // This folder has a services file but no bouquets file; the empty folder below fails one check
    // earlier, on the services file.
    EXPECT_FALSE(env.openFolder(nob.path()));
    EXPECT_TRUE(env.ui.logged("File bouquets not found in"));
    EXPECT_FALSE(env.openFolder(empty.path()));
    EXPECT_TRUE(env.ui.logged("File services not found in"));
    EXPECT_FALSE(env.openFolder(good.path() / "missing"));
    EXPECT_EQ(env.ui.boxes.back().kind, BoxKind::Error);

    EXPECT_EQ(env.session.set().Dir, good.str());
    EXPECT_EQ(env.session.set().SettingsVersion, 4);
    EXPECT_EQ(env.session.set().cdsSERV.size(), services);
    // A refused folder must not become the start of the next dialog, and the status line must
    // still show version 4 although version 2 files were looked at in between.
    EXPECT_EQ(env.hooks.last, good.str());
    EXPECT_EQ(env.ui.status[3], "Settings-type: 4");
}

// The folder has every file it needs, so it passes the checks for missing files and fails only
// when lamedb is read. The previous set must survive this later failure too.
TEST(OpenSet, NotAServicesDatabaseKeepsThePreviousSet) {
    Env env;
    test::TempDir good, bad;
    test::CopyFolder(test::FixturePath("v4"), good.path());
    test::CopyFolder(test::FixturePath("v4"), bad.path());
    // The sections are well formed, so the version in the first line is the reason for the
    // refusal.
    test::WriteFile(bad.path() / "lamedb", "eDVB services /5/\ntransponders\nend\nservices\nend\n");
    ASSERT_TRUE(env.openFolder(good.path()));
    EXPECT_FALSE(env.openFolder(bad.path()));
    EXPECT_EQ(env.session.set().Dir, good.str());
    EXPECT_EQ(env.session.set().cdsSERV.size(), 6u);
    EXPECT_EQ(env.session.menu(), MenuState::Loaded);
}

TEST(OpenSet, LineErrorsAreSummedAndMarkTheSetChanged) {
    Env env;
    test::TempDir in, out;
    test::CopyFolder(test::FixturePath("v4-bad"), in.path());
    // A hostile name must never be read: put a file where "../escape.tv" would lead.
    test::WriteFile(in.path().parent_path() / "escape.tv", "#NAME Escaped\r\n");
    // Faulty lines do not make the open fail; it succeeds and reports them through lastOpenErrors.
    ASSERT_TRUE(env.openFolder(in.path()));
    const OpenErrors& e = env.session.lastOpenErrors();
    EXPECT_EQ(e.services, 2) << env.ui.logText();
    EXPECT_EQ(e.bouquets, 0);
    EXPECT_EQ(e.tv, 4) << env.ui.logText();
    EXPECT_TRUE(env.ui.logged("Invalid file name in"));
    EXPECT_EQ(e.radio, 0);
    // Lines that were skipped would be gone after a save, so the loaded set no longer equals its
    // files and counts as changed without any edit.
    EXPECT_EQ(env.session.menu(), MenuState::Changed);
    EXPECT_TRUE(env.ui.logged("Files loaded with errors"));
    ASSERT_FALSE(env.ui.boxes.empty());
    EXPECT_NE(env.ui.boxes.back().text.find("All files are loaded, but with errors:"), std::string::npos);
    // The text "Escaped" exists only in the file outside the folder, so a bouquet with that name
    // would prove that the file was read.
    for (size_t i = 0; i < env.session.set().tree.tv().size(); ++i)
        EXPECT_NE(env.session.set().tree.tv().child(i).text, "Escaped");
    // The file lies next to the temporary folder, not in it, so it has to be removed here.
    fs::remove(in.path().parent_path() / "escape.tv");

    env.ui.dirAnswers.push_back(out.str());
    ASSERT_TRUE(env.session.saveAs());
    // The marker without text and the entry for the missing service 77 are no errors and are kept;
    // the faulty lines are not written.
    EXPECT_EQ(test::ReadFile(out.path() / "userbouquet.fav.tv"),
              "#NAME Fav\r\n#SERVICE 1:0:1:1:401:1:C00000:0:0:0:\r\n#SERVICE 1:64:1:0:0:0:0:0:0:0::\r\n"
              "#DESCRIPTION \r\n#SERVICE 1:0:1:77:401:1:C00000:0:0:0:\r\n");
    EXPECT_EQ(test::ReadFile(out.path() / "bouquets.tv"),
              "#NAME User - bouquets (TV)\r\n#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET "
              "\"userbouquet.fav.tv\" ORDER BY "
              "bouquet\r\n");
}

// Three answers are played through in turn: cancel at the open command, cancel at a direct open,
// and yes.
TEST(OpenSet, UnsavedChangesAreOfferedForSavingFirst) {
    Env env;
    test::TempDir a, b;
    test::CopyFolder(test::FixturePath("v4"), a.path());
    test::CopyFolder(test::FixturePath("v3"), b.path());
    ASSERT_TRUE(env.openFolder(a.path()));
    env.session.markChanged();

    env.ui.answers = {Answer::Cancel};
    EXPECT_FALSE(env.session.open());
    // Cancelling ends the command before the folder dialog, so no folder was asked for.
    EXPECT_TRUE(env.ui.dirRequests.empty());
    EXPECT_EQ(env.session.set().Dir, a.str());
    EXPECT_TRUE(env.session.changed());

    // The reopen rule asks only when told to.
    env.ui.answers = {Answer::Cancel};
    // The second argument turns the question on. The count of two below is one question from
    // open() and one from here.
    EXPECT_FALSE(env.session.openFolder(b.str(), true));
    EXPECT_EQ(env.ui.questions.size(), 2u);

    env.ui.answers = {Answer::Yes};
    env.ui.dirAnswers.push_back(b.str());
    ASSERT_TRUE(env.session.open());
    // Exactly one call, made for the save after Yes; the two cancelled attempts made none.
    EXPECT_EQ(env.hooks.stored, 1);
    // The backup shows that the old folder was saved before the other set replaced it.
    EXPECT_TRUE(fs::exists(a.path() / "lamedb_org"));
    EXPECT_EQ(env.session.set().SettingsVersion, 3);
}

TEST(OpenSet, OpenCommandAsksForTheFolderStartingAtTheLastOne) {
    Env env;
    test::TempDir a;
    test::CopyFolder(test::FixturePath("v4"), a.path());
    env.hooks.last = a.str();
    // No folder answer is queued, which plays a cancelled dialog. The call returns false and
    // nothing is loaded.
    EXPECT_FALSE(env.session.open());  // dialog cancelled
    ASSERT_EQ(env.ui.dirRequests.size(), 1u);
    EXPECT_EQ(env.ui.dirRequests[0], a.str());
    EXPECT_FALSE(env.session.loaded());
    env.ui.dirAnswers.push_back(a.str());
    EXPECT_TRUE(env.session.open());
}

TEST(SaveSet, BackupsAndCleanUpInPlace) {
    Env env;
    test::TempDir in;
    test::CopyFolder(test::FixturePath("v4"), in.path());
    test::WriteFile(in.path() / "userbouquet.orphan.tv", "#NAME Orphan\r\n");
    // The name of a version 2 services file, left over in a version 4 folder. It has to go, or two
    // services files would stand side by side.
    test::WriteFile(in.path() / "services", "old\n");
    ASSERT_TRUE(env.openFolder(in.path()));
    std::string original = test::ReadFile(in.path() / "lamedb");
    ASSERT_TRUE(env.session.save());
    // The first save keeps the original as "_org". The second must leave that copy alone and put
    // its backup into "_bak", so the state before the first save can still be recovered.
    EXPECT_EQ(test::ReadFile(in.path() / "lamedb_org"), original);
    EXPECT_FALSE(fs::exists(in.path() / "lamedb_bak"));
    ASSERT_TRUE(env.session.save());
    EXPECT_EQ(test::ReadFile(in.path() / "lamedb_org"), original);
    EXPECT_TRUE(fs::exists(in.path() / "lamedb_bak"));
    // Files the saved set no longer names go, each with a backup first.
    EXPECT_FALSE(fs::exists(in.path() / "userbouquet.orphan.tv"));
    EXPECT_TRUE(fs::exists(in.path() / "userbouquet.orphan.tv_org"));
    EXPECT_FALSE(fs::exists(in.path() / "services"));
    EXPECT_TRUE(fs::exists(in.path() / "services_org"));
    EXPECT_TRUE(env.ui.logged("services saved in"));
    EXPECT_TRUE(env.ui.logged("TV User Bouquet index file bouquets.tv saved in"));
}

// Progress is checked by its steps and not its total, which depends on the fixture.
TEST(SaveSet, ProgressMovesEveryTwentyFiveRows) {
    Env env;
    test::TempDir in;
    test::CopyFolder(test::FixturePath("v4"), in.path());
    ASSERT_TRUE(env.openFolder(in.path()));
    FileSet& s = env.session.set();
    // The rows are copies of a real service with a new number and a new running number. HighAceNr
    // is raised along with them so that it stays the highest one in use.
    for (int i = 0; i < 100; ++i) {
        ServiceRow r = s.cdsSERV[0];
        r.servSID = 1000 + i;
        r.servAceNr = ++s.HighAceNr;
        s.cdsSERV.append(r);
    }
    // Opening the set may have reported progress too, and the checks below expect the save's Init
    // first.
    env.ui.waits.clear();
    ASSERT_TRUE(env.session.save());
    ASSERT_FALSE(env.ui.waits.empty());
    EXPECT_EQ(env.ui.waits.front().cmd, WaitCommand::Init);
    int total = env.ui.waits.front().max;
    std::vector<int> positions;
    for (auto& w : env.ui.waits)
        if (w.cmd == WaitCommand::Pos) positions.push_back(w.pos);
    // Integer division drops the remainder: a total of 110 would give 4 moves, to 25, 50, 75 and
    // 100. The bar need not reach its maximum before Free removes it.
    ASSERT_EQ(positions.size(), static_cast<size_t>(total / 25));
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(positions[i], static_cast<int>(25 * (i + 1)));
    EXPECT_EQ(env.ui.waits.back().cmd, WaitCommand::Free);
}

TEST(SaveSet, FailedWriteKeepsTheSetChangedAndTheOldFiles) {
    Env env;
    test::TempDir in;
    test::CopyFolder(test::FixturePath("v4"), in.path());
    ASSERT_TRUE(env.openFolder(in.path()));
    // Marked beforehand, so a save that clears the mark before all files are written is caught.
    env.session.markChanged();
    std::string original = test::ReadFile(in.path() / "userbouquet.news.tv");
    // A folder standing where a file must go makes its write fail, also for root.
    fs::remove(in.path() / "bouquets.radio");
    fs::create_directory(in.path() / "bouquets.radio");
    // One file that cannot be written makes the whole save fail, even if others were written.
    EXPECT_FALSE(env.session.save());
    EXPECT_TRUE(env.session.changed());
    EXPECT_EQ(env.ui.boxes.back().kind, BoxKind::Error);
    // The progress display must be released on failure as well, or it would stay open.
    EXPECT_EQ(env.ui.waits.back().cmd, WaitCommand::Free);
    // The backup holds the content from before the save, whatever became of the bouquet file
    // itself.
    EXPECT_EQ(test::ReadFile(in.path() / "userbouquet.news.tv_org"), original);
    // No temporary file may stay behind after the failed write; the directory is searched for the
    // suffix their names carry.
    for (auto& e : fs::directory_iterator(in.path()))
        EXPECT_EQ(e.path().filename().string().find(".kestrova-tmp"), std::string::npos) << e.path();
}

TEST(SaveSet, SaveAsCancelledWritesNothing) {
    Env env;
    test::TempDir in;
    test::CopyFolder(test::FixturePath("v4"), in.path());
    ASSERT_TRUE(env.openFolder(in.path()));
    // With no folder answer queued the dialog counts as cancelled. The missing lamedb_org below
    // shows that the opened folder was not saved instead.
    EXPECT_FALSE(env.session.saveAs());
    EXPECT_NE(env.ui.boxes.back().text.find("No directory for file-set selected. Files are not saved."),
              std::string::npos);
    EXPECT_FALSE(fs::exists(in.path() / "lamedb_org"));
}

TEST(RealSet, OpensWithoutLineErrorsAndSurvivesARoundTrip) {
    KESTROVA_REQUIRE_REAL_SET();
    Env env;
    test::TempDir in, out;
    test::CopyFolder(test::RealSetPath(), in.path());
    ASSERT_TRUE(env.openFolder(in.path()));
    EXPECT_EQ(env.session.lastOpenErrors().total(), 0) << env.ui.logText();
    const FileSet& a = env.session.set();
    // The two totals belong to one particular real set; with another one in its place they must be
    // adapted.
    EXPECT_EQ(a.cdsSERV.size(), 1368u);
    EXPECT_EQ(a.tree.tv().size() + a.tree.radio().size(), 46u);

    env.ui.dirAnswers.push_back(out.str());
    ASSERT_TRUE(env.session.saveAs());
    Env again;
    ASSERT_TRUE(again.openFolder(out.path()));
    EXPECT_EQ(again.session.lastOpenErrors().total(), 0) << again.ui.logText();
    // b comes from a second session that knows only the written files, so nothing kept in the
    // first one's memory can hide a loss.
    const FileSet& b = again.session.set();
    // The sizes must agree before both tables are read by the same index. Comparing by position
    // also checks that the services kept their order.
    ASSERT_EQ(a.cdsSERV.size(), b.cdsSERV.size());
    for (size_t i = 0; i < a.cdsSERV.size(); ++i) {
        EXPECT_EQ(a.cdsSERV[i].key(), b.cdsSERV[i].key());
        EXPECT_EQ(a.cdsSERV[i].servName, b.cdsSERV[i].servName);
        EXPECT_EQ(a.cdsSERV[i].servPackage, b.cdsSERV[i].servPackage);
        EXPECT_EQ(a.cdsSERV[i].servExtra, b.cdsSERV[i].servExtra);
        EXPECT_EQ(a.cdsSERV[i].servFlags, b.cdsSERV[i].servFlags);
        EXPECT_EQ(a.cdsSERV[i].servLock, b.cdsSERV[i].servLock);
    }
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio}) {
        const BouquetRoot& ra = a.tree.root(kind);
        const BouquetRoot& rb = b.tree.root(kind);
        ASSERT_EQ(ra.size(), rb.size());
        for (size_t i = 0; i < ra.size(); ++i) {
            EXPECT_EQ(ra.child(i).text, rb.child(i).text);
            EXPECT_EQ(ra.child(i).data.FileName, rb.child(i).data.FileName);
            // Each side uses the number of its own node to pick the entries, so the comparison
            // does not require both sessions to number their bouquets alike.
            auto ea = a.entries(kind).rowsOfSet(ra.child(i).data.Number);
            auto eb = b.entries(kind).rowsOfSet(rb.child(i).data.Number);
            // A difference ends the test here, because the loop below reads both lists by the same
            // index.
            ASSERT_EQ(ea.size(), eb.size()) << ra.child(i).text;
            for (size_t j = 0; j < ea.size(); ++j) {
                // rowsOfSet gives positions in the entry table, so ea[j] is a row number and not
                // the entry itself.
                const EntryRow& x = a.entries(kind)[ea[j]];
                const EntryRow& y = b.entries(kind)[eb[j]];
                EXPECT_EQ(x.T, y.T);
                EXPECT_EQ(x.key(), y.key());
                EXPECT_EQ(x.Name, y.Name);
                EXPECT_EQ(x.Descr, y.Descr);
                EXPECT_EQ(x.StreamURL, y.StreamURL);
            }
        }
    }
}

}  // namespace
