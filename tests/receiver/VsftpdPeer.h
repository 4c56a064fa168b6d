#pragma once
// The FTP server most receivers run, for the tests: the Debian package's vsftpd on a free loopback
// port with a configuration of its own, its stock TLS settings (TLS required, data connections
// must resume the control connection's session) and a fresh test certificate. The receiver's
// tree is a temporary folder that vsftpd serves as "/" to an anonymous login with write rights.
//
// vsftpd needs root to enter that folder; Available() says why it cannot run here.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "FtpPeer.h"

namespace kestrova::test {

class VsftpdPeer {
  public:
    // Empty when vsftpd can run here, else the reason it cannot.
    static std::string Unavailable();

    explicit VsftpdPeer(bool tls = true);
    ~VsftpdPeer();
    VsftpdPeer(const VsftpdPeer&) = delete;
    VsftpdPeer& operator=(const VsftpdPeer&) = delete;

    int port() const { return port_; }
    // The login vsftpd takes here (any password).
    static constexpr const char* kUser = "anonymous";
    const std::string& sha256() const { return cert_.sha256; }
    // A receiver path ("/etc/enigma2/lamedb") on this machine.
    std::filesystem::path local(std::string_view remote) const;
    // Hands every file put into the receiver's tree to the server's session account.
    void adoptFiles();
    // Ends the server and every session it serves at once, as a receiver that loses power.
    void kill();

  private:
    TempDir work_;
    std::filesystem::path root_;
    TestCertificate cert_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace kestrova::test
