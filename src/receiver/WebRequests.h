#pragma once
// Every request the program sends to the receiver's web interface: path, method, session key and the
// test that makes a reply a success.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "WebSettings.h"

namespace kestrova {

enum class WebRequest {
    Session,           // POST /web/session
    ActiveService,     // POST /web/subservices
    VolumeState,       // POST /web/vol?set=state
    VolumeSet,         // POST /web/vol?set=set<n>
    MuteToggle,        // POST /web/vol?set=mute
    Signal,            // POST /web/signal
    ZapV4,             // POST /web/zap?sRef=<reference>
    ZapOld,            // GET /cgi-bin/switchService?<old reference>
    ProgrammeNow,      // POST /web/epgservicenow?sRef=<reference>
    ReloadServices,    // POST /web/servicelistreload?mode=0
    ReloadSatellites,  // POST /web/servicelistreload?mode=3
    ReloadLock,        // POST /web/servicelistreload?mode=4
    ReloadSettingsV2,  // GET /cgi-bin/reloadSettings
    ReloadBouquetsV2,  // GET /cgi-bin/reloadUserBouquets
};

struct WebCall {
    WebRequest kind;
    bool post = true;         // "/web/" paths are POST with an empty body, "/cgi-bin/" paths GET
    std::string path;         // path and query, without the session key
    bool sessionKey = false;  // carries the session id when there is one
};

// The request of the table; arg is the new volume, the service reference or the old reference.
WebCall MakeRequest(WebRequest kind, std::string_view arg = {});

// Base address + path + the session key ("&sessionid=" after a query, "?sessionid=" without one;
// nothing for an empty id). The id is percent-encoded so that it can only ever be one value.
std::string RequestUrl(const WebSettings& s, const WebCall& r, std::string_view sessionId);

// Success of the requests that test their whole reply (zap and reload); the others succeed when a
// reply was received.
bool ReplySucceeds(WebRequest kind, std::string_view reply);

// A service identity as the zap takes it from a list row.
struct ZapTarget {
    int32_t serviceType = 0;
    int32_t sid = 0;
    int32_t tsid = 0;
    int32_t nid = 0;
    int32_t nameSpace = 0;
    bool fromBouquetList = false;  // the bouquet contents write the namespace with eight digits
};

// Reads the row's decimal columns; nullopt when one is not a number.
std::optional<ZapTarget> ZapTargetFromColumns(std::string_view serviceType, std::string_view sid,
                                              std::string_view tsid, std::string_view nid,
                                              std::string_view nameSpace, bool fromBouquetList);

// "1:0:type:SID:TSID:NID:namespace:0:0:0:", upper-case hexadecimal without leading zeros.
std::string ServiceReference(const ZapTarget& t);
// The reference of settings versions 2 and 3: "SID:namespace(8 digits):TSID:NID:type".
std::string OldServiceReference(const ZapTarget& t);

}  // namespace kestrova
