#pragma once
// The receiver's stream server for the tests: tests/peers/stream_server.py on a free loopback port
// (standing in for port 8001), serving a short MPEG-TS with two audio tracks that it makes with
// ffmpeg; stopped with its object.
#include <sys/types.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace kestrova::test {

struct StreamPeerOptions {
    std::string user = "root";
    std::string password = "dreambox";
    int seconds = 90;  // length of the stream
};

class StreamPeer {
  public:
    explicit StreamPeer(StreamPeerOptions options = {});
    ~StreamPeer();
    StreamPeer(const StreamPeer&) = delete;
    StreamPeer& operator=(const StreamPeer&) = delete;

    int port() const { return port_; }

    struct Request {
        std::string method, path, credentials;  // credentials "user:password" as decoded, "-" without
        int status = 0;
        std::string family;
    };
    std::vector<Request> requests() const;

  private:
    StreamPeerOptions options_;
    TempDir state_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int port_ = 0;
};

}  // namespace kestrova::test
