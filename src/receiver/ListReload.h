#pragma once
// Making the receiver reload its lists through the web interface: the three reload requests of
// settings versions 3 and 4, or the two older requests of version 2.
#include <string>
#include <vector>

#include "ReceiverLog.h"
#include "WebClient.h"
#include "WebCommands.h"
#include "WebSettings.h"

namespace kestrova {

// The lines written before the reload starts.
std::vector<ReceiverLine> ReloadIntroLines(int settingsVersion);

struct ReloadOutcome {
    std::vector<ReceiverLine> lines;
    bool failed = false;        // the receiver did not take the lists: the caller shows ReloadFailedBox
    bool loginRefused = false;  // the web interface answered 401
};

// The reload itself (blocking); blackList names the lock list "blacklist", else "whitelist".
ReloadOutcome ReloadLists(const WebSettings& s, int settingsVersion, bool blackList, WebSession& session);

// The time-outs: versions 3 and 4 2500 ms to connect and 4000 ms to read; version 2 waits minutes
// for the receiver to finish reloading.
WebTimeouts ReloadTimeouts(int settingsVersion);

// On the UI thread: the outcome's lines and, when it failed, the error box.
void ReportReload(UiPort& ui, ReceiverLogSink* ftpLog, const ReloadOutcome& outcome);

}  // namespace kestrova
