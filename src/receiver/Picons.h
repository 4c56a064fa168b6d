#pragma once
// The picon commands on the local picon folder: assign a picture (copied unchanged), remove the
// picons of services, move every picon that belongs to no service of the set to "backup", and pack
// the folder's pictures into "picon.zip" for the upload (libzip, off the UI thread).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileSet.h"
#include "PiconNames.h"
#include "UiPort.h"

namespace kestrova {

class FtpReport;

inline constexpr std::string_view kPiconBackupFolder = "backup";
inline constexpr std::string_view kPiconArchive = "picon.zip";

// The reference type a picon stem of a bouquet entry starts with: 1, or for kind y 4097 (or the
// entry's own stream type, 5001, 5002, ...). Rows of the services list always take 1.
int32_t PiconRefType(char entryKind, int32_t streamRefType);
std::string EntryPiconStem(const EntryRow& entry);

// Whether the file starts as a PNG does (signature and header chunk).
bool LooksLikePng(const std::filesystem::path& file);

// Copies the chosen picture unchanged to folder/stem.png (replacing one of that name; the folder is
// made when missing). A file that is not a PNG is refused with a box. Returns the picon's path.
std::optional<std::filesystem::path> AssignPicon(const std::filesystem::path& chosen,
                                                 const std::filesystem::path& folder, const std::string& stem,
                                                 UiPort& ui);

// Moves folder/name into folder/backup, replacing a file of that name there; false when nothing moved.
bool MovePiconToBackup(const std::filesystem::path& folder, const std::string& fileName);

// The picons of the rows (their stems), each moved to "backup" when it exists. Every row counts;
// with a count above 0 the box names it and the backup folder. Returns the count.
int RemovePicons(const std::filesystem::path& folder, const std::vector<std::string>& stems, UiPort& ui);

struct PiconCleanUpResult {
    int moved = 0;                       // every file moved, whatever its name
    std::optional<std::string> invalid;  // the name that stopped the scan
};

// fmPiconCleanupClick: every "*.png" directly in the folder whose five numbers name no service of
// the set goes to "backup"; a name too short to hold them goes too. A number that is not
// hexadecimal stops the scan with a box. The summary box always follows.
PiconCleanUpResult CleanUpPicons(const FileSet& set, const std::filesystem::path& folder, UiPort& ui);

// The "*.png" files lying directly in the folder, by name.
std::vector<std::filesystem::path> PiconFiles(const std::filesystem::path& folder);

struct PackProgress {
    std::atomic<int> done{0};
    std::atomic<int> total{0};
};

struct PackResult {
    bool ok = false;
    int files = 0;
    std::string error;
};

// Writes folder/picon.zip (through a temporary name, so a failed pack leaves no half archive)
// with every "*.png" of the folder under its bare name. Safe on any thread.
PackResult PackPicons(const std::filesystem::path& folder, PackProgress* progress = nullptr);
// The same on a worker thread.
std::future<PackResult> StartPackPicons(std::filesystem::path folder, std::shared_ptr<PackProgress> progress);

// PreparePiconsforUpload from the UI thread: packs on a worker while the progress window moves
// and the window keeps painting; a failure logs and shows "Exception: " + the reason.
bool PreparePiconsforUpload(const std::filesystem::path& folder, UiPort& ui);
// The send's picon step (already on the send's worker): packs; a failure goes to both logs as
// "Exception: " + the reason and the send goes on without an archive.
bool PreparePiconsforUpload(const std::filesystem::path& folder, FtpReport& report);

}  // namespace kestrova
