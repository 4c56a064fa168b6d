// Drives the user bouquet import over the real program window under X: the window opens a copy of
// a real file-set at start, Tools > Import > "Import User Bouquet Files..." is clicked with the
// mouse, the folder dialog is given the source folder, the import dialog's Process button is
// clicked, and the set is saved with the toolbar's Save. Prints "name=value" lines for
// tests/peers/e2e_exports.py.
//
// Usage: exports_e2e_driver --source FOLDER --screenshot FILE
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "EditingLists.h"
#include "ExchangeMenu.h"
#include "QtUiPort.h"
#include "TFormImportUserBouquets.h"
#include "TFormMain.h"
#include "e2e_driver_support.h"
#include "ui_TFormImportUserBouquets.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

// Opens a menu of the menu bar, or a submenu of an open menu, with the mouse.
bool OpenMenu(QWidget* in, QAction* menuAction, QMenu* menu) {
    QRect r;
    if (auto* bar = qobject_cast<QMenuBar*>(in))
        r = bar->actionGeometry(menuAction);
    else if (auto* parent = qobject_cast<QMenu*>(in))
        r = parent->actionGeometry(menuAction);
    QTest::mouseClick(in, Qt::LeftButton, {}, r.center());
    return WaitFor([menu] { return menu->isVisible(); }, 5000);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrova");
    QCommandLineParser args;
    args.addOptions({{"source", "folder of the user bouquet files", "folder"},
                     {"screenshot", "picture of the import dialog", "file"}});
    args.process(app);

    ProgramWindow window(&MakeEditingLists);
    if (!window.show()) return 2;
    TFormMain& main = window.main;
    QTest::qWait(300);
    Out("loaded", main.session().loaded() ? "1" : "0");
    InstallExchangeCommands(main);
    BoxAnswerer answerer("OK");
    const QString source = args.value("source");

    // The modal windows of the command, answered as they come up (looked for without blocking).
    bool folderGiven = false, processed = false;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !folderGiven) {
            folderGiven = true;
            Out("folder.dialog", dialog->objectName().toStdString());
            dialog->setDirectory(source);
            dialog->selectFile(source);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto* form = qobject_cast<TFormImportUserBouquets*>(modal); form && !processed) {
            processed = true;
            look.stop();
            if (!QTest::qWaitForWindowExposed(form)) Out("exposed", "0");
            QTest::qWait(200);
            Out("files", std::to_string(form->form().lvFavs->topLevelItemCount()));
            Screenshot(*form, args.value("screenshot"));
            QTest::mouseClick(form->form().bProcess, Qt::LeftButton);
        }
    });
    look.start();

    auto* tools = main.findChild<QMenu*>("Tools1");
    auto* import = main.findChild<QMenu*>("fmImport");
    QAction* entry = main.action("fmImportUserBouquets");
    Out("entry.enabled", entry && entry->isEnabled() ? "1" : "0");
    if (!tools || !import || !entry) return 2;
    if (!OpenMenu(main.menuBar(), tools->menuAction(), tools) ||
        !OpenMenu(tools, import->menuAction(), import)) {
        Out("menu", "0");
        return 2;
    }
    QTest::qWait(100);
    QTest::mouseClick(import, Qt::LeftButton, {}, import->actionGeometry(entry).center());
    WaitFor([&] { return processed && !QApplication::activeModalWidget(); }, 20000);
    Out("folder", folderGiven ? "1" : "0");
    Out("processed", processed ? "1" : "0");
    Out("changed", main.session().changed() ? "1" : "0");

    main.action("tbSave")->trigger();
    WaitFor([&] { return !main.session().changed(); }, 20000);
    Out("saved", main.session().changed() ? "0" : "1");
    for (const std::string& t : answerer.texts)
        Out("box", t);
    std::cout << main.stateDump();
    std::cout.flush();
    main.close();
    return main.isVisible() ? 3 : 0;
}
