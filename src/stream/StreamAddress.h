#pragma once
// The stream of a service: its reference and the address the receiver serves it under.
#include <cstdint>
#include <string>
#include <string_view>

#include "WebSettings.h"

namespace kestrova {

// The receiver serves live streams over plain HTTP on this port, whatever the web interface uses.
inline constexpr int kStreamPort = 8001;

// A service as the lists hold it (decimal values; the namespace signed).
struct StreamService {
    int32_t serviceType = 0;
    int32_t sid = 0;
    int32_t tsid = 0;
    int32_t nid = 0;
    int32_t nameSpace = 0;
};

// "1:0:type:SID:TSID:NID:namespace:0:0:0:", upper-case hexadecimal without leading zeros, the
// namespace unsigned.
std::string StreamReference(const StreamService& s);

// Percent-encodes everything but the unreserved characters, so a user name or password can never
// end the user information of an address early.
std::string PercentEncodeUserInfo(std::string_view s);

// "http://" user ":" password "@" host (in brackets with IPv6) ":" port "/" reference. The scheme
// stays "http://" with the web interface's TLS option; the credentials are percent-encoded.
// Holds the password: never log or show it, show ShownStreamAddress instead. Empty when the host
// is not fit for an address (IsReceiverHost).
std::string StreamAddress(const WebSettings& s, std::string_view reference, int port = kStreamPort);
// The same address with the credentials left out, for the log and for messages.
std::string ShownStreamAddress(const WebSettings& s, std::string_view reference, int port = kStreamPort);

}  // namespace kestrova
