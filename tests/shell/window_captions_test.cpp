// What follows the language in the window beyond the screen texts: the column titles, the
// windows the extras make at each showing, the popups' shortcut alignment (popups made at any
// time) and the Edit menu's search captions with their keys still working.
#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "ExtrasCommands.h"
#include "ListModels.h"
#include "MenuCaptions.h"
#include "ServiceColumns.h"
#include "TFormOptions.h"
#include "VersionCheckUi.h"
#include "lists_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

const std::string kV4 = KESTROVA_TEST_FIXTURES "/v4";

const QByteArray kGerman =
    "V1.2.3.4\r\n"
    "D2026-01-01 10:00:00\r\n"
    "mFormMain.message.Service=Dienst\r\n"
    "mFormMain.message.System=Verfahren\r\n"
    "mFormMain.message.Type=Art\r\n"
    "mFormMain.message.Nr.=Nummer\r\n"
    "mFormMain.message.Satpos=Position\r\n"
    "mFormMain.message.Ctrl+F=Strg+F\r\n"
    "pFormMain.fmSearch.Caption=&Suchen...\r\n"
    "pFormMain.fmSearchRepeat.Caption=Suche &wiederholen\r\n"
    "pFormSearchInfo.cbNoSearchInfo.Caption=Nicht mehr zeigen\r\n"
    "pFormSearchInfo.lblInfo1.Caption=Erweiterte Filter:\r\n"
    "pFormReleaseNotes.lQuestion.Caption=Beim n\xC3\xA4"
    "chsten Start wieder zeigen?\r\n"
    "pFormNewVersion.bReset.Caption=Auslassen zur\xC3\xBC"
    "cksetzen\r\n";

QString LanguageFolder(const QTemporaryDir& dir) {
    WriteText(dir.path() + "/Deutsch.lng", kGerman);
    return dir.path();
}

// Closes every modal window as it comes up, keeping the texts of its buttons and labels.
struct ModalCloser {
    explicit ModalCloser(QObject* context) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, context, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            QStringList& t = texts[QString::fromLatin1(w->metaObject()->className())];
            for (auto* b : w->findChildren<QAbstractButton*>())
                t << b->text();
            for (auto* l : w->findChildren<QLabel*>())
                t << l->text();
            w->close();
        });
        timer.start();
    }
    QTimer timer;
    std::map<QString, QStringList> texts;
};

int MenuTextWidth(const QString& s) {
    return QFontMetrics(GetSystemFont()).horizontalAdvance(s);
}

// Where the shortcut text of a caption starts, in pixels of the menu font.
int ShortcutOffset(const QString& caption, const QString& shortcut) {
    return caption.endsWith(shortcut) ? MenuTextWidth(caption.chopped(shortcut.size())) : -1;
}

QString Header(QAbstractItemModel* m, int column) {
    return m->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

}  // namespace

class WindowCaptionsTest : public QObject {
    Q_OBJECT
  private slots:
    // The titles are the translated collection-order titles, each above its own column: "System"
    // over the system data though the model keeps that column at the end; a switch retitles.
    void columnTitlesFollowTheLanguage() {
        QTemporaryDir langs;
        ListsWindow w;
        w.context.languageFolders = {LanguageFolder(langs)};
        w.show();
        QVERIFY(w.open(kV4));
        QAbstractItemModel* serv = w.lvServ()->model();
        QAbstractItemModel* det = w.lvDet()->model();
        const auto& order = ServDisplayOrder();
        struct Case {
            const char* language;
            ServCol column;
            const char* title;
        };
        for (const Case& c :
             {Case{"English", ServCol::System, "System"}, Case{"Deutsch", ServCol::System, "Verfahren"},
              Case{"Deutsch", ServCol::Service, "Dienst"}, Case{"Deutsch", ServCol::Type, "Art"},
              Case{"Deutsch", ServCol::ServType, "Art"}, Case{"Deutsch", ServCol::Modulation, "Modulation"},
              Case{"English", ServCol::Type, "Type"}}) {
            w.main->fmLanguageClick(c.language);
            QCOMPARE(Header(serv, ServicesModel::columnFor(c.column)), QString::fromUtf8(c.title));
            // Every column shows the title of its place in the collection.
            const QStringList titles = TranslatedTitles(ServicesColumnTitles(), w.main->translator());
            for (size_t i = 0; i < order.size(); ++i)
                QCOMPARE(Header(serv, ServicesModel::columnFor(order[i])), titles[static_cast<qsizetype>(i)]);
        }
        w.main->fmLanguageClick("Deutsch");
        QCOMPARE(Header(det, 0), QString("Nummer"));
        QCOMPARE(Header(det, 1), QString("Dienst"));
        QCOMPARE(Header(det, 3), QString("Position"));
        w.main->fmLanguageClick("English");
        QCOMPARE(Header(det, 0), QString("Nr."));
        QCOMPARE(Header(det, 3), QString("Satpos"));
    }

    // The filter help, the release notes and the new-version dialog are made at each showing and
    // take the language of that moment: the one started with, then each switch.
    void extrasDialogsTakeTheCurrentLanguage() {
        QTemporaryDir langs, data;
        WriteText(data.path() + "/Version notes.txt", "What is new\n");
        MainWindowFixture f({LanguageFolder(langs)},
                            [](SettingsStore& s) { s.writeString("Language", "Deutsch"); });
        ExtrasCommands* extras = InstallExtrasCommands(*f.main, f.context);
        extras->versionEnv().dataFolder = data.path();
        ModalCloser closer(f.main.get());
        f.show();
        QTest::qWait(400);  // the start-up's notes
        MainForm form(f.main.get());
        struct Case {
            const char* language;  // null: as started
            const char* filterHelp;
            const char* filterLine;
            const char* notesQuestion;
            const char* resetButton;
        };
        for (const Case& c : {Case{nullptr, "Nicht mehr zeigen", "Erweiterte Filter:",
                                   "Beim n\xC3\xA4"
                                   "chsten Start wieder zeigen?",
                                   "Auslassen zur\xC3\xBC"
                                   "cksetzen"},
                              Case{"English", "Do not show this message again",
                                   "Use enhanced filter expressions (SQL style):",
                                   "Do you want to show this message again next time you start Kestrova?",
                                   "Reset the skip option"},
                              Case{"Deutsch", "Nicht mehr zeigen", "Erweiterte Filter:",
                                   "Beim n\xC3\xA4"
                                   "chsten Start wieder zeigen?",
                                   "Auslassen zur\xC3\xBC"
                                   "cksetzen"}}) {
            if (c.language) f.main->fmLanguageClick(c.language);
            closer.texts.clear();
            f.config.NoSearchInfo = false;
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(form.eName, &in);
            QTRY_VERIFY(closer.texts.count("kestrova::ui::TFormSearchInfo"));
            const QStringList help = closer.texts["kestrova::ui::TFormSearchInfo"];
            QVERIFY2(help.contains(QString::fromUtf8(c.filterHelp)), qPrintable(help.join('|')));
            QVERIFY2(help.contains(QString::fromUtf8(c.filterLine)), qPrintable(help.join('|')));

            runReadVersionNotes(f.main.get(), extras->versionEnv());
            const QStringList notes = closer.texts["kestrova::ui::TFormReleaseNotes"];
            QVERIFY2(notes.contains(QString::fromUtf8(c.notesQuestion)), qPrintable(notes.join('|')));

            VersionVerdict verdict;
            verdict.newer = true;
            verdict.current = "1.2.3.4";
            verdict.newest = "1.2.4.0";
            TFormNewVersion dialog(extras->versionEnv(), verdict, QString(), f.main.get());
            QCOMPARE(dialog.resetButton()->text(), QString::fromUtf8(c.resetButton));
        }
    }

    // Each list's popup, and popups made after the window was built (its own or a dialog's), pass
    // through the alignment as they open; a menu that is not the window's is left alone.
    void everyPopupFormattedAsItOpens() {
        ListsWindow w;
        ExtrasCommands* extras = InstallExtrasCommands(*w.main, w.context);
        ModalCloser closer(w.main.get());
        w.show();
        QTest::qWait(400);
        closer.timer.stop();
        QVERIFY(w.open(kV4));

        struct ListCase {
            QAbstractItemView* view;
            QMenu* menu;
        };
        for (const ListCase& c : {ListCase{w.lvServ(), w.lists().servicesCommands().menu()},
                                  ListCase{w.lvDet(), w.lists().contentsCommands().menu()},
                                  ListCase{w.tv(), w.lists().treeCommands().menu()}}) {
            emit c.view->customContextMenuRequested(QPoint(5, 5));
            QTRY_VERIFY(c.menu->isVisible());
            QStringList captions;
            for (QAction* a : c.menu->actions())
                captions << a->text();
            int expected = 0;
            QCOMPARE(FormatPopupCaptions(captions, MenuTextWidth, &expected), captions);
            QCOMPARE(extras->LastPopupWidth(), expected);
            c.menu->close();
        }

        QMenu foreign;  // no parent in the window
        for (QWidget* parent :
             {static_cast<QWidget*>(w.main.get()), static_cast<QWidget*>(w.main->formOptions()),
              static_cast<QWidget*>(&foreign)}) {
            auto* menu = new QMenu(parent);
            QAction* del = menu->addAction("Delete  Del");
            QAction* details = menu->addAction("Show/Edit Details  Enter");
            menu->popup(w.main->geometry().center());
            QTRY_VERIFY(menu->isVisible());
            if (parent == &foreign) {
                QCOMPARE(del->text(), QString("Delete  Del"));
            } else {
                const int a = ShortcutOffset(del->text(), "Del"),
                          b = ShortcutOffset(details->text(), "Enter");
                QVERIFY2(a > MenuTextWidth("Show/Edit Details") && b > 0, qPrintable(del->text()));
                QVERIFY2(std::abs(a - b) < MenuTextWidth(" "),
                         qPrintable(del->text() + "|" + details->text()));
            }
            menu->close();
            delete menu;
        }
    }

    // The searches carry their keys in their captions, aligned, in the language of the moment;
    // Ctrl+F and F3 still run them, only while the entries are enabled and not where a list takes
    // the key itself.
    void editMenuSearchCaptions() {
        QTemporaryDir langs;
        ListsWindow w;
        w.context.languageFolders = {LanguageFolder(langs)};
        InstallExtrasCommands(*w.main, w.context);
        ModalCloser closer(w.main.get());
        w.show();
        QTest::qWait(400);
        closer.timer.stop();
        MainForm& f = w.form();
        QMenu* edit = f.find<QMenu>("Edit1");
        QVERIFY(f.fmSearch->shortcut().isEmpty() && f.fmSearchRepeat->shortcut().isEmpty());

        // No set: the entries are off and so are their keys.
        w.lvServ()->setFocus();
        QTest::keyClick(w.lvServ(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w.ui->inputs.empty());

        QVERIFY(w.open(kV4));
        struct Case {
            const char* language;
            const char* search;
            const char* repeat;
            const char* ctrlF;
        };
        for (const Case& c : {Case{"English", "&Search...", "&Repeat search", "Ctrl+F"},
                              Case{"Deutsch", "&Suchen...", "Suche &wiederholen", "Strg+F"}}) {
            w.main->fmLanguageClick(c.language);
            for (int opening = 0; opening < 2; ++opening) {  // a second opening changes nothing
                edit->popup(w.main->geometry().center());
                QTRY_VERIFY(edit->isVisible());
                edit->close();
                const QString search = f.fmSearch->text(), repeat = f.fmSearchRepeat->text();
                QVERIFY2(search.startsWith(c.search) && repeat.startsWith(c.repeat),
                         qPrintable(search + "|" + repeat));
                const int a = ShortcutOffset(search, c.ctrlF), b = ShortcutOffset(repeat, "F3");
                const int least = std::max(MenuTextWidth(c.search), MenuTextWidth(c.repeat)) + 25;
                QVERIFY2(a >= least && b >= least, qPrintable(search + "|" + repeat));
                QVERIFY2(std::abs(a - b) < MenuTextWidth(" "), qPrintable(search + "|" + repeat));
            }
        }

        w.lvServ()->setFocus();
        w.ui->inputAnswers = {std::string("EINS")};
        QTest::keyClick(w.lvServ(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(w.ui->inputs.size(), size_t(1));
        QCOMPARE(w.lvServ()->currentIndex().row(), w.servRowOf("DVB-T Eins"));
        QTest::keyClick(w.lvServ(), Qt::Key_F3);
        QCOMPARE(w.lvServ()->currentIndex().row(), w.servRowOf("Radio Eins"));
        // The contents list's own Ctrl+F still wins over the window's.
        w.lvDet()->setFocus();
        QTest::keyClick(w.lvDet(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(w.ui->inputs.size(), size_t(1));
    }
};

KESTROVA_QTEST_MAIN(WindowCaptionsTest)
#include "window_captions_test.moc"
