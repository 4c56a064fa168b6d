#pragma once
// The main window's FTP commands: the FTP dialog ("FTP..."), the fast download and the fast upload,
// and what follows a send on the receiver (list reload, reboot, the user's command, the picon
// unpacking). Transfers run on a worker while the windows keep painting; the FTP log is one for the
// run and is written also while the dialog is hidden.
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <string_view>

#include "FtpLog.h"
#include "FtpSend.h"
#include "FtpTransfer.h"
#include "TFormMain.h"
#include "TelnetClient.h"
#include "WebWorker.h"

namespace kestrova::ui {

class TFormFTP;

class FtpCommands : public QObject, public ReceiverActions {
    Q_OBJECT
  public:
    FtpCommands(TFormMain& main, ShellContext& context);
    ~FtpCommands() override;

    TFormMain& main() { return main_; }
    ShellContext& shell() { return context_; }
    FtpLog& ftpLog() { return ftpLog_; }
    TFormFTP* formFTP();

    // "FTP...": shows the dialog modally.
    void tbFTPClick();
    // "Fast FTP Download" and "Fast FTP Upload".
    bool tbFFTPDownClick();
    bool tbFFTPUpClick();

    // The FTP log got a line or was cleared (its listeners go with them).
  signals:
    void ftpLogChanged();

  public:
    // A command runs; another one started meanwhile is ignored.
    bool busy() const { return busy_; }

    // The context of one command: the connection values of the configuration now, messages
    // translated as `window` ("FormFTP" or "FormMain").
    FtpContext context(std::string_view window);
    // The send's options from the dialog's check boxes (as they were when it was last shown).
    SendOptions sendOptions(bool quick);
    // Runs a command with the busy mark set; false when another one runs.
    template <class F>
    bool exclusive(F&& f) {
        if (busy_) return false;
        busy_ = true;
        bool ok = f();
        busy_ = false;
        return ok;
    }

    // ReceiverActions.
    void reloadSettings() override;
    void reboot() override;
    void runCustomCommand() override;
    void unpackPicons() override;
    // "Restart Enigma2".
    void restartEnigma2();

    // The receiver's telnet port (23; the end-to-end drivers point it at their own shell).
    void setTelnetPort(int port) { telnetPort_ = port; }

  private:
    // Runs a telnet command; with busyUi the busy cursor shows and the dialog's "Back" is disabled
    // until it ends, also when it fails.
    void telnet(TelnetCommand command, bool busyUi);
    // The busy cursor and the disabled "Back" while a receiver command runs; the returned call
    // restores both.
    std::function<void()> showBusy();
    ReceiverLogSink& dialogSink();

    TFormMain& main_;
    ShellContext& context_;
    FtpLog ftpLog_;
    // The file-set values of the configuration at the start of the current command.
    FileSetOptions options_;
    // The web and telnet commands' lines into the same FTP log.
    struct LogLines : ReceiverLogSink {
        explicit LogLines(FtpLog& target) : log(target) {}
        void addLine(std::string_view text, LineColour colour) override;
        FtpLog& log;
    } logLines_{ftpLog_};
    QPointer<TFormFTP> form_;
    std::unique_ptr<WebWorker> web_;
    std::unique_ptr<TelnetRunner> telnet_;
    bool busy_ = false;
    int telnetPort_ = 23;
};

// Creates the FTP commands for the main window and connects its FTP menu items and toolbar
// buttons to them.
FtpCommands* InstallFtpCommands(TFormMain& main, ShellContext& context);

}  // namespace kestrova::ui
