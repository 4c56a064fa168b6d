#pragma once
// The live stream of a service in the video panel: the stream commands' conditions, the start
// (stop, receiver probe, optional zap, layout, deinterlace mode, play), the programme title
// refreshed by the panel's timer, volume and mute, deinterlace items, audio tracks, snapshots,
// the full-screen switch and the close. Plain logic over a Player, the run log and boxes of a
// UiPort and the requests of a WebWorker; the window shows the state it keeps.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AudioTracks.h"
#include "Deinterlace.h"
#include "Player.h"
#include "StreamAddress.h"
#include "UiPort.h"
#include "WebWorker.h"

namespace kestrova {

// Where "DeinterlaceMode" lives.
class DeinterlaceStore {
  public:
    virtual ~DeinterlaceStore() = default;
    // nullopt when the value is missing.
    virtual std::optional<std::string> read() = 0;
    virtual void write(const std::string& value) = 0;
};

// The connection values a stream start takes from the configuration in use.
struct StreamConnection {
    WebSettings web;
    int settingsVersion = 4;
    bool zapToService = false;     // ZAPToServiceStream
    bool zapNoErrorCheck = false;  // ZAPNoErrorCheck
    int streamPort = kStreamPort;
};

// What the panel shows.
struct StreamPanelState {
    bool visible = false;            // ZtPanelRO and Splitter4
    bool timerOn = false;            // StreamEventTimer
    std::string service;             // _StreamService, plain text
    std::string event;               // _StreamEvent, plain text
    bool eventAfterService = false;  // _StreamEvent right after _StreamService, else at its start x
    bool muted = false;              // MuteOffStream shown instead of MuteOnStream
    int volume = 0;                  // VolumeStream
    std::optional<size_t> deinterlaceChecked;
    bool fullscreen = false;  // the "Fullscreen" check mark
};

// The window's side of the controller.
class StreamView {
  public:
    virtual ~StreamView() = default;
    // A stream starts: the panel becomes visible and the video takes its place in it.
    virtual void layoutForStart() = 0;
    // Any state change.
    virtual void update(const StreamPanelState& state) = 0;
};

// Nothing happens (and nothing is said) unless exactly one row is selected, libvlc is usable and
// the set is of settings version 4; from the bouquet contents only entries of kinds n and r stream.
bool StreamFromServicesAllowed(size_t selectedRows, bool vlcEnabled, int settingsVersion);
bool StreamFromContentsAllowed(size_t selectedRows, bool vlcEnabled, int settingsVersion, char entryKind);

// The volume text over the video: the word, a blank, the number and the marquee's "%%".
Marquee VolumeMarquee(std::string_view word, int volume, int videoHeight);

// A snapshot's file name: the local date and time (no ":" in it) and the format's extension.
std::string SnapshotFileName(const std::tm& local, bool jpeg);

struct SnapshotJob {
    std::filesystem::path picture;  // where the player writes its PNG
    std::filesystem::path target;   // the file the user gets
    bool jpeg = false;              // the PNG becomes a JPEG at the target
};

class StreamController {
  public:
    using Clock = std::chrono::steady_clock;
    // A stream that has not started playing by then is reported.
    static constexpr std::chrono::seconds kStartTimeout{30};

    StreamController(Player& player, UiPort& ui, WebWorker& worker, DeinterlaceStore& store,
                     StreamView& view);

    const StreamPanelState& state() const { return state_; }
    // StreamReference: the last streamed service, kept after a close.
    const std::string& streamReference() const { return reference_; }
    // A start waits for the receiver's probe or zap.
    bool startPending() const { return pending_; }
    // The stream was started and has not yet played or failed.
    bool starting() const { return starting_; }

    // StreamService_ServClick / StreamService_DetClick after their conditions: the reference and
    // the label, then StartStream.
    void streamService(const StreamService& service, std::string label, const StreamConnection& connection);

    // Called while starting(): reports a stream that ended, failed or has not played in time.
    void checkStart(Clock::time_point now);

    // StreamEventTimerTimer.
    void eventTick(const WebSettings& web);
    bool titlePending() const { return titlePending_; }

    void volumeDown();
    void volumeUp();
    void muteOn();
    void muteOff();

    // Item i of kDeinterlaceItems.
    void chooseDeinterlace(size_t item);

    std::vector<AudioTrackItem> audioTrackItems();
    void selectAudioTrack(int trackId);

    // Snapshot1Click: the job, or nullopt (reported) when the player has no picture to give.
    std::optional<SnapshotJob> snapshot(const std::filesystem::path& folder, bool jpeg, const std::tm& local);
    // The picture of a job never arrived or could not be written.
    void snapshotFailed(const SnapshotJob& job);

    // Fullscreen1Click: true when the full-screen window is to open; false when the check mark
    // was cleared and an open full-screen window is to close.
    bool fullscreenClick();
    // The full-screen window closed (any key).
    void fullscreenClosed();

    // CloseStreamClick.
    void closeStream();

    // Clears the pending results, as the window goes.
    void detach() { ++generation_; }

  private:
    void finishStart(bool reachable, bool zapped, const std::string& reply, bool zapOk,
                     const StreamConnection& connection);
    void failStart();
    void showVolume(int volume);
    void changed() { view_.update(state_); }

    Player& player_;
    UiPort& ui_;
    WebWorker& worker_;
    DeinterlaceStore& store_;
    StreamView& view_;
    StreamPanelState state_;
    std::string reference_;
    std::string shownAddress_;
    uint64_t generation_ = 0;
    bool pending_ = false;
    bool starting_ = false;
    bool titlePending_ = false;
    Clock::time_point startedAt_{};
};

}  // namespace kestrova
