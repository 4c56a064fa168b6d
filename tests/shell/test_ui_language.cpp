// The user-interface language: the language at start with its fallback, the Tools > Language
// menu built from the files found, screen texts applied to the windows by component name, the
// switch and the way back to the built-in English, and the standard message boxes.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "BoxTexts.h"
#include "LanguageFlags.h"
#include "ScreenTexts.h"
#include "TFormLog.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

const QByteArray kGerman =
    "V1.2.3.4\r\n"
    "D2026-01-01 10:00:00\r\n"
    "mFormMain.message.Kestrova % started=Kestrova % gestartet\r\n"
    "mFormMain.message.Profile:=Profil:\r\n"
    "pFormLog.bSave.Caption=Protokoll speichern\r\n"
    "pFormMain.fmSaveAs.Caption=Speichern &unter...\r\n"
    "pFormMain.lServTotal.Caption=Dienste gesamt:\r\n"
    "pFormMain.nothingHere.Caption=ignored\r\n"
    "pFormMain.TBSAVE.caption=Sichern\r\n"
    "pFormMain.tbExit.Hint=<b>Ende</b>~~zweite Zeile\r\n"
    "pFormMain.tbOpen.Hint=Einen Satz \xC3\xB6"
    "ffnen\r\n"
    "pFormMain.ztPanelL.Caption=Dienste\r\n"
    "pformmain.tbLog.Caption=wrong window\r\n"
    "<not used anymore>pFormMain.tbFiles.Caption=old\r\n";

struct Folders {
    Folders() {
        QDir().mkpath(installed());
        QDir().mkpath(user());
    }
    QString installed() const { return dir.path() + "/installed"; }
    QString user() const { return dir.path() + "/user"; }
    QStringList list() const { return {user(), installed()}; }
    QTemporaryDir dir;
};

QString Hint(QObject* part) {
    QString v;
    ReadScreenText(part, "Hint", v);
    return v;
}

QStringList MenuCaptions(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << a->data().toString();
    return out;
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { SetStandardBoxTexts("English"); }

    // One item per language file of either folder (the user's file wins over the installed one of
    // the same name), English always; the current one checked; flags for the known names.
    void languageMenu() {
        Folders dirs;
        WriteText(dirs.installed() + "/Deutsch.lng", "pFormMain.tbOpen.Hint=installed\r\n");
        WriteText(dirs.installed() + "/Klingon.lng", "");
        WriteText(dirs.user() + "/Francais.lng", "");
        WriteText(dirs.user() + "/Deutsch.lng", "pFormMain.tbOpen.Hint=user's own\r\n");
        WriteText(dirs.user() + "/notes.txt", "");
        MainWindowFixture f(dirs.list());
        QMenu* menu = FormOf(*f.main).fmLanguage;
        QCOMPARE(MenuCaptions(menu), QStringList({"Deutsch", "English", "Francais", "Klingon"}));
        for (QAction* a : menu->actions()) {
            QVERIFY(a->objectName().startsWith("nt"));
            QCOMPARE(a->isChecked(), a->data().toString() == "English");
            QCOMPARE(a->icon().isNull(), a->data().toString() == "Klingon");
        }
        menu->actions()[0]->trigger();
        QCOMPARE(Hint(FormOf(*f.main).tbOpen), QString("user's own"));
        QVERIFY(menu->actions()[0]->isChecked());
        QVERIFY(!menu->actions()[1]->isChecked());
    }

    void pictureIndex() {
        QCOMPARE(LanguagePictureIndex("Deutsch"), 0);
        QCOMPARE(LanguagePictureIndex("English"), 1);
        QCOMPARE(LanguagePictureIndex("Crnogorski"), 19);
        QCOMPARE(LanguagePictureIndex("deutsch"), -1);
        QCOMPARE(LanguagePictureIndex("Klingon"), -1);
    }

    // Started in German: the main window and each dialog take their screen texts at creation,
    // messages are translated, the boxes speak German.
    void startInGerman() {
        Folders dirs;
        WriteText(dirs.installed() + "/Deutsch.lng", kGerman);
        MainWindowFixture f(dirs.list(), [](SettingsStore& s) { s.writeString("Language", "Deutsch"); });
        f.show();
        TFormMain& m = *f.main;
        MainForm ui = FormOf(m);
        QCOMPARE(m.Language(), std::string("Deutsch"));
        QVERIFY(!m.OriginalEnglish());
        QVERIFY(f.ui->boxes.empty());
        QCOMPARE(Hint(ui.tbOpen), QString::fromUtf8("Einen Satz \xC3\xB6"
                                                    "ffnen"));
        QCOMPARE(ui.fmSaveAs->text(), QString("Speichern &unter..."));
        QCOMPARE(ui.tbSave->text(), QString("Sichern"));  // component and property in any case
        QCOMPARE(ui.tbLog->text(), QString("Log"));       // the window's name is exact
        QCOMPARE(ui.tbFiles->text(), QString("Files"));   // an obsolete line is not applied
        QCOMPARE(ui.lServTotal->text(), QString("Dienste gesamt:"));
        QCOMPARE(ui.sLabel1->text(), QString("Dienste"));
        QCOMPARE(Hint(ui.tbExit), QString("<b>Ende</b>\nzweite Zeile"));
        QVERIFY(ui.tbExit->toolTip().contains("&lt;b&gt;"));  // shown as it stands, not as markup
        QCOMPARE(m.formLog()->findChild<QPushButton*>("bSave")->text(), QString("Protokoll speichern"));
        QCOMPARE(m.runLog().rows()[0].Text, std::string("Kestrova 1.2.3.4 gestartet"));
        QCOMPARE(m.statusPanelText(0), std::string("Profil: (Default)"));
        QCOMPARE(CurrentBoxTexts().yes, QString("&Ja"));
        QCOMPARE(CurrentBoxTexts().warning, QString("Warnung"));
    }

    // A language whose file is missing: one untranslated warning, one "w" row, English from then on.
    void missingStartLanguage() {
        Folders dirs;
        MainWindowFixture f(dirs.list(), [](SettingsStore& s) { s.writeString("Language", "Deutsch"); });
        const char* text = "Error initializing language to Deutsch, defaulted to original English version";
        QCOMPARE(f.ui->boxes.size(), size_t(1));
        QCOMPARE(f.ui->boxes[0].kind, BoxKind::Warning);
        QCOMPARE(f.ui->boxes[0].text, std::string(text));
        QCOMPARE(f.main->runLog().rows().size(), size_t(1));
        QCOMPARE(f.main->runLog().rows()[0].Severity, std::string("Warning"));
        QCOMPARE(f.main->runLog().rows()[0].Text, std::string(text));
        QCOMPARE(f.main->Language(), std::string("English"));
        QVERIFY(f.main->OriginalEnglish());
        QCOMPARE(f.reread()->readString("Language", "", false), QString("English"));
    }

    void noLanguageValue() {
        MainWindowFixture f;
        QVERIFY(f.ui->boxes.empty());
        QCOMPARE(f.main->Language(), std::string("English"));
        QVERIFY(f.main->OriginalEnglish());
        QCOMPARE(f.reread()->readString("Language", "", false), QString("English"));
    }

    // A name containing "english" loads no screen texts at start.
    void englishVariantAtStart() {
        Folders dirs;
        WriteText(dirs.installed() + "/British English.lng", "pFormMain.tbOpen.Caption=Open up\r\n");
        MainWindowFixture f(dirs.list(),
                            [](SettingsStore& s) { s.writeString("Language", "British English"); });
        QVERIFY(f.ui->boxes.empty());
        QCOMPARE(FormOf(*f.main).tbOpen->text(), QString("Open"));
        QVERIFY(!f.main->OriginalEnglish());
    }

    // The switch applies the file to every window that exists and stores the choice; switching
    // back to English needs no English file: the built-in texts return.
    void switchAndBack() {
        Folders dirs;
        WriteText(dirs.installed() + "/Deutsch.lng", kGerman);
        MainWindowFixture f(dirs.list());
        f.show();
        TFormMain& m = *f.main;
        MainForm ui = FormOf(m);
        QString openHint = Hint(ui.tbOpen);
        m.fmLanguageClick("Deutsch");
        QCOMPARE(f.reread()->readString("Language", "", false), QString("Deutsch"));
        QCOMPARE(ui.fmSaveAs->text(), QString("Speichern &unter..."));
        QCOMPARE(ui.sLabel1->text(), QString("Dienste"));
        QCOMPARE(m.formLog()->findChild<QPushButton*>("bSave")->text(), QString("Protokoll speichern"));
        QCOMPARE(m.statusPanelText(0), std::string("Profil: (Default)"));
        QCOMPARE(CurrentBoxTexts().no, QString("&Nein"));
        QVERIFY(!m.OriginalEnglish());

        m.fmLanguageClick("English");
        QCOMPARE(Hint(ui.tbOpen), openHint);
        QCOMPARE(ui.fmSaveAs->text(), QString("Save &as..."));
        QCOMPARE(ui.sLabel1->text(), QString("Services"));
        QCOMPARE(m.formLog()->findChild<QPushButton*>("bSave")->text(), QString("Save log to disk"));
        QCOMPARE(m.statusPanelText(0), std::string("Profile: (Default)"));
        QCOMPARE(CurrentBoxTexts().no, QString("No"));
        QCOMPARE(f.reread()->readString("Language", "", false), QString("English"));
        for (QAction* a : ui.fmLanguage->actions())
            QCOMPARE(a->isChecked(), a->data().toString() == "English");
    }

    // A file gone since the menu was built: the language stays and the user is told.
    void switchToMissingFile() {
        Folders dirs;
        WriteText(dirs.installed() + "/Deutsch.lng", kGerman);
        MainWindowFixture f(dirs.list());
        QFile::remove(dirs.installed() + "/Deutsch.lng");
        f.main->fmLanguageClick("Deutsch");
        QCOMPARE(f.main->Language(), std::string("English"));
        QCOMPARE(f.ui->boxes.size(), size_t(1));
        QCOMPARE(f.ui->boxes[0].kind, BoxKind::Error);
        QCOMPARE(FormOf(*f.main).fmSaveAs->text(), QString("Save &as..."));
        QCOMPARE(f.reread()->readString("Language", "", false), QString("English"));
        for (QAction* a : FormOf(*f.main).fmLanguage->actions())
            QCOMPARE(a->isChecked(), a->data().toString() == "English");
    }

    // Tools > "Update all language files": every window's current English texts merged into each
    // language's file, an existing file first copied aside; a text with "=" is refused in a box.
    void updateAllLanguageFiles() {
        Folders dirs;
        WriteText(dirs.installed() + "/Deutsch.lng", kGerman);
        MainWindowFixture f(dirs.list());
        f.show();
        QVERIFY(f.main->OriginalEnglish());
        FormOf(*f.main).tbLog->setToolTip("a = b");
        f.main->_fmUpdateLanguageClick();

        QByteArray english = [&] {
            QFile file(dirs.user() + "/English.lng");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(english.startsWith("V1.2.3.4\r\n"));
        QVERIFY(english.contains("\r\npFormMain.fmSaveAs.Caption=Save &as...\r\n"));
        QVERIFY(english.contains("\r\npFormLog.bSave.Caption=Save log to disk\r\n"));
        QVERIFY(english.contains("\r\npFormMain.tbOpen.Hint=Open a file-set from a folder\r\n"));
        QVERIFY(!english.contains("_lServT"));
        QVERIFY(!english.contains("ntLanguage"));
        QVERIFY(!english.contains("pFormMain.tbLog.Hint"));

        QByteArray german = [&] {
            QFile file(dirs.installed() + "/Deutsch.lng");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(german.contains("pFormMain.fmSaveAs.Caption=Speichern &unter..."));  // the translation stays
        QVERIFY(german.contains("pFormMain.fmLog.Caption=&Log..."));  // a new entry, in English
        QCOMPARE(QDir(dirs.installed()).entryList({"Deutsch.lng.*.save"}, QDir::Files).size(), 1);

        bool refused = false;
        for (const auto& b : f.ui->boxes)
            refused |= b.kind == BoxKind::Error && b.text.find("Hint skipped for processing") == 0;
        QVERIFY(refused);
        QVERIFY(!f.main->formWait()->isVisible());
    }

    // Only for a program started in English with no language chosen since.
    void updateAllLanguageFilesRefused() {
        Folders dirs;
        WriteText(dirs.installed() + "/Deutsch.lng", kGerman);
        MainWindowFixture f(dirs.list());
        f.main->fmLanguageClick("Deutsch");
        f.main->_fmUpdateLanguageClick();
        QCOMPARE(f.ui->boxes.size(), size_t(1));
        QCOMPARE(f.ui->boxes[0].text,
                 std::string("This option is only available if the program is started in "
                             "English \nand no language selection is made"));
        QVERIFY(!QFile::exists(dirs.user() + "/English.lng"));
    }

    void messageBoxes_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons");
        QTest::addRow("English") << "English"
                                 << "Warning" << QStringList({"Yes", "No", "Cancel"});
        QTest::addRow("other") << "Francais"
                               << "Warning" << QStringList({"Yes", "No", "Cancel"});
        QTest::addRow("Deutsch") << "Deutsch"
                                 << "Warnung" << QStringList({"&Ja", "&Nein", "Abbrechen"});
    }

    // The standard boxes: caption and buttons by language, the text shown as it stands, Escape
    // answering Cancel.
    void messageBoxes() {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);
        SetStandardBoxTexts(language.toStdString());
        QString seenCaption, seenText;
        QStringList seenButtons;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seenCaption = box->windowTitle();
            seenText = box->text();
            format = box->textFormat();
            for (QAbstractButton* b : box->buttons())
                seenButtons << b->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        Answer a = ShowBox(nullptr, BoxKind::Warning, "<b>Folder</b> & more", Buttons::YesNoCancel);
        QCOMPARE(a, Answer::Cancel);
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenText, QString("<b>Folder</b> & more"));
        QCOMPARE(format, Qt::PlainText);
        seenButtons.sort();
        buttons.sort();
        QCOMPARE(seenButtons, buttons);
    }

    // The button clicked is the answer.
    void boxAnswer() {
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "No") b->click();
        });
        QCOMPARE(ShowBox(nullptr, BoxKind::Question, "Delete?", Buttons::YesNo), Answer::No);
        QCOMPARE(BoxCaption(BoxKind::Question), QString("Confirm"));
        QCOMPARE(BoxCaption(BoxKind::Info), QString("Information"));
        QCOMPARE(BoxCaption(BoxKind::Error), QString("Error"));
    }
};

KESTROVA_QTEST_MAIN(LanguageTest)
#include "test_ui_language.moc"
