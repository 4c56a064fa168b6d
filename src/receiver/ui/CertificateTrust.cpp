/*
 * Puts the trust question to the user through the window's port and stores the accepted pin for
 * either FTP or the web interface. One shared answer object per window is kept in a child object
 * found by its name, so each caller gets the same answers.
 */
#include "CertificateTrust.h"

#include "QtText.h"
#include "QtUiPort.h"
#include "ReceiverSettings.h"
#include "TFormMain.h"

namespace kestrova::ui {

WebTrustHolder::WebTrustHolder(QObject* window, std::shared_ptr<WebTrust> trust)
    : QObject(window), trust_(std::move(trust)) {
    // WindowWebTrust finds the holder by this name, so the two strings must stay equal.
    setObjectName("WebTrust");
}

bool AskToTrustCertificate(TFormMain& main, const std::string& sha256, bool replacesPin, bool web) {
    const std::string fingerprint = FormatFingerprint(sha256);
    const std::string profile = ToBytes(main.config().ProfilesName);
    const std::string question =
        replacesPin ? main.ztLngTrns(
                          "The Dreambox now presents a different TLS certificate than the one you "
                          "trusted.~SHA-256 fingerprint:~%~~Trust this certificate for profile \"%\"?",
                          {fingerprint, profile})
                    : main.ztLngTrns(
                          "The TLS certificate of the Dreambox is not trusted.~SHA-256 "
                          "fingerprint:~%~~Trust this certificate for profile \"%\"?",
                          {fingerprint, profile});
    // Any answer but Yes leaves the stored pins as they are and logs nothing here.
    if (main.port().ask(BoxKind::Warning, question, Buttons::YesNo) != Answer::Yes) return false;
    if (web) {
        StorePinnedWebFingerprint(main.settings(), main.config(), sha256);
    } else {
        StorePinnedFingerprint(main.settings(), main.config(), sha256);
    }
    main.port().logTr('i', "TLS certificate % trusted for profile \"%\".", {fingerprint, profile});
    return true;
}

std::shared_ptr<WebTrust> WindowWebTrust(TFormMain& main) {
    if (auto* held = main.findChild<WebTrustHolder*>("WebTrust", Qt::FindDirectChildrenOnly))
        return held->trust();
    // The callbacks keep this plain pointer, so they may run only while the window exists.
    TFormMain* window = &main;
    auto trust = std::make_shared<WebTrust>(
        [window](const WebSettings&, const std::string& sha256, bool replacesPin) {
            return AskToTrustCertificate(*window, sha256, replacesPin, true);
        },
        [window](const WebSettings& s) { window->port().logTr('e', kWebCertificateRefused, {s.host}); });
    // Not leaked: the window is its parent and deletes it.
    new WebTrustHolder(window, trust);
    return trust;
}

}  // namespace kestrova::ui
