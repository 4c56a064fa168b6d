/*
 * Opens copies of fixture sets and checks how their files are listed with their backups, restored
 * from these, and switched between settings versions. Env joins a session, a scripted UI and a
 * temporary folder; a test opens the set, changes files or saves, then looks at rows, folder and
 * messages. Rows show the folder at one moment, so they are listed again after a save or restore.
 * A restore takes the checked rows and then reopens the set, which replaces the one in memory. The
 * version round trip saves and reopens after each switch, so it compares what was really written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <set>
#include <tuple>

#include "FileInfo.h"
#include "SetSession.h"
#include "TestSupport.h"
#include "VersionSwitch.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Keeps the menu states in the order the session sends them; the other hooks stay as SessionHooks
// defines them.
struct Hooks : SessionHooks {
    std::vector<MenuState> menus;
    void setMenu(MenuState s) override { menus.push_back(s); }
};

// Members are built in the order they are declared, so options, ui and hooks must stay above
// session, which is built from them.
struct Env {
    FileSetOptions options;
    test::ScriptedUi ui;
    Hooks hooks;
    SetSession session{options, ui, hooks};
    test::TempDir dir;

    // Works on a copy of the fixture, so tests may overwrite and delete files freely. The folder
    // is filled here but not opened; a test calls open() itself.
    explicit Env(const char* fixture) {
        // A fixed version text and the clock's epoch, so the stamp given to the session does not
        // depend on the build or on the time of the run.
        session.stamp = [] { return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point{}}; };
        if (std::string(fixture) == "v2") options.PathUserBouquets = "/var/tuxbox/config/enigma/";
        test::CopyFolder(test::FixturePath(fixture), dir.path());
        for (const auto& e : fs::directory_iterator(dir.path()))
            Age(e.path());
    }
    bool open() { return session.openFolder(dir.str()); }
    fs::path path(const std::string& name) const { return dir.path() / name; }
    // A file dated a day back, so the date texts of a save differ from it.
    static void Age(const fs::path& p, long seconds = 86400) {
        // Both times are moved relative to what the file has now, so a second call on the same
        // file adds up: two calls with the default make two days.
        struct stat st {};
        ::stat(p.c_str(), &st);
        struct utimbuf times {
            st.st_atime - seconds, st.st_mtime - seconds
        };
        ::utime(p.c_str(), &times);
    }
    // Replaces the file if it exists, then dates it back two days by default instead of the one
    // day used for the fixture files.
    void write(const std::string& name, const std::string& bytes, long age = 2 * 86400) {
        test::WriteFile(path(name), bytes);
        Age(path(name), age);
    }
    // Returns a fresh list on each call; rows taken earlier do not follow later changes in the
    // folder.
    std::vector<FileInfoRow> rows() const { return ListSetFiles(session.set()); }
    // The result points into the list passed in, so that list must outlive it and not be
    // reassigned meanwhile. An unknown name throws with the name as its message, which fails the
    // test instead of returning an empty row.
    const FileInfoRow& row(const std::vector<FileInfoRow>& rows, const std::string& name) const {
        for (const FileInfoRow& r : rows)
            if (r.name == name) return r;
        throw std::runtime_error(name);
    }
};

// Keeps the order of the rows, since the tests check that order too.
Names NamesOf(const std::vector<FileInfoRow>& rows) {
    Names out;
    for (const FileInfoRow& r : rows)
        out.push_back(r.name);
    return out;
}

TEST(FileInfoList, NamesOfTheVersionTreeBouquetsAndOrphanedBackupsOnly) {
    Env v4("v4");
    ASSERT_TRUE(v4.open()) << v4.ui.logText();
    // These backups are added after the set was opened and have no current file. The first two are
    // names version 4 can hold, so they must be found in the folder; the other two must be
    // ignored.
    v4.write("userbouquet.gone.tv_bak", "old");
    v4.write("alternatives.gone.tv_org", "old");
    v4.write("services_bak", "a version 2 file");
    v4.write("userbouquet.x.radio.tmp_bak", "not a bouquet name");
    const std::vector<FileInfoRow> rows = v4.rows();
    // The order is part of the check: fixed files of the version, then the bouquets of the set,
    // and last the names known only from a backup. gone.tv_bak and gone.tv_org are listed under
    // the name without the suffix.
    EXPECT_EQ(NamesOf(rows),
              (Names{"satellites.xml", "whitelist", "blacklist", "lamedb", "bouquets.tv", "bouquets.radio",
                     "userbouquet.favourites.tv", "userbouquet.news.tv", "userbouquet.radio.radio",
                     "alternatives.gone.tv", "userbouquet.gone.tv"}));
    // Never saved by the program: nothing to restore, nothing checked.
    for (const FileInfoRow& r : rows) {
        if (r.name.find("gone") != std::string::npos) continue;
        EXPECT_FALSE(r.checked) << r.name;
        EXPECT_FALSE(r.backup.exists) << r.name;
        EXPECT_FALSE(r.original.exists) << r.name;
    }
    // A fixed file of the version has a row even when it is not on disk; whitelist shows this.
    EXPECT_FALSE(v4.row(rows, "whitelist").current.exists);
    EXPECT_TRUE(v4.row(rows, "lamedb").current.exists);
    EXPECT_EQ(v4.row(rows, "lamedb").current.size, fs::file_size(v4.path("lamedb")));
    // A backup without a current file starts unchecked, but is drawn as different.
    EXPECT_FALSE(v4.row(rows, "userbouquet.gone.tv").checked);
    EXPECT_TRUE(v4.row(rows, "userbouquet.gone.tv").backupDiffers());

    Env v2("v2");
    ASSERT_TRUE(v2.open()) << v2.ui.logText();
    // Both names would be listed for version 4, but a version 2 list has no place for them, so
    // neither leads to a row.
    v2.write("alternatives.gone.tv_org", "not in version 2");
    v2.write("lamedb_bak", "a version 4 file");
    EXPECT_EQ(NamesOf(v2.rows()), (Names{"services", "services.locked", "bouquets", "userbouquets.tv.epl",
                                         "userbouquets.radio.epl", "satellites.xml", "userbouquet.ace00.tv",
                                         "userbouquet.ace01.radio"}));
}

TEST(FileInfoList, AfterTheFirstSaveEachRewrittenFileHasAnOriginalAndIsChecked) {
    Env env("v4");
    ASSERT_TRUE(env.open());
    // Marks the set as changed without an edit, so the files are rewritten from the same data.
    env.session.markChanged();
    ASSERT_TRUE(env.session.save()) << env.ui.logText();
    const std::vector<FileInfoRow> rows = env.rows();
    // No _org existed before this save, so the old file becomes _org and no _bak appears yet. The
    // fixture files were dated a day back, so old and new differ at least in their date, and that
    // is enough for the check mark.
    for (const char* name : {"lamedb", "bouquets.tv", "userbouquet.favourites.tv"}) {
        const FileInfoRow& r = env.row(rows, name);
        EXPECT_TRUE(r.original.exists) << name;
        EXPECT_FALSE(r.backup.exists) << name;
        EXPECT_TRUE(r.checked) << name;
        EXPECT_TRUE(r.originalDiffers()) << name;
    }
}

TEST(Restore, LastBackupPutsItsBytesInPlaceRemovesItAndReopens) {
    Env env("v4");
    ASSERT_TRUE(env.open());
    // userbouquet.news.tv gets a _bak and an _org with different bytes, so the result shows which
    // of them was used.
    const std::string bak = "#NAME News\r\n";
    const std::string org = test::ReadFile(env.path("bouquets.tv"));
    env.write("userbouquet.news.tv_bak", bak);
    env.write("userbouquet.news.tv_org", "an original");
    // bouquets.tv has only an _org, so the set also holds a file without a last backup.
    env.write("bouquets.tv_org", org);
    env.write("userbouquet.lost.tv_bak", "#NAME Lost\r\n");
    std::vector<FileInfoRow> rows = env.rows();
    EXPECT_TRUE(env.row(rows, "userbouquet.news.tv").checked);
    // A backup without a current file starts unchecked, so it has to be chosen by hand to be
    // restored.
    for (FileInfoRow& r : rows)
        if (r.name == "userbouquet.lost.tv") r.checked = true;
    env.session.markChanged();
    // Only the address is kept, to tell later whether the set in memory was replaced; it must not
    // be read through after the reopen.
    const FileSet* before = &env.session.set();

    // Answering No stops the restore before any file is touched, so the backup is still there for
    // the second try.
    env.ui.answers = {Answer::No};
    EXPECT_FALSE(RestoreSetFiles(env.session, rows, RestoreKind::LastBackup, env.ui));
    EXPECT_TRUE(fs::exists(env.path("userbouquet.news.tv_bak")));

    env.ui.answers = {Answer::Yes};
    ASSERT_TRUE(RestoreSetFiles(env.session, rows, RestoreKind::LastBackup, env.ui)) << env.ui.logText();
    EXPECT_EQ(env.ui.questions.back().text,
              "Are you sure you want discard all changes you made since you last saved?");
    EXPECT_EQ(test::ReadFile(env.path("userbouquet.news.tv")), bak);
    EXPECT_EQ(test::ReadFile(env.path("userbouquet.lost.tv")), "#NAME Lost\r\n");
    // A last backup is used up by the restore, while the _org beside it stays.
    EXPECT_FALSE(fs::exists(env.path("userbouquet.news.tv_bak")));
    EXPECT_EQ(test::ReadFile(env.path("userbouquet.news.tv_org")), "an original");
    // Reopened without asking about the unsaved changes.
    EXPECT_NE(&env.session.set(), before);
    // One question for the try answered No and one for the try answered Yes; the reopen added
    // none.
    EXPECT_EQ(env.ui.questions.size(), 2u);
    EXPECT_EQ(env.session.menu(), MenuState::Loaded);
    EXPECT_TRUE(env.ui.logged("Restore file(s) to last backup"));
    EXPECT_TRUE(env.ui.logged("Directory is " + env.dir.str()));
    EXPECT_TRUE(env.ui.logged("File " + env.path("userbouquet.news.tv_bak").string() + " copied to " +
                              env.path("userbouquet.news.tv").string()));
    EXPECT_TRUE(env.ui.logged("File " + env.path("userbouquet.news.tv_bak").string() + " deleted"));
    // The copy may pass through a temporary file, and none may be left in the folder.
    for (const auto& e : fs::directory_iterator(env.dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind(".kestrova-tmp-", 0), std::string::npos);

    // Nothing is left to restore to the last backup for that file.
    rows = env.rows();
    EXPECT_FALSE(env.row(rows, "userbouquet.news.tv").backup.exists);

    // The original restore keeps its "_org" and can be repeated.
    for (int run = 0; run < 2; ++run) {
        rows = env.rows();
        // Sets every row, so marks that the list gave by itself are cleared and only this file is
        // restored.
        for (FileInfoRow& r : rows)
            r.checked = r.name == "userbouquet.news.tv";
        env.ui.answers = {Answer::Yes};
        ASSERT_TRUE(RestoreSetFiles(env.session, rows, RestoreKind::Original, env.ui));
        EXPECT_EQ(test::ReadFile(env.path("userbouquet.news.tv")), "an original");
        EXPECT_TRUE(fs::exists(env.path("userbouquet.news.tv_org")));
    }
    EXPECT_EQ(env.ui.questions.back().text,
              "Are you sure you want discard all changes you ever made to this set\nand restore to the "
              "original files?");
}

// A restore stops at the first row that fails and does not reopen the set, so the user keeps what
// is in memory.
TEST(Restore, AFailedCopyLeavesTheCurrentFileAndTheSetInMemory) {
    Env env("v4");
    ASSERT_TRUE(env.open());
    const std::string current = test::ReadFile(env.path("bouquets.tv"));
    env.write("bouquets.tv_bak", "backup");
    env.write("userbouquet.news.tv_bak", "backup");
    std::vector<FileInfoRow> rows = env.rows();
    ASSERT_TRUE(env.row(rows, "bouquets.tv").checked);
    // The backup cannot be read any more when the restore runs.
    fs::remove(env.path("bouquets.tv_bak"));
    // The rows were listed while the backup was a file, so they still offer it. A folder now has
    // its name, which makes the copy fail after the question was answered.
    fs::create_directory(env.path("bouquets.tv_bak"));
    const FileSet* before = &env.session.set();
    env.ui.answers = {Answer::Yes};
    EXPECT_FALSE(RestoreSetFiles(env.session, rows, RestoreKind::LastBackup, env.ui));
    EXPECT_EQ(test::ReadFile(env.path("bouquets.tv")), current);
    // The same address means that no reopen took place.
    EXPECT_EQ(&env.session.set(), before);
    ASSERT_FALSE(env.ui.boxes.empty());
    EXPECT_EQ(env.ui.boxes.back().kind, BoxKind::Error);
    EXPECT_EQ(env.ui.boxes.back().text, "Error copying " + env.path("bouquets.tv_bak").string() + " to " +
                                            env.path("bouquets.tv").string());
    // The rows after the failure were not touched.
    EXPECT_EQ(test::ReadFile(env.path("userbouquet.news.tv_bak")), "backup");
    // The failed copy must clean up its temporary file as well.
    for (const auto& e : fs::directory_iterator(env.dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind(".kestrova-tmp-", 0), std::string::npos);
}

// What both formats hold of a set: services, user bouquet entries and locks.
using ServiceFacts = std::tuple<ServiceKey, std::string, std::string, int32_t, int32_t, int32_t>;
// Reduced to a set of tuples, so the order of the rows does not count. The lock is left out here
// and compared through Locks instead.
std::set<ServiceFacts> Services(const FileSet& s) {
    std::set<ServiceFacts> out;
    for (const ServiceRow& r : s.cdsSERV.rows())
        out.emplace(r.key(), r.servName, r.servPackage, r.servFreq, r.servPos, r.servFlags);
    return out;
}
// Gives one line per user bouquet, TV before radio, in tree order, so a moved bouquet or entry
// shows up as a difference. The Number of a tree node leads to its entries. A bouquet News with
// one entry of SID 7, T 'x' and Descr "One" gives "News: 7/x/One".
std::vector<std::string> Bouquets(const FileSet& s) {
    std::vector<std::string> out;
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio}) {
        const BouquetRoot& root = s.tree.root(kind);
        for (size_t i = 0; i < root.size(); ++i) {
            std::string line = root.child(i).text + ":";
            for (size_t p : s.entries(kind).rowsOfSet(root.child(i).data.Number)) {
                const EntryRow& e = s.entries(kind)[p];
                line.append(" ").append(std::to_string(e.SID)).append("/").push_back(e.T);
                line.append("/").append(e.Descr);
            }
            out.push_back(line);
        }
    }
    return out;
}
// A lock can be held as a row of the lock table or as servLock 1 on a service. Both are merged
// into one set of keys, so it does not matter where a version keeps it, and a lock held in both
// counts once.
std::set<ServiceKey> Locks(const FileSet& s) {
    std::set<ServiceKey> out;
    for (const LockRow& r : s.cdsLock.rows())
        out.insert(r.key());
    for (const ServiceRow& r : s.cdsSERV.rows())
        if (r.servLock == 1) out.insert(r.key());
    return out;
}

TEST(VersionSwitch, RoundTripKeepsServicesBouquetsAndLocksAndTheFoldersFollow) {
    Env env("v2");
    ASSERT_TRUE(env.open()) << env.ui.logText();
    // These are copies of the values, since each later open replaces the set they come from.
    const auto services = Services(env.session.set());
    const auto bouquets = Bouquets(env.session.set());
    const auto locks = Locks(env.session.set());
    // With no locks in the fixture, the lock comparisons below would pass without proving
    // anything.
    ASSERT_FALSE(locks.empty());

    VersionSwitch to4 = SwitchSettingsVersion(env.session, env.options, env.ui);
    EXPECT_TRUE(to4.switched);
    EXPECT_EQ(to4.version, 4);
    EXPECT_EQ(to4.folders.PathServices, "/etc/enigma2/");
    EXPECT_EQ(to4.folders.PathUserBouquets, "/etc/enigma2/");
    EXPECT_EQ(to4.folders.PathSatellites, "/etc/tuxbox/");
    EXPECT_EQ(to4.channelColumnWidth, 0);
    // The switch also writes the new folder into the options, which Env had set to the version 2
    // path.
    EXPECT_EQ(env.options.PathUserBouquets, "/etc/enigma2/");
    // The switch happens in memory only and counts as an unsaved change; the folder follows with
    // the save below.
    EXPECT_TRUE(env.session.changed());
    EXPECT_EQ(env.ui.status[3], "Settings-type: 4");
    // rfind with position 0 can only match at the start, so this checks the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(env.ui.boxes.back().text.rfind("The version of the settings set is now changed to 4.\n\n", 0),
              0u);

    // The save has to come before the open, which reads the folder. It writes lamedb and also
    // removes the old services file.
    ASSERT_TRUE(env.session.save()) << env.ui.logText();
    EXPECT_TRUE(fs::exists(env.path("lamedb")));
    EXPECT_FALSE(fs::exists(env.path("services")));
    ASSERT_TRUE(env.open()) << env.ui.logText();
    EXPECT_EQ(env.session.set().SettingsVersion, 4);
    // The written files must load without a single error; otherwise equal contents could hide
    // lines that were skipped.
    EXPECT_EQ(env.session.lastOpenErrors().total(), 0) << env.ui.logText();
    EXPECT_EQ(Services(env.session.set()), services);
    EXPECT_EQ(Bouquets(env.session.set()), bouquets);
    EXPECT_EQ(Locks(env.session.set()), locks);

    // Back again from the reopened set, so this leg starts from what the version 4 files hold.
    VersionSwitch to2 = SwitchSettingsVersion(env.session, env.options, env.ui);
    EXPECT_EQ(to2.version, 2);
    EXPECT_EQ(to2.folders.PathServices, "/var/tuxbox/config/enigma/");
    EXPECT_EQ(to2.folders.PathUserBouquets, "/var/tuxbox/config/enigma/");
    EXPECT_EQ(to2.folders.PathSatellites, "/var/etc/");
    EXPECT_EQ(to2.channelColumnWidth, 45);
    ASSERT_TRUE(env.session.save()) << env.ui.logText();
    EXPECT_FALSE(fs::exists(env.path("lamedb")));
    // The version 2 index names its bouquets with their full path, so the folder changed by the
    // switch must also arrive in the file.
    EXPECT_NE(test::ReadFile(env.path("userbouquets.tv.epl")).find("/var/tuxbox/config/enigma/userbouquet."),
              std::string::npos);
    ASSERT_TRUE(env.open()) << env.ui.logText();
    EXPECT_EQ(env.session.set().SettingsVersion, 2);
    EXPECT_EQ(env.session.lastOpenErrors().total(), 0) << env.ui.logText();
    // Compared with the values from the very first open, so a loss in either direction shows here.
    EXPECT_EQ(Services(env.session.set()), services);
    EXPECT_EQ(Bouquets(env.session.set()), bouquets);
    EXPECT_EQ(Locks(env.session.set()), locks);
}

// The switch goes between 2 and 4 only. For version 3 it returns with switched false, leaves the
// set unchanged and shows no message box.
TEST(VersionSwitch, AVersion3SetStaysAsItIs) {
    Env env("v3");
    ASSERT_TRUE(env.open()) << env.ui.logText();
    ASSERT_EQ(env.session.set().SettingsVersion, 3);
    VersionSwitch r = SwitchSettingsVersion(env.session, env.options, env.ui);
    EXPECT_FALSE(r.switched);
    EXPECT_EQ(env.session.set().SettingsVersion, 3);
    EXPECT_FALSE(env.session.changed());
    EXPECT_TRUE(env.ui.boxes.empty());
}

}  // namespace
