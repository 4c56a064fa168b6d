/*
 * Runs a Python web server and a busybox telnetd as child processes of a test, and queues posted
 * calls for the test to run itself. Each peer owns a temporary folder through which data goes both
 * ways: the test writes settings there, and the records found there are parsed anew at each query.
 * A constructor waits until its child reports or accepts a port; the web peer throws on failure,
 * the telnet peer keeps a message. The destructors end the child and wait for it.
 */
#include "WebTelnetPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kestrova::test {

namespace {

// Starts a program with the given descriptors as its stdin and stdout; a negative one leaves that
// stream inherited. The argument pointers refer into args, which is this function's own copy and
// so lives until the exec.
pid_t Spawn(std::vector<std::string> args, int stdinFd, int stdoutFd) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    // In the child, the copies made by dup2 lose close-on-exec, so descriptors 0 and 1 survive the
    // exec while the callers' O_CLOEXEC originals close. If the exec fails, _exit leaves without
    // running the test program's exit handlers.
    if (pid == 0) {
        if (stdinFd >= 0) ::dup2(stdinFd, 0);
        if (stdoutFd >= 0) ::dup2(stdoutFd, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Ends the child and blocks until it is reaped. The guard matters because kill() takes 0 and -1 as
// groups of processes; setting -1 afterwards makes a second call do nothing.
void Stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// Returns the text before the first newline, or what has come so far at end of file or at the
// limit. Only polls that bring nothing count towards the limit: 10000 ms is 200 of them.
std::string ReadLine(int fd, int limitMs) {
    std::string line;
    for (int waited = 0; waited < limitMs;) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, 50);
        if (r == 0) {
            waited += 50;
            continue;
        }
        char c;
        if (::read(fd, &c, 1) <= 0 || c == '\n') break;
        line.push_back(c);
    }
    return line;
}

// Empty fields in the middle are kept, an empty last one is not: "a,,b" gives three fields, "a,b,"
// two.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, sep))
        out.push_back(field);
    return out;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back; 0 means
// failure. The port is released before the return, so another process can still take it first.
int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

WebPeer::WebPeer(WebPeerOptions options) : options_(std::move(options)) {
    std::vector<std::string> args{KESTROVA_WEB_PEER_PYTHON,
                                  std::string(KESTROVA_WEB_PEERS_DIR) + "/web_receiver.py",
                                  "--state",
                                  state_.str(),
                                  "--user",
                                  options_.user,
                                  "--password",
                                  options_.password};
    if (!options_.tlsCert.empty()) {
        args.insert(args.end(), {"--cert", options_.tlsCert.string(), "--key", options_.tlsKey.string()});
    }
    int in[2], out[2];
    // Close-on-exec keeps the child from inheriting the write end of its own stdin, which would
    // hide the end of file when the destructor closes ours. Our copies of the child's ends are
    // closed after the fork, so a child that dies ends ReadLine at once.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = Spawn(args, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    stdinFd_ = in[1];
    std::string line = ReadLine(out[0], 10000);
    ::close(out[0]);
    // A constructor that throws gets no destructor call, so the pipe and the child are cleaned up
    // here.
    if (!line.starts_with("PORT ")) {
        ::close(stdinFd_);
        Stop(pid_);
        throw std::runtime_error("web peer did not start: " + line);
    }
    port_ = std::stoi(line.substr(5));
}

WebPeer::~WebPeer() {
    if (stdinFd_ >= 0) ::close(stdinFd_);
    Stop(pid_);
}

// The rename within one folder replaces the file in a single step, so a reader finds either the
// old settings or the new ones, never half a file.
void WebPeer::configure(std::string_view json) const {
    auto tmp = state_.path() / "config.json.tmp";
    WriteFile(tmp, json);
    std::filesystem::rename(tmp, state_.path() / "config.json");
}

std::vector<WebPeer::Request> WebPeer::requests() const {
    std::vector<Request> out;
    std::ifstream in(state_.path() / "requests.tsv", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        auto f = Split(line, '\t');
        // Lines with fewer than eight fields, such as one still being written, are skipped. A
        // missing file gives an empty list.
        if (f.size() < 8) continue;
        out.push_back({f[0], f[1], f[2], std::stoi(f[3]), std::stoi(f[4]), f[5], f[6], std::stoul(f[7])});
    }
    return out;
}

std::vector<std::string> WebPeer::targets() const {
    std::vector<std::string> out;
    for (const Request& r : requests())
        out.push_back(r.target);
    return out;
}

void WebPeer::clearRequests() const {
    std::error_code ec;
    std::filesystem::remove(state_.path() / "requests.tsv", ec);
}

WebSettings WebPeer::settings(bool ipv6) const {
    WebSettings s;
    s.host = ipv6 ? "::1" : "127.0.0.1";
    s.httpPort = std::to_string(port_);
    s.user = options_.user;
    s.password = options_.password;
    s.ipv6 = ipv6;
    s.ssl = !options_.tlsCert.empty();
    return s;
}

TelnetPeer::TelnetPeer(std::string_view shellJson) {
    const auto dir = state_.path();
    WriteFile(dir / "shell.json", shellJson);
    WriteFile(dir / "issue", "");
    const auto login = dir / "login.sh";
    // telnetd takes a single program as its login, so this script carries the interpreter, the
    // shell's path and its folder argument.
    WriteFile(login, "#!/bin/sh\nexec " + std::string(KESTROVA_WEB_PEER_PYTHON) + " " +
                         KESTROVA_WEB_PEERS_DIR + "/telnet_shell.py " + dir.string() + "\n");
    ::chmod(login.c_str(), 0700);
    if (::access(KESTROVA_BUSYBOX, X_OK) != 0) {
        failure_ = "no busybox at " KESTROVA_BUSYBOX;
        return;
    }
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
        int port = FreeLoopbackPort();
        int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        // -F keeps telnetd in the foreground, so pid_ is the server itself and Stop reaches it.
        pid_ = Spawn({KESTROVA_BUSYBOX, "telnetd", "-F", "-K", "-p", std::to_string(port), "-b", "127.0.0.1",
                      "-l", login.string(), "-f", (dir / "issue").string()},
                     devnull, devnull);
        ::close(devnull);
        for (int waited = 0; waited < 3000; waited += 20) {
            int status = 0;
            // The child has ended and is reaped by this call, so its pid is dropped before Stop
            // could signal a number that is no longer ours.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                failure_ = "busybox telnetd ended at once (status " + std::to_string(status) + ")";
                break;
            }
            if (Accepts(port)) {
                port_ = port;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (port_ == 0) Stop(pid_);
    }
    if (port_ == 0 && failure_.empty()) failure_ = "busybox telnetd does not accept connections";
}

TelnetPeer::~TelnetPeer() {
    Stop(pid_);
}

std::vector<TelnetPeer::Entry> TelnetPeer::record() const {
    std::vector<Entry> out;
    std::ifstream in(state_.path() / "record.tsv", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first tab separates, so the text may hold tabs itself.
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        out.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return out;
}

std::vector<std::string> TelnetPeer::commands() const {
    std::vector<std::string> out;
    for (const Entry& e : record()) {
        if (e.kind == "cmd") out.push_back(e.text);
    }
    return out;
}

bool TelnetPeer::recorded(std::string_view kind) const {
    for (const Entry& e : record()) {
        if (e.kind == kind) return true;
    }
    return false;
}

// The returned function keeps a pointer to this queue, which must outlive it. It may be called
// from another thread.
PostToUi UiQueue::poster() {
    return [this](std::function<void()> f) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(f));
    };
}

void UiQueue::runPending() {
    // The calls are taken out under the lock but run without it, so one of them can post again
    // without a deadlock; what it posts waits for the next run.
    std::deque<std::function<void()>> now;
    {
        std::lock_guard lock(mutex_);
        now.swap(calls_);
    }
    for (auto& f : now)
        f();
}

// The limit is checked after done(), so even a limit of zero runs the queue and tests the
// condition once.
bool UiQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        runPending();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace kestrova::test
