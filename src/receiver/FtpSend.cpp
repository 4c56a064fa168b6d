/*
 * Uploads a file-set from a local folder to a receiver, removes remote bouquet files the set no
 * longer names, and triggers the requested follow-up action. SendButton settles unsaved changes,
 * checks the folder and fills a SendRequest; FastUpload is the same path with the quick flag set.
 * The transfer runs on a worker thread, where Send lists the remote folder before sending and
 * crosses off what it sends, and what remains is the input for the clean-up. Files are read from
 * disk, not from the loaded set, which is why saving comes first.
 */
#include "FtpSend.h"

#include <algorithm>
#include <thread>
#include <unordered_set>

#include "FileSet.h"
#include "FtpFileNames.h"
#include "Picons.h"
#include "SetFolder.h"
#include "SetSession.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

constexpr std::string_view kNotSent = "File \"%\" not sent to the Dreambox. File does not exist.";
constexpr std::string_view kPiconZip = "picon.zip";
constexpr std::string_view kRemotePiconZip = "/tmp/picon.zip";
constexpr std::string_view kNoCleanUp =
    "Could not retrieve the file list of \"%\" from the Dreambox. Unused bouquets are not removed.";

// One send on one connection: the steps between the connect and the closing.
class Send {
  public:
    Send(const FtpSettings& settings, const SendRequest& request, FtpReport& report)
        : s_(settings),
          q_(request),
          report_(report),
          local_(request.dir),
          ftp_(settings, TraceInto(report)) {}

    // False after a fatal step.
    bool run(SendResult& result);
    FtpClient& client() { return ftp_; }

  private:
    bool put(const std::string& name, const std::string& remoteFolder);
    bool putFrom(const std::filesystem::path& path, std::string_view remote, std::string_view shownName);
    bool userBouquets(const std::string& index, std::string_view suffix, bool& haveIndex);
    void cleanUp();
    void removeVersion2Lamedb();
    bool picons();
    std::string readLocal(const std::string& name);

    const FtpSettings& s_;
    const SendRequest& q_;
    FtpReport& report_;
    SetFolder local_;
    FtpClient ftp_;
    // What the user-bouquet folder held before the send, less the files sent since. It stays empty
    // after a failed listing, so the clean-up then finds nothing to remove.
    RemoteListing remaining_;
    // Lower-case names of every bouquet and alternatives file the sent indexes lead to.
    std::unordered_set<std::string> named_;
    // Set once the local index of that kind is found. While a flag is false, the clean-up leaves
    // remote files of that kind alone.
    bool haveTV_ = false;
    bool haveRadio_ = false;
};

// Takes the full remote path for the upload and a shorter name for the error line. The client's
// own error text goes to the run log only.
bool Send::putFrom(const std::filesystem::path& path, std::string_view remote, std::string_view shownName) {
    report_.step('i', "** Sending file \"%\" **", {remote});
    if (ftp_.store(path, remote)) return true;
    report_.step('e', "Error sending file \"%\" to the Dreambox.", {shownName});
    report_.verbatim(FtpTarget::RunLogOnly, 'e', ftp_.lastError());
    return false;
}

// The folder and name are joined as they stand, so the configured remote folders must end with a
// slash.
bool Send::put(const std::string& name, const std::string& remoteFolder) {
    return putFrom(local_.path(name), remoteFolder + name, name);
}

std::string Send::readLocal(const std::string& name) {
    try {
        return local_.read(name);
    } catch (const IoError& e) {
        report_.verbatim(FtpTarget::Both, 'e', e.what());
        return {};
    }
}

// The order matters: the remote listing is taken before the first upload, and the clean-up waits
// until every file has been sent. A send that breaks off therefore deletes nothing on the
// receiver.
bool Send::run(SendResult& result) {
    const FtpConnectOutcome connected = ConnectAndLogIn(ftp_, report_, 'e');
    result.connectFailed = connected.connectFailed;
    result.certificateRejected = connected.certificateRejected;
    if (!connected.loggedIn) return false;

    const std::string& ps = s_.pathServices;
    const std::string& pub = s_.pathUserBouquets;
    report_.step('i', "** Getting directory list % **", {pub + "*"});
    // A failed listing leaves nothing to clean up; the user is told so.
    if (auto listing = ftp_.list(pub + "*")) {
        remaining_ = RemoteListing(std::move(*listing));
    } else if (q_.cleanUp) {
        report_.step('w', kNoCleanUp, {pub});
        report_.verbatim(FtpTarget::RunLogOnly, 'w', ftp_.lastError());
    }

    // The services file is required, and so is "bouquets" for version 2: they are sent without
    // looking for them first. The lock file and the satellite files are sent if they exist
    // locally, but a failed upload of one is still fatal.
    if (!put(q_.servFilename, ps)) return false;
    if (local_.exists(q_.lockFilename) && !put(q_.lockFilename, ps)) return false;
    if (q_.version == 2 && !put("bouquets", ps)) return false;
    if (!userBouquets(q_.eplTVFilename, ".tv", haveTV_)) return false;
    if (!userBouquets(q_.eplRDFilename, ".radio", haveRadio_)) return false;
    for (const char* name : {"satellites.xml", "terrestrial.xml", "cables.xml"}) {
        if (local_.exists(name) && !put(name, s_.pathSatellites)) return false;
    }
    if (q_.cleanUp) cleanUp();
    // Not tied to the clean-up option: it runs for each version-2 send.
    if (q_.version == 2) removeVersion2Lamedb();
    // Picons go last, after the set itself is complete. Without a picon upload the result is true.
    return !q_.piconUpload || picons();
}

// Sends the index of one kind, then the bouquets it names and the alternatives those bouquets
// name. Files missing locally give a warning and the send goes on; a failed upload ends it.
bool Send::userBouquets(const std::string& index, std::string_view suffix, bool& haveIndex) {
    const std::string& pub = s_.pathUserBouquets;
    if (!local_.exists(index)) {
        report_.step('w', kNotSent, {index});
        return true;
    }
    haveIndex = true;
    if (!put(index, pub)) return false;

    std::vector<std::string> bouquets =
        IndexBouquetNames(readLocal(index), q_.version, suffix, index, report_);
    std::vector<std::string> alternatives;
    // Alternatives are found by reading the bouquets, so a bouquet that is missing locally is
    // skipped here. Several bouquets may name the same alternatives file; the search keeps it
    // once, in the order first met.
    for (const std::string& b : bouquets) {
        if (!local_.exists(b)) continue;
        for (std::string& a : AlternativesNamedIn(readLocal(b), suffix, b, report_)) {
            if (std::find(alternatives.begin(), alternatives.end(), a) == alternatives.end())
                alternatives.push_back(std::move(a));
        }
    }
    // Names are recorded before the existence check below, so that a file the index names but this
    // folder lacks is still kept on the receiver. Lower case makes the later comparison ignore
    // case.
    for (const auto* names : {&bouquets, &alternatives}) {
        for (const std::string& name : *names)
            named_.insert(LowerAscii(name));
    }
    for (const auto* names : {&bouquets, &alternatives}) {
        for (const std::string& name : *names) {
            if (!local_.exists(name)) {
                report_.step('w', kNotSent, {name});
                continue;
            }
            if (!put(name, pub)) return false;
            remaining_.erase(pub, name);
        }
    }
    return true;
}

// Removes the user bouquet and alternatives files the receiver holds and the sent set does not
// name. Only files of the user-bouquet folder, only of a kind whose index was sent, never one the
// sent index leads to (even when it was missing here and so not sent).
void Send::cleanUp() {
    const std::string& pub = s_.pathUserBouquets;
    std::vector<std::string> removed;
    // Bouquets go in the first pass and alternatives in the second. With the folder "/a/",
    // "/a/userbouquet.old.tv" is removed in pass 0 if a TV index was found and no index leads to
    // "userbouquet.old.tv".
    for (int pass = 0; pass < 2; ++pass) {
        const char* marker = pass == 0 ? "userbouquet." : "alternatives.";
        for (const std::string& entry : remaining_.entries()) {
            if (entry.find(marker) == std::string::npos) continue;
            bool tv = EndsWithNoCase(entry, ".tv");
            bool radio = EndsWithNoCase(entry, ".radio");
            if (!(tv && haveTV_) && !(radio && haveRadio_)) continue;
            // This prefix check must come before the cut: it proves the entry is at least as long
            // as pub, so substr cannot throw, and that the rest is the name within that folder.
            if (!StartsWithNoCase(entry, pub)) continue;
            std::string_view name = std::string_view(entry).substr(pub.size());
            if (!IsPlainFileName(name) || named_.count(LowerAscii(name)) != 0) continue;
            // An entry may be listed twice or contain both markers, which would bring it up again;
            // remembering it avoids a second delete.
            if (std::find(removed.begin(), removed.end(), entry) != removed.end()) continue;
            // A delete that fails is passed over without a message and does not affect the result
            // of the send.
            if (!ftp_.remove(entry)) continue;
            removed.push_back(entry);
            report_.step('i',
                         pass == 0 ? "Unused bouquet \"%\" removed from Dreambox."
                                   : "Unused alternative \"%\" removed from Dreambox.",
                         {entry});
        }
    }
}

// A version-2 receiver keeps no "lamedb": one left there would be read in place of the new set.
void Send::removeVersion2Lamedb() {
    // Lists the exact path to learn whether the file is there, so no delete is tried on an absent
    // file. Neither a failed listing nor a failed delete fails the send.
    std::string path = s_.pathServices + "lamedb";
    report_.step('i', "** Getting directory list % **", {path});
    auto listing = ftp_.list(path);
    if (listing && !listing->empty() && ftp_.remove(path))
        report_.step('i', "Unused lamedb file removed from Dreambox.");
}

// Builds the archive, uploads it and deletes the local copy. A packPicons function in the request
// takes the place of the built-in packing. No picon folder or no archive afterwards counts as
// success, since there is nothing to send.
bool Send::picons() {
    report_.step('i', "Compressing Picons");
    if (q_.packPicons) {
        q_.packPicons();
    } else if (!q_.piconFolder.empty()) {
        PreparePiconsforUpload(q_.piconFolder, report_);
    }
    std::filesystem::path zip = q_.piconFolder / std::string(kPiconZip);
    std::error_code ec;
    if (q_.piconFolder.empty() || !std::filesystem::is_regular_file(zip, ec)) return true;
    if (!putFrom(zip, kRemotePiconZip, kPiconZip)) return false;
    // The local archive is deleted after the upload and the wait; a failed upload returns earlier
    // and leaves it in place. An error from this delete is ignored.
    std::this_thread::sleep_for(std::chrono::milliseconds(q_.piconSettleMs));
    std::filesystem::remove(zip, ec);
    return true;
}

}  // namespace

// Runs on the worker and turns exceptions into a logged failure. Once connected, it disconnects
// even if run() failed, and a failed disconnect makes the whole send count as failed.
SendResult SendFileSet(const FtpSettings& settings, const SendRequest& request, FtpReport& report) {
    SendResult result;
    bool ok = false;
    try {
        Send send(settings, request, report);
        ok = send.run(result);
        if (!result.connectFailed && !send.client().disconnect()) {
            report.step('e', "Could not disconnect from Dreambox.");
            ok = false;
        }
    } catch (const std::exception& e) {
        report.verbatim(FtpTarget::Both, 'e', e.what());
        ok = false;
    }
    result.ok = ok;
    return result;
}

// The worker gets its own settings and request and a share of the report, so the caller's objects
// may change or go away while it runs. The caller can start a second attempt from the same
// request.
std::future<SendResult> StartSend(FtpSettings settings, SendRequest request,
                                  std::shared_ptr<FtpReport> report) {
    return std::async(std::launch::async,
                      [settings = std::move(settings), request = std::move(request),
                       report = std::move(report)] { return SendFileSet(settings, request, *report); });
}

namespace {

// Settles unsaved changes: Yes saves (a failed save sends nothing), No sends what is on disk.
bool SettleUnsavedChanges(FtpContext& ctx, FtpLogSink& sink) {
    if (!ctx.session.changed()) return true;
    Answer a =
        ctx.ui.ask(BoxKind::Warning,
                   sink.tr("There are changes made that are not yet saved!~You have to save them before they "
                           "can be transferred to the Dreambox!~~Save them now?"),
                   Buttons::YesNoCancel);
    if (a == Answer::Cancel) return false;
    // No goes on without saving; Yes goes on only if the save succeeded.
    return a != Answer::Yes || ctx.session.save();
}

// The closing text of a fast upload after its quick action ran.
std::string RunQuickAction(const SendOptions& o, ReceiverActions& actions, FtpLogSink& sink) {
    // Returns the second half of a sentence, which SendButton joins to its success text. Nothing
    // leaves the switch and takes the text below it.
    switch (o.quickAction) {
        case QuickAction::Reload:
            actions.reloadSettings();
            return sink.tr("and a reload command is issued.");
        case QuickAction::Reboot:
            actions.reboot();
            return sink.tr("and a reboot command is issued.");
        case QuickAction::CustomCommand:
            actions.runCustomCommand();
            return sink.tr("and custom command \"%\" is issued", {o.userTelnetCmd});
        case QuickAction::Nothing:
            break;
    }
    return sink.tr(
        "but NO further reload or reboot command was issued (as is configured on the options panel).");
}

}  // namespace

// Returns true once the files are on the receiver; the actions that follow do not change the
// result. Boxes for transfer failures are shown in quick mode; otherwise those failures are found
// in the logs.
bool SendButton(FtpContext& ctx, const std::string& dir, const SendOptions& o, ReceiverActions& actions) {
    FtpLogSink sink = ctx.sink();
    UiPort& ui = ctx.ui;
    if (!SettleUnsavedChanges(ctx, sink)) return false;
    if (dir.empty()) {
        ui.message(BoxKind::Error,
                   sink.tr("You must select a local directory before you can transfer the files "
                           "from your PC to the Dreambox."));
        return false;
    }
    if (!IsExistingFolder(dir)) {
        ui.message(
            BoxKind::Error,
            sink.tr("Directory \"%\" does not exist on your PC. Please first select a valid directory.",
                    {dir}));
        return false;
    }
    FileSet& set = ctx.session.set();
    SetFolder folder(dir);
    // With no set loaded, the version is taken from the folder: 4 if it holds "lamedb", else 2.
    // This has to precede the checks below, which read the version and file names from the set.
    if (!ctx.session.loaded()) SetVersionDefaults(set, folder.exists("lamedb") ? 4 : 2, ui);
    // Reports a missing file in a box and in the run log, and returns false so that the checks can
    // return its result directly.
    auto missing = [&](std::string_view what) {
        std::string text = sink.tr("Directory \"%\" contains no \"%\" file.", {dir, what});
        ui.message(BoxKind::Error, text);
        ui.log('e', text);
        return false;
    };
    if (!folder.exists(set.ServFilename)) return missing("services or lamedb");
    if (set.SettingsVersion == 2 && !folder.exists("bouquets")) return missing("bouquets");

    SendRequest request;
    request.dir = dir;
    request.version = set.SettingsVersion;
    request.servFilename = set.ServFilename;
    request.eplTVFilename = set.EplTVFilename;
    request.eplRDFilename = set.EplRDFilename;
    request.lockFilename = set.lockFilename();
    request.cleanUp = o.cleanUp;
    // Needs both the option and a remote picon path. The same value later decides whether the
    // receiver is told to unpack, so unpacking is not requested for an archive that was not asked
    // for.
    const bool piconUpload = o.piconUpload && !ctx.settings.remotePathPicons.empty();
    request.piconUpload = piconUpload;
    request.piconFolder = o.piconFolder;
    request.packPicons = o.packPicons;

    SendResult result;
    // A second attempt is made only if the first was refused over the certificate and
    // OfferCertificateTrust returned true. Each attempt has its own report, so messages of the
    // first are not mixed into the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto report = std::make_shared<FtpReport>();
        auto pending = StartSend(ctx.settings, request, report);
        result = AwaitTransfer(pending, *report, sink);
        if (!result.certificateRejected || attempt == 1 || !OfferCertificateTrust(ctx)) break;
    }
    ui.processEvents();
    if (result.connectFailed) {
        if (o.quick) ui.message(BoxKind::Error, sink.tr(kFtpNotConnected));
        return false;
    }
    if (!result.ok) {
        if (o.quick) {
            ui.message(BoxKind::Error,
                       sink.tr("There were errors tranferring the files to the Dreambox.~Check the "
                               "log for more information."));
        }
        return false;
    }

    std::string success = sink.tr(kSendSucceeded);
    // With autoReload the success text is neither logged nor shown; the quick action below still
    // runs, but its closing box is left out too.
    if (!o.autoReload) ui.log('i', success);
    if (!o.quick && ctx.showResultMsg && !o.autoReload) {
        ui.message(BoxKind::Info,
                   success + "\n\n" +
                       sink.tr("To activate the changes you must select \"Reload\" or \"Reboot settings in "
                               "Dreambox\"!"));
    }
    if (o.quick) {
        std::string closing = RunQuickAction(o, actions, sink);
        ui.processEvents();
        if (!o.autoReload) {
            std::string head = success;
            // Dropping the full stop lets the closing phrase continue the sentence: "Sent." and
            // "and a reload command is issued." become "Sent and a reload command is issued."
            if (!head.empty() && head.back() == '.') head.pop_back();
            ui.message(BoxKind::Info, head + " " + closing);
        }
    }
    if (set.SettingsVersion > 2 && o.autoReload) actions.reloadSettings();
    if (piconUpload) actions.unpackPicons();
    return true;
}

// Takes the options by value, so setting quick changes this copy and not the caller's.
bool FastUpload(FtpContext& ctx, const std::string& dir, SendOptions options, ReceiverActions& actions) {
    ctx.ui.processEvents();
    // An empty service list is taken as no set loaded, and the upload is refused before the
    // toolbar is touched.
    if (ctx.session.set().cdsSERV.size() == 0) {
        ctx.ui.message(BoxKind::Error, ctx.ui.tr("There is no file-set loaded to upload to the Dreambox."));
        return false;
    }
    options.quick = true;
    ctx.ui.setToolbarEnabled(false);
    bool ok = SendButton(ctx, dir, options, actions);
    ctx.ui.setToolbarEnabled(true);
    return ok;
}

}  // namespace kestrova
