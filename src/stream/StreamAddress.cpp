/*
 * Builds a service's reference and the HTTP address it is streamed from. The address with the
 * login and the one for display share HostPart, so they differ only in the user information, and
 * both come back empty for a host that IsReceiverHost refuses.
 */
#include "StreamAddress.h"

#include "TlsTrust.h"
#include "WebRequests.h"

namespace kestrova {

std::string StreamReference(const StreamService& s) {
    return ServiceReference({s.serviceType, s.sid, s.tsid, s.nid, s.nameSpace, false});
}

std::string PercentEncodeUserInfo(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (const char byte : s) {
        // Unsigned, because a negative char shifted right would index before kHex. Each byte is
        // encoded by itself: "@" (0x40) becomes "%40", and a two-byte UTF-8 letter becomes two
        // such groups.
        const auto c = static_cast<unsigned char>(byte);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

namespace {

std::string HostPart(const WebSettings& s, int port, std::string_view reference) {
    // The brackets keep the colons of an IPv6 host apart from the one before the port.
    std::string r = s.ipv6 ? "[" + s.host + "]" : s.host;
    r += ':';
    r += std::to_string(port);
    r += '/';
    r += reference;
    return r;
}

}  // namespace

std::string StreamAddress(const WebSettings& s, std::string_view reference, int port) {
    // A host that could end the authority early ("/", "@", "?", blanks) would send the login elsewhere.
    if (!IsReceiverHost(s.host)) return {};
    return "http://" + PercentEncodeUserInfo(s.user) + ":" + PercentEncodeUserInfo(s.password) + "@" +
           HostPart(s, port, reference);
}

std::string ShownStreamAddress(const WebSettings& s, std::string_view reference, int port) {
    if (!IsReceiverHost(s.host)) return {};
    return "http://" + HostPart(s, port, reference);
}

}  // namespace kestrova
