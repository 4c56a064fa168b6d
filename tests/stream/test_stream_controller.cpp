// The stream commands over a fake player, against the receiver's web interface stand-in: the start
// (probe, zap, layout, deinterlace, play), its failures, the programme title, volume and mute,
// deinterlace items, audio tracks, snapshots, full screen and close.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakePlayer.h"
#include "StreamController.h"
#include "WebTelnetPeers.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

struct Rig {
    explicit Rig(WebSettings web) {
        connection.web = std::move(web);
        connection.streamPort = 40001;
    }
    // Starts a stream and lets the start's requests finish.
    bool start(StreamService s = {1, 28106, 1079, 1, 0xC00000}, std::string label = "Das Erste HD") {
        controller.streamService(s, std::move(label), connection);
        return queue.runUntil([this] { return !controller.startPending(); });
    }
    bool tick() {
        controller.eventTick(connection.web);
        return queue.runUntil([this] { return !controller.titlePending(); });
    }

    UiQueue queue;
    WebWorker worker{queue.poster()};
    FakePlayer player;
    ScriptedUi ui;
    MemoryDeinterlaceStore store;
    RecordingStreamView view;
    StreamController controller{player, ui, worker, store, view};
    StreamConnection connection;
};

WebSettings Unreachable() {
    WebSettings s;
    s.host = "127.0.0.1";
    s.httpPort = "1";
    s.user = "root";
    s.password = "dreambox";
    return s;
}

size_t Count(const std::vector<std::string>& v, const std::string& x) {
    return static_cast<size_t>(std::count(v.begin(), v.end(), x));
}

}  // namespace

TEST(StreamStart, PlaysTheAddressWithDeinterlaceAndPanel) {
    WebPeer peer;
    Rig rig(peer.settings());
    rig.connection.web.password = "se:cr@t";
    rig.player.muted = true;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.controller.streamReference(), "1:0:1:6DCA:437:1:C00000:0:0:0:");
    // Stop first, then the stored (missing: blend) mode, then the play.
    ASSERT_GE(rig.player.calls.size(), size_t(3));
    EXPECT_EQ(rig.player.calls.front(), "stop");
    EXPECT_EQ(rig.player.calls[1], "deinterlace blend");
    EXPECT_EQ(rig.player.calls.back(), "play");
    ASSERT_EQ(rig.player.addresses.size(), size_t(1));
    EXPECT_EQ(rig.player.addresses[0],
              "http://root:se%3Acr%40t@127.0.0.1:40001/1:0:1:6DCA:437:1:C00000:0:0:0:");
    const StreamPanelState& s = rig.controller.state();
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.timerOn);
    EXPECT_FALSE(s.muted);
    EXPECT_EQ(s.service, "Das Erste HD");
    EXPECT_TRUE(s.event.empty());
    EXPECT_FALSE(s.eventAfterService);
    ASSERT_TRUE(s.deinterlaceChecked);
    EXPECT_STREQ(kDeinterlaceItems[*s.deinterlaceChecked].caption, "Blend");
    EXPECT_EQ(rig.view.layouts, 1);
    // No zap was asked for; nothing logged, no box.
    for (const WebPeer::Request& r : peer.requests())
        EXPECT_NE(r.target.rfind("/web/zap", 0), 0u) << r.target;
    EXPECT_TRUE(rig.ui.boxes.empty());
    EXPECT_FALSE(rig.ui.logged("se:cr@t"));
    EXPECT_TRUE(rig.controller.starting());

    // The stored choice of the items is read at the next start.
    rig.store.value = "";
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.player.deinterlace, "");
    EXPECT_STREQ(kDeinterlaceItems[*rig.controller.state().deinterlaceChecked].caption, "Off");
    rig.store.value = "nonsense";
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.player.deinterlace, "discard");
    EXPECT_FALSE(rig.controller.state().deinterlaceChecked);
    EXPECT_EQ(rig.view.layouts, 3);
}

TEST(StreamStart, UnreachableReceiverStopsSilentlyAfterTheStop) {
    Rig rig(Unreachable());
    rig.connection.zapToService = true;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.player.calls, std::vector<std::string>{"stop"});
    EXPECT_FALSE(rig.controller.state().visible);
    EXPECT_FALSE(rig.controller.state().timerOn);
    EXPECT_TRUE(rig.ui.boxes.empty());
    EXPECT_TRUE(rig.ui.runLog.rows().empty());
    EXPECT_EQ(rig.view.layouts, 0);
    // The command's own steps still ran.
    EXPECT_EQ(rig.controller.state().service, "Das Erste HD");
}

TEST(StreamStart, ZapFirstWhenAskedAndAFailedZapPlaysNothing) {
    WebPeer peer;
    {
        Rig rig(peer.settings());
        rig.connection.zapToService = true;
        ASSERT_TRUE(rig.start());
        EXPECT_TRUE(rig.ui.logged("Network response: "));
        EXPECT_EQ(Count(rig.player.calls, "play"), size_t(1));
        bool zapped = false;
        for (const WebPeer::Request& r : peer.requests())
            zapped = zapped || r.target.rfind("/web/zap?sRef=1:0:1:6DCA:437:1:C00000:0:0:0:", 0) == 0;
        EXPECT_TRUE(zapped);
        // No zap line of the zap command, no refresh of the active service.
        EXPECT_FALSE(rig.ui.logged("Processing ZAP command"));
        for (const WebPeer::Request& r : peer.requests())
            EXPECT_NE(r.target, "/web/subservices");
    }
    peer.configure(R"({"zap_state": "False"})");
    {
        Rig rig(peer.settings());
        rig.connection.zapToService = true;
        ASSERT_TRUE(rig.start());
        EXPECT_TRUE(
            rig.ui.logged("The ZAP command did not receive the normal 0 returncode from the Dreambox."));
        ASSERT_EQ(rig.ui.boxes.size(), size_t(1));
        EXPECT_EQ(rig.ui.boxes[0].text, "ZAP command failed. See log for more information.");
        EXPECT_EQ(Count(rig.player.calls, "play"), size_t(0));
        EXPECT_FALSE(rig.controller.state().visible);
        // Without the error check: the same, no box.
        rig.connection.zapNoErrorCheck = true;
        ASSERT_TRUE(rig.start());
        EXPECT_EQ(rig.ui.boxes.size(), size_t(1));
        EXPECT_EQ(Count(rig.player.calls, "play"), size_t(0));
    }
    // Settings version 3 never zaps (the command refuses it first anyway).
    {
        Rig rig(peer.settings());
        rig.connection.zapToService = true;
        rig.connection.settingsVersion = 3;
        ASSERT_TRUE(rig.start());
        EXPECT_EQ(Count(rig.player.calls, "play"), size_t(1));
        EXPECT_FALSE(rig.ui.logged("Network response"));
    }
}

TEST(StreamStart, AStreamThatDoesNotPlayIsReportedWithoutItsLogin) {
    WebPeer peer;
    Rig rig(peer.settings());
    rig.connection.web.password = "topsecret";
    // Ended before playing.
    ASSERT_TRUE(rig.start());
    rig.player.currentState = PlayerState::Ended;
    rig.controller.checkStart(StreamController::Clock::now());
    EXPECT_FALSE(rig.controller.starting());
    ASSERT_EQ(rig.ui.boxes.size(), size_t(1));
    EXPECT_EQ(rig.ui.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(rig.ui.boxes[0].text, "The stream of Das Erste HD could not be played.");
    EXPECT_TRUE(
        rig.ui.logged("The stream of Das Erste HD could not be played: http://127.0.0.1:40001/1:0:1:"));
    EXPECT_FALSE(rig.ui.logged("topsecret"));

    // Still opening after the time-out: stopped and reported.
    ASSERT_TRUE(rig.start());
    rig.controller.checkStart(StreamController::Clock::now());
    EXPECT_TRUE(rig.controller.starting());
    const size_t stops = Count(rig.player.calls, "stop");
    rig.controller.checkStart(StreamController::Clock::now() + StreamController::kStartTimeout);
    EXPECT_FALSE(rig.controller.starting());
    EXPECT_EQ(Count(rig.player.calls, "stop"), stops + 1);
    EXPECT_EQ(rig.ui.boxes.size(), size_t(2));

    // Playing: nothing reported, the watch ends.
    ASSERT_TRUE(rig.start());
    rig.player.currentState = PlayerState::Playing;
    rig.controller.checkStart(StreamController::Clock::now() + StreamController::kStartTimeout);
    EXPECT_FALSE(rig.controller.starting());
    EXPECT_EQ(rig.ui.boxes.size(), size_t(2));

    // A player that refuses the address at once.
    rig.player.accepts = false;
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(rig.controller.starting());
    EXPECT_EQ(rig.ui.boxes.size(), size_t(3));
}

TEST(StreamTitle, TitleAfterTheNameAndGaugeFromThePlayer) {
    WebPeer peer;
    peer.configure(R"({"title": "Sport &amp; More"})");
    Rig rig(peer.settings());
    ASSERT_TRUE(rig.start());
    rig.player.vol = 35;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.controller.state().event, " - Sport & More");
    EXPECT_TRUE(rig.controller.state().eventAfterService);
    EXPECT_EQ(rig.controller.state().volume, 35);
    bool asked = false;
    for (const WebPeer::Request& r : peer.requests())
        asked = asked || r.target.rfind("/web/epgservicenow?sRef=1:0:1:6DCA:437:1:C00000:0:0:0:", 0) == 0;
    EXPECT_TRUE(asked);

    // "None" and a reply without a title empty the label.
    peer.configure(R"({"title": "None"})");
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.controller.state().event, "");
    peer.configure(R"({"title": "Late News"})");
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.controller.state().event, " - Late News");
    peer.configure(R"({"rules": [{"prefix": "/web/epgservicenow", "body": "<e2eventlist></e2eventlist>"}]})");
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.controller.state().event, "");

    // A request that fails leaves label and gauge.
    peer.configure(R"({"title": "Kept", "rules": [{"prefix": "/web/epgservicenow", "status": 500}]})");
    rig.player.vol = 70;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.controller.state().event, "");
    EXPECT_EQ(rig.controller.state().volume, 35);

    // Unreachable: no request, the gauge still follows the player.
    rig.connection.web = Unreachable();
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.controller.state().volume, 70);
    EXPECT_TRUE(rig.ui.boxes.empty());

    // Closed: the timer's ticks do nothing.
    rig.controller.closeStream();
    EXPECT_FALSE(rig.controller.state().timerOn);
    EXPECT_FALSE(rig.controller.state().visible);
    rig.controller.eventTick(peer.settings());
    EXPECT_FALSE(rig.controller.titlePending());
    // The reference stays.
    EXPECT_EQ(rig.controller.streamReference(), "1:0:1:6DCA:437:1:C00000:0:0:0:");
}

TEST(StreamVolume, StepsMuteAndTheMarqueeInFullScreen) {
    Rig rig(Unreachable());
    struct Case {
        int before;
        bool up;
        int after;
        bool muted;
    } cases[] = {
        {3, false, 3, false}, {3, true, 8, false},    {95, true, 100, false}, {100, true, 100, false},
        {5, false, 0, true},  {50, false, 45, false}, {98, true, 98, false},  {0, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + (c.up ? " up" : " down"));
        rig.player.vol = 50;
        rig.controller.muteOff();
        rig.player.vol = c.before;
        if (c.up)
            rig.controller.volumeUp();
        else
            rig.controller.volumeDown();
        EXPECT_EQ(rig.player.vol, c.after);
        EXPECT_EQ(rig.player.muted, c.muted);
        EXPECT_EQ(rig.controller.state().muted, c.muted);
    }
    // Up from 0 unmutes.
    rig.player.vol = 0;
    rig.controller.volumeDown();
    EXPECT_TRUE(rig.controller.state().muted);
    rig.controller.volumeUp();
    EXPECT_FALSE(rig.controller.state().muted);
    EXPECT_EQ(rig.controller.state().volume, 5);
    EXPECT_TRUE(rig.player.marquees.empty());

    // A player without audio output leaves everything.
    rig.player.vol = -1;
    rig.player.calls.clear();
    rig.controller.volumeUp();
    rig.controller.volumeDown();
    EXPECT_TRUE(rig.player.calls.empty());

    // Mute buttons; unmuting at 0 gives 10.
    rig.player.vol = 0;
    rig.controller.muteOn();
    EXPECT_TRUE(rig.player.muted);
    EXPECT_TRUE(rig.controller.state().muted);
    rig.controller.muteOff();
    EXPECT_FALSE(rig.player.muted);
    EXPECT_EQ(rig.player.vol, 10);
    EXPECT_EQ(rig.controller.state().volume, 10);
    rig.player.vol = 40;
    rig.controller.muteOff();
    EXPECT_EQ(rig.player.vol, 40);

    // In full screen the volume shows on the video.
    rig.player.playing = true;
    ASSERT_TRUE(rig.controller.fullscreenClick());
    EXPECT_TRUE(rig.controller.state().fullscreen);
    rig.player.height = 1080;
    rig.controller.volumeUp();
    ASSERT_EQ(rig.player.marquees.size(), size_t(1));
    EXPECT_EQ(rig.player.marquees[0].text, "Volume 45%%");
    EXPECT_EQ(rig.player.marquees[0].size, 43);
    // The second click clears the mark and asks the window to close.
    EXPECT_FALSE(rig.controller.fullscreenClick());
    EXPECT_FALSE(rig.controller.state().fullscreen);
    // Not playing: never full screen.
    rig.player.playing = false;
    EXPECT_FALSE(rig.controller.fullscreenClick());
    rig.player.playing = true;
    ASSERT_TRUE(rig.controller.fullscreenClick());
    rig.controller.fullscreenClosed();
    EXPECT_FALSE(rig.controller.state().fullscreen);
}

TEST(StreamMenu, DeinterlaceItemsAudioTracksAndSnapshots) {
    Rig rig(Unreachable());
    for (size_t i = 0; i < kDeinterlaceItems.size(); ++i) {
        rig.controller.chooseDeinterlace(i);
        EXPECT_EQ(rig.store.value, std::string(kDeinterlaceItems[i].value));
        EXPECT_EQ(rig.player.deinterlace, kDeinterlaceItems[i].value);
        EXPECT_EQ(rig.controller.state().deinterlaceChecked, i);
    }
    rig.controller.chooseDeinterlace(0);
    EXPECT_EQ(rig.player.calls.back(), "deinterlace off");

    rig.player.tracks = {
        {-1, "Disable"}, {3, "Track 1 - [English]"}, {4, "Track 2 - [German]"}, {7, "Extra"}};
    rig.player.trackCount = 4;
    rig.player.currentTrack = 3;
    std::vector<AudioTrackItem> items = rig.controller.audioTrackItems();
    ASSERT_EQ(items.size(), size_t(3));
    EXPECT_TRUE(items[0].checked);
    rig.controller.selectAudioTrack(items[1].trackId);
    EXPECT_EQ(rig.player.currentTrack, 4);

    TempDir dir;
    std::tm t{};
    t.tm_year = 125;
    t.tm_mday = 1;
    std::optional<SnapshotJob> job = rig.controller.snapshot(dir.path() / "shots", true, t);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->target, dir.path() / "shots" / "2025-01-01 00-00-00.jpg");
    EXPECT_TRUE(job->jpeg);
    ASSERT_EQ(rig.player.snapshots.size(), size_t(1));
    EXPECT_EQ(rig.player.snapshots[0], job->picture.string());
    EXPECT_EQ(job->picture.parent_path(), job->target.parent_path());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "shots"));
    // One second later the name is taken: both are kept.
    WriteFile(job->target, "x");
    job = rig.controller.snapshot(dir.path() / "shots", true, t);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->target.filename().string(), "2025-01-01 00-00-00 (2).jpg");
    EXPECT_TRUE(rig.ui.boxes.empty());
    // No video: reported.
    rig.player.hasVideo = false;
    EXPECT_FALSE(rig.controller.snapshot(dir.path(), false, t));
    ASSERT_EQ(rig.ui.boxes.size(), size_t(1));
    EXPECT_EQ(rig.ui.boxes[0].text, "The snapshot could not be saved to " +
                                        (dir.path() / "2025-01-01 00-00-00.png").string() + ".");
}
