// The user bouquet import dialog and the Qt side of the import and export commands, on the
// offscreen platform: the file list, its ticks and colours, the keys, the processing, the stored
// folder and the file dialogs.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "ExchangeCommands.h"
#include "SetSession.h"
#include "TFormImportUserBouquets.h"
#include "TestSupport.h"
#include "ui_TFormImportUserBouquets.h"

namespace fs = std::filesystem;
using namespace kestrova;
using namespace kestrova::ui;
using kestrova::test::ScriptedUi;
using kestrova::test::TempDir;

namespace {

// Runs f on the next modal window once it is up.
void OnModal(std::function<void(QWidget*)> f) {
    // Must be called before the command that opens the window, because that call blocks until the
    // window closes. The timer fires inside the window's own event loop, and up to 200 waits of 10
    // ms give it about two seconds to appear.
    QTimer::singleShot(0, [f] {
        for (int i = 0; i < 200; ++i) {
            if (QWidget* w = QApplication::activeModalWidget()) {
                f(w);
                return;
            }
            QTest::qWait(10);
        }
        QFAIL("no modal window appeared");
    });
}

// Takes the place of the main window: questions about the set and menu changes go to the session,
// while the settings and file dialogs stay with QtExchangeHooks. It keeps a reference, so the
// session must outlive it.
struct WindowSide : QtExchangeHooks {
    WindowSide(SettingsStore& settings, UiPort& port, SetSession& session)
        : QtExchangeHooks(nullptr, settings, port), session_(session) {}
    bool setLoaded() override { return session_.loaded(); }
    bool unsavedChanges() override { return session_.changed(); }
    void setMenu(MenuState state) override { session_.setMenu(state); }
    SetSession& session_;
};

// The order of the members matters: session is built from fileOptions, port and sessionHooks, and
// hooks from settings, port and session, so each must stand after what it refers to.
struct Env {
    TempDir setDir, source;
    QTemporaryDir settingsDir;
    SettingsStore settings{settingsDir.path() + "/Kestrova.ini"};
    Config config;
    Translator translator;
    FileSetOptions fileOptions;
    ScriptedUi port;
    SessionHooks sessionHooks;
    SetSession session{fileOptions, port, sessionHooks};
    WindowSide hooks{settings, port, session};

    Env() {
        // The tests change the set, so they work on a copy of the fixture.
        kestrova::test::CopyFolder(kestrova::test::FixturePath("v4"), setDir.path());
        if (!session.openFolder(setDir.str())) qFatal("fixture did not open");
        // Boxes shown while opening are dropped, so that the tests can count those of the command
        // alone.
        port.boxes.clear();
        config.ShowResultMsg = true;
        // The lowest byte is red: 0x00112233 is expected on screen as red 0x33, green 0x22, blue
        // 0x11. Three different bytes make a swapped order visible.
        config.RowColor = 0x00112233;
        // One TV file, one radio file and one that is no bouquet. The letters a, b and c fix their
        // rows as 0, 1 and 2, which the tests rely on.
        kestrova::test::WriteFile(source.path() / "userbouquet.a.tv",
                                  "#NAME Sport\r\n#SERVICE 1:0:1:1:401:1:C00000:0:0:0:\r\n");
        kestrova::test::WriteFile(source.path() / "userbouquet.b.radio",
                                  "#NAME Musik\r\n#SERVICE 1:0:2:3:403:1:C00000:0:0:0:\r\n");
        kestrova::test::WriteFile(source.path() / "userbouquet.c.tv", "plain text\n");
    }
};

}  // namespace

class TestUiExchange : public QObject {
    Q_OBJECT
  private slots:
    // Even rows have the configured colour and row 1 has not. The file that is no bouquet still
    // gets a row, but it is grey, unticked and without a box the user could tick.
    void listShowsFilesWithTicksAndColours() {
        Env env;
        TFormImportUserBouquets dialog(env.session.set(), env.port, env.config, env.translator);
        dialog.setFavDir(env.source.str());
        dialog.show();
        QTreeWidget* list = dialog.form().lvFavs;
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(dialog.windowTitle(), QString("Import individual User Bouquets"));
        QCOMPARE(
            dialog.form().gbFiles->title(),
            QString::fromStdString("User Bouquet files (*.tv and *.radio) in directory " + env.source.str()));
        QTreeWidgetItem* tv = list->topLevelItem(0);
        QCOMPARE(tv->text(0), QString("userbouquet.a.tv"));
        QCOMPARE(tv->text(1), QString("Sport"));
        QCOMPARE(tv->text(2), QString("TV"));
        QCOMPARE(tv->checkState(0), Qt::Checked);
        QCOMPARE(tv->background(0).color(), QColor(0x33, 0x22, 0x11));
        QCOMPARE(tv->foreground(1).color(), QColor(Qt::black));
        QCOMPARE(list->topLevelItem(1)->text(2), QString("Radio"));
        QTreeWidgetItem* bad = list->topLevelItem(2);
        QCOMPARE(bad->text(1), QString("** Not a User Bouquet file"));
        QCOMPARE(bad->text(2), QString("----"));
        QCOMPARE(bad->checkState(0), Qt::Unchecked);
        QVERIFY(!(bad->flags() & Qt::ItemIsUserCheckable));
        QCOMPARE(bad->foreground(0).color(), QColor(160, 160, 164));
        QCOMPARE(bad->background(0).color(), QColor(0x33, 0x22, 0x11));  // row 2 is even
        QVERIFY(list->topLevelItem(1)->background(0).color() != QColor(0x33, 0x22, 0x11));
    }

    void keysAndButtonsToggleOnlyImportableRows() {
        Env env;
        TFormImportUserBouquets dialog(env.session.set(), env.port, env.config, env.translator);
        dialog.setFavDir(env.source.str());
        dialog.show();
        QTreeWidget* list = dialog.form().lvFavs;
        // The selection includes row 2, which cannot be imported. Space must pass it over in both
        // directions while it switches the other two off and on again.
        list->selectAll();
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(!dialog.rows()[0].checked && !dialog.rows()[1].checked && !dialog.rows()[2].checked);
        // Grey marks any row that is not ticked, not only the ones that cannot be imported.
        QCOMPARE(list->topLevelItem(0)->foreground(0).color(), QColor(160, 160, 164));
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(dialog.rows()[0].checked && dialog.rows()[1].checked && !dialog.rows()[2].checked);

        list->setCurrentItem(list->topLevelItem(1));
        // The handler is called directly and works on the current row, so the row is set first.
        dialog.lvFavsDblClick();
        QVERIFY(!dialog.rows()[1].checked);
        QTest::mouseClick(dialog.form().bUncheckAll, Qt::LeftButton);
        QVERIFY(!dialog.rows()[0].checked);
        QTest::mouseClick(dialog.form().bCheckAll, Qt::LeftButton);
        QVERIFY(dialog.rows()[0].checked && dialog.rows()[1].checked && !dialog.rows()[2].checked);
        // A click into a row's box ticks it as the list's own check does.
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        // The change was made on the list item, and rows() must follow it, since the ticks are
        // kept there as well.
        QVERIFY(!dialog.rows()[0].checked);

        // Refresh reads the folder again.
        kestrova::test::WriteFile(env.source.path() / "userbouquet.d.tv", "#NAME New\n");
        QTest::mouseClick(dialog.form().bRefresh, Qt::LeftButton);
        // The file written after the list was filled appears only through the refresh: three rows
        // become four.
        QCOMPARE(list->topLevelItemCount(), 4);
    }

    void dialogTextsAndItsBoxesUseTheDialogsTranslation() {
        Env env;
        // Set before the dialog is built, because the button text is checked right after the
        // construction.
        env.translator.setLanguage("Deutsch", {{"mFormImportUserBouquets.message.Process", "Verarbeiten"},
                                               {"mFormImportUserBouquets.message.Services with User Bouquet "
                                                "imported from individual User Bouquet "
                                                "files:~~- Services with TV User Bouquet imported: %~~- "
                                                "Services with Radio User Bouquet imported: %",
                                                "Importiert: % TV, % Radio"}});
        TFormImportUserBouquets dialog(env.session.set(), env.port, env.config, env.translator);
        QCOMPARE(dialog.form().bProcess->text(), QString("Verarbeiten"));
        dialog.setFavDir(env.source.str());
        dialog.show();
        dialog.bProcessClick();
        QCOMPARE(env.port.boxes.size(), size_t{1});
        // The two % signs are filled in order, first the TV count and then the radio count. One
        // file of each kind is ticked, so both are 1.
        QCOMPARE(QString::fromStdString(env.port.boxes[0].text), QString("Importiert: 1 TV, 1 Radio"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void commandImportsTickedFilesAndStoresTheFolder() {
        Env env;
        env.port.dirAnswers.push_back(env.source.str());
        const size_t tv = env.session.set().tree.tv().size();
        // Prepared before the command runs, which then blocks in the dialog until this code
        // presses the button.
        OnModal([](QWidget* w) {
            auto* dialog = qobject_cast<TFormImportUserBouquets*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->form().lvFavs->topLevelItemCount(), 3);
            // Unticking the radio file leaves only the TV file, so the TV tree grows by one and
            // the radio tree stays at one bouquet.
            dialog->form().lvFavs->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            QTest::mouseClick(dialog->form().bProcess, Qt::LeftButton);
        });
        QVERIFY(runImportUserBouquets(nullptr, env.session.set(), env.port, env.config, env.translator,
                                      env.hooks));
        QCOMPARE(env.session.set().tree.tv().size(), tv + 1);
        QCOMPARE(env.session.set().tree.radio().size(), size_t{1});
        QVERIFY(env.session.changed());
        QCOMPARE(QString::fromStdString(*env.hooks.userBouquetDirectory()),
                 QString::fromStdString(env.source.str()));
        // A second store on the same file shows that the folder was really written and is not just
        // held in memory.
        SettingsStore reread(env.settings.filePath());
        QCOMPARE(reread.readString("User Bouquet Directory", QString(), false),
                 QString::fromStdString(env.source.str()));
        QCOMPARE(env.port.boxes.size(), size_t{1});
        QCOMPARE(env.port.boxes[0].kind, BoxKind::Info);

        // The next run starts at the stored folder; Cancel leaves the set as it is.
        env.port.dirAnswers.push_back(env.source.str());
        OnModal([](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("bCancel"), Qt::LeftButton); });
        QVERIFY(!runImportUserBouquets(nullptr, env.session.set(), env.port, env.config, env.translator,
                                       env.hooks));
        // The last request must have been given the stored folder as its starting point.
        QCOMPARE(env.port.dirRequests.back(), env.source.str());
        QCOMPARE(env.session.set().tree.tv().size(), tv + 1);
    }

    void exportGoesThroughTheSaveDialog() {
        Env env;
        const std::string target = (env.source.path() / "exported.txt").string();
        kestrova::test::WriteFile(target, "old");  // replaced without a question
        OnModal([target](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            // The proposed name is checked before another file is selected, which would replace
            // it.
            QVERIFY(dialog->selectedFiles().value(0).endsWith("Kestrova Export Services.txt"));
            dialog->selectFile(QString::fromStdString(target));
            // Queued, so the dialog closes from its own event loop after this function has
            // returned. The call goes by name because accept is protected in QFileDialog.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        // The message with the target path is still expected below although result messages are
        // switched off.
        env.config.ShowResultMsg = false;
        QVERIFY(runExportServices(env.session.set(), env.port, env.config, env.hooks));
        QVERIFY(kestrova::test::ReadFile(target).starts_with("Service Name\tPackage\t"));
        QCOMPARE(env.port.boxes.size(), size_t{1});
        QCOMPARE(QString::fromStdString(env.port.boxes[0].text),
                 QString::fromStdString("Export file saved to " + target));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir xdg;
    // Settings and caches go to a temporary folder, so a run does not touch those of the user.
    // This has to happen before QApplication is created, as Qt may read the environment from then
    // on.
    qputenv("XDG_CONFIG_HOME", (xdg.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (xdg.path() + "/cache").toUtf8());
    // Only a default: a platform set from outside is kept, for example to watch the dialogs on a
    // real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestUiExchange tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_ui_exchange.moc"
