// The libvlc player against the stream stand-in: a stream with two audio tracks is played (dummy
// outputs), its tracks listed, a snapshot written, the login sent percent-encoded, and a stream
// that does not start reported.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "FakePlayer.h"
#include "StreamController.h"
#include "StreamPeer.h"
#include "VlcPlayer.h"
#include "WebTelnetPeers.h"

using namespace kestrova;
using namespace kestrova::test;
using namespace std::chrono_literals;

namespace {

// Generous: the machine may be running many tests at once.
constexpr auto kLimit = 90s;

std::shared_ptr<VlcLibrary> Library() {
    static std::shared_ptr<VlcLibrary> lib = VlcLibrary::Load("");
    return lib;
}

std::unique_ptr<VlcPlayer> HeadlessPlayer() {
    return VlcPlayer::Create(Library(), {"--aout=adummy", "--vout=vdummy"});
}

template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = kLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

bool IsPng(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    char head[8] = {};
    in.read(head, 8);
    return in.gcount() == 8 && std::string(head + 1, 3) == "PNG";
}

WebSettings StreamLogin(const std::string& password) {
    WebSettings s;
    s.host = "127.0.0.1";
    s.user = "root";
    s.password = password;
    return s;
}

}  // namespace

TEST(VlcLibrary, LoadsAndRefusesAFolderWithoutIt) {
    std::string why;
    std::shared_ptr<VlcLibrary> lib = VlcLibrary::Load("", &why);
    ASSERT_TRUE(lib) << why;
    EXPECT_TRUE(VlcVersionUsable(lib->version())) << lib->version();
    // A folder without libvlc falls back to the system's.
    TempDir empty;
    EXPECT_TRUE(VlcLibrary::Load(empty.str()));
    // A folder holding something that is no library refuses, without a crash.
    TempDir broken;
    WriteFile(broken.path() / VlcLibrary::kFileName, "not a library");
    why.clear();
    EXPECT_FALSE(VlcLibrary::Load(broken.str(), &why));
    EXPECT_FALSE(why.empty());
}

TEST(VlcPlayer, PlaysListsTracksAndWritesASnapshot) {
    const std::string password = "p@ss:w/rd%";
    StreamPeer peer({"root", password, 90});
    ASSERT_TRUE(Library());
    std::unique_ptr<VlcPlayer> player = HeadlessPlayer();
    ASSERT_TRUE(player);

    const std::string ref = "1:0:1:6DCA:437:1:C00000:0:0:0:";
    ASSERT_TRUE(player->play(StreamAddress(StreamLogin(password), ref, peer.port())));
    ASSERT_TRUE(WaitFor([&] { return player->isPlaying(); }));
    EXPECT_EQ(player->state(), PlayerState::Playing);
    // The login arrived decoded, the path is the reference.
    std::vector<StreamPeer::Request> requests = peer.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].path, "/" + ref);
    EXPECT_EQ(requests[0].credentials, "root:" + password);
    EXPECT_EQ(requests[0].status, 200);

    // A picture of the video's own size. The player gives up on a picture that does not come
    // within half a second (a busy machine): ask again then.
    ASSERT_TRUE(WaitFor([&] { return player->videoHeight() > 0; }));
    EXPECT_EQ(player->videoHeight(), 180);
    TempDir dir;
    const std::filesystem::path shot = dir.path() / "shot.png";
    int asked = 0;
    ASSERT_TRUE(WaitFor([&] {
        if (std::filesystem::exists(shot) && IsPng(shot)) return true;
        if (asked++ % 30 == 0) {
            EXPECT_TRUE(player->takeSnapshot(shot.string()));
        }
        return false;
    }));
    player->showMarquee(VolumeMarquee("Volume", 50, player->videoHeight()));

    // Both audio tracks, after the player's "off" entry.
    ASSERT_TRUE(WaitFor([&] { return player->audioTrackCount() >= 3; }));
    std::vector<AudioTrackItem> items =
        AudioTrackItems(player->audioTracks(), player->audioTrackCount(), player->audioTrack());
    ASSERT_EQ(items.size(), size_t(2));
    EXPECT_EQ(items[0].caption, "English");
    EXPECT_EQ(items[1].caption, "German");
    EXPECT_TRUE(items[0].checked);
    player->setAudioTrack(items[1].trackId);
    ASSERT_TRUE(WaitFor([&] { return player->audioTrack() == items[1].trackId; }));
    player->setDeinterlace("yadif");
    player->setDeinterlace("");

    player->stop();
    EXPECT_FALSE(player->isPlaying());
}

TEST(VlcPlayer, FramesArriveThroughTheCallbacks) {
    StreamPeer peer({"root", "dreambox", 90});
    std::unique_ptr<VlcPlayer> player = VlcPlayer::Create(Library(), {"--aout=adummy"});
    ASSERT_TRUE(player);
    std::atomic<int> notified{0};
    auto frames = std::make_shared<VideoFrames>([&] { ++notified; });
    player->setFrames(frames);
    ASSERT_TRUE(player->play(StreamAddress(StreamLogin("dreambox"), "1:0:1:1:1:1:0:0:0:0:", peer.port())));
    ASSERT_TRUE(WaitFor([&] { return notified.load() > 0; }));
    ASSERT_TRUE(frames->takeFresh());
    unsigned width = 0, height = 0;
    bool lit = false, lastRowLit = false;
    ASSERT_TRUE(frames->withFront([&](const uint32_t* px, unsigned w, unsigned h) {
        width = w;
        height = h;
        for (size_t i = 0; i < size_t(w) * h && !lit; ++i)
            lit = (px[i] & 0xFFFFFF) != 0;
        for (size_t i = size_t(w) * (h - 1); i < size_t(w) * h && !lastRowLit; ++i)
            lastRowLit = (px[i] & 0xFFFFFF) != 0;
    }));
    // The decoder's size (whole macroblocks); the picture fills it.
    EXPECT_EQ(width, 320u);
    EXPECT_GE(height, 180u);
    EXPECT_TRUE(lit);
    EXPECT_TRUE(lastRowLit);
    player->stop();
}

TEST(VlcPlayer, AStreamThatDoesNotStartIsReported) {
    // A wrong login (the receiver answers 401) and a closed stream port, through the commands.
    StreamPeer peer({"root", "right", 90});
    WebPeer web;
    std::unique_ptr<VlcPlayer> player = HeadlessPlayer();
    ASSERT_TRUE(player);
    for (int port : {peer.port(), 1}) {
        SCOPED_TRACE(port);
        UiQueue queue;
        WebWorker worker(queue.poster());
        ScriptedUi ui;
        MemoryDeinterlaceStore store;
        RecordingStreamView view;
        StreamController controller(*player, ui, worker, store, view);
        StreamConnection c;
        c.web = web.settings();
        c.web.password = "wrong";
        c.streamPort = port;
        controller.streamService({1, 2, 3, 4, 5}, "Test Service", c);
        ASSERT_TRUE(queue.runUntil([&] { return !controller.startPending(); }));
        ASSERT_TRUE(controller.starting());
        // The watch runs until the player fails or the start time passes.
        const auto started = StreamController::Clock::now();
        ASSERT_TRUE(WaitFor(
            [&] {
                controller.checkStart(StreamController::Clock::now());
                return !controller.starting();
            },
            StreamController::kStartTimeout + kLimit));
        (void)started;
        ASSERT_EQ(ui.boxes.size(), size_t(1));
        EXPECT_EQ(ui.boxes[0].text, "The stream of Test Service could not be played.");
        EXPECT_FALSE(ui.logged("wrong"));
        EXPECT_FALSE(player->isPlaying());
    }
    std::vector<StreamPeer::Request> requests = peer.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].status, 401);
}
