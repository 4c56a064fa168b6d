// Drives the satellites.xml editor over the real program window under X: the window opens a copy
// of a real file-set at start, the editor is opened with the mouse from the Tools menu, a row is inserted
// from the grid's popup, its cells are filled in by double-clicks and typing, and Save is clicked. Prints
// "name=value" lines for tests/peers/e2e_satellites.py.
//
// Usage: satellites_e2e_driver --screenshot FILE
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "EditingLists.h"
#include "QtUiPort.h"
#include "SatXmlModel.h"
#include "SatellitesMenu.h"
#include "TFormEditSatXML.h"
#include "TFormMain.h"
#include "e2e_driver_support.h"
#include "ui_TFormEditSatXML.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

// Double-clicks the cell, types the text into its editor and presses Return, as a hand does.
bool Type(QTableView* grid, int row, int column, const QString& text) {
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    if (!WaitFor(
            [] { return QApplication::focusWidget() && QApplication::focusWidget()->inherits("QLineEdit"); },
            3000))
        return false;
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(100);
    return grid->model()->index(row, column).data().toString() == text;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrova");
    QCommandLineParser args;
    args.addOptions({{"screenshot", "picture of the editor", "file"}});
    args.process(app);

    ProgramWindow window(&MakeEditingLists);
    if (!window.show()) return 2;
    TFormMain& main = window.main;
    QTest::qWait(300);
    Out("loaded", main.session().loaded() ? "1" : "0");
    FileSet& set = main.session().set();
    BoxAnswerer answerer("OK");

    InstallSatellitesCommands(main);

    // The editor is modal: what a user does in it runs once it is up, inside its own loop.
    // It is looked for without blocking, so that the menu clicks below go on meanwhile.
    bool opened = false;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* editor = qobject_cast<TFormEditSatXML*>(QApplication::activeModalWidget());
        if (!editor || opened) return;
        opened = true;
        look.stop();
        editor->resize(1100, 700);
        if (!QTest::qWaitForWindowExposed(editor)) return;
        Out("editor", "1");
        Out("title", editor->windowTitle().toStdString());
        Ui::TFormEditSatXML& f = editor->form();
        QTableView* grid = f.gridSatXML;
        Out("rows.before", std::to_string(grid->model()->rowCount()));

        // The first row of the first satellite: the new row goes before it.
        const QModelIndex first = grid->model()->index(0, 2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        f.aInsert->trigger();
        QTest::qWait(100);
        Out("rows.inserted", std::to_string(grid->model()->rowCount()));
        Out("count.inserted", f.lCount->text().toStdString());

        const std::pair<int, const char*> values[] = {{0, "-345"},     {1, "(55) 34.5W Intelsat 35e"},
                                                      {2, "10971000"}, {3, "1"},
                                                      {4, "29950000"}, {5, "3"},
                                                      {6, "1"},        {7, "1"},
                                                      {8, "2"}};
        bool typed = true;
        for (auto [column, value] : values)
            typed = Type(grid, 0, column, value) && typed;
        Out("typed", typed ? "1" : "0");
        // Leaving the row stores it through the checks.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::qWait(100);
        Out("editing", std::to_string(editor->model().rows().editing()));
        Screenshot(*editor, args.value("screenshot"));

        QTest::mouseClick(f.bSave, Qt::LeftButton);
        WaitFor([&] { return !editor->isVisible(); }, 5000);
        Out("saved", editor->result() == QDialog::Accepted ? "1" : "0");
    });
    look.start();

    // Tools > "Edit satellites.xml..." with the mouse, as a user opens it.
    QMenuBar* bar = main.menuBar();
    auto* tools = main.findChild<QMenu*>("Tools1");
    QAction* entry = main.action("fmEditSatXML");
    Out("entry.enabled", entry && entry->isEnabled() ? "1" : "0");
    if (!tools || !entry) return 2;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tools->menuAction()).center());
    if (!WaitFor([&] { return tools->isVisible(); }, 5000)) {
        Out("menu", "0");
        return 2;
    }
    QTest::qWait(100);
    QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(entry).center());
    WaitFor([&] { return opened && !QApplication::activeModalWidget(); }, 20000);
    if (!opened) {
        Out("editor", "0");
        return 2;
    }
    Out("rows.table", std::to_string(set.cdsSatXML.rows.size()));
    for (const std::string& t : answerer.texts)
        Out("box", t);
    std::cout << main.stateDump();
    std::cout.flush();
    main.close();
    return main.isVisible() ? 3 : 0;
}
