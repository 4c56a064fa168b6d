/*
 * Runs one live stream at a time, from the receiver's probe to the close. A start or a title
 * refresh does its network work in a worker function on copied values, and a second function
 * brings the result back to the controller's state. generation_ ties the two together: a new
 * start, a close or detach raises it, and a result carrying an older number is dropped. Playback
 * is confirmed separately, by checkStart being called while starting_ is set. Changes to the shown
 * state reach the window through changed(), which hands over the whole state.
 */
#include "StreamController.h"

#include <system_error>

#include "PanelGeometry.h"
#include "Tables.h"
#include "WebClient.h"
#include "WebCommands.h"
#include "WebReply.h"

namespace kestrova {

bool StreamFromServicesAllowed(size_t selectedRows, bool vlcEnabled, int settingsVersion) {
    return selectedRows == 1 && vlcEnabled && settingsVersion == 4;
}

bool StreamFromContentsAllowed(size_t selectedRows, bool vlcEnabled, int settingsVersion, char entryKind) {
    return StreamFromServicesAllowed(selectedRows, vlcEnabled, settingsVersion) &&
           (entryKind == kEntryService || entryKind == kEntryRenamed);
}

// The size follows the video: a height of 720 gives 720 / 25 = 28.8, so 29. Without a video the
// height 0 gives size 0.
Marquee VolumeMarquee(std::string_view word, int volume, int videoHeight) {
    Marquee m;
    m.text = std::string(word) + " " + std::to_string(volume) + "%%";
    m.size = MarqueeSize(videoHeight);
    return m;
}

std::string SnapshotFileName(const std::tm& local, bool jpeg) {
    // The stamp takes 19 characters with a four-digit year, which leaves room for the terminator.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return std::string(stamp) + (jpeg ? ".jpg" : ".png");
}

namespace {

// The receiver's names and titles come decoded for a label that doubles "&"; the panel shows plain
// text.
std::string PlainText(std::string s) {
    // The search goes on behind the "&" that was kept, so each pair shrinks once: "A&&&&B" becomes
    // "A&&B", not "A&B".
    for (size_t at = s.find("&&"); at != std::string::npos; at = s.find("&&", at + 1))
        s.erase(at, 1);
    return s;
}

// What the worker brings back from a start. reply and zapOk mean something only when zapped is
// true.
struct StartCheck {
    bool reachable = false;
    bool zapped = false;
    std::string reply;
    bool zapOk = false;
};

// Reachable without a programme means that the request failed; a programme with an empty title is
// a valid answer.
struct TitleResult {
    bool reachable = false;
    std::optional<Programme> programme;
};

}  // namespace

StreamController::StreamController(Player& player, UiPort& ui, WebWorker& worker, DeinterlaceStore& store,
                                   StreamView& view)
    : player_(player), ui_(ui), worker_(worker), store_(store), view_(view) {}

void StreamController::streamService(const StreamService& service, std::string label,
                                     const StreamConnection& connection) {
    // Reference and label change before the receiver is asked, so they name the new service even
    // when the start then fails.
    reference_ = StreamReference(service);
    state_.service = std::move(label);
    state_.event.clear();
    changed();

    // StartStream: stop what plays, then ask the receiver (off the UI thread).
    const uint64_t generation = ++generation_;
    // The old stream stops at once, not when the probe answers. starting_ must fall with it, or
    // checkStart would take the Stopped state for a failure of the new stream.
    player_.stop();
    starting_ = false;
    pending_ = true;
    const bool zap = connection.zapToService && connection.settingsVersion == 4;
    // The worker function gets copies and not the controller, whose members may change on the UI
    // thread meanwhile.
    worker_.run<StartCheck>(
        [web = connection.web, zap, reference = reference_](WebSession& session) {
            StartCheck c;
            c.reachable = ProbeReachable(web);
            // Returning here leaves zapped false, so finishStart goes straight on to playing when
            // no zap was wanted.
            if (!c.reachable || !zap) return c;
            c.zapped = true;
            WebClient client(web, kDefaultWebTimeouts, session.gate);
            FetchSessionId(client, session);
            HttpResult r = client.send(MakeRequest(WebRequest::ZapV4, reference), session.id);
            c.reply = r.replyOrError();
            c.zapOk = ReplySucceeds(WebRequest::ZapV4, c.reply);
            return c;
        },
        [this, generation, connection](StartCheck c) {
            // Leaves before touching pending_: by now the flag may belong to a newer start that is
            // still waiting.
            if (generation != generation_) return;
            pending_ = false;
            finishStart(c.reachable, c.zapped, c.reply, c.zapOk, connection);
        });
}

void StreamController::finishStart(bool reachable, bool zapped, const std::string& reply, bool zapOk,
                                   const StreamConnection& connection) {
    // An unreachable receiver: nothing more, not even a log line.
    if (!reachable) return;
    if (zapped) {
        ui_.logTr('i', "Network response: %", {reply});
        if (!zapOk) {
            ui_.logTr('w', "The ZAP command did not receive the normal 0 returncode from the Dreambox.");
            // The setting only suppresses the box. A refused zap is logged and ends the start
            // either way.
            if (!connection.zapNoErrorCheck)
                ui_.message(BoxKind::Error, ui_.tr("ZAP command failed. See log for more information."));
            return;
        }
    }
    state_.event.clear();
    state_.eventAfterService = false;
    state_.visible = true;
    view_.layoutForStart();

    // The stored mode is read anew at each start and given to the player before play.
    const DeinterlaceChoice d = DeinterlaceFromStored(store_.read());
    state_.deinterlaceChecked = d.checked;
    player_.setDeinterlace(d.mode);
    state_.muted = false;
    state_.timerOn = true;
    changed();

    shownAddress_ = ShownStreamAddress(connection.web, reference_, connection.streamPort);
    const std::string address = StreamAddress(connection.web, reference_, connection.streamPort);
    // An empty address means an unfit host and never reaches the player. A failure here leaves the
    // panel visible and its timer on until closeStream.
    if (address.empty() || !player_.play(address)) {
        failStart();
        return;
    }
    // Set only once the player took the address; from here checkStart decides between playing,
    // failure and timeout.
    starting_ = true;
    startedAt_ = Clock::now();
}

// Paused counts as started too. Once starting_ is cleared, a stream that ends later is not
// reported from here.
void StreamController::checkStart(Clock::time_point now) {
    if (!starting_) return;
    switch (player_.state()) {
        case PlayerState::Playing:
        case PlayerState::Paused:
            starting_ = false;
            return;
        case PlayerState::Stopped:
        case PlayerState::Ended:
        case PlayerState::Error:
            failStart();
            return;
        case PlayerState::Idle:
        case PlayerState::Opening:
        case PlayerState::Buffering:
            break;
    }
    if (now - startedAt_ >= kStartTimeout) {
        // Stopped before the report, so that a late stream does not begin to play behind the error
        // box.
        player_.stop();
        failStart();
    }
}

void StreamController::failStart() {
    starting_ = false;
    // The address without its login.
    ui_.logTr('e', "The stream of % could not be played: %", {state_.service, shownAddress_});
    ui_.message(BoxKind::Error, ui_.tr("The stream of % could not be played.", {state_.service}));
}

void StreamController::eventTick(const WebSettings& web) {
    // One request at a time: ticks that come while a slow receiver still answers are skipped
    // instead of queued.
    if (!state_.timerOn || titlePending_) return;
    titlePending_ = true;
    const uint64_t generation = generation_;
    worker_.run<TitleResult>(
        [web, reference = reference_](WebSession& session) {
            TitleResult t;
            t.reachable = ProbeReachable(web);
            if (t.reachable) t.programme = ProgrammeNow(web, reference, session);
            return t;
        },
        [this, generation](TitleResult t) {
            // Cleared before the generation test, unlike pending_: a new start does not reset this
            // flag, so a dropped result that left it set would block the titles from then on.
            titlePending_ = false;
            if (generation != generation_ || !state_.timerOn) return;
            // With an unreachable receiver the old title stays, but the volume below is still
            // refreshed from the player.
            if (t.reachable) {
                // A request that failed ends the tick: labels and gauge stay.
                if (!t.programme) return;
                if (t.programme->title.empty()) {
                    state_.event.clear();
                } else {
                    state_.eventAfterService = true;
                    state_.event = " - " + PlainText(t.programme->title);
                }
            }
            const int v = player_.volume();
            if (v >= 0) state_.volume = v;
            changed();
        });
}

void StreamController::showVolume(int volume) {
    if (!state_.fullscreen) return;
    player_.showMarquee(VolumeMarquee(ui_.tr("Volume"), volume, player_.videoHeight()));
}

// A player without audio output reports no volume: then the buttons leave everything as it is.
void StreamController::volumeDown() {
    int v = player_.volume();
    if (v < 0) return;
    // A step is taken only if it stays at 0 or above: 5 goes to 0 and mutes, while 3 stays 3 and
    // unmuted.
    if (v >= 5) {
        v -= 5;
        player_.setVolume(v);
        state_.volume = v;
    }
    if (v == 0) {
        player_.setMute(true);
        state_.muted = true;
    }
    changed();
    showVolume(v);
}

void StreamController::volumeUp() {
    int v = player_.volume();
    if (v < 0) return;
    if (v <= 95) {
        v += 5;
        player_.setVolume(v);
        state_.volume = v;
    }
    // Also reached without a step: at 98 the volume stays, but the mute is lifted.
    if (v != 0) {
        player_.setMute(false);
        state_.muted = false;
    }
    changed();
    showVolume(v);
}

void StreamController::muteOn() {
    player_.setMute(true);
    state_.muted = true;
    changed();
}

void StreamController::muteOff() {
    player_.setMute(false);
    state_.muted = false;
    // Unmuting at volume 0 would remain silent, so it is raised to 10. A negative volume, no audio
    // output, is left alone.
    if (player_.volume() == 0) {
        player_.setVolume(10);
        state_.volume = 10;
    }
    changed();
}

void StreamController::chooseDeinterlace(size_t item) {
    // DeinterlaceFromItem would throw on an index past the end.
    if (item >= kDeinterlaceItems.size()) return;
    const DeinterlaceChoice d = DeinterlaceFromItem(item);
    // Stored for the next start, then applied to the running player as well.
    store_.write(kDeinterlaceItems[item].value);
    player_.setDeinterlace(d.mode);
    state_.deinterlaceChecked = item;
    changed();
}

std::vector<AudioTrackItem> StreamController::audioTrackItems() {
    std::vector<AudioTrack> tracks = player_.audioTracks();
    return AudioTrackItems(tracks, player_.audioTrackCount(), player_.audioTrack());
}

void StreamController::selectAudioTrack(int trackId) {
    player_.setAudioTrack(trackId);
}

std::optional<SnapshotJob> StreamController::snapshot(const std::filesystem::path& folder, bool jpeg,
                                                      const std::tm& local) {
    SnapshotJob job;
    job.jpeg = jpeg;
    const std::filesystem::path name = SnapshotFileName(local, jpeg);
    job.target = folder / name;
    // Two pictures within one second keep both.
    std::error_code ec;
    // A taken name gets " (2)", then " (3)" and so on up to " (999)". With the error code the test
    // does not throw, and a failed test counts as a free name.
    for (int n = 2; std::filesystem::exists(job.target, ec) && n < 1000; ++n) {
        std::filesystem::path numbered = name.stem();
        numbered += " (" + std::to_string(n) + ")";
        numbered += name.extension();
        job.target = folder / numbered;
    }
    // The player writes PNG only: it goes to a hidden name beside the target first.
    std::string hidden(1, '.');
    // "name.jpg" gives ".name.jpg.part.png", so jobs with different targets have different
    // pictures.
    hidden += job.target.filename().string();
    hidden += ".part.png";
    job.picture = folder / hidden;
    std::filesystem::create_directories(folder, ec);
    // True only means that the picture was asked for. The file at job.picture may come later, and
    // target is not written here.
    if (!player_.takeSnapshot(job.picture.string())) {
        snapshotFailed(job);
        return std::nullopt;
    }
    return job;
}

void StreamController::snapshotFailed(const SnapshotJob& job) {
    std::error_code ec;
    // The picture may never have appeared; the error code keeps the removal from throwing.
    std::filesystem::remove(job.picture, ec);
    const std::string target = job.target.string();
    ui_.logTr('e', "The snapshot could not be saved to %.", {target});
    ui_.message(BoxKind::Error, ui_.tr("The snapshot could not be saved to %.", {target}));
}

bool StreamController::fullscreenClick() {
    // A click while full screen is on, or with nothing playing, ends with the mark cleared.
    if (state_.fullscreen || !player_.isPlaying()) {
        state_.fullscreen = false;
        changed();
        return false;
    }
    state_.fullscreen = true;
    changed();
    return true;
}

void StreamController::fullscreenClosed() {
    state_.fullscreen = false;
    changed();
}

void StreamController::closeStream() {
    // Drops a start or title still under way. titlePending_ is left as it is, since the returning
    // title clears it itself.
    ++generation_;
    pending_ = false;
    starting_ = false;
    state_.visible = false;
    state_.timerOn = false;
    player_.stop();
    changed();
}

}  // namespace kestrova
