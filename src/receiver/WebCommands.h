#pragma once
// The commands of the web interface: the session id, the zap, the active-service refresh, volume and
// mute, and the current programme. These functions block; the WebWorker runs them and hands their
// results to the UI thread, which applies them to the controls.
#include <optional>
#include <string>

#include "UiPort.h"
#include "WebClient.h"
#include "WebRequests.h"
#include "WebSettings.h"

namespace kestrova {

// WebSessionID: empty when there is none. Lives on the worker that runs the requests.
struct WebSession {
    std::string id;
    // The receiver has no session endpoint (it answered 404): not asked again.
    bool noSessionEndpoint = false;
    // Decides on a refused certificate for the requests of this session (the worker's; null: fail).
    CertificateGate* gate = nullptr;
};

// What a refused web login says, in place of the failures it causes.
inline constexpr std::string_view kWebLoginRefused =
    "The Dreambox web interface refused the login. Check username and password on the options panel.";

// Refreshes the session id through the client: the <e2sessionid> value, empty for "0", a missing
// value or a failed request.
void FetchSessionId(WebClient& client, WebSession& session);

// ---- Active service, volume, mute and signal ----

struct RefreshOptions {
    bool showActiveService = false;   // ShowActiveService
    bool showSignalStrength = false;  // ShowSignalStrength
    int settingsVersion = 4;
    std::string profileName;  // ProfilesName
};

// What a refresh changes on the active-service line; an empty optional leaves a control as it is.
struct ActiveServiceView {
    bool hideAll = false;                // hide all eight controls
    bool showMain = false;               // show VolumeUp, VolumeDown, Volume, ZapInfo and _ZapInfo
    std::optional<std::string> zapInfo;  // text of _ZapInfo: " " + profile + ": " + service name
    std::optional<bool> muted;           // true shows MuteOff and hides MuteOn, false the other way
    std::optional<int> volume;           // gauge position
    std::optional<bool> signalVisible;
    std::optional<std::string> signalText;  // " (" + value + ")"
};

// The active-service refresh; silent on every failure.
ActiveServiceView RefreshActiveService(const WebSettings& s, const RefreshOptions& o, WebSession& session);

// ---- Zap ----

enum class ZapList { Services, BouquetContents };

// Steps before a zap, on the UI thread: nothing unless exactly one row is selected, the disabled box,
// and no zap to a marker ("m", "f") or a stream entry ("x", "y") of the bouquet contents.
// entryKind is the bouquet entry's kind (ignored for the services list). True when the zap may go on.
bool ZapAllowed(UiPort& ui, size_t selectedRows, bool enableZap, ZapList list, char entryKind);

struct ZapOutcome {
    std::string reply;  // the reply, or the failure's text
    bool success = false;
    bool loginRefused = false;  // the receiver answered 401
    ActiveServiceView view;     // the refresh after the zap
};

// The zap request (fresh session id in version 4) and the refresh after it.
ZapOutcome Zap(const WebSettings& s, int settingsVersion, const ZapTarget& target,
               const RefreshOptions& refresh, WebSession& session);

// The time-outs of the zap: version 4 3000 ms to connect and 5000 ms to read, else 1000 ms to connect.
WebTimeouts ZapTimeouts(int settingsVersion);

// After the zap, on the UI thread: the response line, and on failure the warning and (unless
// "Disable ZAP Error Checking") the error box of the list the zap came from.
void ReportZap(UiPort& ui, const ZapOutcome& outcome, ZapList list, bool noErrorCheck);

// ---- Volume and mute (settings version 4) ----

// The stepped volume: down 5 but not below 0, up 5 but not above 100.
int SteppedVolume(int current, bool up);

// A volume step; the new gauge position, nullopt when a request failed or the value is not a number.
std::optional<int> VolumeStep(const WebSettings& s, bool up, WebSession& session);

// The mute toggle; when it got a reply, the refresh that shows the button of the new state.
std::optional<ActiveServiceView> MuteToggle(const WebSettings& s, const RefreshOptions& refresh,
                                            WebSession& session);

// ---- Current programme ----

struct Programme {
    std::string title;  // with the entity replacements
    std::string description;
    std::string extendedDescription;
};

// Probe, fresh session id, the programme-now request; nullopt (and no message) on any failure.
std::optional<Programme> ProgrammeNow(const WebSettings& s, const std::string& serviceReference,
                                      WebSession& session);

}  // namespace kestrova
