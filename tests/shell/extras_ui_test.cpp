// The small dialogs, the skins and the caption helpers, on the offscreen platform.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "Config.h"
#include "InfoDialogs.h"
#include "ListModels.h"
#include "MenuCaptions.h"
#include "Secrets.h"
#include "SettingsStore.h"
#include "Skins.h"
#include "TFormAbout.h"
#include "TFormLanguageTool.h"
#include "Translate.h"
#include "UiPort.h"
#include "Version.h"
#include "VersionCheckUi.h"

using namespace kestrova;
using namespace kestrova::ui;

namespace {

// Answers the code under test without opening a box: messages and questions are kept as text in
// the order they came, and ask() returns a preset answer at once. Log rows go to the inherited
// runLog, which logged() searches.
class RecordingUi : public BasicUiPort {
  public:
    void message(BoxKind, std::string_view text) override { boxes.emplace_back(text); }
    // The kind and the buttons are ignored, so one answer serves every question until a test sets
    // another.
    Answer ask(BoxKind, std::string_view text, Buttons) override {
        questions.emplace_back(text);
        return answer;
    }
    std::vector<std::string> boxes, questions;
    Answer answer = Answer::Yes;
    // Matches a part of a row, so a test need not know what else the row holds. Rows stay until
    // ui_ is replaced, so a hit may come from an earlier call in the same test.
    bool logged(std::string_view needle) const {
        for (const auto& row : runLog.rows())
            if (row.Text.find(needle) != std::string::npos) return true;
        return false;
    }
};

// Runs `act` on the modal window once it is up.
void WhenModal(const std::function<void(QWidget*)>& act) {
    // A modal dialog blocks its caller in an event loop of its own, so the action has to be queued
    // before the call that opens the dialog. The zero timer then fires inside that loop. What
    // `act` captures by reference must still exist by then. Call this only when a dialog will
    // follow, since a waiting action takes the next modal window, whichever it is.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            // No modal window is up yet, so the same action is queued again for the next turn of
            // the event loop.
            WhenModal(act);
            return;
        }
        act(w);
    });
}

// QDesktopServices calls its handler by slot name through the meta-object, which is why this is a
// QObject with a slot.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    // The name must stay the same as the "open" string passed to setUrlHandler.
    void open(const QUrl& url) { urls.append(url); }
};

// Builds the body of an online version file: heading, version on the second line, notes, a "last"
// line and the end mark. The dialog test expects the notes without "last" and the end mark.
std::string File(const std::string& version, const std::string& notes) {
    return "Kestrova Version Info\n" + version + "\n" + notes + "\nlast\n---end---\n";
}

}  // namespace

// Qt Test runs each private slot as a test and calls init() before it, so tests share the folder
// but start with a new store, configuration and recorder. Files that a test puts in the folder
// remain for later ones.
class ExtrasUiTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared after dir_, so it is destroyed first, while its ini file's folder still exists.
    std::unique_ptr<SettingsStore> store_;
    Config config_;
    RecordingUi ui_;

    // Builds a check environment that needs no network: one server, a ping that answers or not,
    // and a fetch that always delivers `body`. Tests change config_ and ui_ after calling this and
    // expect the check to see it, so the environment must refer to these members and not to
    // copies.
    VersionCheckEnv env(const std::string& body, bool answers = true) {
        VersionCheckEnv e(config_, *store_, ui_);
        e.servers = {{"primary", "https://primary/aceversion.txt"}};
        // A negative time means that the server did not answer; failuresEndWithTheMessage uses it
        // to reach the "info not found" message.
        e.ports.ping = [answers](const VersionServer&, int) { return answers ? 5 : -1; };
        // The body is captured by value because the callback outlives the argument, which is often
        // a temporary.
        e.ports.fetch = [body](const std::string&, long, long) { return FetchResult{true, body, {}}; };
        e.dataFolder = dir_.path();
        return e;
    }

  private slots:
    void init() {
        // Several tests check that a key is absent, so no settings may be left from the test
        // before.
        QFile::remove(dir_.path() + "/Kestrova.ini");
        store_ = std::make_unique<SettingsStore>(dir_.path() + "/Kestrova.ini");
        config_ = Config();
        ui_ = RecordingUi();
    }

    void skinPalettesAndHue() {
        QVERIFY(SkinNames().contains("off"));
        QVERIFY(SkinNames().contains(kDefaultSkin));
        QVERIFY(SkinNames().size() >= 5);
        // Each skin has a palette of its own, readable text on its base colour.
        const QPalette native = QApplication::style()->standardPalette();
        QSet<QRgb> windows;
        for (const QString& name : SkinNames()) {
            // With hue, saturation and brightness at 0 this is the skin's unadjusted palette.
            const QPalette p = SkinPalette(name, 0, 0, 0, native);
            if (name == "off") {
                QCOMPARE(p.color(QPalette::Window), native.color(QPalette::Window));
                // "off" takes the native colours, which could equal those of a skin, so it stays
                // out of the set and the expected size is one less than the number of names.
                continue;
            }
            windows.insert(p.color(QPalette::Window).rgb());
            // value() is the HSV brightness from 0 to 255, and the absolute difference suits dark
            // and light skins alike: a base of 30 with text of 220 gives 190 and passes.
            const int contrast = qAbs(p.color(QPalette::Base).value() - p.color(QPalette::Text).value());
            QVERIFY2(contrast > 120, qPrintable(name));
        }
        // A set drops duplicates, so two skins with the same window colour would make it too
        // small.
        QCOMPARE(windows.size(), SkinNames().size() - 1);

        // Hue is a turn in degrees that wraps round: 10 - 30 = -20 becomes 340. Saturation and
        // brightness act as percentages of the present value: 200 less 100% is 0, 200 less 50% is
        // 100, and 200 plus 50% would be 300 but stops at 255.
        struct Case {
            QColor in;
            int hue, sat, bright;
            QColor out;
        } cases[] = {
            {QColor::fromHsv(0, 255, 255), 120, 0, 0, QColor::fromHsv(120, 255, 255)},
            {QColor::fromHsv(10, 255, 255), -30, 0, 0, QColor::fromHsv(340, 255, 255)},
            {QColor::fromHsv(200, 200, 200), 0, -100, 0, QColor::fromHsv(200, 0, 200)},
            {QColor::fromHsv(200, 200, 200), 0, 50, -50, QColor::fromHsv(200, 255, 100)},
            {QColor(128, 128, 128), 90, 0, 0, QColor(128, 128, 128)},  // a grey has no hue to turn
            {QColor(10, 20, 30), 0, 0, 0, QColor(10, 20, 30)},
        };
        // Compares rgb() values because QColor's own comparison also looks at the colour model,
        // and an HSV colour would then differ from the same colour held as RGB.
        for (const Case& c : cases)
            QCOMPARE(AdjustColor(c.in, c.hue, c.sat, c.bright).rgb(), c.out.rgb());
        // The change reaches the skin's palette.
        const QColor plain = SkinPalette("Ocean", 0, 0, 0, native).color(QPalette::Highlight);
        QCOMPARE(SkinPalette("Ocean", 180, 0, 0, native).color(QPalette::Highlight).rgb(),
                 AdjustColor(plain, 180, 0, 0).rgb());
    }

    void skinsAreAppliedAndKept() {
        // The native style and palette must be read before a skin is chosen, since from then on
        // the application's style is the skin's.
        const QString nativeStyle = QApplication::style()->name();
        const QPalette nativePalette = QApplication::style()->standardPalette();
        SecretStore secrets;
        // A hue other than 0, so that the checks below can tell that choosing a skin resets it
        // both in memory and in the store.
        config_.SkinHue = 40;
        ChooseSkin("Night", config_, *store_, secrets);
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 SkinPalette("Night", 0, 0, 0, nativePalette).color(QPalette::Window));
        QCOMPARE(QApplication::style()->name().toLower(), QString("fusion"));
        QCOMPARE(store_->readString("Skinv6", "", false), QString("Night"));
        // The default of 99 tells a stored 0 from a missing key.
        QCOMPARE(store_->readInteger("SkinHue", 99, false), 0);
        QVERIFY(store_->contains("SkinSaturation") && store_->contains("SkinBrightness"));
        QCOMPARE(config_.SkinHue, 0);

        // Read back at the next start, with the hue that the options dialog may have set.
        store_->writeInteger("SkinHue", 90);
        // A second store on the same file plays the next start and has to find what store_ has
        // written.
        SettingsStore again(dir_.path() + "/Kestrova.ini");
        Config c;
        ReadConfiguration(again, secrets, c, dir_.path() + "/none.ini");
        QCOMPARE(c.Skin, QString("Night"));
        QCOMPARE(c.SkinHue, 90);
        ApplySkin(c);
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 SkinPalette("Night", 90, 0, 0, nativePalette).color(QPalette::Window));

        // The Skins menu: the current skin checked, a choice applied and kept.
        QMenu menu;
        // The menu works on `c` and `again`, so from here on the choice shows up there and not in
        // config_ or store_.
        BuildSkinsMenu(&menu, c, again, secrets);
        QCOMPARE(menu.actions().size(), SkinNames().size());
        for (QAction* a : menu.actions())
            QCOMPARE(a->isChecked(), a->text() == "Night");
        // trigger() runs the connected handler before it returns, so the results can be checked at
        // once.
        for (QAction* a : menu.actions())
            if (a->text() == "Ocean") a->trigger();
        QCOMPARE(c.Skin, QString("Ocean"));
        QCOMPARE(c.SkinHue, 0);
        QCOMPARE(again.readString("Skinv6", "", false), QString("Ocean"));
        // The check mark has to move within the existing menu, which is not built again.
        for (QAction* a : menu.actions())
            QCOMPARE(a->isChecked(), a->text() == "Ocean");

        // "off" brings the platform's look back.
        QCOMPARE(ApplySkin("off", 0, 0, 0), QString("off"));
        // Style and palette belong to the whole application, so going back to the native ones also
        // keeps the skin out of the tests that follow.
        QCOMPARE(QApplication::style()->name(), nativeStyle);
        QCOMPARE(QApplication::palette().color(QPalette::Window), nativePalette.color(QPalette::Window));
    }

    void aMissingSkinIsWrittenAsTheDefault() {
        SecretStore secrets;
        Config c;
        ReadConfiguration(*store_, secrets, c, dir_.path() + "/none.ini");
        QCOMPARE(c.Skin, QString(kDefaultSkin));
        QCOMPARE(store_->readString("Skinv6", "", false), QString(kDefaultSkin));
        // Reading an empty store writes the default skin's name but must not add a hue entry.
        QVERIFY(!store_->contains("SkinHue"));
    }

    void shortcutsLineUp() {
        const QFontMetrics fm(GetSystemFont());
        // Holds `fm` by reference, so the metrics must live as long as the callback is used.
        const TextWidth width = [&fm](const QString& s) { return fm.horizontalAdvance(s); };
        int last = 0;
        // In these captions two spaces part the text from the shortcut. "Plain item" has a single
        // space, so it counts as having no shortcut.
        const QStringList out = FormatPopupCaptions(
            {"Delete Service(s)  Del", "Show/Edit Details  Enter", "Plain item"}, width, &last);
        QVERIFY(out[0].endsWith("Del") && out[1].endsWith("Enter"));
        // Cutting off "Del" (3 characters) and "Enter" (5) leaves caption plus padding, whose
        // width is the position where the shortcut begins.
        const int del = width(out[0].left(out[0].size() - 3));
        const int enter = width(out[1].left(out[1].size() - 5));
        // The padding is made of spaces, so in a proportional font the columns can meet only to
        // within the width of one space.
        QVERIFY2(qAbs(del - enter) <= fm.horizontalAdvance(' '),
                 qPrintable(QString("%1 %2").arg(del).arg(enter)));
        QCOMPARE(out[2], QString("Plain item"));
        // Formatting again changes nothing.
        int again = 0;
        // The padded captions are fed in again: padding must be worked out anew and not added to
        // what is already there.
        QCOMPARE(FormatPopupCaptions(out, width, &again), out);
        QCOMPARE(again, last);
        // Without shortcuts: captions kept, the width of the widest plus 35.
        const QStringList plain{"Short", "A much longer caption"};
        QCOMPARE(FormatPopupCaptions(plain, width, &last), plain);
        QCOMPARE(last, width("A much longer caption") + 35);

        QMenu menu;
        menu.addAction("Cut  Ctrl+X");
        menu.addSeparator();
        menu.addAction("Paste after  Ctrl+V");
        QVERIFY(FormatPopupMenu(&menu) > 0);
        // The separator is an action too, so the second entry has index 2.
        QVERIFY(menu.actions()[2]->text().endsWith("Ctrl+V"));

        QAction search("Search"), repeat("Repeat search");
        Edit1Click(&search, &repeat, "Strg+F");
        QVERIFY(search.text().endsWith("Strg+F"));
        QVERIFY(repeat.text().endsWith("F3"));
        // The second call must replace the shortcut text and not append it once more.
        const QString once = search.text();
        Edit1Click(&search, &repeat, "Strg+F");
        QCOMPARE(search.text(), once);
    }

    void columnTitlesFollowTheLanguage() {
        Translator t;
        // Only "Service" has a translation, so the other three titles must come back unchanged.
        t.setLanguage("Deutsch", {{"mFormMain.message.Service", "Sender"}});
        const QStringList titles = TranslatedTitles(ContentsColumnTitles(), t);
        QCOMPARE(titles, (QStringList{"Nr.", "Sender", "Type", "Satpos"}));
    }

    void filterHelpCountsDownBeforeItsBoxCanBeTicked() {
        TFormSearchInfo w;
        w.show();
        QVERIFY(!w.checkBox()->isEnabled());
        QCOMPARE(w.countLabel()->text(), QString("(15)"));
        // tick() is called directly instead of waiting for seconds to pass: 14 ticks bring 15 down
        // to 1, and the next one frees the box and hides the counter.
        for (int i = 0; i < 14; ++i)
            w.tick();
        QVERIFY(!w.checkBox()->isEnabled());
        QCOMPARE(w.countLabel()->text(), QString("(1)"));
        w.tick();
        QVERIFY(w.checkBox()->isEnabled());
        QVERIFY(!w.countLabel()->isVisible());
        w.hide();
        // Shown again: the countdown starts anew.
        w.show();
        QVERIFY(!w.checkBox()->isEnabled());
        QCOMPARE(w.countLabel()->text(), QString("(15)"));
        w.hide();

        // OK before the countdown ends keeps the help on.
        WhenModal([](QWidget* m) {
            auto* box = m->findChild<QCheckBox*>("cbNoSearchInfo");
            box->click();  // disabled: no effect
            m->findChild<QPushButton*>("bOK")->click();
        });
        // Blocks until the queued action has clicked OK. The result tells that the help was shown,
        // not that the box was ticked.
        QVERIFY(showFilterHelp(nullptr, config_, *store_, nullptr));
        QVERIFY(!config_.NoSearchInfo);
        // OK stores the setting even when it is unchanged.
        QVERIFY(store_->contains("NoSearchInfo"));

        WhenModal([](QWidget* m) {
            // The cast is unchecked and relies on the filter help being the modal window that is
            // up.
            auto* info = static_cast<TFormSearchInfo*>(m);
            for (int i = 0; i < 15; ++i)
                info->tick();
            info->checkBox()->click();
            info->okButton()->click();
        });
        QVERIFY(showFilterHelp(nullptr, config_, *store_, nullptr));
        QVERIFY(config_.NoSearchInfo);
        QCOMPARE(store_->readBool("NoSearchInfo", false, false), true);
        // No action is queued here because no dialog may open; one that did would block the test.
        QVERIFY(!showFilterHelp(nullptr, config_, *store_, nullptr));
    }

    void developerNoteIsKeptPerVersion() {
        TFormDevInfo w;
        w.show();
        QVERIFY(!w.okButton()->isEnabled());
        // Two limits share one counter: OK is free after 3 ticks, the check box after 3 + 17 = 20.
        for (int i = 0; i < 3; ++i)
            w.tick();
        QVERIFY(w.okButton()->isEnabled());
        QVERIFY(!w.checkBox()->isEnabled());
        for (int i = 0; i < 17; ++i)
            w.tick();
        QVERIFY(w.checkBox()->isEnabled());
        w.hide();
        WhenModal([](QWidget* m) {
            auto* note = static_cast<TFormDevInfo*>(m);
            // showDeveloperNote() opens a dialog of its own with a new countdown, so the full 20
            // ticks are needed again.
            for (int i = 0; i < 20; ++i)
                note->tick();
            note->checkBox()->click();
            note->okButton()->click();
        });
        QVERIFY(showDeveloperNote(nullptr, config_, *store_));
        // The version is part of the key, so the tick holds for this version alone.
        QVERIFY(store_->readBool("NoDevInfo" + AppVersionText(), false, false));
    }

    void newVersionDialogShowsNotesAsPlainText() {
        // The version is far above the program's own, and the notes contain markup so that any
        // rendering as rich text would change what the memo returns.
        VersionCheckEnv e = env(File("99.0.0.0", "<b>bold</b> & <a href=x>link</a>"));
        e.config.AutoCheckDays = 7;
        bool seen = false;
        WhenModal([&seen, this](QWidget* m) {
            auto* d = qobject_cast<TFormNewVersion*>(m);
            // A failing check inside the lambda leaves only the lambda, and the test function runs
            // on. The `seen` flag tells the test that the dialog really came up.
            QVERIFY(d);
            seen = true;
            QCOMPARE(d->notes()->toPlainText(), QString("<b>bold</b> & <a href=x>link</a>\n"));
            QCOMPARE(d->lNewVersion()->text(), QString("99.0.0.0"));
            QCOMPARE(d->lCurVersion()->text(), AppVersionText());
            // A QLabel detects rich text by itself unless told otherwise, and this text comes from
            // the fetched file.
            QCOMPARE(d->lNewVersion()->textFormat(), Qt::PlainText);
            QCOMPARE(d->daysBox()->value(), 7);
            d->daysBox()->setValue(12);
            QVERIFY(d->skipButton()->isEnabled());
            QVERIFY(!d->resetButton()->isEnabled());
            d->skipButton()->click();  // closes the dialog
            // The changed number of days must already be stored when the skip button's click
            // returns.
            QCOMPARE(store_->readInteger("AutoCheckDays", 0, false), 12);
        });
        runCheckForUpdate(nullptr, e, false);
        QVERIFY(seen);
        QVERIFY(ui_.logged("A newer version of Kestrova is available online: 99.0.0.0"));
        QCOMPARE(store_->readString("Skip new version String", "", false), QString("99.0.0.0"));
        QVERIFY(store_->readInteger("Skip new version", 0, false) != 0);
        QVERIFY(store_->contains("AutoCheckLastDate"));

        // Skipped: the automatic check only logs; the menu's check still shows it, with Reset.
        runCheckForUpdate(nullptr, e, false);
        // No action was queued for this call, so a dialog here would block the test.
        QVERIFY(ui_.logged("A newer version of Kestrova is available but the auto-check message is skipped"));
        seen = false;
        WhenModal([&seen](QWidget* m) {
            auto* d = qobject_cast<TFormNewVersion*>(m);
            seen = true;
            QVERIFY(d->resetButton()->isEnabled());
            QVERIFY(d->lSkipVersionNr()->text().contains("99.0.0.0"));
            QVERIFY(m->findChild<QLabel*>("_lLastCheck")->text().startsWith("Previous check was done on "));
            // Unlike skipping, resetting leaves the dialog open, so it has to be closed by
            // reject().
            d->resetButton()->click();
            QVERIFY(!d->resetButton()->isEnabled());
            d->reject();
        });
        runCheckForUpdate(nullptr, e, true);
        QVERIFY(seen);
        // The key must remain with the value 0; the default of 5 would show if it had been
        // removed.
        QCOMPARE(store_->readInteger("Skip new version", 5, false), 0);
    }

    void aManualCheckWithoutNewerVersionSaysSo() {
        // The online version equals the program's own, which must not count as newer.
        VersionCheckEnv e = env(File(GetAppVersion(), "note"));
        runCheckForUpdate(nullptr, e, false);  // automatic: nothing to show
        QVERIFY(ui_.logged("There is no newer version of Kestrova available online"));
        bool seen = false;
        WhenModal([&seen](QWidget* m) {
            auto* d = qobject_cast<TFormNewVersion*>(m);
            seen = true;
            // The dialog still opens for a manual check, with this sentence in place of the notes
            // and nothing to skip.
            QCOMPARE(d->notes()->toPlainText(),
                     QString("You are already running the latest version of Kestrova."));
            QVERIFY(!d->skipButton()->isEnabled());
            d->reject();
        });
        runCheckForUpdate(nullptr, e, true);
        QVERIFY(seen);
    }

    void failuresEndWithTheMessage() {
        struct Case {
            std::string body;
            bool answers;
            const char* text;
        } cases[] = {
            {"", false, "Unable to complete Kestrova Version Check (info not found)"},
            {"x\ny\n", true, "Unable to complete Kestrova Version Check (info invalid)"},
        };
        for (const Case& c : cases) {
            // A new recorder for each case, so that the count of one box and the log search do not
            // see the case before.
            ui_ = RecordingUi();
            VersionCheckEnv e = env(c.body, c.answers);
            runCheckForUpdate(nullptr, e, false);
            QVERIFY(ui_.logged(c.text));
            QVERIFY(ui_.boxes.empty());  // automatic: the log only
            runCheckForUpdate(nullptr, e, true);
            QCOMPARE(ui_.boxes.size(), size_t(1));
            QCOMPARE(QString::fromStdString(ui_.boxes[0]), QString(c.text));
        }
        // None of the failed checks, automatic or manual, may record a date.
        QVERIFY(!store_->contains("AutoCheckLastDate"));
        VersionCheckEnv e = env("");
        // The server answers but the transfer fails. The two-line error has to end up on one line,
        // with " - " for the line break.
        e.ports.fetch = [](const std::string&, long, long) {
            return FetchResult{false, {}, "SSL certificate problem\r\nself-signed"};
        };
        runCheckForUpdate(nullptr, e, true);
        // boxes still holds the message of the last case above, so the newest entry is the one to
        // compare.
        QCOMPARE(
            QString::fromStdString(ui_.boxes.back()),
            QString("Unable to complete Kestrova Version Check (SSL certificate problem - self-signed)"));
    }

    void theFirstStartQuestion() {
        VersionCheckEnv e = env("");
        // The question is asked only while this flag is set, and answering it must clear the flag
        // for the second call.
        config_.AutoCheckVersionMissing = true;
        ui_.answer = Answer::No;
        askAutoCheckVersion(e);
        QCOMPARE(ui_.questions.size(), size_t(1));
        QVERIFY(ui_.questions[0].find("check for a newer version on a regular base?\n") != std::string::npos);
        QVERIFY(!config_.AutoCheckVersion);
        // The default is true, so false can only come from the stored answer.
        QCOMPARE(store_->readBool("AutoCheckVersion", true, false), false);
        askAutoCheckVersion(e);  // answered: not asked again
        QCOMPARE(ui_.questions.size(), size_t(1));
    }

    void releaseNotesAtStartAndFromTheMenu() {
        VersionCheckEnv e = env("");
        const QString notes = dir_.path() + "/Version notes.txt";
        QFile::remove(notes);
        // Asked for from the menu, a missing file is reported; at start it is passed over in
        // silence.
        runReadVersionNotes(nullptr, e);
        QCOMPARE(QString::fromStdString(ui_.boxes.back()),
                 QString("New version notes:\n\nError: file \"Version notes.txt\" not found\n\n"));
        showReleaseNotesAtStart(nullptr, e);  // no file: nothing

        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Release <b>1</b>\n");
        f.close();
        const QString marker = ReleaseNotesMarkerName();
        int shown = 0;
        // Queues the reply for one dialog, so it must be called anew before each call that is
        // expected to show the notes.
        auto answer = [&shown](bool again) {
            // `again` is captured by value because the action runs after this helper has returned;
            // `shown` lives in the test function and can be a reference.
            WhenModal([&shown, again](QWidget* m) {
                auto* w = qobject_cast<TFormReleaseNotes*>(m);
                QVERIFY(w);
                ++shown;
                QCOMPARE(w->memo()->toPlainText(), QString("Release <b>1</b>\n"));
                m->findChild<QPushButton*>(again ? "bYes" : "bNo")->click();
            });
        };
        answer(false);
        showReleaseNotesAtStart(nullptr, e);
        QCOMPARE(shown, 1);
        // "No" stores the file's date and time as the marker, and the notes stay hidden while the
        // file still has that date.
        QCOMPARE(store_->readInteger(marker, 0, false), DosDateTime(notes));
        showReleaseNotesAtStart(nullptr, e);  // declined: not again
        QCOMPARE(shown, 1);
        // A new notes file (another date) is shown again.
        QFile::setPermissions(notes, QFile::permissions(notes));
        QFile touched(notes);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // The date moves three days back: a different date is enough to show the notes again, even
        // an older one.
        QVERIFY(
            touched.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
        touched.close();
        answer(true);
        showReleaseNotesAtStart(nullptr, e);
        QCOMPARE(shown, 2);
        // "Yes" asks to see the notes again, so the marker is removed.
        QVERIFY(!store_->contains(marker));
        answer(false);
        runReadVersionNotes(nullptr, e);
        QCOMPARE(shown, 3);
        QVERIFY(store_->contains(marker));
    }

    void linksOpenInTheBrowser() {
        UrlRecorder rec;
        // Opening a link of this scheme now calls rec.open() and starts no browser.
        QDesktopServices::setUrlHandler("https", &rec, "open");
        QDesktopServices::setUrlHandler("mailto", &rec, "open");
        QCOMPARE(TutorialItems().size(), 7);
        QCOMPARE(TutorialItems()[2], QString("Operation"));
        openTutorial(2);
        openWebsite();
        QCOMPARE(rec.urls.size(), 2);
        // The link for entry 2 leads to a point within the video, so the start time must survive.
        QVERIFY(rec.urls[0].toString().endsWith("?t=10m04s"));
        QCOMPARE(rec.urls[1].toString(), QString::fromStdString(WebsiteAddress()));

        // The about box: the links open, a click anywhere else closes it.
        TFormAbout about(GetAppVersion());
        about.show();
        QVERIFY(about.findChild<QLabel*>("_lblVersion")->text().contains(AppVersionText()));
        QTest::mouseClick(about.findChild<QLabel*>("lblWebsite"), Qt::LeftButton);
        QTest::mouseClick(about.findChild<QLabel*>("lblEmail"), Qt::LeftButton);
        // Two addresses from before and one for each label clicked; the mail link came last and
        // has index 3.
        QCOMPARE(rec.urls.size(), 4);
        QCOMPARE(rec.urls[3].scheme(), QString("mailto"));
        QVERIFY(about.isVisible());
        QTest::mouseClick(about.findChild<QLabel*>("lThanks"), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        // rec ends with this function, so the handlers must be withdrawn before that.
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("mailto");
    }

    void languageToolEditsAndSaves() {
        QTemporaryDir lng;
        auto write = [&lng](const QString& name, const QByteArray& text) {
            QFile f(lng.path() + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        // A file begins with a V and a D line, followed by key=text lines. In an "m" entry the
        // original is the end of the key ("Open"), while a "p" entry has its original as the text
        // in the English file ("Save").
        write(
            "English.lng",
            "V1.0.0.0\r\nD2026-01-01 00:00:00\r\nmFormMain.message.Open=\r\npFormMain.tbSave.Hint=Save\r\n");
        write("Deutsch.lng", "V1.0.0.0\r\nD2026-01-02 00:00:00\r\npFormMain.tbSave.Hint=Speichern\r\n");
        TFormLanguageTool tool(*store_, 0xEBEBEB, lng.path());
        QStringList errors;
        // Replacing the callbacks keeps message boxes from opening and blocking the test.
        tool.error = [&errors](const QString& t) { errors << t; };
        tool.info = [](const QString&) {};
        QVERIFY(!tool.openFile(lng.path() + "/English.lng"));
        QVERIFY(errors.last().startsWith("You can't open the English language file"));
        QVERIFY(tool.openFile(lng.path() + "/Deutsch.lng"));
        QCOMPARE(tool.windowTitle(), QString("Language Tool: Deutsch.lng"));
        // Opening a file also stores its folder.
        QCOMPARE(store_->readString("LanguageTool/Language files directory", "", false), lng.path());
        QTreeWidget* list = tool.list();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->background(0).color(), QColor(Qt::red));  // not translated

        list->setCurrentItem(list->topLevelItem(0));
        QCOMPARE(tool.originalMemo()->toPlainText(), QString("Open"));
        tool.translationMemo()->setPlainText("Öffnen");
        // An edit is taken over when the current row changes, not while typing, so the title and
        // the state are checked only after this step.
        list->setCurrentItem(list->topLevelItem(1));  // leaving the row stores it
        QCOMPARE(tool.translationMemo()->toPlainText(), QString("Speichern"));
        QCOMPARE(tool.windowTitle(), QString("Language Tool: Deutsch.lng (Changed)"));
        QVERIFY(tool.saveAction()->isEnabled());
        QCOMPARE(tool.model().entries()[0].state, 'y');

        // A "~" is refused and the row keeps its state.
        tool.translationMemo()->setPlainText("a~b");
        list->setCurrentItem(list->topLevelItem(0));
        QVERIFY(errors.last().startsWith("Invalid character \"~\""));
        QCOMPARE(tool.model().entries()[1].state, 'y');

        // The filters rebuild the list.
        tool.filterBox(4)->setChecked(false);  // no messages
        // Changing a filter box does not count until the list is rebuilt; with messages off, only
        // the "p" row is left.
        tool.bRebuildClick();
        QCOMPARE(list->topLevelItemCount(), 1);

        QVERIFY(tool.aSaveExecute());
        QCOMPARE(tool.windowTitle(), QString("Language Tool: Deutsch.lng"));
        QFile saved(lng.path() + "/Deutsch.lng");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        QVERIFY(text.startsWith("V1.0.0.0\r\nD"));
        // Both entries must be in the file although the message row is filtered out, so saving
        // goes by the model and not by the visible list. "Speichern" also proves that the refused
        // text was not stored. The literal is split after \x96 because the following "ff" would be
        // read as more hex digits.
        QVERIFY(
            text.contains("mFormMain.message.Open=\xc3\x96"
                          "ffnen\r\npFormMain.tbSave.Hint=Speichern\r\n"));
        // Saving leaves one backup of the previous file beside it.
        QCOMPARE(QDir(lng.path()).entryList({"Deutsch.lng.*.save"}).size(), 1);

        // Closing with unsaved changes asks; Cancel keeps the window.
        tool.show();
        list->setCurrentItem(list->topLevelItem(0));
        // The row is not left after this edit, so closing has to take the pending text into
        // account by itself.
        tool.translationMemo()->setPlainText("Oeffnen");
        int asked = 0;
        tool.askSave = [&asked](const QString& t) {
            ++asked;
            // Cancel is returned only for the expected wording; another text gives 0.
            return t.startsWith("There are unsaved changes.") ? int(QMessageBox::Cancel) : 0;
        };
        tool.close();
        QCOMPARE(asked, 1);
        QVERIFY(tool.isVisible());
        // "No" drops the changes and lets the window close.
        tool.askSave = [&asked](const QString&) {
            ++asked;
            return int(QMessageBox::No);
        };
        tool.close();
        QVERIFY(!tool.isVisible());
        QCOMPARE(asked, 2);  // once for this close
    }
};

int main(int argc, char** argv) {
    // Sends standard paths to Qt's test locations, so a run does not touch the user's own files
    // there. It must come before anything asks for such a path.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Created after the application and destroyed before it, as widgets, styles and palettes need
    // a living QApplication.
    ExtrasUiTest t;
    // Returns 0 when all tests pass, which makes it usable as the exit code.
    return QTest::qExec(&t, argc, argv);
}

#include "extras_ui_test.moc"
