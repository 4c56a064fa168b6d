// Drives the real main window with its editing lists the way a user does: the set opens at start,
// a name filter is typed, a bouquet is clicked in the tree, an entry is deleted with the Delete key
// and the real question boxes, and the toolbar's Save is clicked. In the check mode it opens the
// set again and looks for the deleted entry. Prints "name=value" lines for tests/peers/e2e_lists.py.
//
// Usage: lists_e2e_driver --mode edit|check --filter TEXT --bouquet N [--entry N]
//                         [--deleted-name NAME --deleted-sid SID] [--screenshot FILE]
#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <cstdio>
#include <deque>
#include <iostream>

#include "EditingLists.h"
#include "QtUiPort.h"
#include "Secrets.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TFormMain.h"
#include "e2e_driver_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

QModelIndex TvBouquet(QTreeView* tv, int n) {
    QAbstractItemModel* m = tv->model();
    return m->index(n, 0, m->index(0, 0));
}

void Click(QAbstractItemView* v, const QModelIndex& index) {
    v->scrollTo(index);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index).center());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrova");
    QCommandLineParser args;
    args.addOptions({{"mode", "edit or check", "mode"},
                     {"filter", "name filter", "text"},
                     {"bouquet", "TV bouquet to show", "n"},
                     {"entry", "first entry row to try", "n", "2"},
                     {"deleted-name", "entry deleted before", "name"},
                     {"deleted-sid", "SID of the entry deleted before", "sid"},
                     {"screenshot", "picture of the window", "file"}});
    args.process(app);
    const bool edit = args.value("mode") == "edit";

    ProgramWindow window(&MakeEditingLists);
    if (!window.show()) return 2;
    TFormMain& main = window.main;
    MainForm f = FormOf(main);
    auto& lists = static_cast<EditingLists&>(main.lists());
    BoxAnswerer answerer;
    Out("loaded", main.session().loaded() ? "1" : "0");
    Out("services.total", f._lServT->text().toStdString());

    // The name filter, typed.
    f.eName->setFocus();
    QTest::keyClicks(f.eName, args.value("filter"));
    Out("services.displayed", f._lServD->text().toStdString());

    // A bouquet, clicked in the tree.
    QModelIndex bouquet = TvBouquet(f.tv, args.value("bouquet").toInt());
    Click(f.tv, bouquet);
    Out("det.name", f._lDetName->text().toStdString());
    Out("det.file", lists.shown().DetFileName());
    Out("det.rows", std::to_string(lists.shown().size()));

    if (edit) {
        // The first service entry from the given row on, deleted with the Delete key.
        size_t row = static_cast<size_t>(args.value("entry").toInt());
        while (row < lists.shown().size() && lists.shown().row(row).T != kEntryService)
            ++row;
        if (row >= lists.shown().size()) {
            std::fprintf(stderr, "no service entry to delete\n");
            return 2;
        }
        const DetRow entry = lists.shown().row(row);
        Out("deleted.name", entry.caption());
        Out("deleted.sid", std::to_string(entry.SID));
        Out("deleted.row", std::to_string(row));
        Click(f.lvDet, f.lvDet->model()->index(static_cast<int>(row), 0));
        f.lvDet->setFocus();
        answerer.expect({"Yes", "OK"});
        QTest::keyClick(f.lvDet, Qt::Key_Delete);
        if (!WaitFor([&] { return answerer.done(); })) std::fprintf(stderr, "boxes not answered\n");
        for (const std::string& t : answerer.texts)
            Out("box", t);
        Out("after.rows", std::to_string(lists.shown().size()));
        Out("after.changed", main.session().changed() ? "1" : "0");
        Out("after.items", f._lDetT->text().toStdString());
        // The toolbar's Save.
        QTest::mouseClick(f.ToolBar1->widgetForAction(f.tbSave), Qt::LeftButton);
        Out("saved.changed", main.session().changed() ? "1" : "0");
    } else {
        // The deleted entry is not in the bouquet any more.
        const std::string name = args.value("deleted-name").toStdString();
        const int sid = args.value("deleted-sid").toInt();
        int found = 0;
        for (const DetRow& r : lists.shown().rows())
            if (r.caption() == name && r.SID == sid) ++found;
        Out("check.found", std::to_string(found));
        Out("check.changed", main.session().changed() ? "1" : "0");
        // Show the bouquet's first rows with one of them selected.
        if (lists.shown().size() > 2) Click(f.lvDet, f.lvDet->model()->index(2, 0));
        f.lvServ->scrollToTop();
    }
    std::cout << main.stateDump();
    std::cout.flush();
    Screenshot(main, args.value("screenshot"));
    main.close();
    return main.isVisible() ? 3 : 0;
}
