/*
 * Lists the files of a set beside their "_bak" and "_org" copies and puts chosen copies back.
 * ListSetFiles stamps the current file and both copies of each name from FileInfoNames, without
 * changing the folder. The rows then go to RestoreSetFiles, which acts on the checked ones and
 * ends by having the session open the folder again. Nothing is kept between the two steps, so the
 * stamps show the folder as it was when listed.
 */
#include "FileInfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

#include "SafeWrite.h"
#include "SetFolder.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// A default stamp means absent: a name that is not plain, a failed stat or anything but a regular
// file gives it. The name is tested before a path is built from it. stat follows links, so a link
// to a regular file counts with its target's size and time.
FileStamp StampOf(const SetFolder& folder, const std::string& name, const DateTextFn& dateText) {
    FileStamp stamp;
    struct stat st {};
    if (!IsPlainFileName(name) || ::stat(folder.path(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.mtime = static_cast<int64_t>(st.st_mtime);
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.date = dateText(stamp.mtime);
    return stamp;
}

// The size test must come first: with a shorter s the subtraction would wrap around and substr
// would throw.
bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}
bool StartsWith(std::string_view s, std::string_view start) {
    return s.substr(0, start.size()) == start;
}

// A user bouquet or alternatives file name of the version, from a backup's name.
bool IsListedBackupOf(std::string_view base, int settingsVersion) {
    if (!EndsWith(base, ".tv") && !EndsWith(base, ".radio")) return false;
    if (StartsWith(base, "userbouquet.")) return true;
    return settingsVersion != 2 && StartsWith(base, "alternatives.");
}

// Anything under the name counts; a backup that is not a readable file fails its copy loudly.
bool EntryExists(const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

void Fail(UiPort& ui, const std::string& text) {
    ui.log('e', text);
    ui.message(BoxKind::Error, text);
}

}  // namespace

std::string LocalDateText(int64_t mtime) {
    const std::time_t t = static_cast<std::time_t>(mtime);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[64];
    // The text follows the C locale in force; strftime returns 0 when it does not fit in buf,
    // which gives an empty date.
    const size_t n = std::strftime(buf, sizeof buf, "%x %X", &tm);
    return std::string(buf, n);
}

std::vector<std::string> FileInfoNames(const FileSet& set) {
    std::vector<std::string> names;
    if (set.SettingsVersion == 2)
        names = {"services", "services.locked", "bouquets", "userbouquets.tv.epl", "userbouquets.radio.epl"};
    names.push_back("satellites.xml");
    if (set.SettingsVersion == 3 || set.SettingsVersion == 4) {
        for (const char* n : {"whitelist", "blacklist", "lamedb", "bouquets.tv", "bouquets.radio"})
            names.push_back(n);
    }
    // Seeded with the fixed names, so a node whose file repeats one of them, or another node's
    // file, adds no second entry.
    std::set<std::string> listed(names.begin(), names.end());
    for (const BouquetRoot* root : {&set.tree.tv(), &set.tree.radio()}) {
        for (size_t i = 0; i < root->size(); ++i) {
            const std::string& file = root->child(i).data.FileName;
            if (file.empty() || !IsPlainFileName(file)) continue;
            if (listed.insert(file).second) names.push_back(file);
        }
    }
    // Backups of user bouquet and alternatives files no bouquet names now (removed by a save's
    // clean-up, or groups), so they can be restored too.
    std::set<std::string> extra;
    std::error_code ec;
    if (!set.Dir.empty()) {
        // With ec, a folder that cannot be opened gives an empty range instead of an exception,
        // and the names found so far are still returned.
        for (const auto& entry : std::filesystem::directory_iterator(set.Dir, ec)) {
            const std::string file = entry.path().filename().string();
            if (!IsBackupFileName(file) || IsTempFileName(file)) continue;
            // Drops the four characters of the ending: "userbouquet.fav.tv_bak" gives
            // "userbouquet.fav.tv". The set holds the name once even when both copies exist, and
            // sorts it.
            const std::string base = file.substr(0, file.size() - 4);
            if (IsListedBackupOf(base, set.SettingsVersion) && !listed.count(base)) extra.insert(base);
        }
    }
    names.insert(names.end(), extra.begin(), extra.end());
    return names;
}

std::vector<FileInfoRow> ListSetFiles(const FileSet& set, const DateTextFn& dateText) {
    std::vector<FileInfoRow> rows;
    if (set.Dir.empty()) return rows;
    const SetFolder folder(set.Dir);
    for (std::string& name : FileInfoNames(set)) {
        FileInfoRow row;
        row.current = StampOf(folder, name, dateText);
        row.backup = StampOf(folder, name + "_bak", dateText);
        row.original = StampOf(folder, name + "_org", dateText);
        // Only the date texts are compared, so a difference in size alone checks nothing. With no
        // current file the row starts unchecked, although backupDiffers is true for an existing
        // copy.
        row.checked = row.current.exists && ((row.backup.exists && row.backup.date != row.current.date) ||
                                             (row.original.exists && row.original.date != row.current.date));
        // Moved last, as the stamps above still build paths from name.
        row.name = std::move(name);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool RestoreSetFiles(SetSession& session, const std::vector<FileInfoRow>& rows, RestoreKind kind,
                     UiPort& ui) {
    const bool last = kind == RestoreKind::LastBackup;
    const std::string question =
        last ? ui.tr("Are you sure you want discard all changes you made since you last saved?")
             : ui.tr(
                   "Are you sure you want discard all changes you ever made to this set~and restore to the "
                   "original files?");
    if (ui.ask(BoxKind::Question, question, Buttons::YesNo) != Answer::Yes) return false;

    const std::string dir = session.set().Dir;
    const SetFolder folder(dir);
    ui.logTr('i', last ? "Restore file(s) to last backup" : "Restore file(s) to original files");
    ui.logTr('i', "Directory is %", {dir});
    for (const FileInfoRow& row : rows) {
        const FileStamp& stamp = last ? row.backup : row.original;
        if (!row.checked || !stamp.exists) continue;
        const std::string backupName = row.name + (last ? "_bak" : "_org");
        const std::filesystem::path backup = folder.path(backupName);
        const std::filesystem::path current = folder.path(row.name);
        // The stamp dates from the listing; a copy that has gone since then is passed over, not
        // treated as a failure.
        if (!EntryExists(backup)) continue;
        std::string error;
        // A failure leaves earlier rows restored and skips the reopening.
        if (!CopyOverFile(folder, backupName, row.name, &error)) {
            Fail(ui, ui.tr("Error copying % to %", {backup.string(), current.string()}));
            ui.log('e', error);
            return false;
        }
        ui.logTr('i', "File % copied to %", {backup.string(), current.string()});
        if (!last) continue;
        std::error_code ec;
        // remove returns false without an error code when nothing was there, and that counts as a
        // failure too. By now the current file already holds the backup's content.
        if (!std::filesystem::remove(backup, ec) || ec) {
            Fail(ui, ui.tr("Error trying to delete file %", {backup.string()}));
            return false;
        }
        ui.logTr('i', "File % deleted", {backup.string()});
    }
    std::string syncError;
    SyncFolder(folder, &syncError);
    // The reopen rule: the set's own folder, no folder dialog and no second question.
    return session.openFolder(dir, false);
}

}  // namespace kestrova
