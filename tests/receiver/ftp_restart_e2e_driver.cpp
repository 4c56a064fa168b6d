// The real program with a user's receive and "Restart Enigma2" added: once the window is up, the
// FTP dialog is opened from the toolbar and the set received (the restart button shows for a
// version-4 set only); the dialog is opened again, "Restart Enigma2" pressed, and the dialog
// closed once the telnet command ended. The telnet port is the test shell's
// (KESTROVA_E2E_TELNET_PORT). For tests/peers/e2e_ftp_restart.py.
#include <QPushButton>
#include <QTimer>

#include "EditingLists.h"
#include "FtpCommands.h"
#include "Startup.h"
#include "TFormFTP.h"
#include "TFormMain.h"
#include "WebCommandsUi.h"
#include "e2e_state_dump.h"
#include "ui_TFormFTP.h"
#include "ui_TFormMain.h"

using namespace kestrova;
using namespace kestrova::ui;

namespace {

bool LogHas(FtpCommands& commands, const std::string& text) {
    for (const auto& line : commands.ftpLog().lines())
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

void CloseWhenRestartEnded(TFormMain& main, FtpCommands& commands, int waited) {
    QTimer::singleShot(100, &commands, [&main, &commands, waited] {
        const bool ended = LogHas(commands, "Telnet status: Disconnected") || waited > 150;
        if (!ended) {
            CloseWhenRestartEnded(main, commands, waited + 1);
            return;
        }
        commands.formFTP()->form().bBack->click();
        QTimer::singleShot(300, &main, [&main] { main.setProperty("kestrovaTestBusy", false); });
    });
}

void RestartWhenShown(TFormMain& main, FtpCommands& commands) {
    QTimer::singleShot(50, &commands, [&main, &commands] {
        if (!main.isVisible() || main.OnStart()) {
            RestartWhenShown(main, commands);
            return;
        }
        TFormFTP* form = commands.formFTP();
        QTimer::singleShot(200, form, [form] { form->form().bReceive->click(); });
        // The receive closes the dialog; then it is opened again for the restart.
        main.action("tbFTP")->trigger();
        QTimer::singleShot(200, form, [&main, &commands, form] {
            form->form().bEnigma2Restart->click();
            CloseWhenRestartEnded(main, commands, 0);
        });
        main.action("tbFTP")->trigger();
        main.repaint();
    });
}

}  // namespace

int main(int argc, char** argv) {
    return RunKestrova(argc, argv, &MakeEditingLists, [](TFormMain& main, ShellContext& context) {
        kestrova::ui::test::ScheduleStateDump(main);
        FtpCommands* commands = InstallFtpCommands(main, context);
        InstallWebCommands(main);
        commands->setTelnetPort(qEnvironmentVariableIntValue("KESTROVA_E2E_TELNET_PORT"));
        main.setProperty("kestrovaTestBusy", true);
        RestartWhenShown(main, *commands);
    });
}
