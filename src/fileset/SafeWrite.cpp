/*
 * Replaces files in a folder by writing a flushed temporary file beside the old one and renaming
 * it into place, so a reader finds the old content or the new, not a mix. PrepareWith does the
 * slow part and returns a PreparedFile that owns its temporary files; CommitSetFile or
 * DiscardPrepared must then take them from it. The backup rule runs before the final rename, with
 * a link made early by PrepareBackup or on the spot by BackupKnownFile. A BackupSession shared by
 * the calls of one save stops a second backup of the same name.
 */
#include "SafeWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <random>

namespace kestrova {

namespace detail {
namespace {
// A plain global without a lock, read wherever a backup is made, so it has to be set before any
// preparing threads start.
bool gForceBackupCopies = false;
}
void ForceBackupCopies(bool on) {
    gForceBackupCopies = on;
}
}  // namespace detail

namespace {

// The error number is passed in rather than read from errno here, so a caller can save it before
// an unlink or close overwrites it. A null error pointer drops the message.
void SetError(std::string* error, const std::filesystem::path& path, int err) {
    if (error) *error = path.string() + ": " + std::strerror(err);
}

// Uses lstat, so a symbolic link counts as an entry even when its target is gone; the name is
// taken either way.
bool EntryExists(const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

std::string RandomSuffix() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread, because files may be prepared on several threads at once and the
    // generator is not made for shared use.
    thread_local std::mt19937_64 rng{std::random_device{}()};
    // The array has 62 characters and a closing NUL, so sizeof is 63 and the last index that may
    // be picked is 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
    std::string s;
    for (int i = 0; i < 6; ++i)
        s.push_back(kChars[pick(rng)]);
    return s;
}

// Creates a new temporary file in the folder; -1 with errno set when that fails.
int CreateTemp(const SetFolder& folder, std::filesystem::path& tmp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = folder.path(std::string(kTempFilePrefix) + RandomSuffix());
        // O_EXCL makes the open fail if the name is taken, so another writer's temporary file is
        // not reused. Only that failure leads to a new suffix; any other, such as a full disk, is
        // returned at once.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // A write may take fewer bytes than asked: if 4 of 10 are taken, the view shrinks to the
        // remaining 6 and the loop goes on. A signal before any byte was taken just repeats the
        // call.
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// fsync and close; errno of the first failure.
bool SyncAndClose(int fd) {
    int err = 0;
    if (::fsync(fd) != 0) err = errno;
    // The descriptor is closed even after a failed fsync, so it does not leak, and the fsync error
    // wins over a later close error.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) errno = err;
    return err == 0;
}

// A copy of src under a new temporary name, with src's mode and times. errno and the failing path
// are left for the caller.
bool CopyToTemp(const SetFolder& folder, const std::filesystem::path& src, const struct stat& st,
                std::filesystem::path& tmp, std::filesystem::path& failed) {
    // Opening and reading can fail only on the source, so that is the default culprit; the steps
    // that write change it to the temporary file.
    failed = src;
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = CreateTemp(folder, tmp);
    if (out < 0) {
        int e = errno;
        ::close(in);
        failed = tmp;
        errno = e;
        return false;
    }
    bool ok = true;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, std::string_view(buf, static_cast<size_t>(n)))) {
            failed = tmp;
            ok = false;
            break;
        }
    }
    // Saved before the closes and the unlink below, which may change errno. The value matters only
    // when ok is false.
    int e = errno;
    ::close(in);
    if (ok) {
        ::fchmod(out, st.st_mode & 07777);
        // The times are set after the last write, since writing would move the modification time
        // on again, and before the fsync, so that they are flushed with the data.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        if (!SyncAndClose(out)) {
            e = errno;
            failed = tmp;
            ok = false;
        }
    } else {
        ::close(out);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = e;
    }
    return ok;
}

// The current file under a new temporary name: a hard link, else a copy.
bool LinkOrCopyToTemp(const SetFolder& folder, const std::filesystem::path& src, const struct stat& st,
                      std::filesystem::path& tmp, std::filesystem::path& failed) {
    if (!detail::gForceBackupCopies) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            tmp = folder.path(std::string(kTempFilePrefix) + RandomSuffix());
            // The link shares the old file's data and costs no copying. It stays a true backup
            // because the save renames a new file over the name and does not write into the old
            // one. AT_SYMLINK_FOLLOW links the file a symbolic link points to, not the link
            // itself.
            if (::linkat(AT_FDCWD, src.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
            // Any error but a taken name, for example a file system without hard links, ends the
            // attempts and leads to the copy.
            if (errno != EEXIST) break;
        }
    }
    return CopyToTemp(folder, src, st, tmp, failed);
}

bool BackupFailed(const SetFolder& folder, std::string_view name, const std::filesystem::path& path, int err,
                  UiPort& ui, std::string* error) {
    std::string msg = path.string() + ": " + std::strerror(err);
    // Logged before msg is moved into *error. The result is false in every case, so callers can
    // return this call directly.
    ui.logTr('e', "Backup of % in % failed: %", {name, folder.dir(), msg});
    if (error) *error = std::move(msg);
    return false;
}

}  // namespace

bool IsTempFileName(std::string_view name) {
    return name.starts_with(kTempFilePrefix);
}

bool IsBackupFileName(std::string_view name) {
    return name.ends_with("_bak") || name.ends_with("_org");
}

namespace {

// What stat said about a file: taken once and used by both the write and its backup.
struct FileState {
    bool found = false;
    int err = 0;  // errno when not found
    struct stat st {};
};

FileState StateOf(const std::filesystem::path& file) {
    FileState s;
    s.found = ::stat(file.c_str(), &s.st) == 0;
    // Kept because the reason decides later: a file that does not exist needs no backup, while one
    // that could not be looked at stops the write.
    if (!s.found) s.err = errno;
    return s;
}

bool BackupKnownFile(const SetFolder& folder, std::string_view name, const std::filesystem::path& file,
                     const FileState& state, BackupSession& session, UiPort& ui, std::string* error) {
    if (!state.found) {
        if (state.err != ENOENT && state.err != ENOTDIR)
            return BackupFailed(folder, name, file, state.err, ui, error);
        // Marked even though nothing was kept: if this save creates the file and then writes it
        // again, the second write must not back up the save's own first version.
        session.markDone(name);  // nothing to keep
        return true;
    }
    // Folders, devices and the like are passed over without a backup, and that counts as success.
    if (!S_ISREG(state.st.st_mode)) {
        session.markDone(name);
        return true;
    }

    const std::string org = std::string(name) + "_org";
    const std::string bak = std::string(name) + "_bak";
    // For a.xml, the first backup finds no a.xml_org and becomes it. A later one finds it there
    // and goes to a.xml_bak, so the oldest version is not overwritten.
    const bool toBak = EntryExists(folder.path(org));
    // Looked up before the rename, because afterwards the _bak name exists in any case and the log
    // could not tell whether an older one was replaced.
    const bool bakExisted = toBak && EntryExists(folder.path(bak));
    const std::string& target = toBak ? bak : org;

    // Made under a temporary name and moved into place in one step, so a failure leaves the old
    // backup as it was.
    std::filesystem::path tmp, failed;
    if (!LinkOrCopyToTemp(folder, file, state.st, tmp, failed))
        return BackupFailed(folder, name, failed, errno, ui, error);
    const std::filesystem::path dest = folder.path(target);
    // rename replaces an existing backup in one step, so there is no moment with neither the old
    // nor the new one.
    if (::rename(tmp.c_str(), dest.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return BackupFailed(folder, name, dest, e, ui, error);
    }
    if (bakExisted) ui.logTr('i', "% deleted from %", {bak, folder.dir()});
    ui.logTr('i', "% renamed to % in %", {name, target, folder.dir()});
    session.markDone(name);
    return true;
}

}  // namespace

bool BackupFile(const SetFolder& folder, std::string_view name, const FileSetOptions& options,
                BackupSession& session, UiPort& ui, std::string* error) {
    if (options.DeleteBackup || session.done(name)) return true;
    if (!IsPlainFileName(name)) {
        if (error) *error = "not a plain file name: " + std::string(name);
        return false;
    }
    const std::filesystem::path file = folder.path(name);
    return BackupKnownFile(folder, name, file, StateOf(file), session, ui, error);
}

namespace {

// The backup rule's link of a regular file that is to be replaced, under a temporary name.
void PrepareBackup(const SetFolder& folder, const FolderNames& names, const std::filesystem::path& file,
                   PreparedFile& p) {
    // A name missing from the listing is settled without a system call. A listed one is still
    // checked, as it may have been removed since.
    auto exists = [&](const std::string& n) { return names.mayExist(n) && EntryExists(folder.path(n)); };
    // Says that the backup was tried, not that it worked. A failure is stored in p and reported by
    // CommitBackup, so this step needs no UiPort and can run on a preparing thread.
    p.backupMade = true;
    p.toBak = exists(p.name + "_org");
    p.bakExisted = p.toBak && exists(p.name + "_bak");
    if (!LinkOrCopyToTemp(folder, file, p.st, p.backupTmp, p.backupFailed)) {
        p.backupErr = errno;
        // The path may name a file that was not created; an empty one is the mark of failure that
        // CommitBackup and DiscardBackup look for.
        p.backupTmp.clear();
    }
}

void DiscardBackup(PreparedFile& p) {
    if (!p.backupTmp.empty()) ::unlink(p.backupTmp.c_str());
    p.backupTmp.clear();
    p.backupMade = false;
}

// The backup rule with the link PrepareBackup made: moved into place as BackupKnownFile would.
bool CommitBackup(const SetFolder& folder, PreparedFile& p, BackupSession& session, UiPort& ui,
                  std::string* error) {
    const std::string& name = p.name;
    if (p.backupTmp.empty()) return BackupFailed(folder, name, p.backupFailed, p.backupErr, ui, error);
    const std::string target = name + (p.toBak ? "_bak" : "_org");
    const std::filesystem::path dest = folder.path(target);
    // Taken out of p before the rename, so that the DiscardBackup that follows in CommitSetFile
    // does not unlink it. The clear is needed because a moved-from path has no guaranteed value.
    const std::filesystem::path tmp = std::move(p.backupTmp);
    p.backupTmp.clear();
    if (::rename(tmp.c_str(), dest.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return BackupFailed(folder, name, dest, e, ui, error);
    }
    if (p.bakExisted) ui.logTr('i', "% deleted from %", {name + "_bak", folder.dir()});
    ui.logTr('i', "% renamed to % in %", {name, target, folder.dir()});
    session.markDone(name);
    return true;
}

// The temporary file for folder/name with what write(fd) writes into it (false with errno set
// when that fails); what write throws passes through, leaving no temporary file.
template <class Write>
PreparedFile PrepareWith(const SetFolder& folder, const FolderNames* names, std::string_view name,
                         Write&& write) {
    // Failures are returned inside p: tmp stays empty and error says why, which CommitSetFile
    // turns into a false result.
    PreparedFile p;
    p.name = std::string(name);
    if (!IsPlainFileName(name)) {
        p.error = "not a plain file name: " + p.name;
        return p;
    }
    const std::filesystem::path file = folder.path(name);
    FileState state;
    // Gives the same answer as a stat that finds nothing, so the later backup step treats the file
    // as new.
    if (names && !names->mayExist(name))
        state.err = ENOENT;
    else
        state = StateOf(file);
    p.found = state.found;
    p.statError = state.err;
    p.st = state.st;
    const bool keepMode = state.found && S_ISREG(state.st.st_mode);

    std::filesystem::path tmp;
    int fd = CreateTemp(folder, tmp);
    if (fd < 0) {
        SetError(&p.error, file, errno);
        return p;
    }
    // The new file was created with 0666 less the umask; a regular file that is replaced hands its
    // permission bits on to its successor.
    if (keepMode) ::fchmod(fd, state.st.st_mode & 07777);
    bool written = false;
    try {
        written = write(fd);
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    // Read straight after write returned, before close or unlink can change it.
    int err = errno;
    if (!written) {
        ::close(fd);
    } else if (!SyncAndClose(fd)) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(tmp.c_str());
        SetError(&p.error, file, err);
        return p;
    }
    // Comes after the content is flushed, so a failed write has no backup link to clean up.
    if (names && names->withBackups && keepMode) PrepareBackup(folder, *names, file, p);
    // Set last: a non-empty tmp means the file is fully written and flushed, ready to be renamed.
    p.tmp = std::move(tmp);
    return p;
}

PreparedFile PrepareParts(const SetFolder& folder, const FolderNames* names, std::string_view name,
                          const std::string_view* parts, size_t count) {
    return PrepareWith(folder, names, name, [&](int fd) {
        for (size_t i = 0; i < count; ++i) {
            if (!WriteAll(fd, parts[i])) return false;
        }
        return true;
    });
}

}  // namespace

PreparedFile PrepareSetFile(const SetFolder& folder, const FolderNames& names, std::string_view name,
                            size_t count, const std::function<std::string(size_t)>& piece) {
    return PrepareWith(folder, &names, name, [&](int fd) {
        for (size_t i = 0; i < count; ++i) {
            // Each piece is made just before it is written and freed right after, so a large
            // content is not held in memory as a whole.
            if (!WriteAll(fd, piece(i))) return false;
        }
        return true;
    });
}

PreparedFile PrepareSetFile(const SetFolder& folder, std::string_view name, std::string_view content) {
    return PrepareParts(folder, nullptr, name, &content, 1);
}

PreparedFile PrepareSetFile(const SetFolder& folder, std::string_view name,
                            const std::vector<std::string>& parts) {
    // The views borrow from parts, which is enough because the writing is finished before this
    // function returns.
    const std::vector<std::string_view> views(parts.begin(), parts.end());
    return PrepareParts(folder, nullptr, name, views.data(), views.size());
}

PreparedFile PrepareSetFile(const SetFolder& folder, const FolderNames& names, std::string_view name,
                            std::string_view content) {
    return PrepareParts(folder, &names, name, &content, 1);
}

PreparedFile PrepareSetFile(const SetFolder& folder, const FolderNames& names, std::string_view name,
                            const std::vector<std::string>& parts) {
    const std::vector<std::string_view> views(parts.begin(), parts.end());
    return PrepareParts(folder, &names, name, views.data(), views.size());
}

FolderNames::FolderNames(const SetFolder& folder, bool backups) : withBackups(backups) {
    DIR* dir = ::opendir(folder.dir().c_str());
    if (!dir) return;
    // Only offsets are noted while reading, since bytes_ may move as it grows and would leave
    // earlier views dangling. For the entries "." and "ab" the ends are 1 and 4, giving views at 0
    // of length 1 and at 2 of length 2.
    std::vector<size_t> ends;
    // readdir returns null both at the end and on an error; only errno tells them apart, so it has
    // to start at zero.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        bytes_.append(e->d_name);
        ends.push_back(bytes_.size());
        bytes_.push_back('\0');
    }
    listed_ = errno == 0;
    ::closedir(dir);
    // A partial list must not be used: a file left out of it would count as missing and be
    // replaced without a backup.
    if (!listed_) return;
    names_.reserve(ends.size());
    size_t from = 0;
    for (size_t end : ends) {
        names_.emplace(bytes_.data() + from, end - from);
        from = end + 1;
    }
}

bool FolderNames::mayExist(std::string_view name) const {
    // True means only that the file system has to be asked; false is a firm answer and needs a
    // complete listing.
    return !listed_ || names_.count(name) != 0;
}

bool CommitSetFile(const SetFolder& folder, PreparedFile& p, const FileSetOptions& options,
                   BackupSession& session, UiPort& ui, std::string* error) {
    if (p.tmp.empty()) {
        DiscardBackup(p);
        if (error) *error = p.error;
        return false;
    }
    const std::filesystem::path file = folder.path(p.name);
    // From here on this function owns the temporary file, and a later DiscardPrepared on p finds
    // nothing to remove.
    const std::filesystem::path tmp = std::move(p.tmp);
    p.tmp.clear();
    FileState state;
    state.found = p.found;
    state.err = p.statError;
    state.st = p.st;
    bool backedUp = options.DeleteBackup || session.done(p.name);
    // A link made in advance only has to be renamed. Without one the rule runs in full, using the
    // stat result stored at preparing and not a new one.
    if (!backedUp && p.backupMade)
        backedUp = CommitBackup(folder, p, session, ui, error);
    else if (!backedUp)
        backedUp = BackupKnownFile(folder, p.name, file, state, session, ui, error);
    // Removes a prepared link that was not needed because backups are off or the session already
    // had this name. After CommitBackup it finds an empty path and unlinks nothing.
    DiscardBackup(p);
    // Without its backup the old file is not replaced, and the new content is thrown away.
    if (!backedUp) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        SetError(error, file, err);
        return false;
    }
    session.markDone(p.name);
    return true;
}

// Clears both paths, so calling it twice, or after CommitSetFile, does no harm to the files in
// place.
void DiscardPrepared(PreparedFile& p) {
    if (!p.tmp.empty()) ::unlink(p.tmp.c_str());
    p.tmp.clear();
    DiscardBackup(p);
}

bool WriteSetFile(const SetFolder& folder, std::string_view name, std::string_view content,
                  const FileSetOptions& options, BackupSession& session, UiPort& ui, std::string* error) {
    PreparedFile p = PrepareSetFile(folder, name, content);
    return CommitSetFile(folder, p, options, session, ui, error);
}
bool WriteSetFile(const SetFolder& folder, std::string_view name, std::string_view content,
                  const FileSetOptions& options, UiPort& ui, std::string* error) {
    // A fresh session lets every call make a backup. With v1 on disk and no backups, writing v2
    // keeps v1 as _org, writing v3 keeps v2 as _bak, and writing v4 replaces that with v3.
    BackupSession session;
    return WriteSetFile(folder, name, content, options, session, ui, error);
}

bool CopyOverFile(const SetFolder& folder, std::string_view source, std::string_view target,
                  std::string* error) {
    if (!IsPlainFileName(source) || !IsPlainFileName(target)) {
        if (error)
            *error = "not a plain file name: " + std::string(IsPlainFileName(source) ? target : source);
        return false;
    }
    const std::filesystem::path from = folder.path(source);
    const std::filesystem::path to = folder.path(target);
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) {
        SetError(error, from, errno);
        return false;
    }
    // Checked before opening, because a folder cannot be read as a file and opening a named pipe
    // could wait forever.
    if (!S_ISREG(st.st_mode)) {
        SetError(error, from, EISDIR);
        return false;
    }
    std::filesystem::path tmp, failed;
    if (!CopyToTemp(folder, from, st, tmp, failed)) {
        SetError(error, failed, errno);
        return false;
    }
    if (::rename(tmp.c_str(), to.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        SetError(error, to, err);
        return false;
    }
    return true;
}

bool SyncFolder(const SetFolder& folder, std::string* error) {
    const std::filesystem::path dir(folder.dir());
    // A folder cannot be opened for writing, but a read-only descriptor is enough for fsync.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, dir, errno);
        return false;
    }
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // EINVAL: a file system that has nothing to flush for folders.
    if (err != 0 && err != EINVAL && err != ENOTSUP) {
        SetError(error, dir, err);
        return false;
    }
    return true;
}

}  // namespace kestrova
