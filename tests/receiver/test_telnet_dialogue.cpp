// The telnet dialogue as a table: for each block the receiver sends, what is sent back, what is
// logged and the stage that follows.
#include <gtest/gtest.h>

#include "TelnetDialogue.h"
#include "TestSupport.h"

namespace kestrova {
namespace {

// Feeds blocks of receiver output to a TelnetDialogue, without a socket, and checks its reaction
// to each. A Script sets up one dialogue and lists its Exchanges; the main test plays them in
// order and compares the returned TelnetStep and the new stage with the expected values. Order
// matters because the dialogue keeps its stage, and text that came in pieces, from one block to
// the next. The remaining tests check the static helpers, the quoting and the masked password on
// their own.
struct Exchange {
    std::string block;
    std::vector<std::string> send;
    std::vector<std::string> logs;  // severity letter, blank, text
    int stage;
    bool timer = false;
    bool close = false;
};

// The three strings after the command go into TelnetParams; a script leaves empty what its command
// does not use. User name and password are the same for all scripts and are set in the test.
struct Script {
    std::string name;
    TelnetCommand command;
    std::string customPrompt;
    std::string userCommand;
    std::string piconFolder;
    std::vector<Exchange> exchanges;
};

const std::string kPrompt = "root@dreambox:~# ";
// Written out by hand rather than built with UnzipLine, so that a mistake in that function cannot
// hide in the expected value. The shell echoes this line back with a literal "$?" after
// "unzip-status:", which must not be taken for a result.
const std::string kUnzip = "unzip -qo /tmp/picon.zip -d '/usr/share/picon'; echo \"unzip-status:$?\"";

// The login every script starts with (the user command starts in stage 0, the others in their own).
std::vector<Exchange> Login(int stage) {
    // Answering the login leaves the stage alone, hence the same number in both entries. The
    // second block starts with the echo of the user name, which must not disturb the password
    // prompt behind it.
    return {
        {"\r\ndreambox login: ", {"root"}, {"i Sending username root"}, stage},
        {"root\r\nPassword: ", {"pw-1234567"}, {"i Sending password ********"}, stage},
    };
}

// Takes the first list by value, so it can be extended and returned while the caller's list stays
// as it is.
std::vector<Exchange> Join(std::vector<Exchange> a, const std::vector<Exchange>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each command has its own range of stages: 0 to 2 for the user command, 10 and 11 for the reboot,
// 12 to 15 for the picons and 16 to 18 for the Enigma2 restart. A new script must begin in the
// first stage of its command, or the check before its first block fails.
std::vector<Script> Scripts() {
    // The "picons" script in numbers: the first prompt in stage 12 sends the unzip line and gives
    // 13. "unzip-sta" and "tus:0" are joined to status 0, but nothing happens until the next
    // prompt, which sends the rm line and gives 14. One more prompt logs the success, gives 15 and
    // closes. With status 9 the error is logged already on the way to 14, and stage 15 then
    // reports only the end of the session.
    return {
        {"user command", TelnetCommand::UserCommand, "~ >", "init 4", "",
         Join(Login(0),
              {
                  {"\r\nWelcome\r\n" + kPrompt, {"init 4"}, {"i Sending user command: init 4"}, 1},
                  {"init 4\r\n", {}, {}, 1},
                  {kPrompt, {}, {}, 2, true},
                  // Stage 2 takes no further step.
                  {kPrompt, {}, {}, 2},
              })},
        {"user name and password prompt in one block",
         TelnetCommand::UserCommand,
         "",
         "ls",
         "",
         {
             {"dreambox login: Password: ", {"root"}, {"i Sending username root"}, 0},
             {"Password: ", {"pw-1234567"}, {"i Sending password ********"}, 0},
             // An empty custom prompt never matches; "~" alone starts the user command.
             {"root@box:~$ ", {"ls"}, {"i Sending user command: ls"}, 1},
             {"ls\r\nbin etc\r\nroot@box:~ # ", {}, {}, 2, true},
         }},
        {"no login, custom prompt",
         TelnetCommand::Reboot,
         "MyBox>",
         "",
         "",
         {
             {"Welcome\r\n$ ", {}, {}, 10},
             {"\r\nMyBox> ", {"reboot"}, {"i Sending reboot command"}, 11},
             {"reboot\r\nMyBox> ", {}, {}, 11},
         }},
        {"host name prompt and a prompt in two pieces", TelnetCommand::Reboot, "", "", "",
         Join(Login(10),
              {
                  {"root@dreambox:~", {}, {}, 10},
                  {"# ", {"reboot"}, {"i Sending reboot command"}, 11},
              })},
        {"host name prompt",
         TelnetCommand::Enigma2Restart,
         "",
         "",
         "",
         {
             {"dreambox # ", {"killall -9 enigma2"}, {"i Sending Enigma2 restart command"}, 17},
             {"\r\ndreambox # ", {}, {"i Enigma2 restart command successfully sent"}, 18, false, true},
         }},
        {"password only before the shell", TelnetCommand::UserCommand, "", "passwd", "",
         Join(Login(0),
              {
                  {kPrompt, {"passwd"}, {"i Sending user command: passwd"}, 1},
                  {"passwd\r\nChanging password for root\r\nNew Password: ", {}, {}, 1},
                  {"\r\nlogin: ", {}, {}, 1},
                  {"\r\n" + kPrompt, {}, {}, 2, true},
              })},
        {"banner and last-login lines are no prompts",
         TelnetCommand::Reboot,
         "",
         "",
         "",
         {
             {"Notice: login: owners only\r\n", {}, {}, 10},
             {"\r\ndreambox login: ", {"root"}, {"i Sending username root"}, 10},
             {"root\r\nPassword: ", {"pw-1234567"}, {"i Sending password ********"}, 10},
             {"\r\nLast login: Sun Dec 27 from 10.0.0.2\r\n", {}, {}, 10},
             // A prompt only counts at the end: one in mid-text does not.
             {"motd: type ~# to start\r\n", {}, {}, 10},
             {"\x1b[1;32mroot@dreambox:~#\x1b[0m ", {"reboot"}, {"i Sending reboot command"}, 11},
         }},
        {"refused login", TelnetCommand::Enigma2Restart, "", "", "",
         Join(Login(16),
              {
                  {"\r\nLogin incorrect\r\n\r\ndreambox login: ",
                   {},
                   {"e The Dreambox refused the telnet login. Check username and password."},
                   16,
                   false,
                   true},
                  {"dreambox login: ", {}, {}, 16},
              })},
        {"a \"$\" prompt ends the user command",
         TelnetCommand::UserCommand,
         "",
         "uptime",
         "",
         {
             {"user@box:~$ ", {"uptime"}, {"i Sending user command: uptime"}, 1},
             {"uptime\r\n 01:00 up 3 days\r\nuser@box:/tmp$ ", {}, {}, 2, true},
         }},
        {"picons", TelnetCommand::PiconUnzip, "", "", "/usr/share/picon",
         Join(Login(12),
              {
                  {kPrompt, {kUnzip}, {"i Extracting Picons"}, 13},
                  // The echoed line carries no status; the status may come in pieces.
                  {kUnzip + "\r\n", {}, {}, 13},
                  {"unzip-sta", {}, {}, 13},
                  {"tus:0\r\n", {}, {}, 13},
                  {kPrompt, {"rm /tmp/picon.zip"}, {}, 14},
                  {"rm /tmp/picon.zip\r\n" + kPrompt,
                   {},
                   {"i Picons successfully extracted", "i Terminating telnet"},
                   15,
                   false,
                   true},
              })},
        {"picons that do not unpack",
         TelnetCommand::PiconUnzip,
         "",
         "",
         "/usr/share/picon",
         {
             {"~ > ", {kUnzip}, {"i Extracting Picons"}, 13},
             {kUnzip + "\r\nunzip: short read\r\nunzip-status:9\r\n~ > ",
              {"rm /tmp/picon.zip"},
              {"e Error extracting Picons."},
              14},
             {"~ > ", {}, {"i Terminating telnet"}, 15, false, true},
         }},
    };
}

TEST(TelnetDialogue, ScriptsOfReceivedBlocks) {
    test::ScriptedUi ui;
    // A fresh dialogue for each script, so nothing carries over between them. Within a script a
    // wrong stage usually makes the later blocks fail too, so look at the first failure reported.
    for (const Script& s : Scripts()) {
        SCOPED_TRACE(s.name);
        TelnetParams p{"root", "pw-1234567", s.userCommand, s.customPrompt, s.piconFolder};
        TelnetDialogue d(s.command, p);
        EXPECT_EQ(d.stage(), TelnetDialogue::FirstStage(s.command));
        for (size_t i = 0; i < s.exchanges.size(); ++i) {
            const Exchange& e = s.exchanges[i];
            // Both traces are printed with a failure, since the checks below look the same for all
            // scripts.
            SCOPED_TRACE("block " + std::to_string(i) + ": " + e.block);
            TelnetStep step = d.feed(e.block);
            // Compares the whole list, so an empty expectation proves that nothing was sent.
            EXPECT_EQ(step.send, e.send);
            std::vector<std::string> logs;
            for (const auto& l : step.lines)
                logs.push_back(std::string(1, l.severity) + " " + LineText(ui, l));
            EXPECT_EQ(logs, e.logs);
            EXPECT_EQ(d.stage(), e.stage);
            // Only the block that brings the user command to stage 2 starts the timer; another
            // prompt in stage 2 must not start it again.
            EXPECT_EQ(step.startEndTimer, e.timer);
            EXPECT_EQ(step.close, e.close);
        }
    }
}

// The two passwords have 1 and 22 characters, yet the mask has eight stars both times, so the log
// does not give away the length either.
TEST(TelnetDialogue, PasswordLinesNeverShowThePassword) {
    for (std::string pw : {"x", "a-much-longer-password"}) {
        TelnetDialogue d(TelnetCommand::Reboot, {"root", pw, "", "", ""});
        // The password prompt is answered without a login prompt before it, and without a blank
        // after the colon.
        TelnetStep step = d.feed("Password:");
        ASSERT_EQ(step.lines.size(), 1u);
        EXPECT_EQ(step.lines[0].args, std::vector<std::string>{"********"});
        EXPECT_TRUE(step.lines[0].toFtpLog && step.lines[0].toRunLog);
    }
}

TEST(TelnetDialogue, SettingsReachTheShellAsOneWord) {
    EXPECT_EQ(ShellQuote("/media/usb/picon"), "'/media/usb/picon'");
    // Inside single quotes the shell takes everything literally except the quote itself. That one
    // is written by closing the quotes, adding an escaped quote and opening them again: it's
    // becomes 'it'\''s'. The "; rm" after it thus stays part of the folder name.
    EXPECT_EQ(ShellQuote("/x/it's; rm -rf /"), "'/x/it'\\''s; rm -rf /'");
    // $(id) stays plain text in its single quotes, while $? in the double quotes is meant to be
    // replaced by the shell.
    EXPECT_EQ(TelnetDialogue::UnzipLine("/a b/$(id)"),
              "unzip -qo /tmp/picon.zip -d '/a b/$(id)'; echo \"unzip-status:$?\"");
}

// No dialogue is needed, as there is none when the connection fails. The user command and the
// reboot share one text that speaks of a reload; the runner's test in the busybox tests expects
// the same text.
TEST(TelnetDialogue, ConnectFailureMessages) {
    EXPECT_EQ(TelnetDialogue::ConnectFailureMessage(TelnetCommand::UserCommand),
              "Connect error setting up telnet session for sending reload command.");
    EXPECT_EQ(TelnetDialogue::ConnectFailureMessage(TelnetCommand::Reboot),
              "Connect error setting up telnet session for sending reload command.");
    EXPECT_EQ(TelnetDialogue::ConnectFailureMessage(TelnetCommand::PiconUnzip),
              "Connect error setting up telnet session for extracting Picons.");
    EXPECT_EQ(TelnetDialogue::ConnectFailureMessage(TelnetCommand::Enigma2Restart),
              "Connect error setting up telnet session for sending Enigma2 restart command.");
}

}  // namespace
}  // namespace kestrova
