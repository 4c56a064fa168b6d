/*
 * Asks the receiver over its web interface to reload its lists and collects the log lines and the
 * verdict in a ReloadOutcome. ReloadLists picks the path by settings version: three independent
 * requests from version 3 on, two dependent ones below that. The blocking part touches no window;
 * ReportReload afterwards writes the lines and shows the box on the UI thread.
 */
#include "ListReload.h"

namespace kestrova {

std::vector<ReceiverLine> ReloadIntroLines(int settingsVersion) {
    std::vector<ReceiverLine> lines{Line('i', "Sending Reload commands.")};
    if (settingsVersion < 3) {
        lines.push_back(
            Line('i', "This might take up to a few minutes to let the Dreambox complete the reloading."));
    }
    return lines;
}

// Below version 3 a reply may take up to 180000 ms, three minutes, because the receiver answers
// late; the connect keeps the default limit, so an absent box is still noticed early.
WebTimeouts ReloadTimeouts(int settingsVersion) {
    if (settingsVersion >= 3) return {2500, 4000};
    return {kDefaultWebTimeouts.connectMs, 180000};
}

namespace {

// A warning in red, for the satellite and lock reloads, whose failure does not fail the whole
// reload.
ReceiverLine Soft(std::string english, std::vector<std::string> args = {}) {
    ReceiverLine l = Line('w', std::move(english), std::move(args));
    l.colour = LineColour::Red;
    return l;
}

// The session id is fetched before the first request, as each of the three sends it. Success of
// the whole hangs on the services reload alone.
void ReloadWeb(const WebSettings& s, bool blackList, WebSession& session, ReloadOutcome& out) {
    WebClient client(s, ReloadTimeouts(4), session.gate);
    FetchSessionId(client, session);
    bool refused = false;
    // Sends one request and judges its reply text; a 401 is remembered in refused, since the
    // returned bool cannot tell it from another failure.
    auto reply = [&](WebRequest kind) {
        HttpResult r = client.send(MakeRequest(kind), session.id);
        refused = refused || r.status == 401;
        return ReplySucceeds(kind, r.replyOrError());
    };
    const bool services = reply(WebRequest::ReloadServices);
    // A refused login is said as such, not as modes the box lacks or a connection that failed.
    if (refused) {
        out.lines.push_back(Line('e', std::string(kWebLoginRefused)));
        out.failed = true;
        out.loginRefused = true;
        return;
    }
    if (services) out.lines.push_back(Line('i', "Reload of lamedb and userbouquets succeded."));

    if (reply(WebRequest::ReloadSatellites)) {
        out.lines.push_back(Line('i', "Reload of satellites.xml succeded."));
    } else {
        out.lines.push_back(Soft("Reload of satellites.xml failed, mode 3 not supported by your box."));
    }

    const std::string lockName = blackList ? "blacklist" : "whitelist";
    if (reply(WebRequest::ReloadLock)) {
        out.lines.push_back(Line('i', "Reload of % succeded.", {lockName}));
    } else {
        out.lines.push_back(Soft("Reload of % failed, mode 4 not supported by your box.", {lockName}));
    }
    // If services reload but satellites.xml does not, the outcome still counts as success, with
    // one red line.
    out.failed = !services;
}

// One step of the older reload, with its own client and an empty session argument. The raw reply
// is logged whether or not it counts as success.
bool ReloadOld(const WebSettings& s, WebRequest kind, CertificateGate* gate, ReloadOutcome& out) {
    WebClient client(s, ReloadTimeouts(2), gate);
    const HttpResult r = client.send(MakeRequest(kind), {});
    const std::string reply = r.replyOrError();
    out.lines.push_back(Line('i', "Network response: %", {reply}));
    if (r.status == 401) {
        out.lines.push_back(Line('e', std::string(kWebLoginRefused)));
        out.loginRefused = true;
    }
    return ReplySucceeds(kind, reply);
}

}  // namespace

ReloadOutcome ReloadLists(const WebSettings& s, int settingsVersion, bool blackList, WebSession& session) {
    ReloadOutcome out;
    if (settingsVersion >= 3) {
        ReloadWeb(s, blackList, session, out);
    } else {
        bool ok = ReloadOld(s, WebRequest::ReloadSettingsV2, session.gate, out);
        // The bouquets are requested only once the settings step has succeeded; either failure
        // fails the whole.
        if (ok) {
            out.lines.push_back(Line('i', "First of two steps completed."));
            ok = ReloadOld(s, WebRequest::ReloadBouquetsV2, session.gate, out);
            if (ok) {
                out.lines.push_back(Line('i', "Second of two steps completed."));
                out.lines.push_back(Line('i', "Reload command ready."));
            }
        }
        out.failed = !ok;
    }
    // A refused login already has its own line, and this one would send the user looking for a
    // network fault.
    if (out.failed && !out.loginRefused) {
        out.lines.push_back(Line(
            'e', "Could not connect to Dreambox on IP adress %, check the IP address and/or your network.",
            {s.host}));
    }
    return out;
}

void ReportReload(UiPort& ui, ReceiverLogSink* ftpLog, const ReloadOutcome& outcome) {
    // The lines go out before the box, since its text points the user to the log.
    WriteLines(ui, ftpLog, outcome.lines);
    if (outcome.failed) {
        ui.message(BoxKind::Error,
                   ui.tr("Sending reload command failed. See the log for more information.~~Reboot "
                         "the Dreambox by hand to activate the new settings."));
    }
}

}  // namespace kestrova
