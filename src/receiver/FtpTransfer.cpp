/*
 * Opens and logs in an FTP transfer, and lets the user pin a receiver certificate that was not
 * trusted. ConnectAndLogIn turns the client's result into log steps and flags, and its
 * certificateRejected flag marks the case OfferCertificateTrust is meant for. An accepted
 * fingerprint is stored in ctx.settings, so the next attempt has to take its settings from there
 * and not from an earlier copy.
 */
#include "FtpTransfer.h"

#include "TlsTrust.h"

#include <filesystem>

namespace kestrova {

FtpClient::Trace TraceInto(FtpReport& report) {
    // The report is captured by reference, so it must outlive the client that holds this trace.
    return [&report](bool command, std::string_view line) {
        report.verbatim(command ? FtpTarget::Both : FtpTarget::RunLogOnly, 'i',
                        (command ? "> " : "< ") + std::string(line), true);
    };
}

bool OfferCertificateTrust(FtpContext& ctx) {
    if (!ctx.trustCertificate || !ctx.settings.tls) return false;
    std::string url = "ftp://" + UrlHost(ctx.settings.host) + ":" + ctx.settings.port + "/";
    bool ipv6 = ctx.settings.ipv6;
    // The worker gets its own copies of url and ipv6 and never reads ctx, which stays with the UI
    // thread while events are processed.
    auto pending = std::async(std::launch::async, [url, ipv6] { return PeerCertificateSha256(url, ipv6); });
    while (pending.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        ctx.ui.processEvents();
    std::optional<std::string> sha256 = pending.get();
    if (!sha256) return false;
    std::string held = NormalizeFingerprint(ctx.settings.trust.pinnedSha256);
    // The pin already matches, so asking again could change nothing.
    if (*sha256 == held) return false;
    if (!ctx.trustCertificate(*sha256, !held.empty())) return false;
    ctx.settings.trust.pinnedSha256 = *sha256;
    return true;
}

// Only Ok sets loggedIn; a refused login or a demand for TLS leaves every flag false, and the log
// alone tells them apart.
FtpConnectOutcome ConnectAndLogIn(FtpClient& ftp, FtpReport& report, char failureSeverity) {
    FtpConnectOutcome out;
    switch (ftp.connect()) {
        case FtpConnectResult::ConnectFailed:
            report.step(failureSeverity, kFtpNotConnected);
            report.verbatim(FtpTarget::RunLogOnly, failureSeverity, ftp.lastError());
            out.connectFailed = true;
            out.certificateRejected = IsCertificateFailure(ftp.lastCode());
            break;
        case FtpConnectResult::LoginFailed:
            report.step(failureSeverity, "Could not login to Dreambox. Check username and password.");
            report.verbatim(FtpTarget::RunLogOnly, failureSeverity, ftp.lastError());
            break;
        case FtpConnectResult::EncryptionRequired:
            report.step(failureSeverity, kFtpNeedsTls);
            break;
        case FtpConnectResult::Ok:
            report.step('i', "Dreambox response: %", {ftp.loginMessage()});
            out.loggedIn = true;
            break;
    }
    return out;
}

bool IsExistingFolder(const std::string& dir) {
    std::error_code ec;
    // The error_code overload makes a file system error count as "no folder" instead of throwing.
    return !dir.empty() && std::filesystem::is_directory(dir, ec);
}

}  // namespace kestrova
