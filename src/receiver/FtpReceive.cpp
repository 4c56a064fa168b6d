/*
 * Downloads a receiver's file-set into a temporary folder and then moves it into the data folder
 * as one unit. The two user commands check the folder, ask their questions and call FtpGetFiles,
 * which starts the network part on a worker thread. There Receive connects, lists the remote
 * folders and fetches file by file, recording in ReceiveResult the staging folder and the names
 * that arrived. CommitReceive then takes that result on the calling side, backs up, moves the
 * files and undoes the moves if one fails. Nothing outside the staging folder is written before
 * CommitReceive.
 */
#include "FtpReceive.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FileSet.h"
#include "FtpFileNames.h"
#include "SafeWrite.h"
#include "SetFolder.h"
#include "SetSession.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

constexpr std::string_view kShare = "/share/";
constexpr std::string_view kReceiveErrors =
    "There were errors retrieving the files from the Dreambox.~Check the log for more information.";

// A fresh staging folder inside dir; its name is one that no clean-up or restore matches.
std::filesystem::path MakeStaging(const std::string& dir, std::string* error) {
    // mkdtemp creates the folder and overwrites the six X characters in place, hence the writable
    // string. The folder lies inside dir so that the later renames and hard links stay on one file
    // system.
    std::string templ =
        (std::filesystem::path(dir) / (std::string(kTempFilePrefix) + "receive-XXXXXX")).string();
    if (!::mkdtemp(templ.data())) {
        *error = dir + ": " + std::strerror(errno);
        return {};
    }
    return templ;
}

// Does nothing for an empty path, so it can be called again after the path was cleared. Errors are
// dropped, since the outcome of the receive is settled by then.
void RemoveStaging(const std::filesystem::path& staging) {
    if (staging.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(staging, ec);
}

// One receive on one connection: the steps of FTPGetFiles between the connect and the closing.
class Receive {
  public:
    Receive(const FtpSettings& settings, const ReceiveRequest& request, FtpReport& report,
            ReceiveResult& result)
        : s_(settings),
          request_(request),
          report_(report),
          result_(result),
          ftp_(settings, TraceInto(report)) {}

    // False when a fatal step failed.
    bool run();
    FtpClient& client() { return ftp_; }

  private:
    // Takes a pointer to one of the group flags. Without a selection every group is wanted; with
    // one, the flag decides.
    bool wanted(bool ReceiveGroups::*group) const {
        return !request_.selective || (*request_.selective).*group;
    }
    std::optional<RemoteListing> listFolder(const std::string& folder);
    bool fetch(std::string_view folder, const std::string& name);
    bool userBouquets(const RemoteListing& ubList, const std::string& index, std::string_view suffix);
    void satellites();

    const FtpSettings& s_;
    const ReceiveRequest& request_;
    FtpReport& report_;
    ReceiveResult& result_;
    FtpClient ftp_;
};

// Gives nullopt when the listing failed, which callers treat differently from a listing without
// entries. The folder is joined to "*" as it stands, so it must end with a slash, like "/share/".
std::optional<RemoteListing> Receive::listFolder(const std::string& folder) {
    report_.step('i', "** Retrieving file list of \"%\" **", {folder});
    auto entries = ftp_.list(folder + "*");
    if (!entries) {
        report_.verbatim(FtpTarget::RunLogOnly, 'e', ftp_.lastError());
        return std::nullopt;
    }
    report_.step(FtpTarget::RunLogOnly, 'i', "Files on Dreambox in %:", {folder});
    for (const std::string& e : *entries)
        report_.verbatim(FtpTarget::RunLogOnly, 'i', "-  " + e);
    return RemoteListing(std::move(*entries));
}

// Retrieves one file into staging and keeps result_.files in step: a name is added once, and a
// failed retrieve takes it out again, so the list holds names whose last retrieve succeeded. The
// remote path is plain concatenation: "/share/" and "cables.xml" give "/share/cables.xml".
bool Receive::fetch(std::string_view folder, const std::string& name) {
    std::string remote = std::string(folder) + name;
    report_.step('i', "** Retrieving file \"%\" **", {remote});
    auto& files = result_.files;
    if (!ftp_.retrieve(remote, result_.staging / name)) {
        report_.step('e', "Error retrieving file \"%\" from the Dreambox.", {name});
        report_.verbatim(FtpTarget::RunLogOnly, 'e', ftp_.lastError());
        std::erase(files, name);
        return false;
    }
    if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    return true;
}

// Connects, then decides the set's version from the services listing, because the file names
// fetched afterwards depend on it. A false return makes FetchFileSet discard whatever was staged.
bool Receive::run() {
    const FtpConnectOutcome connected = ConnectAndLogIn(ftp_, report_, 'w');
    result_.connectFailed = connected.connectFailed;
    result_.certificateRejected = connected.certificateRejected;
    if (!connected.loggedIn) return false;

    const std::string& ps = s_.pathServices;
    const std::string& pub = s_.pathUserBouquets;
    auto svcList = listFolder(ps);
    std::optional<RemoteListing> ubList;
    // The second listing is requested only if the first succeeded; both are needed to go on.
    if (svcList) ubList = listFolder(pub);
    if (!svcList || !ubList) {
        report_.step('e', "Error retrieving file list from the Dreambox.");
        return false;
    }

    // "lamedb" wins when the receiver lists both files: the version is then 3 and "services" is
    // not fetched. With "services" alone the version is 2.
    bool lamedb = svcList->has(ps, "lamedb");
    if (!lamedb && !svcList->has(ps, "services")) {
        const char* neither =
            "Neither a \"services\" nor a \"lamedb\" file was found in directory \"%\" on the Dreambox.";
        // The messages are split by target so that the FTP log gets the finding followed by the
        // advice, while the run log gets the finding alone.
        report_.step(FtpTarget::FtpLogOnly, 'e', neither, {ps});
        report_.step(
            FtpTarget::FtpLogOnly, 'e',
            "Check the dream path settings on the option panel to point to the correct Dreambox directories "
            "and try again.");
        report_.step(FtpTarget::RunLogOnly, 'e', neither, {ps});
        return false;
    }
    result_.version = lamedb ? 3 : 2;
    const std::string servFile = lamedb ? "lamedb" : "services";
    const std::string indexTV = lamedb ? "bouquets.tv" : "userbouquets.tv.epl";
    const std::string indexRD = lamedb ? "bouquets.radio" : "userbouquets.radio.epl";

    // The receiver's own settings file tells a whitelist set; fetched whatever the selection.
    if (lamedb && svcList->has(ps, "settings") && !fetch(ps, "settings")) return false;

    if (wanted(&ReceiveGroups::services)) {
        if (!fetch(ps, servFile)) return false;
        // Lock files are optional: one that is not listed is passed over, but one that is listed
        // and cannot be fetched fails the receive.
        std::vector<std::string> locks = lamedb ? std::vector<std::string>{"whitelist", "blacklist"}
                                                : std::vector<std::string>{"services.locked"};
        for (const std::string& lock : locks) {
            if (svcList->has(ps, lock) && !fetch(ps, lock)) return false;
        }
    }
    // Not looked for in the listing: a version-2 receiver without it fails the receive.
    if (!lamedb && wanted(&ReceiveGroups::bouquets) && !fetch(ps, "bouquets")) return false;

    if (wanted(&ReceiveGroups::userBouquetsTV) && !userBouquets(*ubList, indexTV, ".tv")) return false;
    if (wanted(&ReceiveGroups::userBouquetsRadio) && !userBouquets(*ubList, indexRD, ".radio")) return false;
    // Its outcome is not checked: trouble with the satellite files is logged, yet the receive
    // still counts as successful.
    if (wanted(&ReceiveGroups::satellites)) satellites();
    return true;
}

// Fetches the index of one kind (TV or radio), the bouquets it names, and the alternatives files
// found in the remote listing. An index missing on the receiver is only noted; a file that is
// named but cannot be fetched ends the receive.
bool Receive::userBouquets(const RemoteListing& ubList, const std::string& index, std::string_view suffix) {
    const std::string& pub = s_.pathUserBouquets;
    if (ubList.has(pub, index)) {
        if (!fetch(pub, index)) return false;
    } else {
        report_.step('i', "File \"%\" not found on the Dreambox.", {index});
    }

    // The index just fetched, else the one the data folder holds from before.
    std::vector<std::string> names;
    // Staging comes first so that a fresh index wins over an old one; the break stops at the first
    // folder that has it. If neither folder has one, names stays empty and just the alternatives
    // are fetched. An index that exists but cannot be read is fatal.
    for (const std::filesystem::path& folder : {result_.staging, std::filesystem::path(request_.dir)}) {
        SetFolder local(folder.string());
        if (!local.exists(index)) continue;
        try {
            names = IndexBouquetNames(local.read(index), result_.version, suffix, index, report_);
        } catch (const IoError& e) {
            report_.verbatim(FtpTarget::Both, 'e', e.what());
            return false;
        }
        break;
    }
    std::string altPrefix = pub + "alternatives.";
    for (const std::string& entry : ubList.entries()) {
        // Alternatives are chosen by their path in the listing, ignoring case. With the folder
        // "/a/" and suffix ".tv", "/a/alternatives.x.tv" passes and gives "alternatives.x.tv",
        // while "/a/alternatives.x.radio" is left for the radio call.
        if (!StartsWithNoCase(entry, altPrefix) || !EndsWithNoCase(entry, suffix)) continue;
        std::string_view name = entry;
        size_t slash = name.rfind('/');
        if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
        // The name becomes part of a local path in fetch, so one that is not a plain file name is
        // reported and skipped, and the receive goes on.
        if (!IsPlainFileName(name)) {
            ReportUnsafeName(report_, pub, entry);
            continue;
        }
        names.emplace_back(name);
    }
    for (const std::string& name : names) {
        if (!fetch(pub, name)) return false;
    }
    return true;
}

// Fetches the three satellite files, looking for each in the configured folder first and in
// "/share/" second. Both listings must succeed before anything is fetched, even if the first
// folder would hold all three.
void Receive::satellites() {
    const std::string& psat = s_.pathSatellites;
    auto satList = listFolder(psat);
    std::optional<RemoteListing> shareList;
    if (satList) shareList = listFolder(std::string(kShare));
    if (!satList || !shareList) {
        report_.step('e', "Error retrieving file list from the Dreambox.");
        return;
    }
    for (const char* name : {"satellites.xml", "terrestrial.xml", "cables.xml"}) {
        // The results of fetch are ignored on purpose of the loop: one file that fails, or is in
        // neither folder, does not keep the others from being tried.
        if (satList->has(psat, name)) {
            fetch(psat, name);
        } else if (shareList->has(kShare, name)) {
            fetch(kShare, name);
        }
    }
}

}  // namespace

// Runs on the worker and reports failure through the result: exceptions from the transfer are
// caught and logged here. The staging folder is made before connecting, so a data folder that
// cannot be written to fails without any network traffic.
ReceiveResult FetchFileSet(const FtpSettings& settings, const ReceiveRequest& request, FtpReport& report) {
    ReceiveResult result;
    std::string error;
    result.staging = MakeStaging(request.dir, &error);
    if (result.staging.empty()) {
        report.verbatim(FtpTarget::Both, 'e', error);
        return result;
    }
    bool ok = false;
    try {
        Receive receive(settings, request, report, result);
        ok = receive.run();
        // Once connected, the disconnect is attempted even if run() failed. A disconnect that
        // fails turns a complete download into a failed one.
        if (!result.connectFailed && !receive.client().disconnect()) {
            report.step('e', "Could not disconnect from Dreambox.");
            ok = false;
        }
    } catch (const std::exception& e) {
        report.verbatim(FtpTarget::Both, 'e', e.what());
        ok = false;
    }
    result.ok = ok;
    // Runs after the try block, when the Receive object and its client are already destroyed.
    // Clearing the path and names leaves a failed result with nothing to commit.
    if (!ok) {
        RemoveStaging(result.staging);
        result.staging.clear();
        result.files.clear();
    }
    return result;
}

// The worker owns copies of the settings and the request and shares ownership of the report, so
// none of them depends on the caller's variables. The launch policy forces a separate thread
// instead of running the work when the future is read.
std::future<ReceiveResult> StartFetch(FtpSettings settings, ReceiveRequest request,
                                      std::shared_ptr<FtpReport> report) {
    return std::async(std::launch::async,
                      [settings = std::move(settings), request = std::move(request),
                       report = std::move(report)] { return FetchFileSet(settings, request, *report); });
}

bool CommitReceive(ReceiveResult& result, const std::string& dir, const FileSetOptions& options,
                   FtpLogSink& sink) {
    // A local object's destructor runs on every return below, so staging is removed after success
    // and failure alike, together with the kept originals inside it.
    struct Cleanup {
        ReceiveResult& r;
        ~Cleanup() {
            RemoveStaging(r.staging);
            r.staging.clear();
        }
    } cleanup{result};
    if (!result.ok) return false;

    SetFolder folder(dir);
    BackupSession backups;
    std::string error;
    // Expects error to be filled in. The FTP log gets the text every time; the run log is skipped
    // when logged is true, as after a failed backup, where BackupFile was handed the UI itself.
    auto fail = [&](bool logged) {
        sink.ftpLog.append(error, FtpLog::Kind::Error);
        if (!logged) sink.ui.log('e', error);
        result.ok = false;
        return false;
    };
    // Every backup first: a failed one leaves every file of the folder as it was.
    for (const std::string& name : result.files) {
        if (!BackupFile(folder, name, options, backups, sink.ui, &error)) return fail(true);
    }
    // The files they replace are kept aside (linked, else copied) until every move succeeded, so a
    // move that fails puts back the ones already made: the folder holds the set it held, or the new one.
    namespace fs = std::filesystem;
    // Being inside staging, this folder is on the same file system as the set and disappears with
    // the staging folder.
    const fs::path previous = result.staging / ".previous";
    std::vector<bool> replaced(result.files.size(), false);
    std::error_code ec;
    fs::create_directories(previous, ec);
    for (size_t i = 0; i < result.files.size() && !ec; ++i) {
        const fs::path current = folder.path(result.files[i]);
        if (!fs::is_regular_file(current)) continue;
        // A hard link costs no copying and still protects the old content: the later rename
        // replaces the directory entry in the data folder, while the link keeps pointing at the
        // old data. The copy covers file systems that refuse links.
        fs::create_hard_link(current, previous / result.files[i], ec);
        if (ec) {
            ec.clear();
            fs::copy_file(current, previous / result.files[i], fs::copy_options::overwrite_existing, ec);
        }
        // True means an original is kept and can be put back. It stays false for a file that is
        // new to the folder, which an undo must delete instead.
        replaced[i] = !ec;
    }
    if (ec) {
        error = previous.string() + ": " + ec.message();
        return fail(false);
    }
    for (size_t i = 0; i < result.files.size(); ++i) {
        const std::string& name = result.files[i];
        fs::rename(result.staging / name, folder.path(name), ec);
        if (!ec) continue;
        error = folder.path(name).string() + ": " + ec.message();
        // Undoes the moves before i; file i itself was not moved. If the third of three files
        // fails (i = 2), files 0 and 1 are handled: a replaced one gets its original back, a new
        // one is removed. Undo errors are added to the message and do not stop the loop.
        for (size_t j = 0; j < i; ++j) {
            std::error_code undo;
            const fs::path target = folder.path(result.files[j]);
            if (replaced[j]) {
                fs::rename(previous / result.files[j], target, undo);
            } else {
                fs::remove(target, undo);
            }
            if (undo) error += "; " + target.string() + ": " + undo.message();
        }
        // No error string is passed, so the message keeps describing the move that failed.
        SyncFolder(folder, nullptr);
        return fail(false);
    }
    if (!SyncFolder(folder, &error)) return fail(false);
    return true;
}

bool FtpGetFiles(FtpContext& ctx, const std::string& dir, bool silent,
                 const std::optional<ReceiveGroups>& selective, bool compare) {
    if (dir.empty()) {
        ctx.ui.message(BoxKind::Error, "Internal error: no directory for FTP Get specified.");
        return false;
    }
    FtpLogSink sink = ctx.sink();
    sink.step(FtpTarget::RunLogOnly, 'i', "Starting FTP Download from Dreambox.");
    ReceiveResult result;
    // At most two attempts. The second happens only when the first was refused over the
    // certificate and OfferCertificateTrust returned true; the question is not asked again after
    // it. Each attempt gets a new report, a new copy of the settings and its own staging folder.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto report = std::make_shared<FtpReport>();
        auto pending = StartFetch(ctx.settings, ReceiveRequest{dir, selective}, report);
        result = AwaitTransfer(pending, *report, sink);
        if (!result.certificateRejected || attempt == 1 || !OfferCertificateTrust(ctx)) break;
    }
    if (result.connectFailed && silent) ctx.ui.message(BoxKind::Error, sink.tr(kFtpNotConnected));
    // Also reached after a failed fetch; it then returns false at once because result.ok is false.
    if (!CommitReceive(result, dir, ctx.options, sink)) return false;
    if (!compare) SetVersionDefaults(ctx.session.set(), result.version, ctx.ui);
    return true;
}

namespace {

// The overwrite question when the folder already holds a set; false when the answer is No.
bool MayOverwrite(UiPort& ui, const std::string& dir, const std::string& question) {
    SetFolder folder(dir);
    bool holdsSet = false;
    // One of the four names is enough to count as a set. If none exists the question is not shown
    // and the answer is yes.
    for (const char* name : {"lamedb", "services", "bouquets", "satellites.xml"})
        holdsSet = holdsSet || folder.exists(name);
    return !holdsSet || ui.ask(BoxKind::Question, question, Buttons::YesNo) == Answer::Yes;
}

constexpr std::string_view kOverwrite =
    "Directory \"%\" already contains one or more of the files you are going to download.~~Are you sure you "
    "want "
    "to overwrite them?";

}  // namespace

// Checks that need no decision come first, then the questions, then the transfer, so a refusal at
// any point leaves the folder and the loaded set alone.
bool ReceiveButton(FtpContext& ctx, const std::string& dir,
                   const std::function<std::optional<ReceiveGroups>()>& chooseGroups) {
    FtpLogSink sink = ctx.sink();
    UiPort& ui = ctx.ui;
    if (dir.empty()) {
        ui.message(
            BoxKind::Error,
            sink.tr(
                "You must select a local directory before you can transfer the files from the Dreambox to "
                "your PC."));
        return false;
    }
    if (!IsExistingFolder(dir)) {
        ui.message(
            BoxKind::Error,
            sink.tr("Directory \"%\" does not exist on your PC. Please first select a valid directory.",
                    {dir}));
        return false;
    }
    if (!MayOverwrite(ui, dir, sink.tr(kOverwrite, {dir}))) return false;
    std::optional<ReceiveGroups> groups;
    // An empty function means no selection dialog, and groups stays empty: everything is received.
    // When the dialog runs, an empty answer means the user aborted, so the two cases must be told
    // apart here.
    if (chooseGroups) {
        groups = chooseGroups();
        if (!groups) {
            sink.step(FtpTarget::Both, 'e', "Aborting receive files on user request.");
            return false;
        }
    }
    // The reopen replaces the loaded set: its unsaved changes are settled before anything is fetched.
    if (!ctx.session.askToSaveFirst()) return false;

    if (!FtpGetFiles(ctx, dir, false, groups, false)) {
        ui.log('e', sink.tr(kReceiveErrors));
        ui.message(BoxKind::Error, sink.tr(kReceiveErrors));
        return false;
    }
    ctx.session.openFolder(dir, false);
    if (ctx.showResultMsg) {
        std::string done = sink.tr("Succesfully received the file-set from the Dreambox.");
        ui.message(BoxKind::Info, done);
        ui.log('i', done);
    }
    return true;
}

// Asks for no groups and passes silent as true, so a failed connect gets its own error box. Texts
// go through the UI's translation directly, without a sink.
bool FastDownload(FtpContext& ctx, const std::string& lastUsedDirectory) {
    UiPort& ui = ctx.ui;
    ui.processEvents();
    const std::string& dir = lastUsedDirectory;
    if (dir.empty()) {
        ui.message(
            BoxKind::Error,
            ui.tr("The Fast FTP Download function retrieves a file-set to the last used directory.~There is "
                  "no known last used directory so you have to choose normal FTP first."));
        return false;
    }
    if (!IsExistingFolder(dir)) {
        ui.message(BoxKind::Error,
                   ui.tr("Directory \"%\" does not exist on your PC. Please first select a valid "
                         "directory on the FTP screen.",
                         {dir}));
        return false;
    }
    if (!MayOverwrite(ui, dir, ui.tr(kOverwrite, {dir}))) return false;
    if (!ctx.session.askToSaveFirst()) return false;

    // There is no return between here and the re-enabling below, so the toolbar comes back after
    // both success and failure.
    ui.setToolbarEnabled(false);
    bool ok = FtpGetFiles(ctx, dir, true, std::nullopt, false);
    if (ok) {
        ctx.session.openFolder(dir, false);
    } else {
        ui.message(BoxKind::Error, ui.tr(kReceiveErrors));
    }
    ui.setToolbarEnabled(true);
    return ok;
}

}  // namespace kestrova
