/*
 * Drives the version check and the release notes from fetch to dialog, with the settings store as
 * the memory between runs. A check fetches on a worker thread, has the result judged together with
 * the stored skip setting, logs the outcome, records the date and may open the new-version dialog,
 * which writes its options straight back to the store. The release notes use a marker in the same
 * store: present means declined, and its value is the time stamp of the notes file that was
 * declined. Callers keep the VersionCheckEnv alive throughout, since the dialog holds a reference
 * to it.
 */
#include "VersionCheckUi.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <limits>

#include "Config.h"
#include "HttpsFetch.h"
#include "Language.h"
#include "ScreenTexts.h"
#include "ServerProbe.h"
#include "SettingsStore.h"
#include "UiPort.h"
#include "Version.h"

namespace kestrova::ui {

namespace {

// Store keys shared by the check and the dialog. A skip number of 0 means that no version is
// skipped; the text beside it is the readable form for the label.
const QString kSkipNumber = QStringLiteral("Skip new version");
const QString kSkipText = QStringLiteral("Skip new version String");
const QString kLastDate = QStringLiteral("AutoCheckLastDate");
const QString kNotesFile = QStringLiteral("Version notes.txt");

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* PlainLabel(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    // QLabel guesses the format by default and would render markup found in the text; some of
    // these texts, such as the newest version, come from a fetched result.
    l->setTextFormat(Qt::PlainText);
    if (name) l->setObjectName(QLatin1String(name));
    return l;
}

void Translate(QWidget* w, const LanguageTable* language, const char* window) {
    // Without a language table the English texts set by the constructors stay.
    if (!language) return;
    ApplyScreenTexts(w, ScreenTexts(*language, window));
}

QString NotesPath(const VersionCheckEnv& env) {
    return env.dataFolder + QLatin1Char('/') + kNotesFile;
}

// Shows the notes; true when the user wants them again at the next start.
bool ShowNotes(QWidget* parent, VersionCheckEnv& env, const QString& text) {
    // Closing the window by other means than Yes counts as No, because exec() then returns
    // Rejected.
    TFormReleaseNotes w(Q(env.ui.tr("Kestrova Release Notes")), text, env.ui, parent);
    Translate(&w, env.language, "FormReleaseNotes");
    return w.exec() == QDialog::Accepted;
}

QString ReadText(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty text, so the notes window still opens, with an
    // empty memo.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace

VersionCheckPorts SystemVersionCheckPorts() {
    VersionCheckPorts p;
    // The port is taken from the server's URL, so the probe is aimed at the port the fetch will
    // use.
    p.ping = [](const VersionServer& s, int timeoutMs) {
        return Ping(s.host, timeoutMs, PortOfUrl(s.url)).rtt;
    };
    p.fetch = [](const std::string& url, long connectMs, long readMs) {
        FetchOptions o;
        o.connectMs = connectMs;
        o.readMs = readMs;
        o.referer = "Kestrova " + GetAppVersion();
        return FetchText(url, o);
    };
    return p;
}

// The verdict is copied but env is held by reference, so env must outlive the dialog. Signals are
// connected after the initial values are set, and translation comes last, when all the widgets
// exist.
TFormNewVersion::TFormNewVersion(VersionCheckEnv& env, const VersionVerdict& verdict,
                                 const QString& lastCheck, QWidget* parent)
    : QDialog(parent), env_(env), verdict_(verdict) {
    setObjectName(QStringLiteral("FormNewVersion"));
    setWindowTitle(Q(env.ui.tr("Kestrova New version info")));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(PlainLabel(QStringLiteral("Your current version:"), this, "lCurVersionCaption"), 0, 0);
    lCurVersion_ = PlainLabel(Q(verdict.current), this, "_lCurVersion");
    grid->addWidget(lCurVersion_, 0, 1);
    grid->addWidget(PlainLabel(QStringLiteral("Version available online:"), this, "lNewVersionCaption"), 1,
                    0);
    lNewVersion_ = PlainLabel(Q(verdict.newest), this, "_lNewVersion");
    grid->addWidget(lNewVersion_, 1, 1);
    layout->addLayout(grid);

    auto* changes = new QGroupBox(QStringLiteral("Changes in new version"), this);
    changes->setObjectName(QStringLiteral("gbChanges"));
    auto* changesLayout = new QVBoxLayout(changes);
    memo_ = new QPlainTextEdit(changes);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    // The notes come from the server: shown as plain text, never as markup.
    if (verdict.newer) {
        QString notes;
        for (const std::string& line : verdict.notes)
            notes += Q(line) + QLatin1Char('\n');
        memo_->setPlainText(notes);
    } else {
        memo_->setPlainText(Q(env.ui.tr("You are already running the latest version of Kestrova.")));
    }
    changesLayout->addWidget(memo_);
    layout->addWidget(changes, 1);

    auto* options = new QGroupBox(QStringLiteral("Options for auto-check at Kestrova start-up"), this);
    options->setObjectName(QStringLiteral("gbOptions"));
    auto* optionsLayout = new QGridLayout(options);
    optionsLayout->addWidget(
        PlainLabel(QStringLiteral("Number of days between automatic checks"), options, "lDays"), 0, 0);
    days_ = new QSpinBox(options);
    days_->setObjectName(QStringLiteral("_SpinEdit1"));
    days_->setRange(0, 31);
    // A configured value outside the range is only shown clamped: 45 appears as 31, while the
    // config and the store keep 45 until the user changes the box, as spinEditChange() is not
    // connected yet.
    days_->setValue(std::clamp(env.config.AutoCheckDays, 0, 31));
    optionsLayout->addWidget(days_, 0, 1);
    lSkipVersionNr_ = PlainLabel(QString(), options, "_lSkipVersionNr");
    optionsLayout->addWidget(lSkipVersionNr_, 1, 0, 1, 2);
    lLastCheck_ = PlainLabel(lastCheck, options, "_lLastCheck");
    optionsLayout->addWidget(lLastCheck_, 2, 0, 1, 2);
    bSkipVersion_ = new QPushButton(
        QStringLiteral(
            "Skip this version in the auto-check at startup, but warn me when a next version is available"),
        options);
    bSkipVersion_->setObjectName(QStringLiteral("bSkipVersion"));
    // Skipping makes sense only when there is a newer version to skip.
    bSkipVersion_->setEnabled(verdict.newer);
    optionsLayout->addWidget(bSkipVersion_, 3, 0, 1, 2);
    bReset_ = new QPushButton(QStringLiteral("Reset the skip option"), options);
    bReset_->setObjectName(QStringLiteral("bReset"));
    optionsLayout->addWidget(bReset_, 4, 0, 1, 2);
    layout->addWidget(options);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("Go to the download page"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("bOK"));
    ok->setDefault(true);
    auto* back = buttons->addButton(QStringLiteral("Back"), QDialogButtonBox::RejectRole);
    back->setObjectName(QStringLiteral("bBack"));
    layout->addWidget(buttons);

    const int skip = env.store.readInteger(kSkipNumber, 0, false);
    bReset_->setEnabled(skip != 0);
    if (skip != 0)
        lSkipVersionNr_->setText(
            Q(env.ui.tr("Messages about new version % are skipped",
                        {env.store.readString(kSkipText, QString(), false).toStdString()})));

    connect(bSkipVersion_, &QPushButton::clicked, this, &TFormNewVersion::bSkipVersionClick);
    connect(bReset_, &QPushButton::clicked, this, &TFormNewVersion::bResetClick);
    connect(days_, &QSpinBox::valueChanged, this, &TFormNewVersion::spinEditChange);
    // The dialog closes as accepted even when there is no address to open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const QString site = Q(WebsiteAddress());
        if (!site.isEmpty()) QDesktopServices::openUrl(QUrl(site));
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Translate(this, env.language, "FormNewVersion");
    resize(560, 480);
}

void TFormNewVersion::bSkipVersionClick() {
    const std::int64_t n = VersionToNumber(verdict_.newest);
    env_.store.writeInteger(kSkipNumber,
                            static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max())));
    env_.store.writeString(kSkipText, lNewVersion_->text());
    env_.store.sync();
    // Closes the dialog without opening the download page.
    reject();
}

// Writes the 0 that means "no skip" and brings label and button in line with it; the dialog stays
// open.
void TFormNewVersion::bResetClick() {
    env_.store.writeInteger(kSkipNumber, 0);
    env_.store.writeString(kSkipText, QString());
    env_.store.sync();
    lSkipVersionNr_->clear();
    bReset_->setEnabled(false);
}

// Each change takes effect at once in both the running config and the store, so leaving with Back
// does not undo it.
void TFormNewVersion::spinEditChange(int value) {
    env_.config.AutoCheckDays = value;
    env_.store.writeInteger(QStringLiteral("AutoCheckDays"), value);
    env_.store.sync();
}

TFormReleaseNotes::TFormReleaseNotes(const QString& title, const QString& notes, UiPort& ui, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FormReleaseNotes"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel(QStringLiteral("New version notes:"), this, "lNotes"));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("sMemo1"));
    memo_->setReadOnly(true);
    memo_->setPlainText(notes);
    layout->addWidget(memo_, 1);
    layout->addWidget(
        PlainLabel(QStringLiteral("Do you want to show this message again next time you start Kestrova?"),
                   this, "lQuestion"));
    auto* buttons = new QDialogButtonBox(this);
    auto* yes = buttons->addButton(Q(ui.tr("Yes")), QDialogButtonBox::YesRole);
    yes->setObjectName(QStringLiteral("bYes"));
    auto* no = buttons->addButton(Q(ui.tr("No")), QDialogButtonBox::NoRole);
    no->setObjectName(QStringLiteral("bNo"));
    // The Accepted or Rejected result is the answer that ShowNotes() turns into its bool.
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(600, 480);
}

void runCheckForUpdate(QWidget* parent, VersionCheckEnv& env, bool manual) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The servers are asked on a worker; the window keeps painting and its timers keep running.
    VersionFetch fetch;
    {
        // The worker gets its own copies of servers and ports, so it does not touch env while the
        // main thread handles events. Only fetch is shared, by reference.
        const std::vector<VersionServer> servers = env.servers;
        const VersionCheckPorts ports = env.ports;
        QEventLoop loop;
        QThread* worker = QThread::create(
            [&fetch, servers, ports, manual] { fetch = FetchVersionInfo(servers, ports, manual); });
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        // User input is held back so that a click cannot start a second check while this one runs.
        // If the worker ends before exec() starts, its queued quit is still delivered here.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The thread must have ended before it is deleted and before fetch is read below.
        worker->wait();
        delete worker;
    }
    SkipSetting skip;
    skip.number = env.store.readInteger(kSkipNumber, 0, false);
    skip.text = env.store.readString(kSkipText, QString(), false).toStdString();
    const VersionVerdict v = JudgeVersionInfo(fetch, GetAppVersion(), manual, skip);
    // Restored before any message or dialog, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();

    // A failed check returns before the date is stored, so it does not count as a check done. An
    // automatic one leaves just a log line; a manual one also tells the user.
    if (v.failure) {
        const std::string text = env.ui.tr("Unable to complete Kestrova Version Check (%)", {*v.failure});
        env.ui.log('i', text);
        if (manual) env.ui.message(BoxKind::Info, text);
        return;
    }
    if (v.newer)
        env.ui.logTr('i', "A newer version of Kestrova is available online: %", {v.newest});
    else
        env.ui.logTr('i', "There is no newer version of Kestrova available online");

    QString lastCheck;
    // The old date has to be read before it is overwritten below. On the first check lastCheck
    // stays empty and so does its label.
    if (env.store.contains(kLastDate)) {
        const QDateTime previous = DaysToDateTime(env.store.readDate(kLastDate, 0, false));
        const QString when = QLocale().toString(previous.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                             previous.time().toString(QStringLiteral("hh:mm:ss"));
        lastCheck = Q(env.ui.tr("Previous check was done on %", {when.toStdString()}));
    }
    // Recorded for every completed check, including those that end without a dialog.
    env.config.AutoCheckLastDate = DateTimeToDays(QDateTime::currentDateTime());
    env.store.writeDate(kLastDate, env.config.AutoCheckLastDate);
    env.store.sync();

    if (v.skippedLogged) {
        env.ui.logTr('i', "A newer version of Kestrova is available but the auto-check message is skipped");
        return;
    }
    if (!v.showDialog) return;
    TFormNewVersion dialog(env, v, lastCheck, parent);
    dialog.exec();
}

void askAutoCheckVersion(VersionCheckEnv& env) {
    if (!env.config.AutoCheckVersionMissing) return;
    const Answer a =
        env.ui.ask(BoxKind::Question,
                   env.ui.tr("Do you want Kestrova to check for a newer version on a regular "
                             "base?~(You can later always change this setting on the options panel)"),
                   Buttons::YesNo);
    // Either answer is stored; anything but Yes counts as No.
    SetAutoCheckVersion(env.store, env.config, a == Answer::Yes);
}

// Packs the local modification time as year-1980 (bits 25-31), month (21-24), day (16-20), hour
// (11-15), minute (5-10) and seconds halved (0-4). 2024-03-15 10:30:44 gives 44, 3, 15, 10, 30 and
// 22, together 1483690966. Times within the same two-second step give the same value.
int DosDateTime(const QString& path) {
    const QDateTime t = QFileInfo(path).lastModified();
    const QDate d = t.date();
    const QTime tm = t.time();
    // Seven bits hold 1980 to 2107. From 2044 on the top bit is set and the int is negative, so
    // compare values for equality, not order.
    const int year = std::clamp(d.year() - 1980, 0, 127);
    return static_cast<int>(
        (static_cast<unsigned>(year) << 25) | (static_cast<unsigned>(d.month()) << 21) |
        (static_cast<unsigned>(d.day()) << 16) | (static_cast<unsigned>(tm.hour()) << 11) |
        (static_cast<unsigned>(tm.minute()) << 5) | static_cast<unsigned>(tm.second() / 2));
}

void runReadVersionNotes(QWidget* parent, VersionCheckEnv& env) {
    const QString path = NotesPath(env);
    if (!QFileInfo::exists(path)) {
        env.ui.message(BoxKind::Error, env.ui.tr("New version notes:~~Error: file \"%\" not found~~",
                                                 {kNotesFile.toStdString()}));
        return;
    }
    const QString marker = ReleaseNotesMarkerName();
    if (ShowNotes(parent, env, ReadText(path))) {
        // Without the marker, showReleaseNotesAtStart() shows the notes again; with the current
        // stamp it stays quiet until the file changes.
        env.store.remove(marker);
    } else {
        env.store.writeInteger(marker, DosDateTime(path));
    }
    env.store.sync();
}

void showReleaseNotesAtStart(QWidget* parent, VersionCheckEnv& env) {
    const QString path = NotesPath(env);
    // Unlike the menu command, the start-up path passes over an absent file without a message.
    if (!QFileInfo::exists(path)) return;
    const QString marker = ReleaseNotesMarkerName();
    // A changed notes file is shown again, even when the user declined the earlier one.
    if (env.store.contains(marker) && env.store.readInteger(marker, 0, false) != DosDateTime(path))
        env.store.remove(marker);
    if (env.store.contains(marker)) return;
    // No marker exists at this point, so a Yes needs no write; a No stores the stamp that the next
    // start compares.
    if (!ShowNotes(parent, env, ReadText(path))) env.store.writeInteger(marker, DosDateTime(path));
    // Also saves the removal of an outdated marker above.
    env.store.sync();
}

}  // namespace kestrova::ui
