/*
 * Splits each web command into a request that the worker runs with a WebSession and a second
 * callback that reports the outcome and then calls finished. The callbacks hold ui by reference
 * and ftpLog as a plain pointer, so both objects must outlive a command that is still running.
 */
#include "WebActions.h"

namespace kestrova {

void StartZap(WebWorker& worker, UiPort& ui, ZapCommand command,
              std::function<void(const ActiveServiceView&)> applyView,
              std::function<void(bool success)> finished) {
    ui.setToolbarEnabled(false);
    ui.logTr('i', "Processing ZAP command for service: %", {command.caption});
    // Copied out first, because command is moved into the request callback while the reporting
    // callback needs these two values as well.
    const ZapList list = command.list;
    const bool noErrorCheck = command.noErrorCheck;
    worker.run<ZapOutcome>(
        [command = std::move(command)](WebSession& session) {
            return Zap(command.settings, command.settingsVersion, command.target, command.refresh, session);
        },
        [&ui, list, noErrorCheck, applyView = std::move(applyView),
         finished = std::move(finished)](ZapOutcome outcome) {
            if (applyView) applyView(outcome.view);
            ui.setToolbarEnabled(true);
            ReportZap(ui, outcome, list, noErrorCheck);
            if (finished) finished(outcome.success);
        });
}

void StartReload(WebWorker& worker, UiPort& ui, ReceiverLogSink* ftpLog, WebSettings settings,
                 int settingsVersion, bool blackList, std::function<void(bool ok)> finished) {
    WriteLines(ui, ftpLog, ReloadIntroLines(settingsVersion));
    worker.run<ReloadOutcome>(
        [settings = std::move(settings), settingsVersion, blackList](WebSession& session) {
            // Works on its own copies of the settings, so later changes by the caller do not reach
            // a running reload.
            return ReloadLists(settings, settingsVersion, blackList, session);
        },
        [&ui, ftpLog, finished = std::move(finished)](ReloadOutcome outcome) {
            ReportReload(ui, ftpLog, outcome);
            if (finished) finished(!outcome.failed);
        });
}

}  // namespace kestrova
