#pragma once
// The hint over the player's video panel: the current programme of the streamed service, fetched
// from the receiver's web interface on the web worker, and the programme label beside the stream's
// name.
#include <optional>
#include <string>

#include "WebCommands.h"
#include "WebSettings.h"

namespace kestrova {

// The probe of the hint waits 500 ms for the web interface's port.
inline constexpr long kProgrammeHintProbeMs = 500;
// While the pointer stays on the panel the hint is asked for again this often.
inline constexpr int kProgrammeHintReaskMs = 1500;

struct ProgrammeFetch {
    bool reachable = false;
    std::optional<Programme> programme;  // none: the request failed
};

// Blocking: runs on the web worker. The probe, then the session id and the programme-now request.
ProgrammeFetch FetchProgramme(const WebSettings& s, const std::string& serviceReference, WebSession& session);

// What the panel's hint and the programme label become.
struct ProgrammeHint {
    bool changeHint = false;  // false: a failed request keeps the hint text and the label
    std::string hint;         // title, then the description and the extended one after blank lines
    bool changeLabel = false;
    std::string label;  // " - " + the title, empty without a title
};
ProgrammeHint MakeProgrammeHint(const ProgrammeFetch& fetch);

}  // namespace kestrova
