// The extras in the main window: the Help and Tools entries, what start-up shows and in which
// order, and the filter help on entering a services filter field.
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "ExtrasCommands.h"
#include "InfoDialogs.h"
#include "Skins.h"
#include "VersionCheckUi.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

// Closes every modal window as it comes up, noting its class.
struct ModalCloser {
    explicit ModalCloser(QObject* context) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, context, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                seen << QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        });
        timer.start();
    }
    QTimer timer;
    QStringList seen;
};

}  // namespace

class ExtrasWiringTest : public QObject {
    Q_OBJECT
  private slots:
    void helpAndToolsEntries() {
        MainWindowFixture f;
        InstallExtrasCommands(*f.main, f.context);
        MainForm form(f.main.get());
        for (const char* name :
             {"fmCheckfornewversion", "fmReleaseNotes", "fmLanguageTool", "fmVisitWebsite"}) {
            auto* a = form.find<QAction>(name);
            QVERIFY2(a->isEnabled() && !a->text().isEmpty(), name);
            QVERIFY2(form.find<QMenu>("Help1")->actions().contains(a), name);
        }
        auto* tutorials = form.find<QMenu>("fmTutorials");
        QStringList shown;
        for (QAction* a : tutorials->actions())
            shown << a->text();
        QCOMPARE(shown, TutorialItems());

        auto* skins = form.find<QMenu>("fmSkins");
        QVERIFY(form.find<QMenu>("Tools1")->actions().contains(skins->menuAction()));
        QStringList names;
        QAction* other = nullptr;
        for (QAction* a : skins->actions()) {
            names << a->text();
            QCOMPARE(a->isChecked(), a->text() == f.config.Skin);
            if (a->text() != f.config.Skin && a->text() != kNoSkin) other = a;
        }
        QCOMPARE(names, SkinNames());
        QVERIFY(other);
        other->trigger();
        QCOMPARE(f.config.Skin, other->text());
        QCOMPARE(f.reread()->readString("Skinv6", {}, false), other->text());
        QVERIFY(other->isChecked());
        ApplySkin(kNoSkin, 0, 0, 0);
    }

    // A first start asks about the automatic check, then shows the release notes and the
    // developer's note; the answer is kept, so a second start asks nothing.
    void startUpOrder() {
        QTemporaryDir data;
        WriteText(data.path() + "/Version notes.txt", "What is new\n");
        MainWindowFixture f;
        ExtrasCommands* extras = InstallExtrasCommands(*f.main, f.context);
        extras->versionEnv().dataFolder = data.path();
        f.ui->answers = {Answer::No};
        ModalCloser closer(f.main.get());
        f.show();
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size() >= 2 && !QApplication::activeModalWidget(), true, 5000);
        QTest::qWait(200);
        QCOMPARE(f.ui->questions.size(), size_t{1});
        QVERIFY(f.ui->questions[0].text.find("check for a newer version") != std::string::npos);
        QCOMPARE(f.config.AutoCheckVersion, false);
        QCOMPARE(closer.seen.first(), QStringLiteral("kestrova::ui::TFormReleaseNotes"));
        QCOMPARE(closer.seen.last(), QStringLiteral("kestrova::ui::TFormDevInfo"));

        // The same settings again: the answer stands and nothing is asked.
        f.settings.sync();
        SettingsStore again(f.dir.path() + "/Kestrova.ini");
        SecretStore secrets{std::make_unique<MemorySecretBackend>()};
        Config config;
        ShellContext context{again, secrets, config, {}, "1.2.3.4"};
        ScriptedQtUi* ui = nullptr;
        TFormMain second(context, [&ui](TFormMain& m) {
            auto p = std::make_unique<ScriptedQtUi>(m);
            ui = p.get();
            return p;
        });
        InstallExtrasCommands(second, context)->versionEnv().dataFolder = data.path();
        second.createDialogs();
        second.FormShow();
        second.show();
        QTest::qWait(500);
        QVERIFY(ui->questions.empty());
        second.close();
    }

    // Entering a filter field by the user shows the help; focus coming back after a box does not.
    void filterHelpOnEntry() {
        MainWindowFixture f;
        InstallExtrasCommands(*f.main, f.context);
        f.show();
        MainForm form(f.main.get());
        ModalCloser closer(f.main.get());
        QTest::qWait(300);  // the start-up's notes
        closer.seen.clear();
        struct Case {
            QLineEdit* edit;
            Qt::FocusReason reason;
            bool shown;
        };
        for (const Case& c :
             {Case{form.eName, Qt::ActiveWindowFocusReason, false},
              Case{form.eName, Qt::TabFocusReason, true}, Case{form.ePackage, Qt::MouseFocusReason, true},
              Case{form.ePackage, Qt::OtherFocusReason, false}}) {
            closer.seen.clear();
            QFocusEvent in(QEvent::FocusIn, c.reason);
            QApplication::sendEvent(c.edit, &in);
            QTest::qWait(200);
            QCOMPARE(closer.seen.contains(QStringLiteral("kestrova::ui::TFormSearchInfo")), c.shown);
        }
        // Switched off: no more help.
        f.config.NoSearchInfo = true;
        closer.seen.clear();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(form.eName, &in);
        QTest::qWait(200);
        QVERIFY(closer.seen.isEmpty());
    }
};

KESTROVA_QTEST_MAIN(ExtrasWiringTest)
#include "extras_wiring_test.moc"
