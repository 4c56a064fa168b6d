/*
 * Picks what happens on the receiver after a send, words it for the closing box and starts it.
 * ChooseQuickAction reduces the switches to one action; giving that same action to
 * QuickActionClosingText and StartQuickAction keeps the box and the deed in step.
 */
#include "SendFollowUp.h"

#include "WebActions.h"

namespace kestrova {

bool AutoReloadAfterSend(int settingsVersion, bool autoReloadTicked) {
    return autoReloadTicked && settingsVersion > 2;
}

QuickAction ChooseQuickAction(const QuickActionOptions& o) {
    // The order of the tests is the priority: with reload and reboot both on, the result is
    // Reload. The nothing switch is not read, as no other switch being on gives the same result.
    if (o.reload) return QuickAction::Reload;
    if (o.reboot) return QuickAction::Reboot;
    if (o.customCommand) return QuickAction::CustomCommand;
    return QuickAction::Nothing;
}

std::string QuickActionClosingText(UiPort& ui, QuickAction action, const std::string& userTelnetCmd) {
    switch (action) {
        case QuickAction::Reload:
            return ui.tr("and a reload command is issued.");
        case QuickAction::Reboot:
            return ui.tr("and a reboot command is issued.");
        case QuickAction::CustomCommand:
            return ui.tr("and custom command \"%\" is issued", {userTelnetCmd});
        case QuickAction::Nothing:
            break;
    }
    return ui.tr(
        "but NO further reload or reboot command was issued (as is configured on the options panel).");
}

std::string QuickUploadClosingMessage(std::string_view successMessage, std::string_view closingText) {
    std::string s(successMessage);
    // back() needs a non-empty string. "Sent." with "and a reload command is issued." becomes
    // "Sent and a reload command is issued."
    if (!s.empty() && s.back() == '.') s.pop_back();
    s += ' ';
    s += closingText;
    return s;
}

TelnetEndpoint TelnetEndpointFor(const WebSettings& s) {
    return TelnetEndpoint{s.host, s.telnetPort};
}

TelnetParams TelnetParamsFor(const WebSettings& s, std::string userTelnetCmd, std::string commandPrompt,
                             std::string remotePathPicons) {
    return TelnetParams{s.user, s.password, std::move(userTelnetCmd), std::move(commandPrompt),
                        std::move(remotePathPicons)};
}

void StartQuickAction(QuickAction action, ReceiverLink link, UiPort& ui, ReceiverLogSink* ftpLog,
                      const FollowUpContext& context, std::function<void()> finished) {
    switch (action) {
        case QuickAction::Reload:
            // The success flag is ignored, so finished also runs when the reload reports a
            // failure.
            StartReload(link.web, ui, ftpLog, context.settings, context.settingsVersion, context.blackList,
                        [finished](bool) {
                            if (finished) finished();
                        });
            return;
        case QuickAction::Reboot:
        case QuickAction::CustomCommand:
            // A runner that is still busy refuses the command and calls finished before start
            // returns.
            link.telnet.start(
                ui, ftpLog, TelnetEndpointFor(context.settings),
                action == QuickAction::Reboot ? TelnetCommand::Reboot : TelnetCommand::UserCommand,
                context.telnet, context.limits, [finished](const TelnetOutcome&) {
                    if (finished) finished();
                });
            return;
        case QuickAction::Nothing:
            break;
    }
    // Runs inside this call, so the caller must be ready for finished before StartQuickAction
    // returns.
    if (finished) finished();
}

}  // namespace kestrova
