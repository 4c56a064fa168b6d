// Every web-interface request against the receiver's stand-in: paths, parameters, the session key,
// authentication, the success rules, time-outs, failures and TLS.
#include <gtest/gtest.h>

#include <chrono>

#include "FtpPeer.h"
#include "ListReload.h"
#include "WebActions.h"
#include "WebClient.h"
#include "WebCommands.h"
#include "WebTelnetPeers.h"

namespace kestrova {
namespace {

using namespace std::chrono_literals;
using test::WebPeer;

// Builds the options for a version 4 refresh with the service line switched on. The profile name
// matters to callers: it comes back in zapInfo, as " Living room: Sport & More". A version other
// than 4 makes the refresh leave the controls alone.
RefreshOptions Refresh(bool signal = true, int version = 4) {
    RefreshOptions o;
    o.showActiveService = true;
    o.showSignalStrength = signal;
    o.settingsVersion = version;
    o.profileName = "Living room";
    return o;
}

// The columns are decimal texts, while the references built from them are hexadecimal: 25 is 19,
// 10301 is 283D, 1019 is 3FB and 12582912 is C00000. With fromBouquet the last one is written with
// eight digits, 00C00000, in the version 4 zap request.
ZapTarget Target(bool fromBouquet = false) {
    return *ZapTargetFromColumns("25", "10301", "1019", "1", "12582912", fromBouquet);
}

// A loopback port that nothing listens on.
WebSettings Unreachable() {
    WebSettings s;
    s.host = "127.0.0.1";
    // Connecting to this port is refused rather than left waiting, so tests can check the
    // unreachable path without sitting out a connect time-out.
    s.httpPort = "1";
    s.user = "root";
    s.password = "dreambox";
    return s;
}

// GoogleTest builds a new fixture for each test, so the request log starts empty and the peer's
// session numbering starts at sid1. Within one test the session object is passed on from call to
// call, so an id left by one step is what the next step begins with.
class WebPeerTest : public ::testing::Test {
  protected:
    WebPeer peer;
    WebSession session;
};

// Runs five fetches through one client: a normal id, "0", a usable id that must be wiped by a
// reply without the tag, and a failed request. The two wiping steps first put "abc" into the
// session, since an empty id beforehand would prove nothing.
TEST_F(WebPeerTest, SessionIdRules) {
    WebClient client(peer.settings(), kDefaultWebTimeouts);
    FetchSessionId(client, session);
    EXPECT_EQ(session.id, "sid1");

    peer.configure(R"({"session": "0"})");
    FetchSessionId(client, session);
    EXPECT_EQ(session.id, "");  // "0" is no session

    peer.configure(R"({"session": "abc"})");
    FetchSessionId(client, session);
    peer.configure(R"({"session": null})");
    FetchSessionId(client, session);
    EXPECT_EQ(session.id, "");  // no tag

    // Set by hand because the step before left the id empty; the 500 reply must clear it, not keep
    // a stale one.
    session.id = "abc";
    peer.configure(R"({"rules": [{"prefix": "/web/session", "status": 500}]})");
    FetchSessionId(client, session);
    EXPECT_EQ(session.id, "");  // failed request

    // POST with an empty body over HTTP/1.1, kept alive, basic authentication with the first request.
    auto reqs = peer.requests();
    // One request for each of the five fetches, so a failed fetch is not repeated behind the
    // caller's back.
    ASSERT_EQ(reqs.size(), 5u);
    for (const auto& r : reqs) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/web/session");
        EXPECT_EQ(r.auth, "root:dreambox");
        EXPECT_EQ(r.version, "HTTP/1.1");
        EXPECT_EQ(r.bodyLength, 0u);
        EXPECT_EQ(r.connection, reqs[0].connection);
    }
    // Together with the equal connection numbers above, this shows that the client opened one
    // connection and reused it even after the 500 reply.
    EXPECT_EQ(reqs[0].nthOnConnection, 1);
}

// The status line stands in as the reply text when the login is refused, and that text must not
// pass the zap success rule. The password is changed to one that differs from the peer's, so the
// peer answers 401.
TEST_F(WebPeerTest, WrongPasswordIsAFailureWithoutThePassword) {
    WebSettings s = peer.settings();
    s.password = "s3cret-pw";
    WebClient client(s, kDefaultWebTimeouts);
    HttpResult r = client.send(MakeRequest(WebRequest::ZapV4, ServiceReference(Target())), "");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.replyOrError(), "HTTP/1.1 401 Unauthorized");
    EXPECT_FALSE(ReplySucceeds(WebRequest::ZapV4, r.replyOrError()));
    // Sent at once, not after a challenge: one request only.
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].auth, "root:s3cret-pw");
}

TEST_F(WebPeerTest, RefreshReadsServiceVolumeMuteAndSignal) {
    peer.configure(R"({"session": "abc", "volume": 35, "muted": true})");
    WebClient client(peer.settings(), kDefaultWebTimeouts);
    FetchSessionId(client, session);
    // Drops the session request made above, so the target list below holds just what the refresh
    // itself sent.
    peer.clearRequests();

    ActiveServiceView v = RefreshActiveService(peer.settings(), Refresh(), session);
    EXPECT_FALSE(v.hideAll);
    EXPECT_TRUE(v.showMain);
    // The line starts with a space and puts the profile name before the service name; the signal
    // text below also brings its own leading space.
    EXPECT_EQ(v.zapInfo, " Living room: Sport & More");
    EXPECT_EQ(v.muted, true);
    EXPECT_EQ(v.volume, 35);
    EXPECT_EQ(v.signalVisible, true);
    EXPECT_EQ(v.signalText, " (12.50 dB)");
    // The order is part of the check: service, then volume and mute in one request, then signal. A
    // failure at one of them ends the chain there, as RefreshStopsSilentlyAtEachFailure shows.
    EXPECT_EQ(peer.targets(),
              (std::vector<std::string>{"/web/subservices?sessionid=abc", "/web/vol?set=state&sessionid=abc",
                                        "/web/signal?sessionid=abc"}));
    // The stored id is used: no session request.
    EXPECT_EQ(session.id, "abc");

    // Without the signal option the signal label is hidden and not asked for.
    peer.clearRequests();
    v = RefreshActiveService(peer.settings(), Refresh(false), session);
    EXPECT_EQ(v.signalVisible, false);
    // Two requests remain, service and volume; signalVisible is still given a value, false, so the
    // label is hidden rather than left as it was.
    EXPECT_EQ(peer.requests().size(), 2u);
}

// A stale id makes the service request fail. The refresh then fetches a new id into the session
// and stops: it does not retry, so showMain is set but no values are filled in. The second call
// shows that the stored id repairs the next refresh.
TEST_F(WebPeerTest, RefreshFetchesAFreshSessionWhenItsFirstRequestFails) {
    peer.configure(R"({"require_session": true})");
    session.id = "stale";
    ActiveServiceView v = RefreshActiveService(peer.settings(), Refresh(), session);
    EXPECT_TRUE(v.showMain);
    EXPECT_FALSE(v.zapInfo);
    EXPECT_FALSE(v.volume);
    EXPECT_EQ(session.id, "sid1");
    EXPECT_EQ(peer.targets(), (std::vector<std::string>{"/web/subservices?sessionid=stale", "/web/session"}));
    // The next refresh works with the new id.
    v = RefreshActiveService(peer.settings(), Refresh(), session);
    EXPECT_EQ(v.zapInfo, " Living room: Sport & More");
    EXPECT_EQ(v.signalText, " (12.50 dB)");
}

// A refresh that breaks off part way keeps what it has read so far and leaves the later fields
// without a value. Nothing is thrown or reported; the empty optionals tell the UI which controls
// to leave untouched.
TEST_F(WebPeerTest, RefreshStopsSilentlyAtEachFailure) {
    struct Case {
        std::string config;
        // These flags say whether the field has a value after the refresh, not what the value is.
        bool zapInfo, volume, signalText;
        // Three outcomes are told apart: nullopt for no reading, false for a receiver that said it
        // is not muted, and true for muted.
        std::optional<bool> muted;
    };
    // The failing request moves down the chain: with /web/vol broken only the service line is
    // filled, and with /web/signal broken volume and mute are kept too. The last row differs: its
    // volume reply arrives but cannot be read, so the chain goes on and the signal is still shown.
    const Case cases[] = {
        {R"({"rules": [{"prefix": "/web/vol", "status": 500}]})", true, false, false, std::nullopt},
        {R"({"rules": [{"prefix": "/web/vol", "drop": true}]})", true, false, false, std::nullopt},
        {R"({"rules": [{"prefix": "/web/signal", "status": 404}]})", true, true, false, false},
        // A volume that is no number leaves the gauge alone; an unknown mute value both buttons.
        {R"({"volume_text": "loud", "rules": [{"prefix": "/web/vol", "body": "<e2current>x</e2current><e2ismuted>Maybe</e2ismuted>"}]})",
         true, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        // The rules of one case replace those of the case before; otherwise the third row, which
        // expects a volume, would still meet the failing /web/vol rule.
        peer.configure(c.config);
        ActiveServiceView v = RefreshActiveService(peer.settings(), Refresh(), session);
        EXPECT_TRUE(v.showMain);
        EXPECT_EQ(v.zapInfo.has_value(), c.zapInfo);
        EXPECT_EQ(v.volume.has_value(), c.volume);
        EXPECT_EQ(v.signalText.has_value(), c.signalText);
        EXPECT_EQ(v.muted, c.muted);
    }
}

// Separates two results that both lack values: hideAll asks for the line to be hidden, while
// neither hideAll nor showMain means that the controls stay as they are.
TEST_F(WebPeerTest, RefreshHidesOrKeepsTheLine) {
    // Option off or receiver unreachable: hide, nothing requested.
    RefreshOptions off = Refresh();
    off.showActiveService = false;
    EXPECT_TRUE(RefreshActiveService(peer.settings(), off, session).hideAll);
    EXPECT_TRUE(RefreshActiveService(Unreachable(), Refresh(), session).hideAll);
    // Other settings versions keep the controls as they are.
    ActiveServiceView v3 = RefreshActiveService(peer.settings(), Refresh(true, 3), session);
    EXPECT_FALSE(v3.hideAll);
    EXPECT_FALSE(v3.showMain);
    EXPECT_FALSE(v3.zapInfo);
    EXPECT_TRUE(peer.requests().empty());
}

// A version 4 zap first fetches a session id, then sends the zap and, after success, refreshes the
// view it returns. The refresh requests follow the zap in the log, which is why only the first two
// targets are checked by position.
TEST_F(WebPeerTest, ZapVersion4) {
    ZapOutcome z = Zap(peer.settings(), 4, Target(), Refresh(), session);
    EXPECT_TRUE(z.success);
    EXPECT_NE(z.reply.find("<e2state>True</e2state>"), std::string::npos);
    EXPECT_EQ(z.view.zapInfo, " Living room: Sport & More");
    auto t = peer.targets();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0], "/web/session");
    EXPECT_EQ(t[1], "/web/zap?sRef=1:0:19:283D:3FB:1:C00000:0:0:0:&sessionid=sid1");
    EXPECT_EQ(peer.requests()[1].method, "POST");

    peer.configure(R"({"zap_state": "False"})");
    EXPECT_FALSE(Zap(peer.settings(), 4, Target(true), Refresh(), session).success);
    // The first t.size() entries belong to the first zap. The entry at t.size() is the second
    // call's session request and the one after it is its zap, so sid2 shows that a zap fetches a
    // fresh id even when the session already holds sid1.
    EXPECT_EQ(peer.targets()[t.size() + 1], "/web/zap?sRef=1:0:19:283D:3FB:1:00C00000:0:0:0:&sessionid=sid2");

    // A dropped connection: the failure's text is the reply.
    peer.configure(R"({"rules": [{"prefix": "/web/zap", "drop": true}]})");
    z = Zap(peer.settings(), 4, Target(), Refresh(), session);
    EXPECT_FALSE(z.success);
    // "Empty reply" is part of libcurl's own error text for a server that closes the connection
    // without answering.
    EXPECT_NE(z.reply.find("Empty reply"), std::string::npos) << z.reply;
    // The password from the peer's settings must not leak into a text that is shown or logged.
    EXPECT_EQ(z.reply.find("dreambox"), std::string::npos);
}

// Below version 4 the zap is a GET with a different parameter order: 283D, 00C00000, 3FB, 1, 19.
// The C00000 part is padded to eight digits here although the target does not come from a bouquet.
TEST_F(WebPeerTest, ZapOlderVersions) {
    ZapOutcome z = Zap(peer.settings(), 3, Target(), Refresh(true, 3), session);
    EXPECT_TRUE(z.success);
    // The older success rule accepts this bare "0". The version 4 success text is rejected a few
    // lines below, so the two rules must not be mixed.
    EXPECT_EQ(z.reply, "0");
    ASSERT_EQ(peer.requests().size(), 1u);  // no session, no refresh requests in version 3
    EXPECT_EQ(peer.requests()[0].method, "GET");
    EXPECT_EQ(peer.requests()[0].target, "/cgi-bin/switchService?283D:00C00000:3FB:1:19");

    peer.configure(R"({"switch_reply": "<e2state>True</e2state>"})");
    EXPECT_FALSE(Zap(peer.settings(), 2, Target(), Refresh(true, 2), session).success);

    ZapOutcome down = Zap(Unreachable(), 2, Target(), Refresh(true, 2), session);
    EXPECT_FALSE(down.success);
    EXPECT_NE(down.reply.find("Failed to connect"), std::string::npos) << down.reply;
    // The failed zap still returns a view, and for an unreachable receiver that view hides the
    // line.
    EXPECT_TRUE(down.view.hideAll);
}

// Checks the limits chosen by version, then that a read limit really ends a request whose answer
// is late.
TEST_F(WebPeerTest, TimeOutsEndAWaitingRequest) {
    EXPECT_EQ(ZapTimeouts(4).connectMs, 3000);
    EXPECT_EQ(ZapTimeouts(4).readMs, 5000);
    EXPECT_EQ(ZapTimeouts(3).connectMs, 1000);
    EXPECT_EQ(ReloadTimeouts(4).connectMs, 2500);
    EXPECT_EQ(ReloadTimeouts(3).readMs, 4000);
    EXPECT_GE(ReloadTimeouts(2).readMs, 60000);  // the older receivers take minutes

    peer.configure(R"({"rules": [{"prefix": "/web/zap", "delay": 3}]})");
    // Both limits lie well below the peer's delay of 3 seconds, so the request must end by
    // time-out and not by an answer.
    WebClient client(peer.settings(), WebTimeouts{1000, 300});
    auto start = std::chrono::steady_clock::now();
    HttpResult r = client.send(MakeRequest(WebRequest::ZapV4, ServiceReference(Target())), "");
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    // The bound leaves a slow machine plenty of room but stays under the 3 seconds after which the
    // peer would have answered.
    EXPECT_LT(took, 2500ms);
}

// A step reads the current volume, adds or subtracts 5 and sends the result held within 0 to 100:
// 3 - 5 = -2 becomes 0, 98 + 5 = 103 becomes 100, and 40 + 5 gives 45.
TEST_F(WebPeerTest, VolumeSteps) {
    struct Case {
        int start;
        bool up;
        std::string set;
        int result;
    };
    const Case cases[] = {
        {3, false, "set0", 0}, {98, true, "set100", 100}, {0, false, "set0", 0}, {40, true, "set45", 45}};
    for (const Case& c : cases) {
        peer.configure("{\"volume\": " + std::to_string(c.start) + "}");
        peer.clearRequests();
        EXPECT_EQ(VolumeStep(peer.settings(), c.up, session), c.result);
        auto t = peer.targets();
        ASSERT_EQ(t.size(), 3u);
        // A volume step asks for a new session each time, although the session object still holds
        // the id from the previous case.
        EXPECT_EQ(t[0], "/web/session");
        EXPECT_TRUE(t[1].starts_with("/web/vol?set=state&sessionid="));
        EXPECT_TRUE(t[2].starts_with("/web/vol?set=" + c.set + "&sessionid=")) << t[2];
    }
    // No number or a failed state request: nothing is set.
    peer.configure(R"({"volume_text": "n/a"})");
    peer.clearRequests();
    EXPECT_EQ(VolumeStep(peer.settings(), true, session), std::nullopt);
    // The session and the state request; a third one would mean that a volume had been set from an
    // unreadable value.
    EXPECT_EQ(peer.requests().size(), 2u);
    EXPECT_EQ(VolumeStep(Unreachable(), true, session), std::nullopt);
}

// The request is a toggle and carries no wanted state, so the new state is known only from the
// refresh that follows. Two calls in a row therefore give true and then false.
TEST_F(WebPeerTest, MuteToggleThenRefresh) {
    peer.configure(R"({"muted": false})");
    auto v = MuteToggle(peer.settings(), Refresh(false), session);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->muted, true);
    auto t = peer.targets();
    EXPECT_EQ(t[0], "/web/session");
    EXPECT_EQ(t[1], "/web/vol?set=mute&sessionid=sid1");
    v = MuteToggle(peer.settings(), Refresh(false), session);
    EXPECT_EQ(v->muted, false);

    // The prefix includes the query, so only the toggle fails while reading the state would still
    // work. The empty result thus comes from the toggle itself.
    peer.configure(R"({"rules": [{"prefix": "/web/vol?set=mute", "status": 500}]})");
    EXPECT_FALSE(MuteToggle(peer.settings(), Refresh(false), session));
}

// The text "None" in a reply means that there is no value and becomes an empty string. A failed
// request gives no programme at all, so callers can tell the two apart.
TEST_F(WebPeerTest, ProgrammeNow) {
    const std::string ref = ServiceReference(Target());
    auto p = ProgrammeNow(peer.settings(), ref, session);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->title, "News & Weather");
    EXPECT_EQ(p->description, "Headlines");
    EXPECT_EQ(p->extendedDescription, "");  // "None"
    EXPECT_EQ(peer.targets().back(), "/web/epgservicenow?sRef=" + ref + "&sessionid=sid1");

    peer.configure(R"({"title": "None", "description": "A &amp; B"})");
    p = ProgrammeNow(peer.settings(), ref, session);
    EXPECT_EQ(p->title, "");
    EXPECT_EQ(p->description, "A & B");  // descriptions are decoded like titles

    EXPECT_FALSE(ProgrammeNow(Unreachable(), ref, session));
    peer.configure(R"({"rules": [{"prefix": "/web/epgservicenow", "status": 503}]})");
    EXPECT_FALSE(ProgrammeNow(peer.settings(), ref, session));
}

// Flattens the outcome to one string per line, the severity letter first ('i', 'w' or 'e'), so
// that a whole reload can be compared in a single check. The scripted UI is there because LineText
// needs one to produce the text.
std::vector<std::string> LineTexts(const ReloadOutcome& o) {
    test::ScriptedUi ui;
    std::vector<std::string> out;
    for (const auto& l : o.lines)
        out.push_back(std::string(1, l.severity) + " " + LineText(ui, l));
    return out;
}

// The reload is three requests in a fixed order: mode 0 for services and bouquets, 3 for
// satellites.xml and 4 for the black or white list. The bool chooses which of those two names the
// last line shows. Only a failure of the first request makes the whole reload fail.
TEST_F(WebPeerTest, ReloadVersions3And4) {
    ReloadOutcome o = ReloadLists(peer.settings(), 4, true, session);
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(LineTexts(o), (std::vector<std::string>{"i Reload of lamedb and userbouquets succeded.",
                                                      "i Reload of satellites.xml succeded.",
                                                      "i Reload of blacklist succeded."}));
    EXPECT_EQ(peer.targets(),
              (std::vector<std::string>{"/web/session", "/web/servicelistreload?mode=0&sessionid=sid1",
                                        "/web/servicelistreload?mode=3&sessionid=sid1",
                                        "/web/servicelistreload?mode=4&sessionid=sid1"}));

    // A receiver without mode 3: a red warning, no failure.
    peer.configure(R"({"reload_modes": {"3": false}})");
    o = ReloadLists(peer.settings(), 3, false, session);
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(LineTexts(o), (std::vector<std::string>{
                                "i Reload of lamedb and userbouquets succeded.",
                                "w Reload of satellites.xml failed, mode 3 not supported by your box.",
                                "i Reload of whitelist succeded."}));
    // Index 1 is the satellites.xml line, second in the fixed order of modes.
    EXPECT_EQ(o.lines[1].colour, LineColour::Red);

    // The services reload failing is the failure, reported with the box.
    peer.configure(R"({"rules": [{"prefix": "/web/servicelistreload?mode=0", "status": 500}]})");
    o = ReloadLists(peer.settings(), 4, false, session);
    EXPECT_TRUE(o.failed);
    test::ScriptedUi ui;
    test::RecordingFtpLog ftp;
    // A failed reload is reported in three places: the FTP log, the run log with severity "Error",
    // and one message box asking for a reboot by hand.
    ReportReload(ui, &ftp, o);
    EXPECT_EQ(ftp.texts().back(),
              "Could not connect to Dreambox on IP adress 127.0.0.1, check the IP address "
              "and/or your network.");
    EXPECT_EQ(ui.runLog.rows().back().Severity, "Error");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "Sending reload command failed. See the log for more information.\n\nReboot the "
              "Dreambox by hand to activate the new settings.");
}

// Version 2 needs no session and reloads in two GET steps. The second is sent only when the first
// was answered with exactly "+ok", and both replies are logged as they came.
TEST_F(WebPeerTest, ReloadVersion2) {
    ReloadOutcome o = ReloadLists(peer.settings(), 2, false, session);
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(LineTexts(o),
              (std::vector<std::string>{"i Network response: +ok", "i First of two steps completed.",
                                        "i Network response: +ok", "i Second of two steps completed.",
                                        "i Reload command ready."}));
    auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].target, "/cgi-bin/reloadSettings");
    EXPECT_EQ(reqs[1].target, "/cgi-bin/reloadUserBouquets");
    // Each step has a client of its own.
    EXPECT_NE(reqs[0].connection, reqs[1].connection);

    // "+ok" and a line break is not "+ok": the second step is not sent.
    peer.configure(R"({"reload_v2": ["+ok\n", "+ok"]})");
    peer.clearRequests();
    o = ReloadLists(peer.settings(), 2, false, session);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(o.lines.back().severity, 'e');

    peer.configure(R"({"reload_v2": ["+ok", "-error"]})");
    o = ReloadLists(peer.settings(), 2, false, session);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(LineTexts(o)[2], "i Network response: -error");
}

// An IPv6 host needs square brackets in a URL, or its colons would be read as the start of the
// port. The family check covers the refresh requests too, so no part of the zap falls back to
// IPv4.
TEST_F(WebPeerTest, Ipv6Loopback) {
    WebSettings s6 = peer.settings(true);
    EXPECT_EQ(BaseAddress(s6), "http://[::1]:" + std::to_string(peer.port()));
    ZapOutcome z = Zap(s6, 4, Target(), Refresh(), session);
    EXPECT_TRUE(z.success);
    EXPECT_EQ(z.view.volume, 40);
    for (const auto& r : peer.requests())
        EXPECT_EQ(r.family, "v6");
}

// Records the toolbar calls in order, so a test can see that the toolbar was disabled before it
// was enabled again, which a single flag would not show.
class UiWithToolbar : public test::ScriptedUi {
  public:
    void setToolbarEnabled(bool enabled) override { toolbar.push_back(enabled); }
    std::vector<bool> toolbar;
};

// StartZap returns while the request is still running. What the worker finishes is posted to the
// queue and takes effect only when the test runs that queue, so the checks before runUntil see the
// state in the middle of the zap.
TEST_F(WebPeerTest, ZapRunsOffTheUiThreadAndRestoresTheToolbar) {
    peer.configure(R"({"rules": [{"prefix": "/web/zap", "delay": 0.5}]})");
    test::UiQueue queue;
    // Declared after the queue it posts to, so the worker is destroyed first and the queue
    // outlives it.
    WebWorker worker(queue.poster());
    UiWithToolbar ui;
    ZapCommand cmd;
    cmd.settings = peer.settings();
    cmd.target = Target();
    cmd.caption = "Das Erste HD";
    cmd.refresh = Refresh();
    bool done = false, success = false;
    std::optional<ActiveServiceView> applied;

    auto start = std::chrono::steady_clock::now();
    StartZap(
        worker, ui, cmd, [&](const ActiveServiceView& v) { applied = v; },
        [&](bool ok) {
            done = true;
            success = ok;
        });
    // The peer holds the zap back for half a second, so a StartZap that waited for the answer
    // could not pass this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);  // the UI thread goes on at once
    EXPECT_EQ(ui.toolbar, std::vector<bool>{false});
    EXPECT_TRUE(worker.busy());
    EXPECT_EQ(ui.runLog.rows().back().Text, "Processing ZAP command for service: Das Erste HD");

    // The result callback sets done, so reaching it also proves that the completion went through
    // the queue. The toolbar, the view and the worker are checked only after that.
    ASSERT_TRUE(queue.runUntil([&] { return done; }));
    EXPECT_TRUE(success);
    EXPECT_EQ(ui.toolbar, (std::vector<bool>{false, true}));
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->zapInfo, " Living room: Sport & More");
    EXPECT_TRUE(ui.logged("Network response: <?xml"));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(worker.busy());
}

TEST_F(WebPeerTest, ReloadThroughTheWorker) {
    test::UiQueue queue;
    WebWorker worker(queue.poster());
    test::ScriptedUi ui;
    test::RecordingFtpLog ftp;
    // Serves as the finished flag and the answer at once: it stays empty until the callback has
    // run.
    std::optional<bool> result;
    StartReload(worker, ui, &ftp, peer.settings(), 4, false, [&](bool ok) { result = ok; });
    // The announcement is written by StartReload itself, before the queue has run; the other lines
    // come with the result.
    EXPECT_EQ(ftp.texts(), std::vector<std::string>{"Sending Reload commands."});
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    // The announcement and one line for each of the three reload modes.
    EXPECT_EQ(ftp.rows.size(), 4u);
    EXPECT_TRUE(ui.boxes.empty());
}

// Serves the peer over TLS with a certificate made for the test. The peer is held by pointer
// because it can be built only once the certificate exists, and certDir is declared before it so
// that the directory object outlives the peer.
class WebTlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cert = test::MakeSelfSignedCertificate(certDir.path());
        test::WebPeerOptions o;
        o.tlsCert = cert.cert;
        o.tlsKey = cert.key;
        peer = std::make_unique<WebPeer>(o);
    }
    test::TempDir certDir;
    test::TestCertificate cert;
    std::unique_ptr<WebPeer> peer;
    WebSession session;
};

TEST_F(WebTlsTest, PinnedCertificateServesEveryRequest) {
    WebSettings s = peer->settings();
    // The certificate is self-signed, so without its fingerprint as the pin the connection is
    // refused, as the next test shows.
    s.trust.pinnedSha256 = cert.sha256;
    EXPECT_EQ(BaseAddress(s).substr(0, 8), "https://");
    EXPECT_TRUE(Zap(s, 4, Target(), Refresh(), session).success);
    EXPECT_FALSE(ReloadLists(s, 4, false, session).failed);
    s.ipv6 = true;
    s.host = "::1";
    // The peer starts at volume 40, so one step up gives 45. The same pin holds after the host has
    // changed to the IPv6 address.
    EXPECT_EQ(VolumeStep(s, true, session), 45);
    // Session and zap, three reload modes and the three requests of a volume step already make
    // eight, without counting the zap's refresh.
    EXPECT_GE(peer->requests().size(), 8u);
}

// Tries no pin, a wrong pin and a text that is no fingerprint. The last must fail as well: an
// unusable pin may not be treated as if no check were wanted.
TEST_F(WebTlsTest, UntrustedCertificateSendsNothing) {
    WebSettings s = peer->settings();
    WebClient plain(s, kDefaultWebTimeouts);
    HttpResult r = plain.send(MakeRequest(WebRequest::Session), "");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(IsCertificateFailure(r.code)) << r.error;

    std::string other = cert.sha256;
    // Changes one hex digit, which keeps the length and form of a fingerprint, so the refusal
    // comes from the comparison and not from the format.
    other[0] = other[0] == '0' ? '1' : '0';
    s.trust.pinnedSha256 = other;
    WebClient wrong(s, kDefaultWebTimeouts);
    r = wrong.send(MakeRequest(WebRequest::Session), "");
    EXPECT_TRUE(IsCertificateFailure(r.code)) << r.error;

    s.trust.pinnedSha256 = "not a fingerprint";
    EXPECT_TRUE(ReloadLists(s, 4, false, session).failed);
    // No request, so no credentials, ever reached the unverified peer.
    EXPECT_TRUE(peer->requests().empty());
}

// The trust question reads the certificate before any request; trusted, it is pinned; a changed
// certificate is refused again, and the refusal is told once.
TEST_F(WebTlsTest, CertificateRefusedTrustedPinnedAndChanged) {
    WebSettings s = peer->settings();
    CertificateRefusalNotice notice;
    HttpResult refused = WebClient(s, kDefaultWebTimeouts).send(MakeRequest(WebRequest::Session), "");
    EXPECT_TRUE(notice.firstRefusal(s, refused));
    // A second refusal from the same receiver is not announced again, even though a different
    // request met it.
    EXPECT_FALSE(
        notice.firstRefusal(s, WebClient(s, kDefaultWebTimeouts).send(MakeRequest(WebRequest::Signal), "")));
    // Returns the fingerprint although the certificate is not trusted yet, since the user has to
    // see it to decide. The empty request log below shows that no HTTP request was needed for it.
    EXPECT_EQ(ReadWebCertificate(s), std::optional<std::string>(cert.sha256));
    EXPECT_TRUE(peer->requests().empty());

    s.trust.pinnedSha256 = *ReadWebCertificate(s);
    EXPECT_TRUE(Zap(s, 4, Target(), Refresh(), session).success);

    // The receiver now presents another certificate: the pin refuses it, and says so once more.
    test::TempDir otherDir;
    auto other = test::MakeSelfSignedCertificate(otherDir.path());
    test::WebPeerOptions o;
    o.tlsCert = other.cert;
    o.tlsKey = other.key;
    WebPeer changed(o);
    WebSettings c = changed.settings();
    // Carries the old pin over to the peer with the new certificate, which is the situation after
    // a receiver has changed its certificate.
    c.trust = s.trust;
    HttpResult r = WebClient(c, kDefaultWebTimeouts).send(MakeRequest(WebRequest::Session), "");
    EXPECT_TRUE(IsCertificateFailure(r.code)) << r.error;
    // The same notice object speaks up again here, so having told one refusal does not silence
    // this new one.
    EXPECT_TRUE(notice.firstRefusal(c, r));
    EXPECT_EQ(ReadWebCertificate(c), std::optional<std::string>(other.sha256));
    EXPECT_TRUE(changed.requests().empty());
    WebSettings plain = c;
    plain.ssl = false;
    // Without TLS there is no certificate to read, and the result is empty rather than an error.
    EXPECT_EQ(ReadWebCertificate(plain), std::nullopt);
}

// The receiver's own shapes: escaped values, chunked replies with a session cookie, a signal in
// dB and no session endpoint, whose 404 is asked once only.
TEST_F(WebPeerTest, RepliesInTheReceiversOwnShapes) {
    peer.configure(R"({"no_session": true, "chunked": true, "snr": "12.50 dB",
                       "service_name": "Sport &amp; More &lt;HD&gt; &#x2013; Live",
                       "title": "Tom &amp;amp; Jerry", "description": "&quot;Classic&quot;"})");
    RefreshOptions o = Refresh();
    o.showSignalStrength = true;
    ActiveServiceView v = RefreshActiveService(peer.settings(), o, session);
    ASSERT_TRUE(v.zapInfo);
    // Entities are decoded to UTF-8: &#x2013; is the en dash, bytes E2 80 93.
    EXPECT_EQ(*v.zapInfo, " " + o.profileName + ": Sport & More <HD> \xE2\x80\x93 Live");
    EXPECT_EQ(v.signalText, std::optional<std::string>(" (12.50 dB)"));

    const std::string ref = ServiceReference(Target());
    for (int i = 0; i < 2; ++i) {
        auto p = ProgrammeNow(peer.settings(), ref, session);
        ASSERT_TRUE(p);
        // Decoding happens exactly once: "&amp;amp;" becomes "&amp;" and stays so. A second pass
        // would turn it into a plain "&" and change the title.
        EXPECT_EQ(p->title, "Tom &amp; Jerry");
        EXPECT_EQ(p->description, "\"Classic\"");
    }
    int sessionRequests = 0;
    for (const auto& r : peer.requests())
        sessionRequests += r.target == "/web/session";
    // The refresh and both programme requests share one session object, yet the endpoint was asked
    // once. An empty id alone cannot tell "not asked yet" from "not offered", so the missing
    // endpoint has to be remembered as well.
    EXPECT_EQ(sessionRequests, 1);
    // With no session id the parameter is left out altogether, not sent empty.
    EXPECT_EQ(peer.targets().back(), "/web/epgservicenow?sRef=" + ref);
}

// A refused web login says so, instead of modes the box lacks or a connection that failed.
TEST_F(WebPeerTest, RefusedWebLoginIsSaidAsSuch) {
    WebSettings wrong = peer.settings();
    wrong.password = "other";
    // Versions 4 and 2 reload by different requests and success rules, so the refused login has to
    // be recognised on both paths.
    for (int version : {4, 2}) {
        SCOPED_TRACE(version);
        ReloadOutcome o = ReloadLists(wrong, version, true, session);
        EXPECT_TRUE(o.failed);
        std::string all;
        for (const std::string& l : LineTexts(o))
            all += l + "\n";
        // The lines are joined so that the message may stand in any of them, while the two
        // misleading texts must be in none.
        EXPECT_NE(all.find(kWebLoginRefused), std::string::npos) << all;
        EXPECT_EQ(all.find("not supported"), std::string::npos) << all;
        EXPECT_EQ(all.find("Could not connect"), std::string::npos) << all;
    }
    ZapOutcome z = Zap(wrong, 4, Target(), Refresh(), session);
    EXPECT_TRUE(z.loginRefused);
    test::ScriptedUi ui;
    ReportZap(ui, z, ZapList::Services, true);
    EXPECT_TRUE(ui.logged(std::string(kWebLoginRefused)));
}

// An address that is not a plain host never becomes a URL: nothing is sent anywhere.
TEST_F(WebPeerTest, HostileAddressesSendNothing) {
    // Each entry would change the meaning of a URL or leave it without a host: "/" and "?" add a
    // path and query, "@" turns the front part into a login, "#" starts a fragment, and the last
    // two cases are a stray space and an empty host.
    for (const char* host : {"127.0.0.1/web/zap?x=", "root:pw@127.0.0.1", "127.0.0.1 ", "", "127.0.0.1#"}) {
        WebSettings s = peer.settings();
        s.host = host;
        HttpResult r = WebClient(s, kDefaultWebTimeouts).send(MakeRequest(WebRequest::Session), "");
        EXPECT_FALSE(r.ok) << host;
        // The refusal uses libcurl's code for a malformed URL, so callers handle it like other
        // failed requests.
        EXPECT_EQ(r.code, CURLE_URL_MALFORMAT) << host;
        // The reachability probe has to refuse the address too, as it would otherwise open a
        // connection before a request is built.
        EXPECT_FALSE(ProbeReachable(s)) << host;
    }
    EXPECT_TRUE(peer.requests().empty());
}

}  // namespace
}  // namespace kestrova
