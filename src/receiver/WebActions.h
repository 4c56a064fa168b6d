#pragma once
// The web commands as the windows start them: the UI-thread steps before and after, the requests on
// the worker.
#include <functional>
#include <string>

#include "ListReload.h"
#include "ReceiverLog.h"
#include "WebCommands.h"
#include "WebWorker.h"

namespace kestrova {

struct ZapCommand {
    WebSettings settings;
    int settingsVersion = 4;
    ZapTarget target;
    std::string caption;  // the row's caption, for the log
    ZapList list = ZapList::Services;
    bool noErrorCheck = false;  // ZAPNoErrorCheck
    RefreshOptions refresh;
};

// Disables the toolbar and logs the zap; the worker zaps and refreshes; then, on the UI thread,
// applyView gets the refresh, the toolbar is enabled again and the outcome is reported.
// finished (may be empty) runs last, on every path.
void StartZap(WebWorker& worker, UiPort& ui, ZapCommand command,
              std::function<void(const ActiveServiceView&)> applyView,
              std::function<void(bool success)> finished);

// Logs the reload's first lines, reloads on the worker and reports; finished gets whether it worked.
void StartReload(WebWorker& worker, UiPort& ui, ReceiverLogSink* ftpLog, WebSettings settings,
                 int settingsVersion, bool blackList, std::function<void(bool ok)> finished);

}  // namespace kestrova
