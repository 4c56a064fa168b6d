#include "StreamPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrova::test {

namespace {

std::string ReadLine(int fd, int limitMs) {
    std::string line;
    for (int waited = 0; waited < limitMs;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) == 0) {
            waited += 100;
            continue;
        }
        char c;
        if (::read(fd, &c, 1) <= 0 || c == '\n') break;
        line.push_back(c);
    }
    return line;
}

}  // namespace

StreamPeer::StreamPeer(StreamPeerOptions options) : options_(std::move(options)) {
    std::vector<std::string> args{KESTROVA_STREAM_PEER_PYTHON,
                                  std::string(KESTROVA_STREAM_PEERS_DIR) + "/stream_server.py",
                                  "--state",
                                  state_.str(),
                                  "--user",
                                  options_.user,
                                  "--password",
                                  options_.password,
                                  "--seconds",
                                  std::to_string(options_.seconds)};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdinFd_ = in[1];
    // Making the stream takes ffmpeg a moment, more under load.
    std::string line = ReadLine(out[0], 120000);
    ::close(out[0]);
    if (!line.starts_with("PORT ")) {
        ::close(stdinFd_);
        stdinFd_ = -1;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("stream peer did not start: " + line);
    }
    port_ = std::stoi(line.substr(5));
}

StreamPeer::~StreamPeer() {
    if (stdinFd_ >= 0) ::close(stdinFd_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::vector<StreamPeer::Request> StreamPeer::requests() const {
    std::vector<Request> out;
    std::ifstream in(state_.path() / "requests.tsv", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::string field;
        std::istringstream fields(line);
        while (std::getline(fields, field, '\t'))
            f.push_back(field);
        if (f.size() < 5) continue;
        out.push_back({f[0], f[1], f[2], std::atoi(f[3].c_str()), f[4]});
    }
    return out;
}

}  // namespace kestrova::test
