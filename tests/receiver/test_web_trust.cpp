// The trust question for the receiver's HTTPS certificate as the web workers ask it: against the
// web stand-in with a test certificate, the question answered on the test's own "UI thread".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "FtpPeer.h"
#include "WebActions.h"
#include "WebTelnetPeers.h"
#include "WebTrust.h"
#include "WebWorker.h"

namespace kestrova {
namespace {

using test::WebPeer;

struct Question {
    std::string sha256;
    bool replacesPin;
};

class WebTrustTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cert = test::MakeSelfSignedCertificate(certDir.path());
        peer = std::make_unique<WebPeer>(Options(cert));
        trust = std::make_shared<WebTrust>(
            [this](const WebSettings&, const std::string& sha256, bool replacesPin) {
                questions.push_back({sha256, replacesPin});
                if (answers.empty()) return false;
                bool yes = answers.front();
                answers.pop_front();
                return yes;
            },
            [this](const WebSettings& s) { told.push_back(s.host); });
    }
    static test::WebPeerOptions Options(const test::TestCertificate& c) {
        test::WebPeerOptions o;
        o.tlsCert = c.cert;
        o.tlsKey = c.key;
        return o;
    }
    // A zap through the worker; its success once the result is back.
    bool ZapThrough(WebWorker& worker, const WebSettings& s) {
        std::optional<bool> ok;
        worker.run<ZapOutcome>(
            [s](WebSession& session) {
                RefreshOptions o;
                o.showActiveService = true;
                return Zap(s, 4, *ZapTargetFromColumns("25", "10301", "1019", "1", "12582912", false), o,
                           session);
            },
            [&](ZapOutcome outcome) { ok = outcome.success; });
        EXPECT_TRUE(queue.runUntil([&] { return ok.has_value(); }));
        return ok.value_or(false);
    }

    test::TempDir certDir;
    test::TestCertificate cert;
    std::unique_ptr<WebPeer> peer;
    test::UiQueue queue;
    std::shared_ptr<WebTrust> trust;
    std::deque<bool> answers;
    std::vector<Question> questions;
    std::vector<std::string> told;
};

// Consent: one question for the zap and the refresh after it, the request sent again and answered;
// requests that still carry no pin take the trusted one without a second question, until the
// answers are forgotten.
TEST_F(WebTrustTest, ConsentIsAskedOnceAndTheRequestSentAgain) {
    WebWorker worker(queue.poster(), trust);
    answers = {true};
    EXPECT_TRUE(ZapThrough(worker, peer->settings()));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].sha256, cert.sha256);
    EXPECT_FALSE(questions[0].replacesPin);
    EXPECT_FALSE(peer->requests().empty());

    // Another worker of the same window, its settings made before the consent.
    WebWorker other(queue.poster(), trust);
    EXPECT_TRUE(ZapThrough(other, peer->settings()));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(told.empty());

    trust->forget();
    answers = {true};
    EXPECT_TRUE(ZapThrough(worker, peer->settings()));
    EXPECT_EQ(questions.size(), 2u);
}

// Refusal: the zap fails, the refusal is told once, and the same certificate is never asked about
// again in the run; nothing, so no credentials, reached the peer.
TEST_F(WebTrustTest, RefusalFailsIsToldOnceAndNotAskedAgain) {
    WebWorker worker(queue.poster(), trust);
    WebWorker other(queue.poster(), trust);
    answers = {false};
    EXPECT_FALSE(ZapThrough(worker, peer->settings()));
    EXPECT_FALSE(ZapThrough(other, peer->settings()));
    EXPECT_FALSE(ZapThrough(worker, peer->settings()));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(told, std::vector<std::string>{"127.0.0.1"});
    EXPECT_TRUE(peer->requests().empty());

    // Without the trust the worker fails as before, asking nothing.
    WebWorker plain(queue.poster());
    EXPECT_FALSE(ZapThrough(plain, peer->settings()));
    EXPECT_EQ(questions.size(), 1u);
}

// A pinned certificate that the receiver no longer presents: asked again, as a changed one.
TEST_F(WebTrustTest, ChangedCertificateIsAskedAsChanged) {
    test::TempDir otherDir;
    auto other = test::MakeSelfSignedCertificate(otherDir.path());
    WebPeer changed(Options(other));
    WebSettings s = changed.settings();
    s.trust.pinnedSha256 = cert.sha256;
    WebWorker worker(queue.poster(), trust);
    answers = {true};
    EXPECT_TRUE(ZapThrough(worker, s));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].sha256, other.sha256);
    EXPECT_TRUE(questions[0].replacesPin);
}

// Several requests refused at once share one question.
TEST_F(WebTrustTest, ConcurrentRefusalsShareOneQuestion) {
    WebWorker a(queue.poster(), trust), b(queue.poster(), trust);
    answers = {true};
    int done = 0, ok = 0;
    for (WebWorker* w : {&a, &b, &a}) {
        w->run<ZapOutcome>(
            [s = peer->settings()](WebSession& session) {
                return Zap(s, 4, *ZapTargetFromColumns("25", "10301", "1019", "1", "12582912", false), {},
                           session);
            },
            [&](ZapOutcome outcome) {
                ++done;
                ok += outcome.success ? 1 : 0;
            });
    }
    ASSERT_TRUE(queue.runUntil([&] { return done == 3; }));
    EXPECT_EQ(ok, 3);
    EXPECT_EQ(questions.size(), 1u);
}

// A worker that goes while its job waits for the answer ends at once (the UI thread that would
// answer is the one waiting for it); the question posted meanwhile does no harm.
TEST_F(WebTrustTest, WorkerThatStopsWhileTheQuestionWaitsEnds) {
    std::atomic<int> posted = 0;
    PostToUi inner = queue.poster();
    auto worker = std::make_unique<WebWorker>(
        [&](std::function<void()> f) {
            ++posted;
            inner(std::move(f));
        },
        trust);
    worker->run<ZapOutcome>(
        [s = peer->settings()](WebSession& session) {
            return Zap(s, 4, *ZapTargetFromColumns("25", "10301", "1019", "1", "12582912", false), {},
                       session);
        },
        [](ZapOutcome) { ADD_FAILURE() << "no result after the worker went"; });
    // Wait for the job to reach the question (nothing answers it meanwhile).
    for (int n = 0; n < 500 && posted == 0; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(posted, 1);
    worker.reset();
    answers = {true};
    queue.runPending();
    EXPECT_LE(questions.size(), 1u);
}

}  // namespace
}  // namespace kestrova
