// Drives the real main window with real pointer input under X (xdotool): the set opens at start, a
// TV bouquet is clicked, a service is dragged and let go over the services list (refused: nothing
// changes), then dragged into the bouquet's contents list onto a row, and the toolbar's Save is
// clicked. In the check mode it opens the set again and looks for the service at that row.
// Prints "name=value" lines for tests/peers/e2e_dnd.py.
//
// Usage: dnd_e2e_driver --mode drag|check --xdotool PATH --bouquet N --row N
//                       [--service-sid SID] [--screenshot FILE]
#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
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
#include "ListDragDrop.h"
#include "Secrets.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TFormMain.h"
#include "e2e_driver_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

QPoint Centre(QAbstractItemView* v, const QModelIndex& index) {
    v->scrollTo(index);
    return v->viewport()->mapToGlobal(v->visualRect(index).center());
}

// Presses the left button at from, moves in steps to to and lets go there, as a hand does; the
// event loop keeps running meanwhile.
bool RealDrag(const QString& xdotool, QPoint from, QPoint to) {
    QStringList args{"mousemove",
                     QString::number(from.x()),
                     QString::number(from.y()),
                     "sleep",
                     "0.3",
                     "mousedown",
                     "1",
                     "sleep",
                     "0.3"};
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        args << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "sleep"
             << "0.15";
    }
    args << "sleep"
         << "0.4"
         << "mouseup"
         << "1"
         << "sleep"
         << "0.3";
    QProcess p;
    p.start(xdotool, args);
    if (!p.waitForStarted(5000)) return false;
    if (!WaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000)) {
        p.kill();
        return false;
    }
    QTest::qWait(200);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrova");
    QCommandLineParser args;
    args.addOptions({{"mode", "drag or check", "mode"},
                     {"xdotool", "pointer tool", "path"},
                     {"bouquet", "TV bouquet to show", "n"},
                     {"row", "row of the contents list to drop on", "n"},
                     {"service-sid", "SID of the service dropped before", "sid"},
                     {"screenshot", "picture of the window", "file"}});
    args.process(app);
    const bool drag = args.value("mode") == "drag";

    ProgramWindow window(&MakeEditingLists);
    if (!window.show()) return 2;
    TFormMain& main = window.main;
    QTest::qWait(300);
    MainForm f = FormOf(main);
    auto& lists = static_cast<EditingLists&>(main.lists());
    FileSet& set = main.session().set();
    BoxAnswerer answerer("OK");
    Out("loaded", main.session().loaded() ? "1" : "0");

    QAbstractItemModel* tm = f.tv->model();
    const QModelIndex node = tm->index(args.value("bouquet").toInt(), 0, tm->index(0, 0));
    f.tv->scrollTo(node);
    QTest::mouseClick(f.tv->viewport(), Qt::LeftButton, {}, f.tv->visualRect(node).center());
    const ShownBouquet& shown = lists.shown();
    Out("det.name", shown.DetName());
    Out("det.file", shown.DetFileName());
    Out("det.rows", std::to_string(shown.size()));
    const int row = args.value("row").toInt();

    if (drag) {
        // The first service of the list that the bouquet does not hold yet.
        const ServiceView& services = lists.services();
        std::optional<size_t> pick;
        for (size_t r = 0; r < services.rowCount() && !pick; ++r) {
            const ServiceRow& s = services.service(r);
            if (!s.servCleanName.empty() && set.cdsFTV.find(shown.DetSetNr(), s.key()) < 0) pick = r;
        }
        if (!pick || static_cast<size_t>(row) >= shown.size()) {
            std::fprintf(stderr, "nothing to drag\n");
            return 2;
        }
        const ServiceRow s = services.service(*pick);
        Out("service.name", s.servCleanName);
        Out("service.sid", std::to_string(s.servSID));
        Out("service.tsid", std::to_string(s.servTSID));
        Out("service.nid", std::to_string(s.servNID));
        Out("service.uniq", std::to_string(s.servUniq));
        Out("service.type", std::to_string(s.servType));
        const size_t before = shown.size();
        const QModelIndex source = f.lvServ->model()->index(static_cast<int>(*pick), 0);
        const QPoint from = Centre(f.lvServ, source);

        // Let go over the services list: refused, so nothing changes.
        const QModelIndex below = f.lvServ->model()->index(static_cast<int>(*pick) + 3, 0);
        const bool refusedRan =
            RealDrag(args.value("xdotool"), from, Centre(f.lvServ, below.isValid() ? below : source));
        Out("refused.ran", refusedRan ? "1" : "0");
        Out("refused.rows", std::to_string(shown.size()));
        Out("refused.changed", main.session().changed() ? "1" : "0");
        Out("refused.dragtype", lists.drags().DragDropType());

        // Into the contents list, onto the row.
        const QPoint to = Centre(f.lvDet, f.lvDet->model()->index(row, 1));
        const QPoint from2 = Centre(f.lvServ, source);
        const bool ran = RealDrag(args.value("xdotool"), from2, to);
        Out("drag.ran", ran ? "1" : "0");
        WaitFor([&] { return shown.size() == before + 1; }, 3000);
        for (const std::string& t : answerer.texts)
            Out("box", t);
        Out("after.rows", std::to_string(shown.size()));
        Out("after.dragtype", lists.drags().DragDropType());
        Out("after.changed", main.session().changed() ? "1" : "0");
        Out("after.items", f._lDetT->text().toStdString());
        if (static_cast<size_t>(row) < shown.size()) {
            Out("after.row.name", shown.row(static_cast<size_t>(row)).caption());
            Out("after.row.sid", std::to_string(shown.row(static_cast<size_t>(row)).SID));
        }
        QTest::mouseClick(f.ToolBar1->widgetForAction(f.tbSave), Qt::LeftButton);
        Out("saved.changed", main.session().changed() ? "1" : "0");
    } else {
        const int sid = args.value("service-sid").toInt();
        int found = -1;
        for (size_t r = 0; r < shown.size(); ++r)
            if (shown.row(r).SID == sid && shown.row(r).T == kEntryService) found = static_cast<int>(r);
        Out("check.row", std::to_string(found));
        Out("check.changed", main.session().changed() ? "1" : "0");
        if (found >= 0) f.lvDet->scrollTo(f.lvDet->model()->index(found, 0));
    }
    std::cout << main.stateDump();
    std::cout.flush();
    Screenshot(main, args.value("screenshot"));
    main.close();
    return main.isVisible() ? 3 : 0;
}
