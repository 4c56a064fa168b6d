// The Tools menu's satellites.xml, import and export entries in the program's window on the
// offscreen platform: their enable states, and each command run from its menu item with the
// window's own state and views (an export read back into an empty window, a user bouquet file
// imported from another folder).
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "ExchangeMenu.h"
#include "SatellitesMenu.h"
#include "TFormImportUserBouquets.h"
#include "lists_ui_support.h"
#include "ui_TFormImportUserBouquets.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

const std::string kV4 = KESTROVA_TEST_FIXTURES "/v4";

// These entries work on the loaded set and stay disabled until there is one.
const char* const kLoadedOnly[] = {"fmUpdSatXML",          "fmClearSatXML",         "fmEditSatXML",
                                   "fmImportUserBouquets", "fmExportServicesExcel", "fmExportBouquetsExcel"};
// The imports can build a set from nothing, so they are enabled with and without a loaded one.
const char* const kAlways[] = {"fmImportExportedServices", "fmImportExportedBouquets"};

// Binary mode keeps line ends as they are, so two reads can be compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string Read(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const QString& path, const std::string& text) {
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

// Runs f on the next modal window once it is up.
void OnModal(std::function<void(QWidget*)> f) {
    QTimer::singleShot(0, [f] {
        // Polls up to 300 times with 10 ms between, about three seconds. qWait keeps events
        // running, so the window can still come up meanwhile. Like the command that opened the
        // window, the caller is blocked until f has had it closed.
        for (int i = 0; i < 300; ++i) {
            if (QWidget* w = QApplication::activeModalWidget()) {
                f(w);
                return;
            }
            QTest::qWait(10);
        }
        QFAIL("no modal window appeared");
    });
}

// Picks path in the file dialog that comes up next.
void ChooseFile(const QString& path) {
    OnModal([path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        dialog->selectFile(path);
        // accept is a protected member of QFileDialog, so it is called by name through the
        // meta-object. Queued, it runs only after this callback has returned to the dialog's own
        // event loop.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
}

// The commands are installed before the window is shown. The hooks are kept because one test
// drives them directly, without a menu item.
struct ToolsWindow : ListsWindow {
    ToolsWindow() {
        InstallSatellitesCommands(*main);
        hooks = InstallExchangeCommands(*main);
        show();
    }
    QAction* action(const char* name) { return main->action(name); }
    bool enabled(const char* name) { return action(name)->isEnabled(); }
    WindowExchangeHooks* hooks = nullptr;
};

}  // namespace

class ToolsMenuTest : public QObject {
    Q_OBJECT
  private slots:
    void entriesFollowTheLoadedSet() {
        ToolsWindow w;
        for (const char* name : kLoadedOnly)
            QVERIFY2(!w.enabled(name), name);
        for (const char* name : kAlways)
            QVERIFY2(w.enabled(name), name);
        QVERIFY(w.open(kV4));
        for (const char* name : kLoadedOnly)
            QVERIFY2(w.enabled(name), name);
        for (const char* name : kAlways)
            QVERIFY2(w.enabled(name), name);
    }

    void satellitesUpdateWritesTheFileAndLeavesTheSetUnchanged() {
        ToolsWindow w;
        QVERIFY(w.open(kV4));
        const QString file = w.setPath() + "/satellites.xml";
        const std::string before = Read(file);
        // The trigger runs the whole command before it returns, so every answer has to be queued
        // ahead of it.
        w.ui->answers.push_back(Answer::Yes);
        w.action("fmUpdSatXML")->trigger();
        QCOMPARE(w.ui->questions.size(), size_t{1});
        QVERIFY(w.ui->questions[0].text.find("add all transponders missing") != std::string::npos);
        QVERIFY(!w.ui->boxes.empty());
        QVERIFY(w.ui->boxes.back().text.find("new transponders added") != std::string::npos);
        QVERIFY(Read(file) != before);
        // Only satellites.xml is written; the set itself must not be marked as needing a save.
        QVERIFY(!w.main->session().changed());

        // No to the clear's question writes nothing.
        const std::string updated = Read(file);
        w.ui->answers.push_back(Answer::No);
        w.action("fmClearSatXML")->trigger();
        QCOMPARE(Read(file), updated);
    }

    void exportReadBackIntoAnEmptyWindow() {
        // Declared outside the inner block, so the exported file outlives the window that wrote
        // it.
        QTemporaryDir out;
        const QString exported = out.path() + "/services.txt";
        size_t services = 0;
        {
            // The exporting window is gone before the second one starts, so the import can draw on
            // nothing but the text file.
            ToolsWindow w;
            QVERIFY(w.open(kV4));
            // What the exported columns carry back: the satellite services.
            for (const auto& row : w.main->session().set().cdsSERV.rows())
                if (row.servSTC == "s") ++services;
            QVERIFY(services > 0);
            w.main->config().ShowResultMsg = false;
            // The chooser is armed before the trigger, because the command blocks in its file
            // dialog.
            ChooseFile(exported);
            w.action("fmExportServicesExcel")->trigger();
            QVERIFY(Read(exported).starts_with("Service Name\t"));
        }

        ToolsWindow w;
        QVERIFY(!w.main->session().loaded());
        const QString target = out.path() + "/built";
        QVERIFY(QDir().mkpath(target));
        // With no set loaded the import first needs a folder: Yes accepts the offer and the queued
        // directory is the empty one made above.
        w.ui->answers.push_back(Answer::Yes);  // select or create a folder now
        w.ui->dirAnswers.push_back(target.toStdString());
        w.main->config().ShowResultMsg = false;
        ChooseFile(exported);
        w.action("fmImportExportedServices")->trigger();

        const FileSet& set = w.main->session().set();
        // Equals the number of "s" services counted in the first window, not the size of its whole
        // list.
        QCOMPARE(set.cdsSERV.size(), services);
        QCOMPARE(set.Dir, target.toStdString());
        QCOMPARE(set.SettingsVersion, 4);
        // So far the new set exists only in memory; the save further down is what creates its
        // files.
        QVERIFY(w.main->session().changed());
        // The window shows what the set now holds: the services and the two new bouquets.
        QCOMPARE(w.lvServ()->model()->rowCount(), static_cast<int>(services));
        QVERIFY(w.node("Favorites").isValid());
        QCOMPARE(w.form()._lServT->text(), QString::number(services));
        QVERIFY(w.main->windowTitle().contains(target));
        // A set built by an import has to count as loaded just like one opened from a folder.
        for (const char* name : kLoadedOnly)
            QVERIFY2(w.enabled(name), name);

        // Saved, it is a set of its own.
        QVERIFY(w.main->tbSaveClick());
        // Either name of the services file is accepted.
        QVERIFY(QFile::exists(target + "/lamedb5") || QFile::exists(target + "/lamedb"));
    }

    void emptyingTheLoadedSetEmptiesTheViews() {
        ToolsWindow w;
        QVERIFY(w.open(kV4));
        QVERIFY(w.lvServ()->model()->rowCount() > 0);
        // Calls the hook directly on the window's own set. The rows, the detail list and the total
        // must all drop to nothing, or the views would go on showing rows the set no longer has.
        w.hooks->closeLoadedSet(w.main->session().set());
        QVERIFY(w.main->session().set().cdsSERV.empty());
        QCOMPARE(w.lvServ()->model()->rowCount(), 0);
        QCOMPARE(w.lvDet()->model()->rowCount(), 0);
        QCOMPARE(w.form()._lServT->text(), QString("0"));
    }

    void userBouquetFromAnotherFolderThroughTheMenu() {
        ToolsWindow w;
        QVERIFY(w.open(kV4));
        QTemporaryDir source;
        Write(source.path() + "/userbouquet.imported.tv",
              "#NAME Imported\n#SERVICE 1:0:1:1:401:1:C00000:0:0:0:\n#SERVICE 1:0:1:4:403:1:C00000:0:0:0:\n");
        // Answers the question for the source folder, which is apart from the folder of the loaded
        // set.
        w.ui->dirAnswers.push_back(source.path().toStdString());
        w.main->config().ShowResultMsg = false;
        OnModal([](QWidget* m) {
            auto* dialog = qobject_cast<TFormImportUserBouquets*>(m);
            QVERIFY(dialog);
            // The folder holds one bouquet file, so one entry is expected. It is processed as the
            // dialog presents it, with no selection made by the test.
            QCOMPARE(dialog->form().lvFavs->topLevelItemCount(), 1);
            QTest::mouseClick(dialog->form().bProcess, Qt::LeftButton);
        });
        w.action("fmImportUserBouquets")->trigger();

        QVERIFY(w.main->session().changed());
        QVERIFY(w.node("Imported").isValid());
        // The folder is kept for the next run.
        QCOMPARE(ReadSetting(*w.reread(), "User Bouquet Directory").toString(), source.path());

        QVERIFY(w.main->tbSaveClick());
        const std::string index = Read(w.setPath() + "/bouquets.tv");
        // A bouquet that was in the set before must still be listed after the import is saved.
        QVERIFY(index.find("userbouquet.news.tv") != std::string::npos);
        QDir set(w.setPath());
        bool found = false;
        // The saved file need not keep its source name, so it is found by its #NAME line instead.
        for (const QString& name : set.entryList({"userbouquet.*.tv"}, QDir::Files)) {
            const std::string text = Read(set.filePath(name));
            if (!text.starts_with("#NAME Imported")) continue;
            found = true;
            // The name is searched for with its quotes, so that it cannot match as part of a
            // longer file name in the index.
            const std::string quoted = QStringLiteral("\"%1\"").arg(name).toStdString();
            QVERIFY2(index.find(quoted) != std::string::npos, qPrintable(name));
            QVERIFY(text.find("1:0:1:4:403:1:C00000:0:0:0:") != std::string::npos);
        }
        // Without this the test would pass when no file matched, since the loop would then have
        // checked nothing.
        QVERIFY(found);
    }
};

KESTROVA_QTEST_MAIN(ToolsMenuTest)
#include "test_ui_tools_menu.moc"
