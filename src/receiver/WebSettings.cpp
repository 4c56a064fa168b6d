/*
 * Builds the common start of the request URLs and reads the port as a number; BaseAddress inserts
 * the port text unchecked, and only HttpPortNumber tests its range.
 */
#include "WebSettings.h"

#include "Numbers.h"

namespace kestrova {

std::string BaseAddress(const WebSettings& s) {
    std::string a = s.ssl ? "https://" : "http://";
    if (s.ipv6) {
        a += '[';
        a += s.host;
        a += ']';
    } else {
        a += s.host;
    }
    a += ':';
    a += s.httpPort;
    return a;
}

std::optional<int> HttpPortNumber(const WebSettings& s) {
    auto p = ParseDecInRange(s.httpPort, 1, 65535);
    if (!p) return std::nullopt;
    return *p;
}

}  // namespace kestrova
