// The clipboard, service, flag and lock commands in the window: each runs from its popup entry,
// its key or its Edit menu item, and a saved set holds what they did.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

#include "ClipboardMime.h"
#include "ListCommands.h"
#include "ServiceEditCommands.h"

#include "lists_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

const std::string kV4 = KESTROVA_TEST_FIXTURES "/v4";

const ServiceRow* ServiceNamed(const FileSet& set, const std::string& name) {
    for (const ServiceRow& s : set.cdsSERV.rows())
        if (s.servName == name) return &s;
    return nullptr;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct EditWindow : ListsWindow {
    EditWindow() {
        QApplication::clipboard()->clear();
        commands = InstallServiceEditCommands(*main);
    }
    // Selects the services of those names (the first alone, the others added).
    void selectServices(const QStringList& names) {
        for (int i = 0; i < names.size(); ++i) {
            const int row = servRowOf(names[i]);
            QVERIFY2(row >= 0, qPrintable(names[i]));
            clickRow(lvServ(), row, i == 0 ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
        }
    }
    void triggerServices(const char* id) {
        QAction* a = lists().preparedServicesPopup().action(id);
        QVERIFY2(a && a->isEnabled(), id);
        a->trigger();
    }
    void triggerContents(const char* id) {
        QAction* a = lists().preparedContentsPopup().action(id);
        QVERIFY2(a && a->isEnabled(), id);
        a->trigger();
    }
    const FileSet& set() { return main->session().set(); }
    ServiceEditCommands* commands = nullptr;
};

}  // namespace

class EditCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    // Ctrl+C in the services list places the block; Ctrl+V in the contents list pastes it into the
    // shown bouquet; the popup's paste entry follows the clipboard; the reference goes as text.
    void copyAndPasteThroughKeys() {
        EditWindow w;
        w.show();
        QVERIFY(w.commands);
        QVERIFY(w.open(kV4));
        w.clickRow(w.lvServ(), w.servRowOf("ZDF"));
        QVERIFY(!w.lists().preparedServicesPopup().action("ServPaste")->isEnabled());

        w.selectServices({"Das Erste HD", "Cable One"});
        w.lvServ()->setFocus();
        QTest::keyClick(w.lvServ(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(SystemClipboard().hasBlock());
        w.clickRow(w.lvServ(), w.servRowOf("ZDF"));
        QVERIFY(w.lists().preparedServicesPopup().action("ServPaste")->isEnabled());

        w.clickNode("Favourites (TV)");
        const int before = w.lvDet()->model()->rowCount();
        QVERIFY(before > 0);
        QVERIFY(w.lists().preparedContentsPopup().action("DetPaste")->isEnabled());
        w.lvDet()->setFocus();
        QTest::keyClick(w.lvDet(), Qt::Key_V, Qt::ControlModifier);
        // Das Erste HD is in the bouquet already: asked, and left out on Cancel.
        QCOMPARE(w.ui->questions.size(), size_t(1));
        QVERIFY(w.ui->questions[0].text.starts_with("Service Das Erste HD already exists in bouquet"));
        QCOMPARE(w.lvDet()->model()->rowCount(), before + 1);
        QVERIFY(w.detRowOf("Cable One") >= 0);
        QVERIFY(w.form().tbSave->isEnabled());
        QVERIFY(w.main->tbSaveClick());
        const QByteArray cableOne = "#SERVICE 1:0:1:11:5:1:FFFF0000:0:0:0:";
        QCOMPARE(ReadAll(w.setPath() + "/userbouquet.favourites.tv").toUpper().count(cableOne), 1);

        // The reference of one row, as plain text.
        w.clickRow(w.lvDet(), w.detRowOf("Cable One"));
        w.triggerContents("CopyservicereferenceDet");
        QVERIFY(!SystemClipboard().hasBlock());
        QCOMPARE(QApplication::clipboard()->text(), QString("1_0_1_11_5_1_FFFF0000_0_0_0"));
        w.clickRow(w.lvServ(), w.servRowOf("Das Erste HD"));
        w.triggerServices("CopyservicereferenceServ");
        QCOMPARE(QApplication::clipboard()->text(), QString("1_0_1_1_401_1_C00000_0_0_0"));

        // A cut in the contents list places the entry and takes it out of the bouquet.
        w.clickRow(w.lvDet(), w.detRowOf("Cable One"));
        w.ui->answers.assign(2, Answer::Yes);
        w.triggerContents("DetCut");
        QVERIFY(SystemClipboard().hasBlock());
        QCOMPARE(w.detRowOf("Cable One"), -1);
        QCOMPARE(w.lvDet()->model()->rowCount(), before);
        QVERIFY(w.main->tbSaveClick());
        QCOMPARE(ReadAll(w.setPath() + "/userbouquet.favourites.tv").toUpper().count(cableOne), 0);
    }

    // The delete commands: Del in the services list, "Delete service(s) from all Bouquets" and a
    // "Delete Satellite" entry, each from its popup entry.
    void deleteCommands() {
        EditWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        const int all = w.lvServ()->model()->rowCount();

        w.clickNode("Favourites (TV)");
        const int entries = w.lvDet()->model()->rowCount();
        w.selectServices({"ZDF"});
        w.triggerServices("DeleteServiceFromAllBouquets");
        QVERIFY(w.servRowOf("ZDF") >= 0);
        QCOMPARE(w.detRowOf("ZDF"), -1);
        QVERIFY(w.lvDet()->model()->rowCount() < entries);

        w.ui->answers.push_back(Answer::Yes);
        w.ui->answers.push_back(Answer::Yes);
        w.selectServices({"Radio Eins"});
        w.lvServ()->setFocus();
        QTest::keyClick(w.lvServ(), Qt::Key_Delete);
        QCOMPARE(w.servRowOf("Radio Eins"), -1);
        QCOMPARE(w.lvServ()->model()->rowCount(), all - 1);
        QVERIFY(!ServiceNamed(w.set(), "Radio Eins"));

        // Every service of the first position.
        w.selectServices({"Das Erste HD"});
        ServicesCommands& popup = w.lists().preparedServicesPopup();
        QMenu* satellites = popup.submenu("DeleteSatellite");
        QVERIFY(satellites && !satellites->actions().isEmpty());
        const std::string caption = w.lists().deleteSatelliteChoices().front().text;
        size_t ofPosition = 0;
        for (int r = 0; r < w.lvServ()->model()->rowCount(); ++r)
            if (w.servText(r, ServCol::Satellite) == Utf8(caption)) ++ofPosition;
        QVERIFY(ofPosition > 0);
        w.ui->answers.assign(4, Answer::Yes);
        satellites->actions().front()->trigger();
        QCOMPARE(static_cast<size_t>(w.lvServ()->model()->rowCount()),
                 static_cast<size_t>(all - 1) - ofPosition);
        for (int r = 0; r < w.lvServ()->model()->rowCount(); ++r)
            QVERIFY(w.servText(r, ServCol::Satellite) != Utf8(caption));
    }

    // Flags and locks: Ctrl+L in both lists, the keep flag's submenu, the Edit menu's two clear
    // commands; the package name and the TV type from their entries; all of it saved.
    void flagsLocksAndServiceEdits() {
        EditWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        QVERIFY(ServiceNamed(w.set(), "ZDF")->servLock != 0);  // in the black list
        w.selectServices({"Das Erste HD"});
        w.lvServ()->setFocus();
        QTest::keyClick(w.lvServ(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(ServiceNamed(w.set(), "Das Erste HD")->servLock != 0);

        w.selectServices({"ZDF"});
        w.triggerServices("ToggleKeepFlag1");
        QVERIFY(ServiceNamed(w.set(), "ZDF")->servFlags & kFlagKeep);
        // A command over the selected services leaves none selected.
        QCOMPARE(w.lists().services().selectedCount(), size_t(0));
        w.selectServices({"ZDF"});
        w.triggerServices("SetKeepFlagOff1");
        QVERIFY(!(ServiceNamed(w.set(), "ZDF")->servFlags & kFlagKeep));
        w.selectServices({"ZDF"});
        w.triggerServices("ToggleKeepFlag1");
        w.selectServices({"ZDF"});
        w.ui->inputAnswers.push_back(std::string("Neu Paket"));
        w.triggerServices("EditPackageName1");
        QCOMPARE(ServiceNamed(w.set(), "ZDF")->servPackage, std::string("Neu Paket"));

        // The contents list toggles the lock of an entry's service: ZDF is unlocked.
        w.clickNode("Favourites (TV)");
        const int zweites = w.detRowOf("Zweites");
        QVERIFY(zweites >= 0);
        w.clickRow(w.lvDet(), zweites);
        w.lvDet()->setFocus();
        QTest::keyClick(w.lvDet(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(ServiceNamed(w.set(), "ZDF")->servLock, 0);
        QVERIFY(w.main->tbSaveClick());
        const QByteArray locks = ReadAll(w.setPath() + "/blacklist");
        QVERIFY2(locks.contains("1:0:1:1:401:1:C00000:0:0:0:"), locks.constData());
        QVERIFY2(!locks.contains("1:0:1:2:401:1:C00000:0:0:0:"), locks.constData());
        QVERIFY(ReadAll(w.setPath() + "/lamedb").contains("p:Neu Paket"));

        // Edit menu: every lock goes, the bouquet's too; the set counts as changed.
        QAction* clearLocks = w.main->action("fmClearLocks");
        QVERIFY(clearLocks->isEnabled());
        clearLocks->trigger();
        for (const ServiceRow& s : w.set().cdsSERV.rows())
            QCOMPARE(s.servLock, 0);
        QVERIFY(w.form().tbSave->isEnabled());
        QVERIFY(w.main->tbSaveClick());
        QVERIFY(!ReadAll(w.setPath() + "/blacklist").contains("1:0:1:1:401"));

        // "N" and "X" go, every other bit stays.
        QVERIFY(ServiceNamed(w.set(), "Новости")->servFlags & kFlagNew);
        QAction* clearNew = w.main->action("fmClearNew");
        QVERIFY(clearNew->isEnabled());
        clearNew->trigger();
        for (const ServiceRow& s : w.set().cdsSERV.rows())
            QVERIFY(!(s.servFlags & (kFlagNew | kFlagOwnMark)));
        QVERIFY(ServiceNamed(w.set(), "Новости")->servFlags & kFlagKeep);
        QVERIFY(ServiceNamed(w.set(), "ZDF")->servFlags & kFlagKeep);

        // Marked (Radio Eins is in the radio bouquet, Cable One in none once taken out of the news
        // bouquet), then cleared by the selected rows' entry.
        w.selectServices({"Cable One"});
        w.triggerServices("DeleteServiceFromAllBouquets");
        w.triggerServices("MarkservicesnotinBouquet1");
        QVERIFY(ServiceNamed(w.set(), "Cable One")->servFlags & kFlagOwnMark);
        QVERIFY(!(ServiceNamed(w.set(), "Radio Eins")->servFlags & kFlagOwnMark));
        w.selectServices({"Cable One"});
        w.triggerServices("ClearNXFlags1");
        QVERIFY(!(ServiceNamed(w.set(), "Cable One")->servFlags & kFlagOwnMark));
    }

    // "Change type to TV" turns a radio service into TV; "Renumber all services" is off for a
    // version-4 set and numbers every service of a version-2 set from 200.
    void typeAndRenumber() {
        EditWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        w.selectServices({"Radio Eins"});
        QVERIFY(!w.lists().preparedServicesPopup().action("Renumberallservices1")->isEnabled());
        w.triggerServices("ChangeTypeToTV1");
        QCOMPARE(ServiceNamed(w.set(), "Radio Eins")->servType, 1);
        QVERIFY(w.form().tbSave->isEnabled());

        EditWindow v2;
        v2.show();
        QVERIFY(v2.open(KESTROVA_TEST_FIXTURES "/v2"));
        v2.triggerServices("Renumberallservices1");
        std::vector<int32_t> numbers;
        for (const ServiceRow& s : v2.set().cdsSERV.rows())
            numbers.push_back(s.servNr.value_or(-1));
        std::sort(numbers.begin(), numbers.end());
        QVERIFY(!numbers.empty());
        for (size_t i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], static_cast<int32_t>(200 + i));
    }
};

QTEST_MAIN(EditCommandsTest)
#include "test_ui_edit_commands.moc"
