// The progress protocol: "init" disables the toolbar and the profile box and shows the window,
// "pos" moves the gauge, "free" hides it and enables both again; the window cannot be closed
// while it runs.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QToolBar>

#include "ProgressWindows.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

class ProgressTest : public QObject {
    Q_OBJECT
  private:
    using Drive = void (*)(TFormMain&, const char*, int, int, int);
    static void Wait(TFormMain& m, const char* c, int a, int b, int p) { m.ShowWait(c, a, b, p); }
    static void Picon(TFormMain& m, const char* c, int a, int b, int p) { m.ShowLoadPicon(c, a, b, p); }

  private slots:
    void protocol_data() {
        QTest::addColumn<bool>("picon");
        QTest::addColumn<QString>("init");
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QString>("free");
        QTest::addRow("wait") << false << "init"
                              << "pos"
                              << "free";
        QTest::addRow("wait, any case") << false << "INIT"
                                        << "Pos"
                                        << "FREE";
        QTest::addRow("picons") << true << "init"
                                << "pos"
                                << "free";
        QTest::addRow("picons, any case") << true << "Init"
                                          << "POS"
                                          << "Free";
    }

    void protocol() {
        QFETCH(bool, picon);
        QFETCH(QString, init);
        QFETCH(QString, pos);
        QFETCH(QString, free);
        MainWindowFixture f;
        f.show();
        Drive drive = picon ? &Picon : &Wait;
        ProgressWindow* w = picon ? static_cast<ProgressWindow*>(f.main->formLoadPicon())
                                  : static_cast<ProgressWindow*>(f.main->formWait());
        auto* toolbar = f.main->findChild<QToolBar*>("ToolBar1");
        auto* profile = f.main->findChild<QComboBox*>("cbProfileName");
        QVERIFY(toolbar && profile);

        drive(*f.main, init.toLatin1().constData(), 0, 9, 2);
        QVERIFY(f.ui->boxes.empty());
        QVERIFY(w->isVisible());
        QVERIFY(!toolbar->isEnabled());
        QVERIFY(!profile->isEnabled());
        QCOMPARE(w->gauge()->minimum(), 0);
        QCOMPARE(w->gauge()->maximum(), 9);
        QCOMPARE(w->gauge()->value(), 2);
        QCOMPARE(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
                 Qt::WaitCursor);

        // A close request (Alt+F4, Escape) is refused while the work runs.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());

        // Zero bounds leave them as they are; others replace them.
        drive(*f.main, pos.toLatin1().constData(), 0, 0, 5);
        QCOMPARE(w->gauge()->minimum(), 0);
        QCOMPARE(w->gauge()->maximum(), 9);
        QCOMPARE(w->gauge()->value(), 5);
        drive(*f.main, pos.toLatin1().constData(), 1, 20, 15);
        QCOMPARE(w->gauge()->minimum(), 1);
        QCOMPARE(w->gauge()->maximum(), 20);
        QCOMPARE(w->gauge()->value(), 15);

        drive(*f.main, free.toLatin1().constData(), 0, 0, 0);
        QVERIFY(!w->isVisible());
        QVERIFY(toolbar->isEnabled());
        QVERIFY(profile->isEnabled());
        QVERIFY(w->closeAllowed());
        QVERIFY(!QApplication::overrideCursor());
    }

    // Any other command changes nothing and names itself in a translated error box.
    void invalidCommand() {
        MainWindowFixture f;
        f.show();
        f.main->ShowWait("start", 0, 9, 0);
        f.main->ShowLoadPicon("", 0, 9, 0);
        QCOMPARE(f.ui->boxes.size(), size_t(2));
        QCOMPARE(f.ui->boxes[0].kind, BoxKind::Error);
        QCOMPARE(f.ui->boxes[0].text,
                 std::string("Internal error: invalid call to progressbar routine, command is \"start\""));
        QCOMPARE(f.ui->boxes[1].text,
                 std::string("Internal error: invalid call to progressbar routine, command is \"\""));
        QVERIFY(!f.main->formWait()->isVisible());
        QVERIFY(f.main->findChild<QToolBar*>("ToolBar1")->isEnabled());
    }

    // The two windows as laid out: borderless, 420 x 75, slightly transparent, titled "Progress";
    // only the general one stays on top.
    void windows() {
        MainWindowFixture f;
        f.main->createDialogs();
        TFormWait* wait = f.main->formWait();
        TFormLoadPicon* picon = f.main->formLoadPicon();
        for (ProgressWindow* w : {static_cast<ProgressWindow*>(wait), static_cast<ProgressWindow*>(picon)}) {
            QCOMPARE(w->size(), QSize(420, 75));
            QCOMPARE(w->windowTitle(), QString("Progress"));
            QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(!w->isModal());
            QVERIFY(qAbs(w->windowOpacity() - 240.0 / 255.0) < 0.01);
        }
        QCOMPARE(wait->objectName(), QString("FormWait"));
        QCOMPARE(picon->objectName(), QString("FormLoadPicon"));
        QVERIFY(wait->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(picon->windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(wait->textLabel()->text(), QString("Processing, please wait..."));
        QCOMPARE(picon->textLabel()->text(), QString("Loading Picons, please wait..."));
    }

    // An open that fails after "init" still sends "free": the window can be used again.
    void failedOpenFreesTheWindow() {
        MainWindowFixture f;
        f.show();
        QTemporaryDir set;
        CopySet(KESTROVA_TEST_FIXTURES "/v4", set.path());
        // A services file without its sections makes the reader give up under the progress window.
        WriteText(set.path() + "/lamedb", "eDVB services /4/\nnothing else\n");
        f.ui->dirAnswers.push_back(set.path().toStdString());
        QVERIFY(!f.main->tbOpenClick());
        QCOMPARE(f.ui->boxes.size(), size_t(1));
        QCOMPARE(f.ui->boxes[0].kind, BoxKind::Error);
        QVERIFY(f.ui->waitShownAtBox[0]);
        QVERIFY(!f.main->formWait()->isVisible());
        QVERIFY(f.main->findChild<QToolBar*>("ToolBar1")->isEnabled());
        QVERIFY(f.main->findChild<QComboBox*>("cbProfileName")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }
};

KESTROVA_QTEST_MAIN(ProgressTest)
#include "test_ui_progress.moc"
