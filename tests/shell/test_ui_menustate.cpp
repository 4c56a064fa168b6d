// The menu and toolbar states: which commands "off", "loaded" and "changed" enable, disable or
// leave alone, checked on the window's own actions.
#include <QAction>
#include <QTest>
#include <map>

#include "MenuStates.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

// on / off / keep (the state leaves the command as it was).
enum Cell { On, Off, Keep };
struct Expect {
    Cell off, loaded, changed;
};

// The table as the window must show it, with a search text kept and the fast FTP buttons on.
const std::map<std::string, Expect> kTable = {
    {"tbSave", {Off, Off, On}},
    {"fmSave", {Off, Off, On}},
    {"fmSaveAs", {Off, On, Keep}},
    {"fmExportServicesExcel", {Off, On, Keep}},
    {"fmExportBouquetsExcel", {Off, On, Keep}},
    {"fmUpdSatXML", {Off, On, Keep}},
    {"fmClearSatXML", {Off, On, Keep}},
    {"fmEditSatXML", {Off, On, Keep}},
    {"fmCompareDB", {Off, On, Keep}},
    {"fmCompareDisk", {Off, On, Keep}},
    {"fmClearLocks", {Off, On, Keep}},
    {"fmClearNew", {Off, On, Keep}},
    {"fmPiconCleanup", {Off, On, Keep}},
    {"fmSwitchVersion2and3", {Off, On, Keep}},
    {"tbFiles", {Off, On, Keep}},
    {"fmFiles", {Off, On, Keep}},
    {"fmImportUserBouquets", {Off, On, Keep}},
    {"fmSearch", {Off, On, Keep}},
    {"fmSearchRepeat", {On, On, Keep}},
    {"tbFFTPUp", {Off, On, Off}},
    {"fmFFTPUp", {Off, On, Off}},
    // Never touched by a state change.
    {"tbOpen", {Keep, Keep, Keep}},
    {"fmOpen", {Keep, Keep, Keep}},
    {"tbLog", {Keep, Keep, Keep}},
    {"fmExit", {Keep, Keep, Keep}},
    {"tbFFTPDown", {Keep, Keep, Keep}},
};

Cell CellOf(const Expect& e, const QString& option) {
    return option == "off" ? e.off : option == "loaded" ? e.loaded : e.changed;
}

}  // namespace

class MenuStateTest : public QObject {
    Q_OBJECT
  private slots:
    void table_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("preset");
        for (const char* o : {"off", "loaded", "changed"}) {
            QTest::addRow("%s from all enabled", o) << QString(o) << true;
            QTest::addRow("%s from all disabled", o) << QString(o) << false;
        }
    }

    // Every command of the table: a state sets it on or off, or leaves the preset as it was.
    void table() {
        QFETCH(QString, option);
        QFETCH(bool, preset);
        MainWindowFixture f;
        f.main->config().QuickFTPEnabled = true;
        f.main->lists().state().SearchArg = "sky";
        for (const auto& [name, e] : kTable)
            f.main->findChild<QAction*>(QString::fromStdString(name))->setEnabled(preset);
        f.main->SetMenu(option.toStdString());
        QVERIFY(f.ui->boxes.empty());
        for (const auto& [name, e] : kTable) {
            auto* a = f.main->findChild<QAction*>(QString::fromStdString(name));
            QVERIFY2(a, name.c_str());
            Cell c = CellOf(e, option);
            bool want = c == On ? true : c == Off ? false : preset;
            QVERIFY2(a->isEnabled() == want, (name + " in " + option.toStdString()).c_str());
        }
    }

    // The conditional cells: repeat search needs a kept search text; the fast upload button is
    // switched on by "loaded" only when the fast FTP buttons exist, while its menu item always is.
    void conditions() {
        MainWindowFixture f;
        auto* repeat = f.main->findChild<QAction*>("fmSearchRepeat");
        auto* upButton = f.main->findChild<QAction*>("tbFFTPUp");
        auto* upItem = f.main->findChild<QAction*>("fmFFTPUp");
        f.main->lists().state().SearchArg.clear();
        f.main->config().QuickFTPEnabled = false;
        repeat->setEnabled(true);
        upButton->setEnabled(false);
        f.main->SetMenu("loaded");
        QVERIFY(!repeat->isEnabled());
        QVERIFY(!upButton->isEnabled());
        QVERIFY(upItem->isEnabled());
        f.main->lists().state().SearchArg = std::string(3, 'x');
        f.main->SetMenu("off");
        QVERIFY(repeat->isEnabled());
        QVERIFY(!upItem->isEnabled());
    }

    // An unknown option (also "loaded" in capitals) shows the untranslated internal error and
    // changes neither the widgets nor the state.
    void invalidOption() {
        MainWindowFixture f;
        f.main->SetMenu("loaded");
        auto* save = f.main->findChild<QAction*>("tbSave");
        auto* saveAs = f.main->findChild<QAction*>("fmSaveAs");
        for (const char* bad : {"LOADED", "Changed", "", "on"}) {
            f.ui->boxes.clear();
            f.main->SetMenu(bad);
            QCOMPARE(f.ui->boxes.size(), size_t(1));
            QCOMPARE(f.ui->boxes[0].kind, BoxKind::Error);
            QCOMPARE(f.ui->boxes[0].text,
                     std::string("Internal error: invalid option passed for menu settings"));
        }
        QVERIFY(!save->isEnabled());
        QVERIFY(saveAs->isEnabled());
        QCOMPARE(f.main->session().menu(), MenuState::Loaded);
    }

    // The unsaved-changes and set-loaded flags are the session's own state, not read back from
    // the widgets: a disabled Save button does not hide changes.
    void stateIsExplicit() {
        MainWindowFixture f;
        QCOMPARE(f.main->session().menu(), MenuState::Off);
        QVERIFY(!f.main->session().loaded());
        f.main->SetMenu("changed");
        QVERIFY(f.main->session().changed());
        QVERIFY(f.main->session().loaded());
        f.main->findChild<QAction*>("tbSave")->setEnabled(false);
        QVERIFY(f.main->session().changed());
        f.main->SetMenu("loaded");
        QVERIFY(!f.main->session().changed());
        QVERIFY(f.main->findChild<QAction*>("tbFiles")->isEnabled());
    }

    // At creation the window is in state "off".
    void createdOff() {
        MainWindowFixture f;
        for (const auto& [name, e] : kTable) {
            if (e.off == Keep) continue;
            bool want = e.off == On && name != "fmSearchRepeat";
            QVERIFY2(f.main->findChild<QAction*>(QString::fromStdString(name))->isEnabled() == want,
                     name.c_str());
        }
    }
};

KESTROVA_QTEST_MAIN(MenuStateTest)
#include "test_ui_menustate.moc"
