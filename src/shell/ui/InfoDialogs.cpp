/*
 * Provides two notes with a delayed "do not show again" box, and opens the tutorial and website
 * addresses in the system's browser. CountdownDialog creates the shared check box, counter and OK
 * button and runs both countdowns from one timer; the derived windows only add their texts and lay
 * the widgets out. showFilterHelp and showDeveloperNote test the configuration flag, show the
 * window modally, then write the box's state to the configuration and the settings store. The
 * tutorial functions share one table, whose index is the item number.
 */
#include "InfoDialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "Config.h"
#include "Language.h"
#include "ScreenTexts.h"
#include "SettingsStore.h"
#include "Version.h"
#include "VersionCheck.h"

namespace kestrova::ui {

namespace {

// Plain text is set explicitly, since a label otherwise guesses whether its text is rich text.
QLabel* PlainLabel(const QString& text, QWidget* parent, const QString& name) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(name);
    return l;
}

struct Tutorial {
    const char* item;
    const char* start;
};
// The second value is the position in the video, passed on unchanged in the address.
constexpr std::array<Tutorial, 7> kTutorials{{{"Installation", "1m10s"},
                                              {"Basic Configuration", "3m28s"},
                                              {"Operation", "10m04s"},
                                              {"Extended Operation", "15m15s"},
                                              {"Picons and Streaming", "22m36s"},
                                              {"IPTV", "27m32s"},
                                              {"Extras", "28m25s"}}};

}  // namespace

// Creates the widgets but no layout: each derived class must place them itself. The timer is only
// set up here and starts with showEvent, so a window that is never shown does not count.
CountdownDialog::CountdownDialog(const char* name, int checkSeconds, int okSeconds, QWidget* parent)
    : QDialog(parent), checkSeconds_(checkSeconds), okSeconds_(okSeconds) {
    setObjectName(QLatin1String(name));
    check_ = new QCheckBox(QStringLiteral("Do not show this message again"), this);
    count_ = PlainLabel(QString(), this, QStringLiteral("lblCount"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("bOK"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &CountdownDialog::tick);
}

void CountdownDialog::showEvent(QShowEvent* event) {
    // The countdowns start anew at every showing.
    checkLeft_ = checkSeconds_;
    okLeft_ = okSeconds_;
    check_->setEnabled(false);
    // With an OK time of 0 the button is usable at once; otherwise tick() enables it.
    ok_->setEnabled(okSeconds_ == 0);
    count_->setText(QStringLiteral("(%1)").arg(checkLeft_));
    count_->setVisible(true);
    // Starting a timer that already runs restarts it, so the first step comes a full second after
    // the showing.
    timer_.start();
    QDialog::showEvent(event);
}

void CountdownDialog::hideEvent(QHideEvent* event) {
    timer_.stop();
    QDialog::hideEvent(event);
}

void CountdownDialog::tick() {
    // The counter is lowered inside the condition, so the second branch sees the new value. From
    // 15, the first tick shows (14), and the fifteenth enables the box and hides the counter. Once
    // at 0, neither branch runs and the box is left alone.
    if (checkLeft_ > 0 && --checkLeft_ == 0) {
        check_->setEnabled(true);
        count_->setVisible(false);
    } else if (checkLeft_ > 0) {
        count_->setText(QStringLiteral("(%1)").arg(checkLeft_));
    }
    // Counts independently of the box: from 3, the third tick enables OK.
    if (okLeft_ > 0 && --okLeft_ == 0) ok_->setEnabled(true);
    // The timer must run until the longer of the two countdowns has ended.
    if (checkLeft_ == 0 && okLeft_ == 0) timer_.stop();
}

// The box can be ticked after 15 seconds, while OK is available from the start.
TFormSearchInfo::TFormSearchInfo(QWidget* parent) : CountdownDialog("FormSearchInfo", 15, 0, parent) {
    const QStringList lines{
        QStringLiteral("Use enhanced filter expressions (SQL style):"),
        QStringLiteral(
            "% as substitute for zero or more characters (e.g. %sky% shows all services with \"sky\" "
            "in name),"),
        QStringLiteral(
            "_ as substitute for exactly one character (e.g. _sky_ in package filter shows services of "
            "provider \"BSkyB\")"),
        QStringLiteral("\\ as escape character (e.g. %\\%% shows all services with \"%\" in name)")};
    auto* layout = new QVBoxLayout(this);
    int widest = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QLabel* l = PlainLabel(lines[i], this, QStringLiteral("lblInfo%1").arg(i + 1));
        // Measured with the label's own font, as the longest line decides the window's width.
        widest = std::max(widest, l->fontMetrics().horizontalAdvance(lines[i]));
        layout->addWidget(l);
    }
    check_->setObjectName(QStringLiteral("cbNoSearchInfo"));
    auto* row = new QHBoxLayout;
    row->addWidget(check_);
    row->addSpacing(5);
    row->addWidget(count_);
    row->addStretch(1);
    row->addWidget(ok_);
    layout->addLayout(row);
    // Leaves 20 pixels beyond the longest line and the margins: a line of 600 with margins of 9 on
    // each side gives at least 638.
    setMinimumWidth(widest + 20 + layout->contentsMargins().left() + layout->contentsMargins().right());
}

// OK becomes available after 3 seconds, the box after 20.
TFormDevInfo::TFormDevInfo(QWidget* parent) : CountdownDialog("FormDevInfo", 20, 3, parent) {
    setWindowTitle(QStringLiteral("Note of the developer"));
    auto* layout = new QVBoxLayout(this);
    QLabel* text = PlainLabel(
        QStringLiteral(
            "Kestrova is free and developed in spare time.\n"
            "If you like the program and use it often, please consider supporting its development\n"
            "with a voluntary donation; details are on the Kestrova website.\n\nThank you!"),
        this, QStringLiteral("lblDevInfo1"));
    layout->addWidget(text);
    check_->setObjectName(QStringLiteral("cbNoDevInfo"));
    auto* row = new QHBoxLayout;
    row->addWidget(check_);
    row->addSpacing(5);
    row->addWidget(count_);
    row->addStretch(1);
    row->addWidget(ok_);
    layout->addLayout(row);
}

bool showFilterHelp(QWidget* parent, Config& config, SettingsStore& store, const LanguageTable* language) {
    if (config.NoSearchInfo) return false;
    TFormSearchInfo w(parent);
    // Translated at each showing.
    if (language) ApplyScreenTexts(&w, ScreenTexts(*language, "FormSearchInfo"));
    w.exec();
    // The state is kept however the window was closed, Escape included. Closed before the
    // countdown ends, the box is still unticked, so false is stored and the help comes again.
    config.NoSearchInfo = w.checkBox()->isChecked();
    store.writeBool(QStringLiteral("NoSearchInfo"), config.NoSearchInfo);
    store.sync();
    return true;
}

bool showDeveloperNote(QWidget* parent, Config& config, SettingsStore& store) {
    if (config.NoDevInfo) return false;
    TFormDevInfo w(parent);
    w.exec();
    config.NoDevInfo = w.checkBox()->isChecked();
    // The key ends with the program version, so a stored choice applies to that version alone. The
    // flag in the configuration has no such suffix and covers the current run.
    store.writeBool(QStringLiteral("NoDevInfo") + AppVersionText(), config.NoDevInfo);
    store.sync();
    return true;
}

QStringList TutorialItems() {
    QStringList items;
    for (const Tutorial& t : kTutorials)
        items.append(QLatin1String(t.item));
    return items;
}

// An index outside 0 to 6 or an empty base address gives an empty text. Item 1 appends "?t=3m28s",
// or "&t=3m28s" when the base address already has a query.
QString TutorialUrl(int item) {
    if (item < 0 || item >= static_cast<int>(kTutorials.size())) return {};
    const QString base = QString::fromStdString(TutorialAddress());
    if (base.isEmpty()) return {};
    return base + (base.contains(QLatin1Char('?')) ? QStringLiteral("&t=") : QStringLiteral("?t=")) +
           QLatin1String(kTutorials[static_cast<size_t>(item)].start);
}

// An empty address means that nothing is opened and no message appears.
void openTutorial(int item) {
    const QString url = TutorialUrl(item);
    if (!url.isEmpty()) QDesktopServices::openUrl(QUrl(url));
}

void openWebsite() {
    const QString url = QString::fromStdString(WebsiteAddress());
    if (!url.isEmpty()) QDesktopServices::openUrl(QUrl(url));
}

}  // namespace kestrova::ui
