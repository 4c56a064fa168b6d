#pragma once
// The receiver's FTP server for the tests: tests/peers/ftp_peer.py on a free loopback port, with a
// temporary receiver tree. Stopped with the object.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace kestrova::test {

struct FtpPeerOptions {
    std::string host = "127.0.0.1";
    std::string user = "root";
    std::string password = "dreambox";
    // Explicit TLS required on control and data connections.
    std::filesystem::path tlsCert, tlsKey;
    bool refuseLogin = false;
    // The connection drops when a file of this name is fetched.
    std::string dropOn;
    // NLST refuses patterns and lists a folder by bare names, "." and ".." included.
    bool nlstFolderOnly = false;
    // Every NLST is refused.
    bool refuseNlst = false;
    // Not a file server: tests/peers/scripted_ftp.py with these arguments (scripted replies,
    // stalls); the other options do not apply.
    std::vector<std::string> scripted;
};

class FtpPeer {
  public:
    explicit FtpPeer(FtpPeerOptions options = {});
    ~FtpPeer();
    FtpPeer(const FtpPeer&) = delete;
    FtpPeer& operator=(const FtpPeer&) = delete;

    int port() const { return port_; }
    // The receiver's "/" on this machine.
    const std::filesystem::path& root() const { return root_.path(); }
    // A receiver path ("/etc/enigma2/lamedb") on this machine.
    std::filesystem::path local(std::string_view remote) const;
    // Every command line the peer received so far, in order ("USER root", "RETR /etc/enigma2/lamedb").
    std::vector<std::string> commands() const;
    // The arguments of the commands with this verb, in order.
    std::vector<std::string> argsOf(std::string_view verb) const;

  private:
    TempDir root_;
    TempDir work_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int port_ = 0;
};

// Copies every file of a folder into a receiver folder of the peer ("/etc/enigma2/").
void PutTree(const FtpPeer& peer, const std::filesystem::path& from, std::string_view remoteFolder);

struct TestCertificate {
    std::filesystem::path cert, key;
    std::string sha256;  // lower-case hex over the DER
};
// A fresh self-signed certificate for "localhost" in folder (an EC key, or an RSA one for servers
// whose ciphers want it).
TestCertificate MakeSelfSignedCertificate(const std::filesystem::path& folder, bool rsa = false);

}  // namespace kestrova::test
