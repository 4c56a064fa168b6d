// The details dialog and the transponder editor on the offscreen platform: what their fields show
// for each mode and kind, the messages of a refused save, the namespace button, the system list,
// the picture, the services list's sorting, the questions and the language switch.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <filesystem>

#include "Config.h"
#include "Language.h"
#include "PiconNames.h"
#include "SetSession.h"
#include "TFormDetail.h"
#include "TFormTransponder.h"
#include "ui_TFormDetail.h"
#include "ui_TFormTransponder.h"

using namespace kestrova;
using namespace kestrova::ui;
namespace fs = std::filesystem;

namespace {

// Records the boxes and answers questions from a list.
struct RecordingUi : BasicUiPort {
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    std::deque<Answer> answers;
    void message(BoxKind, std::string_view text) override { boxes.emplace_back(text); }
    Answer ask(BoxKind, std::string_view text, Buttons) override {
        questions.emplace_back(text);
        if (answers.empty()) return Answer::Cancel;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The v4 test set copied into a temporary folder and opened.
struct Env {
    QTemporaryDir dir;
    FileSetOptions options;
    RecordingUi ui;
    SessionHooks hooks;
    SetSession session{options, ui, hooks};
    Config config;

    Env() {
        const fs::path from = KESTROVA_TEST_FIXTURES "/v4";
        for (const auto& e : fs::directory_iterator(from))
            fs::copy_file(e.path(), fs::path(dir.path().toStdString()) / e.path().filename());
        config.LocalPathPicons = dir.path() + "/picon";
        config.ProfilePathPicons.clear();
        session.openFolder(dir.path().toStdString());
    }
    int32_t ace(int32_t sid) {
        for (const ServiceRow& s : session.set().cdsSERV.rows())
            if (s.servSID == sid) return s.servAceNr;
        return 0;
    }
    const ServiceRow* service(int32_t sid) {
        for (const ServiceRow& s : session.set().cdsSERV.rows())
            if (s.servSID == sid) return &s;
        return nullptr;
    }
};

// Every transponder field of two readings, one line each, so a failure names the field.
QStringList TuningLines(const TuningFields& f) {
    auto text = [](const std::string& s) { return QString::fromStdString(s); };
    return {"position " + (f.position ? QString::number(*f.position) : QString("none")),
            "positionText " + text(f.positionText),
            "transponderId " + text(f.transponderId),
            "networkId " + text(f.networkId),
            "namespace " + text(f.namespaceText),
            "frequency " + text(f.frequency),
            "symbolRate " + text(f.symbolRate),
            "polarisation " + QString::number(f.polarisation),
            "fec " + QString::number(f.fec),
            "inversion " + QString::number(f.sat.inversion),
            "flags " + text(f.sat.flags),
            "system " + QString::number(f.sat.system),
            "modulation " + QString::number(f.sat.modulation),
            "rolloff " + QString::number(f.sat.rolloff),
            "pilot " + QString::number(f.sat.pilot),
            "other " + text(f.otherParameters)};
}

}  // namespace

class DetailsUiTest : public QObject {
    Q_OBJECT
  private slots:
    // Edit mode: every field filled, the transponder read-only, the bouquets listed; a save
    // writes the name and the PID; the run marks the set changed.
    void editShowsAndSaves() {
        Env env;
        TFormDetail d(env.session, env.ui, env.config);
        QVERIFY(d.FormShow(DetailsMode::Edit, env.ace(1)));
        Ui::TFormDetail& f = d.form();
        QCOMPARE(d.windowTitle(), QString("Service Details"));
        QCOMPARE(f.bSave->text(), QString("Save"));
        QCOMPARE(f.eName->text(), QString("Das Erste HD"));
        QCOMPARE(f.ePackage->text(), QString("ARD"));
        QCOMPARE(f.eVPID->text(), QString("5001"));
        QCOMPARE(f.cbPos->currentText(), QString("19.2"));
        QCOMPARE(f.eFreq->text(), QString("11229"));
        QCOMPARE(f.cbPol->currentText(), QString("Vertical"));
        QCOMPARE(f.cbSystem->currentText(), QString("DVB-S2"));
        QCOMPARE(f.cbLock->currentText(), QString("Disabled"));
        QVERIFY(f.cbFlagK->isChecked());
        QVERIFY(f.eFreq->isReadOnly());
        QVERIFY(!f.cbPos->isEnabled());
        QVERIFY(!f.cbModulation->isEnabled());
        QVERIFY(f.bCalcNamespace->isHidden());
        QVERIFY(f.eTrExtra->isHidden());
        QVERIFY(!f.cbSystem->isHidden());
        QVERIFY(f.imgPicon->isHidden());
        // Its own entry and the alternatives entry it leads.
        QCOMPARE(f.lbBouquets->count(), 2);
        QCOMPARE(f.lbBouquets->item(0)->text(), QString("Favourites (TV) (TV User Bouquets)"));

        QTimer::singleShot(0, &d, [&] {
            f.eName->setText("Das Erste");
            f.eVPID->setText("4660");
            f.bSave->click();
        });
        QVERIFY(d.runEditDetails(env.ace(1)));
        QCOMPARE(env.service(1)->servName, std::string("Das Erste"));
        QCOMPARE(env.service(1)->servVPID, 0x1234);
        QVERIFY(env.session.changed());
    }

    // A refused save shows the check's message and stays open; nothing is written.
    void refusedSaveShowsItsMessage() {
        Env env;
        TFormDetail d(env.session, env.ui, env.config);
        QVERIFY(d.FormShow(DetailsMode::Edit, env.ace(1)));
        d.form().eSID->setText("70000");
        d.form().eName->setText("Changed");
        d.bSaveClick();
        QCOMPARE(env.ui.boxes.size(), size_t(1));
        QCOMPARE(env.ui.boxes[0], std::string("Service ID must be a numeric value!"));
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(env.service(1)->servName, std::string("Das Erste HD"));

        d.form().eSID->setText("1");
        d.form().e3PID->setText("300");
        d.bSaveClick();
        QCOMPARE(env.ui.boxes.back(), std::string("Do not specify two different audio PIDs at once."));
    }

    // Copy mode opens the transponder; a cable service shows its other parameters instead of the
    // satellite lists. A new service starts empty with the next channel number and no picture.
    void copyAndNewModes() {
        Env env;
        TFormDetail d(env.session, env.ui, env.config);
        QVERIFY(d.FormShow(DetailsMode::Copy, env.ace(0x11)));
        Ui::TFormDetail& f = d.form();
        QCOMPARE(f.bSave->text(), QString("Add"));
        QVERIFY(!f.eFreq->isReadOnly());
        QVERIFY(!f.bCalcNamespace->isHidden());
        QVERIFY(!f.eTrExtra->isHidden());
        QVERIFY(f.eSymb->isHidden());
        QVERIFY(f.cbSystem->isHidden());
        QCOMPARE(f.cbPos->count(), 1);
        QCOMPARE(f.cbPos->currentText(), QString("Cable"));
        QCOMPARE(f.lbBouquets->count(), 0);
        f.eSID->setText("400");
        d.bSaveClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(env.service(400));
        QCOMPARE(env.service(400)->servSTC, std::string("c"));

        env.session.set().MaxNr = 1500;
        QVERIFY(d.FormShow(DetailsMode::New, 0));
        QCOMPARE(f.eNr->text(), QString("1501"));
        QCOMPARE(f.eName->text(), QString());
        QCOMPARE(f.cbSystem->currentText(), QString("DVB-S"));
        QVERIFY(!f.cbModulation->isEnabled());
        QVERIFY(f.eTrExtra->isHidden());
        QVERIFY(f.imgPicon->isHidden());
    }

    // The namespace button names its missing fields, then fills the namespace; DVB-S2 opens the
    // three lists after the system and DVB-S clears them.
    void namespaceButtonAndSystemList() {
        Env env;
        TFormDetail d(env.session, env.ui, env.config);
        QVERIFY(d.FormShow(DetailsMode::Copy, env.ace(1)));
        Ui::TFormDetail& f = d.form();
        f.eFreq->clear();
        f.bCalcNamespace->click();
        QCOMPARE(env.ui.boxes.back(), std::string("You must first enter the satellite position and frequency "
                                                  "fields before you can calculate the namespace."));
        f.eFreq->setText("11000");
        f.eNID->setText("1");
        f.eTSID->setText("1");
        f.bCalcNamespace->click();
        QCOMPARE(f.eNamespace->text(), QString::number((192 << 16) | 11000));

        QVERIFY(f.cbModulation->isEnabled());
        f.cbSystem->setCurrentIndex(0);
        QVERIFY(!f.cbModulation->isEnabled());
        QCOMPARE(f.cbModulation->currentIndex(), -1);
        QCOMPARE(f.cbPilot->currentIndex(), -1);
        f.cbSystem->setCurrentIndex(1);
        QVERIFY(f.cbPilot->isEnabled());
    }

    // The picon of the service is shown at its own size on the background colour.
    void pictureOnTheBackground() {
        Env env;
        env.config.PiconBackColor = 0x0000FF;  // red, stored as 0x00BBGGRR
        QDir().mkpath(env.config.LocalPathPicons);
        QImage png(40, 20, QImage::Format_ARGB32);
        png.fill(Qt::transparent);
        const ServiceRow* s = env.service(1);
        const QString file =
            env.config.LocalPathPicons + "/" + QString::fromStdString(PiconFileName(s->key()));
        QVERIFY(png.save(file, "PNG"));
        TFormDetail d(env.session, env.ui, env.config);
        QVERIFY(d.FormShow(DetailsMode::Edit, env.ace(1)));
        QVERIFY(!d.form().imgPicon->isHidden());
        const QImage shown = d.form().imgPicon->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(40, 20));
        QCOMPARE(QColor(shown.pixel(3, 3)), QColor(255, 0, 0));
    }

    // Texts follow the language: the window's own texts from the language file, messages and
    // items through the translation of the person.
    void followsTheLanguage() {
        Env env;
        TFormDetail d(env.session, env.ui, env.config);
        LanguageTable table({"pFormDetail.lName.Caption=Nom *", "pFormDetail.gbFlags.Caption=Drapeaux"});
        d.applyLanguage(table);
        QCOMPARE(d.form().lName->text(), QString("Nom *"));
        QCOMPARE(d.form().gbFlags->title(), QString("Drapeaux"));
        env.ui.translator.setLanguage("Francais", {{"mFormMain.message.Service Details", "Service en detail"},
                                                   {"mFormMain.message.Vertical", "Verticale"}});
        QVERIFY(d.FormShow(DetailsMode::Edit, env.ace(1)));
        QCOMPARE(d.windowTitle(), QString("Service en detail"));
        QCOMPARE(d.form().cbPol->currentText(), QString("Verticale"));
        d.applyLanguage(LanguageTable{});
        QCOMPARE(d.form().lName->text(), QString("Name *"));

        TFormTransponder t(env.session, env.ui, env.config);
        t.applyLanguage(LanguageTable({"pFormTransponder.lNote.Caption=Pour tous"}));
        QCOMPARE(t.form().lNote->text(), QString("Pour tous"));
    }

    // The transponder editor: its services listed and sortable, a refused save's message, the
    // question for an existing key, the summary after the save.
    // Both dialogs show the transponder fields through the same widgets and read back, untouched,
    // exactly what they showed: satellite DVB-S2 and DVB-S, cable.
    void untouchedTuningReadsBackAsShown() {
        Env env;
        TFormDetail d(env.session, env.ui, env.config);
        TFormTransponder t(env.session, env.ui, env.config);
        for (int32_t sid : {1, 3, 0x11}) {
            QVERIFY(env.service(sid));
            for (DetailsMode mode : {DetailsMode::Edit, DetailsMode::Copy}) {
                QVERIFY(d.FormShow(mode, env.ace(sid)));
                QCOMPARE(TuningLines(d.enteredFields()), TuningLines(d.shownForm().fields));
            }
            QVERIFY(t.FormShow(env.ace(sid)));
            QCOMPARE(TuningLines(t.enteredFields()), TuningLines(t.shownForm().fields));
            QCOMPARE(t.form().eFreq->text(), d.form().eFreq->text());
            // Polarisation is shown only for satellites.
            if (env.service(sid)->servSTC == "s")
                QCOMPARE(t.form().cbPol->currentIndex(), d.form().cbPol->currentIndex());
            QCOMPARE(t.form().cbSystem->currentIndex(), d.form().cbSystem->currentIndex());
            QCOMPARE(t.form().cbModulation->isEnabled(), d.form().cbModulation->isEnabled());
            QCOMPARE(t.form().eTrExtra->isHidden(), d.form().eTrExtra->isHidden());
        }
    }

    void transponderEditor() {
        Env env;
        TFormTransponder t(env.session, env.ui, env.config);
        QVERIFY(t.FormShow(env.ace(1)));
        Ui::TFormTransponder& f = t.form();
        QCOMPARE(t.windowTitle(), QString("Transponder data"));
        QCOMPARE(f.lvTransp->topLevelItemCount(), 2);
        QCOMPARE(f.lCount->text(), QString("2 "));
        QCOMPARE(f.cbPos->currentText(), QString("19.2"));
        QVERIFY(f.cbPos->isEnabled());
        QVERIFY(f.eTrExtra->isHidden());
        QCOMPARE(f.lvTransp->topLevelItem(0)->background(0).color(), QColor(0xEB, 0xEB, 0xEB));
        t.lvTranspColumnClick(0);
        QCOMPARE(f.lvTransp->topLevelItem(0)->text(0), QString("Das Erste HD"));
        t.lvTranspColumnClick(2);
        QCOMPARE(f.lvTransp->topLevelItem(1)->text(2), QString("2"));

        f.eSymb->setText("x");
        t.bSaveClick();
        QCOMPARE(env.ui.boxes.back(), std::string("Symbolrate must be a numeric value!"));

        // Onto the cable transponder's key: no shared identity, so it asks; No stays open.
        QVERIFY(t.FormShow(env.ace(3)));
        f.eTSID->setText("5");
        f.eNamespace->setText(QString::number(static_cast<int32_t>(0xFFFF0000u)));
        env.ui.answers.push_back(Answer::No);
        t.bSaveClick();
        QCOMPARE(env.ui.questions.size(), size_t(1));
        QVERIFY(t.result() != QDialog::Accepted);
        QCOMPARE(env.service(3)->servTSID, 0x403);

        QTimer::singleShot(0, &t, [&] {
            f.eTSID->setText("1026");
            f.bSave->click();
        });
        QVERIFY(t.runEditTransponder(env.ace(1)));
        QCOMPARE(env.ui.boxes.back(), std::string("Transponder data of 2 services changed."));
        QCOMPARE(env.service(1)->servTSID, 1026);
        QCOMPARE(env.service(2)->servTSID, 1026);
        QVERIFY(env.session.changed());

        // Cable: one fixed position, the other parameters instead of the satellite lists.
        env.config.ShowResultMsg = false;
        const size_t boxes = env.ui.boxes.size();
        QVERIFY(t.FormShow(env.ace(0x11)));
        QVERIFY(!f.cbPos->isEnabled());
        QVERIFY(!f.eTrExtra->isHidden());
        QVERIFY(f.cbPol->isHidden());
        f.eFreq->setText("354");
        t.bSaveClick();
        QCOMPARE(t.result(), int(QDialog::Accepted));
        QCOMPARE(env.ui.boxes.size(), boxes);
        QCOMPARE(env.service(0x11)->servFreq, 354000);
        QCOMPARE(env.service(0x11)->servPos, kPosCable);
    }
};

QTEST_MAIN(DetailsUiTest)
#include "test_ui_details.moc"
