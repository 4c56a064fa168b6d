/*
 * Turns user commands and refreshes into sequences of blocking requests and packs the replies into
 * plain results for the UI thread. MakeRequest builds a WebCall, a WebClient sends it, and
 * ReplyText picks the values out of the body. WebSession is the shared state: FetchSessionId fills
 * its id, which the later "/web/" requests carry, so it has to run before them. Refresh does not
 * fetch first; it uses the id left there and gets a new one when its first request fails. Zap and
 * a successful MuteToggle end in a refresh, so their results show the receiver's state after the
 * command.
 */
#include "WebCommands.h"

#include <algorithm>

#include "WebReply.h"

namespace kestrova {

// A failure leaves the id empty, so an old id is not sent again. Only a 404 stops later calls from
// asking; after a time-out, say, the next call tries once more.
void FetchSessionId(WebClient& client, WebSession& session) {
    if (session.noSessionEndpoint) {
        session.id.clear();
        return;
    }
    HttpResult r = client.send(MakeRequest(WebRequest::Session), {});
    if (r.status == 404) session.noSessionEndpoint = true;
    std::string id = r.ok ? ReplyText(r.body, "e2sessionid") : std::string();
    session.id = id == "0" ? std::string() : id;
}

namespace {

// The refresh from step 4 on, through a client the caller made.
void RefreshReachable(WebClient& client, const RefreshOptions& o, WebSession& session, ActiveServiceView& v) {
    v.showMain = true;
    HttpResult service = client.send(MakeRequest(WebRequest::ActiveService), session.id);
    // The new id serves the next refresh: nothing is repeated here, and the view goes back with
    // showMain alone set.
    if (!service.ok) {
        FetchSessionId(client, session);
        return;
    }
    v.zapInfo = " " + o.profileName + ": " + ReplyText(service.body, "e2servicename");

    HttpResult vol = client.send(MakeRequest(WebRequest::VolumeState), session.id);
    // The fields not yet set stay empty, so volume, mute buttons and signal keep their old state
    // while the new service name is still shown.
    if (!vol.ok) return;
    std::string muted = ReplyText(vol.body, "e2ismuted");
    // Other text or a missing element leaves muted unset, which differs from false: the buttons
    // then stay as they are.
    if (muted == "True") v.muted = true;
    if (muted == "False") v.muted = false;
    v.volume = VolumeValue(ReplyText(vol.body, "e2current"));

    if (!o.showSignalStrength) {
        v.signalVisible = false;
        return;
    }
    // Set before the request, so that a failed signal request still leaves the label visible, with
    // the text it had.
    v.signalVisible = true;
    HttpResult signal = client.send(MakeRequest(WebRequest::Signal), session.id);
    if (!signal.ok) return;
    v.signalText = " (" + SignalValue(ReplyText(signal.body, "e2snrdb")) + ")";
}

ActiveServiceView Refresh(const WebSettings& s, const RefreshOptions& o, WebSession& session,
                          WebClient* client) {
    ActiveServiceView v;
    if (!o.showActiveService || !ProbeReachable(s)) {
        v.hideAll = true;
        return v;
    }
    // The probe has run by now, so an unreachable receiver hides the controls in the other
    // versions too; a reachable one gives an empty view, which changes nothing.
    if (o.settingsVersion != 4) return v;
    if (client) {
        RefreshReachable(*client, o, session, v);
    } else {
        WebClient own(s, kDefaultWebTimeouts, session.gate);
        RefreshReachable(own, o, session, v);
    }
    return v;
}

}  // namespace

ActiveServiceView RefreshActiveService(const WebSettings& s, const RefreshOptions& o, WebSession& session) {
    return Refresh(s, o, session, nullptr);
}

bool ZapAllowed(UiPort& ui, size_t selectedRows, bool enableZap, ZapList list, char entryKind) {
    if (selectedRows != 1) return false;
    // Each refusal returns at once, so at most one box appears, and a disabled zap is reported
    // before the kind of entry is looked at.
    if (!enableZap) {
        ui.message(
            BoxKind::Info,
            ui.tr("The ZAP function is currently disabled.~To use this function, go to the options panel, "
                  "enter the IP address of your Dreambox and enable the ZAP function."));
        return false;
    }
    if (list == ZapList::BouquetContents) {
        if (entryKind == 'm' || entryKind == 'f') {
            ui.message(BoxKind::Info, ui.tr("You can not ZAP to a marker."));
            return false;
        }
        if (entryKind == 'x' || entryKind == 'y') {
            ui.message(BoxKind::Info, ui.tr("You can not ZAP to a streaming service."));
            return false;
        }
    }
    return true;
}

// These limits cover the session fetch as well, since Zap sends it through the same client.
WebTimeouts ZapTimeouts(int settingsVersion) {
    if (settingsVersion == 4) return {3000, 5000};
    return {1000, kDefaultWebTimeouts.readMs};
}

ZapOutcome Zap(const WebSettings& s, int settingsVersion, const ZapTarget& target,
               const RefreshOptions& refresh, WebSession& session) {
    ZapOutcome out;
    WebRequest kind;
    {
        // The inner block frees this client, and its zap time-outs with it, before the refresh
        // makes its own client with the default ones.
        WebClient client(s, ZapTimeouts(settingsVersion), session.gate);
        HttpResult r;
        if (settingsVersion == 4) {
            kind = WebRequest::ZapV4;
            FetchSessionId(client, session);
            r = client.send(MakeRequest(kind, ServiceReference(target)), session.id);
        } else {
            kind = WebRequest::ZapOld;
            r = client.send(MakeRequest(kind, OldServiceReference(target)), {});
        }
        out.reply = r.replyOrError();
        // Taken from the zap request itself; a 401 to the session fetch only leaves the id empty.
        out.loginRefused = r.status == 401;
    }
    out.success = ReplySucceeds(kind, out.reply);
    // Runs after a failed zap too. It goes by refresh.settingsVersion, not by the settingsVersion
    // parameter, so a caller has to set both.
    out.view = RefreshActiveService(s, refresh, session);
    return out;
}

void ReportZap(UiPort& ui, const ZapOutcome& outcome, ZapList list, bool noErrorCheck) {
    ui.logTr('i', "Network response: %", {outcome.reply});
    if (outcome.success) return;
    if (outcome.loginRefused) ui.logTr('e', kWebLoginRefused);
    ui.logTr('w', "The ZAP command did not receive the normal 0 returncode from the Dreambox.");
    // Drops just the box; the log lines above are already written.
    if (noErrorCheck) return;
    if (list == ZapList::Services) {
        ui.message(BoxKind::Error, ui.tr("ZAP command failed. See log for more information."));
    } else {
        ui.message(BoxKind::Error,
                   ui.tr("ZAP command failed. See log for more information.~Check IP address, "
                         "HTTP Port, username and password."));
    }
}

// Limits only the end it moves towards: 98 up gives min(103, 100) = 100, and 3 down gives max(-2,
// 0) = 0.
int SteppedVolume(int current, bool up) {
    return up ? std::min(current + 5, 100) : std::max(current - 5, 0);
}

std::optional<int> VolumeStep(const WebSettings& s, bool up, WebSession& session) {
    WebClient client(s, kDefaultWebTimeouts, session.gate);
    FetchSessionId(client, session);
    HttpResult state = client.send(MakeRequest(WebRequest::VolumeState), session.id);
    if (!state.ok) return std::nullopt;
    auto v = VolumeValue(ReplyText(state.body, "e2current"));
    if (!v) return std::nullopt;
    // The step starts from the volume just read, not from the gauge: a reply of 50 with up sends
    // "set=set55". The result is the value the receiver reports back, which need not be this
    // target.
    const int target = SteppedVolume(*v, up);
    HttpResult set = client.send(MakeRequest(WebRequest::VolumeSet, std::to_string(target)), session.id);
    if (!set.ok) return std::nullopt;
    return VolumeValue(ReplyText(set.body, "e2current"));
}

std::optional<ActiveServiceView> MuteToggle(const WebSettings& s, const RefreshOptions& refresh,
                                            WebSession& session) {
    WebClient client(s, kDefaultWebTimeouts, session.gate);
    FetchSessionId(client, session);
    // The content of the reply is not read: the new mute state comes from the volume request of
    // the refresh, which shares this client and the id just fetched.
    if (!client.send(MakeRequest(WebRequest::MuteToggle), session.id).ok) return std::nullopt;
    return Refresh(s, refresh, session, &client);
}

std::optional<Programme> ProgrammeNow(const WebSettings& s, const std::string& serviceReference,
                                      WebSession& session) {
    if (!ProbeReachable(s)) return std::nullopt;
    WebClient client(s, kDefaultWebTimeouts, session.gate);
    FetchSessionId(client, session);
    HttpResult r = client.send(MakeRequest(WebRequest::ProgrammeNow, serviceReference), session.id);
    if (!r.ok) return std::nullopt;
    // From here on there is a result: an element missing from the reply gives an empty field, not
    // nullopt.
    Programme p;
    p.title = ProgrammeValue(ReplyText(r.body, "e2eventtitle"));
    p.description = ProgrammeValue(ReplyText(r.body, "e2eventdescription"));
    p.extendedDescription = ProgrammeValue(ReplyText(r.body, "e2eventdescriptionextended"));
    return p;
}

}  // namespace kestrova
