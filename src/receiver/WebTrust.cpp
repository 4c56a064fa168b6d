/*
 * Decides what happens after a refused certificate: the requesting thread reads the certificate,
 * posts one question for it and sleeps until the answer or a cancel. Requests that meet the same
 * certificate share one Answer, so the user is asked once. The maps are guarded by mutex_, while
 * ask_ and tell_ run in posted jobs without it.
 */
#include "WebTrust.h"

namespace kestrova {

WebTrust::WebTrust(Ask ask, Tell tell) : ask_(std::move(ask)), tell_(std::move(tell)) {}

// The caller holds mutex_, which guards told_.
void WebTrust::tellOnce(const WebSettings& s, const std::string& key,
                        const std::function<bool(std::function<void()>)>& post) {
    if (!told_.insert(key).second) return;
    std::weak_ptr<WebTrust> self = weak_from_this();
    post([self, s] {
        if (auto trust = self.lock()) trust->tell_(s);
    });
}

std::optional<std::string> WebTrust::decide(const WebSettings& s, const HttpResult& r,
                                            const std::function<bool(std::function<void()>)>& post,
                                            const std::atomic<bool>& cancelled) {
    if (!s.ssl || !IsCertificateFailure(r.code)) return std::nullopt;
    const std::string receiver = s.host + "\n" + s.httpPort;
    const std::string held = NormalizeFingerprint(s.trust.pinnedSha256);
    {
        // A request made before the consent still carries the old pin.
        std::lock_guard lock(mutex_);
        auto t = trusted_.find(receiver);
        // A pin equal to the held one has just been refused, so the certificate is read again.
        if (t != trusted_.end() && t->second != held) return t->second;
    }
    // Read before the lock: it is a handshake with the receiver.
    const std::optional<std::string> sha = ReadWebCertificate(s);
    std::unique_lock lock(mutex_);
    // Without a certificate, or with the one already pinned, a new pin would change nothing, so no
    // question is asked.
    if (!sha || *sha == held) {
        tellOnce(s, receiver + "\n" + sha.value_or(std::string()), post);
        return std::nullopt;
    }
    const std::string key = receiver + "\n" + *sha;
    std::shared_ptr<Answer>& slot = answers_[key];
    if (!slot) {
        auto fresh = std::make_shared<Answer>();
        slot = fresh;
        std::weak_ptr<WebTrust> self = weak_from_this();
        // post is called with mutex_ held and the job locks it too, so post has to queue the job,
        // not run it at once.
        const bool asked = post([self, fresh, s, key, receiver, sha = *sha, replaces = !held.empty()] {
            auto trust = self.lock();
            if (!trust) return;
            const bool yes = trust->ask_(s, sha, replaces);
            bool tell = false;
            {
                std::lock_guard inner(trust->mutex_);
                fresh->state = yes ? State::Trusted : State::Refused;
                if (yes) trust->trusted_[receiver] = sha;
                tell = !yes && trust->told_.insert(key).second;
            }
            trust->answered_.notify_all();
            if (tell) trust->tell_(s);
        });
        if (!asked) {
            // Otherwise later requests would wait on a question that nobody was asked.
            answers_.erase(key);
            return std::nullopt;
        }
    }
    // An own reference, because forget() may clear the map during the wait.
    const std::shared_ptr<Answer> answer = slot;
    // A cancel must set the flag before wake(); the question stays open, and a later yes still
    // serves the next request.
    answered_.wait(lock, [&] { return answer->state != State::Pending || cancelled.load(); });
    if (answer->state == State::Trusted) return *sha;
    return std::nullopt;
}

void WebTrust::wake() {
    // Taken so that a waiter between its check and its sleep does not miss the call.
    { std::lock_guard lock(mutex_); }
    answered_.notify_all();
}

void WebTrust::forget() {
    std::lock_guard lock(mutex_);
    answers_.clear();
    trusted_.clear();
    told_.clear();
}

}  // namespace kestrova
