#pragma once
// The connection values of the receiver's web interface and telnet shell, filled by the shell from its
// configuration. Plain values: requests take a copy, so a profile switch never races a running request.
#include <optional>
#include <string>

#include "TlsTrust.h"

namespace kestrova {

struct WebSettings {
    std::string host;             // DBIP
    std::string httpPort = "80";  // DBHTTPPort, decimal text
    std::string user;             // DBUsername
    std::string password;         // DBPassword, never logged or shown
    bool ssl = false;             // SSL
    bool ipv6 = false;            // IPV6
    TlsTrust trust;               // the profile's pinned certificate, if any
    int telnetPort = 23;
};

// "http://" or "https://", the host (in brackets with IPv6), ":" and the port.
std::string BaseAddress(const WebSettings& s);
// The HTTP port as a number, nullopt when the text is not a port.
std::optional<int> HttpPortNumber(const WebSettings& s);

}  // namespace kestrova
