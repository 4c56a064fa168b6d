// The stream's pure rules: reference and address, deinterlace mapping, panel arithmetic, track
// captions, the libvlc version rule, the volume marquee and snapshot names.
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTracks.h"
#include "Deinterlace.h"
#include "PanelGeometry.h"
#include "StreamAddress.h"
#include "StreamController.h"
#include "Tables.h"
#include "VlcLibrary.h"
#include "VlcPlayer.h"

using namespace kestrova;

TEST(StreamAddress, ReferenceIsUpperHexWithoutLeadingZerosAndAnUnsignedNamespace) {
    EXPECT_EQ(StreamReference({1, 28106, 1079, 1, 0xC00000}), "1:0:1:6DCA:437:1:C00000:0:0:0:");
    // The cable namespace is stored negative.
    EXPECT_EQ(StreamReference({25, 10, 2, 3, static_cast<int32_t>(0xFFFF0000u)}),
              "1:0:19:A:2:3:FFFF0000:0:0:0:");
    EXPECT_EQ(StreamReference({1, 0, 0, 0, 0}), "1:0:1:0:0:0:0:0:0:0:");
}

TEST(StreamAddress, AddressCarriesTheEncodedLoginOnPort8001AndShownFormHasNone) {
    WebSettings s;
    s.host = "192.168.0.5";
    s.httpPort = "443";
    s.ssl = true;  // the web interface's TLS leaves the stream on plain HTTP
    s.user = "root";
    s.password = "dreambox";
    const std::string ref = "1:0:1:6DCA:437:1:C00000:0:0:0:";
    EXPECT_EQ(StreamAddress(s, ref), "http://root:dreambox@192.168.0.5:8001/1:0:1:6DCA:437:1:C00000:0:0:0:");
    EXPECT_EQ(ShownStreamAddress(s, ref), "http://192.168.0.5:8001/1:0:1:6DCA:437:1:C00000:0:0:0:");

    s.ipv6 = true;
    s.host = "fe80::1";
    EXPECT_EQ(StreamAddress(s, ref), "http://root:dreambox@[fe80::1]:8001/" + ref);

    // A host that would move the login to another authority gives no address at all.
    s.ipv6 = false;
    for (const char* host : {"evil.example/x@192.168.0.5", "192.168.0.5@evil", "a b", "", "h?x"}) {
        s.host = host;
        EXPECT_EQ(StreamAddress(s, ref), "") << host;
        EXPECT_EQ(ShownStreamAddress(s, ref), "") << host;
    }

    // A password that would otherwise end the login or the host part early.
    s.ipv6 = false;
    s.host = "box";
    s.user = "us er";
    s.password = "p@ss:w/rd%?#\xC3\xA4";
    const std::string a = StreamAddress(s, ref, 40123);
    EXPECT_EQ(a, "http://us%20er:p%40ss%3Aw%2Frd%25%3F%23%C3%A4@box:40123/" + ref);
    EXPECT_EQ(a.find("p@ss"), std::string::npos);
    EXPECT_EQ(ShownStreamAddress(s, ref, 40123).find("p%40ss"), std::string::npos);
    EXPECT_EQ(PercentEncodeUserInfo("Az09-._~"), "Az09-._~");
}

TEST(Deinterlace, StoredTextChoosesItemAndMode) {
    struct Case {
        std::optional<std::string> stored;
        std::optional<std::string> checkedCaption;
        std::string mode;
    } cases[] = {
        {std::nullopt, "Blend", "blend"},  // missing value
        {std::string("phosphor"), "Phosphor", "phosphor"},
        {std::string("ivtc"), "Film NTSC (IVTC)", "ivtc"},
        {std::string("yadif2x"), "Yadif (2x)", "yadif2x"},
        {std::string(""), "Off", ""},
        {std::string("Blend"), std::nullopt, "discard"},  // case matters: no mode of that name
        {std::string("sharpen"), std::nullopt, "discard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<missing>"));
        DeinterlaceChoice d = DeinterlaceFromStored(c.stored);
        EXPECT_EQ(d.mode, c.mode);
        ASSERT_EQ(d.checked.has_value(), c.checkedCaption.has_value());
        if (d.checked) {
            EXPECT_EQ(kDeinterlaceItems[*d.checked].caption, *c.checkedCaption);
        }
    }
    // Every item's value selects that item again.
    for (size_t i = 0; i < kDeinterlaceItems.size(); ++i) {
        EXPECT_EQ(DeinterlaceFromStored(std::string(kDeinterlaceItems[i].value)).checked, i);
        EXPECT_EQ(DeinterlaceFromItem(i).mode, kDeinterlaceItems[i].value);
    }
}

TEST(PanelGeometry, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(9, 2), 4);   // 4.5
    EXPECT_EQ(RoundHalfEven(11, 2), 6);  // 5.5
    EXPECT_EQ(RoundHalfEven(10, 4), 2);  // 2.5
    EXPECT_EQ(RoundHalfEven(7, 3), 2);
    EXPECT_EQ(RoundHalfEven(8, 3), 3);
    EXPECT_EQ(RoundHalfEven(-9, 2), -4);
}

TEST(PanelGeometry, StartLayoutAndResize) {
    // Pane 487: video 480 x 270, panel 306.
    VideoLayout v = StartLayout(487);
    EXPECT_EQ(v.videoWidth, 480);
    EXPECT_EQ(v.videoHeight, 270);
    EXPECT_EQ(v.panelHeight, 306);
    // 8 * 9 / 16 = 4.5 goes to 4.
    v = StartLayout(15);
    EXPECT_EQ(v.videoWidth, 8);
    EXPECT_EQ(v.videoHeight, 4);
    EXPECT_EQ(v.panelHeight, 40);
    EXPECT_EQ(StartLayout(3).videoWidth, 0);

    // Made lower: the video follows the height and keeps its panel.
    v = FitPanel(216, 487);
    EXPECT_EQ(v.videoHeight, 180);
    EXPECT_EQ(v.videoWidth, 320);
    EXPECT_EQ(v.panelHeight, 216);
    // 100 * 16 / 9 = 177.8 to 178.
    v = FitPanel(136, 487);
    EXPECT_EQ(v.videoWidth, 178);
    EXPECT_EQ(v.videoHeight, 100);
    // Made higher than the pane is wide: the width holds and the panel shrinks to the video.
    v = FitPanel(500, 487);
    EXPECT_EQ(v.videoWidth, 480);
    EXPECT_EQ(v.videoHeight, 270);
    EXPECT_EQ(v.panelHeight, 306);
    EXPECT_EQ(FitPanel(20, 487).videoHeight, 0);

    EXPECT_EQ(CloseButtonX(487), 466);
    EXPECT_EQ(MarqueeSize(576), 23);   // 23.04
    EXPECT_EQ(MarqueeSize(1080), 43);  // 43.2
    EXPECT_EQ(MarqueeSize(62), 2);     // 2.48
}

TEST(AudioTracks, CaptionsAndItemsSkipTheFirstEntry) {
    EXPECT_EQ(AudioTrackCaption("Track 1 - [English]"), "English");
    EXPECT_EQ(AudioTrackCaption("Dolby [AC3] [Deutsch]"), "AC3");
    EXPECT_EQ(AudioTrackCaption("Track 2"), "Track 2");
    EXPECT_EQ(AudioTrackCaption("broken [open"), "open");
    EXPECT_EQ(AudioTrackCaption("[]"), "");

    const std::vector<AudioTrack> four{{-1, "Disable"},
                                       {257, "Track 1 - [English]"},
                                       {258, "Track 2 - [German]"},
                                       {259, "Audio description"}};
    std::vector<AudioTrackItem> items = AudioTrackItems(four, 4, 258);
    ASSERT_EQ(items.size(), size_t(3));
    EXPECT_EQ(items[0].caption, "English");
    EXPECT_EQ(items[0].trackId, 257);  // the first item is the list's second entry
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    EXPECT_EQ(items[2].caption, "Audio description");
    // A count that disagrees with the list never reads past it.
    EXPECT_EQ(AudioTrackItems(four, 9, 0).size(), size_t(3));
    EXPECT_EQ(AudioTrackItems(four, 2, 0).size(), size_t(1));
    EXPECT_TRUE(AudioTrackItems({}, 0, 0).empty());
    EXPECT_TRUE(AudioTrackItems(four, -1, 0).empty());
}

TEST(VlcVersion, OneOneElevenOrLater) {
    for (const char* ok : {"1.1.11", "1.2.0", "2.0.0", "3.0.21 Vetinari", "1.1.11-git Vetinari", "4.0.0-dev"})
        EXPECT_TRUE(VlcVersionUsable(ok)) << ok;
    for (const char* no : {"1.1.10", "1.0.99", "0.9.10", "", "3", "3.0", "x.y.z", "1.1.1O"})
        EXPECT_FALSE(VlcVersionUsable(no)) << no;
}

TEST(VlcVersion, StartOptionsKeepLoginsOutOfTheDesktopKeyringWhereLibvlcHasOne) {
    auto has = [](const std::vector<std::string>& o, const char* x) {
        return std::find(o.begin(), o.end(), x) != o.end();
    };
    for (const char* v : {"3.0.21 Vetinari", "2.2.8 Weatherwax", "1.1.11"}) {
        const std::vector<std::string> o = StreamStartOptions(v);
        EXPECT_TRUE(has(o, "--network-caching=5000")) << v;
        EXPECT_TRUE(has(o, "--http-reconnect")) << v;
        EXPECT_TRUE(has(o, "--no-video-title-show")) << v;
        EXPECT_EQ(has(o, "--keystore=memory"), v[0] == '3') << v;
    }
}

TEST(StreamCommands, ConditionsAndEntryKinds) {
    EXPECT_TRUE(StreamFromServicesAllowed(1, true, 4));
    EXPECT_FALSE(StreamFromServicesAllowed(2, true, 4));
    EXPECT_FALSE(StreamFromServicesAllowed(0, true, 4));
    EXPECT_FALSE(StreamFromServicesAllowed(1, false, 4));
    EXPECT_FALSE(StreamFromServicesAllowed(1, true, 3));
    EXPECT_FALSE(StreamFromServicesAllowed(1, true, 2));
    EXPECT_TRUE(StreamFromContentsAllowed(1, true, 4, kEntryService));
    EXPECT_TRUE(StreamFromContentsAllowed(1, true, 4, kEntryRenamed));
    for (char k : {kEntryMarker, kEntryFastscan, kEntryDescribed, kEntryStream, kEntryStream4097})
        EXPECT_FALSE(StreamFromContentsAllowed(1, true, 4, k)) << k;
    EXPECT_FALSE(StreamFromContentsAllowed(1, true, 3, kEntryService));
}

TEST(StreamMarquee, VolumeTextAndOptions) {
    Marquee m = VolumeMarquee("Lautst\xC3\xA4rke", 35, 576);
    EXPECT_EQ(m.text, "Lautst\xC3\xA4rke 35%%");
    EXPECT_EQ(m.opacity, 255);
    EXPECT_EQ(m.x, 20);
    EXPECT_EQ(m.y, 20);
    EXPECT_EQ(m.refresh, 0);
    EXPECT_EQ(m.size, 23);
    EXPECT_EQ(m.timeoutMs, 500);
}

TEST(Snapshot, FileNameHoldsNoColon) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 1;
    t.tm_mday = 29;
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(SnapshotFileName(t, false), "2024-02-29 07-05-09.png");
    EXPECT_EQ(SnapshotFileName(t, true), "2024-02-29 07-05-09.jpg");
}
