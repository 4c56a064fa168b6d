#include "FtpCommands.h"

#include <QApplication>

#include <QAction>
#include <QPushButton>

#include "ListReload.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "ReceiverSettings.h"
#include "SendFollowUp.h"
#include "TFormFTP.h"
#include "WebActions.h"
#include "ui_TFormFTP.h"

namespace kestrova::ui {

namespace {

// Translation as the calling window, for messages with their arguments in a vector.
FtpTranslate TranslateAs(const Translator& translator, std::string window) {
    return [&translator, window = std::move(window)](std::string_view english,
                                                     const std::vector<std::string>& a) -> std::string {
        switch (a.size()) {
            case 0:
                return translator.ztLngTrns(window, english);
            case 1:
                return translator.ztLngTrns(window, english, {a[0]});
            case 2:
                return translator.ztLngTrns(window, english, {a[0], a[1]});
            case 3:
                return translator.ztLngTrns(window, english, {a[0], a[1], a[2]});
            default:
                return translator.ztLngTrns(window, english, {a[0], a[1], a[2], a[3]});
        }
    };
}

}  // namespace

FtpCommands::FtpCommands(TFormMain& main, ShellContext& context)
    : QObject(&main), main_(main), context_(context) {
    // Results of the web and telnet workers come back on the UI thread.
    PostToUi post = [this](std::function<void()> f) {
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    };
    web_ = std::make_unique<WebWorker>(post);
    telnet_ = std::make_unique<TelnetRunner>(post);
    ftpLog_.onChanged = [this] { emit ftpLogChanged(); };
}

FtpCommands::~FtpCommands() {
    // The workers end before the log they write to, and so does the dialog that shows it (both are
    // the main window's children, and this one may go first).
    telnet_.reset();
    web_.reset();
    delete form_.data();
}

TFormFTP* FtpCommands::formFTP() {
    if (!form_) form_ = new TFormFTP(*this, &main_);
    return form_;
}

ReceiverLogSink& FtpCommands::dialogSink() {
    return logLines_;
}

void FtpCommands::LogLines::addLine(std::string_view text, LineColour colour) {
    log.append(std::string(text), colour == LineColour::Red ? FtpLog::Kind::Error : FtpLog::Kind::Step);
}

FtpContext FtpCommands::context(std::string_view window) {
    options_ = main_.config().fileSetOptions();
    options_.AppVersion = context_.appVersion;
    FtpContext ctx{FtpSettingsFromConfig(main_.config(), main_.settings()),
                   options_,
                   main_.session(),
                   main_.port(),
                   ftpLog_,
                   TranslateAs(main_.translator(), std::string(window))};
    ctx.showResultMsg = main_.config().ShowResultMsg;
    ctx.trustCertificate = [this](const std::string& sha256, bool replacesPin) {
        return trustCertificate(sha256, replacesPin, false);
    };
    return ctx;
}

bool FtpCommands::trustCertificate(const std::string& sha256, bool replacesPin, bool web) {
    std::string fingerprint = FormatFingerprint(sha256);
    std::string question =
        replacesPin ? main_.ztLngTrns(
                          "The Dreambox now presents a different TLS certificate than the one you "
                          "trusted.~SHA-256 fingerprint:~%~~Trust this certificate for profile \"%\"?",
                          {fingerprint, ToBytes(main_.config().ProfilesName)})
                    : main_.ztLngTrns(
                          "The TLS certificate of the Dreambox is not trusted.~SHA-256 "
                          "fingerprint:~%~~Trust this certificate for profile \"%\"?",
                          {fingerprint, ToBytes(main_.config().ProfilesName)});
    if (main_.port().ask(BoxKind::Warning, question, Buttons::YesNo) != Answer::Yes) return false;
    if (web) {
        StorePinnedWebFingerprint(main_.settings(), main_.config(), sha256);
    } else {
        StorePinnedFingerprint(main_.settings(), main_.config(), sha256);
    }
    main_.port().logTr('i', "TLS certificate % trusted for profile \"%\".",
                       {fingerprint, ToBytes(main_.config().ProfilesName)});
    return true;
}

SendOptions FtpCommands::sendOptions(bool quick) {
    const Config& c = main_.config();
    TFormFTP* form = formFTP();
    SendOptions o;
    o.cleanUp = form->cleanUpTicked();
    o.autoReload = form->autoReloadTicked();
    o.piconUpload = form->piconUploadTicked();
    o.quick = quick;
    o.quickAction =
        ChooseQuickAction({c.QuickFTPReload, c.QuickFTPReboot, c.QuickFTPCustomCmd, c.QuickFTPNothing});
    o.userTelnetCmd = ToBytes(c.UserTelnetCmd);
    o.piconFolder = ToBytes(c.ProfilePathPicons.isEmpty() ? c.LocalPathPicons : c.ProfilePathPicons);
    return o;
}

// --- commands of the main window --------------------------------------------------------------

void FtpCommands::tbFTPClick() {
    if (busy_) return;
    formFTP()->exec();
}

bool FtpCommands::tbFFTPDownClick() {
    return exclusive([this] {
        FtpContext ctx = context("FormMain");
        return FastDownload(ctx, main_.lastUsedDirectory());
    });
}

bool FtpCommands::tbFFTPUpClick() {
    return exclusive([this] {
        FtpContext ctx = context("FormMain");
        return FastUpload(ctx, main_.session().set().Dir, sendOptions(true), *this);
    });
}

// --- what follows a send ----------------------------------------------------------------------

std::function<void()> FtpCommands::showBusy() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPointer<TFormFTP> form = form_;
    if (form) form->form().bBack->setEnabled(false);
    return [form] {
        QApplication::restoreOverrideCursor();
        if (form) form->form().bBack->setEnabled(true);
    };
}

void FtpCommands::reloadSettings() {
    const FileSet& set = main_.session().set();
    const int version = set.SettingsVersion;
    const bool blackList = set.BlackList;
    std::function<void()> done = showBusy();
    WebSettings web = WebSettingsFromConfig(main_.config(), main_.settings());
    auto reload = [this, version, blackList, done](WebSettings settings) {
        StartReload(*web_, main_.port(), &dialogSink(), std::move(settings), version, blackList,
                    [done](bool) { done(); });
    };
    if (!web.ssl) {
        reload(std::move(web));
        return;
    }
    // Over HTTPS the receiver's certificate is checked first (nothing is sent to a peer that fails
    // it): an untrusted one gets the same trust question as the FTP client's.
    web_->run<std::optional<std::string>>(
        [web](WebSession&) -> std::optional<std::string> {
            HttpResult probe = WebClient(web, ReloadTimeouts(4)).send(MakeRequest(WebRequest::Signal), {});
            if (!IsCertificateFailure(probe.code)) return std::nullopt;
            return ReadWebCertificate(web);
        },
        [this, web, reload](std::optional<std::string> sha256) mutable {
            const std::string held = NormalizeFingerprint(web.trust.pinnedSha256);
            if (sha256 && *sha256 != held && trustCertificate(*sha256, !held.empty(), true))
                web.trust.pinnedSha256 = *sha256;
            reload(std::move(web));
        });
}

void FtpCommands::telnet(TelnetCommand command, bool busyUi) {
    const Config& c = main_.config();
    WebSettings web = WebSettingsFromConfig(c, main_.settings());
    web.telnetPort = telnetPort_;
    std::function<void()> done = busyUi ? showBusy() : std::function<void()>();
    telnet_->start(main_.port(), &dialogSink(), TelnetEndpointFor(web), command,
                   TelnetParamsFor(web, ToBytes(c.UserTelnetCmd), ToBytes(c.DreamboxCmdPrompt),
                                   ToBytes(c.RemotePathPicons)),
                   TelnetLimits{}, [done](const TelnetOutcome&) {
                       if (done) done();
                   });
}

void FtpCommands::reboot() {
    telnet(TelnetCommand::Reboot, false);
}

void FtpCommands::runCustomCommand() {
    telnet(TelnetCommand::UserCommand, true);
}

void FtpCommands::unpackPicons() {
    telnet(TelnetCommand::PiconUnzip, false);
}

void FtpCommands::restartEnigma2() {
    telnet(TelnetCommand::Enigma2Restart, false);
}

// --- wiring -----------------------------------------------------------------------------------

FtpCommands* InstallFtpCommands(TFormMain& main, ShellContext& context) {
    auto* commands = new FtpCommands(main, context);
    commands->setObjectName("FtpCommands");
    commands->formFTP();
    main.addCommands(commands,
                     {
                         {{"tbFTP", "fmFTP"}, [commands] { commands->tbFTPClick(); }},
                         {{"tbFFTPDown", "fmFFTPDown"}, [commands] { commands->tbFFTPDownClick(); }},
                         {{"tbFFTPUp", "fmFFTPUp"}, [commands] { commands->tbFFTPUpClick(); }},
                     });
    return commands;
}

}  // namespace kestrova::ui
