/*
 * Runs FTP sessions over one libcurl easy handle, whose open connection later operations can
 * reuse. connect() logs in without fetching anything; the file operations clear the previous one's
 * options with reset(), set their own and go through perform(), which records the outcome in
 * lastCode_ and lastError_. While a transfer runs, the debug callback feeds the trace and, during
 * a connect, notes how far the login has come; the progress callback and connect() use those notes
 * to tell a missing greeting from a missing login answer. A failed transfer clears alive_, after
 * which disconnect() sends no QUIT.
 */
#include "FtpClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Numbers.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// A listing larger than this is not a receiver's folder.
constexpr size_t kMaxListingBytes = 16u << 20;

// Every byte but the unreserved ones, "/" included: with no CWD, libcurl sends the decoded path
// as it stands, so "/etc/enigma2/x" stays a full path.
std::string PercentEncode(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    for (char c : s) {
        // Unsigned before the shift: a plain char from 0x80 up can be negative, and u >> 4 would
        // then index outside kHex.
        unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
            u == '.' || u == '_' || u == '~') {
            out.push_back(c);
        } else {
            // High half first: "/" is 0x2F and becomes "%2F".
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    return out;
}

// Borrows the descriptor; retrieve() opens and closes it.
struct FileSink {
    int fd = -1;
    bool failed = false;
};

// Loops because write() may take fewer bytes than asked. Returning less than total makes libcurl
// end the transfer with a write error.
size_t WriteToFile(char* data, size_t size, size_t n, void* userp) {
    auto* sink = static_cast<FileSink*>(userp);
    size_t total = size * n;
    size_t done = 0;
    while (done < total) {
        ssize_t w = ::write(sink->fd, data + done, total - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            sink->failed = true;
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    return total;
}

size_t WriteToString(char* data, size_t size, size_t n, void* userp) {
    auto* out = static_cast<std::string*>(userp);
    size_t total = size * n;
    // Tested before the append, so the body stays within 16 MiB; the 0 fails the transfer, and
    // nlst() then reports no listing instead of a cut one.
    if (out->size() + total > kMaxListingBytes) return 0;
    out->append(data, total);
    return total;
}

size_t ReadFromFile(char* buffer, size_t size, size_t n, void* userp) {
    FILE* f = static_cast<FILE*>(userp);
    size_t r = std::fread(buffer, 1, size * n, f);
    // fread() gives 0 both at the end of the file and on an error. Without the abort, a read error
    // would reach libcurl as a normal end of the upload.
    if (r == 0 && std::ferror(f)) return CURL_READFUNC_ABORT;
    return r;
}

size_t Discard(char*, size_t size, size_t n, void*) {
    return size * n;
}

// libcurl takes some bounds in whole seconds.
long Seconds(long ms) {
    // Rounds up, so a bound is not shortened: 1500 ms gives 2499 / 1000 = 2 s, 10000 ms stays 10
    // s. At least 1, because a zero low-speed time would switch that check off.
    return std::max(1L, (ms + 999) / 1000);
}

// store() builds its temporary names from this and IsUploadTempName() recognises them by it.
constexpr std::string_view kUploadTempPrefix = ".kestrova-upload-";

// A failure that says the connection is gone or stalled, not that the server refused a command.
bool IsConnectionFailure(CURLcode code) {
    return code == CURLE_OPERATION_TIMEDOUT || code == CURLE_COULDNT_CONNECT || code == CURLE_SEND_ERROR ||
           code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING || code == CURLE_SSL_CONNECT_ERROR;
}

// Keeps the final slash, so a name can be appended directly: "/etc/enigma2/x.tv" gives
// "/etc/enigma2/". Without a slash the result is empty. The view points into path.
std::string_view FolderOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

}  // namespace

// 534 is enough by itself; any other reply must be a refusal (4xx or 5xx) that also names
// encryption. "530 must use encryption" matches through "ENCRYPT", while a greeting such as "220
// TLS available" does not.
bool ReplyAsksForTls(std::string_view reply) {
    if (reply.starts_with("534")) return true;
    if (reply.empty() || (reply[0] != '4' && reply[0] != '5')) return false;
    const std::string upper = UpperAscii(reply);
    for (const char* word : {"TLS", "SSL", "ENCRYPT", "CLEARTEXT"}) {
        if (upper.find(word) != std::string::npos) return true;
    }
    return false;
}

bool IsUploadTempName(std::string_view name) {
    return name.starts_with(kUploadTempPrefix);
}

bool IsSafeRemotePath(std::string_view path) {
    if (path.empty()) return false;
    for (char c : path) {
        // Unsigned, so bytes from 0x80 up pass as part of a name. A CR or LF must not: it would
        // end the command line in the middle of the path.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

// Sets the options that hold for the whole life of the handle; those of a single operation belong
// in reset().
FtpClient::FtpClient(FtpSettings settings, Trace trace)
    : settings_(std::move(settings)), trace_(std::move(trace)) {
    CurlGlobalInit();
    curl_ = curl_easy_init();
    // The object exists without a handle then; connect(), checkPath(), disconnect() and the
    // destructor test for this.
    if (!curl_) return;
    base_ = "ftp://" + UrlHost(settings_.host) + ":" + settings_.port + "/";
    // libcurl keeps this pointer, and the debug callback keeps "this", so the object has to stay
    // at its address while the handle lives.
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
    // Keeps libcurl from using signals for time-outs, which does not suit a program with several
    // threads.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
    // Needed even when no trace is set: libcurl calls the debug function only in verbose mode, and
    // the login stages and lastReply_ are taken from there.
    curl_easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, &FtpClient::OnDebug);
    curl_easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl_, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, settings_.password.c_str());
    curl_easy_setopt(curl_, CURLOPT_IPRESOLVE, settings_.ipv6 ? CURL_IPRESOLVE_V6 : CURL_IPRESOLVE_V4);

    const FtpTimeouts& t = settings_.timeouts;
    long readSeconds = Seconds(t.readMs);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, t.connectMs);
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, readSeconds);
    curl_easy_setopt(curl_, CURLOPT_ACCEPTTIMEOUT_MS, t.readMs);
    // Together with the next option: a transfer that averages below 1 byte a second for
    // readSeconds counts as stalled and is ended.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, readSeconds);

    // Full paths, no CWD; extended data-port commands; a passive data connection goes to the
    // control connection's host, never to an address named in the server's reply.
    curl_easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(curl_, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(curl_, CURLOPT_FTP_USE_EPRT, 1L);
    curl_easy_setopt(curl_, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // "-" selects active mode with the local address of the control connection; null selects
    // passive mode.
    curl_easy_setopt(curl_, CURLOPT_FTPPORT, settings_.passive ? nullptr : "-");
    curl_easy_setopt(curl_, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));

    if (settings_.tls) {
        // Explicit TLS, required on the control connection, data connections protected.
        curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        ApplyTls(curl_, settings_.trust);
    } else {
        curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    }
}

FtpClient::~FtpClient() {
    if (!curl_) return;
    // The QUIT of a connection still open is sent by the clean-up; it is not traced.
    curl_easy_setopt(curl_, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, nullptr);
    curl_easy_cleanup(curl_);
}

// Run before each operation sets its own options. curl_easy_reset() would not do here, as it would
// also drop the login, TLS and time-out options from the constructor. CURLOPT_POSTQUOTE is not in
// this list: store() clears it itself.
void FtpClient::reset() {
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    // libcurl's default would write received data to standard output.
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(curl_, CURLOPT_READDATA, nullptr);
    // -1 means the size is unknown; store() replaces it when it knows the size.
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
}

bool FtpClient::perform(const std::string& url) {
    // libcurl does not fill the buffer for every failure; emptied here, it cannot show the text of
    // an earlier one, and the general text for the code is used instead.
    errorBuffer_[0] = '\0';
    lastReply_.clear();
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    lastCode_ = curl_easy_perform(curl_);
    if (lastCode_ == CURLE_OK) {
        lastError_.clear();
        return true;
    }
    lastError_ = errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(lastCode_));
    // onDebug() set this during the transfer, so the server's own words follow libcurl's reason in
    // brackets.
    if (!lastReply_.empty()) lastError_ += " (" + lastReply_ + ")";
    // Whether the control connection survived is not known: no QUIT of our own after a failure.
    alive_ = false;
    return false;
}

std::string FtpClient::urlFor(std::string_view remotePath) const {
    // base_ ends in the slash that separates host and path, so the path's own leading slash has to
    // travel encoded: "/etc/x" becomes ".../%2Fetc%2Fx", which libcurl decodes back to the full
    // path.
    return base_ + PercentEncode(remotePath);
}

bool FtpClient::checkPath(std::string_view remotePath) {
    if (!curl_) {
        lastError_ = "no FTP handle";
        return false;
    }
    if (IsSafeRemotePath(remotePath)) return true;
    lastError_ = "unsafe remote path";
    lastCode_ = CURLE_URL_MALFORMAT;
    return false;
}

int FtpClient::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    static_cast<FtpClient*>(self)->onDebug(type, std::string_view(data, size));
    return 0;
}

void FtpClient::onDebug(curl_infotype type, std::string_view data) {
    // Other types carry file data, TLS data or libcurl's own notes, not protocol lines.
    if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN) return;
    bool command = type == CURLINFO_HEADER_OUT;
    // One call may bring several lines; each is cut at its line feed, stripped of its CR and
    // handled by itself.
    while (!data.empty()) {
        size_t end = data.find('\n');
        std::string_view line = data.substr(0, end);
        data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        if (line.empty()) continue;
        std::string shown;
        if (command) {
            // The comparison ignores case, and the mask is put in before the line reaches the
            // trace.
            if (UpperAscii(line.substr(0, line.find(' '))) == "PASS") {
                shown = "PASS " + std::string(kPasswordMask);
                // Just the first PASS of a connect starts the login clock.
                if (connecting_ && !passSent_) {
                    passSent_ = true;
                    passSentAt_ = std::chrono::steady_clock::now();
                }
            } else {
                shown = std::string(line);
            }
        } else {
            shown = std::string(line);
            // Overwritten line by line, so after a reply of several lines this holds the last one.
            lastReply_ = shown;
            if (connecting_) {
                greeted_ = true;
                // Any reply after PASS counts as the answer, a refusal too. The reply to USER
                // comes before passSent_ is set and is not mistaken for it.
                if (passSent_) loginAnswered_ = true;
                if (ReplyAsksForTls(line)) asksForTls_ = true;
            }
            // The text starts after the code and its separator: "230-Welcome" gives "Welcome".
            // Once a line has given text, later 230 lines leave it alone.
            if (connecting_ && loginMessage_.empty() && line.starts_with("230")) {
                loginMessage_ = std::string(Trim(line.size() > 4 ? line.substr(4) : std::string_view()));
            }
        }
        if (trace_) trace_(command, shown);
    }
}

int FtpClient::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero result makes libcurl abort with a code that does not say why, so the reason is
    // left in the time-out flags for connect().
    return static_cast<FtpClient*>(self)->loginStageExpired() ? 1 : 0;
}

// Watches two stages: up to the first reply, and from PASS to its answer. With a loginMs of 10000
// and PASS sent 300 ms into the connect, the second expires once more than 10300 ms have passed.
// Between greeting and PASS, libcurl's own bounds apply.
bool FtpClient::loginStageExpired() const {
    if (!connecting_) return false;
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = [&](std::chrono::steady_clock::time_point since) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
    };
    auto* self = const_cast<FtpClient*>(this);
    if (!greeted_ && elapsed(connectStart_) > settings_.timeouts.connectMs) {
        self->greetingTimedOut_ = true;
        return true;
    }
    if (passSent_ && !loginAnswered_ && elapsed(passSentAt_) > settings_.timeouts.loginMs) {
        self->loginTimedOut_ = true;
        return true;
    }
    return false;
}

FtpConnectResult FtpClient::connect() {
    if (!curl_) {
        lastError_ = "no FTP handle";
        return FtpConnectResult::ConnectFailed;
    }
    // Host and port are part of base_, so they are checked before the first transfer uses it.
    if (!IsReceiverHost(settings_.host) || !ParseDecInRange(settings_.port, 1, 65535)) {
        lastError_ = "invalid address or port";
        lastCode_ = CURLE_URL_MALFORMAT;
        return FtpConnectResult::ConnectFailed;
    }
    reset();
    // With no body wanted, the transfer on base_ logs in and fetches no listing.
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    // libcurl bounds the connection and the login as one phase: its bound is the sum, and the two
    // stages are held to their own bounds by the progress callback.
    const FtpTimeouts& t = settings_.timeouts;
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, t.connectMs + t.loginMs + t.readMs);
    // The extra second lets the progress callback's exact bound come first: for 10000 ms libcurl
    // waits 11 s.
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, Seconds(std::max(t.readMs, t.loginMs)) + 1);
    // libcurl calls the progress function only while NOPROGRESS is 0.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &FtpClient::OnProgress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    // onDebug() and loginStageExpired() act on the stages only while this is set. The flags and
    // the start time must be fresh before perform(), or a second connect would be judged by the
    // first one's stages.
    connecting_ = true;
    greeted_ = passSent_ = loginAnswered_ = loginTimedOut_ = greetingTimedOut_ = asksForTls_ = false;
    connectStart_ = std::chrono::steady_clock::now();
    loginMessage_.clear();
    bool ok = perform(base_);
    connecting_ = false;
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, nullptr);
    // Later operations run without the stage callback; if libcurl has to open a new connection for
    // one, this single bound covers both connecting and logging in.
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, t.connectMs + t.loginMs);
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, Seconds(t.readMs));
    if (ok) {
        alive_ = true;
        return FtpConnectResult::Ok;
    }
    // The per-reply bound of libcurl may come first: the stage tells what it was waiting for.
    if (lastCode_ == CURLE_OPERATION_TIMEDOUT) {
        if (!greeted_) greetingTimedOut_ = true;
        if (passSent_ && !loginAnswered_) loginTimedOut_ = true;
    }
    // The time-outs are looked at before the code, since an abort by the callback leaves only a
    // general one in lastCode_; it is replaced here to fit the result.
    if (greetingTimedOut_) {
        lastError_ =
            "no connection or greeting from the server within " + std::to_string(t.connectMs) + " ms";
        lastCode_ = CURLE_OPERATION_TIMEDOUT;
        return FtpConnectResult::ConnectFailed;
    }
    if (loginTimedOut_) {
        lastError_ = "no answer to the login within " + std::to_string(t.loginMs) + " ms";
        // Matches the result: a withheld answer to the password is treated as a refused login.
        lastCode_ = CURLE_LOGIN_DENIED;
        return FtpConnectResult::LoginFailed;
    }
    // Tested before the login code: a server that insists on TLS may refuse USER or PASS, which
    // libcurl reports as a denied login, and the user would be sent to look for a wrong password.
    if (!settings_.tls && asksForTls_) return FtpConnectResult::EncryptionRequired;
    return lastCode_ == CURLE_LOGIN_DENIED ? FtpConnectResult::LoginFailed : FtpConnectResult::ConnectFailed;
}

std::optional<std::vector<std::string>> FtpClient::list(std::string_view pattern) {
    if (!checkPath(pattern)) return std::nullopt;
    auto entries = nlst(pattern);
    // An empty listing that succeeded is an answer and is returned as it is. After a lost
    // connection the folder is not tried, as that would only wait again.
    if (entries || !pattern.ends_with('*') || IsConnectionFailure(lastCode_)) return entries;
    // Servers whose NLST takes only a folder: list the folder, entries made folder + name.
    const std::string_view folder = FolderOf(pattern);
    // For "/etc/enigma2/userbouquet.*" the folder is "/etc/enigma2/" and the stem "userbouquet.",
    // without the star.
    const std::string_view stem = pattern.substr(folder.size(), pattern.size() - folder.size() - 1);
    // Entries are matched by prefix alone, so a further wildcard in the stem cannot be honoured;
    // the failed result of the first attempt is returned.
    if (folder.empty() || stem.find_first_of("*?[") != std::string_view::npos) return entries;
    // The folder is asked for without its final slash, except the root, which would become empty.
    std::string_view argument = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    auto plain = nlst(argument);
    if (!plain) return plain;
    std::vector<std::string> out;
    for (std::string_view entry : *plain) {
        // Servers may answer with bare names or with paths. Reducing each to its last part makes
        // "x.tv", "./x.tv" and "/etc/enigma2/x.tv" all come out as folder + "x.tv".
        while (entry.size() > 1 && entry.back() == '/')
            entry.remove_suffix(1);
        size_t slash = entry.rfind('/');
        std::string_view name = slash == std::string_view::npos ? entry : entry.substr(slash + 1);
        if (name.empty() || name == "." || name == ".." || !name.starts_with(stem)) continue;
        out.push_back(std::string(folder) + std::string(name));
    }
    return out;
}

std::optional<std::vector<std::string>> FtpClient::nlst(std::string_view argument) {
    reset();
    std::string body;
    // Replaces the listing command libcurl would send for base_. The argument goes out as written,
    // not percent-encoded, because it is not part of a URL.
    std::string request = "NLST " + std::string(argument);
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, request.c_str());
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, WriteToString);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    bool ok = perform(base_);
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, nullptr);
    // Whatever part of the listing had arrived is dropped.
    if (!ok) return std::nullopt;
    std::vector<std::string> entries;
    LineReader lines(body);
    std::string_view line;
    while (lines.next(line)) {
        if (!line.empty()) entries.emplace_back(line);
    }
    return entries;
}

bool FtpClient::retrieve(std::string_view remotePath, const std::filesystem::path& local) {
    if (!checkPath(remotePath)) return false;
    FileSink sink;
    // An existing local file is emptied before the download starts and deleted if it fails, so
    // local must not be the only copy of something still needed.
    sink.fd = ::open(local.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (sink.fd < 0) {
        lastError_ = local.string() + ": " + std::strerror(errno);
        lastCode_ = CURLE_WRITE_ERROR;
        return false;
    }
    reset();
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &sink);
    bool ok = perform(urlFor(remotePath));
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, nullptr);
    // Disk errors can surface as late as here or at close(); either one turns the download into a
    // failure.
    if (ok && ::fsync(sink.fd) != 0) {
        lastError_ = local.string() + ": " + std::strerror(errno);
        ok = false;
    }
    // Closed in every case, but its error is reported only if nothing failed earlier, so the first
    // reason is kept.
    if (::close(sink.fd) != 0 && ok) {
        lastError_ = local.string() + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(local, ec);
    }
    return ok;
}

bool FtpClient::store(const std::filesystem::path& local, std::string_view remotePath) {
    if (!checkPath(remotePath)) return false;
    // Opened before anything is sent: an unreadable local file leaves the server untouched.
    FILE* f = std::fopen(local.c_str(), "rb");
    if (!f) {
        lastError_ = local.string() + ": " + std::strerror(errno);
        lastCode_ = CURLE_READ_ERROR;
        return false;
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(local, ec);
    // The process id and a counter for this client's uploads make up the name: process 812 storing
    // "/etc/enigma2/x.tv" first uses "/etc/enigma2/.kestrova-upload-812-1.part".
    const std::string temp = std::string(FolderOf(remotePath)) + std::string(kUploadTempPrefix) +
                             std::to_string(::getpid()) + "-" + std::to_string(++uploadCounter_) + ".part";
    // Renamed over the file only after the server confirmed the whole upload.
    const std::string from = "RNFR " + temp;
    const std::string to = "RNTO " + std::string(remotePath);
    // RNTO is valid only directly after RNFR, so the order in the list matters.
    curl_slist* rename = curl_slist_append(nullptr, from.c_str());
    rename = curl_slist_append(rename, to.c_str());
    reset();
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, ReadFromFile);
    curl_easy_setopt(curl_, CURLOPT_READDATA, f);
    // Sent only after the upload succeeded. libcurl does not copy the list, so it is freed after
    // perform() and after the option is cleared.
    curl_easy_setopt(curl_, CURLOPT_POSTQUOTE, rename);
    // Without a size the upload simply runs to the end of the file.
    if (!ec) curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    bool ok = perform(urlFor(temp));
    curl_easy_setopt(curl_, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(rename);
    // Takes f out of the handle before it is closed.
    reset();
    std::fclose(f);
    if (!ok) {
        // The temporary file, complete or not, goes; the reason stays the upload's.
        const std::string error = lastError_;
        const CURLcode code = lastCode_;
        // remove() goes through perform() and overwrites both error fields, hence the copies. It
        // is skipped where the server did not answer, as it would only wait again. A refused
        // rename also ends here.
        if (code != CURLE_OPERATION_TIMEDOUT && code != CURLE_COULDNT_CONNECT) remove(temp);
        lastError_ = error;
        lastCode_ = code;
    }
    return ok;
}

bool FtpClient::remove(std::string_view remotePath) {
    if (!checkPath(remotePath)) return false;
    reset();
    // Sent as a command ahead of an empty transfer on base_; a refusal by the server fails the
    // transfer.
    std::string command = "DELE " + std::string(remotePath);
    curl_slist* quote = curl_slist_append(nullptr, command.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, quote);
    bool ok = perform(base_);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(quote);
    return ok;
}

bool FtpClient::disconnect() {
    // With no session to end there is nothing that could fail.
    if (!curl_ || !alive_) return true;
    reset();
    curl_slist* quote = curl_slist_append(nullptr, "QUIT");
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, quote);
    bool ok = perform(base_);
    curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(quote);
    // perform() clears this only on failure; cleared here in both cases, a second call sends
    // nothing.
    alive_ = false;
    return ok;
}

}  // namespace kestrova
