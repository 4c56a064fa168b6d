// Drives the real main window with real pointer input under X (xdotool): the set opens at start, a
// TV bouquet is clicked, a service entry of it is clicked and right-clicked, "Add alternatives to
// service" is clicked in the popup, a second service is dragged from the services list into the
// alternatives list, and the toolbar's Save is clicked. Prints "name=value" lines for
// tests/peers/e2e_alternatives.py.
//
// Usage: alternatives_e2e_driver --xdotool PATH --bouquet N [--screenshot FILE]
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <cctype>
#include <cstdio>
#include <iostream>

#include "AlternativesCommands.h"
#include "EditingLists.h"
#include "ListDragDrop.h"
#include "TFormMain.h"
#include "e2e_driver_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

// Scrolling comes first because a row outside the viewport has no visible rectangle. The result is
// in screen coordinates, which xdotool expects.
QPoint Centre(QAbstractItemView* v, const QModelIndex& index) {
    v->scrollTo(index);
    return v->viewport()->mapToGlobal(v->visualRect(index).center());
}

// Waits with WaitFor instead of blocking on the process, because this same program must handle the
// pointer events while xdotool sends them. False means that it did not start within 5 seconds, ran
// longer than 20 and was killed, or ended with an error.
bool Xdotool(const QString& xdotool, const QStringList& args) {
    QProcess p;
    p.start(xdotool, args);
    if (!p.waitForStarted(5000)) return false;
    if (!WaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000)) {
        p.kill();
        return false;
    }
    // Gives the window time to work off the last events before the caller looks at the outcome.
    QTest::qWait(200);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The pause is part of the xdotool command chain, so a press appended after it comes once the
// pointer has rested at the place.
QStringList At(QPoint p) {
    return {"mousemove", QString::number(p.x()), QString::number(p.y()), "sleep", "0.3"};
}

// Presses the left button at from, moves in steps to to and lets go there, as a hand does.
bool RealDrag(const QString& xdotool, QPoint from, QPoint to) {
    QStringList args = At(from);
    args << "mousedown"
         << "1"
         << "sleep"
         << "0.3";
    // A drag starts only after the pointer has moved some distance with the button down, so one
    // jump would not look like a hand. From x 100 to 500 the stops are 150, 200 and so on up to
    // exactly 500. The pauses add up to about 2.5 seconds, well below the 20 that Xdotool allows.
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        args << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "sleep"
             << "0.15";
    }
    // Rests on the target before letting go, so the list under the pointer can take up the last
    // move first.
    args << "sleep"
         << "0.4"
         << "mouseup"
         << "1"
         << "sleep"
         << "0.3";
    return Xdotool(xdotool, args);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrova");
    QCommandLineParser args;
    args.addOptions({{"xdotool", "pointer tool", "path"},
                     {"bouquet", "TV bouquet to show", "n"},
                     {"screenshot", "picture of the window", "file"}});
    args.process(app);
    const QString xdotool = args.value("xdotool");

    ProgramWindow window(&MakeEditingLists);
    TFormMain& main = window.main;
    AlternativesCommands* alternatives = InstallAlternativesCommands(main);
    // Exit code 2 stands for a run that could not be set up or found nothing to work on; 3 at the
    // end means that the window stayed open after close.
    if (!alternatives || !window.show()) return 2;
    QTest::qWait(300);
    MainForm f = FormOf(main);
    // The cast holds because the window was built with MakeEditingLists above.
    auto& lists = static_cast<EditingLists&>(main.lists());
    FileSet& set = main.session().set();
    BoxAnswerer answerer("OK");
    Out("loaded", main.session().loaded() ? "1" : "0");
    Out("version", std::to_string(set.SettingsVersion));

    QAbstractItemModel* tm = f.tv->model();
    // The TV root is the first top-level node, and the bouquet option counts its children from 0.
    const QModelIndex node = tm->index(args.value("bouquet").toInt(), 0, tm->index(0, 0));
    f.tv->scrollTo(node);
    QTest::mouseClick(f.tv->viewport(), Qt::LeftButton, {}, f.tv->visualRect(node).center());
    const ShownBouquet& shown = lists.shown();
    Out("det.name", shown.DetName());
    Out("det.file", shown.DetFileName());

    // The first plain TV service entry without alternatives.
    std::optional<size_t> entry;
    for (size_t r = 0; r < shown.size() && !entry; ++r) {
        const DetRow& d = shown.row(r);
        if (d.T == kEntryService && d.typeText != "Data" && !EntryHasAlternatives(set, shown, d)) entry = r;
    }
    if (!entry) {
        std::fprintf(stderr, "no entry to group\n");
        return 2;
    }
    // A copy, not a reference: grouping changes the shown rows, and the entry's type and key are
    // needed again when the second service is chosen.
    const DetRow first = shown.row(*entry);
    Out("entry.name", first.caption());
    Out("entry.sid", std::to_string(first.SID));

    // Clicked, then right-clicked: the popup comes up, and its entry is clicked.
    const QPoint row = Centre(f.lvDet, f.lvDet->model()->index(static_cast<int>(*entry), 1));
    QStringList clicks = At(row);
    clicks << "click"
           << "1"
           << "sleep"
           << "0.3"
           << "click"
           << "3";
    // Both clicks go through xdotool, so the popup has to come up from a real right-click on the
    // row.
    Out("popup.ran", Xdotool(xdotool, clicks) ? "1" : "0");
    QMenu* popup = lists.contentsCommands().menu();
    WaitFor([&] { return popup->isVisible(); }, 3000);
    Out("popup.visible", popup->isVisible() ? "1" : "0");
    QAction* add = lists.contentsCommands().action("AddAlternatives");
    Out("add.enabled", add && add->isEnabled() ? "1" : "0");
    if (popup->isVisible() && add) {
        QTest::qWait(200);
        // Clicks the entry where the popup has drawn it, instead of triggering the action
        // directly.
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(add).center());
    }
    // The wait may run out without ending the program; the lines printed next then show the state
    // as it is.
    WaitFor([&] { return alternatives->panel().rows.size() == 1; }, 3000);
    Out("group.rows", std::to_string(alternatives->panel().rows.size()));
    Out("group.file", alternatives->panel().fileName);
    Out("panel.visible", f.ztPanelRRU->isVisible() ? "1" : "0");

    // A second service, of the entry's type, dragged into the alternatives list.
    const ServiceView& services = lists.services();
    std::optional<size_t> pick;
    for (size_t r = 0; r < services.rowCount() && !pick; ++r) {
        const ServiceRow& s = services.service(r);
        // The cast to unsigned char is needed because isalpha is undefined for negative values,
        // which bytes of non-ASCII names can have.
        const bool named =
            !s.servCleanName.empty() && std::isalpha(static_cast<unsigned char>(s.servCleanName[0]));
        // The key must differ from the entry's own, otherwise the service dragged in would be the
        // one already grouped.
        if (named && s.servType == first.ServType && s.key() != first.key()) pick = r;
    }
    if (!pick) {
        std::fprintf(stderr, "no service to add\n");
        return 2;
    }
    const ServiceRow second = services.service(*pick);
    Out("member.name", second.servCleanName);
    Out("member.sid", std::to_string(second.servSID));
    const QPoint from = Centre(f.lvServ, f.lvServ->model()->index(static_cast<int>(*pick), 0));
    QTest::qWait(200);
    // A plain click first makes the row the selected one, so the drag carries this service.
    Xdotool(xdotool, At(from) << "click"
                              << "1");
    // Aims 4 pixels above the lower edge of the list, which lies below its single row unless that
    // row fills the viewport.
    const QPoint to = f.lvAlt->viewport()->mapToGlobal(QPoint(20, f.lvAlt->viewport()->height() - 4));
    Out("drag.ran", RealDrag(xdotool, from, to) ? "1" : "0");
    WaitFor([&] { return alternatives->panel().rows.size() == 2; }, 3000);
    Out("after.rows", std::to_string(alternatives->panel().rows.size()));
    if (auto* count = main.findChild<QLabel*>("_lAltT")) Out("after.count", count->text().toStdString());
    // Printed before and after Save, so the peer script can compare the changed flag on both
    // sides.
    Out("after.changed", main.session().changed() ? "1" : "0");
    for (const std::string& t : answerer.texts)
        Out("box", t);

    QTest::mouseClick(f.ToolBar1->widgetForAction(f.tbSave), Qt::LeftButton);
    Out("saved.changed", main.session().changed() ? "1" : "0");
    std::cout << main.stateDump();
    std::cout.flush();
    Screenshot(main, args.value("screenshot"));
    main.close();
    return main.isVisible() ? 3 : 0;
}
