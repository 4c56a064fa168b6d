// The web interface's rules that need no receiver: addresses, the request table, reply values and
// decoding, service references, the volume step, the timers and the zap's boxes.
#include <gtest/gtest.h>

#include "ActiveServiceSchedule.h"
#include "ListReload.h"
#include "SendFollowUp.h"
#include "TestSupport.h"
#include "WebCommands.h"
#include "WebReply.h"
#include "WebRequests.h"
#include "WebTelnetPeers.h"

namespace kestrova {
namespace {

// Sets the fields that decide the address and leaves the others at their defaults. The port is
// kept as text, as it is in the settings, so that invalid input can be passed too.
WebSettings Settings(std::string host, std::string port, bool ssl, bool ipv6) {
    WebSettings s;
    s.host = std::move(host);
    s.httpPort = std::move(port);
    s.ssl = ssl;
    s.ipv6 = ipv6;
    return s;
}

// SSL picks the scheme and the IPv6 flag puts the host in brackets, which a URL needs to tell the
// colons of the address from the one before the port. The port is written out even where it is the
// default for the scheme, as 80 and 443 show.
TEST(WebAddress, BaseAddressFollowsSslAndIpv6) {
    EXPECT_EQ(BaseAddress(Settings("fe80::1", "80", false, true)), "http://[fe80::1]:80");
    EXPECT_EQ(BaseAddress(Settings("192.168.0.5", "443", true, false)), "https://192.168.0.5:443");
    EXPECT_EQ(BaseAddress(Settings("::1", "8080", true, true)), "https://[::1]:8080");
    // The port has to be a number from 1 to 65535. The first value ends in the letter o, not in a
    // zero, and must be refused as a whole instead of being read as 8.
    EXPECT_EQ(HttpPortNumber(Settings("h", "8o", false, false)), std::nullopt);
    EXPECT_EQ(HttpPortNumber(Settings("h", "0", false, false)), std::nullopt);
    EXPECT_EQ(HttpPortNumber(Settings("h", "65535", false, false)), 65535);
}

TEST(WebRequestTable, PathsMethodsAndSessionKey) {
    const WebSettings s = Settings("10.0.0.2", "80", false, false);
    struct Case {
        WebRequest kind;
        std::string arg;
        bool post;
        std::string withId;  // the address with the session id abc
    };
    const std::string b = "http://10.0.0.2:80";
    // The session id joins with a question mark when the path has no query yet and with an
    // ampersand when it has one, as in /web/subservices?sessionid=abc and
    // /web/vol?set=state&sessionid=abc. The request that fetches the session carries none, and
    // neither do the /cgi-bin/ ones, which are also the ones that do not use POST.
    const Case cases[] = {
        {WebRequest::Session, "", true, b + "/web/session"},
        {WebRequest::ActiveService, "", true, b + "/web/subservices?sessionid=abc"},
        {WebRequest::VolumeState, "", true, b + "/web/vol?set=state&sessionid=abc"},
        {WebRequest::VolumeSet, "35", true, b + "/web/vol?set=set35&sessionid=abc"},
        {WebRequest::MuteToggle, "", true, b + "/web/vol?set=mute&sessionid=abc"},
        {WebRequest::Signal, "", true, b + "/web/signal?sessionid=abc"},
        {WebRequest::ZapV4, "1:0:1:A:B:C:D:0:0:0:", true,
         b + "/web/zap?sRef=1:0:1:A:B:C:D:0:0:0:&sessionid=abc"},
        {WebRequest::ZapOld, "A:0000000D:B:C:1", false, b + "/cgi-bin/switchService?A:0000000D:B:C:1"},
        {WebRequest::ProgrammeNow, "1:0:1:A:B:C:D:0:0:0:", true,
         b + "/web/epgservicenow?sRef=1:0:1:A:B:C:D:0:0:0:&sessionid=abc"},
        {WebRequest::ReloadServices, "", true, b + "/web/servicelistreload?mode=0&sessionid=abc"},
        {WebRequest::ReloadSatellites, "", true, b + "/web/servicelistreload?mode=3&sessionid=abc"},
        {WebRequest::ReloadLock, "", true, b + "/web/servicelistreload?mode=4&sessionid=abc"},
        {WebRequest::ReloadSettingsV2, "", false, b + "/cgi-bin/reloadSettings"},
        {WebRequest::ReloadBouquetsV2, "", false, b + "/cgi-bin/reloadUserBouquets"},
    };
    for (const Case& c : cases) {
        WebCall r = MakeRequest(c.kind, c.arg);
        // Names the path in the output of a failing case, as the loop would otherwise not show
        // which row it was.
        SCOPED_TRACE(r.path);
        EXPECT_EQ(r.post, c.post);
        EXPECT_EQ(RequestUrl(s, r, "abc"), c.withId);
        // An empty id appends nothing.
        EXPECT_EQ(RequestUrl(s, r, ""), b + r.path);
    }
    // A session id can only ever be one query value.
    EXPECT_EQ(RequestUrl(s, MakeRequest(WebRequest::Signal), "a&b c"), b + "/web/signal?sessionid=a%26b%20c");
}

TEST(WebRequestTable, SuccessRules) {
    struct Case {
        WebRequest kind;
        std::string reply;
        bool success;
    };
    // Version 4 zaps accept either a bare 0 or an e2state of True. The connection error contains
    // zeros and still counts as a failure, so the reply is not searched for the digit. The older
    // requests compare the whole reply, including case: "0" and "+ok" pass, while a trailing
    // newline or "+OK" does not.
    const Case cases[] = {
        {WebRequest::ZapV4, "0", true},
        {WebRequest::ZapV4, "<e2simplexmlresult><e2state>True</e2state></e2simplexmlresult>", true},
        {WebRequest::ZapV4, "<e2state>False</e2state>", false},
        {WebRequest::ZapV4, "Failed to connect to 10.0.0.2 port 80", false},
        {WebRequest::ZapOld, "0", true},
        {WebRequest::ZapOld, "0\n", false},
        {WebRequest::ZapOld, "True", false},
        {WebRequest::ReloadServices, "<e2state>True</e2state>", true},
        {WebRequest::ReloadSatellites, "<e2state>False</e2state>", false},
        {WebRequest::ReloadLock, "", false},
        {WebRequest::ReloadSettingsV2, "+ok", true},
        {WebRequest::ReloadSettingsV2, "+ok\n", false},
        {WebRequest::ReloadBouquetsV2, "+OK", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(ReplySucceeds(c.kind, c.reply), c.success);
    }
}

// The first complete element wins, so the body with 40 and 7 gives 40. A missing tag and an
// unclosed one both give an empty text, which a caller cannot tell from an empty element.
TEST(WebReply, TagValues) {
    const std::string body = "<a><e2current>40</e2current><e2current>7</e2current><e2open>x</a>";
    EXPECT_EQ(TagValue(body, "e2current"), "40");
    EXPECT_EQ(TagValue(body, "e2open"), "");     // no closing tag
    EXPECT_EQ(TagValue(body, "e2missing"), "");  // no tag
    // The search for the closing tag starts after the opening one. Otherwise the stray closing tag
    // at the front would be paired with the later opening tag.
    EXPECT_EQ(TagValue("</e2x>v<e2x>w</e2x>", "e2x"), "w");
    // White space around the value is kept here; SignalValue is what strips it for display.
    EXPECT_EQ(TagValue("<e2snrdb>\n\t\t12.5 dB\n\t</e2snrdb>", "e2snrdb"), "\n\t\t12.5 dB\n\t");
}

// Values are read as XML and decoded once; a reply that is not well-formed falls back to the tag
// search, decoded the same way.
TEST(WebReply, ValuesReadAsXml) {
    struct Case {
        std::string body, tag, value;
    };
    // The XML head stands in front of the well-formed cases. The two fallback bodies have none:
    // XML itself defines just five named entities, so &uuml; is an error to the parser while the
    // tag search decodes it to the UTF-8 bytes C3 BC.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const Case cases[] = {
        {head + "<e2servicelist><e2service><e2servicename>Sport &amp; More &lt;HD&gt;</e2servicename>"
                "</e2service></e2servicelist>",
         "e2servicename", "Sport & More <HD>"},
        {head + "<e2event><e2eventtitle>Tom &amp;amp; Jerry</e2eventtitle>"
                "<e2eventdescription>&quot;Live&quot; &#228;</e2eventdescription></e2event>",
         "e2eventdescription", "\"Live\" \xC3\xA4"},
        {head + "<e2event><e2eventtitle>Tom &amp;amp; Jerry</e2eventtitle></e2event>", "e2eventtitle",
         "Tom &amp; Jerry"},
        {head + "<a><e2snrdb>\n\t\t12.50 dB\n\t</e2snrdb></a>", "e2snrdb", "\n\t\t12.50 dB\n\t"},
        {head + "<a><e2title><![CDATA[a < b]]></e2title></a>", "e2title", "a < b"},
        {head + "<a><e2current>40</e2current></a>", "e2missing", ""},
        // Not well-formed (an undeclared entity, an unclosed element): the tag search.
        {"<a><e2servicename>M&uuml;nchen &amp; Co</e2servicename>", "e2servicename", "M\xC3\xBCnchen & Co"},
        {"<e2current>7</e2current><e2open>", "e2current", "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyText(c.body, c.tag), c.value) << c.body;
}

TEST(WebReply, NameDecodingAndValues) {
    struct Case {
        std::string in, out;
    };
    // Numeric references become UTF-8: 228 and hex E4 are the same character and give C3 A4, and
    // 1F4FA takes four bytes. Zero, a surrogate such as D800, a missing semicolon and an unknown
    // name leave the text as it was. The literal for "Straße" is split before its last letter
    // because a hex escape in C++ takes in as many hex digits as follow, and e is one.
    const Case cases[] = {
        {"Sport &amp; More", "Sport & More"},
        {"&lt;raw&gt; &quot;q&quot; &apos;a&apos;", "<raw> \"q\" 'a'"},
        {"&#228;&#xE4;&#x1F4FA;", "\xC3\xA4\xC3\xA4\xF0\x9F\x93\xBA"},
        // Not references: kept as text.
        {"&#0; &#xD800; &#12 &unknown;", "&#0; &#xD800; &#12 &unknown;"},
        {"M&uuml;nchen &Ouml;sterreich Stra&szlig;e",
         "M\xC3\xBCnchen \xC3\x96sterreich Stra\xC3\x9F"
         "e"},
        {"&auml;&Auml;&ouml;&Uuml;", "\xC3\xA4\xC3\x84\xC3\xB6\xC3\x9C"},
        // One pass: an escaped entity stays as its text.
        {"&amp;auml;", "&auml;"},
        {"&amp;lt;", "&lt;"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeReplyEntities(c.in), c.out) << c.in;
    // The exact word None stands for no programme and becomes empty. The comparison is
    // case-sensitive, so a programme called "none" keeps its title.
    EXPECT_EQ(ProgrammeValue("None"), "");
    EXPECT_EQ(ProgrammeValue("none"), "none");
    EXPECT_EQ(VolumeValue("40"), 40);
    EXPECT_EQ(VolumeValue(" 7 "), 7);
    // Blanks around the number are allowed, but anything else in the text makes it invalid. An
    // empty result keeps "no volume known" apart from a volume of 0.
    EXPECT_EQ(VolumeValue("4o"), std::nullopt);
    EXPECT_EQ(VolumeValue(""), std::nullopt);
    // Line feeds and tabs are taken out, while the blank inside the value and the carriage return
    // stay.
    EXPECT_EQ(SignalValue("\n\t\t12.50 dB\r\n\t"), "12.50 dB\r");
}

TEST(ZapReference, NewAndOldForms) {
    // Services list: namespace without leading zeros; a negative one as its 32-bit pattern.
    auto t = ZapTargetFromColumns("1", "10301", "1019", "1", "-286392320", false);
    ASSERT_TRUE(t);
    EXPECT_EQ(ServiceReference(*t), "1:0:1:283D:3FB:1:EEEE0000:0:0:0:");
    auto l = ZapTargetFromColumns("25", "10301", "1019", "1", "12582912", false);
    auto d = ZapTargetFromColumns("25", "10301", "1019", "1", "12582912", true);
    EXPECT_EQ(ServiceReference(*l), "1:0:19:283D:3FB:1:C00000:0:0:0:");
    // Bouquet contents: eight digits.
    EXPECT_EQ(ServiceReference(*d), "1:0:19:283D:3FB:1:00C00000:0:0:0:");
    // Versions 2 and 3: SID, namespace (eight digits), TSID, NID, type.
    EXPECT_EQ(OldServiceReference(*l), "283D:00C00000:3FB:1:19");
    // One column that is not a number makes the whole target invalid, so no reference with a
    // made-up zero can be sent.
    EXPECT_EQ(ZapTargetFromColumns("1", "x", "1", "1", "0", false), std::nullopt);
}

TEST(VolumeStep, StaysWithinTheGauge) {
    // A step is 5 and the result is held between 0 and 100: 3 - 5 would be -2 and gives 0, and 98
    // + 5 would be 103 and gives 100.
    EXPECT_EQ(SteppedVolume(3, false), 0);
    EXPECT_EQ(SteppedVolume(98, true), 100);
    EXPECT_EQ(SteppedVolume(0, false), 0);
    EXPECT_EQ(SteppedVolume(50, true), 55);
    EXPECT_EQ(SteppedVolume(50, false), 45);
}

TEST(ActiveServiceTimers, FirstTimerWaitsForVersionThenHandsOver) {
    using namespace std::chrono_literals;
    // The schedule is given the time, the receiver version and whether a request is waiting, and
    // answers whether to refresh now. It has no clock of its own in these calls, so the test
    // covers 35 seconds without waiting.
    ActiveServiceSchedule sched;
    const auto t0 = ActiveServiceSchedule::Clock::time_point{} + 1h;
    EXPECT_EQ(sched.nextTick(), std::nullopt);
    EXPECT_FALSE(sched.tick(t0 + 10s, 4, false));  // not armed: nothing

    sched.arm(t0);
    EXPECT_FALSE(sched.tick(t0 + 499ms, 4, false));  // not due yet
    // Version 2: the first timer keeps running and does nothing.
    EXPECT_FALSE(sched.tick(t0 + 500ms, 2, false));
    EXPECT_TRUE(sched.firstTimerActive());
    EXPECT_EQ(sched.nextTick(), t0 + 1000ms);
    // A request still waiting: no refresh, try again on the next tick.
    EXPECT_FALSE(sched.tick(t0 + 1000ms, 4, true));
    EXPECT_TRUE(sched.firstTimerActive());
    // Version 4: one refresh, then the periodic timer.
    EXPECT_TRUE(sched.tick(t0 + 1500ms, 4, false));
    EXPECT_TRUE(sched.periodicTimerActive());
    EXPECT_EQ(sched.nextTick(), t0 + 6500ms);
    EXPECT_FALSE(sched.tick(t0 + 6000ms, 4, false));
    EXPECT_TRUE(sched.tick(t0 + 6500ms, 3, false));
    // Periodic ticks in version 2 or with a request waiting skip the refresh but keep the timer.
    EXPECT_FALSE(sched.tick(t0 + 11500ms, 2, false));
    EXPECT_FALSE(sched.tick(t0 + 16500ms, 4, true));
    EXPECT_TRUE(sched.periodicTimerActive());
    // A late tick counts the next interval from when it ran.
    EXPECT_TRUE(sched.tick(t0 + 30s, 4, false));
    // This tick was due at 21.5 s and ran at 30 s. Counting from the run gives 35 s; counting from
    // the due time would give 26.5 s, already past, and bring on a burst of refreshes.
    EXPECT_EQ(sched.nextTick(), t0 + 35s);
}

TEST(ZapChecks, SelectionOptionAndEntryKind) {
    struct Case {
        size_t rows;
        bool enabled;
        ZapList list;
        char kind;
        bool allowed;
        std::string box;  // start of the box text, empty for none
    };
    // The checks run in order. Any row count other than one ends the attempt without a box, then
    // the disabled option is reported, then the kind of entry is looked at. In the bouquet
    // contents m and f are refused as markers and x and y as streaming services.
    const Case cases[] = {
        {2, true, ZapList::Services, 0, false, ""},
        {0, true, ZapList::BouquetContents, 'a', false, ""},
        {1, false, ZapList::Services, 0, false,
         "The ZAP function is currently disabled.\nTo use this function"},
        {1, true, ZapList::BouquetContents, 'm', false, "You can not ZAP to a marker."},
        {1, true, ZapList::BouquetContents, 'f', false, "You can not ZAP to a marker."},
        {1, true, ZapList::BouquetContents, 'x', false, "You can not ZAP to a streaming service."},
        {1, true, ZapList::BouquetContents, 'y', false, "You can not ZAP to a streaming service."},
        {1, true, ZapList::BouquetContents, 'a', true, ""},
        // The services list has no entry kinds.
        {1, true, ZapList::Services, 'm', true, ""},
    };
    for (const Case& c : cases) {
        // A new scripted UI for each case keeps the count of boxes from adding up over the table.
        test::ScriptedUi ui;
        EXPECT_EQ(ZapAllowed(ui, c.rows, c.enabled, c.list, c.kind), c.allowed);
        if (c.box.empty()) {
            EXPECT_TRUE(ui.boxes.empty());
        } else {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].kind, BoxKind::Info);
            EXPECT_TRUE(ui.boxes[0].text.starts_with(c.box)) << ui.boxes[0].text;
        }
    }
}

// ReportZap logs the reply in any case and adds a warning when the zap failed, so there are two
// rows on failure and one on success. The last argument switches off the box but not the log.
TEST(ZapReport, FailureWarnsAndBoxesUnlessDisabled) {
    ZapOutcome failed;
    failed.reply = "HTTP/1.1 401 Unauthorized";
    {
        test::ScriptedUi ui;
        ReportZap(ui, failed, ZapList::Services, false);
        ASSERT_EQ(ui.runLog.rows().size(), 2u);
        EXPECT_EQ(ui.runLog.rows()[0].Text, "Network response: HTTP/1.1 401 Unauthorized");
        EXPECT_EQ(ui.runLog.rows()[1].Severity, "Warning");
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, "ZAP command failed. See log for more information.");
    }
    {
        test::ScriptedUi ui;
        ReportZap(ui, failed, ZapList::BouquetContents, false);
        ASSERT_EQ(ui.boxes.size(), 1u);
        // The contents list adds the hint on the connection settings, while the services list
        // shows the short text alone.
        EXPECT_EQ(ui.boxes[0].text,
                  "ZAP command failed. See log for more information.\nCheck IP address, HTTP Port, "
                  "username and password.");
    }
    {
        test::ScriptedUi ui;
        ReportZap(ui, failed, ZapList::BouquetContents, true);
        // With the box switched off, the log is the one place where the failure can still be seen,
        // so the warning must be there.
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_TRUE(ui.logged("did not receive the normal 0 returncode"));
    }
    ZapOutcome ok;
    ok.reply = "0";
    ok.success = true;
    test::ScriptedUi ui;
    ReportZap(ui, ok, ZapList::Services, false);
    EXPECT_EQ(ui.runLog.rows().size(), 1u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(ReceiverLines, BothLogsWithColourAndArguments) {
    test::ScriptedUi ui;
    test::RecordingFtpLog ftp;
    // Version 2 gets two introductory lines and version 3 gets one, as the last check shows. The
    // line added by the test is therefore the third, at index 2.
    auto lines = ReloadIntroLines(2);
    // The % is replaced by the argument when the line is written, and 'w' becomes the severity
    // Warning in the run log. The colour is set separately and reaches the FTP log's row.
    ReceiverLine red = Line('w', "Reload of % failed, mode 4 not supported by your box.", {"whitelist"});
    red.colour = LineColour::Red;
    lines.push_back(red);
    WriteLines(ui, &ftp, lines);
    ASSERT_EQ(ftp.rows.size(), 3u);
    EXPECT_EQ(ftp.rows[0].text, "Sending Reload commands.");
    EXPECT_EQ(ftp.rows[1].text,
              "This might take up to a few minutes to let the Dreambox complete the reloading.");
    EXPECT_EQ(ftp.rows[2].text, "Reload of whitelist failed, mode 4 not supported by your box.");
    EXPECT_EQ(ftp.rows[2].colour, LineColour::Red);
    EXPECT_EQ(ui.runLog.rows()[2].Severity, "Warning");
    EXPECT_EQ(ReloadIntroLines(3).size(), 1u);
}

TEST(SendFollowUp, AutoReloadAndQuickActions) {
    // Version 2 gets no automatic reload even with the option on; versions 3 and 4 follow the
    // option.
    EXPECT_FALSE(AutoReloadAfterSend(2, true));
    EXPECT_TRUE(AutoReloadAfterSend(3, true));
    EXPECT_TRUE(AutoReloadAfterSend(4, true));
    EXPECT_FALSE(AutoReloadAfterSend(4, false));

    struct Case {
        QuickActionOptions o;
        QuickAction a;
        std::string closing;
    };
    // The first option that is set wins: reload goes before reboot, and reboot before the custom
    // command. The fourth flag alone leads to no action, as the fourth case shows. Changing the
    // order of the flags in the struct would silently change what these rows mean.
    const Case cases[] = {
        {{true, true, true, false}, QuickAction::Reload, "and a reload command is issued."},
        {{false, true, true, false}, QuickAction::Reboot, "and a reboot command is issued."},
        {{false, false, true, true}, QuickAction::CustomCommand, "and custom command \"init 4\" is issued"},
        {{false, false, false, true},
         QuickAction::Nothing,
         "but NO further reload or reboot command was issued (as is configured on the options panel)."},
        {{false, false, false, false},
         QuickAction::Nothing,
         "but NO further reload or reboot command was issued (as is configured on the options panel)."},
    };
    test::ScriptedUi ui;
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseQuickAction(c.o), c.a);
        // The custom command is handed to every call, but its text appears in the closing sentence
        // only when that action was chosen.
        EXPECT_EQ(QuickActionClosingText(ui, c.a, "init 4"), c.closing);
    }
    // The full stop of the first part is dropped so that the two parts make one sentence.
    EXPECT_EQ(QuickUploadClosingMessage("Files sent.", "and a reboot command is issued."),
              "Files sent and a reboot command is issued.");
}

}  // namespace
}  // namespace kestrova
