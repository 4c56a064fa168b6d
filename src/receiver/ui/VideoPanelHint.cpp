/*
 * Fetches a service's current programme on the web worker and turns the result into up to two
 * signals, with pending_ held from request to result.
 */
#include "VideoPanelHint.h"

#include <memory>

namespace kestrova::ui {

namespace {
QString FromBytes(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

VideoPanelHint::VideoPanelHint(WebWorker& worker, QObject* parent) : QObject(parent), worker_(worker) {}

void VideoPanelHint::request(const WebSettings& settings, const std::string& serviceReference) {
    if (pending_) return;
    pending_ = true;
    std::weak_ptr<bool> alive = alive_;
    worker_.run<ProgrammeFetch>(
        [settings, serviceReference](WebSession& session) {
            return FetchProgramme(settings, serviceReference, session);
        },
        [this, alive](ProgrammeFetch fetch) {
            // Tested before a member is touched, because the captured this dangles once the object
            // and its alive_ are gone.
            if (alive.expired()) return;
            // Cleared before the signals, so a connected slot may already start the next request.
            pending_ = false;
            const ProgrammeHint hint = MakeProgrammeHint(fetch);
            if (hint.changeLabel) emit streamEventChanged(FromBytes(hint.label));
            if (hint.changeHint) emit hintChanged(FromBytes(hint.hint));
        });
}

}  // namespace kestrova::ui
