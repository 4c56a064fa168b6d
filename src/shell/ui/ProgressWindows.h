#pragma once
// The two progress windows (the general one and the picon one) and the protocol that long
// operations use to drive them: "init", "pos" and "free".
#include <QDialog>
#include <memory>
#include <optional>
#include <string_view>

#include "UiPort.h"

class QProgressBar;
class QLabel;
namespace Ui {
class TFormProgress;
}

namespace kestrova::ui {

// "init", "pos" or "free" in any case; nothing for another text.
std::optional<WaitCommand> ParseWaitCommand(std::string_view cmd);

class ProgressWindow : public QDialog {
    Q_OBJECT
  public:
    // name is the window's name (FormWait, FormLoadPicon); text the line above the gauge.
    ProgressWindow(QWidget* mainWindow, const char* name, const QString& text, bool onTop);
    ~ProgressWindow() override;

    // The window may be closed (false from "init" to "free").
    bool closeAllowed() const { return closeAllowed_; }
    void setCloseAllowed(bool allowed) { closeAllowed_ = allowed; }

    QProgressBar* gauge() const;
    QLabel* textLabel() const;
    // Shows the window centred on the main window.
    void showCentred();

    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::unique_ptr<Ui::TFormProgress> ui_;
    QWidget* mainWindow_;
    bool closeAllowed_ = true;
};

class TFormWait : public ProgressWindow {
    Q_OBJECT
  public:
    explicit TFormWait(QWidget* mainWindow);
};

class TFormLoadPicon : public ProgressWindow {
    Q_OBJECT
  public:
    explicit TFormLoadPicon(QWidget* mainWindow);
};

// What "init" disables and "free" enables again besides the window.
class ProgressTargets {
  public:
    virtual ~ProgressTargets() = default;
    virtual void setBusy(bool busy) = 0;  // toolbar and profile box, wait cursor, status bar repaint
};

// One step of the protocol on a window.
void DriveProgress(ProgressWindow& window, WaitCommand cmd, int min, int max, int pos,
                   ProgressTargets& targets);

}  // namespace kestrova::ui
