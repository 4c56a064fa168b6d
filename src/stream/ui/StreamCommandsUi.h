#pragma once
// The main window's live stream: libvlc loaded at the window's first show (when "EnableVLC" is
// on), the video panel ZtPanelRO with its splitter Splitter4 above the right-hand pane, the stream
// commands of the services and bouquet contents lists (popup item and Ctrl+S), the popup menu
// puStream, the programme-title timer, snapshots and the full-screen window.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StreamController.h"
#include "StreamPanel.h"
#include "TFullScreenForm.h"
#include "VlcPlayer.h"
#include "WebWorker.h"

class QAction;
class QMenu;
class QSplitter;

namespace kestrova {
class SettingsStore;
}

namespace kestrova::ui {

class EditingLists;
class TFormMain;

// "DeinterlaceMode" in the settings file.
class SettingsDeinterlaceStore : public DeinterlaceStore {
  public:
    explicit SettingsDeinterlaceStore(SettingsStore& store) : store_(store) {}
    std::optional<std::string> read() override;
    void write(const std::string& value) override;

  private:
    SettingsStore& store_;
};

// The snapshot folder: "Local Path Snapshots" when set, else the user's pictures folder.
inline constexpr const char* kSnapshotFolderValue = "Local Path Snapshots";

class StreamCommandsUi : public QObject, public StreamView {
    Q_OBJECT
  public:
    StreamCommandsUi(TFormMain& main, EditingLists& lists);
    ~StreamCommandsUi() override;

    // The start-up's libvlc step: with "EnableVLC" on, libvlc from "VLCPath" or the system, the
    // player on the video panel, VLCEnabled and the version text. Runs once.
    void loadPlayer();
    bool vlcEnabled() const { return controller_ != nullptr; }
    // The window is up with its configuration: libvlc and the texts.
    void started();
    std::string vlcVersion() const;

    // The port of the receiver's stream server (8001 unless set; a stand-in's port in tests).
    void setStreamPort(int port);

    // StreamService_ServClick and StreamService_DetClick: false when no stream was started.
    bool streamServices();
    bool streamContents();

    // The panel's buttons and puStream's items.
    void closeStream();
    void volumeDown();
    void volumeUp();
    void muteOn();
    void muteOff();
    void fullscreenClick();
    void snapshot();
    void chooseDeinterlace(size_t item);
    // puStreamPopup: the menu's captions and its "Audio Track" items as an opening sets them.
    void preparePopup();

    StreamController* controller() { return controller_.get(); }
    Player* player() { return player_.get(); }
    StreamPanel* panel() const { return panel_; }
    QSplitter* splitter() const { return splitter4_; }
    QMenu* streamMenu() const { return menu_; }
    QMenu* audioTrackMenu() const { return audioMenu_; }
    QMenu* deinterlaceMenu() const { return deinterlaceMenu_; }
    QAction* fullscreenAction() const { return fullscreen_; }
    TFullScreenForm* fullScreenForm() const { return full_; }
    // The last snapshot that was saved, empty before.
    const QString& lastSnapshot() const { return lastSnapshot_; }
    // A snapshot is being waited for.
    bool snapshotPending() const { return snapshotsPending_ > 0; }
    // Where snapshots go now.
    QString snapshotFolder() const;

    // StreamView.
    void layoutForStart() override;
    void update(const StreamPanelState& state) override;

  private:
    void buildPanel();
    void buildMenu();
    void hookLists();
    void retranslate();
    void panelResized();
    void setPanelHeight(int height);
    void endFullscreen();
    void tellStreamingOff();
    void pollSnapshot(SnapshotJob job, int attempt, qint64 lastSize);
    // False while the picture does not read yet; true once it was taken or reported.
    bool finishSnapshot(const SnapshotJob& job);
    StreamConnection connection() const;
    int settingsVersion() const;
    void runStartCheck();

    TFormMain& main_;
    EditingLists& lists_;
    SettingsDeinterlaceStore store_;
    std::unique_ptr<WebWorker> worker_;
    std::shared_ptr<VlcLibrary> library_;
    std::shared_ptr<VideoFrames> frames_;
    std::unique_ptr<VlcPlayer> player_;
    std::unique_ptr<StreamController> controller_;
    bool loaded_ = false;
    int streamPort_ = kStreamPort;

    QSplitter* splitter4_ = nullptr;
    QPointer<StreamPanel> panel_;
    QMenu* menu_ = nullptr;
    QAction* fullscreen_ = nullptr;
    QMenu* deinterlaceMenu_ = nullptr;
    std::vector<QAction*> deinterlaceItems_;
    QMenu* audioMenu_ = nullptr;
    QAction* snapshot_ = nullptr;
    QPointer<TFullScreenForm> full_;
    QRect videoGeometry_;
    bool fitting_ = false;

    QTimer eventTimer_;  // StreamEventTimer
    QTimer startWatch_;
    QString lastSnapshot_;
    int snapshotsPending_ = 0;
};

// Creates the stream commands for the main window (its lists must be the editing lists); libvlc
// is loaded when the window is first shown.
StreamCommandsUi* InstallStreamCommands(TFormMain& main);

}  // namespace kestrova::ui
