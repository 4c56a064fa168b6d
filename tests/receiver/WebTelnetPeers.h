#pragma once
// The receiver's web interface and telnet shell for the tests, on free loopback ports, stopped with
// their objects; and a queue that plays the UI thread.
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ReceiverLog.h"
#include "TestSupport.h"
#include "UiThread.h"
#include "WebSettings.h"

namespace kestrova::test {

struct WebPeerOptions {
    std::string user = "root";
    std::string password = "dreambox";
    std::filesystem::path tlsCert, tlsKey;  // HTTPS when given
};

// tests/peers/web_receiver.py on 127.0.0.1 and ::1, one port for both.
class WebPeer {
  public:
    explicit WebPeer(WebPeerOptions options = {});
    ~WebPeer();
    WebPeer(const WebPeer&) = delete;
    WebPeer& operator=(const WebPeer&) = delete;

    int port() const { return port_; }
    // Replaces the peer's control file (JSON, see the peer).
    void configure(std::string_view json) const;

    struct Request {
        std::string method, target, auth;  // auth "user:password", "-" without
        int connection = 0, nthOnConnection = 0;
        std::string family, version;
        size_t bodyLength = 0;
    };
    std::vector<Request> requests() const;
    std::vector<std::string> targets() const;
    void clearRequests() const;

    // Settings that reach this peer over IPv4 (127.0.0.1) or IPv6 (::1).
    WebSettings settings(bool ipv6 = false) const;

  private:
    WebPeerOptions options_;
    TempDir state_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int port_ = 0;
};

// busybox telnetd on 127.0.0.1 with tests/peers/telnet_shell.py as its login.
class TelnetPeer {
  public:
    // shellJson: the fake shell's settings (see the peer).
    explicit TelnetPeer(std::string_view shellJson = "{}");
    ~TelnetPeer();
    TelnetPeer(const TelnetPeer&) = delete;
    TelnetPeer& operator=(const TelnetPeer&) = delete;

    bool started() const { return port_ > 0; }
    const std::string& failure() const { return failure_; }
    int port() const { return port_; }

    struct Entry {
        std::string kind, text;
    };
    std::vector<Entry> record() const;
    std::vector<std::string> commands() const;
    bool recorded(std::string_view kind) const;

  private:
    void stop();
    TempDir state_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string failure_;
};

// The FTP dialog's log of a test.
class RecordingFtpLog : public ReceiverLogSink {
  public:
    struct Row {
        std::string text;
        LineColour colour;
    };
    void addLine(std::string_view text, LineColour colour) override {
        rows.push_back({std::string(text), colour});
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Row& r : rows)
            out.push_back(r.text);
        return out;
    }
    std::vector<Row> rows;
};

// The UI thread of a test: posted calls wait here until the test runs them.
class UiQueue {
  public:
    PostToUi poster();
    // Runs posted calls until done() holds or the limit passes; true when done() held.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(15));
    // Runs what is queued now.
    void runPending();

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

}  // namespace kestrova::test
