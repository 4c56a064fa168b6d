#pragma once
// The options dialog's two connection tests: a TCP connect to the receiver's web port, and an FTP
// connect and login with the values typed in the dialog. Both block, with bounded time-outs, and
// run on a worker thread (RunOffThread) while the dialog keeps painting.
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "FtpClient.h"
#include "Profiles.h"

namespace kestrova {

// The longest wait for the address test's connection.
inline constexpr long kAddressTestTimeoutMs = 5000;

// A TCP connection to host:port (IPv6 only when ipv6, else IPv4 only) within the time-out; the
// connection is closed again at once. error, when given, receives the reason of a failure.
bool TestTcpConnection(const std::string& host, const std::string& port, bool ipv6, long timeoutMs,
                       std::string* error = nullptr);

enum class FtpLoginResult {
    Ok,
    // Nothing answered, or not as an FTP server (also a server without TLS when TLS is ticked).
    ConnectFailed,
    // The server refused the user name or the password.
    LoginFailed,
    // The server refused the login because TLS is not ticked.
    TlsRequired,
    // TLS is ticked and the server's certificate is neither trusted nor the pinned one.
    CertificateNotTrusted,
};

struct FtpLoginOutcome {
    FtpLoginResult result = FtpLoginResult::ConnectFailed;
    // The client's reason for a failure (never holds the password).
    std::string error;
};

// The connection values of the dialog as the FTP client takes them.
FtpSettings FtpSettingsFor(const ReceiverProfile& connection);

// Connects and logs in, then disconnects.
FtpLoginOutcome TestFtpLogin(const FtpSettings& settings);

// The SHA-256 fingerprint of the FTP server's TLS certificate, read before any login; nullopt when
// none could be read.
std::optional<std::string> ReadFtpCertificate(const FtpSettings& settings);

// Runs job on a worker thread; idle is called about every 10 ms until it ends (the caller lets
// its windows paint there). The job must not touch anything the caller uses meanwhile.
template <class Result>
Result RunOffThread(std::function<Result()> job, const std::function<void()>& idle) {
    std::future<Result> result = std::async(std::launch::async, std::move(job));
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (idle) idle();
    }
    return result.get();
}

}  // namespace kestrova
