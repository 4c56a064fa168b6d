// Drives the real main window with the details dialog the way a user does: the set opens at start,
// a service is clicked in the services list, its details are opened from the list's popup entry
// "Show/Edit Details", the name and the video PID are typed and Save is clicked, then the toolbar's
// Save writes the set. Prints "name=value" lines for tests/peers/e2e_details.py.
//
// Usage: details_e2e_driver --new-name TEXT --pid N [--screenshot FILE]
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "DetailsCommands.h"
#include "EditingLists.h"
#include "MainForm.h"
#include "Numbers.h"
#include "QtUiPort.h"
#include "TFormDetail.h"
#include "TFormMain.h"
#include "e2e_driver_support.h"
#include "ui_TFormDetail.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrova");
    QCommandLineParser args;
    args.addOptions({{"new-name", "the new name", "text"},
                     {"pid", "the new video PID (decimal)", "n"},
                     {"screenshot", "picture of the dialog", "file"}});
    args.process(app);

    ProgramWindow window(&MakeEditingLists);
    TFormMain& main = window.main;
    // As the program does at start.
    const DetailsDialogs dialogs = InstallDetailsCommands(main);
    if (!dialogs.detail || !window.show()) return 2;
    TFormDetail& dialog = *dialogs.detail;
    const kestrova::ui::test::MainForm f(&main);
    auto& lists = static_cast<EditingLists&>(main.lists());
    BoxAnswerer answerer("OK");
    Out("loaded", main.session().loaded() ? "1" : "0");

    // A service with a name and a package and one audio PID, clicked in the list.
    const ServiceView& view = lists.services();
    size_t row = 0;
    while (row < view.rowCount() &&
           (view.service(row).servName.empty() || view.service(row).servPackage.empty() ||
            view.service(row).serv3PID != 0 || view.service(row).servSTC != "s"))
        ++row;
    if (row >= view.rowCount()) return 2;
    QTableView* list = f.lvServ;
    const QModelIndex index = list->model()->index(static_cast<int>(row), 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    const std::vector<int32_t> selected = view.selectedAceNrs();
    if (selected.size() != 1) return 2;
    const ServiceRow& s = view.service(row);
    Out("service.name", s.servName);
    Out("service.ref", HexLower(s.servSID, 4) + ":" + HexLower(s.servUniq, 8) + ":" +
                           HexLower(s.servTSID, 4) + ":" + HexLower(s.servNID, 4) + ":" +
                           std::to_string(s.servType));

    bool saved = false;
    QObject::connect(&dialog, &TFormDetail::serviceSaved, &dialog, [&] { saved = true; });
    QTimer::singleShot(200, &dialog, [&] {
        Ui::TFormDetail& d = dialog.form();
        if (!QTest::qWaitForWindowExposed(&dialog)) std::fprintf(stderr, "dialog not shown\n");
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        QTest::qWait(100);
        Out("dialog.name", d.eName->text().toStdString());
        Retype(d.eName, args.value("new-name"));
        Retype(d.eVPID, args.value("pid"));
        Out("dialog.typed", (d.eName->text() + "|" + d.eVPID->text()).toStdString());
        Screenshot(dialog, args.value("screenshot"));
        QTest::mouseClick(d.bSave, Qt::LeftButton);
        // A refused save keeps the dialog open: say why and give up.
        QTimer::singleShot(3000, &dialog, [&] {
            if (!dialog.isVisible()) return;
            for (const std::string& t : answerer.texts)
                Out("box", t);
            const DetailsFields e = dialog.enteredFields();
            auto why =
                CheckServiceDetails(main.session().set(), dialog.shownForm(), e, main.fileSetOptions());
            Out("refused", why.value_or("no check failed"));
            dialog.reject();
        });
    });
    QAction* entry = lists.preparedServicesPopup().action("EditDetails1");
    if (!entry) return 2;
    Out("entry.enabled", entry->isEnabled() ? "1" : "0");
    entry->trigger();
    Out("details.saved", saved ? "1" : "0");
    // The list shows the new name at once.
    const std::optional<size_t> shownRow = view.rowOfAceNr(selected[0]);
    Out("list.name", shownRow ? view.service(*shownRow).servName : std::string("?"));
    Out("details.changed", main.session().changed() ? "1" : "0");
    for (const std::string& t : answerer.texts)
        Out("box", t);

    QTest::mouseClick(f.find<QToolBar>("ToolBar1")->widgetForAction(main.action("tbSave")), Qt::LeftButton);
    Out("saved.changed", main.session().changed() ? "1" : "0");
    main.close();
    return main.isVisible() ? 3 : 0;
}
