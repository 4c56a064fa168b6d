// The real program (its start-up, main window, lists and the IPTV and picon commands) with a
// user's edit added: once the set is open, the first TV bouquet is shown, a stream entry added
// through the stream entry dialog, the picon file named by KESTROVA_PICON_FILE assigned through the
// file dialog to the service of the bouquet's first entry, and Save clicked. The program's own
// state dump and screenshot (the picon showing in the contents list) follow. For
// tests/peers/e2e_iptv_picons.py.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

#include "EditingLists.h"
#include "IptvPiconCommands.h"
#include "ListHints.h"
#include "PeripheryCommands.h"
#include "Startup.h"
#include "TFormMain.h"
#include "e2e_state_dump.h"

using namespace kestrova;
using namespace kestrova::ui;

namespace {

// Runs `fill` on the modal window of that name as soon as it shows.
void WhenModal(QObject* context, const QString& name, std::function<void(QWidget*)> fill) {
    QTimer::singleShot(200, context, [context, name, fill] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) {
            if (w)
                std::fprintf(stderr, "modal %s %s\n", w->metaObject()->className(),
                             qPrintable(w->objectName()));
            WhenModal(context, name, fill);
            return;
        }
        fill(w);
    });
}

void EditWhenLoaded(TFormMain& main) {
    QTimer::singleShot(100, &main, [&main] {
        if (!main.isVisible() || main.OnStart() || !main.session().loaded()) {
            EditWhenLoaded(main);
            return;
        }
        auto& lists = static_cast<EditingLists&>(main.lists());
        auto* tv = main.findChild<QTreeView*>("tv");
        tv->setCurrentIndex(tv->model()->index(0, 0, tv->model()->index(0, 0)));

        WhenModal(&main, "FormStreamEdit", [](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("eName")->setText("E2E Stream");
            dialog->findChild<QLineEdit*>("eURL")->setText("http://127.0.0.1:8001/e2e.ts");
            dialog->findChild<QPushButton*>("bOK")->click();
        });
        lists.preparedContentsPopup().action("StreamEdit_Add")->trigger();

        // The service of the bouquet's first entry, selected in the services list.
        const ShownBouquet& shown = lists.shown();
        const ServiceView& services = lists.services();
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown.row(i).isMarker() || shown.row(i).T != kEntryService) continue;
            for (size_t r = 0; r < services.rowCount(); ++r) {
                if (services.service(r).key() == shown.row(i).key()) {
                    main.findChild<QTableView*>("lvServ")->selectRow(static_cast<int>(r));
                    break;
                }
            }
            break;
        }
        QTimer::singleShot(100, &main, [&main, &lists] {
            WhenModal(&main, "QFileDialog", [](QWidget* w) {
                if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                    const QString file = qEnvironmentVariable("KESTROVA_PICON_FILE");
                    dialog->setDirectory(QFileInfo(file).absolutePath());
                    if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                        edit->setText(QFileInfo(file).fileName());
                    dialog->selectFile(file);
                    // The folder's listing comes on a thread of its own; accept once it is there.
                    QTimer::singleShot(800, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
                }
            });
            lists.preparedServicesPopup().action("AssignPiconServ")->trigger();
            main.action("tbSave")->trigger();
            main.repaint();
            QTimer::singleShot(500, &main, [&main] { main.setProperty("kestrovaTestBusy", false); });
        });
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
        EditWhenLoaded(main);
    });
}
