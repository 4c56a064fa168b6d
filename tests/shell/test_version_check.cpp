/*
 * Tests how a newer version is found and announced: servers are probed in turn, the first that
 * answers is fetched from, its text is parsed, and the result is judged against the running
 * version and the skip setting. The parsing and verdict tests work on plain strings, and the
 * server choice runs on stub ports that record their calls. The probe tests use real loopback
 * sockets, with an opener that can refuse some kinds so that each fallback is reached. The last
 * test starts a local HTTPS server as a child process and passes what it fetches to the same
 * verdict code.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "HttpsFetch.h"
#include "ServerProbe.h"
#include "TestSupport.h"
#include "Version.h"
#include "VersionCheck.h"

namespace kestrova {
namespace {

using test::TempDir;

TEST(VersionTupleTest, ComparesAsWholeNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"6.0.2.0", "6.0.10.0", -1}, {"6.0.10.0", "6.0.9.0", 1}, {"v6.1.0.0", "6.1.0.0", 0},
        {" V 6.1.0.0 ", "6.1", 0},   {"6.0.2", "6.0.2.1", -1},   {"10.0.0.0", "9.99.99.99", 1},
    };
    for (const Case& c : cases) {
        const auto a = VersionTuple(c.a), b = VersionTuple(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        // Only the sign of the comparison matters, so it is reduced to -1, 0 or 1 before it is
        // checked.
        const int order = CompareVersionTuples(*a, *b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
    }
    // One bad part voids the whole version: a letter, an empty part, a minus sign or a comma gives
    // no tuple instead of a partly read one.
    for (const char* bad : {"", "6.x.0.0", "6..0", "6.0.-1", "6,0"})
        EXPECT_FALSE(VersionTuple(bad)) << bad;
    // The stored form of the skip setting.
    EXPECT_EQ(VersionToNumber("6.0.2.0"), 6000200);
    EXPECT_EQ(VersionToNumber("6.0.10.0"), 6001000);
    EXPECT_EQ(VersionToNumber("v6.1.0.0"), 6010000);
}

TEST(VersionFileTest, TakesTheSectionBetweenHeaderAndEnd) {
    // The line after the header is the version, cleaned of its space and v. The notes follow, but
    // the last line before the end mark is left out of them, which is why "not shown" is missing
    // below. Text before the header and after the end mark is ignored.
    VersionFile f = ParseVersionFile(
        "junk\r\nKestrova Version Info 2026\r\n v6.1.0.0\r\nnote one\r\nnote two\r\nnot "
        "shown\r\n---end---\r\nafter\r\n");
    ASSERT_EQ(f.status, VersionFile::Status::Ok);
    EXPECT_EQ(f.newest, "6.1.0.0");
    EXPECT_EQ(f.notes, (std::vector<std::string>{"note one", "note two"}));

    // Header, version and one more line: no notes.
    f = ParseVersionFile("Kestrova Version Info\n6.2.0.0\nlast\n---end---\n");
    EXPECT_EQ(f.status, VersionFile::Status::Ok);
    EXPECT_TRUE(f.notes.empty());

    EXPECT_EQ(ParseVersionFile("").status, VersionFile::Status::NotFound);
    // A single line counts as no file found, even if it is the header. Several lines without a
    // usable section are Invalid instead, and the two lead to different messages in the verdict.
    EXPECT_EQ(ParseVersionFile("Kestrova Version Info").status, VersionFile::Status::NotFound);
    EXPECT_EQ(ParseVersionFile("a\nb\nc\n").status, VersionFile::Status::Invalid);
    // The end mark stands where the version should be, so the section is empty; the 6.0 after it
    // is not picked up.
    EXPECT_EQ(ParseVersionFile("Kestrova Version Info\n---end---\n6.0\n").status,
              VersionFile::Status::Invalid);
    // An end line before the header ends the scan.
    EXPECT_EQ(ParseVersionFile("---end---\nKestrova Version Info\n6.0.0.0\n").status,
              VersionFile::Status::Invalid);
}

// Builds a well-formed file around a version. The "last" line is there because the parser drops
// the final line of a section, which leaves "note" as the only note.
std::string File(const std::string& version) {
    return "Kestrova Version Info\n" + version + "\nnote\nlast\n---end---\n";
}

TEST(VersionVerdictTest, ShowsTheDialogAsTheRulesSay) {
    struct Case {
        const char* name;
        bool manual;
        std::string body;
        SkipSetting skip;
        bool newer, dialog, skippedLog;
    } cases[] = {
        {"automatic, newer", false, File("6.0.10.0"), {}, true, true, false},
        {"automatic, same", false, File("6.0.2.0"), {}, false, false, false},
        {"manual, same", true, File("6.0.2.0"), {}, false, true, false},
        {"manual, older", true, File("6.0.1.0"), {}, false, true, false},
        {"automatic, skipped",
         false,
         File("6.1.0.0"),
         {VersionToNumber("6.1.0.0"), "6.1.0.0"},
         true,
         false,
         true},
        {"automatic, beyond skip",
         false,
         File("6.2.0.0"),
         {VersionToNumber("6.1.0.0"), "6.1.0.0"},
         true,
         true,
         false},
        // Tuples, not the weighted sum: 6.1.100.0 would weigh as 6.2.0.0.
        {"automatic, skip compared as tuple",
         false,
         File("6.2.0.0"),
         {VersionToNumber("6.1.100.0"), "6.1.100.0"},
         true,
         true,
         false},
        {"manual, skipped",
         true,
         File("6.1.0.0"),
         {VersionToNumber("6.1.0.0"), "6.1.0.0"},
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        VersionFetch fetch;
        // Only the body is set; the other fields keep their defaults, which the verdict takes as a
        // fetch that went through.
        fetch.body = c.body;
        const VersionVerdict v = JudgeVersionInfo(fetch, "6.0.2.0", c.manual, c.skip);
        EXPECT_FALSE(v.failure) << c.name;
        EXPECT_EQ(v.newer, c.newer) << c.name;
        EXPECT_EQ(v.showDialog, c.dialog) << c.name;
        EXPECT_EQ(v.skippedLogged, c.skippedLog) << c.name;
    }
    struct Failure {
        VersionFetch fetch;
        const char* message;
    } failures[] = {
        {{false, "", "", -1}, "info not found"},
        {{false, "", "one line", 0}, "info not found"},
        {{false, "", "a\nb\n", 0}, "info invalid"},
        {{false, "", File("6.x.0.0"), 0}, "info invalid"},
        {{true, "Could not connect - refused", "", 0}, "Could not connect - refused"},
    };
    // A failed fetch passes its own error on as the message, while a fetched text that cannot be
    // used gets one of the two fixed messages. Even a manual check shows no dialog then.
    for (const Failure& f : failures) {
        const VersionVerdict v = JudgeVersionInfo(f.fetch, "6.0.2.0", true, {});
        // This has to be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(v.failure) << f.message;
        EXPECT_EQ(*v.failure, f.message);
        EXPECT_FALSE(v.showDialog);
    }
}

TEST(VersionFetchTest, FetchesFromTheFirstServerThatAnswersOnly) {
    std::vector<std::string> pinged, fetched;
    long readMs = 0;
    VersionCheckPorts ports;
    ports.ping = [&](const VersionServer& s, int timeoutMs) {
        EXPECT_EQ(timeoutMs, 1500);
        pinged.push_back(s.host);
        // A negative time means no answer, so the probing moves on from the primary; the 12 ms of
        // the secondary ends it, and the mirror is never pinged.
        return s.host == "primary" ? -1 : 12;
    };
    ports.fetch = [&](const std::string& url, long connectMs, long read) {
        EXPECT_EQ(connectMs, 1500);
        readMs = read;
        fetched.push_back(url);
        return FetchResult{false, "", "Connection reset\r\nby peer"};
    };
    const std::vector<VersionServer> servers{{"primary", "u1"}, {"secondary", "u2"}, {"mirror", "u3"}};
    const VersionFetch f = FetchVersionInfo(servers, ports, false);
    EXPECT_EQ(pinged, (std::vector<std::string>{"primary", "secondary"}));
    EXPECT_EQ(fetched, std::vector<std::string>{"u2"});  // a failing fetch is not retried elsewhere
    EXPECT_EQ(readMs, 4000);
    EXPECT_TRUE(f.fetchFailed);
    // The line break inside the error becomes " - ", so the message fits on one line.
    EXPECT_EQ(f.error, "Connection reset - by peer");
    // The index into the server list, counted from 0; it stays -1 when no server answered, as
    // checked below.
    EXPECT_EQ(f.server, 1);

    ports.ping = [](const VersionServer&, int) { return -1; };
    // No server answering is not a failed fetch: fetchFailed stays false and the verdict reports
    // the info as not found.
    const VersionFetch none = FetchVersionInfo(servers, ports, true);
    EXPECT_FALSE(none.fetchFailed);
    EXPECT_EQ(none.server, -1);
    EXPECT_EQ(*JudgeVersionInfo(none, "1.0.0.0", true, {}).failure, "info not found");
}

// ---- the probe ----

int Listen(int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

// An opener that refuses the kinds named, as a system without the right would.
SocketOpener Refusing(bool datagram, bool raw) {
    // The flags are captured by value because the opener outlives this call. errno is set as a
    // real refusal would set it, since the probe tells a refusal, which leads to the next method,
    // from other errors.
    return [datagram, raw](int domain, int type, int protocol) {
        if (type == SOCK_DGRAM && protocol == IPPROTO_ICMP && datagram) {
            errno = EACCES;
            return -1;
        }
        if (type == SOCK_RAW && raw) {
            errno = EPERM;
            return -1;
        }
        return ::socket(domain, type | SOCK_CLOEXEC, protocol);
    };
}

// The fallback order is datagram ICMP, raw ICMP, then a TCP connect. The ICMP branches are checked
// only where a trial socket shows that this process may open that kind, so the test also passes
// without those rights.
TEST(ServerProbeTest, EveryBranchAnswersOnLoopback) {
    int open = 0;
    const int listener = Listen(&open);
    int closed = 0;
    ::close(Listen(&closed));  // a port nobody listens on any more

    // The system's own choice: whichever ICMP socket it allows, else TCP.
    const ProbeResult system = Ping("127.0.0.1", 1500, open);
    EXPECT_GE(system.rtt, 0);

    // Unprivileged ICMP refused: the raw socket, where this process may open one.
    const int rawFd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (rawFd >= 0) {
        ::close(rawFd);
        const ProbeResult raw = Ping("127.0.0.1", 1500, open, Refusing(true, false));
        EXPECT_EQ(raw.method, ProbeMethod::IcmpRaw);
        EXPECT_GE(raw.rtt, 0);
    }
    // An unprivileged ICMP socket, where the system grants one.
    const int dgramFd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (dgramFd >= 0) {
        ::close(dgramFd);
        const ProbeResult dgram = Ping("127.0.0.1", 1500, open);
        EXPECT_EQ(dgram.method, ProbeMethod::IcmpDatagram);
        EXPECT_GE(dgram.rtt, 0);
    }

    // Neither: a TCP connect to the server's port, within the same bound.
    const ProbeResult tcp = Ping("127.0.0.1", 1500, open, Refusing(true, true));
    EXPECT_EQ(tcp.method, ProbeMethod::TcpConnect);
    EXPECT_GE(tcp.rtt, 0);
    const ProbeResult refused = Ping("127.0.0.1", 1500, closed, Refusing(true, true));
    EXPECT_EQ(refused.method, ProbeMethod::TcpConnect);
    // A refused connection is no answer, -1, yet the method is still reported because the probe
    // did run.
    EXPECT_EQ(refused.rtt, -1);
    ::close(listener);

    // A failure other than a refusal is not hidden behind a fallback.
    const ProbeResult broken = Ping("127.0.0.1", 1500, open, [](int, int, int) {
        errno = EMFILE;
        return -1;
    });
    // Running out of descriptors says nothing about the server, so it gives -2 instead of -1, and
    // no other method is tried.
    EXPECT_EQ(broken.rtt, -2);
    EXPECT_EQ(broken.method, ProbeMethod::None);
}

TEST(ServerProbeTest, AnUnknownHostIsNoAnswerWithinTheBound) {
    // Whether a resolver is reachable or not, the bound holds.
    const auto start = std::chrono::steady_clock::now();
    // The .invalid domain is reserved and never resolves. The probe gets 300 ms, and the check
    // below allows 1500 ms to leave room for a slow machine.
    const ProbeResult r = Ping("no-such-host.invalid", 300, 80);
    EXPECT_EQ(r.rtt, -1);
    EXPECT_EQ(r.method, ProbeMethod::None);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST(ServerProbeTest, PortOfTheVersionFile) {
    EXPECT_EQ(PortOfUrl("https://a.example/aceversion.txt"), 443);
    EXPECT_EQ(PortOfUrl("http://a.example/x"), 80);
    EXPECT_EQ(PortOfUrl("https://a.example:8443/x"), 8443);
    // The colons inside the brackets belong to the IPv6 address; only one after the closing
    // bracket starts a port. Without it, the scheme decides, as in the next line.
    EXPECT_EQ(PortOfUrl("https://user@[::1]:9000/x"), 9000);
    EXPECT_EQ(PortOfUrl("https://[::1]/x"), 443);
}

// ---- the HTTPS fetch against a local server ----

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Runs the local HTTPS server for as long as the object lives. If a step of the start fails, the
// port stays 0 and ok() is false, so the test can skip itself.
class VersionServerPeer {
  public:
    explicit VersionServerPeer(const std::string& dir) {
        cert_ = dir + "/cert.pem";
        key_ = dir + "/key.pem";
        otherCert_ = dir + "/other.pem";
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 2>/dev/null ";
        if (!Run(make + "-keyout '" + key_ + "' -out '" + cert_ + "'") ||
            !Run(make + "-keyout '" + dir + "/other.key' -out '" + otherCert_ + "'"))
            return;
        // The child's standard output goes into this pipe, through which the server reports the
        // port it listens on.
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            const std::string script = std::string(KESTROVA_SOURCE_DIR) + "/tests/peers/version_server.py";
            // The server is given the same version that the test judges against, so paths such as
            // /same stay right when the version changes.
            const std::string version = GetAppVersion();
            ::execlp("python3", "python3", script.c_str(), "--cert", cert_.c_str(), "--key", key_.c_str(),
                     "--app-version", version.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // Reads the first line byte by byte, waiting up to 10 seconds for each. The parent has
        // closed its write end, so a child that exits early gives end of file instead of a long
        // wait, and the port becomes 0.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0) {
            char c;
            if (::read(out[0], &c, 1) <= 0 || c == '\n') break;
            line.push_back(c);
        }
        ::close(out[0]);
        port_ = std::atoi(line.c_str());
    }
    ~VersionServerPeer() {
        // pid_ is still -1 if the start stopped before the fork, and kill with -1 would signal
        // every process it may reach. The wait reaps the child and makes sure it is gone.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ok() const { return port_ > 0; }
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    FetchOptions options(bool trusted = true) const {
        FetchOptions o;
        o.connectMs = 1500;
        o.readMs = 2000;
        // The server keeps its certificate; only the authority the client accepts changes. With
        // the other certificate, the same server fails verification.
        o.caFile = trusted ? cert_ : otherCert_;
        return o;
    }

  private:
    std::string cert_, key_, otherCert_;
    pid_t pid_ = -1;
    int port_ = 0;
};

TEST(HttpsFetchTest, TheVersionServerOverHttps) {
    // Declared before the peer so that it is destroyed after it: the server stops before the
    // folder with its certificate and key goes.
    TempDir dir;
    VersionServerPeer peer(dir.str());
    if (!peer.ok()) GTEST_SKIP() << "no openssl or python3 for the local HTTPS server";

    struct Case {
        const char* path;
        bool manual;
        bool newer, dialog;
        const char* failure;  // null: none
    } cases[] = {
        {"/newer", false, true, true, nullptr},
        {"/redirect-ok", false, true, true, nullptr},
        {"/same", false, false, false, nullptr},
        {"/same", true, false, true, nullptr},
        {"/older", true, false, true, nullptr},
        {"/malformed", true, false, false, "info invalid"},
        {"/badversion", true, false, false, "info invalid"},
    };
    for (const Case& c : cases) {
        const FetchResult r = FetchText(peer.url(c.path), peer.options());
        // The fetch succeeds even for malformed texts, as it judges only the transfer; the content
        // is left to JudgeVersionInfo.
        ASSERT_TRUE(r.ok) << c.path << ": " << r.error;
        VersionFetch fetch;
        fetch.body = r.body;
        const VersionVerdict v = JudgeVersionInfo(fetch, GetAppVersion(), c.manual, {});
        if (c.failure) {
            ASSERT_TRUE(v.failure) << c.path;
            EXPECT_EQ(*v.failure, c.failure);
            continue;
        }
        EXPECT_FALSE(v.failure) << c.path;
        EXPECT_EQ(v.newer, c.newer) << c.path;
        EXPECT_EQ(v.showDialog, c.dialog) << c.path;
    }
    // The notes come through untouched; showing them as plain text is the dialog's part.
    const FetchResult newer = FetchText(peer.url("/newer"), peer.options());
    VersionFetch fetch;
    fetch.body = newer.body;
    EXPECT_EQ(JudgeVersionInfo(fetch, GetAppVersion(), true, {}).notes,
              (std::vector<std::string>{"<b>bold</b> & notes", "second note"}));

    struct Refused {
        const char* path;
        bool trusted;
        const char* why;
    } refused[] = {
        {"/huge", true, "larger than 1048576"},
        {"/redirect-ftp", true, ""},
        {"/redirect-file", true, ""},
        {"/missing", true, "404"},
        {"/newer", false, ""},  // a certificate nobody trusts
    };
    for (const Refused& c : refused) {
        const FetchResult r = FetchText(peer.url(c.path), peer.options(c.trusted));
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_FALSE(r.error.empty()) << c.path;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << c.path << ": " << r.error;
        // A refused fetch hands back no partial text, not even for a body that was cut off at the
        // size limit.
        EXPECT_TRUE(r.body.empty()) << c.path;
    }

    // No answer within the bound: the time-out ends it, not the server.
    const auto start = std::chrono::steady_clock::now();
    FetchOptions quick = peer.options();
    // Only the read limit is shortened. With 1500 ms for the connect, the fetch should end after
    // about 2 seconds at most, well within the 5 checked below.
    quick.readMs = 500;
    const FetchResult silent = FetchText(peer.url("/silent"), quick);
    EXPECT_FALSE(silent.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace kestrova
