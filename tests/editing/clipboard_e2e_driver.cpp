// Drives the real main window under X, one instance per run: in the copy mode the set opens at
// start, the first named services of the list are selected and Ctrl+C places them on the clipboard; the
// window then keeps serving the clipboard until the release file appears. In the paste mode another
// set opens, its first TV bouquet is clicked, Ctrl+V pastes the other instance's block into it and
// the toolbar's Save is clicked. Prints "name=value" lines for tests/peers/e2e_clipboard.py.
//
// Usage: clipboard_e2e_driver --mode copy|paste [--count N] [--release FILE] [--screenshot FILE]
#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <iostream>
#include <vector>

#include "ClipboardMime.h"
#include "EditingLists.h"
#include "ServiceEditCommands.h"
#include "e2e_driver_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

void ClickRow(QTableView* v, int row, Qt::KeyboardModifiers mods = {}) {
    const QModelIndex i = v->model()->index(row, 1);
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, v->visualRect(i).center());
}

std::string Hex(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<uint32_t>(v));
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrova");
    QCommandLineParser args;
    args.addOptions({{"mode", "copy or paste", "mode"},
                     {"count", "services to copy", "n", "3"},
                     {"release", "file whose appearance ends the copy run", "file"},
                     {"screenshot", "picture of the window", "file"}});
    args.process(app);
    const bool copy = args.value("mode") == "copy";

    ProgramWindow window(&MakeEditingLists);
    InstallServiceEditCommands(window.main);
    if (!window.show()) return 2;
    TFormMain& main = window.main;
    QTest::qWait(300);
    MainForm f = FormOf(main);
    auto& lists = static_cast<EditingLists&>(main.lists());
    BoxAnswerer answerer("OK");
    Out("loaded", main.session().loaded() ? "1" : "0");

    if (copy) {
        const ServiceView& services = lists.services();
        // The first services of the list with a real name (not just a dot).
        std::vector<int> rows;
        for (size_t r = 0;
             r < services.rowCount() && static_cast<int>(rows.size()) < args.value("count").toInt(); ++r)
            if (services.service(r).servCleanName.size() > 2) rows.push_back(static_cast<int>(r));
        if (rows.empty()) return 2;
        for (size_t i = 0; i < rows.size(); ++i)
            ClickRow(f.lvServ, rows[i], i == 0 ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
        Out("copy.selected", std::to_string(services.selectedCount()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const ServiceRow& s = services.service(static_cast<size_t>(rows[i]));
            // The identity part of the service's bouquet line, and its name.
            Out("copy.ref." + std::to_string(i), "1:0:" + Hex(s.servType) + ":" + Hex(s.servSID) + ":" +
                                                     Hex(s.servTSID) + ":" + Hex(s.servNID) + ":" +
                                                     Hex(s.servUniq) + ":");
            Out("copy.name." + std::to_string(i), s.servName);
        }
        f.lvServ->setFocus();
        QTest::keyClick(f.lvServ, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        Out("copy.block", data && data->hasFormat(ServiceBlockMimeType()) ? "1" : "0");
        Out("copied", "1");
        // The clipboard is this window's until the other instance has pasted.
        const QString release = args.value("release");
        WaitFor([&] { return QFileInfo::exists(release); }, 120000);
    } else {
        QAbstractItemModel* tm = f.tv->model();
        const QModelIndex node = tm->index(0, 0, tm->index(0, 0));
        f.tv->scrollTo(node);
        QTest::mouseClick(f.tv->viewport(), Qt::LeftButton, {}, f.tv->visualRect(node).center());
        const ShownBouquet& shown = lists.shown();
        Out("det.file", shown.DetFileName());
        const size_t before = shown.size();
        Out("det.rows", std::to_string(before));
        // Nothing selected: the paste goes to the end.
        f.lvDet->clearSelection();
        f.lvDet->setFocus();
        Out("paste.block", SystemClipboard().hasBlock() ? "1" : "0");
        QTest::keyClick(f.lvDet, Qt::Key_V, Qt::ControlModifier);
        WaitFor([&] { return shown.size() > before; }, 5000);
        Out("after.rows", std::to_string(shown.size()));
        Out("after.changed", main.session().changed() ? "1" : "0");
        QTest::mouseClick(f.ToolBar1->widgetForAction(f.tbSave), Qt::LeftButton);
        Out("saved.changed", main.session().changed() ? "1" : "0");
        f.lvDet->scrollToBottom();
    }
    for (const std::string& t : answerer.texts)
        Out("box", t);
    std::cout << main.stateDump();
    std::cout.flush();
    Screenshot(main, args.value("screenshot"));
    main.close();
    return main.isVisible() ? 3 : 0;
}
