// The telnet commands end to end against busybox telnetd with a scripted login and a fake shell
// that only records what it gets (it never runs anything).
#include <gtest/gtest.h>

#include <algorithm>

#include "SendFollowUp.h"
#include "TelnetClient.h"
#include "WebTelnetPeers.h"

namespace kestrova {
namespace {

using test::TelnetPeer;

// Each test runs telnet commands over loopback and checks what came of them from up to three
// sides: the TelnetOutcome, the log lines as text, and what the peer recorded. Most tests go
// START_PEER, then RunAgainst, which calls RunTelnet and returns once the session is over. The
// last two use TelnetRunner instead, whose results arrive only while the test drives the UI queue.
// A stage number in an outcome is where the dialogue stood at the end, so it tells how far a
// failed session got.
const char kPassword[] = "dreambox";

// There is no argument for the picon folder; a test that needs another one sets remotePathPicons
// on the result.
TelnetParams Params(std::string userCommand = "", std::string customPrompt = "~ >") {
    return TelnetParams{"root", kPassword, std::move(userCommand), std::move(customPrompt),
                        "/usr/share/picon"};
}

// Short waits, so that a test which has to run into a limit still ends soon. totalMs keeps its
// default here; the chatty receiver test sets its own.
TelnetLimits Fast() {
    TelnetLimits l;
    l.connectMs = 2000;
    l.readMs = 1500;
    l.userCommandEndMs = 300;
    return l;
}

struct Session {
    TelnetOutcome outcome;
    std::vector<std::string> lines;  // severity letter, blank, text
};

// The callback writes into locals by reference, so it is valid only until this function returns.
// The severity letter goes in front of the text, which lets one string comparison check both, as
// in "e Error extracting Picons.".
Session RunAgainst(const TelnetPeer& peer, TelnetCommand command, const TelnetParams& params,
                   TelnetLimits limits = Fast()) {
    test::ScriptedUi ui;
    Session r;
    r.outcome = RunTelnet({"127.0.0.1", peer.port()}, command, params, limits, [&](ReceiverLine l) {
        r.lines.push_back(std::string(1, l.severity) + " " + LineText(ui, l));
    });
    return r;
}

// Matches a whole line including its severity letter, not a part of one. An EXPECT_FALSE on it
// therefore also passes when the wording has merely changed, so keep such strings in step with the
// messages.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Searches inside each line, so a password embedded in a longer message is found too.
void ExpectNoPassword(const Session& r) {
    for (const std::string& l : r.lines)
        EXPECT_EQ(l.find(kPassword), std::string::npos) << l;
}

// This has to be a macro: the peer must live in the test's own scope, and GTEST_SKIP returns only
// from the function it stands in. In a helper function the test would carry on without a peer.
#define START_PEER(peer, json) \
    TelnetPeer peer(json);     \
    if (!peer.started()) GTEST_SKIP() << peer.failure()

TEST(TelnetBusybox, Reboot) {
    START_PEER(peer, "{}");
    Session r = RunAgainst(peer, TelnetCommand::Reboot, Params());
    EXPECT_TRUE(r.outcome.connected);
    EXPECT_TRUE(r.outcome.completed);
    EXPECT_EQ(r.outcome.stage, 11);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"i Telnet status: Connected", "i Sending username root",
                                                 "i Sending password ********", "i Sending reboot command",
                                                 "i Telnet status: Disconnected"}));
    EXPECT_EQ(peer.commands(), std::vector<std::string>{"reboot"});
    auto rec = peer.record();
    // ASSERT, not EXPECT, because the next two lines index the record.
    ASSERT_GE(rec.size(), 2u);
    EXPECT_EQ(rec[0].text, "root");
    EXPECT_EQ(rec[1].text, "ok");
    ExpectNoPassword(r);
}

TEST(TelnetBusybox, Enigma2Restart) {
    START_PEER(peer, "{}");
    Session r = RunAgainst(peer, TelnetCommand::Enigma2Restart, Params());
    EXPECT_TRUE(r.outcome.completed);
    // Stage 17 means the command was sent; 18 is reached only when the shell prompts again, which
    // is also when the success line is logged.
    EXPECT_EQ(r.outcome.stage, 18);
    EXPECT_TRUE(Has(r.lines, "i Sending Enigma2 restart command"));
    EXPECT_TRUE(Has(r.lines, "i Enigma2 restart command successfully sent"));
    EXPECT_EQ(peer.commands(), std::vector<std::string>{"killall -9 enigma2"});
}

TEST(TelnetBusybox, UserCommand) {
    START_PEER(peer, "{}");
    Session r = RunAgainst(peer, TelnetCommand::UserCommand, Params("echo hello"));
    EXPECT_TRUE(r.outcome.completed);
    EXPECT_TRUE(r.outcome.errorBox.empty());
    EXPECT_TRUE(Has(r.lines, "i Sending user command: echo hello"));
    // This is the last line, so unlike a reboot no "Disconnected" line follows it.
    EXPECT_EQ(r.lines.back(), "i User command sent.");
    EXPECT_EQ(peer.commands(), std::vector<std::string>{"echo hello"});
}

// Once the shell has been reached, a password question belongs to the running command and must
// stay unanswered. The one password line counted at the end comes from the login.
TEST(TelnetBusybox, PasswordNeverAnsweredAfterTheShellPrompt) {
    START_PEER(peer, "{}");
    Session r = RunAgainst(peer, TelnetCommand::UserCommand, Params("passwd"));
    EXPECT_TRUE(r.outcome.completed);
    EXPECT_EQ(peer.commands(), std::vector<std::string>{"passwd"});
    EXPECT_FALSE(peer.recorded("passwd_input"));
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "i Sending password ********"), 1);
}

TEST(TelnetBusybox, PiconsUnpackedWithTheFolderQuoted) {
    START_PEER(peer, "{}");
    TelnetParams p = Params();
    p.remotePathPicons = "/media/usb/my picons";
    Session r = RunAgainst(peer, TelnetCommand::PiconUnzip, p);
    EXPECT_TRUE(r.outcome.completed);
    // The folder holds a blank, so without the single quotes the shell would split it into two
    // words. The double quotes around the status text still let the shell replace $? with the exit
    // status of unzip, from which the dialogue learns the result.
    EXPECT_EQ(peer.commands(),
              (std::vector<std::string>{
                  "unzip -qo /tmp/picon.zip -d '/media/usb/my picons'; echo \"unzip-status:$?\"",
                  "rm /tmp/picon.zip"}));
    EXPECT_TRUE(Has(r.lines, "i Picons successfully extracted"));
    EXPECT_TRUE(Has(r.lines, "i Terminating telnet"));
}

TEST(TelnetBusybox, PiconsThatFailToUnpackAreReported) {
    START_PEER(peer, R"({"unzip_status": 9})");
    Session r = RunAgainst(peer, TelnetCommand::PiconUnzip, Params());
    EXPECT_TRUE(Has(r.lines, "e Error extracting Picons."));
    EXPECT_FALSE(Has(r.lines, "i Picons successfully extracted"));
    // The archive is removed even after a failed unpack.
    EXPECT_EQ(peer.commands().back(), "rm /tmp/picon.zip");
}

TEST(TelnetBusybox, CustomPromptAndUnknownPrompt) {
    {
        // The inner block ends this peer before the second one is declared under the same name.
        START_PEER(peer, R"({"prompt": "MyBox> "})");
        Session r = RunAgainst(peer, TelnetCommand::Reboot, Params("", "MyBox>"));
        EXPECT_TRUE(r.outcome.completed);
        EXPECT_EQ(peer.commands(), std::vector<std::string>{"reboot"});
    }
    // A prompt the dialogue does not know: it waits, then gives up; nothing is sent to the shell.
    START_PEER(peer, R"({"prompt": "$ "})");
    Session r = RunAgainst(peer, TelnetCommand::Reboot, Params("", ""));
    EXPECT_FALSE(r.outcome.completed);
    // Stage 10 is where a reboot starts: a bare "$ " is not recognised and an empty custom prompt
    // matches nothing, so the dialogue never moved on.
    EXPECT_EQ(r.outcome.stage, 10);
    EXPECT_EQ(r.lines.back(), "e Telnet session ended before the command was completed.");
    EXPECT_TRUE(peer.commands().empty());
}

TEST(TelnetBusybox, UserCommandWithoutPromptEndsInError) {
    START_PEER(peer, "{}");
    Session r = RunAgainst(peer, TelnetCommand::UserCommand, Params("hang"));
    EXPECT_FALSE(r.outcome.completed);
    // Stage 1 shows that the command did go out and only the prompt after it is lacking.
    EXPECT_EQ(r.outcome.stage, 1);
    EXPECT_EQ(r.lines.back(), "e Error sending user command.");
    EXPECT_EQ(r.outcome.errorBox, "Error sending user command.");
}

TEST(TelnetBusybox, ChattyReceiverStillEnds) {
    START_PEER(peer, "{}");
    TelnetLimits l = Fast();
    // Output that keeps arriving would keep renewing a wait for silence, so only a limit on the
    // whole session can end this one.
    l.totalMs = 1000;
    auto start = std::chrono::steady_clock::now();
    Session r = RunAgainst(peer, TelnetCommand::UserCommand, Params("chatter"), l);
    // Allows 1500 ms on top of the total limit for slow machines. The steady clock is not affected
    // by changes of the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_FALSE(r.outcome.completed);
    EXPECT_EQ(r.lines.back(), "e Error sending user command.");
}

// The first "Login incorrect" ends the dialogue: the name and password are not sent again.
TEST(TelnetBusybox, RefusedLoginStopsAtTheFirstRefusal) {
    START_PEER(peer, R"({"password": "other"})");
    Session r = RunAgainst(peer, TelnetCommand::Enigma2Restart, Params());
    EXPECT_FALSE(r.outcome.completed);
    EXPECT_TRUE(peer.commands().empty());
    EXPECT_TRUE(Has(r.lines, "e The Dreambox refused the telnet login. Check username and password."));
    // The refusal takes the place of the general error; the user must not get both.
    EXPECT_FALSE(Has(r.lines, "e Telnet session ended before the command was completed."));
    EXPECT_EQ(r.outcome.errorBox, "The Dreambox refused the telnet login. Check username and password.");
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "i Sending password ********"), 1);
    // One login attempt leaves two entries, so a second try would show up as a larger record.
    EXPECT_EQ(peer.record().size(), 2u);
    ExpectNoPassword(r);
}

// A banner that holds "login:", the "Last login:" line and a "$" prompt: the user name is typed
// only at the login prompt, and the user command ends at the "$" prompt after it.
TEST(TelnetBusybox, BannerLastLoginAndDollarPrompt) {
    START_PEER(peer, R"({"banner": "Notice: login: is for the owner only\n", "last_login": true,
                         "prompt": "user@box:~$ "})");
    Session r = RunAgainst(peer, TelnetCommand::UserCommand, Params("ls"));
    EXPECT_TRUE(r.outcome.completed) << ::testing::PrintToString(r.lines);
    EXPECT_EQ(peer.commands(), std::vector<std::string>{"ls"});
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "i Sending username root"), 1);
    EXPECT_TRUE(Has(r.lines, "i User command sent."));
}

// The callback drops the severity letter here, so the expected line has none. It is also the only
// line: without a connection no status line is logged, and the text depends on the command.
TEST(TelnetBusybox, ConnectFailure) {
    test::ScriptedUi ui;
    std::vector<std::string> lines;
    TelnetOutcome o = RunTelnet({"127.0.0.1", 1}, TelnetCommand::PiconUnzip, Params(), Fast(),
                                [&](ReceiverLine l) { lines.push_back(LineText(ui, l)); });
    EXPECT_FALSE(o.connected);
    EXPECT_EQ(lines,
              std::vector<std::string>{"Connect error setting up telnet session for extracting Picons."});
}

TEST(TelnetBusybox, RunnerPostsLinesAndRefusesASecondCommand) {
    START_PEER(peer, "{}");
    test::UiQueue queue;
    test::ScriptedUi ui;
    test::RecordingFtpLog ftp;
    // Declared after the queue, the UI and the log, so the runner is destroyed before the objects
    // it works with.
    TelnetRunner runner(queue.poster());
    std::optional<TelnetOutcome> first, second;
    ASSERT_TRUE(runner.start(ui, &ftp, {"127.0.0.1", peer.port()}, TelnetCommand::UserCommand, Params("hang"),
                             Fast(), [&](const TelnetOutcome& o) { first = o; }));
    EXPECT_TRUE(runner.running());
    // While the first one runs, another fails like a connect failure.
    EXPECT_FALSE(runner.start(ui, &ftp, {"127.0.0.1", peer.port()}, TelnetCommand::Reboot, Params(), Fast(),
                              [&](const TelnetOutcome& o) { second = o; }));
    // The refusal is reported within start() itself, before the queue has run at all.
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->connected);
    // The refused command's message comes first although its session was started second, because
    // the first session's lines are still waiting in the queue.
    EXPECT_EQ(ftp.texts().front(), "Connect error setting up telnet session for sending reload command.");

    ASSERT_TRUE(queue.runUntil([&] { return first.has_value(); }));
    EXPECT_FALSE(first->completed);
    EXPECT_EQ(ftp.texts().back(), "Error sending user command.");
    // One box for two failures: the hanging user command raises it, the refused start only logs.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(ui.boxes[0].text, "Error sending user command.");
    EXPECT_TRUE(ui.logged("Sending password ********"));
    EXPECT_FALSE(ui.logged(kPassword));

    // Free again: the next command runs.
    std::optional<TelnetOutcome> third;
    ASSERT_TRUE(runner.start(ui, &ftp, {"127.0.0.1", peer.port()}, TelnetCommand::Reboot, Params(), Fast(),
                             [&](const TelnetOutcome& o) { third = o; }));
    ASSERT_TRUE(queue.runUntil([&] { return third.has_value(); }));
    EXPECT_TRUE(third->completed);
    // "reboot" appears once, from the third start; the refused one never reached the peer.
    EXPECT_EQ(peer.commands(), (std::vector<std::string>{"hang", "reboot"}));
}

TEST(TelnetBusybox, QuickActionsOfTheFastUpload) {
    START_PEER(peer, "{}");
    test::WebPeer web;
    test::UiQueue queue;
    test::ScriptedUi ui;
    test::RecordingFtpLog ftp;
    WebWorker worker(queue.poster());
    TelnetRunner telnet(queue.poster());
    FollowUpContext ctx;
    ctx.settings = web.settings();
    // The settings come from the web peer, so the telnet port has to be replaced for the telnet
    // actions to reach the other one.
    ctx.settings.telnetPort = peer.port();
    ctx.telnet = TelnetParamsFor(ctx.settings, "echo sent", "~ >", "/usr/share/picon");
    ctx.limits = Fast();

    for (QuickAction a :
         {QuickAction::Reload, QuickAction::Reboot, QuickAction::CustomCommand, QuickAction::Nothing}) {
        bool done = false;
        StartQuickAction(a, {worker, telnet}, ui, &ftp, ctx, [&] { done = true; });
        // Each action must finish before the next starts, since the runner refuses a command while
        // it is busy. Nothing has to call the callback as well, or this wait would fail.
        ASSERT_TRUE(queue.runUntil([&] { return done; }));
    }
    EXPECT_EQ(web.targets().size(), 4u);  // session and the three reloads
    EXPECT_EQ(peer.commands(), (std::vector<std::string>{"reboot", "echo sent"}));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(ui.logged("Reload of lamedb and userbouquets succeded."));
    EXPECT_TRUE(ui.logged("User command sent."));
}

}  // namespace
}  // namespace kestrova
