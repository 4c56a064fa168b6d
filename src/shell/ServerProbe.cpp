/*
 * Measures how long a host takes to answer, with one time bound shared by the name lookup and the
 * probe. Ping resolves the host on a helper thread, then tries an ICMP datagram socket, a raw ICMP
 * socket and a TCP socket in that order, moving on only when opening one fails with an error that
 * Refused accepts. Resolve, Echo and TcpConnect share one convention for failures: -1 means no
 * answer, -2 anything else. PortOfUrl stands apart and works on text alone.
 */
#include "ServerProbe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrova {

namespace {

using Clock = std::chrono::steady_clock;

// Closes its descriptor at scope exit, which is what lets Ping return from any branch. A copy
// would close the same descriptor a second time, so keep it a single local.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Cut to whole milliseconds, so a reply after 0.4 ms gives 0; callers must treat 0 as success.
int ElapsedMs(Clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The Internet checksum: adds big-endian 16-bit words, folds the carries back in and inverts. With
// id 0x1234 and sequence 1 the words 0x0800, 0, 0x1234 and 0x0001 add up to 0x1A35, which gives
// 0xE5CA.
std::uint16_t Checksum(const unsigned char* data, size_t len) {
    std::uint32_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (len % 2) sum += static_cast<std::uint32_t>(data[len - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// Errors read as "this kind of socket is not to be had here", which make the next kind worth
// trying. Others, such as running out of descriptors, end the probe.
bool Refused(int err) {
    return err == EACCES || err == EPERM || err == EPROTONOSUPPORT || err == ESOCKTNOSUPPORT ||
           err == EAFNOSUPPORT || err == EINVAL;
}

// One echo request without data; waits for the matching reply. Datagram ICMP sockets get their id
// from the kernel and receive the ICMP message alone; raw sockets receive the IP header too.
int Echo(int fd, bool raw, const sockaddr_in& to, int timeoutMs) {
    // Shared by all threads, so probes running side by side get different numbers and do not take
    // each other's replies; it wraps after 65535.
    static std::atomic<std::uint16_t> sequence{1};
    const std::uint16_t id = static_cast<std::uint16_t>(::getpid() & 0xFFFF);
    const std::uint16_t seq = sequence++;
    unsigned char packet[8] = {ICMP_ECHO,
                               0,
                               0,
                               0,
                               static_cast<unsigned char>(id >> 8),
                               static_cast<unsigned char>(id & 0xFF),
                               static_cast<unsigned char>(seq >> 8),
                               static_cast<unsigned char>(seq & 0xFF)};
    // Must be computed while bytes 2 and 3 are still zero, because the checksum covers its own
    // field.
    const std::uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = static_cast<unsigned char>(sum >> 8);
    packet[3] = static_cast<unsigned char>(sum & 0xFF);
    const Clock::time_point start = Clock::now();
    if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        return errno == EHOSTUNREACH || errno == ENETUNREACH ? -1 : -2;
    unsigned char reply[1500];
    while (true) {
        // Worked out anew on each round, so packets that are skipped below cannot stretch the wait
        // beyond the bound.
        const int left = timeoutMs - ElapsedMs(start);
        if (left <= 0) return -1;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return ready == 0 ? -1 : -2;
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) continue;
        size_t offset = 0;
        if (raw) {
            if (n < 20) continue;
            // The low four bits give the IP header length in 32-bit words: 5 means the ICMP
            // message starts at byte 20.
            offset = static_cast<size_t>(reply[0] & 0x0F) * 4;
        }
        if (static_cast<size_t>(n) < offset + 8) continue;
        const unsigned char* icmp = reply + offset;
        // A raw socket also sees other ICMP traffic, including our own request when the target is
        // this machine.
        if (icmp[0] != ICMP_ECHOREPLY) continue;
        if (from.sin_addr.s_addr != to.sin_addr.s_addr) continue;
        const std::uint16_t rseq = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
        const std::uint16_t rid = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
        // The id is compared on raw sockets only, where replies meant for other processes arrive
        // too. On a datagram socket the kernel has replaced the id, so the comparison would reject
        // the right reply.
        if (rseq != seq || (raw && rid != id)) continue;
        return ElapsedMs(start);
    }
}

// Takes the address by value, so setting the port leaves the caller's copy alone. The socket is
// made non-blocking so that connect returns at once and poll can limit the wait; it stays that way
// afterwards.
int TcpConnect(int fd, sockaddr_in to, int port, int timeoutMs) {
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const Clock::time_point start = Clock::now();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return ElapsedMs(start);
    if (errno != EINPROGRESS) return errno == ECONNREFUSED || errno == ENETUNREACH ? -1 : -2;
    while (true) {
        const int left = timeoutMs - ElapsedMs(start);
        if (left <= 0) return -1;
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return -1;
        if (ready < 0) return -2;
        // Being writable only says that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        // A refused connection means the server does not serve there: no answer for the check.
        if (err == 0) return ElapsedMs(start);
        return err == ECONNREFUSED || err == ETIMEDOUT || err == EHOSTUNREACH ? -1 : -2;
    }
}

// The resolver has no time-out of its own: it runs on a thread of its own and is waited for at most
// `timeoutMs`; a late answer is dropped. 0 ok, else the -1/-2 of Ping.
int Resolve(const std::string& host, int timeoutMs, sockaddr_in& to) {
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        int rc = 0;
        sockaddr_in addr{};
    };
    // Owned by both sides: after a time-out the caller returns while the detached thread may still
    // be in getaddrinfo, and it then writes here. References to the caller's locals would dangle,
    // which is also why the host is captured by copy.
    auto state = std::make_shared<State>();
    std::thread([state, host] {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        sockaddr_in addr{};
        // The first address is copied out before the list that holds it is freed.
        if (rc == 0 && found)
            std::memcpy(&addr, found->ai_addr, sizeof addr);
        else if (rc == 0)
            rc = EAI_NONAME;
        if (found) ::freeaddrinfo(found);
        std::lock_guard<std::mutex> lock(state->m);
        state->rc = rc;
        state->addr = addr;
        state->done = true;
        state->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->m);
    // The predicate covers an answer that arrives before the wait begins, as well as spurious
    // wake-ups.
    if (!state->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&state] { return state->done; }))
        return -1;
    if (state->rc != 0)
        return state->rc == EAI_NONAME || state->rc == EAI_AGAIN || state->rc == EAI_NODATA ||
                       state->rc == EAI_FAIL
                   ? -1
                   : -2;
    to = state->addr;
    return 0;
}

}  // namespace

SocketOpener SystemSocketOpener() {
    // Close-on-exec keeps the socket from leaking into programs started while a probe runs.
    return [](int domain, int type, int protocol) { return ::socket(domain, type | SOCK_CLOEXEC, protocol); };
}

ProbeResult Ping(const std::string& host, int timeoutMs, int tcpPort, const SocketOpener& open) {
    ProbeResult r;
    sockaddr_in to{};
    const Clock::time_point start = Clock::now();
    if (const int rc = Resolve(host, timeoutMs, to); rc != 0) {
        r.rtt = rc;
        return r;
    }
    // The echo or connect gets what is left of the bound.
    timeoutMs = std::max(1, timeoutMs - ElapsedMs(start));

    Fd s;
    s.fd = open(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (s.fd >= 0) {
        r.method = ProbeMethod::IcmpDatagram;
        r.rtt = Echo(s.fd, false, to, timeoutMs);
        return r;
    }
    // errno still belongs to the failed open, so no other call may come between. Returning here
    // leaves the result at its defaults, -2 and None.
    if (!Refused(errno)) return r;
    s.fd = open(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (s.fd >= 0) {
        r.method = ProbeMethod::IcmpRaw;
        r.rtt = Echo(s.fd, true, to, timeoutMs);
        return r;
    }
    if (!Refused(errno)) return r;
    s.fd = open(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s.fd < 0) return r;
    r.method = ProbeMethod::TcpConnect;
    r.rtt = TcpConnect(s.fd, to, tcpPort, timeoutMs);
    return r;
}

// Cuts out the part between "://" and the first of / ? #, drops any user name and password, then
// reads the port: "user:pw@host:8080" becomes "host:8080" and gives 8080.
int PortOfUrl(const std::string& url) {
    const size_t scheme = url.find("://");
    const bool https = url.compare(0, 6, "https:") == 0;
    if (scheme == std::string::npos) return https ? 443 : 80;
    size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    size_t colon = authority.rfind(':');
    // An IPv6 literal contains colons of its own, so only a colon directly after the closing
    // bracket introduces a port.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        colon = close != std::string::npos && close + 1 < authority.size() && authority[close + 1] == ':'
                    ? close + 1
                    : std::string::npos;
    }
    if (colon != std::string::npos) {
        int port = 0;
        for (size_t i = colon + 1; i < authority.size(); ++i) {
            // Testing the value before the next digit is added keeps it at 655359 or less, so a
            // long run of digits cannot overflow int.
            if (authority[i] < '0' || authority[i] > '9' || port > 65535) return https ? 443 : 80;
            port = port * 10 + (authority[i] - '0');
        }
        // An empty port or port 0 falls through to the scheme's default.
        if (port > 0 && port <= 65535) return port;
    }
    return https ? 443 : 80;
}

}  // namespace kestrova
