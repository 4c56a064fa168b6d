/*
 * Runs the save-time clean-up on temporary folders and compares the names, contents and log lines
 * left behind with what a settings version keeps. A test fills a folder, wraps it in a SetFolder
 * and passes it to CleanSaveDirectory with a version, options, a BackupSession and a scripted UI
 * that collects the log. For version 4, what may go depends on the lists in the folder: an index
 * names bouquets, and these name alternatives. BackupFile and the clean-up share the session, so a
 * file backed up earlier in the same save is known. The last two tests work on plain strings,
 * without a folder.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CleanUp.h"
#include "SafeWrite.h"
#include "TestSupport.h"

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::ScriptedUi;
using kestrova::test::TempDir;
using kestrova::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Lists files and folders alike, without descending. The set drops the directory order, which the
// file system leaves open, so two listings can be compared as a whole.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

// Built from the shared prefix constant, so the test follows a change of that prefix. The tests
// expect such a file to survive the clean-up.
const std::string kTemp = std::string(kTempFilePrefix) + "a1b2c3";

// A folder holding files of every version, backups, a temporary file and folders.
void MakeMixedFolder(const fs::path& d) {
    // The index names news, sport and case. userbouquet.old.tv is on disk but not in this list,
    // which makes it unused for version 4.
    WriteFile(d / "bouquets.tv",
              "#NAME User - Bouquets (TV)\r\n"
              "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.news.tv\" ORDER BY bouquet\r\n"
              "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.sport.tv\" ORDER BY bouquet\r\n"
              "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.case.tv\" ORDER BY bouquet\r\n");
    // alternatives.news1.tv is named here and not in the index, so its use is only found by
    // following bouquets.tv to this bouquet and reading that too. No list names
    // alternatives.gone.tv.
    WriteFile(d / "userbouquet.news.tv",
              "#NAME News\r\n"
              "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.news1.tv\" ORDER BY bouquet\r\n");
    WriteFile(d / "userbouquet.sport.tv", "#NAME Sport\r\n");
    WriteFile(d / "userbouquet.old.tv", "#NAME Old\r\n");
    WriteFile(d / "userbouquet.Case.tv", "#NAME Case\r\n");  // the index names "case", not "Case"
    // A _bak without an _org: the backup made on removal must take the free _org name and leave
    // this one alone.
    WriteFile(d / "userbouquet.old.tv_bak", "older bouquet");
    WriteFile(d / "userbouquet.music.radio", "#NAME Music\r\n");  // no radio index: stays
    WriteFile(d / "alternatives.news1.tv", "#NAME N1\r\n");
    WriteFile(d / "alternatives.gone.tv", "#NAME G\r\n");
    // Here _org is already taken, so the backup made on removal must go to _bak.
    WriteFile(d / "alternatives.gone.tv_org", "first G");
    WriteFile(d / "lamedb", "eDVB services /4/\n");
    WriteFile(d / "blacklist", "");
    WriteFile(d / "settings", "s");
    // This file and the next three belong to version 2 and go when version 3 or 4 is saved;
    // lamedb, blacklist and settings above go when version 2 is.
    WriteFile(d / "services", "v2 services");
    WriteFile(d / "services.locked", "v2 locks");
    WriteFile(d / "bouquets", "v2 bouquets");
    WriteFile(d / "userbouquets.tv.epl", "v2 tv index");
    WriteFile(d / kTemp, "half written");
    // Both folders have names that would fit a bouquet or alternatives file and no list names
    // them, so they stay only because the clean-up takes files alone.
    fs::create_directory(d / "userbouquet.folder.tv");
    fs::create_directory(d / "alternatives.folder.tv");
}

}  // namespace

TEST(CleanSaveDirectory, Version4RemovesUnnamedBouquetsAndVersion2FilesWithBackups) {
    TempDir dir;
    MakeMixedFolder(dir.path());
    SetFolder folder(dir.str());
    ScriptedUi ui;
    BackupSession session;
    CleanSaveDirectory(folder, 4, FileSetOptions{}, session, ui);

    // The whole folder is compared, so a file too many fails as well as one too few. The backup
    // name depends on what exists: userbouquet.old.tv has a _bak but no _org and becomes _org,
    // alternatives.gone.tv has an _org and becomes _bak. userbouquet.Case.tv goes because names
    // are compared with their case.
    const std::set<std::string> expected = {"bouquets.tv",
                                            "userbouquet.news.tv",
                                            "userbouquet.sport.tv",
                                            "userbouquet.old.tv_bak",
                                            "userbouquet.old.tv_org",
                                            "userbouquet.Case.tv_org",
                                            "userbouquet.music.radio",
                                            "alternatives.news1.tv",
                                            "alternatives.gone.tv_org",
                                            "alternatives.gone.tv_bak",
                                            "lamedb",
                                            "blacklist",
                                            "settings",
                                            "services_org",
                                            "services.locked_org",
                                            "bouquets_org",
                                            "userbouquets.tv.epl_org",
                                            kTemp,
                                            "userbouquet.folder.tv",
                                            "alternatives.folder.tv"};
    EXPECT_EQ(Names(dir.path()), expected);
    // Removed files live on as backups; existing backups are not touched.
    EXPECT_EQ(ReadFile(dir.path() / "userbouquet.old.tv_org"), "#NAME Old\r\n");
    EXPECT_EQ(ReadFile(dir.path() / "userbouquet.old.tv_bak"), "older bouquet");
    EXPECT_EQ(ReadFile(dir.path() / "alternatives.gone.tv_bak"), "#NAME G\r\n");
    EXPECT_EQ(ReadFile(dir.path() / "alternatives.gone.tv_org"), "first G");
    EXPECT_EQ(ReadFile(dir.path() / "bouquets_org"), "v2 bouquets");
    EXPECT_EQ(ReadFile(dir.path() / kTemp), "half written");

    const std::string d = dir.str();
    // One delete line per removed file, besides the rename line of its backup.
    for (const char* name : {"userbouquet.old.tv", "userbouquet.Case.tv", "alternatives.gone.tv", "services",
                             "services.locked", "bouquets", "userbouquets.tv.epl"}) {
        EXPECT_EQ(ui.logCount(std::string(name) + " deleted from " + d), 1u) << name;
    }
    EXPECT_TRUE(ui.logged("userbouquet.old.tv renamed to userbouquet.old.tv_org in " + d));
    EXPECT_TRUE(ui.logged("alternatives.gone.tv renamed to alternatives.gone.tv_bak in " + d));
    // Removing a file after a good backup is routine, so no row may be a warning or an error.
    for (const LogRow& r : ui.runLog.rows())
        EXPECT_EQ(r.Severity, "Info") << r.Text;
}

// The folder is the same as for version 4, so only the rule differs: the version 2 files go, but
// bouquets and alternatives that no list names are kept.
TEST(CleanSaveDirectory, Version3KeepsUnnamedBouquetsAndAlternatives) {
    TempDir dir;
    MakeMixedFolder(dir.path());
    SetFolder folder(dir.str());
    ScriptedUi ui;
    BackupSession session;
    CleanSaveDirectory(folder, 3, FileSetOptions{}, session, ui);
    const std::set<std::string> names = Names(dir.path());
    for (const char* kept : {"userbouquet.old.tv", "userbouquet.Case.tv", "alternatives.gone.tv", "lamedb",
                             "blacklist", "settings"})
        EXPECT_TRUE(names.count(kept)) << kept;
    // None of these had a backup yet, so each gets the _org name.
    for (const char* gone : {"services", "services.locked", "bouquets", "userbouquets.tv.epl"}) {
        EXPECT_FALSE(names.count(gone)) << gone;
        EXPECT_TRUE(names.count(std::string(gone) + "_org")) << gone;
    }
}

// Alternatives go by their prefix here, whether a list names them or not: alternatives.news1.tv is
// in use and still goes, and alternatives.notes goes without a tv or radio ending. User bouquets
// stay, even userbouquet.old.tv, which no list names.
TEST(CleanSaveDirectory, Version2RemovesLaterVersionFilesAndAllAlternatives) {
    TempDir dir;
    MakeMixedFolder(dir.path());
    WriteFile(dir.path() / "whitelist", "w");
    WriteFile(dir.path() / "bouquets.radio", "r");
    WriteFile(dir.path() / "alternatives.notes", "not a tv or radio file");
    SetFolder folder(dir.str());
    ScriptedUi ui;
    BackupSession session;
    CleanSaveDirectory(folder, 2, FileSetOptions{}, session, ui);
    const std::set<std::string> names = Names(dir.path());
    // alternatives.gone.tv is not in this loop, since its old _org would pass the check without
    // any new backup.
    for (const char* gone : {"lamedb", "bouquets.tv", "bouquets.radio", "blacklist", "whitelist", "settings",
                             "alternatives.news1.tv", "alternatives.notes"}) {
        EXPECT_FALSE(names.count(gone)) << gone;
        EXPECT_TRUE(names.count(std::string(gone) + "_org")) << gone;
    }
    // A removed alternatives file that had an _org gets a _bak; the _org stays as it was.
    EXPECT_EQ(ReadFile(dir.path() / "alternatives.gone.tv_bak"), "#NAME G\r\n");
    EXPECT_EQ(ReadFile(dir.path() / "alternatives.gone.tv_org"), "first G");
    for (const char* kept : {"services", "services.locked", "bouquets", "userbouquets.tv.epl",
                             "userbouquet.old.tv", "userbouquet.news.tv", "alternatives.folder.tv"})
        EXPECT_TRUE(names.count(kept)) << kept;
    EXPECT_TRUE(names.count(kTemp));
}

// With DeleteBackup on, old backups are deleted and a removed file gets no new one, so services
// goes without leaving a services_org.
TEST(CleanSaveDirectory, DeleteBackupRemovesOnlySetBackupsAndMakesNone) {
    TempDir dir;
    const fs::path d = dir.path();
    WriteFile(d / "bouquets.tv", "#NAME x\r\n");
    WriteFile(d / "services", "v2");
    // A backup goes only if its name without _bak or _org is a set file name. lamedb_bak gives
    // lamedb and goes; notes.txt_bak gives notes.txt and lamedb.old_org gives lamedb.old, so both
    // stay, as does userbouquet.a.txt_bak with its wrong ending. userbouquet..tv_bak goes, so the
    // part between the dots may be empty.
    for (const char* name :
         {"lamedb_bak", "lamedb_org", "services_org", "userbouquet.a.tv_bak", "alternatives.q.radio_org",
          "settings_org", "satellites.xml_bak", "userbouquets.radio.epl_bak", "notes.txt_bak",
          "userbouquet.a.txt_bak", "lamedb.old_org", "userbouquet..tv_bak"})
        WriteFile(d / name, "backup");
    fs::create_directory(d / "folder_bak");
    SetFolder folder(dir.str());
    FileSetOptions options;
    options.DeleteBackup = true;
    ScriptedUi ui;
    BackupSession session;
    CleanSaveDirectory(folder, 4, options, session, ui);
    const std::set<std::string> expected = {"bouquets.tv", "notes.txt_bak", "userbouquet.a.txt_bak",
                                            "lamedb.old_org", "folder_bak"};
    EXPECT_EQ(Names(d), expected);
    EXPECT_TRUE(ui.logged("lamedb_bak deleted from " + dir.str()));
    EXPECT_TRUE(ui.logged("services deleted from " + dir.str()));
    // Without this check, a services file that was first backed up and then lost that backup would
    // look the same in the folder listing.
    EXPECT_FALSE(ui.logged("renamed"));
}

TEST(CleanSaveDirectory, RemovingAFileBackedUpEarlierInTheSaveKeepsThatBackup) {
    // Versions 3/4 write no "bouquets": the save backs it up first, then the clean-up removes it.
    TempDir dir;
    const fs::path d = dir.path();
    WriteFile(d / "bouquets", "current");
    WriteFile(d / "bouquets_org", "first");
    WriteFile(d / "bouquets_bak", "older");
    SetFolder folder(dir.str());
    ScriptedUi ui;
    // Both calls need this one session: it carries the knowledge that bouquets was already backed
    // up in this save.
    BackupSession session;
    std::string error;
    // _org is taken, so this backup replaces the older _bak with the current bytes.
    ASSERT_TRUE(BackupFile(folder, "bouquets", FileSetOptions{}, session, ui, &error)) << error;
    CleanSaveDirectory(folder, 4, FileSetOptions{}, session, ui);
    EXPECT_FALSE(fs::exists(d / "bouquets"));
    EXPECT_EQ(ReadFile(d / "bouquets_bak"), "current");
    EXPECT_EQ(ReadFile(d / "bouquets_org"), "first");
    // A second backup would put the same bytes into _bak again, so the contents could not reveal
    // it; only the count of renames can.
    EXPECT_EQ(ui.logCount("renamed to"), 1u);
    EXPECT_EQ(ui.logCount("bouquets deleted from"), 1u);
}

TEST(CleanSaveDirectory, AFileWhoseBackupFailsStays) {
    TempDir dir;
    const fs::path d = dir.path();
    WriteFile(d / "services", "v2 services");
    // With _org taken, the backup has to go to services_bak, which is blocked below.
    WriteFile(d / "services_org", "first");
    fs::create_directory(d / "services_bak");
    // A folder with a file in it can be neither replaced by a file nor deleted by a plain remove,
    // so the backup is certain to fail.
    WriteFile(d / "services_bak" / "x", "x");
    SetFolder folder(dir.str());
    ScriptedUi ui;
    BackupSession session;
    CleanSaveDirectory(folder, 4, FileSetOptions{}, session, ui);
    EXPECT_EQ(ReadFile(d / "services"), "v2 services");
    EXPECT_FALSE(ui.logged("services deleted from"));
    // One error row and nothing else: no rename or delete may be reported for a file that stays.
    ASSERT_EQ(ui.runLog.rows().size(), 1u) << ui.logText();
    EXPECT_EQ(ui.runLog.rows()[0].Severity, "Error");
}

#ifdef __linux__
// A regular file whose reads fail, for any user (permission bits do not stop root).
void MakeUnreadable(const fs::path& p) {
    // The link opens normally, but a read at offset 0 hits an unmapped address and fails. The
    // reader therefore meets a read error, not a missing or empty file.
    fs::create_symlink("/proc/self/mem", p);
}

// Either index may name a file of either extension, so one unreadable list keeps every file.
TEST(CleanSaveDirectory, UnreadableIndexOrBouquetRemovesNothing) {
    // Two kinds of list fail here: the tv index itself and, for radio, a bouquet that a readable
    // index names.
    TempDir dir;
    const fs::path d = dir.path();
    MakeUnreadable(d / "bouquets.tv");
    WriteFile(d / "userbouquet.a.tv", "#NAME A\r\n");
    WriteFile(d / "alternatives.a.tv", "#NAME A1\r\n");
    WriteFile(d / "bouquets.radio",
              "#SERVICE 1:7:2:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.r.radio\" ORDER BY bouquet\r\n");
    // Its content would tell which alternatives are in use. As it cannot be read,
    // alternatives.r.radio may be one of them and has to stay.
    MakeUnreadable(d / "userbouquet.r.radio");
    // The readable radio index does not name this one, so judged by that index alone it would be
    // removed.
    WriteFile(d / "userbouquet.x.radio", "#NAME X\r\n");
    WriteFile(d / "alternatives.r.radio", "#NAME R1\r\n");
    SetFolder folder(dir.str());
    ScriptedUi ui;
    BackupSession session;
    CleanSaveDirectory(folder, 4, FileSetOptions{}, session, ui);
    const std::set<std::string> names = Names(d);
    EXPECT_TRUE(names.count("userbouquet.a.tv"));
    EXPECT_TRUE(names.count("alternatives.a.tv"));
    EXPECT_TRUE(names.count("alternatives.r.radio"));
    EXPECT_TRUE(names.count("userbouquet.x.radio"));
    EXPECT_TRUE(names.count("userbouquet.r.radio"));
    EXPECT_TRUE(ui.logged("Unused bouquet files not removed: "));
}
#endif

TEST(CleanSaveDirectory, RealSetLosesNothing) {
    KESTROVA_REQUIRE_REAL_SET();
    TempDir dir;
    // The clean-up runs on a copy, so the real set itself is not changed.
    test::CopyFolder(test::RealSetPath(), dir.path());
    const std::set<std::string> before = Names(dir.path());
    SetFolder folder(dir.str());
    ScriptedUi ui;
    BackupSession session;
    CleanSaveDirectory(folder, 4, FileSetOptions{}, session, ui);
    // Every bouquet file of the real set is named by its index; nothing else is of another version.
    EXPECT_EQ(Names(dir.path()), before) << ui.logText();
}

TEST(IsSetFileName, CoversTheNamesOfEveryVersion) {
    for (const char* yes :
         {"services", "lamedb", "bouquets", "bouquets.tv", "bouquets.radio", "userbouquets.tv.epl",
          "userbouquets.radio.epl", "services.locked", "blacklist", "whitelist", "settings", "satellites.xml",
          "userbouquet.x.tv", "userbouquet.x.radio", "alternatives.x.tv", "alternatives.x.radio"})
        EXPECT_TRUE(IsSetFileName(yes)) << yes;
    // userbouquet.tv begins with "userbouquet." and ends with ".tv", but both would need the same
    // dot, so it does not count. Case matters in fixed names and in endings, and a backup suffix
    // is not cut off here.
    for (const char* no : {"notes.txt", "userbouquet.tv", "userbouquet.x.txt", "Lamedb", "alternatives.x",
                           "lamedb_bak", "userbouquet.x.TV"})
        EXPECT_FALSE(IsSetFileName(no)) << no;
}

TEST(WrittenLists, NamesTheFirstBouquetOfEachLine) {
    using Names = std::vector<std::string>;
    // Names is the alias for a vector in this test and hides the function of that name above. A
    // vector keeps the order, so names must come out in the order of their lines.
    const struct {
        const char* content;
        Names named;
    } cases[] = {
        {"#NAME x\r\n#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.a.tv\" ORDER BY bouquet\r\n",
         {"userbouquet.a.tv"}},
        // Only the first of a line; the next line counts again.
        {"FROM BOUQUET \"a.tv\" BOUQUET \"b.tv\"\nBOUQUET \"c.tv\"\n", {"a.tv", "c.tv"}},
        // Without a closing quote, the rest of the line, without its CR; also on the last line.
        {"BOUQUET \"open.tv\r\nBOUQUET \"last.tv", {"open.tv", "last.tv"}},
        // An empty name, a mark split over two lines, none at all.
        {"BOUQUET \"\"\r\nBOUQUET\n\"x.tv\"\r\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // All cases share one check, so a failure prints the content to tell which case it was.
        SCOPED_TRACE(c.content);
        EXPECT_EQ(WrittenLists::namedIn(c.content), c.named);
    }
}
