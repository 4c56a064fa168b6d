/*
 * Saves files into temporary folders through WriteSetFile, BackupFile and SaveQueue and checks
 * what is then on disk: content, backups, permissions and leftover temporary files, along with the
 * log. The first save over an existing file keeps it as _org; later saves keep the previous
 * version as _bak. A BackupSession spans one save and limits a file to one backup within it. The
 * failure cases break the write at different steps and expect the old file and its backups
 * unchanged. SaveQueue first takes all files, then puts them in place one by one until a put
 * fails.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include <functional>
#include <string>
#include <vector>

#include "SafeWrite.h"
#include "SaveQueue.h"
#include "TestSupport.h"

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::ScriptedUi;
using kestrova::test::TempDir;
using kestrova::test::TempFilesIn;
using kestrova::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Gives the whole log as text, so one comparison checks wording, severity and order and also that
// no further row was logged.
std::vector<std::string> LogTexts(const ScriptedUi& ui) {
    std::vector<std::string> out;
    for (const LogRow& r : ui.runLog.rows())
        out.push_back(r.Severity + ": " + r.Text);
    return out;
}

// symlink_status looks at the name itself, so a link with a missing target still counts as
// existing. The error_code form does not throw for a path that cannot be read; the answer is then
// false.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Whether permission bits stop this process (they do not for root).
bool PermissionsBind(const fs::path& dir) {
    // Tries it out rather than asking for the user id, since capabilities can lift the permission
    // bits for other users too.
    fs::path probeDir = dir / "probe";
    fs::create_directory(probeDir);
    fs::permissions(probeDir, fs::perms::owner_read | fs::perms::owner_exec);
    int fd = ::open((probeDir / "x").c_str(), O_WRONLY | O_CREAT, 0600);
    bool binds = fd < 0;
    if (fd >= 0) ::close(fd);
    // Write permission has to come back first, or the file inside could not be removed.
    fs::permissions(probeDir, fs::perms::owner_all);
    fs::remove_all(probeDir);
    return binds;
}

// Saves once, in a session of its own, like one save of the set.
bool Save(const SetFolder& folder, std::string_view name, std::string_view content, ScriptedUi& ui,
          const FileSetOptions& options = {}) {
    std::string error;
    bool ok = WriteSetFile(folder, name, content, options, ui, &error);
    // Reports the error text here, while the returned value lets the caller stop with ASSERT_TRUE.
    EXPECT_TRUE(ok) << error;
    return ok;
}

}  // namespace

TEST(WriteSetFile, FirstSecondAndThirdSaveKeepOrgAndRotateBak) {
    TempDir dir;
    SetFolder folder(dir.str());
    const std::string d = dir.str();
    WriteFile(dir.path() / "lamedb", "v0");
    ::chmod((dir.path() / "lamedb").c_str(), 0640);

    // Each save gets its own ui, so the log comparison sees the rows of that save alone.
    ScriptedUi first;
    ASSERT_TRUE(Save(folder, "lamedb", "v1", first));
    EXPECT_EQ(ReadFile(dir.path() / "lamedb"), "v1");
    EXPECT_EQ(ReadFile(dir.path() / "lamedb_org"), "v0");
    EXPECT_FALSE(Exists(dir.path() / "lamedb_bak"));
    EXPECT_EQ(LogTexts(first), (std::vector<std::string>{"Info: lamedb renamed to lamedb_org in " + d}));
    // The new file keeps the old one's permissions.
    EXPECT_EQ(fs::status(dir.path() / "lamedb").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // _org is taken now, so v1 goes to _bak, and v0 stays the original through all later saves.
    ScriptedUi second;
    ASSERT_TRUE(Save(folder, "lamedb", "v2", second));
    EXPECT_EQ(ReadFile(dir.path() / "lamedb"), "v2");
    EXPECT_EQ(ReadFile(dir.path() / "lamedb_bak"), "v1");
    EXPECT_EQ(ReadFile(dir.path() / "lamedb_org"), "v0");
    EXPECT_EQ(LogTexts(second), (std::vector<std::string>{"Info: lamedb renamed to lamedb_bak in " + d}));

    // Both backup names are taken: the _bak holding v1 is deleted to make room for v2, which
    // explains the two log rows.
    ScriptedUi third;
    ASSERT_TRUE(Save(folder, "lamedb", "v3", third));
    EXPECT_EQ(ReadFile(dir.path() / "lamedb"), "v3");
    EXPECT_EQ(ReadFile(dir.path() / "lamedb_bak"), "v2");
    EXPECT_EQ(ReadFile(dir.path() / "lamedb_org"), "v0");
    EXPECT_EQ(LogTexts(third), (std::vector<std::string>{"Info: lamedb_bak deleted from " + d,
                                                         "Info: lamedb renamed to lamedb_bak in " + d}));
    EXPECT_TRUE(TempFilesIn(dir.path()).empty());
}

TEST(WriteSetFile, NewFileGetsNoBackup) {
    TempDir dir;
    SetFolder folder(dir.str());
    ScriptedUi ui;
    ASSERT_TRUE(Save(folder, "bouquets.tv", "#NAME x\r\n", ui));
    // The CR LF comes back unchanged: content is written byte for byte, with no conversion of line
    // ends.
    EXPECT_EQ(ReadFile(dir.path() / "bouquets.tv"), "#NAME x\r\n");
    EXPECT_FALSE(Exists(dir.path() / "bouquets.tv_org"));
    EXPECT_FALSE(Exists(dir.path() / "bouquets.tv_bak"));
    EXPECT_TRUE(ui.runLog.rows().empty());
}

TEST(WriteSetFile, CopiedBackupsMatchLinkedOnes) {
    // Where hard links fail the backup is a copy with the file's mode and time.
    TempDir dir;
    SetFolder folder(dir.str());
    WriteFile(dir.path() / "blacklist", "old");
    ::chmod((dir.path() / "blacklist").c_str(), 0604);
    // A time far in the past, so a backup stamped with the time of copying would be noticed.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (dir.path() / "blacklist").c_str(), times, 0);
    detail::ForceBackupCopies(true);
    ScriptedUi ui;
    bool ok = Save(folder, "blacklist", "new", ui);
    // Switched back before the ASSERT below: a fatal failure leaves the test at once, and the
    // tests after it would still run with forced copies.
    detail::ForceBackupCopies(false);
    ASSERT_TRUE(ok);
    const fs::path org = dir.path() / "blacklist_org";
    EXPECT_EQ(ReadFile(org), "old");
    EXPECT_EQ(ReadFile(dir.path() / "blacklist"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(org.c_str(), &st), 0);
    // The mask drops the file type bits, leaving only the permission bits to compare.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    // No other name shares the backup's inode, so writing to blacklist cannot change the backup.
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_TRUE(ui.logged("blacklist renamed to blacklist_org in "));
    EXPECT_TRUE(TempFilesIn(dir.path()).empty());
}

TEST(WriteSetFile, DeleteBackupMakesNoBackupAndLeavesOldOnes) {
    TempDir dir;
    SetFolder folder(dir.str());
    WriteFile(dir.path() / "lamedb", "v1");
    WriteFile(dir.path() / "lamedb_org", "v0");
    // The two files cover both backup rules: lamedb already has an _org and would otherwise get a
    // _bak, while whitelist would get its first _org.
    WriteFile(dir.path() / "whitelist", "w0");
    FileSetOptions options;
    options.DeleteBackup = true;
    ScriptedUi ui;
    ASSERT_TRUE(Save(folder, "lamedb", "v2", ui, options));
    ASSERT_TRUE(Save(folder, "whitelist", "w1", ui, options));
    EXPECT_EQ(ReadFile(dir.path() / "lamedb"), "v2");
    EXPECT_EQ(ReadFile(dir.path() / "lamedb_org"), "v0");
    EXPECT_FALSE(Exists(dir.path() / "lamedb_bak"));
    EXPECT_FALSE(Exists(dir.path() / "whitelist_org"));
    EXPECT_TRUE(ui.runLog.rows().empty());
}

TEST(BackupSession, EachFileIsBackedUpOncePerSave) {
    // A save backs up the services file before it writes it, and its writer applies the rule again;
    // a file can also be written twice. Neither may push the previous version out of _bak.
    TempDir dir;
    SetFolder folder(dir.str());
    WriteFile(dir.path() / "lamedb", "previous");
    WriteFile(dir.path() / "lamedb_org", "first");
    WriteFile(dir.path() / "lamedb_bak", "older");
    FileSetOptions options;
    ScriptedUi ui;
    // Shared by all calls below, so they count as one save. The Save helper passes no session,
    // which makes each of its calls a save of its own.
    BackupSession session;
    std::string error;
    ASSERT_TRUE(BackupFile(folder, "lamedb", options, session, ui, &error)) << error;
    ASSERT_TRUE(BackupFile(folder, "lamedb", options, session, ui, &error)) << error;
    ASSERT_TRUE(WriteSetFile(folder, "lamedb", "saved once", options, session, ui, &error)) << error;
    ASSERT_TRUE(WriteSetFile(folder, "lamedb", "saved twice", options, session, ui, &error)) << error;
    EXPECT_EQ(ReadFile(dir.path() / "lamedb"), "saved twice");
    EXPECT_EQ(ReadFile(dir.path() / "lamedb_bak"), "previous");
    EXPECT_EQ(ReadFile(dir.path() / "lamedb_org"), "first");
    // Four calls, one rename. Without the shared session the second write would have moved "saved
    // once" into _bak and lost "previous".
    EXPECT_EQ(ui.logCount("renamed to"), 1u);
    EXPECT_EQ(ui.logCount("deleted from"), 1u);

    // A file missing when it is first backed up and written later in the same save gets no backup
    // of the new content either.
    ASSERT_TRUE(BackupFile(folder, "blacklist", options, session, ui, &error));
    ASSERT_TRUE(WriteSetFile(folder, "blacklist", "b1", options, session, ui, &error));
    // blacklist exists by now, so only the session's memory of the earlier call prevents an _org
    // holding "b1".
    ASSERT_TRUE(BackupFile(folder, "blacklist", options, session, ui, &error));
    EXPECT_FALSE(Exists(dir.path() / "blacklist_org"));
}

// Each case breaks the write at another step; the old file and its backups must survive.
struct FailureCase {
    const char* label;  // a test name
    // Prepares the folder; returns false to skip (the method is not available here).
    std::function<bool(const fs::path& dir)> setup;
    // Undoes what setup changed beyond the folder's own permissions; empty where there is nothing
    // to undo.
    std::function<void()> teardown;
    const char* errorPart;  // a piece of the expected error text
    bool backupLogged;      // whether an "e" row for the backup is expected
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailureCase. Without it the parameter would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

// Has no state of its own; it only ties the parameter type to the tests.
class WriteFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteFailure, LeavesOldFileAndBackupsAndNoTemporaryFile) {
    const FailureCase& c = GetParam();
    TempDir dir;
    SetFolder folder(dir.str());
    WriteFile(dir.path() / "lamedb", "current");
    // With _org present, the save has to go for _bak, the name that one of the cases blocks.
    WriteFile(dir.path() / "lamedb_org", "first");
    // Teardown does not run after a skip, so a setup that returns false must leave no limit or
    // flag behind.
    if (!c.setup(dir.path())) GTEST_SKIP() << c.label << ": not available here";
    // Noted before the save, because only one case puts a folder there that has to survive.
    const bool bakWasDir = fs::is_directory(dir.path() / "lamedb_bak");

    ScriptedUi ui;
    std::string error;
    FileSetOptions options;
    // 100 bytes, well above the 10-byte file size limit that one case sets.
    bool ok = WriteSetFile(folder, "lamedb", std::string(100, 'n'), options, ui, &error);
    // Lifts the limit or flag right after the call under test, before the checks touch any file.
    if (c.teardown) c.teardown();
    // Gives back the write permission that ReadOnlyFolder took; otherwise the files in the folder
    // could not be deleted.
    fs::permissions(dir.path(), fs::perms::owner_all);

    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    // The error has to name the folder, not just carry the system's text.
    EXPECT_NE(error.find(dir.str()), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir.path() / "lamedb"), "current");
    EXPECT_EQ(ReadFile(dir.path() / "lamedb_org"), "first");
    if (bakWasDir) {
        EXPECT_TRUE(fs::is_directory(dir.path() / "lamedb_bak"));
    }
    EXPECT_TRUE(TempFilesIn(dir.path()).empty());
    // Checked both ways: the row must be there when the backup failed and absent when another step
    // did.
    EXPECT_EQ(ui.logged("Backup of lamedb in " + dir.str() + " failed: "), c.backupLogged) << ui.logText();
}

namespace {

// A global because setup and teardown are separate lambdas: setup stores the old limit here and
// teardown restores it.
rlimit gSavedFsize{};

// Reads the flags first and changes one bit, so the file's other flags stay as they are. *ok stays
// false when the file cannot be opened, the file system has no such flags or the process may not
// change them; the setup below turns that into a skip.
void SetImmutable(const fs::path& p, bool on, bool* ok) {
    *ok = false;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        *ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
}

// Set by setup so that teardown, which gets no folder argument, knows which file to release.
fs::path gImmutable;

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailure,
    ::testing::Values(FailureCase{"ReadOnlyFolder",
                                  [](const fs::path& dir) {
                                      if (!PermissionsBind(dir)) return false;  // root: see the other cases
                                      // Files can still be read for the comparison, but no new
                                      // name can be created in the folder.
                                      fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
                                      return true;
                                  },
                                  nullptr, "Permission denied", false},
                      FailureCase{"TemporaryFileCannotGrow",  // like a full disk
                                  [](const fs::path&) {
                                      // Writing past the limit raises SIGXFSZ, which ends the
                                      // process by default. Once it is ignored, the write fails
                                      // with EFBIG instead, the "File too large" expected below.
                                      std::signal(SIGXFSZ, SIG_IGN);
                                      ::getrlimit(RLIMIT_FSIZE, &gSavedFsize);
                                      rlimit small = gSavedFsize;
                                      // Only the soft limit drops. A process may raise it again up
                                      // to the hard limit, so teardown needs no special rights.
                                      small.rlim_cur = 10;
                                      return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
                                  },
                                  [] { ::setrlimit(RLIMIT_FSIZE, &gSavedFsize); }, "File too large", false},
                      FailureCase{"BakIsAFolder",
                                  [](const fs::path& dir) {
                                      fs::create_directory(dir / "lamedb_bak");
                                      // A file inside keeps a plain removal of the folder from
                                      // succeeding, so the name _bak cannot be cleared.
                                      WriteFile(dir / "lamedb_bak" / "keep", "x");
                                      return true;
                                  },
                                  nullptr, "lamedb_bak", true},
                      FailureCase{"FileIsImmutable",
                                  [](const fs::path& dir) {
                                      bool ok = false;
                                      gImmutable = dir / "lamedb";
                                      // An immutable file cannot be replaced even by root, so this
                                      // case can run where ReadOnlyFolder is skipped.
                                      SetImmutable(gImmutable, true, &ok);
                                      return ok;
                                  },
                                  [] {
                                      bool ok = false;
                                      // While the flag is set, the file cannot be deleted along
                                      // with its folder. The result is not used.
                                      SetImmutable(gImmutable, false, &ok);
                                  },
                                  "Operation not permitted", false}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.label); });

TEST(WriteSetFile, BackupNameTooLongStopsTheWrite) {
    TempDir dir;
    SetFolder folder(dir.str());
    // Common Linux file systems allow 255 bytes in a name: 253 fits, 253 + 4 = 257 does not.
    const std::string name(253, 'a');  // fits, but name + "_org" does not
    WriteFile(dir.path() / name, "current");
    ScriptedUi ui;
    std::string error;
    EXPECT_FALSE(WriteSetFile(folder, name, "new", FileSetOptions{}, ui, &error));
    // No backup means no write: the old content stays in place, and the single log row reports the
    // error.
    EXPECT_EQ(ReadFile(dir.path() / name), "current");
    EXPECT_NE(error.find("File name too long"), std::string::npos) << error;
    ASSERT_EQ(ui.runLog.rows().size(), 1u);
    EXPECT_EQ(ui.runLog.rows()[0].Severity, "Error");
    EXPECT_TRUE(TempFilesIn(dir.path()).empty());
}

TEST(WriteSetFile, RefusesTargetsThatAreNotFilesOrNames) {
    TempDir dir;
    SetFolder folder(dir.str());
    fs::create_directory(dir.path() / "bouquets");
    WriteFile(dir.path() / "bouquets" / "inside", "x");
    ScriptedUi ui;
    std::string error;
    // A folder under the target name is neither replaced nor emptied.
    EXPECT_FALSE(WriteSetFile(folder, "bouquets", "new", FileSetOptions{}, ui, &error));
    EXPECT_NE(error.find(dir.str() + "/bouquets: "), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir.path() / "bouquets" / "inside"), "x");
    EXPECT_TRUE(TempFilesIn(dir.path()).empty());

    // Names with a slash could lead out of the folder or into a subfolder, and an empty one names
    // the folder itself.
    for (const char* bad : {"../lamedb", "a/b", ""}) {
        // Emptied so that the text of the previous call cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(WriteSetFile(folder, bad, "new", FileSetOptions{}, ui, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(Exists(dir.path().parent_path() / "lamedb_org"));

    // A folder that is a file.
    WriteFile(dir.path() / "plain", "x");
    // Any path below a regular file fails with ENOTDIR, whose text is expected here.
    SetFolder notAFolder((dir.path() / "plain").string());
    error.clear();
    EXPECT_FALSE(WriteSetFile(notAFolder, "lamedb", "new", FileSetOptions{}, ui, &error));
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir.path() / "plain"), "x");
}

TEST(SyncFolder, FlushesAFolderAndReportsAMissingOne) {
    TempDir dir;
    std::string error;
    EXPECT_TRUE(SyncFolder(SetFolder(dir.str()), &error)) << error;
    EXPECT_FALSE(SyncFolder(SetFolder(dir.str() + "/missing"), &error));
    // The message gives the path first, then the system's text.
    EXPECT_NE(error.find("missing: No such file or directory"), std::string::npos) << error;
}

TEST(TempFileNames, MatchNoBackupOrSetPattern) {
    EXPECT_TRUE(IsTempFileName(std::string(kTempFilePrefix) + "abc123"));
    // A leftover temporary file must not pass for a backup, nor by its prefix for a bouquet or
    // alternatives file.
    EXPECT_FALSE(IsBackupFileName(std::string(kTempFilePrefix) + "abc123"));
    EXPECT_FALSE(kTempFilePrefix.starts_with("userbouquet."));
    EXPECT_FALSE(kTempFilePrefix.starts_with("alternatives."));
    EXPECT_TRUE(IsBackupFileName("lamedb_bak"));
    EXPECT_TRUE(IsBackupFileName("lamedb_org"));
    // The suffix has to end the name; containing it is not enough.
    EXPECT_FALSE(IsBackupFileName("lamedb_orgx"));
}

// ---- a save's files written on a writer thread, put in place in order

TEST(SaveQueue, FilesGoInPlaceInOrderAndAFailureStopsThereLeavingNoTemporaryFile) {
    // The outcome must be the same for any number of writer threads, including none.
    for (size_t threads : {size_t{0}, size_t{1}, size_t{3}}) {
        SCOPED_TRACE(threads);
        TempDir dir;
        SetFolder folder(dir.str());
        WriteFile(dir.path() / "f3", "old 3");
        // f3 lies before the failing file and f12 after it, so one is backed up and replaced while
        // the other stays untouched.
        WriteFile(dir.path() / "f12", "old 12");
        ScriptedUi ui;
        BackupSession session;
        std::string error;
        {
            // The inner block destroys the queue before the checks. Files behind the failing one
            // were added but never put, and their temporary files must be gone by then.
            SaveQueue queue(folder, threads);
            std::vector<size_t> numbers;
            // Index 8 is not a plain file name, so its put is the one that fails.
            const std::vector<std::string> names = {"f0",  "f1",    "f2",  "f3",  "f4",  "f5",  "f6",
                                                    "f7",  "../f8", "f9",  "f10", "f11", "f12", "f13",
                                                    "f14", "f15",   "f16", "f17", "f18", "f19"};
            for (int i = 0; i < 20; ++i) {
                const std::string& name = names[static_cast<size_t>(i)];
                // Length and letter depend on the index, so mixed-up contents would show: file 3
                // is 1003 times 'd'.
                std::string content(1000 + static_cast<size_t>(i), 'a' + i % 26);
                if (i % 3 != 1) {
                    // add returns the number by which put later picks the file. A bad name only
                    // shows in the result of put.
                    numbers.push_back(queue.add(name, std::move(content)));
                    continue;
                }
                // Every third file in parts (one of them empty), written one after the other.
                std::vector<std::string> parts = {content.substr(0, 300), "", content.substr(300)};
                // For file 1 the parts are 300, 0 and 701 bytes and must come out as one file of
                // 1001.
                numbers.push_back(queue.add(name, std::move(parts)));
            }
            // Grows only after a successful put, so it ends as the index of the first file that
            // failed.
            size_t placed = 0;
            while (placed < numbers.size() &&
                   queue.put(numbers[placed], FileSetOptions{}, session, ui, &error))
                ++placed;
            EXPECT_EQ(placed, 8u);
        }
        EXPECT_EQ(error, "not a plain file name: ../f8");
        for (int i = 0; i < 20; ++i) {
            std::string name = "f";
            name += std::to_string(i);
            const fs::path file = dir.path() / name;
            SCOPED_TRACE(i);
            // Files 0 to 7 are new, 12 keeps its old content, and the others must not exist at
            // all.
            if (i < 8)
                EXPECT_EQ(ReadFile(file), std::string(1000 + static_cast<size_t>(i), 'a' + i % 26));
            else if (i == 12)
                EXPECT_EQ(ReadFile(file), "old 12");
            else
                EXPECT_FALSE(Exists(file));
        }
        EXPECT_EQ(ReadFile(dir.path() / "f3_org"), "old 3");  // the backup rule as WriteSetFile
        EXPECT_FALSE(Exists(dir.path() / "f12_org"));
        EXPECT_TRUE(TempFilesIn(dir.path()).empty());
        // f3 is the only file put in place that existed before, hence the only backup row.
        EXPECT_EQ(ui.runLog.rows().size(), 1u);
        EXPECT_TRUE(ui.logged("f3 renamed to f3_org in ")) << ui.logText();
    }
}
