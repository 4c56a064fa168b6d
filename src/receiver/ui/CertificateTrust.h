#pragma once
// The trust question for a receiver's TLS certificate, one for its FTP server and its web interface,
// and the window's answers for the web interface's certificate that every web worker shares.
#include <QObject>
#include <memory>
#include <string>

#include "WebTrust.h"

namespace kestrova::ui {

class TFormMain;

// Asks whether to trust the certificate for the current profile; replacesPin: the receiver now
// presents another one than the trusted. On consent the pin is stored (web: the web interface's
// own, never the FTP one) and the trust logged.
bool AskToTrustCertificate(TFormMain& main, const std::string& sha256, bool replacesPin, bool web);

// Keeps the window's answers for the run (a child of the window named "WebTrust").
class WebTrustHolder : public QObject {
    Q_OBJECT
  public:
    WebTrustHolder(QObject* window, std::shared_ptr<WebTrust> trust);
    const std::shared_ptr<WebTrust>& trust() const { return trust_; }

  private:
    std::shared_ptr<WebTrust> trust_;
};

// The window's answers about the web certificate, made at the first call; the web workers take it.
std::shared_ptr<WebTrust> WindowWebTrust(TFormMain& main);

}  // namespace kestrova::ui
