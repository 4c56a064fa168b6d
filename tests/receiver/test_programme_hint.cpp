// The video panel's hint against the receiver's stand-in on loopback.
#include <gtest/gtest.h>

#include "ProgrammeHint.h"
#include "WebTelnetPeers.h"

namespace kestrova {
namespace {

using test::WebPeer;

const std::string kReference = "1:0:19:283D:3FB:1:C00000:0:0:0:";

TEST(ProgrammeHint, TitleDescriptionsAndTheLabel) {
    WebPeer peer;
    WebSession session;
    ProgrammeHint h = MakeProgrammeHint(FetchProgramme(peer.settings(), kReference, session));
    EXPECT_TRUE(h.changeHint);
    // The label's doubled "&" is a single one in the hint; "None" counts as empty.
    EXPECT_EQ(h.hint, "News & Weather\n\nHeadlines");
    EXPECT_TRUE(h.changeLabel);
    EXPECT_EQ(h.label, " - News & Weather");

    peer.configure(R"({"title": "None", "description": "D", "extended": "E"})");
    h = MakeProgrammeHint(FetchProgramme(peer.settings(), kReference, session));
    EXPECT_EQ(h.hint, "\n\nD\n\nE");
    EXPECT_EQ(h.label, "");

    // A failed request keeps the hint and the label as they were.
    peer.configure(R"({"rules": [{"prefix": "/web/epgservicenow", "status": 503}]})");
    h = MakeProgrammeHint(FetchProgramme(peer.settings(), kReference, session));
    EXPECT_FALSE(h.changeHint);
    EXPECT_FALSE(h.changeLabel);
}

TEST(ProgrammeHint, AnUnreachableReceiverGivesAnEmptyHint) {
    WebSettings s;
    s.host = "127.0.0.1";
    s.httpPort = "1";
    WebSession session;
    ProgrammeHint h = MakeProgrammeHint(FetchProgramme(s, kReference, session));
    EXPECT_TRUE(h.changeHint);
    EXPECT_EQ(h.hint, "");
    EXPECT_FALSE(h.changeLabel);
}

}  // namespace
}  // namespace kestrova
