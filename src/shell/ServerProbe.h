#pragma once
// Does a version server answer? An ICMP echo by an unprivileged ICMP socket, else by a raw socket
// where the system allows one; where neither may be opened, a TCP connect to the server's port within
// the same bound. Blocking; run it off the UI thread.
#include <functional>
#include <string>

namespace kestrova {

// Opens a socket like socket(2); returns the descriptor or -1 with errno set. Tests inject one that
// refuses some kinds, to reach every branch.
using SocketOpener = std::function<int(int domain, int type, int protocol)>;
SocketOpener SystemSocketOpener();

enum class ProbeMethod { None, IcmpDatagram, IcmpRaw, TcpConnect };

struct ProbeResult {
    // Round-trip time in ms; -1 no answer within the bound or unknown host; -2 any other failure.
    int rtt = -2;
    ProbeMethod method = ProbeMethod::None;
};

// Resolves `host` to its first IPv4 address and probes it; `tcpPort` is used by the TCP fallback.
ProbeResult Ping(const std::string& host, int timeoutMs, int tcpPort,
                 const SocketOpener& open = SystemSocketOpener());

// The port of an http/https address (its explicit port, else 80 or 443).
int PortOfUrl(const std::string& url);

}  // namespace kestrova
