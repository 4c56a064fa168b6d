/*
 * Holds the fixed knowledge about the requests: how each one is addressed and how its reply is
 * judged. MakeRequest turns a kind and its argument into a WebCall, RequestUrl joins that with the
 * base address and the session id, and ReplySucceeds tests the text that came back. The remaining
 * functions turn the columns of a list row into a ZapTarget and that into the reference which the
 * zap request takes as its argument. Nothing here sends anything or keeps state.
 */
#include "WebRequests.h"

#include "Numbers.h"

namespace kestrova {

// The argument goes into the path unchanged, so it must already be fit for a query; RequestUrl
// encodes only the session id. Kinds that take no argument ignore it.
WebCall MakeRequest(WebRequest kind, std::string_view arg) {
    auto web = [kind](std::string path, bool key) { return WebCall{kind, true, std::move(path), key}; };
    auto cgi = [kind](std::string path) { return WebCall{kind, false, std::move(path), false}; };
    switch (kind) {
        case WebRequest::Session:
            // Goes without a key, being the request that obtains one.
            return web("/web/session", false);
        case WebRequest::ActiveService:
            return web("/web/subservices", true);
        case WebRequest::VolumeState:
            return web("/web/vol?set=state", true);
        // The second "set" belongs to the value: volume 55 gives "/web/vol?set=set55".
        case WebRequest::VolumeSet:
            return web("/web/vol?set=set" + std::string(arg), true);
        case WebRequest::MuteToggle:
            return web("/web/vol?set=mute", true);
        case WebRequest::Signal:
            return web("/web/signal", true);
        case WebRequest::ZapV4:
            return web("/web/zap?sRef=" + std::string(arg), true);
        case WebRequest::ZapOld:
            return cgi("/cgi-bin/switchService?" + std::string(arg));
        case WebRequest::ProgrammeNow:
            return web("/web/epgservicenow?sRef=" + std::string(arg), true);
        case WebRequest::ReloadServices:
            return web("/web/servicelistreload?mode=0", true);
        case WebRequest::ReloadSatellites:
            return web("/web/servicelistreload?mode=3", true);
        case WebRequest::ReloadLock:
            return web("/web/servicelistreload?mode=4", true);
        case WebRequest::ReloadSettingsV2:
            return cgi("/cgi-bin/reloadSettings");
        case WebRequest::ReloadBouquetsV2:
            return cgi("/cgi-bin/reloadUserBouquets");
    }
    // Reached only by a value outside the enumerators. As the switch has no default, compilers can
    // warn when a new kind is not handled.
    return web("/", false);
}

namespace {

void AppendPercentEncoded(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char byte : s) {
        // Plain char may be signed; without the cast, a byte from 0x80 up could give a negative
        // index into kHex.
        const auto c = static_cast<unsigned char>(byte);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

}  // namespace

std::string RequestUrl(const WebSettings& s, const WebCall& r, std::string_view sessionId) {
    std::string url = BaseAddress(s) + r.path;
    if (r.sessionKey && !sessionId.empty()) {
        // "/web/signal" gets "?sessionid=" and "/web/vol?set=mute" gets "&sessionid=". An "&"
        // inside the id becomes "%26" and so cannot start another parameter.
        url += r.path.find('?') == std::string::npos ? "?sessionid=" : "&sessionid=";
        AppendPercentEncoded(url, sessionId);
    }
    return url;
}

// "0" and "+ok" must be the whole reply, so even an added line feed counts as failure, while
// "True" may stand anywhere in it.
bool ReplySucceeds(WebRequest kind, std::string_view reply) {
    switch (kind) {
        case WebRequest::ZapV4:
            return reply == "0" || reply.find("True") != std::string_view::npos;
        case WebRequest::ZapOld:
            return reply == "0";
        case WebRequest::ReloadServices:
        case WebRequest::ReloadSatellites:
        case WebRequest::ReloadLock:
            return reply.find("True") != std::string_view::npos;
        case WebRequest::ReloadSettingsV2:
        case WebRequest::ReloadBouquetsV2:
            return reply == "+ok";
        default:
            return true;
    }
}

std::optional<ZapTarget> ZapTargetFromColumns(std::string_view serviceType, std::string_view sid,
                                              std::string_view tsid, std::string_view nid,
                                              std::string_view nameSpace, bool fromBouquetList) {
    auto t = ParseDec(serviceType);
    auto s = ParseDec(sid);
    auto ts = ParseDec(tsid);
    auto n = ParseDec(nid);
    auto ns = ParseDec(nameSpace);
    if (!t || !s || !ts || !n || !ns) return std::nullopt;
    // The order must follow the fields of ZapTarget: five are of the same type, so a swap would
    // compile and zap to the wrong service.
    return ZapTarget{*t, *s, *ts, *n, *ns, fromBouquetList};
}

// Type 1, SID 28106, TSID 1101, NID 1 and namespace 12582912 give
// "1:0:1:6DCA:44D:1:C00000:0:0:0:"; from the bouquet contents the namespace reads "00C00000".
std::string ServiceReference(const ZapTarget& t) {
    std::string r = "1:0:";
    AppendHexUpper(r, t.serviceType);
    r += ':';
    AppendHexUpper(r, t.sid);
    r += ':';
    AppendHexUpper(r, t.tsid);
    r += ':';
    AppendHexUpper(r, t.nid);
    r += ':';
    AppendHexUpper(r, t.nameSpace, t.fromBouquetList ? 8 : 0);
    r += ":0:0:0:";
    return r;
}

// Same numbers in another order, with the namespace padded whatever fromBouquetList says: the
// example above gives "6DCA:00C00000:44D:1:1".
std::string OldServiceReference(const ZapTarget& t) {
    std::string r;
    AppendHexUpper(r, t.sid);
    r += ':';
    AppendHexUpper(r, t.nameSpace, 8);
    r += ':';
    AppendHexUpper(r, t.tsid);
    r += ':';
    AppendHexUpper(r, t.nid);
    r += ':';
    AppendHexUpper(r, t.serviceType);
    return r;
}

}  // namespace kestrova
