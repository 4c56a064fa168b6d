#pragma once
// The receiver's connection values as the FTP, web and telnet clients take them: read from the
// configuration in use (the password as the keyring gave it), with the certificate the user
// trusted for the current profile.
#include <string>

#include "Config.h"
#include "FtpClient.h"
#include "WebSettings.h"

namespace kestrova {

class SettingsStore;

// The value that holds the pinned certificate of stored profile `index`, and of the current
// connection.
QString ProfileFingerprintName(int index);
inline constexpr const char* kCurrentFingerprintName = "FTP TLS Fingerprint";

// The pin of the current profile: the stored profile of that name when there is one, else the
// current connection's value; empty when none was trusted.
std::string PinnedFingerprint(SettingsStore& store, const Config& config);
// Keeps a pin the user confirmed, for the current connection (in the settings and in `config`, so a
// later Save of the options keeps it) and its stored profile.
void StorePinnedFingerprint(SettingsStore& store, Config& config, const std::string& sha256);

// The web interface's HTTPS certificate is trusted on its own, never through the FTP pin: its own
// value per stored profile and for the current connection.
QString ProfileWebFingerprintName(int index);
inline constexpr const char* kCurrentWebFingerprintName = "Web TLS Fingerprint";
std::string PinnedWebFingerprint(SettingsStore& store, const Config& config);
void StorePinnedWebFingerprint(SettingsStore& store, Config& config, const std::string& sha256);

FtpSettings FtpSettingsFromConfig(const Config& config, SettingsStore& store);
WebSettings WebSettingsFromConfig(const Config& config, SettingsStore& store);

}  // namespace kestrova
