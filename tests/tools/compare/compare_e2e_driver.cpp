// Drives the real main window's set comparison the way a user does: the set opens at start, the
// Tools menu's "Compare loaded services with other services on disk..." is chosen, the other
// services file is picked in the file dialog, only the added service named on the command line is
// ticked and merged, then the toolbar's Save writes the set. Prints "name=value" lines for
// tests/peers/e2e_compare.py.
//
// Usage: compare_e2e_driver --other FILE --name TEXT [--screenshot FILE]
#include <QApplication>
#include <QCommandLineParser>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "CompareWindowCommands.h"
#include "EditingLists.h"
#include "MainForm.h"
#include "TFormCompareSet.h"
#include "TFormMain.h"
#include "e2e_driver_support.h"
#include "ui_TFormCompareSet.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

template <class T>
T* VisibleTop() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<T*>(top); w && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrova");
    QCommandLineParser args;
    args.addOptions({{"other", "the other services file", "file"},
                     {"name", "the added service to merge", "text"},
                     {"screenshot", "picture of the dialog", "file"}});
    args.process(app);

    ProgramWindow window(&MakeEditingLists);
    TFormMain& main = window.main;
    InstallCompareCommands(main, nullptr);
    if (!window.show()) return 2;
    const MainForm f(&main);
    Out("loaded", main.session().loaded() ? "1" : "0");
    const size_t before = main.session().set().cdsSERV.size();

    // Every box is answered as a user going ahead would: Yes where asked, else OK.
    std::vector<std::string> boxes;
    QTimer boxTimer;
    QObject::connect(&boxTimer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->isVisible()) return;
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QAbstractButton* b = yes ? yes : ok;
        boxes.push_back(box->text().toStdString());
        // A box of information only may show no button of its own to the driver: it is closed.
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
        else
            static_cast<QDialog*>(box)->accept();
    });
    boxTimer.start(50);

    bool picked = false, ticked = false;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (!picked) {
            if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                picked = true;
                const QFileInfo other(args.value("other"));
                chooser->setDirectory(other.absolutePath());
                // Typed into the file name box, as the listing of the folder may not be read yet.
                if (auto* edit = chooser->findChild<QLineEdit*>("fileNameEdit"))
                    edit->setText(other.absoluteFilePath());
                static_cast<QDialog*>(chooser)->done(QDialog::Accepted);
            }
            return;
        }
        auto* dialog = VisibleTop<TFormCompareSet>();
        if (!dialog || ticked) return;
        ticked = true;
        Out("rows", std::to_string(dialog->rows().size()));
        QTest::mouseClick(dialog->form().bUncheckAll, Qt::LeftButton);
        DiffModel& m = dialog->model();
        int found = -1;
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < m.columnCount(); ++c)
                if (m.index(r, c).data().toString() == args.value("name")) found = r;
        Out("row.found", found >= 0 ? "1" : "0");
        if (found < 0) {
            dialog->reject();
            return;
        }
        m.setData(m.index(found, 0), Qt::Checked, Qt::CheckStateRole);
        Screenshot(*dialog, args.value("screenshot"));
        QTest::mouseClick(dialog->form().bImport, Qt::LeftButton);
    });
    steps.start(100);

    QAction* entry = main.action("fmCompareDisk");
    if (!entry) return 2;
    Out("entry.enabled", entry->isEnabled() ? "1" : "0");
    entry->trigger();
    steps.stop();
    Out("picked", picked ? "1" : "0");
    Out("merged.services", std::to_string(main.session().set().cdsSERV.size() - before));
    Out("merged.changed", main.session().changed() ? "1" : "0");
    Out("list.rows", std::to_string(f.lvServ->model()->rowCount()));

    QTest::mouseClick(f.find<QToolBar>("ToolBar1")->widgetForAction(main.action("tbSave")), Qt::LeftButton);
    boxTimer.stop();
    for (const std::string& t : boxes)
        Out("box", t);
    Out("saved.changed", main.session().changed() ? "1" : "0");
    main.close();
    return main.isVisible() ? 3 : 0;
}
