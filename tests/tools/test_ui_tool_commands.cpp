// The details and comparison commands in a real main window: the services list's entries, key and
// enable rules, and the Tools menu's comparison entries.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <optional>

#include "CompareWindowCommands.h"
#include "DetailsCommands.h"
#include "EditingLists.h"
#include "ListCommands.h"
#include "RealSet.h"
#include "TFormDetail.h"
#include "TFormTransponder.h"
#include "test_ui_support.h"
#include "ui_TFormDetail.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

// A main window on a copy of the real set, so edits never reach the original. The order of the
// members matters: settings needs the path from dir, context is built from settings, secrets and
// config, and main is declared after them all so that it is destroyed while they still exist.
struct Window {
    Window()
        : settings(dir.path() + "/Kestrova.ini"),
          context{settings, secrets, config, QStringList{dir.path() + "/lng"}, "1.2.3.4"} {
        CopySet(kestrova::test::RealSetPath().string(), dir.path() + "/set");
        main = std::make_unique<TFormMain>(
            context,
            [this](TFormMain& m) {
                auto p = std::make_unique<ScriptedQtUi>(m);
                // The window takes ownership of the UI; this raw pointer only observes it and is
                // valid as long as main is.
                ui = p.get();
                return p;
            },
            &MakeEditingLists);
        main->createDialogs();
        dialogs = InstallDetailsCommands(*main);
        InstallCompareCommands(*main, nullptr);
        main->FormShow();
        main->show();
    }
    // The cast relies on MakeEditingLists having been passed to the constructor of the window
    // above.
    EditingLists& lists() { return static_cast<EditingLists&>(main->lists()); }
    bool open() { return main->session().openFolder((dir.path() + "/set").toStdString()); }
    // Fetches the popup through preparedServicesPopup on every call, so that an enable state is
    // read for the selection of that moment and not for an earlier one.
    QAction* entry(const char* id) { return lists().preparedServicesPopup().action(id); }

    QTemporaryDir dir;
    SettingsStore settings;
    SecretStore secrets{std::make_unique<MemorySecretBackend>()};
    Config config;
    ShellContext context;
    ScriptedQtUi* ui = nullptr;
    std::unique_ptr<TFormMain> main;
    DetailsDialogs dialogs;
};

// Runs `f` on the modal dialog once it shows; the caller then opens it.
void WhenShown(QWidget* dialog, std::function<void()> f) {
    // The timer fires only once an event loop runs, which is the one the caller enters by opening
    // the dialog. So f has to close the dialog, or the caller's click or trigger does not return.
    QTimer::singleShot(0, dialog, [dialog, f = std::move(f)] {
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
        f();
    });
}

}  // namespace

class TestUiToolCommands : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this before the tests, and a skip here skips all of them.
    void initTestCase() { KESTROVA_QSKIP_WITHOUT_REAL_SET(); }
    void detailsEntriesFollowTheSelection();
    void enterOpensTheServiceAndASaveShowsInTheList();
    void transponderEntryOpensTheEditorForTheService();
    void compareEntriesNeedALoadedSet();
};

void TestUiToolCommands::detailsEntriesFollowTheSelection() {
    Window w;
    QVERIFY(w.dialogs.detail && w.dialogs.transponder);
    QCOMPARE(w.dialogs.detail->parentWidget(), w.main.get());
    QVERIFY(w.open());
    QTableView* serv = MainForm(w.main.get()).lvServ;
    serv->selectRow(0);
    QCOMPARE(w.lists().services().selectedCount(), size_t(1));
    for (const char* id : {"EditDetails1", "CopyEditThisService1", "EditTransponder", "AddNewService1"}) {
        QVERIFY2(w.entry(id), id);
        QVERIFY2(w.entry(id)->isEnabled(), id);
    }
    // Select without Clear adds the second row to the first, giving the selection of two that the
    // single-service entries must refuse.
    serv->selectionModel()->select(serv->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(w.lists().services().selectedCount(), size_t(2));
    for (const char* id : {"EditDetails1", "CopyEditThisService1", "EditTransponder"})
        QVERIFY2(!w.entry(id)->isEnabled(), id);
    QVERIFY(w.entry("AddNewService1")->isEnabled());

    // Enter with two rows selected opens nothing.
    bool shown = false;
    // The dialog is rejected as well as looked at, so that one opened by mistake fails the check
    // below instead of blocking the key click.
    QTimer::singleShot(200, w.dialogs.detail, [&] {
        shown = w.dialogs.detail->isVisible();
        w.dialogs.detail->reject();
    });
    QTest::keyClick(serv, Qt::Key_Return);
    // Waits longer than the 200 ms of the timer; otherwise shown would be checked before it was
    // ever set.
    QTest::qWait(300);
    QVERIFY(!shown);
}

void TestUiToolCommands::enterOpensTheServiceAndASaveShowsInTheList() {
    Window w;
    QVERIFY(w.open());
    QTableView* serv = MainForm(w.main.get()).lvServ;
    serv->setFocus();
    serv->selectRow(0);
    // The service is remembered by its number, because a new name may move it to another row of
    // the list.
    const int32_t aceNr = w.lists().services().selectedAceNrs().at(0);
    const std::string before = w.lists().services().service(0).servName;
    TFormDetail* dialog = w.dialogs.detail;
    std::string shownName;
    WhenShown(dialog, [&] {
        shownName = dialog->form().eName->text().toStdString();
        dialog->form().eName->setText("Renamed in the list");
        dialog->bSaveClick();
    });
    QTest::keyClick(serv, Qt::Key_Return);
    // The dialog has been closed by now, so the values captured in the callback can be compared
    // here.
    QCOMPARE(shownName, before);
    QVERIFY(w.main->session().changed());
    const std::optional<size_t> row = w.lists().services().rowOfAceNr(aceNr);
    QVERIFY(row);
    // The list's own data and the text in the view's first column are checked separately: either
    // could be stale while the other is right.
    QCOMPARE(w.lists().services().service(*row).servName, std::string("Renamed in the list"));
    QCOMPARE(serv->model()->data(serv->model()->index(static_cast<int>(*row), 0)).toString(),
             QString("Renamed in the list"));

    // "Add a new service" opens the dialog empty; cancelling adds nothing.
    const size_t count = w.main->session().set().cdsSERV.size();
    WhenShown(dialog, [&] { dialog->reject(); });
    w.entry("AddNewService1")->trigger();
    QCOMPARE(w.main->session().set().cdsSERV.size(), count);
}

void TestUiToolCommands::transponderEntryOpensTheEditorForTheService() {
    Window w;
    QVERIFY(w.open());
    QTableView* serv = MainForm(w.main.get()).lvServ;
    serv->selectRow(0);
    const ServiceRow& s = w.lists().services().service(0);
    TFormTransponder* dialog = w.dialogs.transponder;
    // Stays empty if the callback never ran, so the check after the trigger tells a dialog that
    // did not open from one showing a wrong key.
    std::optional<TransponderKey> key;
    WhenShown(dialog, [&] {
        key = dialog->shownForm().key;
        dialog->reject();
    });
    // Triggering a disabled action does nothing, so a wrong enable state is caught here and not as
    // a missing key later.
    QVERIFY(w.entry("EditTransponder")->isEnabled());
    w.entry("EditTransponder")->trigger();
    QVERIFY(key);
    QVERIFY(*key == s.transponderKey());
    QVERIFY(!w.main->session().changed());
}

void TestUiToolCommands::compareEntriesNeedALoadedSet() {
    Window w;
    QAction* disk = w.main->action("fmCompareDisk");
    QVERIFY(disk);
    QVERIFY(!disk->isEnabled());
    QVERIFY(w.open());
    QVERIFY(disk->isEnabled());
    QVERIFY(w.main->action("fmCompareDB")->isEnabled());
    // The entry asks for the other file first; cancelling it changes nothing.
    bool asked = false;
    QTimer::singleShot(200, w.main.get(), [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* chooser = qobject_cast<QFileDialog*>(top); chooser && chooser->isVisible()) {
                asked = true;
                chooser->reject();
            }
    });
    disk->trigger();
    QVERIFY(asked);
    QVERIFY(!w.main->session().changed());
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
KESTROVA_QTEST_MAIN(TestUiToolCommands)
#include "test_ui_tool_commands.moc"
