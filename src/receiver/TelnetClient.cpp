/*
 * Holds one telnet dialogue at a time with the receiver on a worker thread and reports its lines
 * and outcome to the UI. RunTelnet connects, lets libtelnet separate protocol bytes from text,
 * feeds the text to a TelnetDialogue and sends its answers until the dialogue closes, a deadline
 * passes or the connection ends. TelnetRunner owns the thread and hands its UI work to post, which
 * drops it once destruction has begun. The UiPort and the log sink are not copied, so they must
 * outlive the worker and the work it has posted.
 */
#include "TelnetClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include <libtelnet.h>

namespace kestrova {

namespace {

using Clock = std::chrono::steady_clock;

// Returns a non-blocking socket that the caller must close, or -1. All addresses of the host share
// one deadline; the name lookup comes before it and is not covered by timeoutMs.
int ConnectWithTimeout(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
    int result = -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (addrinfo* a = found; a && result < 0; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int rc = connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{fd, POLLOUT, 0};
            if (left > 0 && poll(&p, 1, static_cast<int>(left)) == 1) {
                // The socket also becomes writable when the connect has failed, so only SO_ERROR
                // tells the two cases apart.
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                rc = err == 0 ? 0 : -1;
            } else {
                rc = -1;
            }
        }
        if (rc == 0) {
            result = fd;
        } else {
            close(fd);
        }
    }
    freeaddrinfo(found);
    return result;
}

// The socket is non-blocking and may take only part of the data, so the loop goes on with the
// rest. The 5000 ms apply to each wait, not to the whole transfer.
bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 5000) != 1) return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the process.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Echo and suppress-go-ahead from the receiver; the terminal type from us.
const telnet_telopt_t kTelopts[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

// What RunTelnet shares with the libtelnet callback. The block holds the text of one telnet_recv
// call and is cleared before the next; the socket is closed by RunTelnet, not here.
struct Connection {
    int fd = -1;
    bool failed = false;
    std::string block;
};

// Runs inside telnet_recv and telnet_send, on the same thread. It cannot return an error, so it
// sets failed, which ends the loop in RunTelnet.
void OnTelnetEvent(telnet_t* t, telnet_event_t* ev, void* user) {
    auto* c = static_cast<Connection*>(user);
    switch (ev->type) {
        case TELNET_EV_DATA:
            // Protocol commands can split one received buffer into several data events, so the
            // pieces are joined.
            c->block.append(ev->data.buffer, ev->data.size);
            break;
        case TELNET_EV_SEND:
            if (!c->failed && !SendAll(c->fd, ev->data.buffer, ev->data.size)) c->failed = true;
            break;
        case TELNET_EV_TTYPE:
            if (ev->ttype.cmd == TELNET_TTYPE_SEND) telnet_ttype_is(t, "dumb");
            break;
        case TELNET_EV_ERROR:
            c->failed = true;
            break;
        default:
            break;
    }
}

ReceiverLine Status(std::string_view text) {
    return Line('i', "Telnet status: %", {std::string(text)});
}

}  // namespace

TelnetOutcome RunTelnet(const TelnetEndpoint& endpoint, TelnetCommand command, const TelnetParams& params,
                        const TelnetLimits& limits, const TelnetLineOut& out,
                        const std::atomic<bool>* cancel) {
    TelnetOutcome outcome;
    TelnetDialogue dialogue(command, params);
    // Set early so that a failed connect still reports the stage the command would have started
    // from.
    outcome.stage = dialogue.stage();
    Connection conn;
    conn.fd = ConnectWithTimeout(endpoint.host, endpoint.port, limits.connectMs);
    if (conn.fd < 0) {
        out(Line('e', std::string(TelnetDialogue::ConnectFailureMessage(command))));
        return outcome;
    }
    outcome.connected = true;
    out(Status("Connected"));

    std::unique_ptr<telnet_t, decltype(&telnet_free)> telnet(telnet_init(kTelopts, OnTelnetEvent, 0, &conn),
                                                             &telnet_free);
    const auto endOfDialogue = Clock::now() + std::chrono::milliseconds(limits.totalMs);
    // This deadline moves on with every receipt, while endOfDialogue stays fixed and bounds even a
    // receiver that keeps talking.
    auto readDeadline = Clock::now() + std::chrono::milliseconds(limits.readMs);
    std::optional<Clock::time_point> endAt;
    bool closedByUs = false;
    char buf[4096];
    while (telnet && !conn.failed) {
        if (cancel && cancel->load()) break;
        const auto now = Clock::now();
        if (endAt && now >= *endAt) break;
        if (now >= readDeadline || now >= endOfDialogue) break;
        auto until = std::min(readDeadline, endOfDialogue);
        if (endAt) until = std::min(until, *endAt);
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        pollfd p{conn.fd, POLLIN, 0};
        // Waiting at most 100 ms lets a cancel be noticed soon. A remainder below 1 ms rounds down
        // to 0 and is raised to 1, so the loop does not spin.
        int ready = poll(&p, 1, static_cast<int>(std::clamp<long long>(wait, 1, 100)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        ssize_t n = recv(conn.fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) break;  // the receiver closed the connection
        conn.block.clear();
        telnet_recv(telnet.get(), buf, static_cast<size_t>(n));
        readDeadline = Clock::now() + std::chrono::milliseconds(limits.readMs);
        // Pure negotiation carries no text for the dialogue, though it has already extended the
        // read deadline.
        if (conn.block.empty()) continue;
        TelnetStep step = dialogue.feed(conn.block);
        for (ReceiverLine& l : step.lines)
            out(std::move(l));
        for (const std::string& line : step.send) {
            std::string wire = line + "\r";
            // Goes through libtelnet and not straight to the socket, because a byte of 255 in the
            // text must be doubled on the wire.
            telnet_send(telnet.get(), wire.data(), wire.size());
        }
        // The dialogue goes on reading until this time, and a later step that asks again restarts
        // the wait.
        if (step.startEndTimer) endAt = Clock::now() + std::chrono::milliseconds(limits.userCommandEndMs);
        if (step.close) {
            closedByUs = true;
            break;
        }
    }
    telnet.reset();
    // When the dialogue itself ended the session, our sending side is closed first, after what was
    // already queued.
    if (closedByUs) shutdown(conn.fd, SHUT_WR);
    close(conn.fd);
    out(Status("Disconnected"));

    outcome.stage = dialogue.stage();
    // Tested before the command's own result, so a refused login gives its own box and no second
    // error line.
    if (dialogue.loginRefused()) {
        outcome.errorBox = std::string(kTelnetLoginRefused);
        return outcome;
    }
    switch (command) {
        case TelnetCommand::UserCommand:
            // Success depends on the stage reached, not on how the loop ended: a user command at
            // stage 2 counts even if a deadline stopped the reading.
            outcome.completed = dialogue.stage() == 2;
            if (outcome.completed) {
                out(Line('i', "User command sent."));
            } else {
                out(Line('e', "Error sending user command."));
                outcome.errorBox = "Error sending user command.";
            }
            return outcome;
        case TelnetCommand::Reboot:
            outcome.completed = dialogue.stage() == 11;
            break;
        case TelnetCommand::PiconUnzip:
            outcome.completed = dialogue.stage() == 15;
            break;
        case TelnetCommand::Enigma2Restart:
            outcome.completed = dialogue.stage() == 18;
            break;
    }
    // Reboot, unzip and restart report a failure by this line alone and leave errorBox empty.
    if (!outcome.completed) out(Line('e', "Telnet session ended before the command was completed."));
    return outcome;
}

TelnetRunner::TelnetRunner(PostToUi post) : post_(std::move(post)) {}

// Posting is shut off first, then the worker is cancelled and joined. The flag is read only in the
// dialogue loop, so a connect in progress can hold the join up until it ends.
TelnetRunner::~TelnetRunner() {
    {
        std::lock_guard lock(postMutex_);
        stopping_ = true;
    }
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
}

void TelnetRunner::post(std::function<void()> f) {
    // The lock is held across post_, so once the destructor has set stopping_ no posting is still
    // under way.
    std::lock_guard lock(postMutex_);
    if (!stopping_) post_(std::move(f));
}

bool TelnetRunner::start(UiPort& ui, ReceiverLogSink* ftpLog, TelnetEndpoint endpoint, TelnetCommand command,
                         TelnetParams params, TelnetLimits limits,
                         std::function<void(const TelnetOutcome&)> finished) {
    // A second command is refused, not queued, and finished is called before start returns.
    if (running_.load()) {
        WriteLine(ui, ftpLog, Line('e', std::string(TelnetDialogue::ConnectFailureMessage(command))));
        TelnetOutcome refused;
        refused.stage = TelnetDialogue::FirstStage(command);
        if (finished) finished(refused);
        return false;
    }
    // A worker that has ended still needs its join; assigning over a joinable std::thread would
    // terminate the program.
    if (thread_.joinable()) thread_.join();
    running_ = true;
    cancel_ = false;
    thread_ = std::thread([this, &ui, ftpLog, endpoint = std::move(endpoint), command,
                           params = std::move(params), limits, finished = std::move(finished)]() mutable {
        TelnetOutcome outcome = RunTelnet(
            endpoint, command, params, limits,
            [this, &ui, ftpLog](ReceiverLine line) {
                // The worker does not write to the logs itself; each line is moved into a task and
                // written where post_ runs it.
                post([&ui, ftpLog, line = std::move(line)] { WriteLine(ui, ftpLog, line); });
            },
            &cancel_);
        // Free before the outcome arrives, so that its handler can start the next command.
        running_ = false;
        // The task owns copies of what it needs, because the worker may be gone when it runs. The
        // error box comes before finished.
        post([&ui, outcome, finished = std::move(finished)] {
            if (!outcome.errorBox.empty()) ui.message(BoxKind::Error, ui.tr(outcome.errorBox));
            if (finished) finished(outcome);
        });
    });
    return true;
}

}  // namespace kestrova
