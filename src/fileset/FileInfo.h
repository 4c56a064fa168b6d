#pragma once
// The file info and restore list of a loaded set: each file with the date and size of its current
// version, of its "_bak" (the version the latest save replaced) and of its "_org" (the first
// version a save replaced), and the two restores that put chosen backups back in place.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FileSet.h"
#include "SetSession.h"
#include "UiPort.h"

namespace kestrova {

struct FileStamp {
    bool exists = false;
    int64_t mtime = 0;  // seconds since the epoch
    uint64_t size = 0;
    std::string date;  // the local date and time text; empty when the file does not exist
};

struct FileInfoRow {
    std::string name;
    FileStamp current;
    FileStamp backup;    // name + "_bak"
    FileStamp original;  // name + "_org"
    bool checked = false;

    // The backup columns are drawn green: the backup differs from the current file.
    bool backupDiffers() const { return Differs(backup); }
    bool originalDiffers() const { return Differs(original); }

  private:
    bool Differs(const FileStamp& b) const {
        return b.exists && (!current.exists || b.date != current.date || b.size != current.size);
    }
};

// Modification time as the date text of the lists; the local date and time by default.
using DateTextFn = std::function<std::string(int64_t mtime)>;
std::string LocalDateText(int64_t mtime);

// The files of the list, in order: the fixed names of the set's version (version 2: "services",
// "services.locked", "bouquets", "userbouquets.tv.epl", "userbouquets.radio.epl"; versions 3 and 4:
// "whitelist", "blacklist", "lamedb", "bouquets.tv", "bouquets.radio"), "satellites.xml", the user
// bouquet of every TV and then every radio bouquet node in tree order, then every other user bouquet
// file (and, outside version 2, alternatives file) of the folder that has a "_bak" or "_org".
std::vector<std::string> FileInfoNames(const FileSet& set);

// The rows of the list for the set's folder. A row starts checked when its current file exists and
// the date text of its "_bak" or "_org" exists and differs from the current one.
std::vector<FileInfoRow> ListSetFiles(const FileSet& set, const DateTextFn& dateText = LocalDateText);

enum class RestoreKind { LastBackup, Original };

// "Restore checked files to last backup" and "Restore checked files to original": after the
// question, every checked row with that backup gets a copy of it renamed over its current file
// (a missing current file is put in place too). The last-backup restore then removes the "_bak";
// the original restore keeps the "_org". A failure logs and shows an error, stops there and leaves
// the set in memory as it is (false). When every row is done the set is opened again from its
// folder without a second question about unsaved changes; true when the set was reopened.
bool RestoreSetFiles(SetSession& session, const std::vector<FileInfoRow>& rows, RestoreKind kind, UiPort& ui);

}  // namespace kestrova
