/*
 * Asks the receiver for a service's current programme and turns the answer into hint and label
 * text. FetchProgramme blocks on the network; MakeProgrammeHint works only on its result. An
 * unreachable receiver empties the hint but keeps the label, while a failed request changes
 * neither.
 */
#include "ProgrammeHint.h"

#include "WebClient.h"

namespace kestrova {

namespace {

// Titles come decoded for a label that doubles "&"; hints are plain text.
std::string SingleAmpersands(std::string s) {
    // The search resumes behind the ampersand that was kept, so four in a row become two and not
    // one.
    for (size_t at = s.find("&&"); at != std::string::npos; at = s.find("&&", at + 1))
        s.erase(at, 1);
    return s;
}

}  // namespace

ProgrammeFetch FetchProgramme(const WebSettings& s, const std::string& serviceReference,
                              WebSession& session) {
    ProgrammeFetch f;
    f.reachable = ProbeReachable(s, kProgrammeHintProbeMs);
    if (f.reachable) f.programme = ProgrammeNow(s, serviceReference, session);
    return f;
}

ProgrammeHint MakeProgrammeHint(const ProgrammeFetch& fetch) {
    ProgrammeHint h;
    if (!fetch.reachable) {
        h.changeHint = true;
        return h;
    }
    if (!fetch.programme) return h;
    const Programme& p = *fetch.programme;
    const std::string title = SingleAmpersands(p.title);
    h.changeHint = true;
    h.hint = title;
    if (!p.description.empty()) h.hint += "\n\n" + p.description;
    if (!p.extendedDescription.empty()) h.hint += "\n\n" + p.extendedDescription;
    h.changeLabel = true;
    if (!title.empty()) h.label = " - " + title;
    return h;
}

}  // namespace kestrova
