/*
 * Connects the main window's FTP menu items and buttons to the dialog and the fast transfers, and
 * carries out what a send asks for afterwards on the receiver. Each transfer gets a context built
 * from the configuration of that moment, and the busy mark keeps a second one from starting. List
 * reloads go through the web worker and the other receiver commands through the telnet runner;
 * both write to the same log as the transfers and report back through this object's event loop.
 */
#include "FtpCommands.h"

#include <QApplication>

#include <QAction>
#include <QPushButton>

#include "CertificateTrust.h"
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
    // The translator is held by reference and must outlive the returned function; the window name
    // is moved in, so the caller's string may go.
    return [&translator, window = std::move(window)](std::string_view english,
                                                     const std::vector<std::string>& a) -> std::string {
        // A braced argument list has its length fixed when compiled, while the vector's is known
        // only at run time, so each count needs its own call. Three arguments take case 3, for
        // example; the default case passes a[0] to a[3].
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
        // With this object as the context, the call waits for the event loop of its thread, and Qt
        // discards it if the object is destroyed first.
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    };
    web_ = std::make_unique<WebWorker>(post, WindowWebTrust(main));
    telnet_ = std::make_unique<TelnetRunner>(post);
    ftpLog_.onChanged = [this] { emit ftpLogChanged(); };
}

FtpCommands::~FtpCommands() {
    // The workers end before the log they write to, and so does the dialog that shows it (both are
    // the main window's children, and this one may go first).
    telnet_.reset();
    web_.reset();
    // The pointer is null if the main window has already deleted the dialog, and deleting null
    // does nothing.
    delete form_.data();
}

TFormFTP* FtpCommands::formFTP() {
    // The pointer clears itself when the dialog is deleted, so the next call would make a new one.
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
    // Read afresh on each call, so a changed configuration counts from the next command on.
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
        // The last false stores the pin for FTP, not for the web interface.
        return AskToTrustCertificate(main_, sha256, replacesPin, false);
    };
    return ctx;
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
    // The profile's own picon folder wins; the general one is used only while the profile's is
    // empty.
    o.piconFolder = ToBytes(c.ProfilePathPicons.isEmpty() ? c.LocalPathPicons : c.ProfilePathPicons);
    return o;
}

// --- commands of the main window --------------------------------------------------------------

void FtpCommands::tbFTPClick() {
    if (busy_) return;
    formFTP()->exec();
}

bool FtpCommands::tbFFTPDownClick() {
    // False means either that another command was running or that the download itself returned
    // false.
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
    // Qt keeps override cursors on a stack, so the returned function must be called exactly once
    // for each call of this one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The captured pointer becomes null if the dialog goes while the command runs; the cursor is
    // restored even then.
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
    // Over HTTPS an untrusted certificate gets the trust question on the way (the worker's).
    StartReload(*web_, main_.port(), &dialogSink(), WebSettingsFromConfig(main_.config(), main_.settings()),
                version, blackList, [done](bool) { done(); });
}

void FtpCommands::telnet(TelnetCommand command, bool busyUi) {
    const Config& c = main_.config();
    WebSettings web = WebSettingsFromConfig(c, main_.settings());
    // Must come before TelnetEndpointFor, which takes its values from these settings.
    web.telnetPort = telnetPort_;
    // Without busyUi this stays empty, and calling an empty std::function throws, hence the test
    // in the callback.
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
    // Of the telnet commands here, only this one shows the busy cursor and blocks "Back".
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
    // Owned by the main window, its parent, so callers must not delete the returned pointer.
    auto* commands = new FtpCommands(main, context);
    commands->setObjectName("FtpCommands");
    // Builds the dialog without showing it; a fast upload reads its check boxes even if the user
    // has never opened it.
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
