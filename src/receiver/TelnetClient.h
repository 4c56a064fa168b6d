#pragma once
// The telnet driver: a TCP connection with the protocol's negotiation done by libtelnet, the
// dialogue fed with each block received, the user command's end and a time-out for every wait.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ReceiverLog.h"
#include "TelnetDialogue.h"
#include "UiThread.h"

namespace kestrova {

struct TelnetEndpoint {
    std::string host;  // DBIP (IPv4)
    int port = 23;
};

struct TelnetLimits {
    int connectMs = 5000;
    int readMs = 10000;           // the longest wait for the receiver's next text
    int userCommandEndMs = 5000;  // from the prompt after the user command to its end
    int totalMs = 60000;          // the whole dialogue, however chatty the receiver is
};

struct TelnetOutcome {
    bool connected = false;
    bool completed = false;  // the command reached its end
    int stage = 0;
    std::string errorBox;  // English text of an error box to show, empty for none
};

// Gets each line as it happens (on the thread that runs the dialogue).
using TelnetLineOut = std::function<void(ReceiverLine)>;

// Runs one command's dialogue to its end (blocking). cancel, when set, ends it early.
TelnetOutcome RunTelnet(const TelnetEndpoint& endpoint, TelnetCommand command, const TelnetParams& params,
                        const TelnetLimits& limits, const TelnetLineOut& out,
                        const std::atomic<bool>* cancel = nullptr);

// Runs telnet commands off the UI thread, one at a time; lines and the outcome are posted to the UI
// thread and written to the run log and the FTP log there.
class TelnetRunner {
  public:
    explicit TelnetRunner(PostToUi post);
    // Ends a running dialogue and waits for it; nothing is posted after this returns.
    ~TelnetRunner();
    TelnetRunner(const TelnetRunner&) = delete;
    TelnetRunner& operator=(const TelnetRunner&) = delete;

    // Starts a command. While an earlier one still runs it fails like a connect failure (logged on
    // the spot) and returns false. finished runs on the UI thread after the last line, also then.
    bool start(UiPort& ui, ReceiverLogSink* ftpLog, TelnetEndpoint endpoint, TelnetCommand command,
               TelnetParams params, TelnetLimits limits, std::function<void(const TelnetOutcome&)> finished);
    bool running() const { return running_.load(); }

  private:
    void post(std::function<void()> f);

    PostToUi post_;
    std::mutex postMutex_;
    bool stopping_ = false;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

}  // namespace kestrova
