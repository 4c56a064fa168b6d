// The window made as the program makes it: in each menu state, every enabled entry of the menus, the
// toolbar and the list popups has a command bound to it, so nothing that is on does nothing.
#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTreeView>

#include "AlternativesCommands.h"
#include "CompareWindowCommands.h"
#include "DetailsCommands.h"
#include "EditingLists.h"
#include "ExchangeMenu.h"
#include "FtpCommands.h"
#include "IptvPiconCommands.h"
#include "ListCommands.h"
#include "PeripheryCommands.h"
#include "SatellitesMenu.h"
#include "ServiceEditCommands.h"
#include "StreamCommandsUi.h"
#include "WebCommandsUi.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

struct ProgramWindow {
    ProgramWindow()
        : settings(dir.path() + "/Kestrova.ini"), context{settings, secrets, config, {}, "1.2.3.4"} {
        main = std::make_unique<TFormMain>(
            context, [this](TFormMain& m) { return std::make_unique<ScriptedQtUi>(m); }, &MakeEditingLists);
        main->createDialogs();
        // Every part the program installs, but the start-up extras, whose questions would wait for a person.
        FtpCommands* ftp = InstallFtpCommands(*main, context);
        InstallWebCommands(*main);
        InstallStreamCommands(*main);
        InstallAlternativesCommands(*main);
        InstallServiceEditCommands(*main);
        InstallSatellitesCommands(*main);
        InstallExchangeCommands(*main);
        InstallDetailsCommands(*main);
        InstallCompareCommands(*main, ftp);
        InstallIptvPiconCommands(*main);
        InstallPeripheryCommands(*main);
        main->FormShow();
        main->show();
    }
    EditingLists& lists() { return static_cast<EditingLists&>(main->lists()); }

    QTemporaryDir dir;
    SettingsStore settings;
    SecretStore secrets{std::make_unique<MemorySecretBackend>()};
    Config config;
    ShellContext context;
    std::unique_ptr<TFormMain> main;
};

// The enabled entries of a popup (and its submenus) that the table has no command for.
template <class Table>
QStringList UnboundPopupEntries(Table& table, QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (QMenu* sub = a->menu()) {
            out += UnboundPopupEntries(table, sub);
            continue;
        }
        if (!a->isEnabled() || !a->isVisible()) continue;
        // Entries a part adds to the popup itself carry their own connection.
        const std::string id = a->objectName().toStdString();
        const bool bound = table.action(id) == a ? table.bound(id) : TFormMain::HasHandler(a);
        if (!bound) out << a->objectName();
    }
    return out;
}

QStringList UnboundWindowEntries(TFormMain& main) {
    QStringList out;
    for (QAction* a : main.commandActions())
        if (a->isEnabled() && !TFormMain::HasHandler(a)) out << a->objectName();
    return out;
}

}  // namespace

class EveryEntryTest : public QObject {
    Q_OBJECT
  private slots:
    void enabledEntriesRunACommand() {
        ProgramWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        auto check = [&w](const char* state) {
            const QStringList window = UnboundWindowEntries(*w.main);
            QVERIFY2(window.isEmpty(), qPrintable(QString(state) + ": " + window.join(", ")));
            EditingLists& l = w.lists();
            QStringList popups = UnboundPopupEntries(l.servicesCommands(), l.preparedServicesPopup().menu());
            popups += UnboundPopupEntries(l.contentsCommands(), l.preparedContentsPopup().menu());
            popups += UnboundPopupEntries(l.treeCommands(), l.preparedTreePopup().menu());
            QVERIFY2(popups.isEmpty(), qPrintable(QString(state) + ": " + popups.join(", ")));
        };
        check("off");
        QVERIFY(w.main->session().openFolder(KESTROVA_TEST_FIXTURES "/v4"));
        MainForm f(w.main.get());
        f.lvServ->selectRow(0);
        f.lvDet->selectRow(0);
        check("loaded");
        w.main->SetMenu("changed");
        check("changed");
        // At least the window's own commands stay on: the check does not pass by turning all off.
        QVERIFY(f.tbSave->isEnabled());
        QVERIFY(w.main->findChild<QAction*>("fmOptions")->isEnabled());
    }
};

QTEST_MAIN(EveryEntryTest)
#include "every_entry_ui_test.moc"
