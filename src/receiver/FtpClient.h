#pragma once
// The FTP client that every FTP use of the program shares (receive, send, the options dialog's
// connection test): one connection per operation over libcurl, passive or active, plain or with
// explicit TLS, IPv4 or IPv6, with explicit time-outs. Remote paths are full paths; file names
// travel as the receiver's bytes. Runs on a worker thread; touches nothing of the UI.
#include <curl/curl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ReceiverLog.h"
#include "TlsTrust.h"

namespace kestrova {

struct FtpTimeouts {
    long connectMs = kConnectTimeoutMs;
    // Longest wait for a reply of the server or for data on a transfer that has started.
    long readMs = 10000;
    // Longest wait for the answer to the password: a server that delays it after a wrong password
    // has refused the login, not lost the connection.
    long loginMs = 10000;
};

// What the shell's configuration gives a connection (the password from the keyring). Receiver
// folders are prefixes: a remote path is the folder followed directly by the file name.
struct FtpSettings {
    std::string host;
    std::string port = "21";
    std::string user = "root";
    std::string password;
    bool passive = true;
    bool tls = false;
    bool ipv6 = false;
    std::string pathServices = "/etc/enigma2/";
    std::string pathUserBouquets = "/etc/enigma2/";
    std::string pathSatellites = "/etc/tuxbox/";
    std::string remotePathPicons;
    TlsTrust trust;
    FtpTimeouts timeouts;
};

// EncryptionRequired: a plain connection was refused because the server accepts only TLS.
enum class FtpConnectResult { Ok, ConnectFailed, LoginFailed, EncryptionRequired };

class FtpClient {
  public:
    // A line of the protocol trace: a command sent (the password masked) or a reply line.
    using Trace = std::function<void(bool command, std::string_view line)>;

    explicit FtpClient(FtpSettings settings, Trace trace = {});
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Connects and logs in; a refused login is told apart from a connection that failed. The
    // connect bound covers the connection and the greeting, the login bound the password's answer.
    FtpConnectResult connect();
    // The first line of the server's answer to the login.
    const std::string& loginMessage() const { return loginMessage_; }

    // "NLST " + pattern: the answer's lines, or nullopt when the listing failed. A server that
    // takes only a folder there is asked for the folder (a pattern ending in "*"): its entries,
    // "." and ".." dropped, become folder + name and are matched against the pattern.
    std::optional<std::vector<std::string>> list(std::string_view pattern);
    // Fetches a file by its full path into local (replaced; flushed to disk before it is closed).
    bool retrieve(std::string_view remotePath, const std::filesystem::path& local);
    // Stores local under the full remote path, replacing a file of that name. The upload goes to a
    // temporary name in the same folder that is renamed over the file only once it is complete, so
    // a failed upload never leaves a cut file in its place; a failed one removes its temporary file.
    bool store(const std::filesystem::path& local, std::string_view remotePath);
    // Deletes a file by its full path.
    bool remove(std::string_view remotePath);
    // Ends the session; false when the server did not take the QUIT.
    bool disconnect();

    // The reason for the last failure (never holds the password).
    const std::string& lastError() const { return lastError_; }
    CURLcode lastCode() const { return lastCode_; }

  private:
    void reset();
    bool perform(const std::string& url);
    std::string urlFor(std::string_view remotePath) const;
    bool checkPath(std::string_view remotePath);
    std::optional<std::vector<std::string>> nlst(std::string_view argument);
    static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self);
    void onDebug(curl_infotype type, std::string_view data);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    bool loginStageExpired() const;

    FtpSettings settings_;
    Trace trace_;
    CURL* curl_ = nullptr;
    std::string base_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::string lastError_;
    CURLcode lastCode_ = CURLE_OK;
    std::string loginMessage_;
    std::string lastReply_;
    bool connecting_ = false;
    bool alive_ = false;
    // The stages of a connect, for its two bounds.
    std::chrono::steady_clock::time_point connectStart_, passSentAt_;
    bool greeted_ = false;
    bool passSent_ = false;
    bool loginAnswered_ = false;
    bool loginTimedOut_ = false;
    bool greetingTimedOut_ = false;
    bool asksForTls_ = false;
    unsigned uploadCounter_ = 0;
};

// A reply that refuses a plain session because the server wants TLS ("530 ... must use
// encryption", "421 ... reconnect using TLS", "534", "550 SSL/TLS required ...").
bool ReplyAsksForTls(std::string_view reply);

// The temporary name an upload to remotePath travels under: in the same folder, matching none of
// the patterns a send's clean-up removes.
bool IsUploadTempName(std::string_view name);

// A remote path whose bytes are fit for an FTP command: not empty, no control bytes.
bool IsSafeRemotePath(std::string_view path);

}  // namespace kestrova
