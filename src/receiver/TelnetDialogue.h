#pragma once
// The telnet dialogue with the receiver's shell as a stage machine fed with the blocks of text the
// receiver sends. It logs in, waits for the shell prompt and sends the command's lines; the driver
// (TelnetClient) does the sending, the timers and the connection.
#include <string>
#include <string_view>
#include <vector>

#include "ReceiverLog.h"

namespace kestrova {

enum class TelnetCommand { UserCommand, Reboot, PiconUnzip, Enigma2Restart };

struct TelnetParams {
    std::string user;              // DBUsername
    std::string password;          // DBPassword
    std::string userCommand;       // UserTelnetCmd
    std::string customPrompt;      // DreamboxCmdPrompt; empty never matches
    std::string remotePathPicons;  // RemotePathPicons
};

// The prompt of a receiver that still has its factory host name.
inline constexpr std::string_view kHostNamePrompt = "dreambox #";

// What the driver does after a block.
struct TelnetStep {
    std::vector<std::string> send;  // lines, each sent followed by a carriage return
    std::vector<ReceiverLine> lines;
    bool startEndTimer = false;  // the user command's end, 5000 ms from now
    bool close = false;          // close the connection gracefully
};

class TelnetDialogue {
  public:
    TelnetDialogue(TelnetCommand command, TelnetParams params);

    // Examines the text received since the last step (a prompt may come in pieces).
    TelnetStep feed(std::string_view block);

    int stage() const { return stage_; }
    TelnetCommand command() const { return command_; }
    // A stage that takes no further step: 2, 11, 15 or 18.
    bool finalStage() const;
    // A shell prompt has been answered: from then on no login or password is sent.
    bool shellReached() const { return shellReached_; }
    // The picon archive did not unpack.
    bool unzipFailed() const { return unzipFailed_; }
    // The receiver answered the login with "Login incorrect": the dialogue has stopped.
    bool loginRefused() const { return loginRefused_; }

    static int FirstStage(TelnetCommand command);
    static std::string_view ConnectFailureMessage(TelnetCommand command);
    // The unpack line: the picon folder quoted for the shell, and the exit status echoed back.
    static std::string UnzipLine(std::string_view remotePathPicons);

  private:
    // A shell prompt ends what was received so far.
    bool endsWithPrompt(bool anyShell) const;
    void step(TelnetStep& out);

    TelnetCommand command_;
    TelnetParams params_;
    int stage_;
    bool shellReached_ = false;
    bool unzipFailed_ = false;
    bool loginSent_ = false;
    bool loginRefused_ = false;
    std::string buffer_;
};

// The last, unfinished line of a terminal's text: what follows the last line feed, with terminal
// escape sequences and trailing blanks removed. A prompt is recognised only there, so a banner or
// a "Last login:" line never counts as one.
std::string LastLine(std::string_view text);

inline constexpr std::string_view kTelnetLoginRefused =
    "The Dreambox refused the telnet login. Check username and password.";

// Quotes a text as one shell word: '...' with each ' written as '\''.
std::string ShellQuote(std::string_view text);

}  // namespace kestrova
