/*
 * Shows small frameless progress windows and drives them by three commands. DriveProgress expects
 * Init first, then any number of Pos, and Free at the end; Init marks the targets busy and locks
 * the window against closing, and Free undoes both, so a missing Free leaves them that way.
 */
#include "ProgressWindows.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

#include "TextUtil.h"
#include "ui_TFormProgress.h"

namespace kestrova::ui {

std::optional<WaitCommand> ParseWaitCommand(std::string_view cmd) {
    if (CompareNoCaseAscii(cmd, "init") == 0) return WaitCommand::Init;
    if (CompareNoCaseAscii(cmd, "pos") == 0) return WaitCommand::Pos;
    if (CompareNoCaseAscii(cmd, "free") == 0) return WaitCommand::Free;
    return std::nullopt;
}

ProgressWindow::ProgressWindow(QWidget* mainWindow, const char* name, const QString& text, bool onTop)
    : QDialog(mainWindow), ui_(std::make_unique<Ui::TFormProgress>()), mainWindow_(mainWindow) {
    ui_->setupUi(this);
    setObjectName(name);
    ui_->lWait->setText(text);
    // These flags replace the earlier ones, so Qt::Dialog must be among them for the window to
    // stay a top-level one.
    Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    if (onTop) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setModal(false);
    setFixedSize(420, 75);
    setWindowOpacity(240.0 / 255.0);
    setWindowTitle("Progress");
    // The selector uses the object name set above, which limits the border to this window and
    // spares its child widgets.
    setStyleSheet("#" + QString(name) + " { border: 1px solid palette(mid); }");
}

ProgressWindow::~ProgressWindow() = default;

QProgressBar* ProgressWindow::gauge() const {
    return ui_->PB;
}
QLabel* ProgressWindow::textLabel() const {
    return ui_->lWait;
}

void ProgressWindow::showCentred() {
    if (mainWindow_) {
        QRect r = mainWindow_->frameGeometry();
        // For a main window of 1000 by 700 at (100, 50) the centre is (599, 399), so this window
        // goes to (389, 362).
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

// Escape ends up here without a close event, so both ways need the check.
void ProgressWindow::reject() {
    if (closeAllowed_) QDialog::reject();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    if (closeAllowed_)
        event->accept();
    else
        event->ignore();
}

TFormWait::TFormWait(QWidget* mainWindow)
    : ProgressWindow(mainWindow, "FormWait", "Processing, please wait...", true) {}

TFormLoadPicon::TFormLoadPicon(QWidget* mainWindow)
    : ProgressWindow(mainWindow, "FormLoadPicon", "Loading Picons, please wait...", false) {}

void DriveProgress(ProgressWindow& window, WaitCommand cmd, int min, int max, int pos,
                   ProgressTargets& targets) {
    QProgressBar* pb = window.gauge();
    switch (cmd) {
        case WaitCommand::Init:
            targets.setBusy(true);
            window.setCloseAllowed(false);
            // The range comes before the value because QProgressBar ignores a value outside its
            // range.
            pb->setRange(min, max);
            pb->setValue(pos);
            window.showCentred();
            // Paints at once instead of waiting for the event loop.
            if (qobject_cast<TFormLoadPicon*>(&window)) window.repaint();
            break;
        case WaitCommand::Pos:
            // A bound of 0 means "leave as it is", so Pos cannot set a bound to 0; Init can.
            if (min != 0) pb->setMinimum(min);
            if (max != 0) pb->setMaximum(max);
            pb->setValue(pos);
            break;
        case WaitCommand::Free:
            // Hiding sends no close event, so it works while closing is still locked.
            window.hide();
            window.setCloseAllowed(true);
            targets.setBusy(false);
            break;
    }
}

}  // namespace kestrova::ui
