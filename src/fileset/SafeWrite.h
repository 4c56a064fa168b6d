#pragma once
// Writing a set's files so that a crash or a full disk never costs a file: each file goes to a
// temporary file in the same folder, is flushed, its previous version is kept by the backup rule
// (F_org holds the first version a save replaced, F_bak the one the latest save replaced), and only
// then is the temporary file renamed over F.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Options.h"
#include "SetFolder.h"
#include "UiPort.h"

namespace kestrova {

// Prefix of the temporary files; no clean-up or restore pattern matches it.
inline constexpr std::string_view kTempFilePrefix = ".kestrova-tmp-";

bool IsTempFileName(std::string_view name);
// A name ending in "_bak" or "_org".
bool IsBackupFileName(std::string_view name);

// One per save: each file gets the backup rule at most once, so a second backup in the same save
// (the services file is backed up before the save and again by its writer; the clean-up backs up
// what it removes) never pushes the previous version out of F_bak.
class BackupSession {
  public:
    bool done(std::string_view name) const { return done_.count(std::string(name)) != 0; }
    void markDone(std::string_view name) { done_.emplace(name); }

  private:
    std::unordered_set<std::string> done_;
};

// The backup rule for folder/name, unless options.DeleteBackup or the session already handled the
// name. A missing file needs no backup. The current file stays in place: its backup is a hard link
// (a copy where links fail). Logs "% deleted from %" and "% renamed to % in %" (severity "i").
// On failure logs an "e" row and returns false with the path and the system's message in *error.
bool BackupFile(const SetFolder& folder, std::string_view name, const FileSetOptions& options,
                BackupSession& session, UiPort& ui, std::string* error);

// Writes content as folder/name: temporary file, flushed; backup rule; rename over the file.
// On any failure the old file and its backups are as they were, no temporary file is left, and
// false is returned with the path and the system's message in *error; the caller stops the save.
bool WriteSetFile(const SetFolder& folder, std::string_view name, std::string_view content,
                  const FileSetOptions& options, BackupSession& session, UiPort& ui, std::string* error);

// WriteSetFile in two steps, so that the temporary files of a save can be written on other threads
// while each is put in place in order: PrepareSetFile writes and flushes the temporary file (it
// touches nothing else and may run on any thread); CommitSetFile applies the backup rule and the
// rename (on the saving thread), or reports why the preparing failed; DiscardPrepared removes a
// temporary file that is not to be put in place.
struct PreparedFile {
    std::string name;
    std::filesystem::path tmp;  // empty: not prepared (error says why) or already handled
    std::string error;
    bool found = false;  // what stat said of the file before it was replaced
    int statError = 0;
    struct stat st {};
    // The backup rule's link (or copy) of the file, made beside the temporary file so that only
    // its rename is left for CommitSetFile; the backup's target as it was then.
    bool backupMade = false;
    std::filesystem::path backupTmp;  // empty when making it failed: backupFailed, backupErr say why
    std::filesystem::path backupFailed;
    int backupErr = 0;
    bool toBak = false, bakExisted = false;
};
PreparedFile PrepareSetFile(const SetFolder& folder, std::string_view name, std::string_view content);
// The same for a content made in parts, written one after the other.
PreparedFile PrepareSetFile(const SetFolder& folder, std::string_view name,
                            const std::vector<std::string>& parts);

// The names a folder held when a save began, so that the save asks the file system only about
// the files that were there (a name it does not hold is taken as missing); when the folder could
// not be listed, every name is asked about.
class FolderNames {
  public:
    // withBackups: the files found get their backup's link made with their temporary files.
    explicit FolderNames(const SetFolder& folder, bool withBackups = false);
    const bool withBackups;
    FolderNames(const FolderNames&) = delete;  // the set looks into bytes_
    FolderNames& operator=(const FolderNames&) = delete;
    bool mayExist(std::string_view name) const;

  private:
    bool listed_ = false;
    std::unordered_set<std::string_view> names_;
    std::string bytes_;  // the names, each ended by a NUL
};
// PrepareSetFile for a file of a save begun with those names.
PreparedFile PrepareSetFile(const SetFolder& folder, const FolderNames& names, std::string_view name,
                            std::string_view content);
PreparedFile PrepareSetFile(const SetFolder& folder, const FolderNames& names, std::string_view name,
                            const std::vector<std::string>& parts);
// The same for a content made in pieces while it is written: piece(i) for every i below count, in
// order. What piece throws passes through, leaving no temporary file.
PreparedFile PrepareSetFile(const SetFolder& folder, const FolderNames& names, std::string_view name,
                            size_t count, const std::function<std::string(size_t)>& piece);
bool CommitSetFile(const SetFolder& folder, PreparedFile& prepared, const FileSetOptions& options,
                   BackupSession& session, UiPort& ui, std::string* error);
void DiscardPrepared(PreparedFile& prepared);

// The same with a session of its own (a writer outside a save).
bool WriteSetFile(const SetFolder& folder, std::string_view name, std::string_view content,
                  const FileSetOptions& options, UiPort& ui, std::string* error);

// Puts a copy of folder/source in place of folder/target: the copy goes to a temporary file (with
// the source's mode and times), is flushed, and is renamed over the target, so the target is never
// missing and stays as it was when the copy fails (false, with the path and message in *error).
bool CopyOverFile(const SetFolder& folder, std::string_view source, std::string_view target,
                  std::string* error);

// Flushes the folder's entries (renames, links, removals) to disk; once at the end of a save.
bool SyncFolder(const SetFolder& folder, std::string* error);

namespace detail {
// Makes backups by copying even where hard links work (file systems without links, in tests).
void ForceBackupCopies(bool on);
}  // namespace detail

}  // namespace kestrova
