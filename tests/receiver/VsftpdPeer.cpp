/*
 * Runs a real vsftpd on a loopback port, serving a temporary folder to anonymous sessions. The
 * constructor first asks Unavailable() whether the machine can do this, then lays out the folders,
 * writes the certificate and configuration, forks the server and polls the port until it accepts a
 * connection. Files that a test puts into the tree belong to root, so adoptFiles() has to hand
 * them to the session account before sessions can change them. A failed start and the destructor
 * both end in kill(), which finds the session processes through /proc.
 */
#include "VsftpdPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kestrova::test {

namespace {

constexpr const char* kServer = KESTROVA_VSFTPD;
// The account vsftpd's package makes for anonymous sessions.
constexpr const char* kAccount = "ftp";

// Binding to port 0 makes the kernel pick a free port and getsockname reads it back; the socket is
// closed again so that the server can bind the number itself.
int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no free port");
    ::close(fd);
    return ntohs(a.sin_port);
}

bool Listens(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// Returns the first obstacle found, or an empty string when the server can run.
std::string VsftpdPeer::Unavailable() {
    if (::access(kServer, X_OK) != 0) return std::string("no ") + kServer;
    if (::geteuid() != 0) return "vsftpd needs root to serve its folder";
    if (!::getpwnam(kAccount)) return std::string("no \"") + kAccount + "\" account";
    return {};
}

VsftpdPeer::VsftpdPeer(bool tls) {
    if (std::string why = Unavailable(); !why.empty()) throw std::runtime_error(why);
    namespace fs = std::filesystem;
    const passwd* account = ::getpwnam(kAccount);
    root_ = work_.path() / "root";
    fs::create_directories(work_.path() / "empty");
    fs::create_directories(root_);
    // The served root may not be writable by the session; its folders are.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    // Parents are listed as well as their subfolders, because create_directories may make both but
    // chown changes only the path it is given.
    for (const char* folder : {"etc", "etc/enigma2", "etc/tuxbox", "share", "tmp"}) {
        fs::create_directories(root_ / folder);
        if (::chown((root_ / folder).c_str(), account->pw_uid, account->pw_gid) != 0)
            throw std::runtime_error("chown");
    }
    cert_ = MakeSelfSignedCertificate(work_.path(), true);
    port_ = FreeLoopbackPort();

    // background=NO keeps the server in the forked process, so pid_ stays the one to wait for and
    // kill.
    std::string conf = "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nbackground=NO\n";
    conf += "listen_port=" + std::to_string(port_) + "\n";
    conf +=
        "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\nftp_username=" + std::string(kAccount) +
        "\n";
    conf += "anon_root=" + root_.string() + "\nsecure_chroot_dir=" + (work_.path() / "empty").string() + "\n";
    conf +=
        "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
        "anon_other_write_enable=YES\nanon_umask=022\nanon_world_readable_only=NO\n";
    // Containers often refuse the sandbox and the namespaces; neither touches the protocol.
    conf += "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n";
    conf += "xferlog_enable=NO\ndirmessage_enable=NO\nconnect_from_port_20=NO\n";
    if (tls) {
        // Stock TLS settings otherwise: session reuse required, the package's ciphers.
        conf += "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n";
        conf +=
            "rsa_cert_file=" + cert_.cert.string() + "\nrsa_private_key_file=" + cert_.key.string() + "\n";
    }
    const fs::path confPath = work_.path() / "vsftpd.conf";
    WriteFile(confPath, conf);

    std::string server = kServer, confArg = confPath.string(), logPath = (work_.path() / "out.txt").string();
    std::vector<char*> argv{server.data(), confArg.data(), nullptr};
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    // Parent and child both call setpgid, so the group exists whichever runs first. The death
    // signal makes the kernel kill the server if the thread that forked it ends without reaching
    // kill().
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(pid_, pid_);
    // 250 tries with 20 ms between them give the server about 5 s.
    for (int i = 0; i < 250; ++i) {
        if (Listens(port_)) return;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The process is already reaped and its number may be reused, so it must not be
            // signalled again.
            pid_ = -1;
            throw std::runtime_error("vsftpd ended: " + ReadFile(logPath));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill();
    throw std::runtime_error("vsftpd did not listen");
}

VsftpdPeer::~VsftpdPeer() {
    kill();
}

void VsftpdPeer::adoptFiles() {
    const passwd* account = ::getpwnam(kAccount);
    for (const char* folder : {"etc", "share", "tmp"}) {
        for (auto& e : std::filesystem::recursive_directory_iterator(root_ / folder)) {
            if (::chown(e.path().c_str(), account->pw_uid, account->pw_gid) != 0)
                throw std::runtime_error("chown");
            // Folders keep their mode, since 0644 would take away the execute bit needed to enter
            // them.
            if (e.is_regular_file()) ::chmod(e.path().c_str(), 0644);
        }
    }
}

namespace {

// The processes below pid (vsftpd's sessions make sessions of their own, so no process group
// holds them all).
std::vector<pid_t> Descendants(pid_t pid) {
    std::vector<std::pair<pid_t, pid_t>> parents;
    for (auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat;
        try {
            stat = ReadFile(e.path() / "stat");
        } catch (...) {
            continue;
        }
        // The process name in parentheses may itself contain ")" or spaces, so the last ")" is the
        // one that counts. In "42 (a) b) S 7 1" the state is at close + 2 and the parent, 7,
        // starts at close + 4, hence the length check.
        size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 >= stat.size()) continue;
        // ") S ppid ..."
        pid_t ppid = static_cast<pid_t>(std::atoi(stat.c_str() + stat.find(' ', close + 2) + 1));
        parents.emplace_back(static_cast<pid_t>(std::stoi(name)), ppid);
    }
    std::vector<pid_t> out{pid};
    // The list grows while it is walked, so the loop uses an index, which survives reallocation.
    // With 11 below 10 and 12 below 11, starting at 10 gives 10, 11, 12; the start is then
    // removed.
    for (size_t i = 0; i < out.size(); ++i) {
        for (auto [child, parent] : parents)
            if (parent == out[i]) out.push_back(child);
    }
    out.erase(out.begin());
    return out;
}

}  // namespace

void VsftpdPeer::kill() {
    // Makes a second call harmless; with pid_ at -1, the group kill below would otherwise address
    // process 1.
    if (pid_ <= 0) return;
    // The descendants are collected while the server still lives: once it dies its children get
    // another parent and can no longer be traced to pid_.
    for (pid_t p : Descendants(pid_))
        ::kill(p, SIGKILL);
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::filesystem::path VsftpdPeer::local(std::string_view remote) const {
    // As an absolute path, remote would replace root_ in operator/.
    while (remote.starts_with('/'))
        remote.remove_prefix(1);
    return root_ / std::string(remote);
}

}  // namespace kestrova::test
