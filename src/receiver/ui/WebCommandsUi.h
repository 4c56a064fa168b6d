#pragma once
// The main window's web-interface commands: the zap from the services list and the bouquet
// contents (zap key, double click), the active-service line above the services list with its
// refresh timers, and the volume and mute buttons. Requests run on a worker of their own.
#include <QObject>
#include <QTimer>
#include <memory>

#include "ActiveServiceSchedule.h"
#include "WebActions.h"
#include "WebWorker.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace kestrova::ui {

class EditingLists;
class TFormMain;

class WebCommandsUi : public QObject {
    Q_OBJECT
  public:
    WebCommandsUi(TFormMain& main, EditingLists& lists);
    ~WebCommandsUi() override;

    // ServZAPtoservice1Click and DetZaptoserviceClick: false when no zap was started.
    bool zapServices();
    bool zapContents();
    // A zap is running (the toolbar is disabled meanwhile).
    bool zapping() const { return zapping_; }

    // The active-service refresh; runs on the worker, applied when its result arrives.
    void refreshActiveService();
    // Start-up with "Show Active Service" on: the first timer, then the periodic one.
    void armTimers();
    // The volume buttons and the mute toggle (settings version 4).
    void volumeStep(bool up);
    void toggleMute();
    // The window is up with its configuration: the texts, and the timers with "Show Active Service".
    void started();
    // The line's texts in the current language.
    void retranslate();

    WebWorker& worker() { return *web_; }

  private:
    void buildActiveServiceLine();
    void applyView(const ActiveServiceView& view);
    void timerTick();
    RefreshOptions refreshOptions() const;
    int settingsVersion() const;
    bool startZap(ZapCommand command);

    TFormMain& main_;
    EditingLists& lists_;
    std::unique_ptr<WebWorker> web_;
    bool zapping_ = false;

    QLabel* zapInfo_ = nullptr;   // ZapInfo
    QLabel* zapInfo2_ = nullptr;  // _ZapInfo
    QLabel* signal_ = nullptr;    // Signal
    QProgressBar* volume_ = nullptr;
    QToolButton* volumeDown_ = nullptr;
    QToolButton* volumeUp_ = nullptr;
    QToolButton* muteOn_ = nullptr;
    QToolButton* muteOff_ = nullptr;

    ActiveServiceSchedule schedule_;
    QTimer timer_;
};

// Creates the web commands for the main window (its lists must be the editing lists) and arms the
// active-service timers when "Show Active Service" is on.
WebCommandsUi* InstallWebCommands(TFormMain& main);

}  // namespace kestrova::ui
