#pragma once
// What makes the receiver take a sent file-set: the list reload after a send, and the fast upload's
// quick action (reload, reboot or the user's telnet command).
#include <functional>
#include <string>

#include "FtpTransfer.h"
#include "ListReload.h"
#include "TelnetClient.h"
#include "WebWorker.h"

namespace kestrova {

// After a successful send, with "Auto Reload Settings Enigma2" ticked, the lists are reloaded in
// settings versions 3 and 4 only.
bool AutoReloadAfterSend(int settingsVersion, bool autoReloadTicked);

struct QuickActionOptions {
    bool reload = true;          // "QuickFTP Reload"
    bool reboot = false;         // "QuickFTP Reboot"
    bool customCommand = false;  // "QuickFTP Custom Command"
    bool nothing = false;        // "QuickFTP Nothing"
};

// The first switch that is on, in the order reload, reboot, user command; else nothing.
QuickAction ChooseQuickAction(const QuickActionOptions& o);

// The closing text of the fast upload's box for the action.
std::string QuickActionClosingText(UiPort& ui, QuickAction action, const std::string& userTelnetCmd);
// The box: the success message without its full stop, a blank and the closing text.
std::string QuickUploadClosingMessage(std::string_view successMessage, std::string_view closingText);

// The telnet side of the connection values.
TelnetEndpoint TelnetEndpointFor(const WebSettings& s);
TelnetParams TelnetParamsFor(const WebSettings& s, std::string userTelnetCmd, std::string commandPrompt,
                             std::string remotePathPicons);

struct ReceiverLink {
    WebWorker& web;
    TelnetRunner& telnet;
};

struct FollowUpContext {
    WebSettings settings;
    int settingsVersion = 4;
    bool blackList = false;
    TelnetParams telnet;
    TelnetLimits limits;
};

// Starts the action (the reload on the web worker, reboot and user command through telnet);
// finished runs on the UI thread when it is over (at once for Nothing).
void StartQuickAction(QuickAction action, ReceiverLink link, UiPort& ui, ReceiverLogSink* ftpLog,
                      const FollowUpContext& context, std::function<void()> finished);

}  // namespace kestrova
