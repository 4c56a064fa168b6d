// The real program (its start-up, main window, lists and receiver commands) with a user's zap
// added: once the window is up, a services-list row is clicked and the zap key pressed; when the
// zap has ended and the active-service line shows the receiver's answer, the program's own state
// dump and screenshot follow. Prints "name=value" lines for tests/peers/e2e_web_active.py.
//
// Environment: KESTROVA_E2E_ZAP_ROW (the first row to try, default 3), KESTROVA_E2E_ZAP_EXPECT (a text the
// line must show after the zap), besides the program's own.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "EditingLists.h"
#include "FtpCommands.h"
#include "Startup.h"
#include "TFormMain.h"
#include "WebCommandsUi.h"
#include "WebRequests.h"
#include "e2e_driver_support.h"
#include "e2e_state_dump.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

int gRow = 3;
QString gExpect;

void ZapByKey(TFormMain& main, WebCommandsUi& web) {
    struct Done {
        TFormMain& main;
        ~Done() { main.setProperty("kestrovaTestBusy", false); }
    } done{main};
    if (!QTest::qWaitForWindowExposed(&main)) {
        Out("zap.error", "window not shown");
        return;
    }
    MainForm f = FormOf(main);
    auto& lists = static_cast<EditingLists&>(main.lists());
    QTableView* serv = f.lvServ;
    // The first row from the given one on with a name.
    int row = gRow;
    while (row < serv->model()->rowCount() &&
           serv->model()->index(row, 0).data().toString().trimmed().isEmpty())
        ++row;
    const QModelIndex index = serv->model()->index(row, 0);
    if (!index.isValid()) {
        Out("zap.error", "no such row");
        return;
    }
    serv->scrollTo(index);
    QTest::mouseClick(serv->viewport(), Qt::LeftButton, {}, serv->visualRect(index).center());
    if (lists.services().selectedCount() != 1) {
        Out("zap.error", "row not selected");
        return;
    }
    const ServiceRow& s = lists.services().service(lists.services().selection().front());
    Out("zap.name", s.servName);
    Out("zap.ref", ServiceReference({s.servType, s.servSID, s.servTSID, s.servNID, s.servUniq, false}));
    QTest::keyClick(serv, Qt::Key_Z, Qt::ControlModifier);  // the default zap key
    Out("zap.started", web.zapping() ? "1" : "0");
    Out("zap.toolbarDisabled", f.ToolBar1->isEnabled() ? "0" : "1");
    Out("zap.ended", WaitFor([&] { return !web.zapping(); }, 20000) ? "1" : "0");
    Out("zap.toolbarEnabled", f.ToolBar1->isEnabled() ? "1" : "0");
    auto* info = main.findChild<QLabel*>("_ZapInfo");
    auto showsAnswer = [&] {
        return info->isVisible() && (gExpect.isEmpty() || info->text().contains(gExpect));
    };
    const bool shown = info && WaitFor(showsAnswer, 20000);
    Out("zap.info", info ? info->text().toStdString() : "");
    Out("zap.infoShown", shown ? "1" : "0");
}

// The window's first show may run the event loop before the window is up (the open's progress).
void ZapWhenShown(TFormMain& main, WebCommandsUi& web) {
    if (!main.isVisible()) {
        QTimer::singleShot(100, &main, [&main, &web] { ZapWhenShown(main, web); });
        return;
    }
    ZapByKey(main, web);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* row = std::getenv("KESTROVA_E2E_ZAP_ROW")) gRow = std::atoi(row);
    if (const char* expect = std::getenv("KESTROVA_E2E_ZAP_EXPECT")) gExpect = QString::fromUtf8(expect);
    return RunKestrova(argc, argv, &MakeEditingLists, [](TFormMain& main, ShellContext& context) {
        kestrova::ui::test::ScheduleStateDump(main);
        InstallFtpCommands(main, context);
        WebCommandsUi* web = InstallWebCommands(main);
        if (!web) return;
        // The state dump waits for the zap.
        main.setProperty("kestrovaTestBusy", true);
        QTimer::singleShot(0, &main, [&main, web] { ZapWhenShown(main, *web); });
    });
}
