#pragma once
// Receiving a receiver's file-set by FTP: FTPGetFiles with its selective and compare modes, the
// FTP dialog's receive button and the main window's fast download.
//
// Files are fetched into a staging folder inside the data folder and moved in, each replaced file
// given the backup rule, only when the whole receive succeeded; the staging folder is removed on
// every path, so a failed receive changes nothing in the data folder.
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FtpTransfer.h"

namespace kestrova {

// The file groups of a selective receive.
struct ReceiveGroups {
    bool services = true;           // services file and lock files
    bool bouquets = true;           // "bouquets" (settings version 2)
    bool userBouquetsTV = true;     // TV index, its user bouquets, TV alternatives files
    bool userBouquetsRadio = true;  // the same for radio
    bool satellites = true;         // "satellites.xml", "terrestrial.xml", "cables.xml"
    bool any() const { return services || bouquets || userBouquetsTV || userBouquetsRadio || satellites; }
};

struct ReceiveRequest {
    // The local folder the set is received into.
    std::string dir;
    // Only these groups; none: everything.
    std::optional<ReceiveGroups> selective;
};

struct ReceiveResult {
    // Every required file arrived and the connection closed cleanly.
    bool ok = false;
    bool connectFailed = false;
    // The connect failed because the receiver's certificate is not trusted.
    bool certificateRejected = false;
    // 3 when the receiver lists "lamedb", 2 with "services"; 0 before that was known.
    int version = 0;
    // The staging folder and the names fetched into it, in order, each once.
    std::filesystem::path staging;
    std::vector<std::string> files;
};

// The network part of a receive (runs on a worker): connect, log in, list, fetch into a new
// staging folder inside request.dir, disconnect. On failure the staging folder is already gone.
ReceiveResult FetchFileSet(const FtpSettings& settings, const ReceiveRequest& request, FtpReport& report);
std::future<ReceiveResult> StartFetch(FtpSettings settings, ReceiveRequest request,
                                      std::shared_ptr<FtpReport> report);

// UI thread: when the fetch succeeded, moves the staged files into dir (backup rule for every
// replaced file: all backups first, then the renames); removes the staging folder in every case.
bool CommitReceive(ReceiveResult& result, const std::string& dir, const FileSetOptions& options,
                   FtpLogSink& sink);

// FTPGetFiles: receives into dir and, unless compare, switches the loaded set's settings version.
// silent adds an error box to a failed connect. True when the files are in dir.
bool FtpGetFiles(FtpContext& ctx, const std::string& dir, bool silent,
                 const std::optional<ReceiveGroups>& selective, bool compare);

// The dialog's receive button (after the dialog disabled its panel). chooseGroups shows the
// selective dialog when "Select files to receive" is ticked (null otherwise) and gives nullopt for
// Abort. True when the set was received (the dialog then closes); the folder is then reopened.
bool ReceiveButton(FtpContext& ctx, const std::string& dir,
                   const std::function<std::optional<ReceiveGroups>()>& chooseGroups = {});

// The fast download into the last used directory ("LastUsedDirectory", empty when missing).
bool FastDownload(FtpContext& ctx, const std::string& lastUsedDirectory);

}  // namespace kestrova
