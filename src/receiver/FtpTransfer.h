#pragma once
// What the FTP commands (receive, send, fast download and upload) share: the program's side of a
// transfer, the wait for the worker, and the receiver commands that follow a send.
//
// A command runs on the UI thread. Its network part runs on a worker thread with a copy of the
// settings and of the few set values it needs; the worker never touches the loaded set. While the
// command waits it delivers the worker's messages to the FTP log and the run log and lets the
// windows paint (UiPort::processEvents); the result is applied on the UI thread.
#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "FtpClient.h"
#include "FtpLog.h"
#include "Options.h"
#include "UiPort.h"

namespace kestrova {

class SetSession;

struct FtpContext {
    // Connection and receiver folders, filled by the shell from the configuration and the keyring.
    FtpSettings settings;
    FileSetOptions& options;
    SetSession& session;
    UiPort& ui;
    FtpLog& ftpLog;
    // The FTP dialog's translation ("FormFTP"); boxes of the main window's commands use ui.tr.
    FtpTranslate translate;
    // "ShowResultMessages".
    bool showResultMsg = true;
    // Asked when the receiver's TLS certificate is not trusted, with its SHA-256 fingerprint
    // (lower-case hex) and whether it would replace the pin the profile holds. True trusts exactly
    // that certificate: the transfer is tried once more with it pinned (settings.trust), and the
    // shell keeps the pin in the profile. Null: never asked.
    std::function<bool(const std::string& sha256, bool replacesPin)> trustCertificate = {};

    FtpLogSink sink() { return FtpLogSink{ftpLog, ui, translate}; }
};

// Waits for a worker's result, delivering its messages and letting the windows paint meanwhile.
template <class Result>
Result AwaitTransfer(std::future<Result>& result, FtpReport& report, FtpLogSink& sink) {
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        sink.deliver(report);
        sink.ui.processEvents();
    }
    sink.deliver(report);
    return result.get();
}

// What makes the receiver take a sent set, and the picon unpacking: the telnet and web-interface
// commands fill these in; until then each does nothing.
class ReceiverActions {
  public:
    virtual ~ReceiverActions() = default;
    // The list reload (the "Reload settings on Dreambox" button).
    virtual void reloadSettings() {}
    // The "Reboot Dreambox" button.
    virtual void reboot() {}
    // The "Send custom Telnet command" button.
    virtual void runCustomCommand() {}
    // The telnet session that unpacks "/tmp/picon.zip" into the receiver's picon folder.
    virtual void unpackPicons() {}
};

// What a fast upload does after a successful send ("QuickFTP Reload", "QuickFTP Reboot",
// "QuickFTP Custom Command", "QuickFTP Nothing", the first that is on).
enum class QuickAction { Reload, Reboot, CustomCommand, Nothing };

// The protocol trace of a transfer's client: commands (the password masked) to both logs, the
// server's replies to the run log only.
FtpClient::Trace TraceInto(FtpReport& report);

// After a transfer failed on an untrusted certificate: reads the receiver's fingerprint (before any
// login) and asks ctx.trustCertificate; true when the user trusts it, which pins it in ctx.settings.
bool OfferCertificateTrust(FtpContext& ctx);

inline constexpr std::string_view kFtpNotConnected =
    "Could not connect to Dreambox. Check IP Address, network settings and status of Dreambox.";

// The server refused a plain session: it wants TLS.
inline constexpr std::string_view kFtpNeedsTls =
    "The Dreambox FTP server only accepts a connection over SSL/TLS.~Tick \"SSL/TLS\" beside the FTP port "
    "on the options panel and try again.";

// A transfer's connect and login, with its steps logged; failures with the given severity.
struct FtpConnectOutcome {
    bool loggedIn = false;
    bool connectFailed = false;
    bool certificateRejected = false;  // the connect failed on an untrusted certificate
};
FtpConnectOutcome ConnectAndLogIn(FtpClient& ftp, FtpReport& report, char failureSeverity);

// The local folder exists.
bool IsExistingFolder(const std::string& dir);

}  // namespace kestrova
