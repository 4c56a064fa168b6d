/*
 * Runs a Python FTP server as a child process for as long as an object lives, and lets tests see
 * its files and the commands it received. The constructor builds the command line, forks and
 * blocks until the child prints its port; the destructor ends and reaps it. Test and server share
 * two temporary folders: the served tree, which tests reach directly on disk, and a work folder
 * with the command record. A separate helper writes a short-lived certificate and key.
 */
#include "FtpPeer.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace kestrova::test {

namespace {

// Reads the peer's first line ("PORT n") within a few seconds.
int ReadPort(int fd) {
    std::string line;
    // Only polls that time out count, so the limit is 100 x 100 ms = 10 s of silence.
    for (int waited = 0; waited < 100;) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, 100);
        if (r == 0) {
            ++waited;
            continue;
        }
        char c;
        ssize_t n = ::read(fd, &c, 1);
        // A child that exits early, also after a failed execv, shows up here as end of file; what
        // was read so far goes to the prefix check.
        if (n <= 0) break;
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!line.starts_with("PORT ")) throw std::runtime_error("FTP peer did not start: " + line);
    return std::stoi(line.substr(5));
}

}  // namespace

FtpPeer::FtpPeer(FtpPeerOptions options) {
    std::vector<std::string> args{KESTROVA_PEER_PYTHON,
                                  std::string(KESTROVA_PEERS_DIR) + "/ftp_peer.py",
                                  "--host",
                                  options.host,
                                  "--port",
                                  "0",
                                  "--root",
                                  root_.str(),
                                  "--user",
                                  options.user,
                                  "--password",
                                  options.password,
                                  "--record",
                                  (work_.path() / "record.txt").string()};
    if (!options.tlsCert.empty()) {
        args.insert(args.end(),
                    {"--tls-cert", options.tlsCert.string(), "--tls-key", options.tlsKey.string()});
    }
    if (options.refuseLogin) args.push_back("--refuse-login");
    if (options.nlstFolderOnly) args.push_back("--nlst-folder-only");
    if (options.refuseNlst) args.push_back("--refuse-nlst");
    // Assigns a new list instead of adding to it, so --root, --record and the flags above do not
    // reach the scripted server.
    if (!options.scripted.empty()) {
        args = {KESTROVA_PEER_PYTHON, std::string(KESTROVA_PEERS_DIR) + "/scripted_ftp.py", "--host",
                options.host};
        args.insert(args.end(), options.scripted.begin(), options.scripted.end());
    }
    if (!options.dropOn.empty()) args.insert(args.end(), {"--drop-on", options.dropOn});

    // Everything the child needs is ready before the fork: it only redirects and executes.
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until execv.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    // Close-on-exec drops these descriptors in the child at execv, while the dup2 copies on 0 and
    // 1 stay open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Only held, never written to: the child's stdin reaches end of file when this closes, also if
    // the test process dies.
    stdinFd_ = in[1];
    // No destructor runs for a constructor that throws, so the child and the descriptors are
    // cleaned up here.
    try {
        port_ = ReadPort(out[0]);
    } catch (...) {
        ::close(out[0]);
        ::close(stdinFd_);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw;
    }
    ::close(out[0]);
}

FtpPeer::~FtpPeer() {
    if (stdinFd_ >= 0) ::close(stdinFd_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::filesystem::path FtpPeer::local(std::string_view remote) const {
    // An absolute right-hand path would replace root() in operator/, so "/etc/x" must become
    // "etc/x" first.
    while (remote.starts_with('/'))
        remote.remove_prefix(1);
    return root() / std::string(remote);
}

std::vector<std::string> FtpPeer::commands() const {
    std::vector<std::string> lines;
    std::ifstream in(work_.path() / "record.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> FtpPeer::argsOf(std::string_view verb) const {
    std::vector<std::string> out;
    // The space keeps a verb from matching a longer one, and it means that commands without an
    // argument are left out. "RETR /tmp/a" yields "/tmp/a" for RETR.
    std::string prefix = std::string(verb) + " ";
    for (const std::string& line : commands())
        if (line.starts_with(prefix)) out.push_back(line.substr(prefix.size()));
    return out;
}

void PutTree(const FtpPeer& peer, const std::filesystem::path& from, std::string_view remoteFolder) {
    std::filesystem::path to = peer.local(remoteFolder);
    std::filesystem::create_directories(to);
    CopyFolder(from, to);
}

TestCertificate MakeSelfSignedCertificate(const std::filesystem::path& folder, bool rsa) {
    TestCertificate out{folder / "peer-cert.pem", folder / "peer-key.pem", {}};
    EVP_PKEY* key = rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    // Issuer equal to subject makes it self-signed; signing comes last because the signature
    // covers the fields set above.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());

    FILE* f = std::fopen(out.cert.c_str(), "wb");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(out.key.c_str(), "wb");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);

    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    X509_digest(cert, EVP_sha256(), md, &len);
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < len; ++i) {
        // High nibble first: byte 0xAF becomes "af", and the 32 digest bytes give 64 characters.
        out.sha256.push_back(kHex[md[i] >> 4]);
        out.sha256.push_back(kHex[md[i] & 15]);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

}  // namespace kestrova::test
