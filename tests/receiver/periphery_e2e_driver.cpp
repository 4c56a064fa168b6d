// The real program (its start-up, main window, lists and the periphery commands) with a user's
// restore added: once the set is open, a hint is shown over the services list and pictured, then
// the File Info dialog is opened from the toolbar, the bouquet file named by
// KESTROVA_RESTORE_FILE ticked and "to last backup" clicked, the question answered Yes. The
// program's own state dump and screenshot follow. For tests/peers/e2e_periphery.py.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "EditingLists.h"
#include "HintPanel.h"
#include "IptvPiconCommands.h"
#include "ListHints.h"
#include "PeripheryCommands.h"
#include "Startup.h"
#include "TFormMain.h"
#include "e2e_state_dump.h"

using namespace kestrova;
using namespace kestrova::ui;

namespace {

QString ShotPath(const char* suffix) {
    QString shot = qEnvironmentVariable("KESTROVA_SCREENSHOT");
    if (shot.endsWith(".png")) shot.chop(4);
    return shot + suffix;
}

// Answers the restore's question with Yes as soon as it shows.
void AnswerYes(QWidget* dialog) {
    QTimer::singleShot(200, dialog, [dialog] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            AnswerYes(dialog);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::YesRole) b->click();
    });
}

void RestoreInDialog(TFormMain& main) {
    QTimer::singleShot(300, &main, [&main] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != "FormFiles") {
            RestoreInDialog(main);
            return;
        }
        auto* list = dialog->findChild<QTreeWidget*>("lvFiles");
        const QString name = qEnvironmentVariable("KESTROVA_RESTORE_FILE");
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == name) list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        dialog->grab().save(ShotPath("-files.png"));
        AnswerYes(dialog);
        dialog->findChild<QPushButton*>("bRestToLBU")->click();
        dialog->close();
    });
}

void RunWhenLoaded(TFormMain& main) {
    QTimer::singleShot(100, &main, [&main] {
        if (!main.isVisible() || main.OnStart() || !main.session().loaded()) {
            RunWhenLoaded(main);
            return;
        }
        // A hint over the first service, pictured.
        if (auto* hints = main.findChild<ListHints*>("ListHints")) {
            auto* serv = main.findChild<QTableView*>("lvServ");
            const QPoint at = serv->visualRect(serv->model()->index(0, 0)).center();
            if (hints->showServicesHint(at, serv->viewport()->mapToGlobal(at)))
                hints->panel()->grab().save(ShotPath("-hint.png"));
            hints->panel()->hide();
        }
        RestoreInDialog(main);
        main.action("tbFiles")->trigger();
        main.repaint();
        QTimer::singleShot(500, &main, [&main] { main.setProperty("kestrovaTestBusy", false); });
    });
}

}  // namespace

int main(int argc, char** argv) {
    return RunKestrova(argc, argv, &MakeEditingLists, [](TFormMain& main, ShellContext&) {
        kestrova::ui::test::ScheduleStateDump(main);
        InstallIptvPiconCommands(main);
        InstallPeripheryCommands(main);
        InstallListHints(main);
        main.setProperty("kestrovaTestBusy", true);
        RunWhenLoaded(main);
    });
}
