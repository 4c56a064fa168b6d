// The real program (its start-up, main window, lists and receiver commands) with a user's FTP
// receive added: once the window is up (start-up runs nested event loops while it reads the
// keyring), the FTP dialog is opened from the toolbar and its receive button clicked; the
// program's own state dump and screenshot follow. For tests/peers/e2e_ftp_receive.py.
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "EditingLists.h"
#include "FtpCommands.h"
#include "Startup.h"
#include "TFormFTP.h"
#include "TFormMain.h"
#include "WebCommandsUi.h"
#include "e2e_state_dump.h"
#include "ui_TFormFTP.h"

using namespace kestrova;
using namespace kestrova::ui;

namespace {

void ReceiveWhenShown(TFormMain& main, FtpCommands& commands) {
    QTimer::singleShot(50, &commands, [&main, &commands] {
        if (!main.isVisible() || main.OnStart()) {
            ReceiveWhenShown(main, commands);
            return;
        }
        TFormFTP* form = commands.formFTP();
        QTimer::singleShot(200, form, [form] { form->form().bReceive->click(); });
        main.action("tbFTP")->trigger();
        // The window repaints where the dialog was before the check takes its picture.
        main.repaint();
        QTimer::singleShot(500, &main, [&main] { main.setProperty("kestrovaTestBusy", false); });
    });
}

}  // namespace

int main(int argc, char** argv) {
    return RunKestrova(argc, argv, &MakeEditingLists, [](TFormMain& main, ShellContext& context) {
        kestrova::ui::test::ScheduleStateDump(main);
        FtpCommands* commands = InstallFtpCommands(main, context);
        InstallWebCommands(main);
        // The start-up state dump waits for the receive.
        main.setProperty("kestrovaTestBusy", true);
        ReceiveWhenShown(main, *commands);
    });
}
