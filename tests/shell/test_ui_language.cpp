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
#include "ui_TFormMain.h"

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
    std::vector<std::string> list() const { return {installed().toStdString(), user().toStdString()}; }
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
        QMenu* menu = f.main->form().fmLanguage;
        QCOMPARE(MenuCaptions(menu), QStringList({"Deutsch", "English", "Francais", "Klingon"}));
        for (QAction* a : menu->actions()) {
            QVERIFY(a->objectName().startsWith("nt"));
            QCOMPARE(a->isChecked(), a->data().toString() == "English");
            QCOMPARE(a->icon().isNull(), a->data().toString() == "Klingon");
        }
        menu->actions()[0]->trigger();
        QCOMPARE(Hint(f.main->form().tbOpen), QString("user's own"));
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
        Ui::TFormMain& ui = m.form();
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
        QCOMPARE(f.reread()->readString("Language", "", false), std::string("English"));
    }

    void noLanguageValue() {
        MainWindowFixture f;
        QVERIFY(f.ui->boxes.empty());
        QCOMPARE(f.main->Language(), std::string("English"));
        QVERIFY(f.main->OriginalEnglish());
        QCOMPARE(f.reread()->readString("Language", "", false), std::string("English"));
    }

    // A name containing "english" loads no screen texts at start.
    void englishVariantAtStart() {
        Folders dirs;
        WriteText(dirs.installed() + "/British English.lng", "pFormMain.tbOpen.Caption=Open up\r\n");
        MainWindowFixture f(dirs.list(),
                            [](SettingsStore& s) { s.writeString("Language", "British English"); });
        QVERIFY(f.ui->boxes.empty());
        QCOMPARE(f.main->form().tbOpen->text(), QString("Open"));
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
        Ui::TFormMain& ui = m.form();
        QString openHint = Hint(ui.tbOpen);
        m.fmLanguageClick("Deutsch");
        QCOMPARE(f.reread()->readString("Language", "", false), std::string("Deutsch"));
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
        QCOMPARE(f.reread()->readString("Language", "", false), std::string("English"));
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
        QCOMPARE(f.main->form().fmSaveAs->text(), QString("Save &as..."));
        QCOMPARE(f.reread()->readString("Language", "", false), std::string("English"));
        for (QAction* a : f.main->form().fmLanguage->actions())
            QCOMPARE(a->isChecked(), a->data().toString() == "English");
    }

    void screenTextLines() {
        ScreenTextLine l;
        QVERIFY(ParseScreenTextLine("pFormMain.tbOpen.Hint=a=b~~c", l));
        QCOMPARE(l.window, std::string("FormMain"));
        QCOMPARE(l.component, std::string("tbOpen"));
        QCOMPARE(l.property, std::string("Hint"));
        QCOMPARE(l.value, QString("a=b\nc"));
        QVERIFY(!ParseScreenTextLine("pFormMain.tbOpen.Hint", l));
        QVERIFY(!ParseScreenTextLine("mFormMain.message.Open=Offen", l));
        QVERIFY(!ParseScreenTextLine("pFormMain=x", l));
        QVERIFY(!ParseScreenTextLine("", l));
    }

    // What a language file can hold for the main window: named parts only, no run-time labels,
    // no language items, no separators; a text with "=" is set aside.
    void collectTexts() {
        Folders dirs;
        WriteText(dirs.installed() + "/Deutsch.lng", "");
        MainWindowFixture f(dirs.list());
        f.main->form().tbLog->setToolTip("a = b");
        std::vector<ScreenTextEntry> skipped;
        std::vector<ScreenTextEntry> all = CollectScreenTexts(f.main.get(), true, false, true, &skipped);
        auto find = [&](const std::string& c, const std::string& p) {
            for (const ScreenTextEntry& e : all)
                if (e.component == c && e.property == p) return e.value;
            return std::string("<none>");
        };
        QCOMPARE(find("fmSaveAs", "Caption"), std::string("Save &as..."));
        QCOMPARE(find("tbOpen", "Hint"), std::string("Open a file-set from a folder"));
        QCOMPARE(find("ztPanelL", "Caption"), std::string("Services"));
        QCOMPARE(find("_lServT", "Caption"), std::string("<none>"));
        QCOMPARE(find("tbLog", "Hint"), std::string("<none>"));
        QCOMPARE(skipped.size(), size_t(1));
        QCOMPARE(skipped[0].component, std::string("tbLog"));
        for (const ScreenTextEntry& e : all) {
            QVERIFY2(!e.component.starts_with("nt"), e.component.c_str());
            QVERIFY(e.value != "-" && !e.value.empty());
        }
        QVERIFY(CollectScreenTexts(f.main.get(), false, true, false).size() < all.size());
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
