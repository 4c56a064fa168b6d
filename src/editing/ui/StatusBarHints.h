#pragma once
// The status bar's hint: the panel under the pointer explains itself (the profile, the address,
// the receiver type, the settings version, the parental-control mode, the program version).
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <array>

class QStatusBar;
class QWidget;

namespace kestrova::ui {

class TFormMain;

class StatusBarHints : public QObject {
    Q_OBJECT
  public:
    explicit StatusBarHints(TFormMain& main);

    // The panel under a point of the status bar (its own coordinates); -1 without panels.
    int panelAt(const QPoint& pos) const;
    // The hint of a panel, translated, as plain text.
    QString hintOf(int panel) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watch(QWidget* widget);

    TFormMain& main_;
    QPointer<QStatusBar> bar_;
    std::array<QPointer<QWidget>, 6> panels_;
};

StatusBarHints* InstallStatusBarHints(TFormMain& main);

}  // namespace kestrova::ui
